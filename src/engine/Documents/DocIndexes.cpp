/*
 * Keeps the search indexes of documents and notes up to date: file dates tell whether a compile is
 * due, IndexDocument does it, and its status is reduced to whether an index can be searched. For a
 * book's notes, control runs from the library book to a reader opened on the book file, then to a
 * compile with the numbers that reader reports. The notes calls go to IndexDocument without
 * comparing dates here first.
 */
#include "engine/Documents/DocIndexes.h"

#include "engine/Books/FileOpeners.h"
#include "engine/Books/FileTypes.h"
#include "engine/Documents/DocCompiler.h"
#include "engine/Library/LibraryBooks.h"
#include "engine/Readers/ReaderIntf.h"
#include "engine/Readers/Readers.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Containers/GlobalTypes.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

// Whether a usable index exists after a compile that gave Result.
bool HasUsableIndex(const TCompileResult& result, const std::string& fileName, int32_t publisher) {
    switch (result.Status) {
        case TCompileStatus::csCompiled:
        case TCompileStatus::csCurrent:
            return true;
        // A failed compile gives false even when an old index file is still on disk.
        case TCompileStatus::csFailed:
            return false;
        default:
            // Nothing was compiled; an old index is still searched.
            return platform::FileExists(IndexFileNameFor(fileName, publisher));
    }
}

}  // namespace

bool IndexIsOld(const std::string& fileName, int32_t publisher) {
    const auto fileDate = platform::FileDate(fileName);
    if (!fileDate) return false;
    const auto indexDate = platform::FileDate(IndexFileNameFor(fileName, publisher));
    // Equal dates count as current; a missing index counts as old.
    return !indexDate || *indexDate < *fileDate;
}

bool IndexIfNeeded(const std::string& fileName, int32_t publisher, int32_t book) {
    // "Not old" can also mean that the file itself is missing, so both files are looked for.
    if (!IndexIsOld(fileName, publisher)) {
        return platform::FileExists(fileName) &&
               platform::FileExists(IndexFileNameFor(fileName, publisher));
    }
    return HasUsableIndex(IndexDocument(fileName, publisher, book, nullptr), fileName, publisher);
}

bool IndexNotes(const std::string& notesFile, const std::string& bookFileName, int32_t publisher,
                int32_t book, std::shared_ptr<IFileOpener> opener) {
    TBookReader reader;
    reader.Open(bookFileName, opener ? std::move(opener) : NewFileOpener(), {publisher, book});
    const bool result = IndexNotesWithReader(notesFile, reader);
    reader.Close();
    return result;
}

bool IndexNotesForBook(const std::string& notesFile, const TLibraryBook& book,
                       std::shared_ptr<IFileOpener> opener) {
    return IndexNotes(notesFile, book.FileName, book.PubNum, book.BookNum, std::move(opener));
}

bool IndexNotesWithReader(const std::string& notesFile, IBookReader& reader) {
    const TBookID id = reader.GetBookID();
    if (id.Book < 0)
        throw EInternalException(
            "Notes need a book with a book number that is not negative "
            "(DocIndexes)");
    if (reader.GetBookType() == static_cast<uint8_t>(TBookType::btBible))
        return HasUsableIndex(IndexDocument(notesFile, 0, 0, nullptr), notesFile, 0);
    // Book 12 of publisher 3 is compiled as (3, -12); a negative number, refused above, would turn
    // positive here.
    return HasUsableIndex(IndexDocument(notesFile, id.Pub, -id.Book, &reader), notesFile, id.Pub);
}

}  // namespace orinthe
