/*
 * Writes cross-reference files into a temporary folder, opens them with TXRFReader through one
 * shared file manager and checks the items that come back for a verse. Most files are built by a
 * fixture that sets verse ranges, places and texts directly; one comes from the document
 * compiler's own collection, so reader and writer are also held to the same layout. What a reader
 * learns about an old file's text encoding outlives that reader, so the cache is cleared around
 * each test. Other tests feed damaged, cut, empty and missing files and check both the kind of
 * failure and that the manager holds no file afterwards.
 */
#include "engine/Documents/XRef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Books/ByteViews.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Books/MMFTypes.h"
#include "engine/Documents/CompilerClasses.h"
#include "engine/Documents/XRefTypes.h"
#include "engine/IndexFixtures.h"
#include "engine/XRefFixtures.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Scripture/BibleUtils.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::TXRefFixture;

// The encoding cache is shared by all readers in the process. Clearing it before and after each
// test keeps an answer found for one test's file from deciding how a later test reads its own.
class XRefReaderTest : public ::testing::Test {
  protected:
    void SetUp() override { ClearXRefEncodingCache(); }
    void TearDown() override { ClearXRefEncodingCache(); }

    // Writes the ".xrf" file and returns its full name.
    std::string WriteXRef(const std::string& name, const TXRefFixture& fixture) {
        return FDir.Write(name, test::XRefFileBytes(fixture));
    }
    // Produces just an index header followed by sixteen zero bytes, with no real book contents.
    // That is enough where the reader only needs the UTF-8 flag of the book file beside the ".xrf"
    // file.
    void WriteDat(const std::string& name, bool utf8Flag) {
        const auto header = test::MakeIndexHeader(12, 7, 0, {4, 0, 0, 0}, utf8Flag);
        FDir.Write(name, std::string(header.begin(), header.end()) + std::string(16, '\0'));
    }
    // The items of the verse as Start, Stop and text.
    std::vector<TXRefItemW> Items(const std::string& xrefName, TVerseRef verse) {
        // A new reader is made for each call, so whatever carries over between two calls on the
        // same file comes from the encoding cache or the file manager and not from the reader.
        TXRFReader reader;
        EXPECT_TRUE(reader.Open(xrefName, NewFileOpener(FManager)));
        IXRefListPtr list;
        const int32_t count = reader.GetXRefs(list, verse);
        std::vector<TXRefItemW> result;
        // A verse without references must leave the list pointer null and not give an empty list,
        // so a caller has to test the count or the pointer before using the list.
        if (count == 0) {
            EXPECT_EQ(list, nullptr);
            return result;
        }
        EXPECT_EQ(list->GetCount(), count);
        for (int32_t i = 0; i < count; ++i) result.push_back(list->GetItem(i));
        return result;
    }

    // Members are destroyed in reverse order, so the file manager goes before the folder that
    // holds its files. Keep the folder declared first.
    test::TTempDir FDir;
    TFileManager FManager;
};

// John 3 with ranges that interleave: 3:14-17, 3:16, 3:16-18, 3:17.
TXRefFixture JohnThree() {
    // Records are added neither in verse order nor in place order, so a correct result can't come
    // from the order of the calls. Places 40 and 50 carry the same text, which shows that an equal
    // text does not merge two items.
    TXRefFixture f;
    f.Add(43, 3, 16, 18, 30, 3, "Sermon - Love");
    f.Add(43, 3, 17, 17, 10, 1, "Sermon - Intro");
    f.Add(43, 3, 14, 17, 20, 2, "Sermon - Serpent");
    f.Add(43, 3, 16, 16, 40, 4, "Sermon - End");
    f.Add(43, 3, 17, 17, 50, 5, "Sermon - End");
    f.Add(43, 4, 1, 2, 60, 6, "Later");
    f.Add(1, 1, 1, 1, 70, 7, "Genesis");
    return f;
}

