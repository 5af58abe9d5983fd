// Document index upkeep: when a document, downloaded page or notes file needs compiling, and the
// compiling of a book's notes with that book's table of contents. The compile itself is
// DocCompiler.h.
//
// Called on the GUI thread, like the compiler.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace orinthe {

class IBookReader;
class IFileOpener;
class TLibraryBook;

// True when the file exists and its index (FileTypes.h names it by the publisher) is missing or
// older than the file.
bool IndexIsOld(const std::string& fileName, int32_t publisher);

// Compiles the file when its index is old. True when a usable index exists afterwards: a current
// one, or the old one of a file whose compile was declined or could not run.
bool IndexIfNeeded(const std::string& fileName, int32_t publisher, int32_t book);

// Compiles the notes of a book with a reader of its book file (through Opener, or a new opener
// over the global file manager), closed again afterwards. True as IndexIfNeeded.
bool IndexNotes(const std::string& notesFile, const std::string& bookFileName, int32_t publisher,
                int32_t book, std::shared_ptr<IFileOpener> opener = nullptr);
// IndexNotes with the library book's file and numbers.
bool IndexNotesForBook(const std::string& notesFile, const TLibraryBook& book,
                       std::shared_ptr<IFileOpener> opener = nullptr);
// The notes of the reader's book: the Bible notes (publisher and book 0) for a Bible, otherwise
// the notes of (publisher, -book) with the reader's table of contents. The reader's book number
// may not be negative (EInternalException).
bool IndexNotesWithReader(const std::string& notesFile, IBookReader& reader);

}  // namespace orinthe
