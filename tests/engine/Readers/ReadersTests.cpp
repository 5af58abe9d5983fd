// The book reader on books made with the book writer: opening and closing through a file
// manager, the scanner options, sections, complete pages of each kind of book, verse lookups,
// dates, Strong's numbers, bookmarks and sync-word groups.
#include "engine/Readers/Readers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bookwriter/BookWriter.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Index/IDXTypes.h"
#include "foundation/Books/MorvaAnchors.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Scripture/BibleUtils.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// In a range, a last verse of 0 stands for the end of the chapter, so R(1, 3, 0) closes a range
// over the rest of Genesis 3.
constexpr uint32_t R(uint32_t book, uint32_t chapter, uint32_t verse) {
    return MakeRef24(book, chapter, verse);
}

// Verses are the single verses a unit holds, as in a Bible; Ranges are pairs of first and last
// verse, as in a commentary. A unit may have both, and with neither it is text outside every
// verse.
TUnitDesc U(std::string html, std::vector<uint32_t> verses = {},
            std::vector<std::pair<uint32_t, uint32_t>> ranges = {}) {
    TUnitDesc u;
    u.Html = std::move(html);
    u.Verses = std::move(verses);
    u.Ranges = std::move(ranges);
    return u;
}

THeadBlockDesc Head(std::string title) {
    THeadBlockDesc h;
    h.FirstHead = "<html><head><meta charset=\"windows-1252\">\r\n";
    // The link tag is in capitals on purpose of the tests: DisplayOptionsChangeThePageStyles looks
    // for its HREF after the reader has made the address absolute.
    h.SecondHead = "<title>" + title +
                   "</title>\r\n<LINK REL=\"stylesheet\" HREF=\"book.css\" type=\"text/css\">\r\n";
    // The body tag has no closing ">", because the reader appends the caller's attributes first
    // and then closes it, as in <body class="book" onload="f()">.
    h.BodyTag = "<body class=\"book\"";
    return h;
}

// Blocks: 0 head, 1 title (unit 0), 2 Gen 1 (units 1-3), 3 Gen 2 (4-5), 4 Gen 4 (6-7), 5 head,
// 6 Exo 1 (8-9), 7 Rev 22 (10-11). Chapter 3 of Genesis and Leviticus are missing.
TBookDesc BibleBook() {
    TBookDesc book;
    book.Pub = 7;
    book.Book = 42;
    book.BookType = TBookType::btBible;
    THeadBlockDesc ot = Head("Old Testament");
    ot.Blocks.push_back({{U("<h1>The Bible</h1>")}});
    ot.Blocks.push_back(
        {{U("<p>In the beginning &lt;H7225&gt;</p>", {R(1, 1, 1)}),
          U("<p>And the earth</p>", {R(1, 1, 2)}), U("<p>Let there be light</p>", {R(1, 1, 3)})}});
    ot.Blocks.push_back({{U("<p>Thus the heavens</p>", {R(1, 2, 1)}),
                          U("<p>And on the seventh day</p>", {R(1, 2, 2)})}});
    ot.Blocks.push_back(
        {{U("<p>And Adam knew Eve</p>", {R(1, 4, 1)}), U("<p>And she again</p>", {R(1, 4, 2)})}});
    THeadBlockDesc nt = Head("New Testament");
    nt.Blocks.push_back({{U("<p>These are the names</p>", {R(2, 1, 1)}),
                          U("<p>Reuben, Simeon</p>", {R(2, 1, 2)})}});
    nt.Blocks.push_back({{U("<p>Surely I come quickly</p>", {R(66, 22, 20)}),
                          U("<p>The grace</p>", {R(66, 22, 21)})}});
    book.HeadBlocks = {ot, nt};
    book.Contents.Entries = {{0, 1, false, "Bible", "", {}}};
    // Each entry is number, suffix and unit. Hebrew numbers are stored as the complement, so H25
    // is -26 and cannot meet the Greek 25. The number 26 exists only with suffixes, and unit 1
    // carries two tags, G25 and H7225; lookups below depend on both.
    book.Strongs = {
        {25, ' ', 1, {}},
        {25, 'a', 2, {}},
        {25, 'b', 3, {}},
        {26, 'a', 4, {}},
        {26, 'b', 5, {}},
        {static_cast<int16_t>(~25), ' ', 6, {}},
        {static_cast<int16_t>(~7225), ' ', 1, {}},
    };
    return book;
}

// Blocks: 0 head, 1 introduction (unit 0), 2 units 1-2, 3 units 3-4, 4 units 5-6.
TBookDesc CommentaryBook() {
    TBookDesc book;
    book.BookType = TBookType::btCommentary;
    THeadBlockDesc h = Head("Commentary");
    h.Blocks.push_back({{U("<h1>Introduction</h1>")}});
    h.Blocks.push_back({{U("<p>On the creation</p>", {}, {{R(1, 1, 1), R(1, 1, 5)}}),
                         U("<p>The days</p>", {}, {{R(1, 1, 6), R(1, 2, 3)}})}});
    // The first range ends in verse 0 and so covers chapter 3 to its end; CommentaryRanges finds
    // 3:40 in it.
    h.Blocks.push_back({{U("<p>The fall</p>", {}, {{R(1, 3, 1), R(1, 3, 0)}}),
                         U("<p>Egypt</p>", {}, {{R(2, 1, 1), R(2, 1, 10)}})}});
    // These two ranges overlap in verses 5 to 10, so GetSectionRanges gives them as the single
    // range 1 to 20. The ranges of block 2 only adjoin each other and stay apart.
    h.Blocks.push_back({{U("<p>Notes on verses</p>", {}, {{R(3, 1, 1), R(3, 1, 10)}}),
                         U("<p>More notes</p>", {}, {{R(3, 1, 5), R(3, 1, 20)}})}});
    book.HeadBlocks = {h};
    book.Contents.Entries = {{0, 1, false, "Commentary", "", {}}};
    return book;
}

// Entries by year when Years is set: 2024 Jan 1, 2024 Feb 29, 2026 Jan 1, 2026 Mar 1; without
// years: Jan 1, Feb 28, Mar 1. Each entry has a morning and an evening reading.
TBookDesc DevotionalBook(bool years) {
    TBookDesc book;
    book.BookType = TBookType::btDateIndexed;
    book.Version = years ? TWriterVersion{3, 7, 0, 0} : TWriterVersion{3, 6, 9, 9};
    THeadBlockDesc h = Head("Daily readings");
    h.Blocks.push_back({{U("<h1>Daily readings</h1>")}});
    // After the title in unit 0, day d has its morning text in unit 1 + 2d and its evening text in
    // unit 2 + 2d; day 1 has units 3 and 4. The blocks are the same for both kinds of book, so
    // without years the fourth one, units 7 and 8, has no date of its own.
    for (int d = 0; d < 4; ++d)
        h.Blocks.push_back({{U("<p>Morning " + std::to_string(d) + "</p>"),
                             U("<p>Evening " + std::to_string(d) + "</p>")}});
    book.HeadBlocks = {h};
    book.Contents.Entries = {{0, 1, false, "Readings", "", {}}};
    // The second reading has an empty caption, which the date tests expect back as an empty string
    // and not as a missing item.
    auto date = [](uint8_t month, uint8_t day, uint16_t year, uint32_t first) {
        return TDateDesc{month, day, year, {{first, "Morning"}, {first + 1, ""}}};
    };
    // The entries ascend by year, then month and day. The gaps are used by the tests: 2025 is
    // absent, and the list without years has February 28 but no 29.
    if (years)
        book.Dates = {date(1, 1, 2024, 1), date(2, 29, 2024, 3), date(1, 1, 2026, 5),
                      date(3, 1, 2026, 7)};
    else
        book.Dates = {date(1, 1, 0, 1), date(2, 28, 0, 3), date(3, 1, 0, 5)};
    return book;
}

// A Strong's-keyed Greek lexicon: one section per number, tagged with its own number.
TBookDesc LexiconBook() {
    TBookDesc book;
    book.BookType = TBookType::btWordIndexed;
    THeadBlockDesc h = Head("Lexicon");
    h.Blocks.push_back({{U("<h1>Lexicon</h1>")}});
    h.Blocks.push_back({{U("<p><b>agapao</b> to love</p>")}});
    h.Blocks.push_back({{U("<p><b>agape</b> love</p>")}});
    book.HeadBlocks = {h};
    book.Contents.Entries = {{1, 1, true, "agapao", "", {}}, {2, 1, true, "agape", "", {}}};
    book.Strongs = {{25, ' ', 1, {}}, {26, ' ', 2, {}}};
    book.Headwords = {{"agapao", 1}, {"agape", 2}};
    // The name is code-page text, with \xE9 for an accented e. The literal is split behind it
    // because the following "e" is a hexadecimal digit and would be read as part of the escape.
    // The two numbers are the group's first and last headword, counted from 0.
    book.HeadwordGroups = {
        {"Gr\xE9"
         "ek",
         0, 1}};
    // The names are unsorted, and two of them differ only in letter case, with units 1 and 2.
    // BookmarksIgnoreLetterCase expects the one listed first, unit 1.
    book.Bookmarks = {{"zeta", 2}, {"Alpha", 1}, {"beta", 2}, {"ALPHA", 2}};
    return book;
}

