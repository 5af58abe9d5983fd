/*
 * Gathers the cross-references of one verse from the files of library books, from note files and
 * from the installed collections, and shows them as a tree of books. SetVerse does the work: it
 * renews old indexes through the upkeep object, collects one entry per source in FXRefs, and then
 * has the view manager build the tree. As nodes are created, FillNode copies the matching entries
 * into them, so FXRefs must be complete before that. A node then offers the lists of its entries
 * as one numbered sequence.
 */
#include "engine/Links/CrossReferences.h"

#include <utility>

#include "engine/Books/FileOpeners.h"
#include "engine/Books/FileTypes.h"
#include "engine/Documents/DocIndexes.h"
#include "engine/Documents/NoteFiles.h"
#include "engine/Links/TSK.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Logs/AppLogs.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

bool IsBible(const TLibraryBook& book) {
    return book.BookType == TBookType::btBible;
}

// The list of the chosen kind of an entry, when it has items.
const IXRefListPtr& ListOf(const TBookXRef& entry, bool notes) {
    return notes ? entry.NoteXRefs : entry.BookXRefs;
}

int32_t CountOf(const TBookXRefs& entries, bool notes) {
    int32_t count = 0;
    for (const TBookXRef& entry : entries)
        if (const IXRefListPtr& list = ListOf(entry, notes)) count += list->GetCount();
    return count;
}

// The entry that holds cross-reference i, and i made local to its list.
const TBookXRef& Locate(const TBookXRefs& entries, bool notes, int32_t& i) {
    if (i >= 0) {
        // Walks the lists as if they were joined. With lists of 2 and 3 items, index 3 passes the
        // first list, becomes 3 - 2 = 1 and names the second item of the second list.
        for (const TBookXRef& entry : entries) {
            const IXRefListPtr& list = ListOf(entry, notes);
            if (!list || list->GetCount() == 0) continue;
            if (i < list->GetCount()) return entry;
            i -= list->GetCount();
        }
    }
    // Reached by a negative index as well as by one past the last item.
    throw EInternalException("Cross-reference index out of range (CrossReferences)");
}

}  // namespace

// TCrossReferenceBook ---------------------------------------------------------------------------

TCrossReferenceBook::TCrossReferenceBook(TXRefBookPtr xrefBook, const std::string& category)
    : XRefBook(std::move(xrefBook)) {
    // Each collection gets the same two numbers, so these cannot tell collections apart; FillNode
    // compares book pointers instead.
    PubNum = 0;
    BookNum = kCrossReferenceBookNum;
    BookType = TBookType::btCrossReference;
    Title = XRefBook ? XRefBook->Title : std::string();
    Category = category;
    Origin = TBookOrigin::boLibrary;
}

// TXRefViewNode ---------------------------------------------------------------------------------

int32_t TXRefViewNode::GetBookXRefCount() const {
    return CountOf(XRefs, false);
}
int32_t TXRefViewNode::GetNoteXRefCount() const {
    return CountOf(XRefs, true);
}

TXRefItemW TXRefViewNode::GetBookXRef(int32_t i) const {
    const TBookXRef& entry = Locate(XRefs, false, i);
    return entry.BookXRefs->GetItem(i);
}

TXRefItemW TXRefViewNode::GetNoteXRef(int32_t i) const {
    const TBookXRef& entry = Locate(XRefs, true, i);
    return entry.NoteXRefs->GetItem(i);
}

TLibraryBookPtr TXRefViewNode::GetBookOfXRef(int32_t i) const {
    return Locate(XRefs, false, i).Book;
}

TLibraryBookPtr TXRefViewNode::GetBookOfNoteXRef(int32_t i) const {
    return Locate(XRefs, true, i).Book;
}

// TDocumentIndexUpkeep --------------------------------------------------------------------------

int32_t NotesPublisher(const TLibraryBook& book) {
    // Bibles get 0 whatever their own publisher number. SetVerse names the notes' index and
    // cross-reference files with this number and UpdateNotes tests the index with it, so both must
    // take it from here.
    return IsBible(book) ? 0 : book.PubNum;
}

TDocumentIndexUpkeep::TDocumentIndexUpkeep(std::string notesFolder,
                                           std::shared_ptr<IFileOpener> opener)
    : FNotesFolder(std::move(notesFolder)), FOpener(std::move(opener)) {}

void TDocumentIndexUpkeep::UpdateDocument(const TLibraryBook& book) {
    IndexIfNeeded(book.FileName, book.PubNum, book.BookNum);
}

