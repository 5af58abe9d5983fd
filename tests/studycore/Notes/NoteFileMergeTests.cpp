// Two panes on one note file: what a pane writes after it took from the file every note it did
// not change. The files are made from the shipped note template and the editor's own note
// elements; the earlier layout is what older versions wrote.
#include "study/Notes/Core/NoteFileMerge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "study/Notes/Core/NoteUtils.h"

namespace orinthe {
namespace {

using ::testing::ElementsAreArray;

// A note file with these notes (key, text) in key order; keys above 1000 are written in the
// earlier layout (anchor, title table, text division in the body).
std::string NoteFile(const std::map<uint32_t, std::string>& notes) {
    std::string html =
        platform::ReadWholeFile(std::string(ORINTHE_SOURCE_DATA_DIR) + kNoteTemplateFile);
    std::string body;
    for (const auto& [key, text] : notes) {
        if (key > 1000)
            body += "<A id=" + std::to_string(key) + "></A><TABLE><TR><TD>Old " +
                    std::to_string(key) + "</TD></TR></TABLE><DIV>" + text + "</DIV>\n";
        else
            body += CreateNoteElement(key, text, "Jn " + std::to_string(key)) + "\n";
    }
    html.replace(html.find("<body></body>"), 13, "<body>\n" + body + "</body>");
    return html;
}

struct TNote {
    uint32_t Key;
    std::string Text;
};

// The notes of a file: each key with its bytes.
std::vector<TNote> Notes(const std::string& html) {
    TNoteFileParts parts;
    EXPECT_TRUE(SplitNoteFile(html, parts));
    std::vector<TNote> notes;
    for (const TNoteChunk& chunk : parts.Notes) notes.push_back({chunk.Key, std::string(chunk.Html)});
    return notes;
}

MATCHER_P2(IsNote, key, text, "") {
    return arg.Key == static_cast<uint32_t>(key) && arg.Text.find(">" + std::string(text) + "<") !=
                                                         std::string::npos;
}

TEST(NoteFileMergeTest, APaneTakesFromTheFileEveryNoteItDidNotChange) {
    struct TCase {
        const char* Name;
        std::map<uint32_t, std::string> Mine;  // the saving pane's document
        std::map<uint32_t, std::string> Disk;  // the file, as the other pane saved it
        std::set<uint32_t> Changed;            // typed into or deleted in the saving pane
        std::vector<TNote> Written;
    };
    const TCase cases[] = {
        {"two notes", {{16, "KJV note"}}, {{17, "WEB note"}}, {16}, {{16, "KJV note"}, {17, "WEB note"}}},
        {"one note twice: the later save wins",
         {{16, "second"}},
         {{16, "first"}},
         {16},
         {{16, "second"}}},
        {"a deletion in the other pane",
         {{10, "kept"}, {20, "deleted there"}},
         {{10, "kept"}},
         {},
         {{10, "kept"}}},
        {"a deletion in this pane",
         {{10, "kept"}},
         {{10, "kept"}, {20, "deleted here"}},
         {20},
         {{10, "kept"}}},
        {"an insertion between two",
         {{10, "a"}, {30, "c"}},
         {{10, "a"}, {20, "b"}, {30, "c"}},
         {30},
         {{10, "a"}, {20, "b"}, {30, "c"}}},
        {"an edit of a note this pane did not touch",
         {{10, "old"}, {30, "mine"}},
         {{10, "new there"}, {30, "old"}},
         {30},
         {{10, "new there"}, {30, "mine"}}},
        {"the earlier layout",
         {{5, "new"}},
         {{1001, "old text"}, {1002, "other"}},
         {5, 1002},
         {{5, "new"}, {1001, "old text"}}},
    };
    for (const TCase& c : cases) {
        const std::string merged = MergeNoteFile(NoteFile(c.Mine), NoteFile(c.Disk), c.Changed);
        std::vector<testing::Matcher<TNote>> expected;
        for (const TNote& n : c.Written) expected.push_back(IsNote(n.Key, n.Text));
        EXPECT_THAT(Notes(merged), ElementsAreArray(expected)) << c.Name;
        EXPECT_NE(merged.find("<title>Notes</title>"), std::string::npos) << c.Name;
        EXPECT_NE(merged.find("</body>"), std::string::npos) << c.Name;
    }
}

TEST(NoteFileMergeTest, AnAnchorInANotesTextStartsNoNote) {
    const std::string pasted = "see <a id=\"99\"></a>here";
    const std::string disk = NoteFile({{10, pasted}, {200, "b"}});
    const std::string merged = MergeNoteFile(NoteFile({{10, "x"}, {200, "b"}}), disk, {200});
    EXPECT_NE(merged.find(pasted), std::string::npos);
    TNoteFileParts parts;
    ASSERT_TRUE(SplitNoteFile(merged, parts));
    ASSERT_EQ(parts.Notes.size(), 2u);
    EXPECT_EQ(parts.Notes[0].Key, 10u);
}

TEST(NoteFileMergeTest, WithoutAFileThePanesDocumentIsWrittenAsItIs) {
    const std::string mine = NoteFile({{16, "x"}});
    for (const std::string& disk : {std::string(), std::string("not html at all")})
        EXPECT_EQ(MergeNoteFile(mine, disk, {}), mine);
}

// Hand-edited files: a note anchored by name, and a note anchor inside a paragraph (no note: its
// bytes are kept as they are, whatever is saved).
TEST(NoteFileMergeTest, ASaveChangesOnlyItsNotesAndEveryOtherByteStays) {
    const std::string paragraph =
        "<p><a id=\"2818832\"></a></p><table><tr><td>Jn 3:16</td></tr></table>"
        "<div class=\"notetext\" id=\"notetext2818832\" contenteditable=\"true\">p note</div>\n";
    std::string named = CreateNoteElement(2818833, "named note", "Jn 3:17");
    named.replace(named.find("<a id=\"2818833\">"), 16, "<a name=\"2818833\">");
    const std::string disk =
        "\xEF\xBB\xBF<HTML><BODY>\n" + paragraph + named + "\n<p>end</p></BODY></HTML>";
    const std::string typed = CreateNoteElement(2818832, "typed", "Jn 3:16");
    const std::string other = CreateNoteElement(2818834, "later", "Jn 3:18");
    const size_t namedAt = disk.find(named);
    const size_t endAt = namedAt + named.size();
    struct TCase {
        const char* Name;
        std::vector<TChangedNote> Changed;
        std::string Written;
    };
    const TCase cases[] = {
        {"nothing changed", {}, disk},
        {"a new note before the named one",
         {{2818832, typed}},
         disk.substr(0, namedAt) + typed + disk.substr(namedAt)},
        {"a new note after it",
         {{2818834, other}},
         disk.substr(0, endAt) + other + disk.substr(endAt)},
        {"the named note typed into",
         {{2818833, CreateNoteElement(2818833, "retyped", "Jn 3:17")}},
         disk.substr(0, namedAt) + CreateNoteElement(2818833, "retyped", "Jn 3:17") +
             disk.substr(endAt)},
        {"the named note deleted", {{2818833, ""}}, disk.substr(0, namedAt) + disk.substr(endAt)},
        {"a note left empty never reaches the file",
         {{2818832, CreateNoteElement(2818832, " &nbsp;<br>", "Jn 3:16")}},
         disk},
        {"the named note left empty goes",
         {{2818833, CreateNoteElement(2818833, "  ", "Jn 3:17")}},
         disk.substr(0, namedAt) + disk.substr(endAt)},
        {"a changed note that holds no note leaves the file's", {{2818833, "<p>x</p>"}}, disk},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MergeChangedNotes("<html><body></body></html>", disk, c.Changed), c.Written)
            << c.Name;
}

}  // namespace
}  // namespace orinthe
