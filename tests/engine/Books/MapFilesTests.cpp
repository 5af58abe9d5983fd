/*
 * Builds small books in memory, opens them and checks what the map file's reader says about its
 * tables. Which optional tables exist follows from the number of sections, and for the year table
 * from the writer's version. A table that is absent answers with a count of zero, while an index
 * outside a table that is present raises the read error.
 */
#include "engine/Books/MapFiles.h"

#include <gtest/gtest.h>

#include "engine/BookFixtures.h"
#include "foundation/Logs/AppLogs.h"

namespace orinthe {
namespace {

using test::OpenFromBytes;
using test::PlainBook;

TEST(MapFile, NineSectionsHaveStrongsButNoHeadwordsOrBookmarks) {
    TBookDesc book = PlainBook(1);
    // One entry is enough to make the builder write section 8, which gives nine sections, 0 to 8.
    book.Strongs = {{430, ' ', 0, {}}};
    const TBookFiles files = BuildBookFiles(book);
    const auto opened = OpenFromBytes(files.Dat, files.Map);
    const TMapFile& map = *opened.Map;
    EXPECT_EQ(map.SectionCount(), 9);
    EXPECT_TRUE(map.HasStrongs());
    EXPECT_EQ(map.StrongsCount(), 1);
    EXPECT_FALSE(map.HasHeadwords());
    EXPECT_EQ(map.HeadwordCount(), 0);
    EXPECT_EQ(map.SyncGroupCount(), 0);
    EXPECT_FALSE(map.HasBookmarks());
    EXPECT_EQ(map.BookmarkCount(), 0);
    EXPECT_THROW(map.SectionStart(9), EBookReadError);
}

TEST(MapFile, OptionalTablesAreRecognisedByTheLastSectionNumber) {
    struct TCase {
        int32_t Sections;
        bool Strongs, Bookmarks;
    };
    // Strong's numbers are section 8 and bookmarks section 11, so they need at least 9 and 12
    // sections. 14 shows that further sections do no harm.
    for (const TCase c : {TCase{8, false, false}, TCase{11, true, false}, TCase{12, true, true},
                          TCase{14, true, true}}) {
        TBookDesc book = PlainBook(1);
        book.MinMapSections = c.Sections;
        const TBookFiles files = BuildBookFiles(book);
        const auto opened = OpenFromBytes(files.Dat, files.Map);
        EXPECT_EQ(opened.Map->SectionCount(), c.Sections);
        EXPECT_EQ(opened.Map->HasStrongs(), c.Strongs) << c.Sections;
        // The section may be there and still be empty, so HasStrongs does not promise any entries.
        EXPECT_EQ(opened.Map->StrongsCount(), 0);
        // A headword section without entries does not count.
        EXPECT_FALSE(opened.Map->HasHeadwords());
        EXPECT_EQ(opened.Map->HasBookmarks(), c.Bookmarks) << c.Sections;
        EXPECT_EQ(opened.Map->BookmarkCount(), 0);
    }
}

TEST(MapFile, FewerThanEightSectionsIsDamage) {
    const TBookFiles files = BuildBookFiles(PlainBook(1));
    std::string map = files.Map;
    // The first offset in the table is also where the table ends, so 28 bytes mean 7 sections.
    // Only the lowest byte is set, which is enough while the table is shorter than 256 bytes.
    map[0] = 7 * 4;  // the table now ends after section 6
    EXPECT_THROW(OpenFromBytes(files.Dat, map), EBookReadError);
}

TEST(MapFile, OnlyWritersFrom370HaveAYearTable) {
    TBookDesc book = PlainBook(1);
    book.Dates = {{1, 1, 2023, {{0, "a"}}}, {1, 2, 2024, {{0, "b"}}}};
    book.YearTable = true;  // the bytes are there either way
    for (const auto& [version, years] : {std::pair{TWriterVersion{3, 6, 9, 9}, false},
                                         std::pair{TWriterVersion{3, 7, 0, 0}, true}}) {
        book.Version = version;
        const TBookFiles files = BuildBookFiles(book);
        const auto opened = OpenFromBytes(files.Dat, files.Map);
        EXPECT_EQ(opened.Map->HasYearTable(), years);
        // Without the table the year is 0 and not an error, so callers must take 0 as unknown.
        EXPECT_EQ(opened.Map->DateYear(1), years ? 2024 : 0);
    }
}

TEST(MapFile, ParagraphTablesOfEveryWidth) {
    struct TCase {
        uint8_t Width;
        uint32_t Paragraph;
        int32_t Expected;
    };
    // The log must exist before the books are opened, since the message about the bad width is
    // looked for in it afterwards.
    InitAppLog();
    // 200 and 60000 have the top bit of their width set and would turn negative if read as signed.
    // 70000 does not fit in 16 bits. Width 0 must give the same result as 4, and the unsupported 3
    // gives -1 for both entries.
    for (const TCase c : {TCase{1, 200, 200}, TCase{2, 60000, 60000}, TCase{4, 70000, 70000},
                          TCase{0, 70000, 70000}, TCase{3, 5, -1}}) {
        TBookDesc book = PlainBook(2);
        book.ParagraphWidth = c.Width;
        book.HeadBlocks[0].Blocks[1].Units[0].Paragraph = c.Paragraph;
        const TBookFiles files = BuildBookFiles(book);
        const auto opened = OpenFromBytes(files.Dat, files.Map);
        EXPECT_EQ(opened.Map->ParagraphEntry(0), c.Width == 3 ? -1 : 0) << int(c.Width);
        EXPECT_EQ(opened.Map->ParagraphEntry(1), c.Expected) << int(c.Width);
    }
    const auto log = GetAppLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "Bad width of Section-To-Paragraph table: 3"),
              log.end());
    FreeAppLog();
}

