// Tests of the document index upkeep: when a file is compiled and whether a usable index is
// reported, and the notes of a Bible and of a commentary compiled with the book's contents.
#include "engine/Documents/DocIndexes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bookwriter/BookWriter.h"
#include "engine/BookFixtures.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Books/FileTypes.h"
#include "engine/Books/MMFTypes.h"
#include "engine/Documents/DocCompiler.h"
#include "engine/Documents/DocReaders.h"
#include "engine/Documents/XRefTypes.h"
#include "engine/Index/ReadIdx.h"
#include "engine/Readers/Readers.h"
#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Scripture/BibleUtils.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;

// The head declares no charset. The same kind of page ends in an ANSI ".xrf" in the Bible test and
// a UTF-8 one in the commentary test, so the encoding found there does not come from the page
// alone.
std::string Page(const std::string& body) {
    return "<html><head></head><body>" + body + "</body></html>";
}

// A note as the note editor writes it.
std::string Note(int64_t key, const std::string& title, const std::string& text) {
    // The key goes into the anchor as well as the ids and the delete link. The tests later find it
    // again as the position of the note's words, so each note of a page needs a key of its own.
    const std::string n = std::to_string(key);
    return "<div class=\"note\" id=\"note" + n + "\"><A id=" + n +
           "></A><table width=\"100%\"><tr><td nowrap class=\"tools\"><a id=\"deletelink" + n +
           "\" href=\"javascript:deleteNote('" + n +
           "')\">&nbsp;Delete&nbsp;</a></td>"
           "<td width=\"95%\" class=\"notetitle\">" +
           title + "</td></tr></table><div class=\"notetext\" id=\"notetext" + n + "\">" + text +
           "</div></div>";
}

// Reads a little-endian number: the bytes 10 01 00 00 (hex) give 0x0110, or 272. The casts to
// uint8_t keep bytes above 0x7F from being sign-extended, and the last one is widened before its
// shift so that it cannot reach the sign bit of an int. A truncated file makes at() throw instead
// of reading past the end.
uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b.at(at)) | (static_cast<uint8_t>(b.at(at + 1)) << 8) |
           (static_cast<uint8_t>(b.at(at + 2)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b.at(at + 3))) << 24);
}

// The defaulted comparison lets a test check a whole list at once, so the order of the entries is
// checked together with their contents.
struct TPlaceRef {
    int32_t Book;
    int32_t Place;
    uint32_t Value;
    std::string Path;
    bool operator==(const TPlaceRef&) const = default;
};

// Every entry of an ".xrf" file, book by book, with its place and path text.
std::vector<TPlaceRef> XRefEntries(const std::string& bytes, uint8_t& encoding) {
    // The file starts with three section offsets: the header, the book slots with their verse
    // records, and the entries with their places. Every other offset read below is relative to one
    // of these, not to the start of the file.
    const size_t s0 = U32(bytes, 0), s1 = U32(bytes, 4), s2 = U32(bytes, 8);
    encoding = static_cast<uint8_t>(bytes.at(s0 + XRefHeader::Encoding));
    std::vector<TPlaceRef> result;
    for (int32_t book = 1; book <= kXRefBookCount; ++book) {
        // Books count from 1 but slots from 0, so book 45 is read from slot 44. A slot holds the
        // offset of its verse records within the section, then their number; a count of zero adds
        // nothing to the result.
        const size_t slot = s1 + (book - 1) * kXRefBookSlotSize;
        for (uint32_t r = 0; r < U32(bytes, slot + 4); ++r) {
            const size_t rec = s1 + U32(bytes, slot) + r * kXRefVerseRecordSize;
            // FirstEntry is a byte offset into the third section, not an entry number, so it is
            // added without being multiplied by the entry size.
            const uint32_t first = U32(bytes, rec + XRefVerse::FirstEntry);
            for (uint32_t e = 0; e < U32(bytes, rec + XRefVerse::EntryCount); ++e) {
                const size_t entry = s2 + first + e * kXRefEntrySize;
                // An entry is the offset of its place followed by a value. The place is a signed
                // number with a zero-terminated text behind it, which is why the path is built
                // from c_str() and ends at the first zero byte.
                const size_t place = s2 + U32(bytes, entry);
                result.push_back({book, static_cast<int32_t>(U32(bytes, place)),
                                  U32(bytes, entry + 4), std::string(bytes.c_str() + place + 4)});
            }
        }
    }
    return result;
}

class DocIndexesTest : public ::testing::Test {
  protected:
    // FPrompter has to stay declared before FPrompts: members are built in that order and
    // destroyed in reverse, so the prompter outlives the scope that refers to it.
    DocIndexesTest() : FPrompts(FPrompter) {}

    std::string Name(const std::string& name) const { return FDir.Folder() + name; }
    void MakeNewer(const std::string& name) {
        // Moves the date five seconds past the file's own date, which avoids waiting. This makes
        // the file newer than its index only while the index was written less than five seconds
        // after the file.
        fs::last_write_time(Name(name), fs::last_write_time(Name(name)) + std::chrono::seconds(5));
    }

