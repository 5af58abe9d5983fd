/*
 * Turns the bytes of discussion files and the lines of replies into values, and values back into
 * bytes. The field methods of TFieldReader take their bytes through Bytes, which checks the length
 * before it moves the position, so they share one bounds check and leave through Fail. The Append
 * functions write the layouts that Int32, Double and Text read.
 */
#include "community/Discussion/Core/DiscussionFiles.h"

#include <bit>
#include <charconv>
#include <cstdio>

#include "foundation/GlobalUtils.h"
#include "foundation/Text/Unicode.h"

namespace orinthe {

std::string GroupFileBase(int32_t groupID) {
    char name[16];
    // The unsigned cast gives negative numbers eight digits too: 26 becomes "0000001a" and -1
    // becomes "ffffffff".
    std::snprintf(name, sizeof name, "%08x", static_cast<uint32_t>(groupID));
    return name;
}

std::string UserFolderName(int32_t userID) {
    return userID == 0 ? std::string("Guest") : std::to_string(userID);
}

std::optional<int32_t> ParseInt32(std::string_view text) {
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so "12a" yields 12 with end at the
    // "a"; comparing end rejects it. A leading space or "+" fails as well.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::string> LineValue(const std::vector<std::string>& lines, std::string_view name) {
    for (const auto& line : lines) {
        const size_t eq = line.find('=');
        // Only the first "=" splits the line, so "a=b=c" gives "b=c". Nothing is trimmed, and "a="
        // gives an empty value, not nullopt.
        if (eq != std::string::npos && SameTextNoCase(std::string_view(line).substr(0, eq), name))
            return line.substr(eq + 1);
    }
    return std::nullopt;
}

std::string DecodeStoredText(std::string_view bytes) {
    // UTF-8 must be tested first, since its multi-byte letters would also convert as Windows-1252,
    // but to wrong characters.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Windows1252ToUtf8(bytes);
}

std::string CutHeaderText(std::string_view text) {
    size_t pos = 0;
    size_t count = 0;
    // Counts characters, not bytes, so the cut never splits one: 255 two-byte letters keep 510
    // bytes.
    while (pos < text.size() && count < MaxHeaderTextLength) {
        DecodeUtf8(text, pos);
        ++count;
    }
    return std::string(text.substr(0, pos));
}

void TFieldReader::Fail(const std::string& problem) const {
    throw EDiscussionFileError("The file " + FFileName + " is damaged: " + problem + " at byte " +
                               std::to_string(FPos) + ".");
}

std::string_view TFieldReader::Bytes(size_t length) {
    // Comparing with Remaining avoids the sum FPos + length, which could overflow.
    if (length > Remaining()) Fail("a field runs past the end of the file");
    // A view into the reader's bytes, not a copy; it is good only as long as that buffer lives.
    auto result = FBytes.substr(FPos, length);
    FPos += length;
    return result;
}

void TFieldReader::Need(uint64_t count, uint64_t size) {
    // Dividing avoids an overflowing product. With 100 bytes left and records of 24, 100 / 24 is
    // 4, so a count of 5 raises. A size of 0 passes any count.
    if (size != 0 && count > Remaining() / size) Fail("a count goes beyond the end of the file");
}

int32_t TFieldReader::Int32() {
    auto b = Bytes(4);
    uint32_t v = 0;
    // Builds from the last byte down: 01 02 00 00 gives 513. The uint8_t cast keeps bytes from 80
    // up from being sign-extended.
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(b[static_cast<size_t>(k)]);
    return static_cast<int32_t>(v);
}

uint8_t TFieldReader::Byte() {
    return static_cast<uint8_t>(Bytes(1)[0]);
}

double TFieldReader::Double() {
    auto b = Bytes(8);
    uint64_t v = 0;
    for (int k = 7; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(b[static_cast<size_t>(k)]);
    return std::bit_cast<double>(v);
}

std::string TFieldReader::Text() {
    const int32_t length = Int32();
    // Tested before the cast to size_t, which would turn -1 into a huge length.
    if (length < 0) Fail("a text has a negative length");
    return DecodeStoredText(Bytes(static_cast<size_t>(length)));
}

void AppendInt32LE(std::string& out, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void AppendDoubleLE(std::string& out, double value) {
    const auto v = std::bit_cast<uint64_t>(value);
    for (int shift = 0; shift < 64; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void AppendText(std::string& out, std::string_view text) {
    // The length counts bytes, not characters, and must fit in 31 bits.
    AppendInt32LE(out, static_cast<int32_t>(text.size()));
    out.append(text);
}

}  // namespace orinthe
