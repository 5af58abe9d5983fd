/*
 * Reads the font list and font files out of a password-protected zip. Open stores the path and
 * password and has Load build the list; ReadFile later uses both to open the zip again, so Open
 * must succeed first and the file must stay in place.
 */
#include "maintenance/Fonts/Core/FontArchives.h"

#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "platform/DosDateTimes.h"
#include "platform/Files.h"
#include "platform/ZipArchives.h"

namespace orinthe {

bool TFontArchive::Open(const std::string& fileName, const std::string& password) {
    FFonts.clear();
    // The old list is already cleared at this point, so a missing file leaves the archive empty,
    // not with the fonts of the previous one.
    if (!platform::FileExists(fileName)) return false;
    FFileName = fileName;
    FPassword = password;
    try {
        Load();
        return true;
    } catch (const std::exception& e) {
        FFonts.clear();
        UserPrompter().ShowMessage(TPromptKind::pkError,
                                   FormatText(kFontCacheOpenErrorText, e.what()));
        // Load's reader is gone by now, destroyed as the exception left Load, so the file is no
        // longer open through it when it is deleted.
        ForceDeleteFile(fileName);
        return false;
    }
}

void TFontArchive::Load() {
    platform::TZipReader reader(FFileName);
    reader.SetPassword(FPassword);
    const int64_t ini = reader.IndexOf(kFontsIniMember, true);
    if (ini < 0) throw EFontCacheError("The font cache holds no \"fonts.ini\".");
    std::vector<TInstallableFont> fonts = ParseFontsIni(reader.ReadMember(ini, kFontsIniLimit));
    for (auto& font : fonts) {
        for (auto& file : font.Files) {
            const int64_t index = reader.IndexOf(file.FileName, true);
            if (index < 0)
                throw EFontCacheError("File " + file.FileName + " not found in font cache.");
            const auto& member = reader.Members()[static_cast<size_t>(index)];
            // A member without a time gets date 0.
            file.Date = member.Time ? platform::DateTimeToDosDateTime(*member.Time) : 0;
        }
    }
    // The list is built in a local and moved in only once each listed file was found in the zip.
    FFonts = std::move(fonts);
}

// The pointer leads into FFonts and is invalid after the next Open, which clears that list.
TInstallableFont* TFontArchive::FindFont(const std::string& name) {
    for (auto& font : FFonts)
        if (SameTextNoCase(font.Name, name)) return &font;
    return nullptr;
}

std::string TFontArchive::ReadFile(const std::string& fileName) const {
    platform::TZipReader reader(FFileName);
    reader.SetPassword(FPassword);
    const int64_t index = reader.IndexOf(fileName, true);
    // A name the zip lacks raises EFontCacheError, while the size limit is passed to the reader.
    if (index < 0) throw EFontCacheError("File " + fileName + " not found in font cache.");
    return reader.ReadMember(index, kFontFileLimit);
}

}  // namespace orinthe