// A book whose head block lacks its body tag.
TBookDesc PlainBookWithoutBody() {
    TBookDesc book;
    THeadBlockDesc h = Head("Broken");
    // The empty tag replaces the one that Head sets, and GetPageHead has to report it.
    h.BodyTag = "";
    h.Blocks.push_back({{U("<p>Text</p>")}});
    book.HeadBlocks = {h};
    return book;
}

// Every test has its own folder and file manager, so use counts start from zero. The folder is
// declared first and destroyed last, after the manager and opener that work on files in it.
class BookReaderTest : public ::testing::Test {
  protected:
    BookReaderTest() : FOpener(NewFileOpener(FManager)) {}

    // Writes the .dat file with its .map file beside it and opens a new reader on them. The same
    // name overwrites the earlier files, so a test that keeps two books open at once gives them
    // different names. The default id of zeros makes the reader take the numbers stored in the
    // book.
    std::shared_ptr<TBookReader> Open(const TBookDesc& book, const std::string& name = "book",
                                      TBookID id = {}) {
        const std::string dat = WriteBook(book, FDir.Folder() + name + ".dat");
        auto reader = std::make_shared<TBookReader>();
        reader->Open(dat, FOpener, id);
        return reader;
    }

    std::string Folder() const { return FDir.Folder(); }

    test::TTempDir FDir;
    TFileManager FManager;
    std::shared_ptr<IFileOpener> FOpener;
};

// Opening and closing ---------------------------------------------------------------------------

TEST_F(BookReaderTest, OpenMapsBothFilesAndCloseReleasesThem) {
    auto reader = Open(BibleBook());
    // One open book accounts for two files, the .dat and the .map. Both have to be gone after
    // Close, and also when the reader is destroyed while open, as the end of this test does.
    EXPECT_EQ(FManager.OpenFileCount(), 2u);
    EXPECT_EQ(FManager.UseCount(Folder() + "book.map"), 1);
    reader->Close();
    EXPECT_EQ(FManager.OpenFileCount(), 0u);
    reader->Close();  // twice is harmless
    reader->Open(Folder() + "book.dat", FOpener, {});
    EXPECT_EQ(reader->GetSectionCount(), 8);
    reader.reset();
    EXPECT_EQ(FManager.OpenFileCount(), 0u);
}

TEST_F(BookReaderTest, NamesComeFromTheFileName) {
    std::filesystem::create_directories(FDir.Path() / "sub");
    auto reader = Open(BibleBook(), "sub/kjv.v2");
    EXPECT_EQ(reader->GetFileName(), Folder() + "sub/kjv.v2.dat");
    // The base name ends at the first dot, so "kjv.v2.dat" gives "kjv", while GetFileName keeps
    // the whole name. The base folder keeps its closing slash.
    EXPECT_EQ(reader->GetBaseName(), "kjv");
    EXPECT_EQ(reader->GetBaseFolder(), Folder() + "sub/");
    EXPECT_EQ(reader->GetAnchorName(17), "fs17");
}

TEST_F(BookReaderTest, BookNumberZeroTakesBothNumbersFromTheBookRecord) {
    TBookDesc book = BibleBook();
    // The book record gets other numbers than the 7 and 42 set in BibleBook, so the assertions can
    // tell which source was read.
    book.RecordPub = 70;
    book.RecordBook = 420;
    auto reader = Open(book);
    EXPECT_EQ(reader->GetBookID(), (TBookID{70, 420}));
    EXPECT_EQ(reader->MakeBookPointer(9), (TBookPointer{70, 420, 9}));

    // An id given by the caller changes GetBookID only. Book pointers and GetFilePubNum go on
    // using the numbers in the file, so the two kinds of number must not be mixed up.
    reader->Open(Folder() + "book.dat", FOpener, {5, 6});
    EXPECT_EQ(reader->GetBookID(), (TBookID{5, 6}));
    EXPECT_EQ(reader->MakeBookPointer(9), (TBookPointer{70, 420, 9}));
    EXPECT_EQ(reader->GetFilePubNum(), 70);
}

TEST_F(BookReaderTest, BookForANewerProgramGivesCode2AndCloseReleasesItsFiles) {
    TBookDesc book = BibleBook();
    book.Level = 6;
    const std::string dat = WriteBook(book, Folder() + "new.dat");
    TBookReader reader;
    try {
        reader.Open(dat, FOpener, {});
        // This line is reached only when Open returns normally; FAIL records that and leaves the
        // test.
        FAIL() << "a level-6 book opened";
    } catch (const EBookReadError& e) {
        EXPECT_EQ(e.Code(), EBookReadError::NeedsNewerProgram);
        EXPECT_THAT(e.what(), HasSubstr("Updrell"));
    }
    // Open has thrown, but Close is still allowed on the reader, and after it neither file of the
    // refused book may be held.
    reader.Close();
    EXPECT_EQ(FManager.OpenFileCount(), 0u);
}

TEST_F(BookReaderTest, MissingMapFileRaisesAndReleasesNothingItDidNotOpen) {
    const std::string dat = WriteBook(BibleBook(), Folder() + "book.dat");
    std::filesystem::remove(Folder() + "book.map");
    // Another reader's use of an unrelated map file must survive the failed open.
    auto other = Open(CommentaryBook(), "other");
    // The .dat file exists and only the .map file is gone, so Open fails partway. Afterwards the
    // use count of the .dat file must be 0, while the other reader's map keeps its count of 1; a
    // Close that released a file this reader did not get would disturb the second number.
    TBookReader reader;
    EXPECT_THROW(reader.Open(dat, FOpener, {}), EFileAccessError);
    reader.Close();
    EXPECT_EQ(FManager.UseCount(dat), 0);
    EXPECT_EQ(FManager.UseCount(Folder() + "other.map"), 1);
}

// This reader has had no book at all. One that was open before has a file name to return to, and
// NormalizeLocation opens it again. The refusal also covers calls that go through Dates().
TEST_F(BookReaderTest, ReadsOfAClosedReaderAreRefused) {
    TBookReader reader;
    EXPECT_THROW(reader.GetSectionCount(), EInternalException);
    EXPECT_THROW(reader.Dates().GetDateCount(), EInternalException);
}

struct TScanCase {
    TWriterVersion Version;
    bool Utf8;
    TBookType Type;
    TWordScanOptions Expected;  // without byte 0
};

TEST_F(BookReaderTest, ScanOptionsFollowTheWriterVersion) {
    const TScanCase cases[] = {
        {{4, 0, 0, 0}, false, TBookType::btBible, MakeScanOptions(0, 0, 0, 1)},
        {{4, 0, 0, 0}, true, TBookType::btLiterature, MakeScanOptions(0, 0, 1, 1)},
        {{3, 8, 4, 62}, false, TBookType::btBible, MakeScanOptions(0, 0, 0, 0)},
        {{3, 8, 4, 63}, false, TBookType::btBible, MakeScanOptions(0, 0, 0, 1)},
        {{3, 0, 5, 0}, false, TBookType::btBible, MakeScanOptions(0, 0, 0, 0)},
        // Older writers ask the word index, which has no apostrophe entry here.
        {{3, 0, 4, 9}, false, TBookType::btBible, MakeScanOptions(0, 0, 0, 0)},
    };
    for (const TScanCase& c : cases) {
        TBookDesc book = BibleBook();
        book.Version = c.Version;
        book.UTF8 = c.Utf8;
        book.BookType = c.Type;
        auto reader = Open(book);
        SCOPED_TRACE(std::to_string(c.Version.Major) + "." + std::to_string(c.Version.Minor) + "." +
                     std::to_string(c.Version.Release) + "." + std::to_string(c.Version.Build));
        // Byte 0 comes from different places: the reader's own scanner has 1 there for a Bible and
        // 0 for other books, while GetScanOptions takes it from its argument, here 7. The upper
        // bytes agree in both.
        const uint8_t bible = c.Type == TBookType::btBible ? 1 : 0;
        EXPECT_EQ(reader->WordScanner().Options(), c.Expected | bible);
        EXPECT_EQ(static_cast<TWordScanOptions>(reader->GetScanOptions(7)), c.Expected | 7);
    }
}

