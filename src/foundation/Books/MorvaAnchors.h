// The anchors the program writes into book pages and compiled documents: the unit anchor that
// opens every numbered text unit, and the occurrence anchor that marks one word of a search hit.
// Views and the position mapping search pages for these exact texts. Pure functions, safe from
// any thread.
#pragma once

#include <cstdint>
#include <string>

namespace orinthe {

// The name every unit anchor carries.
inline constexpr const char* UnitAnchorName = "fssm";

// "fs" and the unit number: the id of the unit anchor.
std::string MatchAnchorID(int32_t position);
// The unit anchor of a position: <a name="fssm" id="fsN"></a>.
std::string MatchAnchorTag(int32_t position);
// The unit number, "x" and the word number: "12x3".
std::string OccurrenceAnchorName(int32_t position, int32_t wordNumber);
// The occurrence anchor of a word: <a id=fssa name=12x3></a>.
std::string OccurrenceAnchorTag(int32_t position, int32_t wordNumber);

}  // namespace orinthe
