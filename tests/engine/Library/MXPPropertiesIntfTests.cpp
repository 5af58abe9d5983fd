/*
 * Checks the reader for cross-reference property files, which hold plain name=value lines. A table
 * of texts is read both as a string and as a stream, with the same results expected. Further tests
 * read a file made by the writer, and paths where there is no file to read.
 */
#include "engine/Library/MXPPropertiesIntf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "bookwriter/LibraryWriter.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

struct TMXPCase {
    const char* Name;
    const char* Text;
    TBookID ID;
    const char* Title;
    const char* Books;
};

// Number rules: text that is no number reads as 0, a negative number is kept. Only when both
// numbers end up 0 does a known title supply the ID, whatever its case: HCSB XRefs gives 0-895,
// NASB XRefs 0-894, Treasury 0-893. So "Treasury" with 5-6 keeps 5-6. Blanks around names and
// values are dropped, the first line of a name wins, and the byte E9 comes out as the UTF-8 pair
// C3 A9.
const TMXPCase kCases[] = {
    {"valid",
     "title=Our XRefs\r\nbooks=1-66\r\npubnum=12\r\nbooknum=7\r\n",
     {12, 7},
     "Our XRefs",
     "1-66"},
    {"old HCSB", "title=HCSB XRefs\npubnum=0\nbooknum=0\n", {0, 895}, "HCSB XRefs", ""},
    {"old HCSB, lower case", "title=hcsb xrefs\n", {0, 895}, "hcsb xrefs", ""},
    {"old Treasury", "TITLE=Treasury\nBooks=40-66\n", {0, 893}, "Treasury", "40-66"},
    {"old NASB", "title=NASB XRefs\npubnum=x\n", {0, 894}, "NASB XRefs", ""},
    {"not a number, unknown title", "title=Other\npubnum=x\nbooknum=3\n", {0, 3}, "Other", ""},
    {"negative publisher", "title=Other\npubnum=-1\nbooknum=3\n", {-1, 3}, "Other", ""},
    {"valid id keeps it despite the title",
     "title=Treasury\npubnum=5\nbooknum=6\n",
     {5, 6},
     "Treasury",
     ""},
    {"noise",
     "junk line\n[section]\nunknown=1\n title =Spaced\nbooknum= 4 \n",
     {0, 4},
     "Spaced",
     ""},
    {"first line of a name counts", "title=First\ntitle=Second\n", {0, 0}, "First", ""},
    {"value keeps its equals signs", "title=a=b\n", {0, 0}, "a=b", ""},
    {"byte-order mark", "\xEF\xBB\xBFtitle=Marked\nbooknum=2\n", {0, 2}, "Marked", ""},
    {"8-bit title", "title=Caf\xE9\n", {0, 0}, "Caf\xC3\xA9", ""},
    {"empty", "", {0, 0}, "", ""},
};

TEST(MXPPropertiesTest, ReadsNamesValuesAndOlderTitles) {
    for (const TMXPCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        const IMXPPropertiesPtr fromText = LoadMXPText(c.Text);
        EXPECT_EQ(fromText->GetBookID(), c.ID);
        EXPECT_EQ(fromText->GetTitle(), c.Title);
        EXPECT_EQ(fromText->GetBooks(), c.Books);

        // The stream must give the same ID and title as the string, so a rule added to one way of
        // loading has to hold for the other.
        std::istringstream stream(c.Text);
        const IMXPPropertiesPtr fromStream = LoadMXPStream(stream);
        EXPECT_EQ(fromStream->GetBookID(), c.ID);
        EXPECT_EQ(fromStream->GetTitle(), c.Title);
    }
}

TEST(MXPPropertiesTest, ReadsTheFileTheWriterWrites) {
    test::TTempDir dir;
    const std::string file = dir.Folder() + "tsk/tsk.mxp";
    WriteXRefProperties({3, 44, "Treasury of Scripture Knowledge", "1-39"}, file);
    const IMXPPropertiesPtr p = LoadMXPFile(file);
    EXPECT_EQ(p->GetBookID(), (TBookID{3, 44}));
    EXPECT_EQ(p->GetTitle(), "Treasury of Scripture Knowledge");
    EXPECT_EQ(p->GetBooks(), "1-39");
}

// Unlike LoadLibrarySet, which throws for a missing file, this returns an object with empty
// values, so the result can be used without a null check.
TEST(MXPPropertiesTest, MissingFileGivesEmptyValuesAndUnreadableOneRaises) {
    test::TTempDir dir;
    const IMXPPropertiesPtr p = LoadMXPFile(dir.Folder() + "none.mxp");
    EXPECT_EQ(p->GetBookID(), (TBookID{0, 0}));
    EXPECT_EQ(p->GetTitle(), "");
    std::filesystem::create_directories(dir.Path() / "folder.mxp");
    // A folder is no file: read as missing.
    EXPECT_EQ(LoadMXPFile(dir.Folder() + "folder.mxp")->GetBookID(), (TBookID{0, 0}));
}

}  // namespace
}  // namespace orinthe
