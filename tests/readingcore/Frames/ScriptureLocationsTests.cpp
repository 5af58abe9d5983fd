/*
 * Checks the box in which a reader picks or types a Bible place. TScriptureLocation has two sides:
 * SetFilter builds a list of book names, limited to what an attached reader's book holds, and
 * ParseLocation turns typed text into a verse, filling gaps from the current location. Without a
 * reader the list draws on the whole name table. A recording box takes the place of the edit
 * control, so the text sent back to it can be compared.
 */
#include "reading/Frames/Core/ScriptureLocations.h"

#include <gtest/gtest.h>

#include "engine/Books/MapFiles.h"
#include "foundation/Scripture/BibleUtils.h"
#include "readingcore/ReadingFixtures.h"

namespace orinthe::test {

namespace {

// One verse in each book of the New Testament (Matthew 1:1 to Revelation 1:1).
TBookDesc NewTestament() {
    // A title block without a verse comes first, then one block for each of books 40 to 66. One
    // verse is enough for a book to count as held, which gives 27 names in the list.
    TBookDesc book;
    book.Pub = 9;
    book.Book = 1;
    book.BookType = TBookType::btBible;
    THeadBlockDesc head;
    head.Blocks.push_back({{TUnitDesc{"<h1>New Testament</h1>", {}, {}, {}, false}}});
    for (uint32_t b = 40; b <= 66; ++b) {
        TUnitDesc unit{
            "<p>Verse of book " + std::to_string(b) + "</p>", {MakeRef24(b, 1, 1)}, {}, {}, false};
        head.Blocks.push_back({{unit}});
    }
    book.HeadBlocks = {head};
    book.Contents.Entries = {{1, 1, false, "Matthew", "", {}}};
    return book;
}

// Reads the rows through GetCount and GetItem, so a test compares names and order in one step.
std::vector<std::string> Items(TScriptureLocation& list) {
    std::vector<std::string> items;
    for (int32_t i = 0; i < list.GetCount(); ++i) items.push_back(list.GetItem(i));
    return items;
}

struct TRecordingBox : ILocationBox {
    void ShowText(const std::string& Text) override { Shown.push_back(Text); }
    std::vector<std::string> Shown;
};

}  // namespace

TEST(ScriptureLocationTest, TheListOffersTheBooksTheBookHolds) {
    TReadingFixture fixture;
    TScriptureLocation list(fixture.Open(NewTestament(), "nt"));

    list.SetFilter("*");
    std::vector<std::string> full;
    for (int32_t b = 40; b <= 66; ++b) full.push_back(GetBibleName(b, 0));
    EXPECT_EQ(Items(list), full);

    list.SetNameStyle(1);
    // The filter is set again after each change of style, so the test says nothing about a list
    // built before the change. Style 7 leaves style 1 in force, hence the same brief names.
    list.SetFilter("*");
    std::vector<std::string> brief;
    for (int32_t b = 40; b <= 66; ++b) brief.push_back(GetBibleName(b, 1));
    EXPECT_EQ(Items(list), brief);
    list.SetNameStyle(7);  // ignored
    list.SetFilter("*");
    EXPECT_EQ(Items(list), brief);

    list.SetNameStyle(0);
    struct TCase {
        std::string Filter;
        std::vector<std::string> Names;
    };
    // Spaces are dropped before matching, so "j o" searches for "jo" and a filter of blanks equals
    // an empty one, which lists nothing. "GEN" finds no row because the book has no Genesis, not
    // because of its capitals.
    const TCase cases[] = {
        // Job and Joshua are not in it; the letters of John are named "1jo..." in the table.
        {"j o", {"John"}},       {"", {}},    {"   ", {}}, {"canticles", {}},
        {"rev", {"Revelation"}}, {"GEN", {}},
    };
    for (const TCase& c : cases) {
        list.SetFilter(c.Filter);
        EXPECT_EQ(Items(list), c.Names) << "filter '" << c.Filter << "'";
    }
}

TEST(ScriptureLocationTest, WithoutAReaderEveryBookIsOfferedOnceAndCanticlesNever) {
    TScriptureLocation list(nullptr);
    list.SetFilter("*");
    // With no reader nothing is left out for being absent from a book, so the count is that of the
    // table's books and exceeds the 66 of the usual Bible.
    EXPECT_EQ(list.GetCount(), 84);
    EXPECT_EQ(list.GetItem(0), "Genesis");
    list.SetFilter("can");
    for (const std::string& name : Items(list))
        EXPECT_NE(name, "Song of Songs") << "canticles offered";
    // In the table's order, each book once although "jo" and "john" both name John.
    list.SetFilter("j o");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"John", "Job", "Joel", "Jonah", "Joshua"}));
    // The filter left five rows, so row 9 is out of range and gives an empty string.
    EXPECT_EQ(list.GetItem(9), "");
}

TEST(ScriptureLocationTest, TypedTextMovesFromTheCurrentLocation) {
    const TVerseRef john316 = MakeVerseRef(43, 3, 16);
    struct TCase {
        std::string Text;
        bool Accepted;
        TVerseRef Result;
    };
    // Starting from John 3:16, ":5" or ".7" changes the verse alone, and a bare "4" changes the
    // chapter and keeps verse 16. A colon with no usable number after it means verse 1, as does a
    // book with just a chapter. Numbers go up to 255: chapter 255 is accepted although John has
    // far fewer, while 256 and 300 are refused and the location stays as it was.
    const TCase cases[] = {
        {":5", true, MakeVerseRef(43, 3, 5)},
        {".7", true, MakeVerseRef(43, 3, 7)},
        {":x", true, MakeVerseRef(43, 3, 1)},
        {"4", true, MakeVerseRef(43, 4, 16)},
        {"4:", true, MakeVerseRef(43, 4, 1)},
        {"John 3", true, MakeVerseRef(43, 3, 1)},
        {"Rom 8:28", true, MakeVerseRef(45, 8, 28)},
        {"", false, john316},
        {"nothing at all", false, john316},
        {"300", false, john316},
        {":300", false, john316},
        {".256", false, john316},
        {"255", true, MakeVerseRef(43, 255, 16)},
    };
    for (const TCase& c : cases) {
        TScriptureLocation list(nullptr);
        TRecordingBox box;
        list.SetEdit(&box);
        list.SetLocation(john316);
        // Cleared after the location is set, so that what is recorded comes from ParseLocation
        // alone. A refused text must then leave exactly one entry, "John 3:16".
        box.Shown.clear();
        EXPECT_EQ(list.ParseLocation(c.Text), c.Accepted) << c.Text;
        EXPECT_EQ(list.Location(), c.Result)
            << c.Text << ": " << VerseRefToText(list.Location(), 0, false);
        if (!c.Accepted && !c.Text.empty()) {
            // The box is restored to where the window is.
            EXPECT_EQ(box.Shown, std::vector<std::string>{"John 3:16"}) << c.Text;
        }
    }
}

TEST(ScriptureLocationTest, TheLocationTextIsEmptyForNoLocation) {
    TScriptureLocation list(nullptr);
    EXPECT_EQ(list.GetLocationText(), "");
    list.SetLocation(MakeVerseRef(43, 3, 16));
    EXPECT_EQ(list.GetLocationText(), "John 3:16");
}

}  // namespace orinthe::test