std::string TDocumentIndexUpkeep::NoteFileName(const TLibraryBook& book) {
    // SetVerse takes an empty name to mean that the book has no notes to read.
    if (FNotesFolder.empty()) return {};
    return GetNoteFileName(FNotesFolder, book.PubNum, book.BookNum, !IsBible(book));
}

void TDocumentIndexUpkeep::UpdateNotes(const std::string& notesFile, const TLibraryBook& book) {
    if (IndexIsOld(notesFile, NotesPublisher(book))) IndexNotesForBook(notesFile, book, FOpener);
}

// TCrossReferenceTree ---------------------------------------------------------------------------

TCrossReferenceTree::TCrossReferenceTree(const TLibraryBookList* books,
                                         const TXRefBookList* xrefBooks,
                                         const TLibrarySetList* sets,
                                         std::shared_ptr<ICrossReferenceUpkeep> upkeep,
                                         std::shared_ptr<IFileOpener> opener)
    : FBooks(books),
      FXRefBookList(xrefBooks),
      FUpkeep(std::move(upkeep)),
      FOpener(std::move(opener)),
      FViewManager(
          nullptr, [] { return std::make_unique<TXRefViewNode>(); }, sets),
      FNotesBook(std::make_shared<TLibraryBook>()) {
    // The opener may be null, as FileXRefs makes one when it first needs it.
    if (!FBooks || !FXRefBookList || !FUpkeep)
        throw EInternalException(
            "TCrossReferenceTree: books, cross-reference books and upkeep "
            "are required (CrossReferences)");
    // The callback holds this object's address, so the tree must stay where it was built.
    FViewManager.OnNodeCreated = [this](TLibraryViewManager&, TViewNode& node) { FillNode(node); };
    FViewManager.ExpandSets = false;
    // This invented book stands in for the Bibles: SetVerse files their notes under it, not under
    // a particular Bible.
    FNotesBook->Title = kNotesBookTitle;
    FNotesBook->Category = kNotesBookCategory;
    FNotesBook->Origin = TBookOrigin::boLibrary;
}

TXRefViewNode* TCrossReferenceTree::GetRootNode() {
    return static_cast<TXRefViewNode*>(&FViewManager.Root());
}

IXRefListPtr TCrossReferenceTree::FileXRefs(const std::string& xrefFileName,
                                            const std::string& indexFileName) {
    if (!FOpener) FOpener = NewFileOpener();
    IXRefListPtr list;
    try {
        TXRFReader reader;  // closed by its destructor, also after an error
        // When Open returns false the list stays null, which SetVerse treats like an empty one.
        if (reader.Open(xrefFileName, FOpener)) reader.GetXRefs(list, FVerse);
    } catch (const EBookReadError& e) {
        list.reset();
        // An index name marks a file that can be compiled again, so a damaged one is deleted
        // together with its index. Without an index name the file stays in place, and the set of
        // logged names keeps the message from being repeated at each verse.
        if (!indexFileName.empty()) {
            AddAppLog("Damaged cross-reference file removed, rebuilt at the next compile: " +
                      xrefFileName + ": " + e.what());
            platform::RemoveFile(indexFileName);
            platform::RemoveFile(xrefFileName);
        } else if (FDamagedLogged.insert(xrefFileName).second) {
            AddAppLog("Damaged cross-reference file skipped: " + xrefFileName + ": " + e.what());
        }
    }
    return list;
}

