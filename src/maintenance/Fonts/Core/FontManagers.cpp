/*
 * Brings the program's fonts folder up to date from the font cache archive. The constructor opens
 * the archive, works out the state of its files and installs the required fonts; later calls
 * install fonts by name from the same archive. InstallRequiredFonts and InstallFonts both choose
 * fonts and leave the writing and the host's notices to InstallFont. After a failed open the
 * constructor stops before any state is checked.
 */
#include "maintenance/Fonts/Core/FontManagers.h"

#include "foundation/Logs/StartupLogs.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Fonts/Core/FontInstallUtils.h"
#include "platform/Files.h"

namespace orinthe {

TFontManager::TFontManager(IFontHost& host, std::string cachePath, std::string fontsFolder,
                           std::string password)
    : FHost(host), FCachePath(std::move(cachePath)), FFontsFolder(std::move(fontsFolder)) {
    // An empty path counts as a missing cache, and then Open is not tried at all. FOpenFailed is
    // true in both cases, so FCacheMissing is what tells a missing cache from one that would not
    // open.
    FCacheMissing = FCachePath.empty() || !platform::FileExists(FCachePath);
    FOpenFailed = FCacheMissing || !FArchive.Open(FCachePath, password);
    if (FOpenFailed) return;
    // InstallFont skips files by their State, so the states have to be known before the required
    // fonts are installed.
    CheckFontStates();
    InstallRequiredFonts();
}

void TFontManager::CheckFontStates() {
    for (auto& font : FArchive.Fonts())
        for (auto& file : font.Files) file.State = FontFileState(FFontsFolder, file);
}

int32_t TFontManager::InstallRequiredFonts() {
    int32_t installed = 0;
    for (auto& font : FArchive.Fonts()) {
        if (!font.Required || font.AllInstalled()) continue;
        StartupLog(kRequiredFontLogText + font.Name);
        installed += InstallFont(font);
    }
    return installed;
}

int32_t TFontManager::InstallFonts(const std::vector<std::string>& names) {
    std::vector<TInstallableFont*> fonts;
    for (const auto& name : names) {
        TInstallableFont* font = FArchive.FindFont(name);
        if (font && !font->AllInstalled()) fonts.push_back(font);
    }
    if (fonts.empty()) return 0;
    FHost.ShowBusyBox(kInstallingFontsText);
    // Hides the busy box on leaving the function, also when an installation throws.
    struct THide {
        IFontHost& Host;
        ~THide() { Host.HideBusyBox(); }
    } hide{FHost};
    int32_t installed = 0;
    for (TInstallableFont* font : fonts) installed += InstallFont(*font);
    return installed;
}

bool TFontManager::FontNeedsInstall(const std::string& name) {
    const TInstallableFont* font = FArchive.FindFont(name);
    return font && !font->AllInstalled();
}

int32_t TFontManager::InstallFont(TInstallableFont& font) {
    int32_t installed = 0;
    // Only the first failing file of a font shows the error; the files after it are still tried.
    bool told = false;
    for (auto& file : font.Files) {
        if (file.State == fsCurrent) continue;
        std::string error;
        if (InstallFontFile(FArchive, file, FFontsFolder, error)) {
            ++installed;
            FHost.FontInstalled(FFontsFolder + file.FileName);
        } else if (!told) {
            told = true;
            FHost.ShowInstallError(kFontInstallErrorCaption,
                                   FontInstallErrorText(font.Name, error));
        }
    }
    return installed;
}

std::string FontCachePath() {
    return SharedFilePath(kFontCacheFolder, kFontCacheName);
}

}  // namespace orinthe