TEST_F(BookReaderTest, OldBooksTakeTheApostropheModeFromTheirWordIndex) {
    TBookDesc book = BibleBook();
    // This version is old enough that the reader has to consult the word index beside the book,
    // old.idx.
    book.Version = {3, 0, 4, 1};
    const TBookFiles files = BuildBookFiles(book);
    // The span looks into files.Dat without copying, so files must stay alive and unchanged while
    // the index is built and written. The index is given the header of the very book it belongs
    // to.
    const std::span<const uint8_t> header(reinterpret_cast<const uint8_t*>(files.Dat.data()),
                                          kBookFileHeaderSize);
    for (const bool withApostrophe : {true, false}) {
        WriteBookFiles(files, Folder() + "old.dat");
        TTextIndexCollection index(header, TIndexWordOrder::iwoBytes);
        index.SetPosition(1);
        index.AddWord("beginning", 0);
        // A lone apostrophe as an indexed word is the sign the reader looks for. It sets bits 8 to
        // 15 of the scan options to 1; an index without that entry gives 0.
        if (withApostrophe) index.AddWord("'", 1);
        WriteIndexFile(Folder() + "old.idx", index, header);
        TBookReader reader;
        reader.Open(Folder() + "old.dat", FOpener, {});
        EXPECT_EQ((reader.GetScanOptions(0) >> 8) & 0xFF, withApostrophe ? 1 : 0);
        reader.Close();
        EXPECT_EQ(FManager.OpenFileCount(), 0u) << "the index file was not released";
    }
    // Without an index the book still opens, apostrophes belonging to words.
    std::filesystem::remove(Folder() + "old.idx");
    {
        // The braces end this reader's life before old.idx is written again for the next check. A
        // missing index gives the value 1, the same as an index with the apostrophe entry.
        TBookReader reader;
        reader.Open(Folder() + "old.dat", FOpener, {});
        EXPECT_EQ((reader.GetScanOptions(0) >> 8) & 0xFF, 1);
    }
    // A damaged index is an error, not a guess.
    FDir.Write("old.idx", std::string(40, '\xFF'));
    TBookReader reader;
    EXPECT_THROW(reader.Open(Folder() + "old.dat", FOpener, {}), EBookReadError);
}

// Sections --------------------------------------------------------------------------------------

TEST_F(BookReaderTest, SectionsAndTheirPositions) {
    auto reader = Open(BibleBook());
    EXPECT_EQ(reader->GetSectionCount(), 8);
    EXPECT_EQ(reader->GetHeadSection(4), 0);
    EXPECT_EQ(reader->GetHeadSection(6), 5);
    // Position 8 leads to section 6, because section 5 is a head block and holds no units. A
    // position past the end, such as 500, gives the last section and no error.
    const std::pair<int32_t, int32_t> positionToSection[] = {{0, 1}, {1, 2}, {3, 2},  {4, 3},
                                                             {7, 4}, {8, 6}, {11, 7}, {500, 7}};
    for (const auto& [position, section] : positionToSection)
        EXPECT_EQ(reader->SectionFromPosition(position), section) << position;
    // Start and end are both inclusive: section 2 runs from unit 1 to unit 3. Section 0 is a head
    // block without units and section 8 is one past the last, so both are refused.
    EXPECT_EQ(reader->GetSectionStart(2), 1);
    EXPECT_EQ(reader->GetSectionEnd(2), 3);
    EXPECT_EQ(reader->GetSectionStart(6), 8);
    EXPECT_EQ(reader->GetSectionEnd(7), 11);
    EXPECT_THROW(reader->GetSectionStart(0), EInternalException);
    EXPECT_THROW(reader->GetSectionEnd(0), EInternalException);
    EXPECT_THROW(reader->GetSectionEnd(8), EInternalException);
}

TEST_F(BookReaderTest, StepSectionsSkipsHeadBlocks) {
    auto reader = Open(BibleBook());
    struct TStep {
        int32_t From, Count, To;
        bool Done;
    };
    // Head blocks do not count as steps: from 4 one step on gives 6, and from 7 three steps back
    // go by 6 and 4 to 3. A step that runs out returns false but still changes the section:
    // forward it stops at 7, backward at 0, a head block that GetPage would refuse. Callers
    // therefore have to look at the result before they use the section.
    const TStep steps[] = {
        {2, 0, 2, true},  {1, 1, 2, true},   {4, 1, 6, true},   {6, -1, 4, true},
        {7, 1, 7, false}, {1, -1, 0, false}, {1, 10, 7, false}, {7, -3, 3, true},
    };
    for (const TStep& s : steps) {
        int32_t section = s.From;
        EXPECT_EQ(reader->StepSections(section, s.Count), s.Done) << s.From << " by " << s.Count;
        EXPECT_EQ(section, s.To) << s.From << " by " << s.Count;
    }
}

// Pages -----------------------------------------------------------------------------------------

std::string BlockText(int32_t firstUnit, const std::vector<std::string>& html) {
    // Builds the body of an expected page: each unit's anchor and then its html, with unit numbers
    // running on from firstUnit.
    std::string text;
    for (size_t i = 0; i < html.size(); ++i)
        text += MatchAnchorTag(firstUnit + static_cast<int32_t>(i)) + html[i];
    return text;
}

TEST_F(BookReaderTest, BiblePageHasHeadBlockStylesAndAnchors) {
    auto reader = Open(BibleBook());
    std::string page;
    const int32_t length = reader->GetPage(3, page, "<meta name=\"x\">", "");
    const std::string url = FileURLOfFolder(Folder());
    // The whole page is compared, because the order matters. The base tag comes before the book's
    // own style sheet link, which is relative to it. The caller's head text follows the book's
    // second head, and the reader's rules for Jesus' words and Strong's numbers come last, so that
    // they can override the style sheets. With the default options both rules are there, one
    // forcing the plain text colour and one hiding the numbers.
    const std::string expected =
        "<html><head><meta charset=\"windows-1252\">\r\n"
        "<base href=\"" +
        url +
        "\">\r\n"
        "<link rel=\"stylesheet\" href=\"" +
        url +
        "Linked/verse.css\" type=\"text/css\">\r\n"
        "<style>.fsHide{display:none}</style>\r\n"
        "<title>Old Testament</title>\r\n"
        "<LINK REL=\"stylesheet\" HREF=\"book.css\" type=\"text/css\">\r\n"
        "<meta name=\"x\">"
        "<style> .JesusWords {color:windowtext ! important;} </style>\r\n"
        "<style>.fsstrongs{display:none ! important;}</style>\r\n"
        "</head>\r\n"
        "<body class=\"book\">" +
        BlockText(4, {"<p>Thus the heavens</p>", "<p>And on the seventh day</p>"}) +
        "\r\n</body></html>";
    EXPECT_EQ(page, expected);
    // The returned length is the page's size in bytes and has to match the string.
    EXPECT_EQ(length, static_cast<int32_t>(page.size()));

    // The second head block serves the sections behind it.
    reader->GetPage(7, page, "", "");
    EXPECT_THAT(page, HasSubstr("<title>New Testament</title>"));
    EXPECT_THAT(page, HasSubstr(MatchAnchorTag(10) + "<p>Surely I come quickly</p>"));
}

TEST_F(BookReaderTest, DisplayOptionsChangeThePageStyles) {
    auto reader = Open(BibleBook());
    const std::string url = FileURLOfFolder(Folder());
    reader->State().SetParagraphLayout(true);
    reader->State().SetShowStrongs(true);
    reader->State().SetColorJesusWords(true);
    // Absolute style sheet addresses are a setting of the reader itself, unlike the three options
    // before it, which belong to the state.
    reader->SetAbsoluteStylesheets(true);
    std::string page;
    reader->GetPage(2, page, "", "");
    EXPECT_THAT(page, HasSubstr("href=\"" + url + "Linked/paragraph.css\""));
    EXPECT_THAT(page, Not(HasSubstr("verse.css")));
    EXPECT_THAT(page, HasSubstr(".fsstrongs{color:green"));
    // The rule for JesusWords forces the ordinary text colour, so switching the colouring on means
    // leaving the rule out.
    EXPECT_THAT(page, Not(HasSubstr(".JesusWords")));
    // The book's own style sheet link, whatever the letter case of its tag.
    EXPECT_THAT(page, HasSubstr("HREF=\"" + url + "book.css\""));
    EXPECT_TRUE(reader->State().GetParagraphLayout());
    EXPECT_TRUE(reader->GetAbsoluteStylesheets());
}

