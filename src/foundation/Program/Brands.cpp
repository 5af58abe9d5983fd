/*
 * Creates, hands out and frees the one global brand list, and resolves a brand's folder.
 * InitBrands loads an existing list file; otherwise it builds a default from the first line of the
 * cobrand file, tries to store it in the user's data folder and uses the copy in memory. BrandList
 * returns a pointer that is owned here, so it must not be used after FreeBrands or another
 * InitBrands.
 */
#include "foundation/Program/Brands.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

std::unique_ptr<TBrandList> gBrands;

std::string FirstLine(const std::string& text) {
    // Without a line break find gives npos, and the whole text is taken.
    std::string line = text.substr(0, text.find('\n'));
    // Files with CRLF line ends leave a "\r" here, which would spoil the comparison in
    // DefaultBrandFile.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    // The size check comes first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string CobrandLine() {
    std::string file = GetDataFile(dfData, CobrandFileName);
    if (!platform::FileExists(file)) return {};
    try {
        return FirstLine(platform::ReadWholeFile(file));
    } catch (const platform::EFileError& e) {
        // An unreadable file counts as an empty line, so DefaultBrandFile chooses brand 100.
        AddAppLog(std::string("cobrand.txt could not be read: ") + e.what());
        return {};
    }
}

}  // namespace

TIniFile DefaultBrandFile(const std::string& cobrandLine) {
    bool partner = SameTextIgnoringCase(cobrandLine, "Pellory");
    const char* section = partner ? "120" : "100";
    TIniFile file;
    file.WriteValue(section, "Name", partner ? "Pellory" : "Fennick Software");
    file.WriteValue(section, "Path", partner ? "Pellory" : "Fennick");
    file.WriteValue(section, "DefaultGroups", "1");
    file.WriteValue(section, "DefaultCatalog", "1");
    return file;
}

void InitBrands(int32_t savedBrand, int32_t savedCount) {
    std::string fileName = GetDataFile(dfData, BrandsFileName);
    if (platform::EntryExists(fileName)) {
        auto document = TIniDocument::Open(fileName);
        // Throwing before gBrands is assigned keeps a list created earlier.
        if (document->Failed())
            throw EInternalException("The brand list \"" + fileName + "\" could not be read (" +
                                     document->Error() + "). Repair or remove the file.");
        gBrands = std::make_unique<TBrandList>(document->Content(), savedBrand, savedCount);
        return;
    }
    TIniFile defaults = DefaultBrandFile(CobrandLine());
    std::string target = GetUserDataFile(dfData, BrandsFileName);
    try {
        auto document = TIniDocument::Open(target);
        // Only a document without sections is filled; sections already in the target are left
        // alone.
        if (!document->Failed() && document->Content().SectionNames().empty()) {
            for (const auto& section : defaults.SectionNames())
                for (const auto& [key, value] : defaults.SectionValues(section))
                    document->WriteValue(section, key, value);
            document->Save(true);
        }
    } catch (const std::exception& e) {
        AddAppLog(std::string("The default brand list could not be written: ") + e.what());
    }
    gBrands = std::make_unique<TBrandList>(defaults, savedBrand, savedCount);
}

void FreeBrands() {
    gBrands.reset();
}

TBrandList* BrandList() {
    return gBrands.get();
}

std::string BrandFolder(const TBrand* brand) {
    if (!brand) throw EInternalException("Brand = nil");
    std::string path = brand->Path;
    // A path "a\b" becomes "a/b/" below the program folder.
    std::replace(path.begin(), path.end(), '\\', '/');
    return platform::WithTrailingSlash(GetProgramFolder() + path);
}

}  // namespace orinthe
