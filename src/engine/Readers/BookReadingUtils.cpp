/*
 * Picks and opens the reader for a library book: a negative set index gives a plain book reader,
 * any other a set reader over the library's sets and books, and the reader is returned only after
 * Open has come back without an exception.
 */
#include "engine/Readers/BookReadingUtils.h"

#include "engine/Books/FileOpeners.h"
#include "engine/Readers/Readers.h"
#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

std::shared_ptr<IBookReader> OpenBookReader(const TLibraryBookPtr& book) {
    TLibraryManager* library = LibraryManager();
    if (!library) throw EInternalException("OpenBookReader: there is no library manager");
    return OpenBookReader(book, *library);
}

std::shared_ptr<IBookReader> OpenBookReader(const TLibraryBookPtr& book,
                                            const TLibraryManager& library,
                                            const TFileOpenerFactory& openers) {
    if (!book) throw EInternalException("OpenBookReader: no book");
    std::shared_ptr<IBookReader> reader;
    if (book->SetIndex < 0) {
        reader = std::make_shared<TBookReader>();
    } else {
        // Tested before GetSet is called, so that an index beyond the sets raises a message that
        // names the book.
        if (book->SetIndex >= library.Sets().Count())
            throw EInternalException("OpenBookReader: the library has no set " +
                                     std::to_string(book->SetIndex) + " for " + book->FileName);
        reader = std::make_shared<TSetReader>(library.Sets().GetSet(book->SetIndex), book,
                                              library.Books(), openers);
    }
    // Both kinds of reader are opened alike; an empty openers means the default opener.
    reader->Open(book->FileName, openers ? openers() : NewFileOpener(), book->GetBookID());
    return reader;
}

}  // namespace orinthe