TEST_F(XRefReaderTest, CollectsEveryRecordOfTheChapterThatHoldsTheVerseSortedByPlace) {
    const std::string book = WriteXRef("Book.xrf", JohnThree());
    struct Case {
        TVerseRef Verse;
        std::vector<int32_t> Places;
    };
    // For 3:17 the ranges 3:16-18, 3:17, 3:14-17 and 3:17 cover the verse, with places 30, 10, 20
    // and 50, so the sorted answer is 10, 20, 30, 50. Verses 13 and 19 lie one step outside the
    // ranges, and the other chapters and books show that a verse number alone is not enough to
    // match.
    const std::vector<Case> cases = {
        {MakeVerseRef(43, 3, 17), {10, 20, 30, 50}},  // 3:14-17 lies outside the 3:16-18 run
        {MakeVerseRef(43, 3, 16), {20, 30, 40}},
        {MakeVerseRef(43, 3, 14), {20}},
        {MakeVerseRef(43, 3, 18), {30}},
        {MakeVerseRef(43, 3, 19), {}},
        {MakeVerseRef(43, 3, 13), {}},
        {MakeVerseRef(43, 4, 2), {60}},
        {MakeVerseRef(43, 2, 17), {}},
        {MakeVerseRef(43, 5, 1), {}},
        {MakeVerseRef(1, 1, 1), {70}},
        {MakeVerseRef(2, 1, 1), {}},
    };
    // The places are compared as a sequence, so a wrong order fails just as a missing item does.
    for (const Case& c : cases) {
        std::vector<int32_t> places;
        for (const TXRefItemW& item : Items(book, c.Verse)) places.push_back(item.Start);
        EXPECT_EQ(places, c.Places) << VerseRefToText(c.Verse, 0, false);
    }
    // The loop above looks at the start places alone; here the stop and the text are checked at
    // both ends of the sorted list.
    const auto items = Items(book, MakeVerseRef(43, 3, 17));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], (TXRefItemW{10, 1, "Sermon - Intro"}));
    EXPECT_EQ(items[3], (TXRefItemW{50, 5, "Sermon - End"}));
}

// A reference belongs to the contents entry added last before it: Start is that entry's position,
// Stop is the reference's own place, and the text joins the captions from the top level down.
// Place 10 under "Love" at position 2 therefore reads back as {2, 10, "Sermon - Love"}.
TEST_F(XRefReaderTest, ReadsWhatTheDocumentCompilerWrites) {
    TTOCCollection collection(MakeBookFileHeader(TBookID{-1, 3}, 7));
    collection.AddTOCEntry(1, 1, 0, "", "Sermon");
    collection.AddTOCEntry(2, 2, 0, "", "Love");
    collection.AddReference({MakeVerseRef(43, 3, 16), 0}, 10);
    collection.AddReference({MakeVerseRef(43, 3, 16), MakeVerseRef(43, 3, 18)}, 11);
    collection.AddTOCEntry(3, 2, 0, "", "Light");
    // This range crosses a chapter end, so it must be found at 3:36, the last verse of John 3, and
    // at 4:2, but no longer at 4:3.
    collection.AddReference({MakeVerseRef(43, 3, 14), MakeVerseRef(43, 4, 2)}, 12);
    // Verse 0 of a chapter is found under verse 1 and not under verse 2.
    collection.AddReference({MakeVerseRef(1, 1, 0), 0}, 13);
    const std::string xref = FDir.Folder() + "Sermon.htm.xrf";
    WriteXRefFile(xref, collection);

    struct Case {
        TVerseRef Verse;
        std::vector<TXRefItemW> Items;
    };
    const TXRefItemW love16{2, 10, "Sermon - Love"}, love18{2, 11, "Sermon - Love"},
        light{3, 12, "Sermon - Light"}, genesis{3, 13, "Sermon - Light"};
    for (const Case& c : std::vector<Case>{
             {MakeVerseRef(43, 3, 16), {love16, love18, light}},
             {MakeVerseRef(43, 3, 17), {love18, light}},
             {MakeVerseRef(43, 3, 36), {light}},
             {MakeVerseRef(43, 4, 2), {light}},
             {MakeVerseRef(43, 4, 3), {}},
             {MakeVerseRef(1, 1, 1), {genesis}},
             {MakeVerseRef(1, 1, 2), {}},
         })
        EXPECT_EQ(Items(xref, c.Verse), c.Items) << VerseRefToText(c.Verse, 0, false);
}