TEST_F(BookReaderTest, StateIsSharedBetweenReadersButStyleSheetsAreNot) {
    auto state = std::make_shared<TBookReaderState>();
    const std::string dat = WriteBook(BibleBook(), Folder() + "book.dat");
    // Both readers get the same state object, so an option set through one is at once seen by the
    // other. SetAbsoluteStylesheets stays with the reader it was called on. Both also use the same
    // .dat file, which the manager then counts twice.
    TBookReader first(state), second(state);
    first.Open(dat, FOpener, {});
    second.Open(dat, FOpener, {});
    first.State().SetShowStrongs(true);
    first.SetAbsoluteStylesheets(true);
    EXPECT_TRUE(second.State().GetShowStrongs());
    EXPECT_FALSE(second.GetAbsoluteStylesheets());
    EXPECT_EQ(FManager.UseCount(dat), 2);
}

TEST_F(BookReaderTest, PagesOfEveryKindOfBook) {
    struct TKind {
        const char* Name;
        TBookDesc Book;
        int32_t Section;
        std::string Text;
    };
    const TKind kinds[] = {
        {"commentary", CommentaryBook(), 2,
         BlockText(1, {"<p>On the creation</p>", "<p>The days</p>"})},
        {"dictionary", LexiconBook(), 3, BlockText(2, {"<p><b>agape</b> love</p>"})},
        {"dated book", DevotionalBook(true), 3,
         BlockText(3, {"<p>Morning 1</p>", "<p>Evening 1</p>"})},
    };
    for (const TKind& k : kinds) {
        SCOPED_TRACE(k.Name);
        auto reader = Open(k.Book, k.Name);
        // Books other than Bibles always show Strong's numbers and get no layout style sheet.
        reader->State().SetShowStrongs(false);
        std::string page;
        reader->GetPage(k.Section, page, "", "");
        EXPECT_THAT(page, HasSubstr("<base href=\"" + FileURLOfFolder(Folder()) + "\">"));
        EXPECT_THAT(page, HasSubstr(".fsstrongs{color:green"));
        EXPECT_THAT(page, Not(HasSubstr("Linked/")));
        EXPECT_THAT(page,
                    HasSubstr("</head>\r\n<body class=\"book\">" + k.Text + "\r\n</body></html>"));
        // A result of 0 from rfind with start 0 means the page begins with this text; nothing may
        // be put in front of the book's head.
        EXPECT_EQ(page.rfind("<html><head>", 0), 0u);
    }
}

TEST_F(BookReaderTest, CompressedBookGivesTheSamePages) {
    TBookDesc book = BibleBook();
    auto stored = Open(book, "stored");
    book.Compressed = true;
    auto packed = Open(book, "packed");
    // Section 2 is asked for again after section 3, and 6 after 7, so a block unpacked for an
    // earlier page must not be served for another section.
    for (int32_t section : {2, 3, 2, 7, 6}) {
        std::string a, b;
        stored->GetPage(section, a, "", "");
        packed->GetPage(section, b, "", "");
        EXPECT_EQ(a, b) << section;
    }
}

TEST_F(BookReaderTest, PageOfAHeadBlockIsRefused) {
    auto reader = Open(BibleBook());
    std::string page;
    try {
        // Section 5 is the second head block. It has a section number like any other but no text,
        // so callers that count through sections have to skip it, as StepSections does.
        reader->GetPage(5, page, "", "");
        FAIL();
    } catch (const EInternalException& e) {
        EXPECT_THAT(e.what(), HasSubstr("A head block was requested for a BlockPage"));
        EXPECT_THAT(e.what(), HasSubstr("Readers"));
    }
}

TEST_F(BookReaderTest, FolderIsPercentEncodedInTheBaseTag) {
    // A bare "#" would start a fragment and a bare "%" an escape, so links relative to the base
    // tag would lead elsewhere. Slashes stay, and a missing closing slash is added. Non-ASCII
    // letters are encoded byte by byte, a relative folder is made absolute, and an empty folder
    // gives an empty text and not the root.
    EXPECT_EQ(FileURLOfFolder("/data/my books #1/\"x\"%/"),
              "file:///data/my%20books%20%231/%22x%22%25/");
    EXPECT_EQ(FileURLOfFolder("/data/caf\xC3\xA9"), "file:///data/caf%C3%A9/");
    EXPECT_EQ(FileURLOfFolder(""), "");
    const std::string relative = FileURLOfFolder("sub/");
    EXPECT_EQ(relative.rfind("file:///", 0), 0u);
    EXPECT_THAT(relative, ::testing::EndsWith("/sub/"));

    std::filesystem::create_directories(FDir.Path() / "my books #1");
    auto reader = Open(BibleBook(), "my books #1/bible");
    std::string page;
    reader->GetPage(2, page, "", "");
    EXPECT_THAT(page, HasSubstr("my%20books%20%231/\">"));
    // Only the address in the page is encoded; GetBaseFolder keeps the plain path that file calls
    // need.
    EXPECT_EQ(reader->GetBaseFolder(), Folder() + "my books #1/");
}

TEST_F(BookReaderTest, HitListSpanningTwoSectionsLeavesBothPagesUnmarked) {
    auto reader = Open(BibleBook());
    TOccurrenceList hits;
    // Unit 2 lies in section 2 and unit 5 in section 3. GetHitsText refuses such a list for a
    // whole page, but GetPage still delivers each page, with the style for hits and without any
    // mark.
    hits.AddOccurrence(2, 0, kOccHit);
    hits.AddOccurrence(5, 1, kOccHit);
    reader->SetHitList(&hits);
    ASSERT_NE(reader->GetHitList(), nullptr);
    for (int32_t section : {2, 3}) {
        std::string page;
        reader->GetPage(section, page, "", "");
        EXPECT_THAT(page, HasSubstr(".fsst {color:purple; font-weight:bold}</style>"));
        EXPECT_EQ(page.find("fssa"), std::string::npos);
    }
    // Setting an empty list clears the old one. GetHitList then gives null through the reader and
    // the state alike, so callers need to test for null and not for a count of 0.
    TOccurrenceList empty;
    reader->SetHitList(&empty);
    EXPECT_EQ(reader->GetHitList(), nullptr);
    EXPECT_EQ(reader->State().GetHitList(), nullptr);
}

TEST_F(BookReaderTest, PageHeadAndSizeHint) {
    auto reader = Open(BibleBook());
    const std::string head = reader->GetPageHead(2, "<x>", "onload=\"f()\"");
    EXPECT_THAT(head,
                ::testing::StartsWith("<html><head><meta charset=\"windows-1252\">\r\n<base"));
    // The head ends with the opened body tag, in which the caller's attribute follows the book's
    // own. GetPageHead writes no </head>; GetPage puts one in, as the complete Bible page above
    // shows.
    EXPECT_THAT(head, ::testing::EndsWith("<x><body class=\"book\" onload=\"f()\">\r\n"));
    EXPECT_THAT(head, Not(HasSubstr("</head>")));

    std::string page;
    const int32_t length = reader->GetPage(2, page, "<x>", "");
    const int32_t hint = reader->GetPageSize(2, "<x>", "");
    // Only a hint: the page may run a few bytes longer.
    EXPECT_NEAR(hint, length, 16);

    TOccurrenceList hits;
    hits.AddOccurrence(2, 0, kOccHit);
    reader->SetHitList(&hits);
    // With hits to mark, the size depends on the marks around them, and asking before the marks
    // are set throws. Once they are set the estimate exceeds the earlier one, even though this
    // call leaves out the extra "<x>".
    EXPECT_THROW(reader->GetPageSize(2, "", ""), EInternalException);
    reader->SetSearchTermHiLiteOn("<b>");
    reader->SetSearchTermHiLiteOff("</b>");
    EXPECT_GT(reader->GetPageSize(2, "", ""), hint);
}

TEST_F(BookReaderTest, HeadBlockWithoutBodyTagFailsThePageHead) {
    TBookDesc book = PlainBookWithoutBody();
    auto reader = Open(book);
    try {
        reader->GetPageHead(1, "", "");
        FAIL();
    } catch (const EInternalException& e) {
        // The number in the message is that of the head block, 0, and not of the requested
        // section, 1. The comparison takes the message's spelling as it is.
        EXPECT_THAT(e.what(), HasSubstr("Missing <body> tag in headbock:0"));
    }
}

// Verses and positions --------------------------------------------------------------------------

