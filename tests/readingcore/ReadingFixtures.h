// Books and desktops for the reading and study tests: small books of each kind made with the
// book writer and opened through the engine's own reader, and a desktop whose folder is a fresh
// temporary folder. Used by one test thread at a time.
#pragma once

#include <memory>
#include <string>

#include "bookwriter/BookWriter.h"
#include "engine/Books/MMFTypes.h"
#include "engine/DesktopFixtures.h"
#include "engine/Library/LibraryBooks.h"
#include "engine/Readers/ReaderIntf.h"
#include "support/TempDir.h"

namespace orinthe::test {

// Publisher 7, book 42. Units: 0 title, 1-3 Genesis 1:1-3, 4 Exodus 1:1. Contents: "Genesis"
// at 1, "Exodus" at 4.
TBookDesc SmallBible(int32_t pub = 7, int32_t book = 42);
// Publisher 3, book 5. Units: 0 introduction, 1 on Genesis 1:1-5, 2 on Genesis 1:6-2:3.
// Contents: "Introduction" at 0, "Creation" at 1.
TBookDesc SmallCommentary();
// Publisher 4, book -9. Units: 0 title, 1 Aaron, 2 Abel. Contents: "Aaron" at 1, "Abel" at 2.
TBookDesc SmallWordBook();
// Publisher 5, book 1, an atlas of one unit.
TBookDesc SmallAtlas();
// Publisher 6, book 1, a book of the type with two units and one contents entry.
TBookDesc SmallBook(TBookType type);

// Publisher 8, book 3, literature of 30 text sections (1-30) of two units each: section k holds
// positions 2k-2 and 2k-1 ("<p>Unit n word two</p>"). Contents: "Preface" at 0, "Chapter A"
// (a topic entry) at 10 with the child "A & B = #1 %" at 12, "Chapter B" at 30. Bookmark "named"
// at 40.
TBookDesc SectionedBook();

// A Bible of John 3:1-36 and 4:1-10, one section per chapter (units 1-36 and 37-46), each verse
// "<p id=vC-V><span class=versenum>V</span> Text of this verse with words</p>".
TBookDesc JohnBible(int32_t pub);
// A Bible of John 3:1-36 in one section, each verse
// "<p id=v3-V><span class=versenum>V</span> Text</p>" with the text given (UTF-8 when asked).
TBookDesc JohnTextBible(int32_t pub, const std::string& text, bool utf8);
// A Bible of John 3:1-36 in one section whose verses start with a block and have no "versenum"
// element: "<div class=v>V Text of this verse with words</div>".
TBookDesc BlockVerseBible(int32_t pub);
// A commentary, book 2: unit 0 introduction, then one tall entry each on John 3:1-13, 3:14-21
// and 3:22-36 (units 1-3).
TBookDesc JohnCommentary(int32_t pub);

// The library's entry of the book written from desc: its publisher, number and type, titled.
TLibraryBookPtr LibraryBookOf(const TBookDesc& desc, const std::string& title = "");

// A contents entry that is no topic.
TContentsEntryDesc ContentsEntry(uint32_t position, uint8_t level, std::string name);

class TReadingFixture {
  public:
    TReadingFixture();
    ~TReadingFixture();
    TReadingFixture(const TReadingFixture&) = delete;
    TReadingFixture& operator=(const TReadingFixture&) = delete;

    // Writes the book below the temporary folder and opens it.
    std::shared_ptr<IBookReader> Open(const TBookDesc& book, const std::string& name);

    TTempDir Dir;
    // The desktop's folder, "<Dir>desktop/".
    std::string DesktopFolder;
    TFolderDesktop Desktop;

  private:
    std::unique_ptr<TFileManager> FManager;
};

}  // namespace orinthe::test
