// Version information of a file: the fixed file information (file and product version, flags,
// kind) and named strings per translation, as version resources hold them on other systems.
// Linux files carry no version resources, so the only file with version information is the
// program's own: its block is made from the version the build compiles in (ProgramVersion.h),
// with the translation U.S. English / Unicode (040904B0) and the strings "CompanyName",
// "FileDescription", "FileVersion", "ProductName", "ProductVersion" and "MorvaFileVersion".
// Every other file has none.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orinthe {

// Raised when a wanted part of the version information is missing.
class EFileInfoError : public std::runtime_error {
  public:
    explicit EFileInfoError(const std::string& message) : std::runtime_error(message) {}
};

// The 52-byte fixed file information.
struct TFixedFileInfo {
    uint32_t Signature = 0;
    uint32_t StrucVersion = 0;
    uint32_t FileVersionMS = 0;  // major shl 16 + minor
    uint32_t FileVersionLS = 0;  // release shl 16 + build
    uint32_t ProductVersionMS = 0;
    uint32_t ProductVersionLS = 0;
    uint32_t FileFlagsMask = 0;
    uint32_t FileFlags = 0;
    uint32_t FileOS = 0;
    uint32_t FileType = 0;
    uint32_t FileSubtype = 0;
    uint32_t FileDateMS = 0;
    uint32_t FileDateLS = 0;

    friend bool operator==(const TFixedFileInfo&, const TFixedFileInfo&) = default;
};

inline constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
// The program's translation: language 0x0409 in the low half, code page 0x04B0 in the high one.
inline constexpr uint32_t kProgramTranslation = 0x04B00409;
// The value of the program's "MorvaFileVersion" string: the format level of the book files it
// writes.
inline constexpr uint32_t kMorvaFileVersion = 5;

// A file's version information block.
struct TVersionInfo {
    bool HasFixedInfo = false;
    TFixedFileInfo FixedInfo;
    std::vector<uint32_t> Translations;
    // Keyed by the translation's 8 hexadecimal digits (language, then code page), "\" and the
    // name: "040904B0\FileVersion".
    std::map<std::string, std::string> Strings;
};

// The block of the file (the program file when the name is empty), or null when it has none.
std::unique_ptr<TVersionInfo> GetVersionInfo(const std::string& fileName);

// "Fixed file info not available" when the block has none.
const TFixedFileInfo& GetFixedFileInfo(const TVersionInfo& block);
// Translation Index; "File info translations not available" when the block has none,
// "Specified translation not available" when Index is beyond them.
uint32_t GetTranslation(const TVersionInfo& block, int32_t index);
// The string Name of the translation; "Specified file info string not available: " + Name
// when absent.
std::string GetFileInfoString(const TVersionInfo& block, uint32_t translation,
                              const std::string& name);

// The fixed file information of the file (the program file when the name is empty) with the
// integer value of its "MorvaFileVersion" string (0 when that is no number) in FileSubtype.
// Raises EFileInfoError when the file has no version information or lacks the string.
TFixedFileInfo GetFileVersionRecord(const std::string& fileName);

}  // namespace orinthe
