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
#include <vector>

namespace orinthe {

// One note as it stands in the file: its key and its bytes, from the start of its division (or
// of its anchor) to the start of the next note or of the body's end tag.
struct TNoteChunk {
    uint32_t Key = 0;
    std::string_view Html;
};

// A note file cut into what comes before the first note, the notes in file order, and what
// comes after the last one (the body's end tag and on).
struct TNoteFileParts {
    std::string_view Head;
    std::vector<TNoteChunk> Notes;
    std::string_view Tail;
};

// False for text without a body; Parts views into Html.
bool SplitNoteFile(std::string_view html, TNoteFileParts& parts);

// The pane's document Mine with every note whose key is not in Changed taken from the file's
// text Disk instead (replaced, added, or gone when the file has none), in key order. Mine as it
// is when Disk has no body (no file yet, or not a note file).
std::string MergeNoteFile(std::string_view mine, std::string_view disk,
                          const std::set<uint32_t>& changed);

}  // namespace orinthe
