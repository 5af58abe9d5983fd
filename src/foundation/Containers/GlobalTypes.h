// Shared core types: the internal-error exception, the sorted number list, the append buffer
// and the interval timer. Value types; none is thread-safe.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orinthe {

// Raised for internal errors and bad stored values; callers throughout show its message.
class EInternalException : public std::runtime_error {
  public:
    explicit EInternalException(const std::string& message) : std::runtime_error(message) {}
};

// Distinct signed 32-bit numbers in ascending order.
class TNumberList {
  public:
    // Inserts n at its sorted place unless present.
    void Add(int32_t n);
    // Deletes n when present.
    void Remove(int32_t n);
    bool Contains(int32_t n) const;
    // Binary search. index is the position of n, or where it would be inserted.
    bool Find(int32_t n, int32_t& index) const;
    // The i-th number; an index out of range raises std::out_of_range.
    int32_t Items(int32_t i) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    void Clear() { FItems.clear(); }

    std::vector<int32_t>::const_iterator begin() const { return FItems.begin(); }
    std::vector<int32_t>::const_iterator end() const { return FItems.end(); }

  private:
    std::vector<int32_t> FItems;
};

// An append buffer for pages built from many small pieces: it grows in fixed steps while small
// and by a quarter above 16,384 characters, so large pages are not copied on every piece.
class TFastAppendString {
  public:
    explicit TFastAppendString(int32_t initialCapacity = 0);

    // Appends the characters from start up to, not including, end, and returns end. An end
    // before start appends nothing and only writes a line to the application log.
    const char* Append(const char* start, const char* end);
    void AppendStr(std::string_view s);
    // The text so far. Cuts the capacity down to it; appending may go on afterwards.
    std::string GetValue();

    std::size_t Capacity() const { return FBuffer.size(); }
    std::size_t Used() const { return FUsed; }

  private:
    std::string FBuffer;  // its length is the capacity
    std::size_t FUsed = 0;
};

// Measures an interval on the program's monotonic clock (platform::Clock()).
class TStopWatch {
  public:
    // Starts the measurement.
    TStopWatch();
    void Start();
    // The seconds since Start as "%3.3f sec." (the decimal separator of the C locale in use).
    // Does not restart the measurement.
    std::string Stop() const;

  private:
    int64_t FStart = 0;
};

}  // namespace orinthe
