// Where the user's notes on a book are kept: one HTML file per book in the current desktop's
// folder, and one file that all Bibles share. The file need not exist; callers test for it.
// Also the note anchor, the one mark by which the note editor, the document compiler and the
// notes reader find where note N begins. Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orinthe {

inline constexpr const char* kBibleNotesName = "bible";
inline constexpr const char* kNotesFileExt = ".html";
// The classes of a note's parts as the note editor writes them: its division, its title cell
// (the document compiler takes its text as the note's title) and its text.
inline constexpr const char* kNoteClass = "note";
inline constexpr const char* kNoteTitleClass = "notetitle";
inline constexpr const char* kNoteTextClass = "notetext";

// DesktopFolder ("/" added when missing), then "<publisher>-<book without its sign>" when
// PerBook, else "bible" (the file all Bibles share), then ".html".
std::string GetNoteFileName(const std::string& desktopFolder, int32_t publisher, int32_t book,
                            bool perBook);

// The anchor of note Key as the program writes it: <a id="Key"></a>. A note anchor is any "a"
// start tag whose id is a decimal number without leading zeros: files of earlier versions hold
// <A id=N></A>, and a page saved by the browser may spell names in either case, quote the value
// either way and add attributes of its own.
std::string NoteAnchorTag(uint32_t key);
// When the tag at text[pos] (a "<") is a note anchor: its key, with end set past the tag and
// past a "</a>" that directly follows it.
std::optional<uint32_t> ReadNoteAnchor(std::string_view text, size_t pos, size_t& end);
// The end (as above) of the anchor of note Key at or after from; npos when none. Notes stand in
// ascending key order, so an anchor whose key does not ascend over the note anchors before it
// is one pasted into a note's text and starts no note (see NoteAnchorAscends).
size_t FindNoteAnchor(std::string_view text, size_t from, uint32_t key);
// Whether an anchor of Key starts a note after the note anchors read so far, whose greatest key
// is Last (-1 before the first); Last becomes Key when it does.
bool NoteAnchorAscends(int64_t& last, uint32_t key);

}  // namespace orinthe
