/*
 * Checks the list of named Bible ranges read from an XML file: what a good file gives, how missing
 * and damaged files are treated, and what the shipped file holds. Small helpers put the XML text
 * together, so a test states just the values it is about. A location is one packed integer, with
 * the book above bit 16, the chapter in bits 8 to 15 and the verse in the low byte, and the checks
 * build or split it that way.
 */
#include "study/ReadingPlanner/Core/BibleRangeManagers.h"

#include <gtest/gtest.h>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Scripture/BibleUtils.h"
#include "platform/Environment.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// The numbers are written as given, without a check, so the tests of damaged files can pass 256 or
// -1.
std::string Loc(const char* tag, int book, int chapter, int verse) {
    return std::string("<") + tag + " Book=\"" + std::to_string(book) + "\" Chapter=\"" +
           std::to_string(chapter) + "\" Verse=\"" + std::to_string(verse) + "\"/>";
}

std::string Range(const std::string& name, const std::string& start, const std::string& end) {
    return "<Range name=\"" + name + "\">" + start + end + "</Range>";
}

std::string RangesFile(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<BibleRanges>" + body + "</BibleRanges>";
}

const std::string kShippedFile = std::string(ORINTHE_SOURCE_DATA_DIR) + kBibleRangesFileName;

TEST(BibleRangeManager, ReadsRangesInFileOrder) {
    test::TTempDir dir;
    const std::string file = dir.Write(
        "r.xml", RangesFile(Range("Law", Loc("startloc", 1, 1, 1), Loc("endloc", 5, 34, 12)) +
                            Range("Gospels", Loc("startloc", 40, 1, 1), Loc("endloc", 43, 21, 25)) +
                            Range("Acts", Loc("startloc", 44, 0, 0), Loc("endloc", 44, 28, 31))));
    TBibleRangeManager ranges(file);
    ASSERT_EQ(ranges.Count(), 3);
    EXPECT_EQ(ranges.GetRange(0).Name, "Law");
    // 0x28 is 40, so this is book 40, chapter 1, verse 1.
    EXPECT_EQ(ranges.GetRange(1).StartLoc, 0x280101);
    EXPECT_EQ(ranges.GetRange(1).EndLoc, (43 << 16) | (21 << 8) | 25);
    const TBibleRange third = ranges.GetRange(2);
    EXPECT_EQ(third.Name, "Acts");
    // Chapter 0 and verse 0 are accepted and leave the low 16 bits clear, so just the book
    // remains.
    EXPECT_EQ(third.StartLoc, 44 << 16);
    EXPECT_EQ(RangeLocBook(third.EndLoc), 44);
}

TEST(BibleRangeManager, IndexOutsideTheListIsAnInternalError) {
    test::TTempDir dir;
    TBibleRangeManager ranges(dir.Write(
        "r.xml", RangesFile(Range("One", Loc("startloc", 1, 1, 1), Loc("endloc", 1, 1, 2)))));
    // With one range, 0 is the only valid index: the one just past the end and a negative one both
    // fail.
    EXPECT_THROW(ranges.GetRange(1), EInternalException);
    EXPECT_THROW(ranges.GetRange(-1), EInternalException);
}

TEST(BibleRangeManager, MissingFileGivesAnEmptyList) {
    test::TTempDir dir;
    EXPECT_EQ(TBibleRangeManager(dir.Folder() + "none.xml").Count(), 0);
}

TEST(BibleRangeManager, DefaultReadsTheDataFolder) {
    test::TTempDir dir;
    platform::TFakeEnvironment env;
    env.Variables["ORINTHE_HOME"] = dir.Folder() + "program";
    env.Variables["ORINTHE_USER_HOME"] = dir.Folder() + "user";
    // The default constructor finds the data folder through these variables, so they must be in
    // force before the first manager is made.
    platform::TScopedEnvironment useEnv(env);
    EXPECT_EQ(TBibleRangeManager().Count(), 0);
    dir.Write("program/Data/BibleRanges.xml",
              RangesFile(Range("Shipped", Loc("startloc", 1, 1, 1), Loc("endloc", 1, 1, 2))));
    // Each manager reads the file anew, so the one made here sees the file written after the
    // previous check.
    ASSERT_EQ(TBibleRangeManager().Count(), 1);
    EXPECT_EQ(TBibleRangeManager().GetRange(0).Name, "Shipped");
}

