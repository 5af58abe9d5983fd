// The reader of the note layout: which parts of a body are notes (the program's own files, those
// of earlier versions, hand-edited ones), what each note's text is, and that the parts always
// join back to the file.
#include "engine/Documents/NoteFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orinthe {
namespace {

// A note division as the program writes it.
std::string Division(const std::string& anchor, const std::string& key, const std::string& text) {
    // The anchor is passed apart from the key, so a case can vary its form, for example an id that
    // is no number beside a usable name, while the other ids keep the key.
    return "<div class=\"note\" id=\"note" + key + "\">" + anchor +
           "<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"2\"><tr>"
           "<td nowrap class=\"tools\"><a id=\"deletelink" +
           key + "\" href=\"javascript:deleteNote('" + key +
           "')\" unselectable=\"on\">&nbsp;Delete&nbsp;</a></td><td width=\"95%\" "
           "class=\"notetitle\" unselectable=\"on\">Jn</td></tr></table><div class=\"notetext\" "
           "id=\"notetext" +
           key + "\" unselectable=\"no\" contenteditable=\"true\">" + text + "</div></div>";
}

std::string Page(const std::string& body) {
    return "<html><head><title>Notes</title></head><body>" + body + "</body></html>";
}

// Holds the parts of a found note that a case lists. The note's start and its full markup are
// compared with the page in the loop instead.
struct TFound {
    uint32_t Key;
    TNoteLayout Layout;
    std::string Text;
    // The number of anchors with the same key that come earlier in the file. It defaults to 0, so
    // a case names it only where it matters.
    uint32_t AnchorIndex = 0;
    bool operator==(const TFound&) const = default;
};

// Lets a failed comparison print the notes readably; "note" marks a division and "body" the
// earlier layout.
std::ostream& operator<<(std::ostream& out, const TFound& note) {
    return out << note.Key << (note.Layout == TNoteLayout::nlDivision ? " note " : " body ") << '"'
               << note.Text << "\" #" << note.AnchorIndex;
}

TEST(NoteFileReaderTest, TheNotesOfABodyAreTheLayoutsChildrenOnly) {
    constexpr TNoteLayout kDiv = TNoteLayout::nlDivision;
    constexpr TNoteLayout kOld = TNoteLayout::nlEarlier;
    const std::string table = "<table><tr><td>Jn 3:16</td></tr></table>";
    struct TCase {
        const char* Name;
        std::string Body;
        std::vector<TFound> Notes;
    };
    // In a division the anchor has to be the first child, followed by a title part and the text
    // division. In the earlier layout the same three parts lie directly in the body, with only
    // blanks or comments between them. Anchors anywhere else, such as in a paragraph, a script or
    // another note's text, start no note. In the case with the repeated key, the anchor for 12
    // inside note 9's text is counted, so the two notes of key 12 get the indexes 1 and 2.
    const TCase cases[] = {
        {"the program's own",
         Division("<a id=\"16\"></a>", "16", "x") + "\n" + Division("<a id=\"17\"></a>", "17", "y"),
         {{16, kDiv, "x"}, {17, kDiv, "y"}}},
        {"an anchor named by name",
         Division("<a name=\"2818833\"></a>", "2818833", "named note"),
         {{2818833, kDiv, "named note"}}},
        {"the name when the id is no key",
         Division("<a id=\"x\" name=\"5\"></a>", "5", "t"),
         {{5, kDiv, "t"}}},
        {"the earlier layout, upper case",
         "<A id=5></A><TABLE><TR><TD>Old<TD>t</TABLE><DIV>old text</DIV>",
         {{5, kOld, "old text"}}},
        {"the earlier layout with a DIV title and blanks and comments between",
         "<a name=\"7\"></a>\n<!-- t --><div>title</div> <div class=\"notetext\">seven</div>",
         {{7, kOld, "seven"}}},
        {"an anchor inside a paragraph is no note",
         "<p><a id=\"2818832\"></a></p>" + table + "<div class=\"notetext\">p note</div>" +
             Division("<a id=\"2818833\"></a>", "2818833", "b"),
         {{2818833, kDiv, "b", 0}}},
        {"an anchor in a note's text starts no note",
         Division("<a id=\"10\"></a>", "10", "see <a id=\"11\"></a>" + table + "<div>x</div>"),
         {{10, kDiv, "see <a id=\"11\"></a>" + table + "<div>x</div>"}}},
        {"a comment holding </div>, nested tables, an empty note",
         Division("<a id=\"3\"></a>", "3",
                  "a<!-- </div></div> --><table><tr><td>" + table + "</td></tr></table>b") +
             Division("<a id=\"4\"></a>", "4", " &nbsp;<br>"),
         {{3, kDiv, "a<!-- </div></div> --><table><tr><td>" + table + "</td></tr></table>b"},
          {4, kDiv, " &nbsp;<br>"}}},
        {"a division whose first child is no anchor",
         "<div class=\"note\">x<a id=\"5\"></a>" + table + "<div>t</div></div>",
         {}},
        {"a division that never closes",
         "<div class=\"note\"><a id=\"5\"></a>" + table + "<div>t</div>",
         {}},
        {"a paragraph left open closes before a division",
         "<p>loose text" + Division("<a id=\"8\"></a>", "8", "t"),
         {{8, kDiv, "t"}}},
        {"an anchor before a note division is no earlier note",
         "<a id=\"1\"></a>" + Division("<a id=\"2\"></a>", "2", "t") + "<div>u</div>",
         {{2, kDiv, "t"}}},
        {"an earlier anchor without its text division",
         "<a id=\"1\"></a>" + table + "<p>x</p>",
         {}},
        {"the same key twice, and an anchor of that key in a text before",
         Division("<a id=\"9\"></a>", "9", "<a name=\"12\"></a>") +
             Division("<a id=\"12\"></a>", "12", "one") +
             Division("<a id=\"12\"></a>", "12", "two"),
         {{9, kDiv, "<a name=\"12\"></a>", 0}, {12, kDiv, "one", 1}, {12, kDiv, "two", 2}}},
        {"upper-case tags and a DIV title in a division",
         "<DIV class=note id=note6><A id=6></A><DIV>Title</DIV><DIV class=notetext>six</DIV></DIV>",
         {{6, kDiv, "six"}}},
        {"a script holding a note stays out",
         "<script>'<div class=\"note\"><a id=1></a>'</script>",
         {}},
    };
    for (const TCase& c : cases) {
        // Puts the case's name into every failure message, as all cases run through the same
        // checks.
        SCOPED_TRACE(c.Name);
        const std::string html = Page(c.Body);
        TNoteFileParts parts;
        ASSERT_TRUE(SplitNoteFile(html, parts));
        std::vector<TFound> found;
        for (const TNoteChunk& note : parts.Notes) {
            found.push_back({note.Key, note.Layout, std::string(note.Text), note.AnchorIndex});
            // Start is an offset into the whole page, not into the body, and Html must be exactly
            // the bytes found there.
            EXPECT_EQ(html.substr(note.Start, note.Html.size()), note.Html);
        }
        EXPECT_EQ(found, c.Notes);
        // Joining without a change has to give back the same bytes, also for malformed bodies in
        // which no note is found.
        EXPECT_EQ(JoinNoteFile(parts), html);
        // Others holds the text before, between and after the notes. Pieces are kept even when
        // empty: two notes side by side still give three, and a page without notes gives one.
        EXPECT_EQ(parts.Others.size(), parts.Notes.size() + 1);
    }
}

TEST(NoteFileReaderTest, NewNotesGoAfterTheLastNoteOrWhereTheBodyIsClosed) {
    struct TCase {
        std::string Html;
        std::string Before;  // the text before the place
    };
    const std::string note = Division("<a id=\"1\"></a>", "1", "t");
    // A new note goes right behind the last note, ahead of any text that follows it. With no notes
    // it goes to the end of the body, but before a list left open, so that it does not become part
    // of that list. A body that is never closed takes it at the end of the file.
    const TCase cases[] = {
        {Page(note + "<p>after</p>"), "<html><head><title>Notes</title></head><body>" + note},
        {Page("<p>text</p>"), "<html><head><title>Notes</title></head><body><p>text</p>"},
        {Page("<p>a</p><ul><li>open"), "<html><head><title>Notes</title></head><body><p>a</p>"},
        {"<body>no end", "<body>no end"},
    };
    for (const TCase& c : cases) {
        TNoteFileParts parts;
        ASSERT_TRUE(SplitNoteFile(c.Html, parts));
        EXPECT_EQ(c.Html.substr(0, parts.AppendAt), c.Before);
    }
    TNoteFileParts parts;
    // Splitting fails without a body, yet the parts must still hold the whole input, so joining
    // them loses nothing.
    EXPECT_FALSE(SplitNoteFile("no page at all", parts));
    EXPECT_EQ(JoinNoteFile(parts), "no page at all");
}

TEST(NoteFileReaderTest, ANoteTextIsEmptyWithNothingButBlanks) {
    // Tags and comments do not count as text, and a non-breaking space is a blank both as an
    // entity and as the UTF-8 bytes C2 A0. The numeric reference &#32; is a plain space.
    for (const char* text : {"", " \n\t", "&nbsp;", "\xC2\xA0", "<br>", "<p> </p>", "<!-- x -->",
                             "<span>&#32;</span>"})
        EXPECT_TRUE(NoteTextIsEmpty(text)) << text;
    // Images, rules and tables count as content even without words, so a note holding just a
    // picture is not empty. An unfinished tag does not hide the text before it.
    for (const char* text : {"x", "&amp;", "<img src=\"a.png\">", "<hr>", "<table></table>",
                             "<p>.</p>", "\xC3\xA9", "a <"})
        EXPECT_FALSE(NoteTextIsEmpty(text)) << text;
}

TEST(NoteFileReaderTest, AnAnchorIsKeyedByItsIdOrElseItsName) {
    EXPECT_EQ(NoteAnchorKey("<a id=\"5\">"), 5u);
    EXPECT_EQ(NoteAnchorKey("<A NAME=2818833>"), 2818833u);
    // An id that is not a number does not end the search; the name is tried next and gives 6.
    EXPECT_EQ(NoteAnchorKey("<a id=\"deletelink5\" name=\"6\">"), 6u);
    // The largest key is 4294967295, the top of 32 bits. One more, in the list below, must be
    // refused and not wrap round to 0.
    EXPECT_EQ(NoteAnchorKey("<a id=\"4294967295\">"), 4294967295u);
    // A key is plain decimal digits with no leading zero, so "07" gives none. Only the id and name
    // of an a tag are read: abbr merely starts with the same letter, and an href does not count.
    for (const char* tag : {"<a id=\"07\">", "<a name=\"\">", "<abbr id=\"7\">",
                            "<a id=\"4294967296\">", "<a href=\"5\">"})
        EXPECT_FALSE(NoteAnchorKey(tag)) << tag;
}

}  // namespace
}  // namespace orinthe
