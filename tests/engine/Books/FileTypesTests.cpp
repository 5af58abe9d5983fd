// Tests of file kinds by name and of the names of a compiled file's companions.
#include "engine/Books/FileTypes.h"

#include <gtest/gtest.h>

namespace orinthe {
namespace {

TEST(FileTypesTest, NamesAndKinds) {
    EXPECT_TRUE(IsHTMLFileName("/a/Sermon.HTM"));
    EXPECT_TRUE(IsHTMLFileName("x.html"));
    EXPECT_FALSE(IsHTMLFileName("x.html.bak"));
    EXPECT_FALSE(IsHTMLFileName("/a.htm/x"));
    EXPECT_TRUE(IsVerseListFileName("list.VRS"));
    EXPECT_EQ(IndexFileNameFor("/d/Sermon.htm", -1), "/d/Sermon.htm.idx");
    EXPECT_EQ(XRefFileNameFor("/d/Sermon.html", -1), "/d/Sermon.html.xrf");
    EXPECT_EQ(IndexFileNameFor("/d/bible.html", 0), "/d/bible.idx");
    EXPECT_EQ(XRefFileNameFor("/d/Book.mbp", 12), "/d/Book.xrf");
}

}  // namespace
}  // namespace orinthe