TEST(BibleRangeManager, DamagedFilesFailNamingTheValue) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // Parts of a packed location have one byte each for chapter and verse. A verse of 256 would
    // run over into the chapter: 0x010100 plus 256 is 0x010200, which reads as chapter 2, verse 0.
    const Case cases[] = {
        {"verse 256", RangesFile(Range("Bad", Loc("startloc", 1, 1, 256), Loc("endloc", 1, 2, 1))),
         "\"Verse\" of \"startloc\" is 256"},
        {"negative book",
         RangesFile(Range("Bad", Loc("startloc", 1, 1, 1), Loc("endloc", -1, 2, 1))),
         "\"Book\" of \"endloc\" is -1"},
        {"not a number",
         RangesFile("<Range name=\"Bad\"><startloc Book=\"x\" Chapter=\"1\" Verse=\"1\"/>" +
                    Loc("endloc", 1, 1, 1) + "</Range>"),
         "not a number (\"x\")"},
        {"missing part",
         RangesFile("<Range name=\"Bad\"><startloc Book=\"1\" Verse=\"1\"/>" +
                    Loc("endloc", 1, 1, 1) + "</Range>"),
         "\"Chapter\" of \"startloc\" is missing"},
        {"missing endloc",
         RangesFile("<Range name=\"Bad\">" + Loc("startloc", 1, 1, 1) + "</Range>"),
         "no \"endloc\""},
        {"not well-formed", "<BibleRanges><Range name=\"a\">", "not well-formed"},
        {"wrong root", "<Ranges/>", "document element"},
    };
    test::TTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.Write("bad.xml", c.text);
        try {
            TBibleRangeManager ranges(file);
            // Reached only when the damaged file was accepted. An exception of another type is not
            // caught below and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const EBibleRangesError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The message must name the file as well as the bad value, so that a user can find
            // what to repair.
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    }
}

TEST(BibleRangeManager, ShippedFileStartsWithTheBibleAndBothTestaments) {
    TBibleRangeManager ranges(kShippedFile);
    ASSERT_GE(ranges.Count(), 3);
    const TBibleRange bible = ranges.GetRange(0);
    EXPECT_EQ(bible.Name, "Entire Bible");
    EXPECT_EQ(bible.StartLoc, 0x010101);
    EXPECT_EQ(bible.EndLoc, (66 << 16) | (22 << 8) | 21);
    // First and last book of the leading three ranges. Their order matters, since the planner's
    // tests pick the entire Bible by index 0 and the New Testament by index 2.
    const int expectedBooks[3][2] = {{1, 66}, {1, 39}, {40, 66}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(RangeLocBook(ranges.GetRange(i).StartLoc), expectedBooks[i][0]) << i;
        EXPECT_EQ(RangeLocBook(ranges.GetRange(i).EndLoc), expectedBooks[i][1]) << i;
    }
}

// Every shipped range starts at the first verse of a book and ends at the last verse of one,
// so the search dialog's whole locations cover whole books.
TEST(BibleRangeManager, ShippedRangesRunFromFirstToLastVerseOfBooks) {
    TBibleRangeManager ranges(kShippedFile);
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        const TBibleRange range = ranges.GetRange(i);
        SCOPED_TRACE(range.Name);
        EXPECT_FALSE(range.Name.empty());
        // The low 16 bits hold chapter and verse, so 0x0101 is chapter 1, verse 1 of whichever
        // book it is.
        EXPECT_EQ(range.StartLoc & 0xFFFF, 0x0101);
        const int32_t book = RangeLocBook(range.EndLoc);
        const int32_t chapter = (range.EndLoc >> 8) & 0xFF;
        ASSERT_GE(book, RangeLocBook(range.StartLoc));
        // These are assertions, so the test stops before a number outside the books is given to
        // ChapterCount and VerseCount.
        ASSERT_LE(book, 66);
        EXPECT_EQ(chapter, ChapterCount(book));
        EXPECT_EQ(range.EndLoc & 0xFF, VerseCount(book, chapter));
    }
}

}  // namespace
}  // namespace orinthe
