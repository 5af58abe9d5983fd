// The font manager: one global instance, made at start-up, that opens the font cache, works out
// which of its fonts are missing or outdated in the program's fonts folder, installs the required
// ones at once and a book's fonts when the book is opened, and tells the library builder which
// fonts a book still needs. A file that cannot be written shows "Font Installation Error" once
// per font; the next start tries again.
//
// The cache password is a setting of the manager (the server's caches use the same value); it
// protects no user data and is never logged.
//
// Thread-safety: GUI thread only (the host shows boxes).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "maintenance/Fonts/Core/FontArchives.h"

namespace orinthe {

inline constexpr const char* kDefaultFontCachePassword = "mervo";
inline constexpr const char* kFontCacheFolder = "FCH";
inline constexpr const char* kFontCacheName = "fontcache.zip";
inline constexpr const char* kInstallingFontsText = "Installing fonts...";
inline constexpr const char* kRequiredFontLogText = "Required font: ";

// What the manager shows and whom it tells.
class IFontHost {
  public:
    virtual ~IFontHost() = default;
    virtual void ShowBusyBox(const std::string& text) = 0;
    virtual void HideBusyBox() = 0;
    virtual void ShowInstallError(const std::string& caption, const std::string& text) = 0;
    // A font file was written (Qt adds it to the application's fonts).
    virtual void FontInstalled(const std::string& fileName) = 0;
};

class TFontManager {
  public:
    // Opens the cache; when it opened, checks the states and installs the required fonts.
    TFontManager(IFontHost& host, std::string cachePath, std::string fontsFolder,
                 std::string password = kDefaultFontCachePassword);
    TFontManager(const TFontManager&) = delete;
    TFontManager& operator=(const TFontManager&) = delete;

    bool OpenFailed() const { return FOpenFailed; }
    // There was no cache to open (none shipped or downloaded yet), as against a damaged one.
    bool CacheMissing() const { return FCacheMissing; }
    const std::string& CachePath() const { return FCachePath; }
    const TFontArchive& Archive() const { return FArchive; }

    void CheckFontStates();
    void RefreshFontStates() { CheckFontStates(); }
    // The files installed.
    int32_t InstallRequiredFonts();
    // Installs the named fonts the cache has that are not all installed; the files installed.
    int32_t InstallFonts(const std::vector<std::string>& names);
    // The cache has the font and it is not all installed.
    bool FontNeedsInstall(const std::string& name);

  private:
    int32_t InstallFont(TInstallableFont& font);

    IFontHost& FHost;
    std::string FCachePath;
    std::string FFontsFolder;
    TFontArchive FArchive;
    bool FOpenFailed = true;
    bool FCacheMissing = false;
};

// SharedFolderPath("FCH") + "fontcache.zip".
std::string FontCachePath();

}  // namespace orinthe
