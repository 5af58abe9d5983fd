/*
 * Turns the text of a picture map into entries and looks them up by name. ReadPictureMap splits
 * each line into two fields with NextField, sorts the second by its prefix and stores it; text
 * after the second field is ignored. It uses FindPicture to refuse a repeated name, so a later
 * lookup has one possible match. The first bad line ends the reading with an exception, and no
 * partial map is returned.
 */
#include "shell/Toolbars/Core/PictureMaps.h"

#include "foundation/GlobalUtils.h"
#include "shell/Toolbars/Core/ToolbarDefinitions.h"

namespace orinthe {

namespace {

// The next field of line from pos on, moving pos past it.
std::string_view NextField(std::string_view line, size_t& pos) {
    while (pos < line.size() && IsSpaceOrTab(line[pos])) ++pos;
    const size_t start = pos;
    while (pos < line.size() && !IsSpaceOrTab(line[pos])) ++pos;
    // At the end of the line this is an empty view, which the caller takes as a missing field. The
    // view points into line and must not outlive it.
    return line.substr(start, pos - start);
}

}  // namespace

std::vector<TPictureEntry> ReadPictureMap(std::string_view text, const std::string& source) {
    std::vector<TPictureEntry> map;
    int32_t number = 0;
    for (const std::string& line : TextToLines(text)) {
        // Blank and comment lines count too, so the number in a message matches the text.
        ++number;
        size_t pos = 0;
        const std::string_view name = NextField(line, pos);
        // Only a "#" at the start of the first field makes a comment, so the one in
        // "swatch:#RRGGBB" is kept.
        if (name.empty() || name.front() == '#') continue;
        const std::string_view target = NextField(line, pos);
        const std::string where = source + " line " + std::to_string(number);
        if (target.empty())
            throw EToolbarDefinitionError(where + ": the picture \"" + std::string(name) +
                                          "\" names no file.");
        if (FindPicture(map, name))
            throw EToolbarDefinitionError(where + ": the picture \"" + std::string(name) +
                                          "\" is given twice.");
        TPictureEntry entry;
        entry.Name = name;
        // Prefixes are matched exactly, unlike names: "qt:SP_X" gives the standard icon "SP_X",
        // while "QT:SP_X" is taken as a theme file.
        if (target.starts_with(kStandardIconPrefix))
            entry.StandardIcon = target.substr(std::string_view(kStandardIconPrefix).size());
        else if (target.starts_with(kSwatchPrefix))
            entry.Swatch = target.substr(std::string_view(kSwatchPrefix).size());
        else
            entry.ThemeFile = target;
        map.push_back(std::move(entry));
    }
    return map;
}

// The result points into map and is valid only until the vector changes or is destroyed.
const TPictureEntry* FindPicture(const std::vector<TPictureEntry>& map, std::string_view name) {
    for (const auto& entry : map)
        if (SameTextNoCase(entry.Name, name)) return &entry;
    return nullptr;
}

}  // namespace orinthe
