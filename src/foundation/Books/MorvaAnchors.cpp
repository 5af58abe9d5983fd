/*
 * Builds anchor names from decimal numbers and fixed text, and wraps them into tags through the
 * matching name function.
 */
#include "foundation/Books/MorvaAnchors.h"

namespace orinthe {

std::string MatchAnchorID(int32_t position) {
    return "fs" + std::to_string(position);
}

// The literal name must stay equal to UnitAnchorName in the header.
std::string MatchAnchorTag(int32_t position) {
    return "<a name=\"fssm\" id=\"" + MatchAnchorID(position) + "\"></a>";
}

std::string OccurrenceAnchorName(int32_t position, int32_t wordNumber) {
    return std::to_string(position) + "x" + std::to_string(wordNumber);
}

// The attributes are unquoted here, unlike in the unit tag; searches for the exact text depend on
// that.
std::string OccurrenceAnchorTag(int32_t position, int32_t wordNumber) {
    return "<a id=fssa name=" + OccurrenceAnchorName(position, wordNumber) + "></a>";
}

}  // namespace orinthe