// All three items start at place 5 and differ in their stops. They must come back as 1, 2, 3, so
// sorting by place has to be stable and must not drop equal keys.
TEST_F(XRefReaderTest, EqualPlacesAreAllKeptInFileOrder) {
    TXRefFixture f;
    f.Add(43, 3, 16, 16, 5, 1, "A");
    f.Add(43, 3, 16, 16, 5, 2, "A");
    f.Add(43, 3, 16, 18, 5, 3, "A");
    const auto items = Items(WriteXRef("Book.xrf", f), MakeVerseRef(43, 3, 16));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Stop, 1);
    EXPECT_EQ(items[1].Stop, 2);
    EXPECT_EQ(items[2].Stop, 3);
}

TEST_F(XRefReaderTest, EncodingOfTheFileDecidesForNewFormatFiles) {
    // A UTF-8 book file beside it is not looked at.
    WriteDat("Book.dat", true);
    // The single byte 0xE9 is e acute in Windows-1252 and is not valid UTF-8 by itself, so the
    // right text shows that the flag in Book.dat was ignored.
    TXRefFixture ansi;
    ansi.Add(43, 3, 16, 16, 1, 1, "Caf\xE9");
    EXPECT_EQ(Items(WriteXRef("Book.xrf", ansi), MakeVerseRef(43, 3, 16))[0].Text, "Caf\u00E9");

    // The Hebrew letter U+05D0 has no place in Windows-1252, so it survives only if the text is
    // read as UTF-8.
    TXRefFixture utf8;
    utf8.Encoding = 2;
    utf8.Add(43, 3, 16, 16, 1, 1, "Caf\u00E9 \u05D0");
    EXPECT_EQ(Items(WriteXRef("Other.xrf", utf8), MakeVerseRef(43, 3, 16))[0].Text,
              "Caf\u00E9 \u05D0");
}

// The bytes C3 A9 are one letter, e acute, as UTF-8 but two characters, U+00C3 and U+00A9, as
// Windows-1252. The same record therefore shows which reading was chosen; without a book file the
// 8-bit one is taken.
TEST_F(XRefReaderTest, OldFormatFilesTakeTheirEncodingFromTheBookFile) {
    TXRefFixture f;
    f.Version = 1;
    f.Encoding = 2;  // not believed in an old file
    f.Add(43, 3, 16, 16, 1, 1, "Caf\xC3\xA9");

    WriteDat("Utf.dat", true);
    EXPECT_EQ(Items(WriteXRef("Utf.xrf", f), MakeVerseRef(43, 3, 16))[0].Text, "Caf\u00E9");
    WriteDat("Ansi.dat", false);
    EXPECT_EQ(Items(WriteXRef("Ansi.xrf", f), MakeVerseRef(43, 3, 16))[0].Text, "Caf\u00C3\u00A9");
    EXPECT_EQ(Items(WriteXRef("NoDat.xrf", f), MakeVerseRef(43, 3, 16))[0].Text, "Caf\u00C3\u00A9");
}