    // The (position, word) pairs of a word in the notes index.
    std::vector<std::pair<int32_t, int32_t>> Occurrences(const std::string& name,
                                                         std::string_view word) {
        TIDXReader reader(0);
        reader.Open(IndexFileNameFor(Name(name), 0), NewFileOpener(FManager));
        std::vector<std::pair<int32_t, int32_t>> result;
        // A lookup can yield several streams, and a null one is skipped. The pairs are gathered
        // stream by stream, before the reader is closed.
        for (const auto& stream : reader.Lookup(word, kDefaultSearchFlags, 0)) {
            TOccurrence occ;
            while (stream && stream->Next(occ)) result.push_back({occ.Position, occ.Word});
        }
        reader.Close(true);
        return result;
    }

    test::TTempDir FDir;
    TRecordingPrompter FPrompter;
    TScopedUserPrompter FPrompts;
    TFileManager FManager;
};

TEST_F(DocIndexesTest, IndexIsOldFollowsTheDatesOfFileAndIndex) {
    // A file that does not exist is not reported as old, while an existing file without an index,
    // as in the next check, is.
    EXPECT_FALSE(IndexIsOld(Name("none.htm"), -1));
    FDir.Write("a.htm", Page("x"));
    EXPECT_TRUE(IndexIsOld(Name("a.htm"), -1));
    ASSERT_TRUE(IndexIfNeeded(Name("a.htm"), -1, 1));
    EXPECT_FALSE(IndexIsOld(Name("a.htm"), -1));
    MakeNewer("a.htm");
    EXPECT_TRUE(IndexIsOld(Name("a.htm"), -1));
}

// A true result says that there is an index to search, not that it is up to date or was just
// compiled; the declined case returns true with an index older than its file.
TEST_F(DocIndexesTest, IndexIfNeededReportsOnlyAUsableIndex) {
    // Compiled, then current without a second compile.
    FDir.Write("a.htm", Page("John 3:16"));
    EXPECT_TRUE(IndexIfNeeded(Name("a.htm"), -1, 1));
    const auto indexed = fs::last_write_time(Name("a.htm.idx"));
    EXPECT_TRUE(IndexIfNeeded(Name("a.htm"), -1, 1));
    // The unchanged date of the index shows that the second call did not write it again.
    EXPECT_EQ(fs::last_write_time(Name("a.htm.idx")), indexed);

    // Declined: the old index is still searched; a file never indexed has none.
    MakeNewer("a.htm");
    // The date is changed before the file becomes read-only. The two Cancel answers serve the two
    // declined calls, first for a.htm and then for b.htm.
    fs::permissions(Name("a.htm"), fs::perms::owner_read);
    FPrompter.Answers = {TPromptAnswer::paCancel, TPromptAnswer::paCancel};
    EXPECT_TRUE(IndexIfNeeded(Name("a.htm"), -1, 1));
    FDir.Write("b.htm", Page("x"));
    fs::permissions(Name("b.htm"), fs::perms::owner_read);
    EXPECT_FALSE(IndexIfNeeded(Name("b.htm"), -1, 2));

    // Failed: the index cannot be written (a folder holds its name).
    const std::string words = "plain words";
    FDir.Write("c.htm", Page(words));
    fs::create_directory(Name("c.htm.idx"));
    // The folder standing in the index's place has a date too, so the document is made newer than
    // it for the compile to be tried.
    MakeNewer("c.htm");
    EXPECT_FALSE(IndexIfNeeded(Name("c.htm"), -1, 3));
    // A failed compile must leave the document byte for byte as it was.
    EXPECT_EQ(FDir.Read("c.htm"), Page(words));
    EXPECT_FALSE(fs::is_regular_file(Name("c.htm.idx")));
}