TEST_F(BookReaderTest, LocationToPositionInABible) {
    auto reader = Open(BibleBook());
    struct TCase {
        uint32_t Ref;
        bool Found;
        int32_t Position;
    };
    // The lookup is exact: a missing verse, chapter or book is not replaced by a neighbour. That
    // is the job of NormalizeLocation and FindVersePosition.
    const TCase cases[] = {
        {R(1, 1, 1), true, 1},                                // first verse
        {R(66, 22, 21), true, 11},                            // last verse
        {R(1, 2, 2), true, 5},      {R(1, 3, 1), false, -1},  // a missing chapter
        {R(3, 1, 1), false, -1},                              // a missing book
        {R(66, 22, 22), false, -1},
    };
    for (const TCase& c : cases) {
        // The start value 99 is no possible result, so the -1 of a failed lookup shows that the
        // position is written in that case too.
        int32_t position = 99;
        EXPECT_EQ(reader->LocationToPosition(c.Ref, position), c.Found) << c.Ref;
        EXPECT_EQ(position, c.Position) << c.Ref;
    }
}

TEST_F(BookReaderTest, NormalizeAndFindVersePosition) {
    auto reader = Open(BibleBook());
    struct TCase {
        uint32_t Ref;
        bool Moved;
        uint32_t Normal;
        int32_t Position;  // FindVersePosition
    };
    // NormalizeLocation moves a missing reference to a stored verse, across books if need be:
    // 3:1:1 becomes the last verse of book 2. FindVersePosition accepts a move only within the
    // same book, so it gives 7 for 1:9:1 but -1 for 3:1:1.
    const TCase cases[] = {
        {R(1, 1, 1), false, R(1, 1, 1), 1},
        {R(1, 2, 0), true, R(1, 2, 1), 4},   // verse 0 goes to the chapter's first verse
        {R(1, 3, 1), true, R(1, 2, 2), 5},   // a missing chapter: the verse before
        {R(1, 9, 1), true, R(1, 4, 2), 7},   // past the book's last chapter
        {R(3, 1, 1), true, R(2, 1, 2), -1},  // a missing book
        {R(70, 1, 1), true, R(66, 22, 21), -1},
    };
    for (const TCase& c : cases) {
        // The reference is changed in place, so each row works on a copy, and FindVersePosition
        // still gets the original.
        TVerseRef ref = c.Ref;
        EXPECT_EQ(reader->NormalizeLocation(ref), c.Moved) << c.Ref;
        EXPECT_EQ(ref, c.Normal) << c.Ref;
        EXPECT_EQ(reader->FindVersePosition(c.Ref), c.Position) << c.Ref;
    }
}

TEST_F(BookReaderTest, NormalizeLocationReopensAClosedReader) {
    auto reader = Open(BibleBook());
    // Close keeps the file name and the opener, so this call can open the book again by itself.
    // Other calls on a closed reader throw, and the reader stays open after this one.
    reader->Close();
    TVerseRef ref = R(1, 2, 0);
    EXPECT_TRUE(reader->NormalizeLocation(ref));
    EXPECT_EQ(ref, R(1, 2, 1));
    EXPECT_TRUE(reader->IsOpen());
}

TEST_F(BookReaderTest, VerseAtPositionZeroIsNotFound) {
    // The writer refuses such a book, so the verse is moved to unit 0 in the written bytes.
    TBookDesc book = BibleBook();
    TBookFiles files = BuildBookFiles(book);
    // The table starts with four bytes before its first entry, and byte 3 of that entry holds the
    // verse's unit. The assertion checks that it is 1 before it is overwritten, so a changed
    // layout stops the test here and does not damage some other field.
    const size_t firstVerse = files.MapSections[MapFormat::Verses] + 4;
    ASSERT_EQ(static_cast<uint8_t>(files.Map[firstVerse + 3]), 1);
    files.Map[firstVerse + 3] = 0;
    const std::string dat = WriteBookFiles(files, Folder() + "zero.dat");
    TBookReader reader;
    reader.Open(dat, FOpener, {});
    int32_t position = -1;
    // Position 0 counts as not found, but the value read is still handed back, so the position is
    // 0 here and not -1. The returned flag is the only sure sign.
    EXPECT_FALSE(reader.LocationToPosition(R(1, 1, 1), position));
    EXPECT_EQ(position, 0);

    book.HeadBlocks[0].Blocks[0].Units[0].Verses = {R(1, 1, 1)};
    EXPECT_THROW(BuildBookFiles(book), std::invalid_argument);
}

TEST_F(BookReaderTest, RangePositionsAcrossChapters) {
    auto reader = Open(BibleBook());
    // The result is added to what the vector already holds, so the 99 stays in front.
    std::vector<int32_t> positions = {99};
    EXPECT_TRUE(
        reader->GetRangePositions({{R(1, 1, 2), R(1, 4, 1)}, {R(1, 1, 3), 0}}, positions, false));
    EXPECT_THAT(positions, ElementsAre(99, 2, 3, 4, 5, 6));
    positions.clear();
    EXPECT_TRUE(reader->GetRangePositions({{R(1, 4, 2), R(66, 22, 20)}}, positions, false));
    EXPECT_THAT(positions, ElementsAre(7, 8, 9, 10));
    positions.clear();
    EXPECT_FALSE(reader->GetRangePositions({{R(1, 3, 1), R(1, 3, 40)}}, positions, false));
    EXPECT_TRUE(positions.empty());
    // A range counts as contained when any part of it is in the book: from 3:1 to 4:1 only 4:1
    // exists, and that is enough.
    EXPECT_TRUE(reader->ContainsRanges({{R(1, 3, 1), R(1, 4, 1)}}));
    EXPECT_FALSE(reader->ContainsRanges({{R(3, 1, 1), R(3, 27, 34)}}));
}

TEST_F(BookReaderTest, PositionToLocationAndVerseEnd) {
    auto reader = Open(BibleBook());
    int32_t position = 5;
    EXPECT_EQ(reader->PositionToLocation(position, false), (TVerseRange{R(1, 2, 2), 0}));
    EXPECT_EQ(position, 5);
    // With true, the position moves on to the next verse entry after the lookup, from 5 to 6, so a
    // caller can walk through the verses. After the last entry it becomes -1, which ends the walk.
    // With false it stays on the entry found.
    EXPECT_EQ(reader->PositionToLocation(position, true), (TVerseRange{R(1, 2, 2), 0}));
    EXPECT_EQ(position, 6);
    position = 11;
    reader->PositionToLocation(position, true);
    EXPECT_EQ(position, -1);

    EXPECT_EQ(reader->GetVerseEnd(1), 1);
    // The last verse of a section runs to the section's end.
    EXPECT_EQ(reader->GetVerseEnd(3), 3);
    EXPECT_EQ(reader->GetVerseEnd(11), 11);

    // Verse entries are counted from 0 and the title in unit 0 has none, so unit 5 is entry 4 in
    // this book.
    EXPECT_EQ(reader->GetVerseEntryIndex(5), 4);
    EXPECT_EQ(reader->GetVerseEntryLocation(4), R(1, 2, 2));
}

// A Bible of Count verses, 1:1 at position 1, fifty to a chapter.
TBookDesc VersesBook(int32_t count) {
    TBookDesc book = BibleBook();
    std::vector<TUnitDesc> units;
    for (int32_t k = 0; k < count; ++k)
        units.push_back(U("<p>verse</p>", {R(1, 1 + k / 50, 1 + k % 50)}));
    book.HeadBlocks[0].Blocks = {{{U("<h1>The Bible</h1>")}}, {units}};
    // Only the first head block is kept, so the book consists of a title and Genesis. Verse k,
    // counted from 0, is in unit k + 1; k = 50 is Genesis 2:1 in unit 51.
    book.HeadBlocks.resize(1);
    book.Strongs.clear();
    return book;
}

// A position index of many strides: every position, in any order and past both ends, finds
// the verse entry at or before it; also searched on or back from the stride of the lookup before.
TEST_F(BookReaderTest, PositionsFindTheirVerseAcrossALongPositionIndex) {
    constexpr int32_t kVerses = 150;
    auto reader = Open(VersesBook(kVerses));
    std::vector<int32_t> positions;
    for (int32_t p = 0; p <= kVerses + 5; ++p) positions.push_back(p);
    for (int32_t p = kVerses + 5; p >= 0; p -= 3) positions.push_back(p);
    for (int32_t p = 0; p <= kVerses + 5; p += 70) positions.push_back(p);
    // Back and forth by every distance, as the lookups of two merged lists ask.
    for (int32_t k = 0; k <= kVerses + 5; ++k) positions.push_back(k * 37 % (kVerses + 6));
    // UnitReference keeps its place in this variable from one call to the next. It is shared by
    // all lookups below, so each starts from wherever the one before it ended, and the answer must
    // not depend on that.
    size_t sample = 0;
    for (int32_t p : positions) {
        // Position 1 holds the first verse; before it the first entry answers, past the last
        // the last entry.
        const int32_t k = std::clamp(p, 1, kVerses) - 1;
        // PositionToLocation writes the position of the entry it found back into its argument, so
        // it gets a copy. For position 155, k is 149, the verse is 1:3:50 and the copy becomes
        // 150.
        int32_t unit = p;
        EXPECT_EQ(reader->PositionToLocation(unit, false).Start, R(1, 1 + k / 50, 1 + k % 50))
            << "position " << p;
        EXPECT_EQ(unit, k + 1) << "position " << p;
        EXPECT_EQ(reader->GetVerseEntryIndex(p), k) << "position " << p;
        EXPECT_EQ(reader->UnitReference(p, sample), R(1, 1 + k / 50, 1 + k % 50))
            << "position " << p;
    }
}

