// Which books the cross-reference pane reads: "xrefoptions.ini" in the desktop folder (read,
// never written) and the library's books turned into the pane's selection.
//
//   [Options]  "PersonalNotes", "MyDocuments", "MyDownloads": "1" (the default) or "0"
//   [Books]    keys "pub-book" or "pub:book" (values ignored): library books to leave out
//
// Candidates are the installed books that are no Bibles. Without [Books] keys a library book
// takes part, a document when "MyDocuments" is set, a download when "MyDownloads" is set; verse
// lists never do. Keys that name an installed book keep that library book out; other keys do
// nothing, and the documents and downloads follow the flags whatever the keys say.
//
// A missing file gives the defaults. A file that cannot be read is logged and gives the defaults
// too; nothing is written back.
//
// Thread-safety: pure functions apart from the file read; GUI thread (the property streams').
#pragma once

#include <string>
#include <vector>

#include "engine/Library/LibraryBooks.h"
#include "engine/Library/LibraryManagers.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

inline constexpr const char* kXRefOptionsFileName = "xrefoptions.ini";
inline constexpr const char* kXRefOptionsSection = "Options";
inline constexpr const char* kXRefBooksSection = "Books";
inline constexpr const char* kPersonalNotesKey = "PersonalNotes";
inline constexpr const char* kMyDocumentsKey = "MyDocuments";
inline constexpr const char* kMyDownloadsKey = "MyDownloads";

struct TXRefOptions {
    bool PersonalNotes = true;
    bool MyDocuments = true;
    bool MyDownloads = true;
    // The [Books] keys that read as book identifiers, in file order.
    std::vector<TBookID> LeftOut;
};

// The options of the file; the defaults when it is missing or cannot be read (logged).
TXRefOptions ReadXRefOptions(const std::string& fileName);

// The books that take part, in library order, and the flags.
struct TXRefSelection {
    TLibraryBookList Books;
    bool PersonalNotes = true;
    bool MyDocuments = true;
    bool MyDownloads = true;
};

TXRefSelection LoadXRefSelection(const TLibraryBookList& library, const TXRefOptions& options);
// With the options of the desktop folder's "xrefoptions.ini"; the defaults without a folder.
TXRefSelection LoadXRefSelection(const TLibraryBookList& library, const std::string& desktopFolder);

// Whether a book of the library takes part by the flags alone (the documents and downloads the
// library adds later).
bool XRefSelectionTakes(const TXRefSelection& selection, const TLibraryBook& book);
// The origins whose later books join the selection.
TBookOrigins XRefSubscribedOrigins(const TXRefSelection& selection);

}  // namespace orinthe