TEST_F(DocIndexesTest, BibleNotesArePlacedByTheirVerseAnchors) {
    const TVerseRef john316 = MakeVerseRef(43, 3, 16);
    // The first note's key, 5, stands for no verse, while the second note's key is the verse
    // reference itself. Both kinds have to come through the same compile.
    const std::string notes =
        Page(Note(5, "(no verse)", "Also Gen 1:1") + Note(john316, "Jn 3:16", "Compare Rom 8:28."));
    FDir.Write("bible.html", notes);
    const TCompileResult r = CompileDocument(Name("bible.html"), 0, 0, nullptr);
    ASSERT_EQ(r.Status, TCompileStatus::csCompiled) << r.Error;
    EXPECT_EQ(r.Links, 2);

    // The titles are no links; the note texts are.
    std::string expected = notes;
    // The numbers in fsxf0 and fsxf1 follow the order of the links in the file, so Genesis in the
    // first note gets 0 although it is replaced second here. Each find runs on the current text,
    // so the first replacement does not upset the second.
    expected.replace(expected.find("Rom 8:28"), 8,
                     BuildScriptureAnchor("Rom 8:28", {MakeVerseRef(45, 8, 28), 0}, "fsxf1"));
    expected.replace(expected.find("Gen 1:1"), 7,
                     BuildScriptureAnchor("Gen 1:1", {MakeVerseRef(1, 1, 1), 0}, "fsxf0"));
    EXPECT_EQ(FDir.Read("bible.html"), expected);

    // Words count from 0 at the note's anchor and include the delete link and the title: Delete 0,
    // Jn 1, 3 2, 16 3, Compare 4.
    EXPECT_EQ(Occurrences("bible.html", "compare"),
              (std::vector<std::pair<int32_t, int32_t>>{{static_cast<int32_t>(john316), 4}}));
    uint8_t encoding = 9;
    const auto entries = XRefEntries(FDir.Read("bible.xrf"), encoding);
    EXPECT_EQ(encoding, kXRefEncodingAnsi);
    const auto n = static_cast<int32_t>(john316);
    // Entries come by the book referred to, so Genesis precedes Romans. Place and value are both
    // the negated note key; the path is the verse's name, or the bare digits when the key is no
    // verse.
    EXPECT_EQ(entries, (std::vector<TPlaceRef>{
                           {1, -5, static_cast<uint32_t>(-5), "5"},
                           {45, -n, static_cast<uint32_t>(-n), VerseRefToText(john316, 2, false)},
                       }));
}

TEST_F(DocIndexesTest, CommentaryNotesArePlacedUnderTheBooksContents) {
    TBookDesc book = test::FullBook({4, 0, 0, 0}, true, false);
    book.BookType = TBookType::btCommentary;
    const std::string dat = WriteBook(book, Name("comm.dat"));
    FDir.Write("12-345.html", Page(Note(1, "Chapter 1", "Rom 8:28 here") +
                                   Note(2, "Chapter 1", "John 3:16 there") +
                                   Note(6, "Exodus", "John 3:16 again")));
    ASSERT_TRUE(IndexNotes(Name("12-345.html"), dat, 12, 345, NewFileOpener(FManager)));
    // Indexing opens files through this manager, and all of them must be closed again by the time
    // it returns.
    EXPECT_EQ(FManager.OpenFileCount(), 0u);

    uint8_t encoding = 0;
    const auto entries = XRefEntries(FDir.Read("12-345.xrf"), encoding);
    EXPECT_EQ(encoding, kXRefEncodingUTF8);
    // Notes 1 and 2 share one contents entry, so only the first starts a new entry.
    const std::string chapter = "NOTES: Chapter 1";
    // The note's title is "Exodus" but the path has an accented first letter, which shows that the
    // path text is taken from the book's contents and not from the note.
    const std::string exodus = "NOTES: \xC3\xA9xodus";
    // The values 0, 1 and 2 follow the order of the notes in the file. A negative place starts a
    // contents entry, so notes 1 and 6 give -1 and -6 while note 2 stays positive. John, book 43,
    // comes before Romans, book 45.
    EXPECT_EQ(entries, (std::vector<TPlaceRef>{
                           {43, 2, 1, chapter}, {43, -6, 2, exodus}, {45, -1, 0, chapter}}));
    // Counted from the anchor of note 2: Delete 0, Chapter 1, 1 2, John 3, 3 4, 16 5, there 6.
    EXPECT_EQ(Occurrences("12-345.html", "there"),
              (std::vector<std::pair<int32_t, int32_t>>{{2, 6}}));

    // The notes reader finds the hit where the index puts it.
    TOccurrenceList hits;
    hits.AddOccurrence(2, 6, kOccHit);
    TNotesReader reader;
    reader.Open(Name("12-345.html"), NewFileOpener(FManager), {});
    reader.SetSearchTermHiLiteOn("[");
    reader.SetSearchTermHiLiteOff("]");
    EXPECT_NE(reader.GetHitsText(hits, true, false).find("[there]"), std::string::npos);
}

TEST_F(DocIndexesTest, NotesOfABibleGoToTheSharedBibleNotes) {
    TBookDesc book = test::FullBook({4, 0, 0, 0}, false, false);
    const std::string dat = WriteBook(book, Name("bbl.dat"));
    FDir.Write("bible.html", Page(Note(MakeVerseRef(1, 1, 1), "Gen 1:1", "Rom 8:28")));
    TBookReader reader;
    reader.Open(dat, NewFileOpener(FManager), {12, 345});
    // The book reader is already open here and stays the caller's to close, unlike IndexNotes
    // above, which is given the path of the book.
    ASSERT_TRUE(IndexNotesWithReader(Name("bible.html"), reader));
    uint8_t encoding = 0;
    const auto entries = XRefEntries(FDir.Read("bible.xrf"), encoding);
    ASSERT_EQ(entries.size(), 1u);
    // A Bible's note is named by its verse, without the "NOTES: " prefix that the commentary's
    // paths carry.
    EXPECT_EQ(entries[0].Path, VerseRefToText(MakeVerseRef(1, 1, 1), 2, false));
    reader.Close();
}

}  // namespace
}  // namespace orinthe
