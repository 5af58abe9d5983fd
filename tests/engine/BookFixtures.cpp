/*
 * Builds book descriptions for the tests, opens built bytes as text and map readers, and walks a
 * whole book through those readers. FullBook and PlainBook only fill in descriptions; the book
 * writer turns them into bytes, which OpenFromBytes wraps without touching the disk. Positions
 * throughout the tables count text units from 0 across all head blocks, so adding or moving a unit
 * in FullBook shifts the numbers that its contents, dates, tours and other tables hold.
 */
#include "engine/BookFixtures.h"

#include "platform/MappedFiles.h"

namespace orinthe::test {
namespace {

TUnitDesc Unit(std::string html, std::vector<uint32_t> verses = {},
               std::vector<std::pair<uint32_t, uint32_t>> ranges = {}) {
    TUnitDesc u;
    u.Html = std::move(html);
    u.Verses = std::move(verses);
    u.Ranges = std::move(ranges);
    return u;
}

// Reads both the book's own contents and those of each tour. The values are dropped, as the reads
// matter only for what they raise.
void ReadContents(const TContentsBlock& contents) {
    for (int32_t n = 0; n < contents.Count(); ++n) {
        (void)contents.Entry(n);
        (void)contents.EntryName(n);
        (void)contents.EntrySecondText(n);
        (void)contents.NameIndex(n);
    }
    for (int32_t g = 0; g < contents.GroupCount(); ++g) (void)contents.Group(g);
}

}  // namespace

// The units take positions 0 to 6: three in the first text block, two in the second and two under
// the second head block. With the head blocks counted, the blocks run 0 head, 1 and 2 text, 3
// head, 4 text.
TBookDesc FullBook(TWriterVersion version, bool utf8, bool compressed) {
    // "é" and a Greek word in the book's own encoding.
    const std::string e = utf8 ? "\xC3\xA9" : "\xE9";
    const std::string agape = utf8 ? "\xE1\xBC\x80\xCE\xB3\xCE\xAC\xCF\x80\xCE\xB7" : "agape";

    TBookDesc book;
    book.Pub = 12;
    book.Book = 345;
    book.Version = version;
    book.UTF8 = utf8;
    book.Compressed = compressed;
    book.BookType = TBookType::btBible;

    THeadBlockDesc first;
    first.FirstHead = "<html><head><meta charset=x>\r\n";
    first.SecondHead = "<link rel=\"stylesheet\" href=\"book.css\">\r\n";
    first.BodyTag = "<body class=\"bible\"";
    first.Blocks.push_back({{Unit("<h1>Genesis</h1>"),
                             Unit("<p>In the beginning caf" + e + "</p>", {MakeRef24(1, 1, 1)}),
                             Unit("<p>And the earth</p>", {MakeRef24(1, 1, 2)})}});
    first.Blocks.push_back(
        {{Unit("<p>Let there be light &lt;H216&gt;</p>", {MakeRef24(1, 1, 3)}),
          Unit("<p>The rest of the chapter</p>", {}, {{MakeRef24(1, 1, 4), MakeRef24(1, 1, 0)}})}});
    THeadBlockDesc second;
    second.FirstHead = "<html><head>\r\n";
    // An empty second head next to a filled one in the first head block covers both cases.
    second.SecondHead = "";
    second.BodyTag = "<body";
    second.Blocks.push_back(
        {{Unit("<p>Thus the heavens</p>", {MakeRef24(1, 2, 1)},
               {{MakeRef24(1, 2, 1), MakeRef24(1, 2, 3)}}),
          Unit("<p>These are the names " + agape + "</p>", {MakeRef24(2, 1, 1)})}});
    book.HeadBlocks = {first, second};

    book.Contents.Entries = {
        {0, 1, false, "Genesis", "Gen", {}},
        {1, 2, true, "Chapter 1", "", {}},
        {5, 2, true, "Chapter 2", "Gen 2", {}},
        {6, 1, false, e + "xodus", "Exo", {}},
    };
    // The last two numbers are the first and last entry of the group, both included, so 0 to 3
    // spans all four entries.
    book.Contents.Groups = {{"Law", 0, 3}, {"Chapters", 1, 2}};

    book.Dates = {
        {1, 1, 2024, {{0, "New Year"}, {1, "Morning"}}},
        {2, 29, 2024, {{3, "Leap day"}}},
        {3, 1, 2025, {{5, "Evening"}, {6, ""}}},
    };

    TTourDesc creation;
    creation.Kind = 1;
    creation.GroupingLevel = 1;
    creation.Title = "Creation";
    creation.Image = "creation.bmp";
    creation.Contents.Entries = {{1, 1, false, "Light", "", {}}, {3, 1, false, "Waters", "", {}}};
    TTourDesc exodus;
    exodus.Kind = 2;
    exodus.GroupingLevel = 2;
    exodus.Title = e + "xodus tour";
    exodus.Image = "exodus.bmp";
    exodus.Contents.Entries = {{6, 1, true, "Names", "n", {}}};
    exodus.Contents.Groups = {{"All", 0, 0}};
    book.Tours = {creation, exodus};

    // Hebrew numbers are stored as the complement of the number, so ~7225 is -7226. The entries
    // are out of order on purpose of sorting checks: 216 stands before 25, and 25 with suffix 'a'
    // before plain 25. The last entry names its own key position, 4, apart from its position 5.
    book.Strongs = {
        {static_cast<int16_t>(~7225), ' ', 1, {}},
        {static_cast<int16_t>(~430), ' ', 1, {}},
        {216, ' ', 3, {}},
        {25, 'a', 3, {}},
        {25, ' ', 3, {}},
        {26, ' ', 5, 4u},
    };
    book.Headwords = {{agape, 5}, {"Logos", 3}, {"arche", 1}};
    book.HeadwordGroups = {{"Greek", 0, 1}, {"Hebrew", 2, 2}};
    // Unsorted, with two names that differ only in case, so a reader sees whether the writer
    // sorted them and how it placed the tie.
    book.Bookmarks = {{"zeta", 6}, {"Alpha", 0}, {"beta", 3}, {"ALPHA", 1}};
    return book;
}

// Block 0 is the head block, so the text "Section n" is in block n and has position n - 1.
TBookDesc PlainBook(int blocks, bool compressed) {
    TBookDesc book;
    book.Compressed = compressed;
    THeadBlockDesc head;
    for (int i = 0; i < blocks; ++i)
        head.Blocks.push_back({{Unit("<p>Section " + std::to_string(i + 1) + "</p>")}});
    book.HeadBlocks = {head};
    book.Contents.Entries = {{0, 1, false, "Start", "", {}}};
    return book;
}

TByteView MemoryView(std::string bytes, const std::string& fileName) {
    return TByteView(platform::MakeMemoryMapping(std::move(bytes)), fileName);
}

// The text file is opened first because the map reader takes its header.
TOpenedBook OpenFromBytes(const std::string& dat, const std::string& map) {
    TOpenedBook book;
    book.Text = std::make_unique<TTextFile>(MemoryView(dat, "book.dat"));
    book.Map = std::make_unique<TMapFile>(MemoryView(map, "book.map"), book.Text->Header());
    return book;
}

// One cache serves the whole walk, so a compressed block asked for twice in a row need not be
// inflated again.
void ReadWholeBook(const TTextFile& text, const TMapFile& map) {
    TBlockCache cache;
    for (int32_t k = 0; k < text.HeadBlockListCount(); ++k) (void)text.HeadBlockListEntry(k);
    for (int32_t i = 0; i < text.BlockCount(); ++i) {
        (void)text.StoredLength(i);
        const int32_t head = text.HeadBlockOf(i);
        (void)text.GetBlock(i, cache);
        // A block that is its own head block holds head parts instead of units, so its parts are
        // read too.
        if (head == i) {
            (void)text.HeadBlockParts(text.GetBlock(i, cache), i);
            std::string part;
            text.HeadPartCopy(i, cache, part);
            text.BodyTagCopy(i, cache, part);
        }
        (void)map.LastPositionOfBlock(i);
    }

    const int32_t positions = map.TotalPositions();
    const uint8_t width = map.ParagraphWidth();
    // Entries are walked only for widths of 1, 2 or 4; with another width the paragraph table is
    // passed over.
    if (width == 1 || width == 2 || width == 4)
        for (int32_t p = 0; p < positions; ++p) (void)map.ParagraphEntry(p);

    ReadContents(map.Contents());
    for (int32_t i = 0; i < map.VerseCount(); ++i) (void)map.VerseEntry(i);
    for (int32_t i = 0; i < map.RangeCount(); ++i) (void)map.RangeEntry(i);
    for (int32_t i = 0; i < map.PositionIndexCount(); ++i) (void)map.IndexedVerse(i);
    for (int32_t i = 0; i < map.DateCount(); ++i) {
        (void)map.DatePosition(i);
        (void)map.DateItems(i);
        (void)map.DateYear(i);
    }
    for (int32_t t = 0; t < map.TourCount(); ++t) ReadContents(map.Tour(t).Contents);
    // Follows each key's offset into the entry table as well, so an offset that leads astray shows
    // up here.
    for (int32_t i = 0; i < map.StrongsCount(); ++i) {
        (void)map.StrongsEntry(i);
        (void)map.StrongsEntryAt(map.StrongsKey(i).EntryOffset);
    }
    if (map.HasHeadwords())
        for (int32_t i = 0; i < map.HeadwordCount(); ++i) (void)map.Headword(i);
    for (int32_t i = 0; i < map.SyncGroupCount(); ++i) (void)map.SyncGroup(i);
    for (int32_t i = 0; i < map.BookmarkCount(); ++i) (void)map.Bookmark(i);
}

}  // namespace orinthe::test
