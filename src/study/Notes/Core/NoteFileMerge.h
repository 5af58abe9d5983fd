// Two notes panes on one note file (every Bible of a desktop shares "bible.html"): before a pane
// writes the file it takes from the file every note it did not change itself, so that a save
// never undoes what another pane saved. Notes are matched by key, in the current layout (a
// "note" division) and in the earlier one (anchor, title, text in the body); a note the other
// pane deleted goes, one it added comes in at its place in key order. Of a note both changed,
// the later save wins. Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "study/Notes/Core/NoteUtils.h"

namespace orinthe {

// The pane's document Mine with every note whose key is not in Changed taken from the file's
// text Disk instead (replaced, added, or gone when the file has none), in key order. Mine as it
// is when Disk has no body (no file yet, or not a note file).
std::string MergeNoteFile(std::string_view mine, std::string_view disk,
                          const std::set<uint32_t>& changed);

}  // namespace orinthe
