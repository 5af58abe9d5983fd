/*
 * Turns the bytes of an audio index into a list of named passages and works out when a passage
 * plays. Load reads the file and hands its bytes to LoadFrom, which keeps the entries sorted by
 * case-folded name so that IndexOf can use a binary search. GetRange and Name take the index that
 * IndexOf returns, good until the next load. PassageWindow turns a range into milliseconds for the
 * player.
 */
#include "reading/Audio/Core/AudioTypes.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "foundation/Text/Unicode.h"

namespace orinthe {

namespace {

// The caller makes sure that four bytes follow. The loop runs from the last byte to the first, so
// 2C 01 00 00 gives 300.
int32_t ReadInt32(std::string_view data, std::size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(data[at + static_cast<std::size_t>(i)]);
    return static_cast<int32_t>(v);
}

}  // namespace

void TAudioIndex::Load() {
    FEntries.clear();
    std::ifstream in(FFileName, std::ios::binary);
    if (!in) return;
    std::string data;
    char buffer[65536];
    while (in && data.size() <= kMaxAudioIndexSize) {
        in.read(buffer, sizeof buffer);
        data.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (data.size() > kMaxAudioIndexSize) return;
    LoadFrom(data);
}

void TAudioIndex::LoadFrom(std::string_view data) {
    FEntries.clear();
    const std::size_t magic = std::strlen(kAudioIndexMagic);
    if (data.size() < magic + 4 || data.substr(0, magic) != kAudioIndexMagic ||
        static_cast<uint32_t>(ReadInt32(data, magic)) != kAudioIndexVersion)
        return;
    std::size_t at = magic + 4;
    while (at < data.size()) {
        const std::size_t length = static_cast<uint8_t>(data[at]);
        // A record takes 9 bytes besides its name, so 14 for a name of 5; checking first keeps the
        // reads below inside the data.
        if (data.size() - at < 1 + length + 8) break;
        std::string name = Windows1252ToUtf8(data.substr(at + 1, length));
        const int32_t start = ReadInt32(data, at + 1 + length);
        const int32_t ms = ReadInt32(data, at + 1 + length + 4);
        at += 1 + length + 8;
        std::string key = CaseFold(name);
        auto it = std::lower_bound(FEntries.begin(), FEntries.end(), key,
                                   [](const TEntry& e, const std::string& k) { return e.Key < k; });
        // The offset has moved on already, so a repeated name is passed over.
        if (it != FEntries.end() && it->Key == key) continue;
        FEntries.insert(it, TEntry{std::move(key), std::move(name), {start, ms}});
    }
}

int32_t TAudioIndex::IndexOf(std::string_view name) const {
    const std::string key = CaseFold(name);
    auto it = std::lower_bound(FEntries.begin(), FEntries.end(), key,
                               [](const TEntry& e, const std::string& k) { return e.Key < k; });
    if (it == FEntries.end() || it->Key != key) return -1;
    return static_cast<int32_t>(it - FEntries.begin());
}

TAudioRange TAudioIndex::GetRange(int32_t index) const {
    // The -1 of IndexOf becomes a huge size_t here, and at() raises std::out_of_range.
    return FEntries.at(static_cast<std::size_t>(index)).Range;
}

const std::string& TAudioIndex::Name(int32_t index) const {
    return FEntries.at(static_cast<std::size_t>(index)).Name;
}

std::optional<TAudioWindow> PassageWindow(TAudioRange range) {
    if (range.Length <= 0 || range.Start < 0) return std::nullopt;
    TAudioWindow window;
    // Widened before multiplying, since a start above 2147483 seconds would overflow 32 bits. A
    // range of 12 s and 3000 ms gives 12000, 15200 and a timeout of 12000.
    window.StartMs = int64_t{range.Start} * 1000;
    window.StopMs = window.StartMs + range.Length + 200;
    window.TimeoutMs = int64_t{range.Length} * 4;
    return window;
}

std::string ChangeExtension(const std::string& fileName, std::string_view extension) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t dot = fileName.rfind('.');
    // A dot in a folder name is no extension: "/v1.2/psalms" is kept whole and extended.
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExt ? fileName.substr(0, dot) : fileName) + std::string(extension);
}

std::string AudioFailureText(const std::string& step, const std::string& error) {
    return "An error occurred while trying to play the book's recording.\r\n\r\n"
           "Internal failure point: " +
           step + "\r\nFailure text: " + error.substr(0, 4096);
}

}  // namespace orinthe
