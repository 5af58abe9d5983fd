// The picture map of the resource folder: one line per picture name, giving either the theme
// file the build copies as "<name>.png" or, where the theme has nothing fitting, a standard icon
// of the widget style ("qt:SP_..."), or a square of one colour ("swatch:#RRGGBB", the
// highlighter pens). Blank lines and lines starting with "#" are comments.
//
//     BackBtn        actions/go-previous-symbolic.symbolic.png
//     ToolbarChevron qt:SP_ToolBarHorizontalExtensionButton
//
// Pure functions; safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orinthe {

inline constexpr const char* kPictureMapFileName = "pictures.map";
inline constexpr const char* kToolbarsFileName = "toolbars.xml";
inline constexpr const char* kStandardIconPrefix = "qt:";
inline constexpr const char* kSwatchPrefix = "swatch:";

struct TPictureEntry {
    std::string Name;
    // One of the three is set.
    std::string ThemeFile;
    std::string StandardIcon;  // "SP_..."
    std::string Swatch;        // "#RRGGBB"
};

// Raises EToolbarDefinitionError for a line without a second field or a name given twice
// (letter case ignored), naming Source and the line.
std::vector<TPictureEntry> ReadPictureMap(std::string_view text, const std::string& source);
// First match without regard to letter case; null when there is none.
const TPictureEntry* FindPicture(const std::vector<TPictureEntry>& map, std::string_view name);

}  // namespace orinthe
