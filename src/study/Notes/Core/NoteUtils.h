// Naming note files and making new notes. The user's notes on a book are one HTML file per book
// in the current desktop's folder; all Bibles share the file "bible.html", other books use
// "<publisher>-<book without its sign>.html". The book identifier (0, 0) names the shared Bible
// file wherever a note file is named by a book.
//
// A note is one division, a direct child of the body, the notes in ascending order of their key
// (compared as unsigned 32-bit numbers); for key N:
//
//   <div class="note" id="noteN"><a id="N"></a>
//     <table width="100%" border="0" cellpadding="0" cellspacing="2"><tr>
//       <td nowrap class="tools"><a id="deletelinkN" href="javascript:deleteNote('N')"
//         unselectable="on">&nbsp;Delete&nbsp;</a></td>
//       <td width="95%" class="notetitle" unselectable="on">title</td></tr></table>
//     <div class="notetext" id="notetextN" unselectable="no" contenteditable="true">text</div>
//   </div>
//
// Files of earlier versions hold the anchor, the table (or a division) and the text division
// directly in the body, without the enclosing "note" division. CreateNoteElement writes the
// layout; SplitNoteFile (engine/Documents/NoteFiles.h) reads it, for the merge of a save, the
// page's notes, the notes index and the tests.
//
// Thread-safety: pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Documents/NoteFiles.h"
#include "engine/Search/QueryDefinitions.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

inline constexpr const char* kNoteTemplateFile = "notetemplate.html";

// The note file of a book in the desktop's folder: "bible.html" for every Bible.
std::string GetNoteFileName(const IDesktopSettings& desktop, int32_t pub, int32_t book,
                            TBookType bookType);
// The book of a note file: (0, 0) when its name begins with "bible"; else the name before its
// first "." read as "<publisher>-<book>"; (-1, -1) when it does not read so.
void ParseNoteFileName(const std::string& fileName, int32_t& pub, int32_t& book);
// The identifier of the shared Bible note file.
bool IsBibleNotesID(int32_t pub, int32_t book);

// The HTML of a new note (layout above). TextHtml goes in as HTML; the title is plain text.
std::string CreateNoteElement(uint32_t key, const std::string& textHtml, const std::string& title);
// The id of a note's Delete link, and the href the link carries.
std::string DeleteLinkId(uint32_t key);
std::string DeleteLinkHref(uint32_t key);

}  // namespace orinthe
