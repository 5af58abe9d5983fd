/*
 * Decides whether a font file on disk is up to date and installs one from the cache.
 * InstallFontFile writes the file with the cache's date, which FontFileState later compares, and
 * then registers it with fontconfig. Folder and file name are joined as they are, so the folder
 * must end with "/", as ProgramFontsFolder does.
 */
#include "maintenance/Fonts/Core/FontInstallUtils.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <system_error>

#include "foundation/GlobalUtils.h"
#include "maintenance/Install/Core/FileLists.h"
#include "platform/DosDateTimes.h"
#include "platform/Files.h"

namespace orinthe {

std::string ProgramFontsFolder() {
    return GetFontsFolder() + "/orinthe/";
}

std::string FontInstallErrorText(const std::string& fontName, const std::string& reason) {
    return FormatText(kFontInstallErrorText, fontName) +
           (reason.empty() ? "" : "\r\n\r\n" + reason);
}

TFontFileState FontFileState(const std::string& folder, const TFontFile& file) {
    auto time = FileDosTime(folder + file.FileName);
    if (!time) return fsMissing;
    // The file is older only if the cache's date is newer; a file on disk newer than the cache's
    // is current and is left alone.
    return DosTimeIsNewer(file.Date, time) ? fsOlder : fsCurrent;
}

bool InstallFontFile(const TFontArchive& archive, TFontFile& file, const std::string& folder,
                     std::string& error) {
    // Checked again here because the name becomes part of a path to write, and a caller may pass a
    // record that did not come from ParseFontsIni.
    if (!IsBareFontFileName(file.FileName)) {
        error = "\"" + file.FileName + "\" is no plain file name.";
        return false;
    }
    const std::string target = folder + file.FileName;
    try {
        std::string bytes = archive.ReadFile(file.FileName);
        std::error_code ec;
        // With an error code this call does not throw when the folder cannot be made; the write
        // that follows has to meet the problem.
        std::filesystem::create_directories(folder, ec);
        platform::WriteFileAtomic(target, bytes);
        // If the cache's date does not convert, the file keeps the time at which it was written.
        if (auto date = platform::DosDateTimeToDateTime(file.Date))
            platform::SetFileDate(target, *date);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    // The refresh comes first because it may reload fontconfig's configuration, which would drop a
    // font added to the current one before it. The null argument means the current configuration.
    FcInitBringUptoDate();
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(target.c_str()));
    file.State = fsCurrent;
    return true;
}

}  // namespace orinthe
