/*
 * Packs a document into text for publishing and unpacks such text again. The packed form is a
 * four-byte size, lowest byte first, followed by a zlib stream, all in Base64. EncodeDocument
 * writes that text to a temporary file and returns its name, passing the duty to delete the file
 * to the caller. DecodeDocument reverses the steps in memory and checks the stored size against
 * what really inflates.
 */
#include "community/Publishing/Core/DocumentEncoders.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <utility>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Returns -1 for a character outside the alphabet, including '=', so padding has to be recognised
// before this is called.
int DigitValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Removes the file unless released.
class TTempFileGuard {
  public:
    explicit TTempFileGuard(std::string name) : FName(std::move(name)) {}
    ~TTempFileGuard() {
        if (!FName.empty()) platform::RemoveFile(FName);
    }
    TTempFileGuard(const TTempFileGuard&) = delete;
    TTempFileGuard& operator=(const TTempFileGuard&) = delete;
    // Hands the name over and leaves FName empty, which is what tells the destructor to keep the
    // file.
    std::string Release() { return std::exchange(FName, {}); }

  private:
    std::string FName;
};

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts to uint8_t keep bytes above 127 from being sign-extended into the neighbouring
        // bits.
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                     uint8_t(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(v >> shift) & 63];
    }
    // One or two bytes remain. The single byte 'A' (0x41) gives v = 0x410000, digits 16 and 16,
    // and so "QQ==".
    if (size_t rest = bytes.size() - i) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) throw EInternalException("Base64 text of a bad length");
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        // Padding counts in the last group alone; an '=' in an earlier group fails as a bad digit.
        // "QQ==" has pad 2, so v is 0x410000 and just the top byte, 'A', is put out.
        int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            int d = k >= 4 - pad ? 0 : DigitValue(text[i + k]);
            if (d < 0)
                throw EInternalException("Base64 text holds a character outside its alphabet");
            v = v << 6 | uint32_t(d);
        }
        out += char(v >> 16);
        if (pad < 2) out += char(v >> 8 & 255);
        if (pad < 1) out += char(v & 255);
    }
    return out;
}

// Raises an exception when the file is too large for the 32-bit size, cannot be compressed or
// cannot be written.
std::string EncodeDocument(const std::string& fileName) {
    std::string content = platform::ReadWholeFile(fileName);
    if (content.size() > std::numeric_limits<uint32_t>::max())
        throw EInternalException("The document " + fileName + " is too large to publish.");
    uLongf packedSize = compressBound(static_cast<uLong>(content.size()));
    std::string stream(4 + packedSize, '\0');
    uint32_t size = static_cast<uint32_t>(content.size());
    // Lowest byte first: a size of 1000 (0x3E8) is stored as E8 03 00 00.
    for (int i = 0; i < 4; ++i) stream[size_t(i)] = char(size >> (8 * i) & 255);
    if (compress2(reinterpret_cast<Bytef*>(stream.data() + 4), &packedSize,
                  reinterpret_cast<const Bytef*>(content.data()),
                  static_cast<uLong>(content.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw EInternalException("The document " + fileName + " could not be compressed.");
    // compress2 has replaced the upper bound in packedSize with the real length, so this cuts off
    // the unused tail.
    stream.resize(4 + packedSize);

    std::string tempName = MakeTempFileName("or3");
    // Declared before the stream, so on an exception the stream is closed first and the file
    // removed afterwards.
    TTempFileGuard temp(tempName);
    std::ofstream out(tempName, std::ios::binary | std::ios::trunc);
    // Each block is encoded on its own, so EncoderBlockSize must be a multiple of 3; otherwise '='
    // would appear in the middle of the text and Base64Decode would reject it.
    for (size_t at = 0; at < stream.size() && out; at += EncoderBlockSize)
        out << Base64Encode(std::string_view(stream).substr(at, EncoderBlockSize));
    // Closing flushes the buffer, so the check below also catches a write that fails this late.
    out.close();
    if (!out) throw platform::EFileError("Cannot write " + tempName, tempName, errno);
    return temp.Release();
}

TEncodedDocument::~TEncodedDocument() {
    platform::RemoveFile(FFileName);
}

std::string DecodeDocument(std::string_view encoded) {
    std::string stream = Base64Decode(encoded);
    if (stream.size() < 4) throw EInternalException("An encoded document without its size");
    uint32_t size = 0;
    for (int i = 3; i >= 0; --i) size = size << 8 | uint8_t(stream[size_t(i)]);
    // Tested before the buffer is allocated, so a damaged size field cannot ask for more than
    // 268435456 bytes.
    if (size > (1u << 28)) throw EInternalException("An encoded document of an unlikely size");
    std::string content(size, '\0');
    uLongf length = size;
    // A stream longer than the stored size fails inside uncompress; a shorter one succeeds there
    // and is caught by comparing length with size.
    if (uncompress(reinterpret_cast<Bytef*>(content.data()), &length,
                   reinterpret_cast<const Bytef*>(stream.data() + 4),
                   static_cast<uLong>(stream.size() - 4)) != Z_OK ||
        length != size)
        throw EInternalException("An encoded document whose stream does not inflate to its size");
    return content;
}

}  // namespace orinthe
