/*
 * Keeps distinct integers sorted, gathers text in a growing buffer and times intervals. Add,
 * Remove and Contains all go through Find, whose index is also the insertion point that keeps the
 * order. In the buffer the string's length is the capacity and FUsed marks the end of the text, so
 * bytes past FUsed are only filler.
 */
#include "foundation/Containers/GlobalTypes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "foundation/Logs/AppLogs.h"
#include "platform/Clock.h"

namespace orinthe {

void TNumberList::Add(int32_t n) {
    int32_t index = 0;
    if (!Find(n, index)) FItems.insert(FItems.begin() + index, n);
}

void TNumberList::Remove(int32_t n) {
    int32_t index = 0;
    if (Find(n, index)) FItems.erase(FItems.begin() + index);
}

bool TNumberList::Contains(int32_t n) const {
    int32_t index = 0;
    return Find(n, index);
}

bool TNumberList::Find(int32_t n, int32_t& index) const {
    int32_t lo = 0;
    int32_t hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (FItems[mid] < n) {
            lo = mid + 1;
        } else {
            // A match also lowers hi, so lo = mid ends the loop. In {2, 5, 9}, 5 gives index 1,
            // while 7 ends with lo = 2, its insertion point.
            hi = mid - 1;
            if (FItems[mid] == n) {
                lo = mid;
                found = true;
            }
        }
    }
    index = lo;
    return found;
}

int32_t TNumberList::Items(int32_t i) const {
    if (i < 0 || i >= Count()) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    }
    return FItems[i];
}

TFastAppendString::TFastAppendString(int32_t initialCapacity) {
    if (initialCapacity > 0) FBuffer.resize(static_cast<std::size_t>(initialCapacity));
}

const char* TFastAppendString::Append(const char* start, const char* end) {
    // std::less orders pointers into unrelated buffers, which a plain < need not do.
    if (std::less<const char*>{}(end, start)) {
        // The two pointers may come from different buffers: log the distance, never the bytes.
        const auto distance =
            reinterpret_cast<std::uintptr_t>(start) - reinterpret_cast<std::uintptr_t>(end);
        AddAppLog("Append(): Start > End: " + std::to_string(distance) + " characters");
        return end;
    }
    const auto n = static_cast<std::size_t>(end - start);
    if (FUsed + n > FBuffer.size()) {
        const std::size_t m = FUsed + n;
        // A need of 100 characters grows to 612, 5,000 to 6,024 and 20,000 to 25,000.
        const std::size_t margin = m > 16384 ? m / 4 : (m > 4096 ? 1024 : 512);
        FBuffer.resize(m + margin);
    }
    if (FBuffer.size() - FUsed < n) throw EInternalException("TFastAppendString not long enough");
    // An empty piece may carry null pointers, which memcpy must not be given.
    if (n > 0) std::memcpy(FBuffer.data() + FUsed, start, n);
    FUsed += n;
    return end;
}

void TFastAppendString::AppendStr(std::string_view s) {
    Append(s.data(), s.data() + s.size());
}

std::string TFastAppendString::GetValue() {
    // Drops the filler after the text; the next non-empty Append has to grow the buffer again.
    FBuffer.resize(FUsed);
    FBuffer.shrink_to_fit();
    return FBuffer;
}

TStopWatch::TStopWatch() {
    Start();
}

void TStopWatch::Start() {
    FStart = platform::Clock().MonotonicNanoseconds();
}

std::string TStopWatch::Stop() const {
    const int64_t elapsed = platform::Clock().MonotonicNanoseconds() - FStart;
    char text[64];
    std::snprintf(text, sizeof text, "%3.3f sec.", static_cast<double>(elapsed) / 1e9);
    return text;
}

}  // namespace orinthe
