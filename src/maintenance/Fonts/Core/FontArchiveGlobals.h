// The font list of the font cache: its member "fonts.ini" names each font and its files, one
// "name=files" line a font. A name of two or more characters that begins with "!" is a required
// font (the "!" is not part of its name); the files are separated by "," or ";". The file names
// come from the server, so only bare file names are accepted: a name with "/", "\", ".." or a
// control character makes the whole list an error.
//
// Thread-safety: plain values; the parser keeps no state.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orinthe {

class EFontCacheError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum TFontFileState : uint8_t { fsMissing = 0, fsOlder = 1, fsCurrent = 2 };

struct TFontFile {
    TFontFileState State = fsMissing;
    // The DOS date-time of the member in the cache.
    int32_t Date = 0;
    std::string FileName;
};

struct TInstallableFont {
    std::string Name;
    bool Required = false;
    std::vector<TFontFile> Files;
    bool AllInstalled() const;
};

// True for a file name without a folder part, "..", or a control character.
bool IsBareFontFileName(std::string_view name);

// The fonts of the text of "fonts.ini" in file order, their files with no date. Lines with an
// empty name (and lines without "=") are skipped. Raises EFontCacheError for a file name that is
// not bare.
std::vector<TInstallableFont> ParseFontsIni(std::string_view text);

}  // namespace orinthe