void TCrossReferenceTree::SetVerse(TVerseRef verse) {
    // Keeps the low 24 bits, so 0x01020304 becomes 0x020304; the lookups below see only this
    // reduced value.
    FVerse = verse & 0xFFFFFF;
    FXRefs.clear();
    bool bibleNotesDone = false;

    for (const TLibraryBookPtr& book : *FBooks) {
        if (book->FileName.empty()) continue;
        IXRefListPtr bookList;
        IXRefListPtr noteList;
        // Documents are brought up to date here, before their cross-reference file is read further
        // down. They take this branch instead of the notes branch, so no notes are read for them.
        if (book->BookType == TBookType::btUnstructured) {
            FUpkeep->UpdateDocument(*book);
        } else if (IncludeNotes) {
            const std::string notes = FUpkeep->NoteFileName(*book);
            if (!notes.empty()) {
                // Has to come before FileXRefs, or references from an outdated notes file would be
                // shown.
                FUpkeep->UpdateNotes(notes, *book);
                const int32_t notesPub = NotesPublisher(*book);
                const std::string notesXRef = XRefFileNameFor(notes, notesPub);
                const std::string notesIndex = IndexFileNameFor(notes, notesPub);
                if (!IsBible(*book)) {
                    noteList = FileXRefs(notesXRef, notesIndex);
                } else if (!bibleNotesDone) {
                    // Only the first Bible with a notes file name has its notes read. Later Bibles
                    // still pass through UpdateNotes but add no entry, so FNotesBook appears at
                    // most once in FXRefs.
                    bibleNotesDone = true;
                    noteList = FileXRefs(notesXRef, notesIndex);
                }
            }
        }
        if (!IsBible(*book)) {
            const bool compiled = book->BookType == TBookType::btUnstructured;
            // The index name is passed only for documents, which decides whether FileXRefs may
            // delete a damaged file.
            bookList = FileXRefs(
                XRefFileNameFor(book->FileName, book->PubNum),
                compiled ? IndexFileNameFor(book->FileName, book->PubNum) : std::string());
        }
        const bool any =
            (bookList && bookList->GetCount() > 0) || (noteList && noteList->GetCount() > 0);
        if (any)
            FXRefs.push_back(TBookXRef{IsBible(*book) ? FNotesBook : book, bookList, noteList});
    }

    FCollectionBooks.Clear();
    for (const TXRefBookPtr& xrefBook : *FXRefBookList) {
        // The library book with the collection's identifier supplies the category; a collection
        // the library does not list is left out.
        const TLibraryBookPtr named = FBooks->FindByID(xrefBook->BookID);
        if (!named) continue;
        FCollectionBooks.Add(std::make_shared<TCrossReferenceBook>(xrefBook, named->Category));
    }
    for (const TLibraryBookPtr& book : FCollectionBooks) {
        // The cast holds because the loop above puts nothing but TCrossReferenceBook objects into
        // this list.
        const auto& collection = static_cast<const TCrossReferenceBook&>(*book);
        TXRefArray items;
        LookupTSKEntries(*collection.XRefBook, items, FVerse);
        if (!items.empty())
            FXRefs.push_back(
                TBookXRef{book, std::make_shared<TXRefList>(std::move(items), "", false), nullptr});
    }

    TLibraryBookList shown;
    for (const TBookXRef& entry : FXRefs) shown.Add(entry.Book);
    // Cleared even when nothing was found, so that no nodes of the previous verse remain.
    FViewManager.ClearTree();
    if (!FXRefs.empty()) {
        FViewManager.SetBooks(shown);
        FViewManager.SetShowBuiltIn(true);
        FViewManager.SetStructure({TViewStructure::vsOrigin, TViewStructure::vsCategory});
        FViewManager.SetDisplay({TViewDisplay::vdTitle});
    }
    // FillNode adds entries in the order of FXRefs, so the volumes of a set are put in order once
    // the nodes are filled.
    FViewManager.ForEachNode([this](TViewNode& node) { OrderSetNode(node); });
}

void TCrossReferenceTree::FillNode(TViewNode& node) {
    auto& xrefNode = static_cast<TXRefViewNode&>(node);
    // A node with neither book nor set has nothing to match and stays without entries.
    if (!node.Book && !node.Set) return;
    for (const TBookXRef& entry : FXRefs) {
        const bool matches =
            node.Book ? entry.Book == node.Book : node.Set->ContainsID(entry.Book->GetBookID());
        if (!matches) continue;
        xrefNode.AddBookXRef(entry);
        if (node.Book && (node.Book->Origin == TBookOrigin::boDownload ||
                          node.Book->Origin == TBookOrigin::boMyDocument))
            xrefNode.FileName = node.Book->FileName;
        // A book node is done with its first entry, while a set node goes on to collect those of
        // its other volumes.
        if (node.Book) break;
    }
}

void TCrossReferenceTree::OrderSetNode(TViewNode& node) {
    if (!node.IsSetNode()) return;
    auto& entries = static_cast<TXRefViewNode&>(node).XRefs;
    size_t placed = 0;
    // The first "placed" entries are already in their final order. With volumes A, B, C and
    // entries C, A: A is swapped to the front, B has no entry and takes no place, and C is then
    // found at index 1, where it belongs.
    for (const TBookID& volume : node.Set->Books) {
        for (size_t j = 0; j < entries.size(); ++j) {
            if (entries[j].Book->GetBookID() != volume) continue;
            std::swap(entries[j], entries[placed]);
            ++placed;
            break;
        }
    }
}

}  // namespace orinthe
