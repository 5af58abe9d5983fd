// Where the user's notes on a book are kept: one HTML file per book in the current desktop's
// folder, and one file that all Bibles share. The file need not exist; callers test for it.
// Also the note anchor, and SplitNoteFile: the one reader of the note layout, for the note
// editor's save and page, the document compiler's notes index, the notes reader and the tests.
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The anchor of note Key as the program writes it: <a id="Key"></a>. Files of earlier versions
// hold <A id=N></A>, and a page saved by the browser may spell names in either case, quote the
// value either way and add attributes of its own. Which anchors start notes is SplitNoteFile's
// to say.
std::string NoteAnchorTag(uint32_t key);
// When the tag at text[pos] (a "<") is an "a" tag whose id is a decimal key without leading
// zeros: that key, with end set past the tag and past a "</a>" that directly follows it.
std::optional<uint32_t> ReadNoteAnchor(std::string_view text, size_t pos, size_t& end);
// The notes SplitNoteFile finds in text whose anchors start at or after from, as the notes index
// counts them (of notes out of key order only those whose keys ascend, see NoteAnchorAscends):
// each key with its anchor's end (AnchorEnd below).
std::vector<std::pair<uint32_t, size_t>> IndexedNoteAnchors(std::string_view text, size_t from);
// Whether an anchor of Key starts a note after the note anchors read so far, whose greatest key
// is Last (-1 before the first); Last becomes Key when it does.
bool NoteAnchorAscends(int64_t& last, uint32_t key);

// The key of a note anchor's start tag ("<a ...>"): its id when that is a decimal key without
// leading zeros, else its name when that is one.
std::optional<uint32_t> NoteAnchorKey(std::string_view tag);

// The two layouts of a note. Division: a "note" division, a child of the body, whose first child
// is the anchor, then the title and the text division. Earlier: the anchor, a TABLE or DIV title
// and the text DIV, each a child of the body, one after the other (only blanks and comments
// between them).
enum class TNoteLayout : uint8_t { nlDivision, nlEarlier };

// One note as it stands in the file.
struct TNoteChunk {
    uint32_t Key = 0;
    TNoteLayout Layout = TNoteLayout::nlDivision;
    // The note's own bytes: its division, or its anchor up to the end of its text division.
    std::string_view Html;
    // Where Html starts in the file.
    size_t Start = 0;
    // What the text division holds; empty when the note has no text division.
    std::string_view Text;
    bool HasText = false;
    // How many "a" tags of the body before the note's anchor have the key's decimal text as
    // their id or name (the page finds the anchor by this count).
    uint32_t AnchorIndex = 0;
    // Where the anchor's tag starts, and where it ends (past a "</a>" that directly follows).
    size_t AnchorStart = 0;
    size_t AnchorEnd = 0;
};

// A note file cut into its notes and what stands around them: Others[0], Notes[0], Others[1],
// ..., Notes[n - 1], Others[n] are the whole file, byte for byte. What is no note (text, other
// elements, a note anchor inside a paragraph) is in Others.
struct TNoteFileParts {
    std::vector<std::string_view> Others;
    std::vector<TNoteChunk> Notes;
    // Where a note after every other is written: after the last note, else at the body's end,
    // else (elements still open there) at the last place where no element of the body is open.
    size_t AppendAt = 0;
};

// False for text without a body start tag (Parts then holds the whole text as Others[0]). A zero
// byte ends what is read: no note starts after it.
bool SplitNoteFile(std::string_view html, TNoteFileParts& parts);
// Parts written back: the file they were cut from.
std::string JoinNoteFile(const TNoteFileParts& parts);
// Whether a note text shows nothing: no letters but blanks (the no-break space too) and no
// picture, table, rule or embedded object.
bool NoteTextIsEmpty(std::string_view textHtml);

}  // namespace orinthe
