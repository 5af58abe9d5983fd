// Installing one font file: its bytes from the cache are written (through a temporary file, with
// the member's date) into the program's own folder below the user's fonts folder, which
// fontconfig reads, and fontconfig is told about it at once. Nothing is written anywhere else.
//
// Thread-safety: blocking; fontconfig's calls are its own to make safe.
#pragma once

#include <cstdint>
#include <string>

#include "maintenance/Fonts/Core/FontArchives.h"

namespace orinthe {

inline constexpr const char* kFontInstallErrorCaption = "Font Installation Error";
inline constexpr const char* kFontInstallErrorText =
    "Orinthe was unable to install the font named %s, which is required by the program.";

// GetFontsFolder() + "/orinthe/".
std::string ProgramFontsFolder();

// The text of the error box for a font, with the reason after it.
std::string FontInstallErrorText(const std::string& fontName, const std::string& reason);

// The state of a file in folder against the cache's date: missing, older (at DOS granularity)
// or current.
TFontFileState FontFileState(const std::string& folder, const TFontFile& file);

// Writes the file into folder and registers it with fontconfig; its state becomes current.
// False with the reason when it could not be read or written.
bool InstallFontFile(const TFontArchive& archive, TFontFile& file, const std::string& folder,
                     std::string& error);

}  // namespace orinthe