TEST_F(XRefReaderTest, TwoListsOverOneOldFormatFileReadTheBookFileOnce) {
    TXRefFixture f;
    f.Version = 0;
    f.Add(43, 3, 16, 16, 1, 1, "Caf\xC3\xA9");
    const std::string book = WriteXRef("Book.xrf", f);
    WriteDat("Book.dat", true);
    EXPECT_EQ(Items(book, MakeVerseRef(43, 3, 16))[0].Text, "Caf\u00E9");
    // The answer is settled: a changed book file is not read again.
    WriteDat("Book.dat", false);
    EXPECT_EQ(Items(book, MakeVerseRef(43, 3, 16))[0].Text, "Caf\u00E9");
    // Only after the cache is emptied does the reader look at the rewritten book file, whose flag
    // is now off, and the text turns into its 8-bit reading.
    ClearXRefEncodingCache();
    EXPECT_EQ(Items(book, MakeVerseRef(43, 3, 16))[0].Text, "Caf\u00C3\u00A9");
}

// A missing file is an ordinary result: Open returns false without raising, and a lookup on the
// closed reader gives 0 and no list.
TEST_F(XRefReaderTest, MissingFileOpensNothing) {
    TXRFReader reader;
    EXPECT_FALSE(reader.Open(FDir.Folder() + "Nothing.xrf", NewFileOpener(FManager)));
    EXPECT_FALSE(reader.IsOpen());
    IXRefListPtr list;
    EXPECT_EQ(reader.GetXRefs(list, MakeVerseRef(43, 3, 16)), 0);
    EXPECT_EQ(list, nullptr);
}

TEST_F(XRefReaderTest, ClosingReleasesTheFile) {
    const std::string xref = WriteXRef("Book.xrf", JohnThree());
    const std::string book = xref;
    TXRFReader reader;
    ASSERT_TRUE(reader.Open(book, NewFileOpener(FManager)));
    EXPECT_EQ(FManager.UseCount(xref), 1);
    reader.Close();
    // The use count falls to zero on Close, and the block below expects the same from the
    // destructor alone.
    EXPECT_EQ(FManager.UseCount(xref), 0);
    {
        TXRFReader scoped;
        ASSERT_TRUE(scoped.Open(book, NewFileOpener(FManager)));
    }
    EXPECT_EQ(FManager.OpenFileCount(), 0u);
}

// Unlike a missing file, an existing file without contents raises an error. Its message names the
// full path and separates the two sentences with a carriage return, and the file must already be
// released when the error arrives.
TEST_F(XRefReaderTest, EmptyFileRaisesTheUpdateMessageAndStaysClosed) {
    FDir.Write("Book.xrf", "");
    TXRFReader reader;
    try {
        reader.Open(FDir.Folder() + "Book.xrf", NewFileOpener(FManager));
        FAIL() << "no error";
    } catch (const EBookReadError& e) {
        EXPECT_EQ(std::string(e.what()), "Cross References could not read " + FDir.Folder() +
                                             "Book.xrf\rUpdate the associated book in the "
                                             "Library to correct this.");
    }
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(FManager.OpenFileCount(), 0u);
}

// The verse table has 84 books, so book 85 is the first one past it. The error differs from
// EBookReadError because the caller's verse is at fault and not the file.
TEST_F(XRefReaderTest, VerseOutsideTheBibleIsAnInternalError) {
    const std::string book = WriteXRef("Book.xrf", JohnThree());
    TXRFReader reader;
    ASSERT_TRUE(reader.Open(book, NewFileOpener(FManager)));
    IXRefListPtr list;
    EXPECT_THROW(reader.GetXRefs(list, MakeVerseRef(85, 1, 1)), EInternalException);
    EXPECT_THROW(reader.GetXRefs(list, 0), EInternalException);
}

