// Note file names both ways, and the HTML of a new note.
#include "study/Notes/Core/NoteUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/DesktopFixtures.h"

namespace orinthe {
namespace {

using ::testing::HasSubstr;

TEST(NoteUtilsTest, NoteFilesAreNamedByBookAndOneForAllBibles) {
    test::TFolderDesktop desktop("/home/u/desk/");
    struct TCase {
        int32_t Pub, Book;
        TBookType Type;
        std::string Name;
    };
    // The sign of the book number is dropped, so -3 gives 7-3.html. For a Bible both numbers are
    // ignored, and every translation gets the one file.
    for (const TCase& c : {TCase{7, -3, TBookType::btCommentary, "7-3.html"},
                           TCase{12, 345, TBookType::btLiterature, "12-345.html"},
                           TCase{3, 9, TBookType::btBible, "bible.html"},
                           TCase{0, 0, TBookType::btBible, "bible.html"}})
        EXPECT_EQ(GetNoteFileName(desktop, c.Pub, c.Book, c.Type), "/home/u/desk/" + c.Name);
}

TEST(NoteUtilsTest, NoteFileNamesReadBackAsTheirBook) {
    struct TCase {
        std::string Name;
        int32_t Pub, Book;
    };
    // The folder and whatever follows the second number do not count, so 7-3.html.bak reads as 7
    // and 3. A name starting with "bible" gives 0 and 0, and one that lacks either number gives -1
    // for both.
    for (const TCase& c :
         {TCase{"12-345.html", 12, 345}, TCase{"/a/b/bible.html", 0, 0},
          TCase{"bibleold.html", 0, 0}, TCase{"notes.html", -1, -1}, TCase{"12-abc.html", -1, -1},
          TCase{"7-3", 7, 3}, TCase{"/d/7-3.html.bak", 7, 3}, TCase{"-5.html", -1, -1}}) {
        // Neither value is an expected result, so an output that was left unset fails the check.
        int32_t pub = 99, book = 99;
        ParseNoteFileName(c.Name, pub, book);
        EXPECT_EQ(pub, c.Pub) << c.Name;
        EXPECT_EQ(book, c.Book) << c.Name;
    }
    // Both numbers must be zero; one alone does not mean the Bible file.
    EXPECT_TRUE(IsBibleNotesID(0, 0));
    EXPECT_FALSE(IsBibleNotesID(0, 1));
    EXPECT_FALSE(IsBibleNotesID(1, 0));
}

TEST(NoteUtilsTest, ANewNoteHasItsAnchorDeleteLinkTitleAndEditableText) {
    // The key is the largest 32-bit value, which would print as -1 if it were handled as signed.
    // The title is escaped, while the text goes in as HTML.
    const std::string html = CreateNoteElement(4294967295u, "<b>text</b>", "Ge 1:1 <&>");
    EXPECT_EQ(html,
              "<div class=\"note\" id=\"note4294967295\"><a id=\"4294967295\"></a>"
              "<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"2\"><tr>"
              "<td nowrap class=\"tools\"><a id=\"deletelink4294967295\" "
              "href=\"javascript:deleteNote('4294967295')\" unselectable=\"on\">"
              "&nbsp;Delete&nbsp;</a></td><td width=\"95%\" class=\"notetitle\" "
              "unselectable=\"on\">Ge 1:1 &lt;&amp;&gt;</td></tr></table>"
              "<div class=\"notetext\" id=\"notetext4294967295\" unselectable=\"no\" "
              "contenteditable=\"true\"><b>text</b></div></div>");
    EXPECT_THAT(CreateNoteElement(5, "", ""), HasSubstr("id=\"notetext5\""));
}

}  // namespace
}  // namespace orinthe