// Ascending positions mapped in one pass agree with a lookup of each: dense, with gaps, repeated,
// before the first entry and past the last, in a Bible with headings and in one of many strides.
TEST_F(BookReaderTest, PositionsMappedInOnePassAgreeWithALookupOfEach) {
    // Every fourth unit holds two verses: two entries share its position.
    TBookDesc shared = BibleBook();
    std::vector<TUnitDesc> units;
    // Unit k + 1 holds verse 1 + 2k, and for every fourth k also verse 2 + 2k: unit 5 has verses 9
    // and 10. The single lookup and the pass over the list have to pick the same one of the two
    // entries.
    for (int32_t k = 0; k < 60; ++k)
        units.push_back(k % 4 == 0 ? U("<p>two</p>", {R(1, 1, 1 + 2 * k), R(1, 1, 2 + 2 * k)})
                                   : U("<p>one</p>", {R(1, 1, 1 + 2 * k)}));
    shared.HeadBlocks[0].Blocks = {{{U("<h1>The Bible</h1>")}}, {units}};
    shared.HeadBlocks.resize(1);
    shared.Strongs.clear();
    for (const TBookDesc& book : {BibleBook(), VersesBook(150), shared}) {
        auto reader = Open(book);
        const int32_t last = reader->MapFile().TotalPositions() + 3;
        // The fixed lists cover an empty input, repeated positions with one before the first
        // verse, and a single position past the end of the book. The steps added below go from
        // every position to gaps of 70.
        std::vector<std::vector<int32_t>> lists = {{}, {0, 0, 1, 1}, {last}};
        for (const int32_t step : {1, 2, 7, 33, 70}) {
            lists.emplace_back();
            for (int32_t p = 0; p <= last; p += step) lists.back().push_back(p);
        }
        // One vector serves all lists, so PositionsToVerses has to replace its content; the size
        // check would fail if results were added to those of the list before.
        std::vector<TBookReader::TPositionVerse> verses;
        for (const auto& positions : lists) {
            reader->PositionsToVerses(positions, verses);
            ASSERT_EQ(verses.size(), positions.size());
            for (size_t k = 0; k < positions.size(); ++k) {
                int32_t unit = positions[k];
                const TVerseRef ref = reader->PositionToLocation(unit, false).Start;
                EXPECT_EQ(verses[k].Unit, unit) << "position " << positions[k];
                EXPECT_EQ(verses[k].Ref, ref) << "position " << positions[k];
                EXPECT_EQ(verses[k].Entry, reader->GetVerseEntryIndex(positions[k]))
                    << "position " << positions[k];
            }
        }
        // The pass only moves forward through the index, so descending positions are refused and
        // not answered wrongly. Equal neighbours are allowed, as the second list shows.
        EXPECT_THROW(reader->PositionsToVerses(std::vector<int32_t>{5, 4}, verses),
                     EInternalException);
    }
}

// A position-index entry that designates no verse entry fails each lookup that reaches it,
// also after lookups have kept its stride; the entries around it still answer.
TEST_F(BookReaderTest, ADamagedPositionIndexEntryFailsEveryLookupOfIt) {
    WriteBook(VersesBook(100), Folder() + "book.dat");
    std::ifstream in(Folder() + "book.map", std::ios::binary);
    std::string map((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Reads four bytes at any offset. Copying them avoids a misaligned access, and the value is
    // taken in the machine's own byte order.
    const auto u32 = [&map](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, map.data() + at, 4);
        return v;
    };
    // Verse 1:41 (position 41): its entry's offset is sent far past the verse table.
    const size_t table = u32(4 * MapFormat::PositionIndex) + MapFormat::CountSize;
    // The entry is found by the position it stores, since its number in the index need not be 41.
    // The loop has no end check, so the book must really have a verse at position 41.
    size_t entry = 0;
    while (u32(table + entry * MapFormat::PositionIndexEntrySize) != 41) ++entry;
    const uint32_t far = 0x7FFFFFF0;
    std::memcpy(map.data() + table + entry * MapFormat::PositionIndexEntrySize + 4, &far, 4);
    FDir.Write("book.map", map);
    auto reader = std::make_shared<TBookReader>();
    reader->Open(Folder() + "book.dat", FOpener, {});
    size_t sample = 0;
    // The second pass repeats the lookups after the first has filled what the reader keeps of the
    // index. Position 41 must fail again, and 40 and 42 beside it must still answer, so the
    // failure may not spread to its neighbours or be forgotten.
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t p : {38, 40, 41, 42, 45}) {
            if (p == 41) {
                EXPECT_THROW(reader->UnitReference(p, sample), EBookReadError);
                continue;
            }
            const int32_t k = p - 1;
            EXPECT_EQ(reader->UnitReference(p, sample), R(1, 1 + k / 50, 1 + k % 50))
                << "position " << p;
        }
    }
    std::vector<TBookReader::TPositionVerse> verses;
    EXPECT_THROW(reader->PositionsToVerses(std::vector<int32_t>{38, 41}, verses), EBookReadError);
    // The pass goes over the damaged entry on its way from 40 to 42 but does not need its verse,
    // so it succeeds. Only a list that asks for 41 itself throws.
    reader->PositionsToVerses(std::vector<int32_t>{38, 40, 42}, verses);
    EXPECT_EQ(verses.at(2).Ref, R(1, 1, 42));
}

// A commentary stores ranges and no single verse entries, so both calls throw here. They do not
// return -1, and callers have to check the kind of book beforehand.
TEST_F(BookReaderTest, VerseEntryLookupsAreForBiblesOnly) {
    auto reader = Open(CommentaryBook());
    try {
        reader->GetVerseEntryIndex(1);
        FAIL();
    } catch (const EInternalException& e) {
        EXPECT_THAT(e.what(), HasSubstr("GetContext() functions only good for bibles"));
    }
    EXPECT_THROW(reader->GetVerseEntryLocation(0), EInternalException);
}

