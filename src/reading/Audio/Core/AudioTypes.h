// The audio index of a book's recording (".aidx" beside the book's ".mp3"): the magic "ORAUDIO",
// the version 4 (32 bits, little-endian), then records up to the end of the file, each a length
// byte, that many bytes of a Windows-1252 passage name, the start in whole seconds and the
// length in milliseconds (signed 32 bits each). Names compare without regard to case; the first
// record of a name wins; a record the file does not hold in full ends the list. A foreign or
// unreadable file gives no passages. Also the arithmetic of playing a passage and the text of a
// failure.
//
// Thread-safety: TAudioIndex is a value type; the functions are pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orinthe {

inline constexpr const char* kAudioIndexMagic = "ORAUDIO";
inline constexpr uint32_t kAudioIndexVersion = 4;
inline constexpr const char* kAudioIndexExtension = ".aidx";
inline constexpr const char* kAudioFileExtension = ".mp3";
// Indexes larger than this are not read.
inline constexpr std::size_t kMaxAudioIndexSize = 16u << 20;

struct TAudioRange {
    int32_t Start = 0;   // seconds from the start of the recording
    int32_t Length = 0;  // milliseconds
    bool operator==(const TAudioRange&) const = default;
};

class TAudioIndex {
  public:
    explicit TAudioIndex(std::string fileName) : FFileName(std::move(fileName)) {}

    // Reads the file; a missing, foreign or unreadable one leaves the index empty.
    void Load();
    // Reads the bytes of an index file.
    void LoadFrom(std::string_view data);

    const std::string& FileName() const { return FFileName; }
    int32_t Count() const { return static_cast<int32_t>(FEntries.size()); }
    // The position of the name (UTF-8) in the sorted list, -1 when absent.
    int32_t IndexOf(std::string_view name) const;
    TAudioRange GetRange(int32_t index) const;
    // The name (UTF-8) of an entry.
    const std::string& Name(int32_t index) const;

  private:
    struct TEntry {
        std::string Key;  // the name case-folded, the sort key
        std::string Name;
        TAudioRange Range;
    };
    std::string FFileName;
    std::vector<TEntry> FEntries;
};

// When to start and stop a passage, in milliseconds of the recording, and how long it may take
// at most; none for a passage that cannot play (a length of 0 or less, a start before 0).
struct TAudioWindow {
    int64_t StartMs = 0;
    int64_t StopMs = 0;     // the passage and 200 ms more
    int64_t TimeoutMs = 0;  // four times the passage
    bool operator==(const TAudioWindow&) const = default;
};
std::optional<TAudioWindow> PassageWindow(TAudioRange range);

// The recording and the index of a book file: its name with the extension changed.
std::string ChangeExtension(const std::string& fileName, std::string_view extension);

// The box a failed step shows: the step and the player's own error text.
std::string AudioFailureText(const std::string& step, const std::string& error);

}  // namespace orinthe
