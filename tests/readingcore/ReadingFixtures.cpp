/*
 * Builds the sample books that the reading and study tests run on, first as plain descriptions and
 * then, through the fixture, as files opened by the engine's reader. Small helpers make one unit
 * each, carrying a verse, a verse range or neither, and the book builders put them in order and
 * add contents entries. A unit's position is its running number from 0 across all blocks, so
 * contents entries and bookmarks hold only while the units before them stay as they are.
 */
#include "readingcore/ReadingFixtures.h"

#include <filesystem>

#include "engine/Books/MapFiles.h"

#include "engine/Books/FileOpeners.h"
#include "engine/Readers/Readers.h"
#include "foundation/Containers/GlobalTypes.h"

namespace orinthe::test {

namespace {

TUnitDesc U(std::string html) {
    TUnitDesc unit;
    unit.Html = std::move(html);
    return unit;
}
// The reference is a packed number from MakeRef24, as are both ends of the span in Range, where
// the last verse belongs to the span.
TUnitDesc Verse(std::string html, uint32_t ref) {
    TUnitDesc unit = U(std::move(html));
    unit.Verses.push_back(ref);
    return unit;
}
TUnitDesc Range(std::string html, uint32_t first, uint32_t last) {
    TUnitDesc unit = U(std::move(html));
    unit.Ranges.emplace_back(first, last);
    return unit;
}

// Puts each unit into a text block of its own, all under one head block, so a book of five units
// gets five blocks. Contents entries are left for the caller to add. The units are taken by value
// and moved out one by one.
TBookDesc Book(int32_t pub, int32_t number, TBookType type, std::vector<TUnitDesc> units) {
    TBookDesc book;
    book.Pub = pub;
    book.Book = number;
    book.BookType = type;
    THeadBlockDesc head;
    for (TUnitDesc& unit : units) head.Blocks.push_back({{std::move(unit)}});
    book.HeadBlocks = {head};
    return book;
}

std::string VerseHtml(uint32_t chapter, uint32_t verse) {
    return "<p id=\"v" + std::to_string(chapter) + "-" + std::to_string(verse) +
           "\"><span class=\"versenum\">" + std::to_string(verse) +
           "</span> Text of this verse with words</p>";
}

}  // namespace

// The contents positions count the title as unit 0: Genesis 1:1 is unit 1, and after the three
// Genesis verses Exodus 1:1 is unit 4.
TBookDesc SmallBible(int32_t pub, int32_t book) {
    TBookDesc desc =
        Book(pub, book, TBookType::btBible,
             {U("<h1>The Bible</h1>"), Verse("<p>In the beginning</p>", MakeRef24(1, 1, 1)),
              Verse("<p>And the earth</p>", MakeRef24(1, 1, 2)),
              Verse("<p>Let there be light</p>", MakeRef24(1, 1, 3)),
              Verse("<p>These are the names</p>", MakeRef24(2, 1, 1))});
    desc.Contents.Entries = {{1, 1, false, "Genesis", "", {}}, {4, 1, false, "Exodus", "", {}}};
    return desc;
}

// Fills only the identity, type and title. No file is written and the file name stays unset.
TLibraryBookPtr LibraryBookOf(const TBookDesc& desc, const std::string& title) {
    auto book = std::make_shared<TLibraryBook>();
    book->PubNum = desc.Pub;
    book->BookNum = desc.Book;
    book->BookType = desc.BookType;
    book->Title = title;
    return book;
}

TBookDesc JohnBible(int32_t pub) {
    TBookDesc book;
    book.Pub = pub;
    book.Book = 1;
    book.BookType = TBookType::btBible;
    THeadBlockDesc head;
    TTextBlockDesc title, three, four;
    title.Units.push_back(U("<h1>John</h1>"));
    // The title takes position 0, so verse v of chapter 3 is at position v and verse v of chapter
    // 4 at 36 + v; 4:10 is at 46.
    for (uint32_t v = 1; v <= 36; ++v)
        three.Units.push_back(Verse(VerseHtml(3, v), MakeRef24(43, 3, v)));
    for (uint32_t v = 1; v <= 10; ++v)
        four.Units.push_back(Verse(VerseHtml(4, v), MakeRef24(43, 4, v)));
    head.Blocks = {title, three, four};
    book.HeadBlocks = {head};
    book.Contents.Entries = {{1, 1, false, "John", "", {}}};
    return book;
}

TBookDesc JohnTextBible(int32_t pub, const std::string& text, bool utf8) {
    TBookDesc book = JohnBible(pub);
    book.UTF8 = utf8;
    // Block 1 is chapter 3 because JohnBible orders its blocks title, chapter 3, chapter 4. Only
    // the HTML is replaced, so every unit keeps its verse reference. The text goes in as it is,
    // without escaping.
    TTextBlockDesc& three = book.HeadBlocks[0].Blocks[1];
    for (uint32_t v = 1; v <= 36; ++v)
        three.Units[v - 1].Html = "<p id=\"v3-" + std::to_string(v) +
                                  "\"><span class=\"versenum\">" + std::to_string(v) + "</span> " +
                                  text + "</p>";
    // Drops chapter 4, the last block, which leaves units 0 to 36.
    book.HeadBlocks[0].Blocks.pop_back();
    return book;
}

TBookDesc BlockVerseBible(int32_t pub) {
    TBookDesc book = JohnBible(pub);
    TTextBlockDesc& three = book.HeadBlocks[0].Blocks[1];
    for (uint32_t v = 1; v <= 36; ++v)
        three.Units[v - 1].Html =
            "<div class=\"v\">" + std::to_string(v) + " Text of this verse with words</div>";
    book.HeadBlocks[0].Blocks.pop_back();
    return book;
}

TBookDesc JohnCommentary(int32_t pub) {
    TBookDesc book;
    book.Pub = pub;
    book.Book = 2;
    book.BookType = TBookType::btCommentary;
    THeadBlockDesc head;
    TTextBlockDesc block;
    const std::string tall = "<div style=\"height:900px\">";
    // The three spans meet without gap or overlap, so every verse from John 3:1 to 3:36 belongs to
    // exactly one entry; 3:14 is already in the second.
    block.Units = {U("<h1>Notes</h1>"),
                   Range(tall + "Nicodemus</div>", MakeRef24(43, 3, 1), MakeRef24(43, 3, 13)),
                   Range(tall + "The serpent</div>", MakeRef24(43, 3, 14), MakeRef24(43, 3, 21)),
                   Range(tall + "The Baptist</div>", MakeRef24(43, 3, 22), MakeRef24(43, 3, 36))};
    head.Blocks = {block};
    book.HeadBlocks = {head};
    book.Contents.Entries = {{0, 1, false, "Notes", "", {}}};
    return book;
}

TBookDesc SmallCommentary() {
    // The last span crosses a chapter end, from 1:6 to 2:3.
    TBookDesc desc = Book(3, 5, TBookType::btCommentary,
                          {U("<h1>Introduction</h1>"),
                           Range("<p>On the creation</p>", MakeRef24(1, 1, 1), MakeRef24(1, 1, 5)),
                           Range("<p>The days</p>", MakeRef24(1, 1, 6), MakeRef24(1, 2, 3))});
    desc.Contents.Entries = {{0, 1, false, "Introduction", "", {}},
                             {1, 1, false, "Creation", "", {}}};
    return desc;
}

TBookDesc SmallWordBook() {
    TBookDesc desc = Book(4, -9, TBookType::btWordIndexed,
                          {U("<h1>Words</h1>"), U("<p>Aaron</p>"), U("<p>Abel</p>")});
    desc.Contents.Entries = {{1, 1, false, "Aaron", "", {}}, {2, 1, false, "Abel", "", {}}};
    return desc;
}

TBookDesc SmallAtlas() {
    TBookDesc desc = Book(5, 1, TBookType::btAtlas, {U("<p>Map</p>")});
    desc.Contents.Entries = {{0, 1, false, "Maps", "", {}}};
    return desc;
}

TBookDesc SectionedBook() {
    TBookDesc book;
    book.Pub = 8;
    book.Book = 3;
    book.BookType = TBookType::btLiterature;
    THeadBlockDesc head;
    head.SecondHead = "<title>Sections</title>\r\n";
    for (int32_t k = 1; k <= 30; ++k) {
        TTextBlockDesc block;
        // Section 1 holds units 0 and 1, section 30 units 58 and 59, which makes 60 units in all.
        for (int32_t n = 2 * k - 2; n <= 2 * k - 1; ++n)
            block.Units.push_back(U("<p>Unit " + std::to_string(n) + " word two</p>"));
        head.Blocks.push_back(std::move(block));
    }
    book.HeadBlocks = {head};
    // Position 10 is the first unit of section 6, since 2 * 6 - 2 = 10, while 12 opens section 7
    // and 30 section 16. The child's name has characters with a meaning of their own in HTML and
    // in links.
    book.Contents.Entries = {{0, 1, false, "Preface", "", {}},
                             {10, 1, true, "Chapter A", "", {}},
                             {12, 2, false, "A & B = #1 %", "", {}},
                             {30, 1, false, "Chapter B", "", {}}};
    book.Bookmarks = {{"named", 40}};
    return book;
}

TBookDesc SmallBook(TBookType type) {
    TBookDesc desc = Book(6, 1, type, {U("<h1>Title</h1>"), U("<p>Text</p>")});
    desc.Contents.Entries = {{0, 1, false, "Contents", "", {}}};
    return desc;
}

// Desktop is built from DesktopFolder, and that from Dir, so the header must keep declaring them
// in this order. The folder itself is made only in the body, after Desktop exists.
TReadingFixture::TReadingFixture()
    : DesktopFolder(Dir.Folder() + "desktop/"),
      Desktop(DesktopFolder),
      FManager(std::make_unique<TFileManager>()) {
    std::filesystem::create_directories(DesktopFolder);
}

TReadingFixture::~TReadingFixture() = default;

TContentsEntryDesc ContentsEntry(uint32_t position, uint8_t level, std::string name) {
    TContentsEntryDesc e;
    e.Position = position;
    e.Level = level;
    e.Name = std::move(name);
    return e;
}

// The name becomes the file name, so books open side by side need different names. The reader's
// opener is made from this fixture's file manager; keep the fixture alive while the reader is in
// use.
std::shared_ptr<IBookReader> TReadingFixture::Open(const TBookDesc& book, const std::string& name) {
    const std::string dat = WriteBook(book, Dir.Folder() + name + ".dat");
    auto reader = std::make_shared<TBookReader>();
    reader->Open(dat, NewFileOpener(*FManager), {});
    return reader;
}

}  // namespace orinthe::test