TEST_F(BookReaderTest, ScrollRangeForEveryKind) {
    auto reader = Open(BibleBook());
    struct TCase {
        int32_t From, Kind;
        TVerseLocation Expected;
    };
    // The kinds come in pairs, even numbers going back or to the first and odd numbers forward or
    // to the last. Where nothing lies in that direction the result stays at the edge of the book
    // and is no error. From unit 10, kind 3 gives the last entry's position, 11, but the reference
    // 22:20 of the unit it started from, so the two values can belong to different verses.
    const TCase cases[] = {
        {9, 0, {1, R(1, 1, 1)}},                                // previous book
        {2, 0, {1, R(1, 1, 1)}},                                // no book before: the first entry
        {1, 1, {8, R(2, 1, 1)}},                                // next book
        {5, 2, {1, R(1, 1, 1)}},                                // previous chapter
        {2, 2, {1, R(1, 1, 1)}},      {2, 3, {4, R(1, 2, 1)}},  // next chapter
        {10, 3, {11, R(66, 22, 20)}},  // last chapter: last entry, current chapter
        {2, 4, {1, R(1, 1, 1)}},       // previous verse
        {1, 5, {2, R(1, 1, 2)}},       // next verse
        {7, 6, {1, R(1, 1, 1)}},       // first of the current book
        {1, 7, {7, R(1, 4, 2)}},       // last of the current book
        {3, 8, {1, R(1, 1, 1)}},       // first of the current chapter
        {1, 9, {3, R(1, 1, 3)}},       // last of the current chapter
        {10, 9, {11, R(66, 22, 21)}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(reader->GetScrollRange(c.From, c.Kind), c.Expected)
            << "from " << c.From << " kind " << c.Kind;
    try {
        reader->GetScrollRange(1, 10);
        FAIL();
    } catch (const EInternalException& e) {
        EXPECT_THAT(e.what(), HasSubstr("unsupported ScrollAmt: 10"));
    }
}

TEST_F(BookReaderTest, SectionRangesOfABible) {
    auto reader = Open(BibleBook());
    // A Bible gives each verse as a range of its own with the end 0, also when the verses follow
    // each other. Only a commentary's overlapping ranges are joined.
    EXPECT_THAT(reader->GetSectionRanges(3),
                ElementsAre(TVerseRange{R(1, 2, 1), 0}, TVerseRange{R(1, 2, 2), 0}));
    EXPECT_TRUE(reader->GetSectionRanges(1).empty());  // the title has no verse
}

TEST_F(BookReaderTest, CommentaryRanges) {
    auto reader = Open(CommentaryBook());
    struct TCase {
        uint32_t Ref;
        int32_t Position;
    };
    // A verse is found through the range that holds it: 1:8 lies in 1:6 to 2:3, which belongs to
    // unit 2. Both ends of a range count, as 2:3 and Exodus 1:10 show.
    const TCase cases[] = {
        {R(1, 1, 3), 1},  {R(1, 1, 8), 2},
        {R(1, 2, 3), 2},  {R(1, 3, 40), 3},  // a last verse of 0 reaches to the chapter's end
        {R(2, 1, 10), 4},
    };
    for (const TCase& c : cases) {
        int32_t position = -1;
        EXPECT_TRUE(reader->LocationToPosition(c.Ref, position)) << c.Ref;
        EXPECT_EQ(position, c.Position) << c.Ref;
    }
    TVerseRef ref = R(1, 1, 8);
    // For a commentary true does not mean that the reference was moved, as it does for a Bible:
    // 1:8 is kept and the result is still true.
    EXPECT_TRUE(reader->NormalizeLocation(ref));
    EXPECT_EQ(ref, R(1, 1, 8));  // inside a range: kept
    // 2:9 lies in the gap between 2:3 and 3:1 and moves forward to the start of the next range. In
    // a Bible a missing chapter leads back to the verse before.
    ref = R(1, 2, 9);
    EXPECT_TRUE(reader->NormalizeLocation(ref));
    EXPECT_EQ(ref, R(1, 3, 1));

    EXPECT_THAT(reader->GetSectionRanges(4), ElementsAre(TVerseRange{R(3, 1, 1), R(3, 1, 20)}));
    EXPECT_THAT(reader->GetSectionRanges(2), ElementsAre(TVerseRange{R(1, 1, 1), R(1, 1, 5)},
                                                         TVerseRange{R(1, 1, 6), R(1, 2, 3)}));
}

TEST_F(BookReaderTest, RangePositionsFindEveryRangeEntryThatOverlaps) {
    auto reader = Open(CommentaryBook());
    std::vector<int32_t> positions;
    EXPECT_TRUE(reader->GetRangePositions({{R(1, 1, 2), R(1, 3, 1)}}, positions, false));
    EXPECT_THAT(positions, ElementsAre(1, 2, 3));
    positions.clear();
    // A single shared verse is enough: 1:5 is the last verse of unit 1's range and 1:6 the first
    // of unit 2's, so both units are found.
    EXPECT_TRUE(reader->GetRangePositions({{R(1, 1, 5), R(1, 1, 6)}}, positions, false));
    EXPECT_THAT(positions, ElementsAre(1, 2));
    EXPECT_FALSE(reader->ContainsRanges({{R(1, 4, 1), R(1, 50, 26)}}));
}

TEST_F(BookReaderTest, VerseInsideAWholeChapterRangeFindsTheRange) {
    TBookDesc book = BibleBook();
    // Gen 1:3's unit also covers the rest of the chapter.
    book.HeadBlocks[0].Blocks[1].Units[2].Ranges = {{R(1, 1, 3), R(1, 1, 0)}};
    auto reader = Open(book);
    int32_t position = -1;
    // Verse 10 has no entry of its own and is found through the range that starts at 1:3. Verse 2
    // lies before that range and keeps its own unit, 2.
    EXPECT_TRUE(reader->LocationToPosition(R(1, 1, 10), position));
    EXPECT_EQ(position, 3);
    EXPECT_TRUE(reader->LocationToPosition(R(1, 1, 2), position));
    EXPECT_EQ(position, 2);
}

// Dates -----------------------------------------------------------------------------------------

TEST_F(BookReaderTest, FindDateWithoutYears) {
    auto reader = Open(DevotionalBook(false));
    ASSERT_EQ(reader->Dates().GetDateCount(), 3);
    struct TCase {
        int32_t Month, Day;
        int32_t Entry;
    };
    // A missing date goes to the next one in the list: January 15 to February 28, and February 29
    // to March 1. After the last entry the search stays there and does not go round to January.
    // The year 2024 is passed in and has no influence, since the entries carry none.
    const TCase cases[] = {{1, 1, 0}, {2, 29, 2}, {2, 28, 1}, {1, 15, 1}, {12, 31, 2}};
    for (const TCase& c : cases)
        EXPECT_EQ(reader->Dates().FindDate(c.Month, c.Day, 2024),
                  reader->Dates().GetDateEntry(c.Entry))
            << c.Month << "/" << c.Day;
    const TDateEntryRef march = reader->Dates().GetDateEntry(2);
    EXPECT_EQ(march.Month, 3);
    EXPECT_EQ(march.Day, 1);
    EXPECT_EQ(reader->Dates().GetDateYear(march), 0);
    // The position of an entry is that of its first reading. The year of an entry without one
    // reads as 0.
    EXPECT_EQ(reader->Dates().GetDatePosition(march), 5);
    EXPECT_THAT(reader->Dates().GetDateItems(march),
                ElementsAre(TDateItem{5, "Morning"}, TDateItem{6, ""}));
}

TEST_F(BookReaderTest, FindDateWithYears) {
    auto reader = Open(DevotionalBook(true));
    struct TCase {
        int32_t Month, Day, Year;
        int32_t Entry;
    };
    // The search goes by year first. February 1, 2026 moves on to March 1 of that year, and any
    // day of the missing 2025 goes to January 1, 2026. A date after the last entry gives the last
    // entry.
    const TCase cases[] = {
        {2, 29, 2024, 1},  // leap day present
        {1, 1, 2026, 2},   {2, 1, 2026, 3},
        {6, 1, 2025, 2},  // a year not in the table: the next year's first entry
        {12, 31, 2026, 3}, {1, 1, 2030, 3},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(reader->Dates().FindDate(c.Month, c.Day, c.Year),
                  reader->Dates().GetDateEntry(c.Entry))
            << c.Month << "/" << c.Day << "/" << c.Year;
    EXPECT_EQ(reader->Dates().GetDateYear(reader->Dates().GetDateEntry(1)), 2024);
    EXPECT_EQ(reader->Dates().GetDateYear(reader->Dates().GetDateEntry(3)), 2026);
}

TEST_F(BookReaderTest, DateOfPosition) {
    auto reader = Open(DevotionalBook(true));
    TDateItemComplete date;
    // Unit 4 is the second reading of February 29, so the entry is 1 and the item is the one with
    // the empty caption. A position before all readings, as with unit 0 below, gives the first
    // item of the first entry.
    ASSERT_TRUE(reader->Dates().GetDateOfPosition(4, date));
    EXPECT_EQ(date.Entry, reader->Dates().GetDateEntry(1));
    EXPECT_EQ(date.Item, (TDateItem{4, ""}));
    EXPECT_EQ(DateText(date.Entry, "Leap day"), "Feb 29 Leap day");
    ASSERT_TRUE(reader->Dates().GetDateOfPosition(7, date));
    EXPECT_EQ(date.Entry, reader->Dates().GetDateEntry(3));
    EXPECT_EQ(date.Item, (TDateItem{7, "Morning"}));
    // Before the first entry's text.
    ASSERT_TRUE(reader->Dates().GetDateOfPosition(0, date));
    EXPECT_EQ(date.Entry, reader->Dates().GetDateEntry(0));
    EXPECT_EQ(date.Item, (TDateItem{1, "Morning"}));
    // The entry's address lies within the reader's own file data. DateEntryOfAnotherBookIsRefused
    // uses the same check to tell a foreign entry, so an entry is only of use with the reader it
    // came from.
    EXPECT_TRUE(reader->ContainsPointer(date.Entry.Address));
}

TEST_F(BookReaderTest, PositionBetweenTwoItemsGivesTheEarlierItem) {
    TBookDesc book = DevotionalBook(false);
    // Unit 2 starts no reading of its own and counts as part of "First", which runs from unit 1
    // until the next reading begins.
    book.Dates[0].Items = {{1, "First"}, {4, "Second"}};
    auto reader = Open(book);
    TDateItemComplete date;
    ASSERT_TRUE(reader->Dates().GetDateOfPosition(2, date));
    EXPECT_EQ(date.Item.Caption, "First");
}

TEST_F(BookReaderTest, BookWithoutDatesAnswersNotFound) {
    auto reader = Open(BibleBook());
    EXPECT_EQ(reader->Dates().GetDateCount(), 0);
    // An open book without a date table gives a count of 0 and an entry that tests as false. Only
    // a closed reader throws, so callers need not ask for the kind of book first.
    EXPECT_FALSE(reader->Dates().FindDate(1, 1, 0));
    TDateItemComplete date;
    EXPECT_FALSE(reader->Dates().GetDateOfPosition(3, date));
}

TEST_F(BookReaderTest, DateEntryOfAnotherBookIsRefused) {
    auto dated = Open(DevotionalBook(false), "dated");
    auto other = Open(DevotionalBook(true), "other");
    // Both books are open, so this entry is valid in itself, only not for the reader named dated.
    // Reading items through it has to throw, and so does an entry without any address.
    const TDateEntryRef entry = other->Dates().GetDateEntry(0);
    EXPECT_FALSE(dated->ContainsPointer(entry.Address));
    EXPECT_THROW(dated->Dates().GetDateItems(entry), EInternalException);
    EXPECT_THROW(dated->Dates().GetDatePosition(TDateEntryRef{}), EInternalException);
}

// Strong's numbers, bookmarks and sync-word groups ----------------------------------------------

TEST_F(BookReaderTest, StrongsLookups) {
    auto reader = Open(BibleBook());
    EXPECT_EQ(reader->Strongs().GetStrongsCount(), 7);
    struct TCase {
        const char* Number;
        std::vector<int32_t> Positions;
    };
    // A number without a suffix finds all its forms; with a suffix it finds that form and the
    // later ones, so G25a leaves out unit 1 and G25c finds nothing. An unknown letter such as X
    // gives an empty result and no error.
    const std::vector<TCase> cases = {
        {"G25", {1, 2, 3}},                                     // the number and its suffixed forms
        {"g25", {1, 2, 3}}, {"G25a", {2, 3}},                   // the suffix and every later one
        {"G25b", {3}},      {"G25c", {}},     {"G26", {4, 5}},  // only suffixed forms stored
        {"G26a", {4, 5}},   {"H25", {6}},                       // Hebrew kept apart from Greek
        {"H7225", {1}},     {"G27", {}},      {"X25", {}},
    };
    for (const TCase& c : cases) {
        std::vector<int32_t> positions;
        EXPECT_EQ(reader->Strongs().FindStrongsPositions(c.Number, positions), !c.Positions.empty())
            << c.Number;
        EXPECT_EQ(positions, c.Positions) << c.Number;
    }
    // Found positions are added behind those already in the vector, so a caller who reuses one has
    // to clear it first.
    std::vector<int32_t> positions = {0};
    EXPECT_TRUE(reader->Strongs().FindStrongsPositions("G25b", positions));
    EXPECT_THAT(positions, ElementsAre(0, 3));

    auto plain = Open(CommentaryBook(), "plain");
    EXPECT_EQ(plain->Strongs().GetStrongsCount(), 0);
    EXPECT_FALSE(plain->Strongs().FindStrongsPositions("G25", positions));
    EXPECT_TRUE(plain->Strongs().GetSectionStrongs(1).empty());
}

TEST_F(BookReaderTest, SectionStrongsOfALexicon) {
    auto reader = Open(LexiconBook());
    // The argument is a position and not a section number: 2 is the unit of agape, which lies in
    // section 3.
    const TStrongsSectionArray numbers = reader->Strongs().GetSectionStrongs(2);
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0].Number, 26);
    EXPECT_EQ(numbers[0].Position, 2u);
    EXPECT_EQ(reader->Strongs().GetSectionStrongs(1)[0].Number, 25);
    // The title's section has no tag of its own; the next tag lies in another section.
    EXPECT_TRUE(reader->Strongs().GetSectionStrongs(0).empty());
}

TEST_F(BookReaderTest, SectionStrongsOfATaggedBible) {
    auto reader = Open(BibleBook());
    std::vector<int16_t> numbers;
    for (const TStrongsNumber& n : reader->Strongs().GetSectionStrongs(1))
        numbers.push_back(n.Number);
    // The key position 1 carries two tags.
    EXPECT_THAT(numbers, ::testing::UnorderedElementsAre(25, static_cast<int16_t>(~7225)));
}

TEST_F(BookReaderTest, BookmarksIgnoreLetterCase) {
    auto reader = Open(LexiconBook());
    EXPECT_EQ(reader->GetBookmarkPosition("alpha"), 1);  // the first of the equal names
    EXPECT_EQ(reader->GetBookmarkPosition("BETA"), 2);
    EXPECT_EQ(reader->GetBookmarkPosition("Zeta"), 2);
    // One missing name falls between the stored names and the other after the last, so both ways
    // for the search to end without a match give -1. A book without bookmarks gives -1 as well.
    EXPECT_EQ(reader->GetBookmarkPosition("gamma"), -1);
    EXPECT_EQ(reader->GetBookmarkPosition("zz"), -1);
    auto plain = Open(BibleBook(), "plain");
    EXPECT_EQ(plain->GetBookmarkPosition("alpha"), -1);
}

// Group names are code-page text in every book, also in one whose text is UTF-8.
TEST_F(BookReaderTest, SyncWordGroupNamesAreCodePageText) {
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8);
        TBookDesc book = LexiconBook();
        book.UTF8 = utf8;
        auto reader = Open(book, utf8 ? "utf8" : "ansi");
        ASSERT_EQ(reader->GetSyncWordGroupCount(), 1);
        const TSyncWordGroupData group = reader->GetSyncWordGroup(0);
        // The stored byte \xE9 comes back as the two bytes \xC3\xA9. Decoding it as UTF-8 in the
        // second round would fail, because \xE9 followed by "e" is no valid sequence.
        EXPECT_EQ(group.Name,
                  "Gr\xC3\xA9"
                  "ek");
        EXPECT_EQ(group.First, 0u);
        EXPECT_EQ(group.Last, 1u);
        EXPECT_EQ(reader->GetMainTopics()->GetGroupName(0), group.Name);
    }
    auto plain = Open(BibleBook(), "plain");
    EXPECT_EQ(plain->GetSyncWordGroupCount(), 0);
}

