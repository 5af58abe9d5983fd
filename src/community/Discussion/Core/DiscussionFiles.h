// What the discussion files share: the names of a group's files in a user's discussion folder,
// a checked little-endian reader over a file's bytes, and the text rule of the caches, stores and
// replies (written as UTF-8; read as UTF-8 when valid, else as Windows-1252).
//
// EDiscussionFileError names the file and what is wrong with it; the callers decide whether a
// damaged file reads as empty. Everything here is safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orinthe {

class EDiscussionFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The longest text field a header keeps; longer texts are cut.
inline constexpr size_t MaxHeaderTextLength = 255;

// The group's files are named by its number alone: eight lower-case hexadecimal digits.
std::string GroupFileBase(int32_t groupID);
// The folder of a user's discussion files below the Discussion data folder: the user number in
// decimal, "Guest" for user 0.
std::string UserFolderName(int32_t userID);

// The whole text as a 32-bit decimal integer (a leading "-" allowed); nullopt for anything else,
// an empty text and a number past 32 bits included.
std::optional<int32_t> ParseInt32(std::string_view text);
// The value of the first reply line "name=value" (name without regard to case); nullopt when
// there is none.
std::optional<std::string> LineValue(const std::vector<std::string>& lines, std::string_view name);

// UTF-8 text as it stands; anything else read as Windows-1252.
std::string DecodeStoredText(std::string_view bytes);
// Cuts a UTF-8 text to at most MaxHeaderTextLength characters.
std::string CutHeaderText(std::string_view text);

// Reads little-endian fields in order and raises EDiscussionFileError, naming the file, for any
// field that does not lie wholly in what remains.
class TFieldReader {
  public:
    TFieldReader(std::string_view bytes, std::string fileName)
        : FBytes(bytes), FFileName(std::move(fileName)) {}

    size_t Position() const { return FPos; }
    size_t Remaining() const { return FBytes.size() - FPos; }
    bool AtEnd() const { return FPos == FBytes.size(); }

    int32_t Int32();
    uint8_t Byte();
    double Double();
    // A 32-bit length, then that many bytes; a negative length or one past the end raises.
    std::string Text();
    std::string_view Bytes(size_t length);
    // Raises unless count records of size bytes remain.
    void Need(uint64_t count, uint64_t size);
    [[noreturn]] void Fail(const std::string& problem) const;

  private:
    std::string_view FBytes;
    std::string FFileName;
    size_t FPos = 0;
};

void AppendInt32LE(std::string& out, int32_t value);
void AppendDoubleLE(std::string& out, double value);
void AppendText(std::string& out, std::string_view text);

}  // namespace orinthe
