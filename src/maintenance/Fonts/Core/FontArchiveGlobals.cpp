/*
 * Turns the text of the font list into font records and checks the file names in it. ParseFontsIni
 * passes each name through IsBareFontFileName and throws on the first bad one, so no partial list
 * is returned. The files start as missing with date 0.
 */
#include "maintenance/Fonts/Core/FontArchiveGlobals.h"

#include "foundation/GlobalUtils.h"

namespace orinthe {
// A font that lists no files counts as installed.
bool TInstallableFont::AllInstalled() const {
    for (const auto& file : Files)
        if (file.State != fsCurrent) return false;
    return true;
}

bool IsBareFontFileName(std::string_view name) {
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    // Unsigned, so that bytes from 128 up, as in UTF-8 names, are not taken for negative values
    // and refused as control characters.
    for (unsigned char c : name)
        if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

std::vector<TInstallableFont> ParseFontsIni(std::string_view text) {
    std::vector<TInstallableFont> fonts;
    for (const auto& line : TextToLines(text)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        TInstallableFont font;
        font.Name = Trimmed(std::string_view(line).substr(0, eq));
        if (font.Name.empty()) continue;
        // "!Abc=a.ttf, b.ttf;c.ttf" gives the required font "Abc" with three files. A lone "!" is
        // kept as an ordinary name.
        if (font.Name.size() >= 2 && font.Name.front() == '!') {
            font.Required = true;
            font.Name.erase(0, 1);
        }
        std::string_view files = std::string_view(line).substr(eq + 1);
        size_t start = 0;
        // Start moves past each separator, so it ends beyond the text and the loop stops. Empty
        // pieces, as in "a.ttf,,b.ttf", are skipped below.
        while (start <= files.size()) {
            size_t end = files.find_first_of(",;", start);
            if (end == std::string_view::npos) end = files.size();
            std::string name = Trimmed(files.substr(start, end - start));
            if (!name.empty()) {
                if (!IsBareFontFileName(name))
                    throw EFontCacheError("The font cache names the file \"" + name + "\" for " +
                                          font.Name + ", which is no plain file name.");
                font.Files.push_back({fsMissing, 0, name});
            }
            start = end + 1;
        }
        fonts.push_back(std::move(font));
    }
    return fonts;
}

}  // namespace orinthe
