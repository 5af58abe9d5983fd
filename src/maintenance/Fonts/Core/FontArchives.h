// The font cache: a password-protected zip ("fontcache.zip" in the shared folder's "FCH") whose
// member "fonts.ini" lists the fonts (FontArchiveGlobals) and whose other members are the font
// files. Open reads the list and checks that every listed file is a member; a cache that cannot
// be read is reported once and deleted, so the next update fetches a sound one. The password is
// never logged or shown.
//
// Thread-safety: one archive is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "maintenance/Fonts/Core/FontArchiveGlobals.h"

namespace orinthe {

inline constexpr const char* kFontsIniMember = "fonts.ini";
inline constexpr const char* kFontCacheOpenErrorText =
    "The Font Manager was unable to open the font cache file. Foreign language fonts may not "
    "display correctly. Performing a Updrell should fix this problem.\r\nException: %s";
// The largest "fonts.ini" and font file read from the cache.
inline constexpr uint64_t kFontsIniLimit = 1 << 20;
inline constexpr uint64_t kFontFileLimit = uint64_t{64} << 20;

class TFontArchive {
  public:
    // A missing file answers false without a message. A cache that cannot be read, or whose
    // list is bad or names a file it lacks, shows the error, is deleted and answers false.
    bool Open(const std::string& fileName, const std::string& password);

    const std::vector<TInstallableFont>& Fonts() const { return FFonts; }
    std::vector<TInstallableFont>& Fonts() { return FFonts; }
    const std::string& FileName() const { return FFileName; }
    // The font with that name (without regard to case); null when none.
    TInstallableFont* FindFont(const std::string& name);
    // The bytes of a listed file. Raises platform::EZipError.
    std::string ReadFile(const std::string& fileName) const;

  private:
    void Load();

    std::vector<TInstallableFont> FFonts;
    std::string FFileName;
    std::string FPassword;
};

}  // namespace orinthe
