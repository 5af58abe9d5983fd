// The one entry point that opens a library book for reading: a volume of a multi-volume set is
// read through a set reader that shows all volumes of its set as one book, any other book
// through its own book reader. The file manager behind the readers' openers is the global one
// of FileOpeners (CreateFileManager before the first book is opened).
//
// Thread-safety: GUI thread only (the library manager's thread); the reader returned belongs to
// its caller's thread.
#pragma once

#include <memory>

#include "engine/Library/LibraryBooks.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Readers/ReaderIntf.h"
#include "engine/Sets/SetReaders.h"

namespace orinthe {

// An opened reader for the book, over the program's library manager and file manager. Raises
// what opening raises (EFileAccessError for a missing file, EBookReadError for a damaged one)
// and EInternalException for a book whose set the library does not have.
std::shared_ptr<IBookReader> OpenBookReader(const TLibraryBookPtr& book);
// The same over a given library and openers (NewFileOpener() when empty).
std::shared_ptr<IBookReader> OpenBookReader(const TLibraryBookPtr& book,
                                            const TLibraryManager& library,
                                            const TFileOpenerFactory& openers = {});

}  // namespace orinthe