// Patches a little-endian u32 into the file bytes.
void PutU32At(std::string& bytes, size_t at, uint32_t v) {
    // Stores the low byte first, so 0x10000000 becomes 00 00 00 10. There is no bounds check: the
    // four bytes from the given offset must already exist.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

TEST_F(XRefReaderTest, DamagedValuesRaiseABookReadErrorNamingTheFile) {
    TXRefFixture f;
    f.Add(43, 3, 16, 16, 1, 1, "Path");
    const std::string good = test::XRefFileBytes(f);
    // Offsets follow the writer's layout: 12 bytes of section table and 20 of header put the verse
    // section at 32. Its table has 84 books of 8 bytes, 672 in all; John, book 43, is at index 42,
    // and the single 11-byte verse record follows the table at 704. The entries begin at 715.
    const size_t section1 = 32;
    const size_t john = section1 + 8 * 42;
    const size_t record = section1 + 672;
    const size_t section2 = record + 11;
    struct Case {
        const char* Name;
        std::string Bytes;
    };
    std::vector<Case> cases;
    // Each case changes one value in a new copy of the good file, so a failure points to the check
    // for that value.
    auto patched = [&](const char* name, size_t at, uint32_t v) {
        std::string b = good;
        PutU32At(b, at, v);
        cases.push_back({name, b});
    };
    patched("verse section past the end", 4, 0xFFFFFF00u);
    patched("entry section past the end", 8, 0x7FFFFFFFu);
    patched("first record past the end", john, 0x10000000u);
    patched("record count past the end", john + 4, 0x20000000u);
    patched("entry offset past the end", record + 3, 0xFFFFFFF0u);
    patched("entry count past the end", record + 7, 0x40000000u);
    patched("place offset past the end", section2, 0x00FFFFFFu);
    cases.push_back({"path without its zero", good.substr(0, good.size() - 1)});

    for (const Case& c : cases) {
        FDir.Write("Bad.xrf", c.Bytes);
        TXRFReader reader;
        // Opening has to succeed even for these files: the damage is found during the lookup, and
        // the list must still be null after the error.
        ASSERT_TRUE(reader.Open(FDir.Folder() + "Bad.xrf", NewFileOpener(FManager))) << c.Name;
        IXRefListPtr list;
        try {
            reader.GetXRefs(list, MakeVerseRef(43, 3, 16));
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const EBookReadError& e) {
            EXPECT_NE(std::string(e.what()).find("Bad.xrf"), std::string::npos) << c.Name;
        }
        EXPECT_EQ(list, nullptr);
    }
}

TEST_F(XRefReaderTest, EveryCutOfAFileReadsOrFailsCleanly) {
    const std::string good = test::XRefFileBytes(JohnThree());
    // Every length through the section table and the header, then a spread of the rest.
    for (size_t length = 0; length < good.size(); length += length < 40 ? 1 : 7) {
        FDir.Write("Cut.xrf", good.substr(0, length));
        TXRFReader reader;
        try {
            if (!reader.Open(FDir.Folder() + "Cut.xrf", NewFileOpener(FManager))) continue;
            IXRefListPtr list;
            for (TVerseRef v : {MakeVerseRef(43, 3, 17), MakeVerseRef(1, 1, 1)}) {
                const int32_t n = reader.GetXRefs(list, v);
                for (int32_t i = 0; i < n; ++i) list->GetItem(i);
            }
        } catch (const EBookReadError&) {
        }
    }
    EXPECT_EQ(FManager.OpenFileCount(), 0u);
}

TEST(XRefList, WrapsItemsMadeElsewhere) {
    // The bytes 0x93 and 0x94 are the curly quotes of Windows-1252 and come out as U+201C and
    // U+201D, while plain ASCII passes unchanged. 0x2B0310 packs book 43, chapter 3, verse 16 into
    // one byte each.
    TXRefList list({{0, 0, "Heading \x93quoted\x94"}, {0x2B0310, 0x2B0310, "Jn 3:16"}}, "", false);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItem(0).Text, "Heading \u201Cquoted\u201D");
    EXPECT_EQ(list.GetItem(1), (TXRefItemW{0x2B0310, 0x2B0310, "Jn 3:16"}));
    EXPECT_THROW(list.GetItem(2), EInternalException);
    EXPECT_THROW(list.GetItem(-1), EInternalException);
}

}  // namespace
}  // namespace orinthe
