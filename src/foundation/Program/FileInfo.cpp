/*
 * Builds a version information block for a file and reads parts of it. GetVersionInfo makes the
 * block from the two version numbers that GetFileVersion reports; the getters that take a block
 * raise EFileInfoError when the wanted part is missing. GetFileVersionRecord chains them: block,
 * fixed information, first translation, then the string whose number goes into FileSubtype.
 */
#include "foundation/Program/FileInfo.h"

#include <charconv>
#include <cstdio>

#include "foundation/Program/Versioning.h"

namespace orinthe {

namespace {

constexpr uint32_t kStrucVersion = 0x00010000;
constexpr uint32_t kOSNT32 = 0x00040004;  // the operating-system value of 32-bit programs
constexpr uint32_t kFileTypeApp = 1;

std::string TranslationKey(uint32_t translation) {
    // Room for eight digits and the closing zero. For 0x04B00409 the low half is printed first:
    // "0409", then "04B0".
    char key[9];
    std::snprintf(key, sizeof key, "%04X%04X", translation & 0xFFFF, translation >> 16);
    return key;
}

}  // namespace

std::unique_ptr<TVersionInfo> GetVersionInfo(const std::string& fileName) {
    uint32_t high = 0, low = 0;
    // Null is the plain answer for a file without a version; GetFileVersionRecord turns it into an
    // exception.
    if (!GetFileVersion(fileName, high, low)) return nullptr;

    auto block = std::make_unique<TVersionInfo>();
    block->HasFixedInfo = true;
    TFixedFileInfo& fixed = block->FixedInfo;
    fixed.Signature = kFixedFileInfoSignature;
    fixed.StrucVersion = kStrucVersion;
    // File and product version share the same numbers: version 3.2 has 0x00030002 in the high one.
    fixed.FileVersionMS = fixed.ProductVersionMS = high;
    fixed.FileVersionLS = fixed.ProductVersionLS = low;
    fixed.FileFlagsMask = 0x3F;
    fixed.FileOS = kOSNT32;
    fixed.FileType = kFileTypeApp;

    block->Translations.push_back(kProgramTranslation);
    // The keys have to be built just as GetFileInfoString builds them, or its lookups fail.
    std::string prefix = TranslationKey(kProgramTranslation) + "\\";
    std::string version = FileVersionText(high, low);
    block->Strings[prefix + "CompanyName"] = "Orinthe";
    block->Strings[prefix + "FileDescription"] = "Orinthe Bible study";
    block->Strings[prefix + "FileVersion"] = version;
    block->Strings[prefix + "ProductName"] = "Orinthe";
    block->Strings[prefix + "ProductVersion"] = version;
    block->Strings[prefix + "MorvaFileVersion"] = std::to_string(kMorvaFileVersion);
    return block;
}

const TFixedFileInfo& GetFixedFileInfo(const TVersionInfo& block) {
    if (!block.HasFixedInfo) throw EFileInfoError("Fixed file info not available");
    // The reference points into the block and is valid only as long as the block lives.
    return block.FixedInfo;
}

uint32_t GetTranslation(const TVersionInfo& block, int32_t index) {
    if (block.Translations.empty()) throw EFileInfoError("File info translations not available");
    if (index < 0 || static_cast<size_t>(index) >= block.Translations.size())
        throw EFileInfoError("Specified translation not available");
    return block.Translations[static_cast<size_t>(index)];
}

std::string GetFileInfoString(const TVersionInfo& block, uint32_t translation,
                              const std::string& name) {
    auto it = block.Strings.find(TranslationKey(translation) + "\\" + name);
    if (it == block.Strings.end())
        throw EFileInfoError("Specified file info string not available: " + name);
    // Stored strings end at their first zero.
    return it->second.substr(0, it->second.find('\0'));
}

TFixedFileInfo GetFileVersionRecord(const std::string& fileName) {
    std::unique_ptr<TVersionInfo> block = GetVersionInfo(fileName);
    if (!block)
        throw EFileInfoError((fileName.empty() ? std::string("The program file") : fileName) +
                             " has no version information");
    // This is a copy because the block is freed on return.
    TFixedFileInfo record = GetFixedFileInfo(*block);
    std::string text = GetFileInfoString(*block, GetTranslation(*block, 0), "MorvaFileVersion");
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number that fits 32 bits: "5" gives 5, while "5a" or "4294967296"
    // gives 0.
    record.FileSubtype = ec == std::errc() && end == text.data() + text.size() ? value : 0;
    return record;
}

}  // namespace orinthe
