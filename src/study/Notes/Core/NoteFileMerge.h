// What a note pane writes. Every Bible of a desktop shares "bible.html", so two panes may have one
// file open: a save takes the file as it is on disk and changes in it only the notes the saving
// pane changed (typed into or deleted) since it last saved; every other byte of the file, other
// notes and whatever is no note alike, stays as it is. A note the pane added comes in at its
// place in key order; one it deleted, or left empty, goes. Of a note both panes changed, the later
// save wins. Notes are read with the one reader of the layout (SplitNoteFile).
//
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "study/Notes/Core/NoteUtils.h"

namespace orinthe {

// A note a pane changed, as the pane holds it now: the HTML of its notes of that key (the
// division, or the earlier layout's anchor, title and text), empty when the pane has none.
struct TChangedNote {
    uint32_t Key = 0;
    std::string Html;
};

// The file Disk with the notes of the changed keys taken from the pane: replaced where the file
// has the key, else inserted before the first note of a greater key (at the end after the last
// note when there is none), and removed when the pane has none or only empty ones. A changed
// note whose HTML holds no note of its key leaves the file's note of that key as it is. When
// Disk has no body (no file yet, or not a note file) the pane's document Mine is the base.
std::string MergeChangedNotes(std::string_view mine, std::string_view disk,
                              const std::vector<TChangedNote>& changed);
// The same with the changed notes as the pane's document Mine holds them.
std::string MergeNoteFile(std::string_view mine, std::string_view disk,
                          const std::set<uint32_t>& changed);

}  // namespace orinthe