// The state -------------------------------------------------------------------------------------

TEST(BookReaderState, HighlightColoursBecomeColourTexts) {
    TBookReaderState state;
    // Only the low 24 bits count, written as six lower-case digits with leading zeros: 0x12000001
    // loses its top byte and becomes #000001.
    const uint32_t colors[] = {0xFF0000, 0x00A0B0, 0x12000001};
    state.SetHighlightColors(colors);
    EXPECT_THAT(state.GetHighlightColors(), ElementsAre("#ff0000", "#00a0b0", "#000001"));
}

TEST(BookReaderState, HitListIsCopiedAndEmptyClears) {
    TBookReaderState state;
    TOccurrenceList hits({3, 4});
    hits.AddOccurrence(7, 2, kOccHit);
    state.SetHitList(&hits);
    // The state has its own copy, so emptying the caller's list does not touch it; the count stays
    // 1 and the book id stays with it. Handing over the same list again, now empty, clears the
    // state just as a null pointer does.
    hits.Clear();
    ASSERT_NE(state.GetHitList(), nullptr);
    EXPECT_EQ(state.GetHitList()->Count(), 1);
    EXPECT_EQ(state.GetHitList()->BookID(), (TBookID{3, 4}));
    state.SetHitList(&hits);
    EXPECT_EQ(state.GetHitList(), nullptr);
    state.SetHitList(nullptr);
    EXPECT_EQ(state.GetHitList(), nullptr);
}

TEST(BookReaderState, SearchTermsAreOnePerLine) {
    TBookReader reader;
    // Both kinds of line end separate terms, and no \r may stay on a term. The line end after the
    // last term adds no empty one. The reader has no book open, so terms and marks can be set
    // before Open.
    reader.SetSearchTerms("love\r\n<G25>\nfaith\r\n");
    EXPECT_THAT(reader.SearchTerms(), ElementsAre("love", "<G25>", "faith"));
    reader.SetSearchTermHiLiteOn("<b>");
    EXPECT_EQ(reader.State().GetSearchTermHiLiteOn(), "<b>");
    EXPECT_EQ(reader.GetSearchTermHiLiteOn(), "<b>");
}

}  // namespace
}  // namespace orinthe