TEST(MapFile, IndexesOutsideATableAreRefused) {
    const TBookFiles files = BuildBookFiles(test::FullBook({4, 0, 0, 0}, false, false));
    const auto opened = OpenFromBytes(files.Dat, files.Map);
    const TMapFile& map = *opened.Map;
    // These indexes depend on how many entries FullBook builds. Adding entries there can make one
    // of them valid, and then it has to be raised here.
    EXPECT_THROW(map.VerseEntry(5), EBookReadError);
    EXPECT_THROW(map.RangeEntry(-1), EBookReadError);
    EXPECT_THROW(map.Contents().Entry(4), EBookReadError);
    EXPECT_THROW(map.Contents().Group(2), EBookReadError);
    EXPECT_THROW(map.Tour(2), EBookReadError);
    EXPECT_THROW(map.StrongsEntry(6), EBookReadError);
    EXPECT_THROW(map.Headword(3), EBookReadError);
    EXPECT_THROW(map.SyncGroup(2), EBookReadError);
    EXPECT_THROW(map.Bookmark(4), EBookReadError);
    EXPECT_THROW(map.DateYear(3), EBookReadError);
    EXPECT_THROW(map.ParagraphEntry(7), EBookReadError);
}

TEST(MapFile, AnEmptyContentsBlockStillHasItsGroupCount) {
    TBookDesc book = PlainBook(1);
    book.Contents.Entries.clear();
    const TBookFiles files = BuildBookFiles(book);
    const auto opened = OpenFromBytes(files.Dat, files.Map);
    EXPECT_EQ(opened.Map->Contents().Count(), 0);
    EXPECT_EQ(opened.Map->Contents().GroupCount(), 0);
    // A block made without any file must answer the same way as an empty one read from a file.
    EXPECT_EQ(TContentsBlock().Count(), 0);
    EXPECT_EQ(TContentsBlock().GroupCount(), 0);
}

TEST(MapFile, TextsPointIntoTheMapping) {
    const TBookFiles files = BuildBookFiles(test::FullBook({4, 0, 0, 0}, true, true));
    const auto opened = OpenFromBytes(files.Dat, files.Map);
    const std::string_view name = opened.Map->Contents().EntryName(0);
    // The name is a view of the mapped bytes and not a copy, so it may be used only while the
    // mapping is held.
    EXPECT_TRUE(opened.Map->View().Contains(name.data()));
    EXPECT_FALSE(opened.Text->View().Contains(name.data()));
}

}  // namespace
}  // namespace orinthe
