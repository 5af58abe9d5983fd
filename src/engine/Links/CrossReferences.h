// Gathering the cross-references of one verse for the cross-references pane: the references
// compiled into the chosen books' own files and the user's documents (their ".xrf"), those in the
// user's notes, and the entries of the installed cross-reference collections. TCrossReferenceTree
// collects them and arranges the books that have any in a library-style tree of TXRefViewNode
// nodes; TCrossReferenceBook is the pseudo library book that stands for a collection there.
//
// Every SetVerse replaces the gathered lists, the collection books and the whole node tree:
// nodes and books from an earlier call must not be used after the next one (the books are
// shared, so a holder keeps a stale book, never a freed one).
//
// Thread-safety: none; a tree belongs to its pane on the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Books/MMFTypes.h"
#include "engine/Documents/XRef.h"
#include "engine/Library/LibraryBooks.h"
#include "engine/Library/LibrarySets.h"
#include "engine/Library/LibraryViewManagers.h"
#include "engine/Library/XRefBooks.h"
#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

// The identifier of every collection pseudo-book.
inline constexpr int32_t kCrossReferenceBookNum = -101;
inline constexpr const char* kNotesBookTitle = "My Bible Notes";
inline constexpr const char* kNotesBookCategory = "Bibles";

// The cross-references of one book; missing lists are null.
struct TBookXRef {
    TLibraryBookPtr Book;
    IXRefListPtr BookXRefs;  // from the book's own files
    IXRefListPtr NoteXRefs;  // from the user's notes on it
};

using TBookXRefs = std::vector<TBookXRef>;

// Stands for a cross-reference collection in the tree: (0, -101), the collection's title, the
// category of the library book with the collection's identifier, boLibrary.
class TCrossReferenceBook : public TLibraryBook {
  public:
    TCrossReferenceBook(TXRefBookPtr xrefBook, const std::string& category);

    TXRefBookPtr XRefBook;
};

class TXRefViewNode : public TViewNode {
  public:
    // Counts over the node's entries; missing lists count 0.
    int32_t GetBookXRefCount() const;
    int32_t GetNoteXRefCount() const;
    // Cross-reference i, counted across the entries in order. An index outside the count raises
    // EInternalException.
    TXRefItemW GetBookXRef(int32_t i) const;
    TXRefItemW GetNoteXRef(int32_t i) const;
    // The book of the entry that holds cross-reference i.
    TLibraryBookPtr GetBookOfXRef(int32_t i) const;
    TLibraryBookPtr GetBookOfNoteXRef(int32_t i) const;
    void AddBookXRef(const TBookXRef& entry) { XRefs.push_back(entry); }

    // The entries of the node's book or set.
    TBookXRefs XRefs;
    // The file of a download or document book; empty otherwise.
    std::string FileName;
};

// What gathering needs of the document compiler and of the user's notes.
class ICrossReferenceUpkeep {
  public:
    virtual ~ICrossReferenceUpkeep() = default;
    // Brings the word index and ".xrf" of a user document or downloaded page up to date.
    virtual void UpdateDocument(const TLibraryBook& book) = 0;
    // The file of the user's notes on the book (one for all Bibles); empty when there is no
    // place for notes.
    virtual std::string NoteFileName(const TLibraryBook& book) = 0;
    // Compiles the notes file with the book's contents when its index is older than it.
    virtual void UpdateNotes(const std::string& notesFile, const TLibraryBook& book) = 0;
};

// The upkeep through the document compiler (DocIndexes), with the notes of the desktop folder.
class TDocumentIndexUpkeep : public ICrossReferenceUpkeep {
  public:
    // NotesFolder: the current desktop's folder; empty keeps no notes.
    explicit TDocumentIndexUpkeep(std::string notesFolder,
                                  std::shared_ptr<IFileOpener> opener = nullptr);
    void UpdateDocument(const TLibraryBook& book) override;
    std::string NoteFileName(const TLibraryBook& book) override;
    void UpdateNotes(const std::string& notesFile, const TLibraryBook& book) override;

  private:
    std::string FNotesFolder;
    std::shared_ptr<IFileOpener> FOpener;
};

// The publisher under which a book's notes file is compiled and named: 0 for the Bible notes.
int32_t NotesPublisher(const TLibraryBook& book);

class TCrossReferenceTree {
  public:
    // Books and XRefBooks are not owned and must outlive the tree; the pane keeps Books up to
    // date. Sets (the library's, for set nodes) may be null. Opener: the shared file opener for
    // ".xrf" files (a new one over the global file manager when null).
    TCrossReferenceTree(const TLibraryBookList* books, const TXRefBookList* xrefBooks,
                        const TLibrarySetList* sets, std::shared_ptr<ICrossReferenceUpkeep> upkeep,
                        std::shared_ptr<IFileOpener> opener = nullptr);
    TCrossReferenceTree(const TCrossReferenceTree&) = delete;
    TCrossReferenceTree& operator=(const TCrossReferenceTree&) = delete;

    TXRefViewNode* GetRootNode();
    // Gathers the verse's cross-references and rebuilds the tree. Errors of the index upkeep and
    // of file access reach the caller (every file is closed again). A damaged ".xrf" file is
    // skipped and logged (once per file); a user document's or notes file's is removed with its
    // word index, so its next compile rebuilds both. A damaged collection entry is logged and
    // gives what could be read.
    void SetVerse(TVerseRef verse);
    // Forgets the verse; the gathered lists and the tree stay.
    void ClearVerse() { FVerse = 0; }

    TVerseRef Verse() const { return FVerse; }
    const TBookXRefs& XRefs() const { return FXRefs; }
    const TLibraryBookList& CollectionBooks() const { return FCollectionBooks; }
    const TLibraryBookPtr& NotesBook() const { return FNotesBook; }
    TLibraryViewManager& ViewManager() { return FViewManager; }

    // Also gather from the user's notes (the pane sets it from its options).
    bool IncludeNotes = false;

  private:
    // IndexFileName: the word index of the compiled file the ".xrf" belongs to (a user document
    // or notes file), removed with a damaged ".xrf"; empty for a book's own.
    IXRefListPtr FileXRefs(const std::string& xrefFileName, const std::string& indexFileName);
    void FillNode(TViewNode& node);
    void OrderSetNode(TViewNode& node);

    const TLibraryBookList* FBooks;
    const TXRefBookList* FXRefBookList;
    std::shared_ptr<ICrossReferenceUpkeep> FUpkeep;
    std::shared_ptr<IFileOpener> FOpener;
    TVerseRef FVerse = 0;
    TLibraryViewManager FViewManager;
    TBookXRefs FXRefs;
    TLibraryBookList FCollectionBooks;
    TLibraryBookPtr FNotesBook;
    std::set<std::string> FDamagedLogged;
};

}  // namespace orinthe
