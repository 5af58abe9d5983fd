// Tests of the document compiler: the rewritten bytes of small documents, the links counted, the
// word index read back with the index reader and the document reader, the ".xrf" read back, and
// the care taken of the user's file (read-only, temporary files, bytes after a zero byte).
#include "engine/Documents/DocCompiler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Books/FileOpeners.h"
#include "engine/Books/FileTypes.h"
#include "engine/Books/MMFTypes.h"
#include "engine/Documents/DocReaders.h"
#include "engine/Documents/NoteFiles.h"
#include "engine/Documents/XRefTypes.h"
#include "engine/Index/IDXTypes.h"
#include "engine/Index/ReadIdx.h"
#include "engine/Search/Queries.h"
#include "engine/UserPrompts.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Scripture/BibleUtils.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;

const TVerseRef kJohn316 = MakeVerseRef(43, 3, 16);
const TVerseRef kRom828 = MakeVerseRef(45, 8, 28);

// Builds the markup expected for a compiled reference. The ids count up from 0 through the
// document, so a test passes the index of the link among those the compiler makes; a stop of 0
// means a single verse.
std::string Link(std::string_view text, TVerseRef start, int id, TVerseRef stop = 0) {
    return BuildScriptureAnchor(text, {start, stop}, "fsxf" + std::to_string(id));
}

// Wraps a body in the smallest whole document. The title stands outside the body and adds no word
// to the index, so the first word of the body is word 0 of position 0 as long as no block tag
// comes before it.
std::string Page(const std::string& body) {
    return "<html><head><title>T</title></head><body>" + body + "</body></html>";
}

// One verse record of an ".xrf" file with its entries' places, values and path texts.
struct TReadRecord {
    // The book is not taken from the record itself but from the slot through which the record was
    // reached.
    int32_t Book;
    TXRefVerseRecord Record;
    std::vector<std::pair<int32_t, uint32_t>> Entries;
    // Runs parallel to Entries: Paths[i] is the text stored behind the position in Entries[i].
    std::vector<std::string> Paths;
};

struct TReadXRef {
    TXRefHeaderRecord Header;
    std::vector<TReadRecord> Records;
};

// Reads four bytes, low byte first. The casts to uint8_t keep bytes above 7F from being
// sign-extended, and the top byte is widened before the shift because shifting it as an int could
// overflow. A read past the end throws through at(), which fails the test instead of reading stray
// memory.
uint32_t U32(const std::string& bytes, size_t at) {
    return static_cast<uint8_t>(bytes.at(at)) | (static_cast<uint8_t>(bytes.at(at + 1)) << 8) |
           (static_cast<uint8_t>(bytes.at(at + 2)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + 3))) << 24);
}

// Views N bytes as the fixed-size span the record decoders take. A span does not check its bounds,
// so the check here must come first. The view points into the string, which has to outlive it.
template <size_t N>
std::span<const uint8_t, N> Bytes(const std::string& bytes, size_t at) {
    if (at + N > bytes.size()) throw std::out_of_range("record past the end");
    return std::span<const uint8_t, N>(reinterpret_cast<const uint8_t*>(bytes.data()) + at, N);
}

// Decodes a whole file independently of the program's own lookup code: from each book's slot to
// its verse records, from a record to its entries, and from an entry to its place. Records
// therefore come out ordered by book, and a test can compare them by index.
TReadXRef ReadXRef(const std::string& bytes) {
    TReadXRef x;
    // The file opens with the offsets of three sections: the header, the book slots with their
    // verse records, and the entries with their places. Offsets stored inside the second and third
    // sections count from the start of that section, not from the start of the file.
    const size_t s0 = U32(bytes, 0), s1 = U32(bytes, 4), s2 = U32(bytes, 8);
    x.Header = DecodeXRefHeader(Bytes<kXRefHeaderSize>(bytes, s0));
    for (int32_t book = 1; book <= kXRefBookCount; ++book) {
        // Books count from 1 and slots from 0, so John, book 43, is found in slot 42. A slot holds
        // the offset of the book's first record and the number of records; a count of 0 skips the
        // book.
        const size_t slot = s1 + (book - 1) * kXRefBookSlotSize;
        const uint32_t first = U32(bytes, slot), count = U32(bytes, slot + 4);
        for (uint32_t r = 0; r < count; ++r) {
            TReadRecord rec{book,
                            DecodeXRefVerseRecord(Bytes<kXRefVerseRecordSize>(
                                bytes, s1 + first + r * kXRefVerseRecordSize)),
                            {},
                            {}};
            for (uint32_t e = 0; e < rec.Record.EntryCount; ++e) {
                const TXRefEntryRecord entry = DecodeXRefEntry(
                    Bytes<kXRefEntrySize>(bytes, s2 + rec.Record.FirstEntry + e * kXRefEntrySize));
                // A place is a four-byte signed position followed by its path text. The text has
                // no stored length, so it is read up to its zero byte.
                const size_t place = s2 + entry.PlaceOffset;
                rec.Entries.push_back({static_cast<int32_t>(U32(bytes, place)), entry.Value});
                rec.Paths.emplace_back(bytes.c_str() + place + 4);
            }
            x.Records.push_back(std::move(rec));
        }
    }
    return x;
}

class DocCompilerTest : public ::testing::Test {
  protected:
    // Installs the recording prompter for the length of a test, so a question from the compiler is
    // answered from its list and recorded instead of reaching a user.
    DocCompilerTest() : FPrompts(FPrompter) {}

    std::string Name(const std::string& name) const { return FDir.Folder() + name; }

    // Writes the file anew and compiles it. The defaults compile a user document; pub 0 with book
    // 0 compiles the same text as notes. To compile a file as it stands on disk, call
    // CompileDocument directly, since writing would replace what an earlier compile produced.
    TCompileResult Compile(const std::string& name, const std::string& content, int32_t pub = -1,
                           int32_t book = 1, IBookReader* reader = nullptr) {
        FDir.Write(name, content);
        return CompileDocument(Name(name), pub, book, reader);
    }

    // Makes the file newer than its index, as an edit would.
    void Touch(const std::string& name) {
        // The compiler skips a file whose index is up to date. Five seconds are enough to show as
        // a change on file systems that store times coarsely.
        const std::string file = Name(name);
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    }

    // Returns the whole folder as a set, so that comparing it also uncovers leftover temporary
    // files and not just missing outputs.
    std::set<std::string> FolderNames() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(FDir.Path()))
            names.insert(e.path().filename().string());
        return names;
    }

    // The (position, word) occurrences of a word in the document's index.
    std::vector<std::pair<int32_t, int32_t>> Occurrences(const std::string& name,
                                                         std::string_view word, int32_t pub = -1) {
        TIDXReader reader(1);
        // The index name depends on pub as well as on the document, so words compiled as notes
        // must be looked up with pub 0.
        reader.Open(IndexFileNameFor(Name(name), pub), NewFileOpener(FManager));
        std::vector<std::pair<int32_t, int32_t>> result;
        for (const auto& stream : reader.Lookup(word, kDefaultSearchFlags, 0)) {
            // The lookup can hold empty slots among its streams, which have to be passed over.
            if (!stream) continue;
            TOccurrence occ;
            while (stream->Next(occ)) result.push_back({occ.Position, occ.Word});
        }
        reader.Close(true);
        return result;
    }

    // The document reader's markup of the first occurrence of the word: the index and the reader
    // must agree on where it stands.
    std::string MarkedHit(const std::string& name, std::string_view word, bool notes = false) {
        // Looks the word up in the index, hands its first occurrence to the document reader as a
        // hit, and returns what the reader put between the marks. If the two sides count positions
        // or words differently, another word or none comes back. The bracketed messages tell a
        // word missing from the index from one the reader did not mark.
        const auto occurrences = Occurrences(name, word, notes ? 0 : -1);
        if (occurrences.empty()) return "(not indexed)";
        TOccurrenceList hits;
        hits.AddOccurrence(occurrences[0].first, static_cast<uint16_t>(occurrences[0].second),
                           kOccHit);
        std::unique_ptr<TDocReader> reader;
        if (notes)
            reader = std::make_unique<TNotesReader>();
        else
            reader = std::make_unique<TDocReader>(1);
        reader->Open(Name(name), NewFileOpener(FManager), {});
        // Brackets serve as marks because the test pages contain none; a page with its own "["
        // would mislead the search below.
        reader->SetSearchTermHiLiteOn("[");
        reader->SetSearchTermHiLiteOff("]");
        const std::string text = reader->GetHitsText(hits, true, false);
        reader->Close();
        const size_t open = text.find('[');
        const size_t close = text.find(']', open);
        return open == std::string::npos ? "(no mark)" : text.substr(open + 1, close - open - 1);
    }

    TReadXRef XRef(const std::string& name, int32_t pub = -1) {
        // XRefFileNameFor returns a full path here, while FDir.Read expects a name inside the test
        // folder, hence the cut to the file name.
        return ReadXRef(FDir.Read(fs::path(XRefFileNameFor(Name(name), pub)).filename()));
    }

    test::TTempDir FDir;
    TRecordingPrompter FPrompter;
    // Must be declared after FPrompter: members are destroyed in reverse order, so the
    // installation ends before the prompter it refers to goes away.
    TScopedUserPrompter FPrompts;
    TFileManager FManager;
};

TEST_F(DocCompilerTest, LinksAReferenceIndexesItsWordsAndWritesTheXRef) {
    const TCompileResult r = Compile("a.htm", Page("John 3:16"));
    ASSERT_EQ(r.Status, TCompileStatus::csCompiled) << r.Error;
    EXPECT_EQ(r.Links, 1);
    EXPECT_EQ(r.Code(), 1);
    EXPECT_EQ(FDir.Read("a.htm"), Page(Link("John 3:16", kJohn316, 0)));

    using TOcc = std::vector<std::pair<int32_t, int32_t>>;
    // The reference gives three words, since the colon separates 3 from 16. The link's tags, its
    // address and the page title add none, so john, 3 and 16 are words 0, 1 and 2.
    EXPECT_EQ(Occurrences("a.htm", "john"), (TOcc{{0, 0}}));
    EXPECT_EQ(Occurrences("a.htm", "3"), (TOcc{{0, 1}}));
    EXPECT_EQ(Occurrences("a.htm", "16"), (TOcc{{0, 2}}));

    const TReadXRef x = XRef("a.htm");
    EXPECT_EQ(x.Header.Version, kXRefFormatVersion);
    EXPECT_EQ(x.Header.Pub, -1);
    EXPECT_EQ(x.Header.Book, 1);
    ASSERT_EQ(x.Records.size(), 1u);
    EXPECT_EQ(x.Records[0].Book, 43);
    EXPECT_EQ(x.Records[0].Record.Chapter, 3);
    EXPECT_EQ(x.Records[0].Record.StartVerse, 16);
    EXPECT_EQ(x.Records[0].Record.EndVerse, 16);
    EXPECT_EQ(x.Records[0].Entries, (std::vector<std::pair<int32_t, uint32_t>>{{0, 0}}));
}

TEST_F(DocCompilerTest, SecondCompileOfAnUnchangedFileIsCurrent) {
    ASSERT_EQ(Compile("a.htm", Page("See John 3:16.")).Status, TCompileStatus::csCompiled);
    const std::string compiled = FDir.Read("a.htm");
    // Compile would write the file again and make it newer than its index, so the second run has
    // to go through CompileDocument.
    const TCompileResult again = CompileDocument(Name("a.htm"), -1, 1, nullptr);
    EXPECT_EQ(again.Status, TCompileStatus::csCurrent);
    EXPECT_EQ(again.Code(), 0);
    EXPECT_EQ(FDir.Read("a.htm"), compiled);
}

TEST_F(DocCompilerTest, RecompilingReplacesItsOwnLinksInsteadOfNestingThem) {
    ASSERT_EQ(Compile("a.htm", Page("<p>See John 3:16 &lt;G430&gt; and Rom 8:28.</p>")).Status,
              TCompileStatus::csCompiled);
    const std::string first = FDir.Read("a.htm");
    // Without a newer file time the second compile would report the file as current, and the
    // comparison below would hold without any link having been replaced.
    Touch("a.htm");
    const TCompileResult again = CompileDocument(Name("a.htm"), -1, 1, nullptr);
    ASSERT_EQ(again.Status, TCompileStatus::csCompiled) << again.Error;
    // The tag G430 is linked too but is not counted here. The text must come back byte for byte,
    // which also requires the link ids to start from 0 again.
    EXPECT_EQ(again.Links, 2);
    EXPECT_EQ(FDir.Read("a.htm"), first);
}

TEST_F(DocCompilerTest, TwoReferencesInsideOneOfItsOwnLinksBecomeTwoLinks) {
    // The id beginning with fsxf marks the anchor as one of the compiler's own, so it is taken off
    // and its text searched afresh. The old address covers one verse, yet the text holds two
    // references, which become links 0 and 1 with the plain " and " between them.
    const std::string old =
        "<a id=\"fsxf0\" href=\"http://x/verse.asp?ref=Jn+3%3a16\">John 3:16 "
        "and Rom 8:28</a> end";
    const TCompileResult r = Compile("a.htm", Page(old));
    ASSERT_EQ(r.Status, TCompileStatus::csCompiled) << r.Error;
    EXPECT_EQ(r.Links, 2);
    EXPECT_EQ(FDir.Read("a.htm"), Page(Link("John 3:16", kJohn316, 0) + " and " +
                                       Link("Rom 8:28", kRom828, 1) + " end"));
}

TEST_F(DocCompilerTest, TheUsersOwnLinksKeepTheirAddressAndGetNoLinks) {
    // Neither anchor has an id of the compiler's, so both belong to the user and their contents
    // get no links, as an anchor must not stand inside another. The last Rom 8:28 stands free and
    // is the one link expected.
    const std::string body =
        "<a href=\"http://example.com/x\">John 3:16 and Rom 8:28 &lt;G430&gt;</a> "
        "<a href=\"http://s/book.asp?pub=1&amp;book=2\">Rom 8:28</a> Rom 8:28";
    const TCompileResult r = Compile("a.htm", Page(body));
    ASSERT_EQ(r.Status, TCompileStatus::csCompiled) << r.Error;
    EXPECT_EQ(r.Links, 1);
    const size_t tail = body.rfind("Rom 8:28");
    EXPECT_EQ(FDir.Read("a.htm"), Page(body.substr(0, tail) + Link("Rom 8:28", kRom828, 0)));
    // Indexed all the same.
    EXPECT_EQ(Occurrences("a.htm", "rom").size(), 3u);
    EXPECT_EQ(Occurrences("a.htm", "g430").size(), 1u);
}

TEST_F(DocCompilerTest, TheHeadTagsAndNoteTitlesStayAsTheyAre) {
    const std::string head =
        "<html><head><title>John 3:16</title>"
        "<meta name=\"description\" content=\"Rom 8:28\"></head>";
    // The attribute holds a ">" inside quotes, so a tag scan that stopped at the first ">" would
    // take the rest of the value for text and link Rom 8:28. The cell of class notetitle stays
    // plain, while its neighbour with the same words is linked.
    const std::string body =
        "<body><p title=\"John 3:16 > Rom 8:28\">x</p>"
        "<table><tr><td width=\"95%\" class=\"notetitle\">Rom 8:28</td>"
        "<td>Rom 8:28</td></tr></table></body></html>";
    const TCompileResult r = Compile("a.htm", head + body);
    ASSERT_EQ(r.Status, TCompileStatus::csCompiled) << r.Error;
    EXPECT_EQ(r.Links, 1);
    std::string expected = head + body;
    // The same reference also stands in the meta tag, the attribute and the title cell; searching
    // from the end picks the cell that is expected to change.
    const size_t last = expected.rfind("Rom 8:28");
    expected.replace(last, 8, Link("Rom 8:28", kRom828, 0));
    EXPECT_EQ(FDir.Read("a.htm"), expected);
}

TEST_F(DocCompilerTest, StrongsTagsAreLinkedAndCountAsTheReaderCountsThem) {
    const TCompileResult r =
        Compile("a.htm", Page("<p>first</p><p>God &lt;H430&gt; made (G25a) light</p>"));
    ASSERT_EQ(r.Status, TCompileStatus::csCompiled) << r.Error;
    // Anchors for Strong's numbers are written but do not add to Links, which counts scripture
    // references.
    EXPECT_EQ(r.Links, 0);
    EXPECT_EQ(FDir.Read("a.htm"),
              Page("<p>first</p><p>God " + BuildStrongsAnchor("&lt;H430&gt;", "H430") + " made " +
                   BuildStrongsAnchor("(G25a)", "G25a") + " light</p>"));
    // Each paragraph opens a position, so the second is 2. Its words are God 0, H430 1, made 2,
    // G25a 3 and light 4: a Strong's tag takes up one word number, and the reader must count it
    // too or its mark would land elsewhere.
    EXPECT_EQ(Occurrences("a.htm", "light"), (std::vector<std::pair<int32_t, int32_t>>{{2, 4}}));
    EXPECT_EQ(MarkedHit("a.htm", "light"), "light");
    EXPECT_EQ(MarkedHit("a.htm", "made"), "made");
}

TEST_F(DocCompilerTest, PositionsAndWordsAgreeWithTheDocumentReader) {
    // Mixes tags that open a position with inline ones that do not, and adds a quoted ">" and a
    // reference that gains a link. The words looked up lie behind these spots, where a difference
    // in counting between index and reader would show.
    const std::string body =
        "<h1>Title</h1><p>He said, John 3:16 is <b>good</b>.</p><div class=\"x>y\">Rom 8:28 "
        "tells <i>much</i></div><li>and then</li><br>last word";
    ASSERT_EQ(Compile("a.htm", Page(body)).Status, TCompileStatus::csCompiled);
    for (const char* word : {"Title", "said", "good", "tells", "much", "then", "last", "word"}) {
        std::string lower = word;
        // The index holds words in lower case, while the reader's mark returns them as the page
        // spells them.
        lower[0] = static_cast<char>(std::tolower(lower[0]));
        EXPECT_EQ(MarkedHit("a.htm", lower), word);
    }
}

// The notes index reads the notes the note editor reads: a note anchored by name is a note of
// its key, and the text of an anchor inside a paragraph belongs to no note of that key.
TEST_F(DocCompilerTest, TheNotesIndexReadsTheNotesTheEditorReads) {
    const std::string title = "<table><tr><td></td></tr></table>";
    // The three anchors differ in where they stand and how they are spelled: directly in the body
    // by id, inside a paragraph by id, and in a note division by name. The title tables hold no
    // words, so they shift no word number.
    const std::string body = "<a id=\"2818831\"></a>" + title + "<div>first</div>" +
                             "<p><a id=\"2818832\"></a></p>" + title +
                             "<div>loose</div><div class=\"note\"><a name=\"2818833\"></a>" +
                             title + "<div class=\"notetext\">named</div></div>";
    ASSERT_EQ(Compile("hand.html", Page(body), 0, 0).Status, TCompileStatus::csCompiled);
    using TOcc = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(Occurrences("hand.html", "first", 0), (TOcc{{2818831, 0}}));
    // The anchor inside the paragraph starts no note, so its text goes on under the first key:
    // "first" is word 0 of 2818831 and "loose" is word 1. The anchor by name does start a note,
    // and its words count from 0 again.
    EXPECT_EQ(Occurrences("hand.html", "loose", 0), (TOcc{{2818831, 1}}));
    EXPECT_EQ(Occurrences("hand.html", "named", 0), (TOcc{{2818833, 0}}));
    EXPECT_EQ(MarkedHit("hand.html", "named", true), "named");
}

TEST_F(DocCompilerTest, NoteAnchorsOfEverySpellingPlaceTheWordsTheNotesReaderMarks) {
    // As the program writes them, as earlier versions did, and as a browser may save them.
    const std::vector<std::pair<std::string, std::string>> spellings = {
        {NoteAnchorTag(7), NoteAnchorTag(9)},
        {"<A id=7></A>", "<A id=9></A>"},
        {"<A ID='7' class=\"x\"></A>", "<a data-x=\"1\" id=9 title=\"t\"></a>"},
        {"<a\nid=\"7\"></a>", "<a id=\"9\"></A>"},
    };
    // Each anchor in the earlier layout: a title without words, then the text division.
    const std::string title = "<table><tr><td></td></tr></table>";
    for (size_t i = 0; i < spellings.size(); ++i) {
        const auto& [seven, nine] = spellings[i];
        const std::string name = "notes" + std::to_string(i) + ".html";
        SCOPED_TRACE(name);
        // The later note holds two more anchors inside its paragraph: "012", whose leading zero
        // makes it no key, and 3, which is lower than the note's own key 9.
        const std::string body =
            seven + title + "<div><p>alpha beta</p></div>" + nine + title +
            "<div><p>gamma <a id=\"012\"></a>delta <a id=\"3\"></a>epsilon</p></div>";
        ASSERT_EQ(Compile(name, Page(body), 0, 0).Status, TCompileStatus::csCompiled);
        using TOcc = std::vector<std::pair<int32_t, int32_t>>;
        // For notes the position is the note's key, and words count from 0 within the note: alpha
        // 0 and beta 1 under 7, gamma 0 and delta 1 under 9.
        EXPECT_EQ(Occurrences(name, "beta", 0), (TOcc{{7, 1}}));
        EXPECT_EQ(Occurrences(name, "delta", 0), (TOcc{{9, 1}}));
        EXPECT_EQ(MarkedHit(name, "beta", true), "beta");
        EXPECT_EQ(MarkedHit(name, "delta", true), "delta");
        // An anchor pasted into a note's text, below the note's own key, starts no note.
        EXPECT_EQ(Occurrences(name, "epsilon", 0), (TOcc{{9, 2}}));
        EXPECT_EQ(MarkedHit(name, "epsilon", true), "epsilon");
    }
    // Ids that are no decimal key start no note.
    size_t end = 0;
    // The ids cover empty, trailing letters, a leading zero and 4294967296, one more than 32 bits
    // hold. The check after the loop accepts 4294967295, the largest key. A name attribute alone
    // is not read as a key by this function.
    for (const char* tag : {"<a id=\"\">", "<a id=\"7x\">", "<a id=\"07\">", "<a name=\"7\">",
                            "<abbr id=\"7\">", "<a id=\"4294967296\">"})
        EXPECT_FALSE(ReadNoteAnchor(tag, 0, end)) << tag;
    EXPECT_EQ(ReadNoteAnchor("<a id=\"4294967295\">", 0, end), 4294967295u);
}

TEST_F(DocCompilerTest, Utf8TextIsIndexedAsUtf8) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string cafe = "Caf\xC3\xA9";
    const std::string cafeForm = "cafe\xCC\x81";  // lower case, compatibility decomposition
    // The byte order mark alone makes the text UTF-8 here, and the charset in the meta tag alone
    // does so in the next file. The lookup needs the decomposed form, an e followed by a combining
    // accent, because that is how the index stores the word.
    ASSERT_EQ(Compile("bom.htm", bom + Page(cafe + " John 3:16")).Status,
              TCompileStatus::csCompiled);
    EXPECT_EQ(Occurrences("bom.htm", cafeForm).size(), 1u);
    ASSERT_EQ(Compile("meta.htm",
                      "<html><head><meta charset=\"utf-8\"></head><body>" + cafe + "</body></html>")
                  .Status,
              TCompileStatus::csCompiled);
    EXPECT_EQ(Occurrences("meta.htm", cafeForm).size(), 1u);
    // The page keeps its composed letter and its capital; folding applies to the index, so the
    // mark must return the original bytes.
    EXPECT_EQ(MarkedHit("meta.htm", cafeForm), cafe);
    // An 8-bit document keeps its bytes as words.
    ASSERT_EQ(Compile("ansi.htm", Page("Caf\xE9")).Status, TCompileStatus::csCompiled);
    EXPECT_EQ(Occurrences("ansi.htm", "caf\xE9").size(), 1u);
}

TEST_F(DocCompilerTest, BytesAfterAZeroByteAreWrittenBackUnchanged) {
    std::string content = Page("John 3:16 and");
    // The length is passed because the literal contains zero bytes; without it the string would
    // end before its first character.
    const std::string tail = std::string("\0 Rom 8:28 <p>\xFF\0x", 16);
    content.insert(content.find("</body>"), tail);
    ASSERT_EQ(Compile("a.htm", content).Status, TCompileStatus::csCompiled);
    std::string expected = content;
    // Text ahead of the zero byte is compiled as usual. The Rom 8:28 behind it gets neither a link
    // nor index words, but its bytes must survive the rewrite.
    expected.replace(expected.find("John 3:16"), 9, Link("John 3:16", kJohn316, 0));
    EXPECT_EQ(FDir.Read("a.htm"), expected);
    EXPECT_TRUE(Occurrences("a.htm", "rom").empty());
}

TEST_F(DocCompilerTest, TheRewriteKeepsPermissionsAndTouchesNoOtherFile) {
    // A rewrite through a temporary file named after the document could pick exactly this name, so
    // an existing file stands there to show that it is not overwritten.
    FDir.Write("a.tmp", "the user's own file");
    FDir.Write("a.htm", Page("John 3:16"));
    // A mixed set of permissions that a newly created file is unlikely to get by default, so
    // carrying it over to the rewritten file can be told from simply creating one.
    fs::permissions(Name("a.htm"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(CompileDocument(Name("a.htm"), -1, 1, nullptr).Status, TCompileStatus::csCompiled);
    EXPECT_EQ(FDir.Read("a.tmp"), "the user's own file");
    // The index and cross-reference names are appended to the full document name, and no temporary
    // file may remain beside them.
    EXPECT_EQ(FolderNames(), (std::set<std::string>{"a.htm", "a.htm.idx", "a.htm.xrf", "a.tmp"}));
    EXPECT_EQ(fs::status(Name("a.htm")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(DocCompilerTest, HtmAndHtmlOfOneNameKeepTheirOwnIndexes) {
    ASSERT_EQ(Compile("Sermon.htm", Page("John 3:16")).Status, TCompileStatus::csCompiled);
    ASSERT_EQ(Compile("Sermon.html", Page("Rom 8:28 only")).Status, TCompileStatus::csCompiled);
    EXPECT_EQ(Occurrences("Sermon.htm", "john").size(), 1u);
    EXPECT_TRUE(Occurrences("Sermon.html", "john").empty());
    EXPECT_EQ(XRef("Sermon.htm").Records.at(0).Book, 43);
    EXPECT_EQ(XRef("Sermon.html").Records.at(0).Book, 45);
    // An index name that dropped the extension would be the same for both documents, and the
    // second compile would replace the words of the first.
    EXPECT_FALSE(fs::exists(Name("Sermon.idx")));
}

TEST_F(DocCompilerTest, ReadOnlyFileAsksAndKeepsItWhenDeclined) {
    const std::string content = Page("John 3:16");
    FDir.Write("a.htm", content);
    fs::permissions(Name("a.htm"), fs::perms::owner_read);
    FPrompter.Answers = {TPromptAnswer::paCancel};
    const TCompileResult declined = CompileDocument(Name("a.htm"), -1, 1, nullptr);
    // Cancel must leave text, permission and folder as they were, with no index written. The same
    // file is then compiled with OK, which shows that a refusal does not block a later attempt.
    EXPECT_EQ(declined.Status, TCompileStatus::csDeclined);
    ASSERT_EQ(FPrompter.Prompts.size(), 1u);
    EXPECT_EQ(FPrompter.Prompts[0].Text,
              Name("a.htm") +
                  " is a read-only file, and this operation requires write access. "
                  "Press OK to mark the file as writable.");
    EXPECT_EQ(FDir.Read("a.htm"), content);
    EXPECT_EQ(fs::status(Name("a.htm")).permissions(), fs::perms::owner_read);
    EXPECT_FALSE(fs::exists(Name("a.htm.idx")));

    FPrompter.Answers = {TPromptAnswer::paOK};
    const TCompileResult accepted = CompileDocument(Name("a.htm"), -1, 1, nullptr);
    EXPECT_EQ(accepted.Status, TCompileStatus::csCompiled) << accepted.Error;
    EXPECT_EQ(FDir.Read("a.htm"), Page(Link("John 3:16", kJohn316, 0)));
}

// The compile in its steps, as a window runs it: the question comes before any reading or
// writing, Cancel leaves everything as it was, OK clears the flag and nothing is compiled until
// Run, which may run on another thread.
TEST_F(DocCompilerTest, APlanAsksFirstAndCompilesOnlyAfterOK) {
    const std::string content = Page("John 3:16");
    // Cancel has to come first: it leaves the folder with the document alone, while OK adds an
    // index and a cross-reference file that would break the folder checks of a following round.
    for (const TPromptAnswer answer : {TPromptAnswer::paCancel, TPromptAnswer::paOK}) {
        SCOPED_TRACE(answer == TPromptAnswer::paOK ? "OK" : "Cancel");
        FDir.Write("a.htm", content);
        fs::permissions(Name("a.htm"), fs::perms::owner_read);
        TCompilePlan plan(Name("a.htm"), -1, 1, nullptr);
        ASSERT_EQ(plan.Step(), TCompileStep::stAsk);
        EXPECT_EQ(plan.Question(), Name("a.htm") +
                                       " is a read-only file, and this operation requires write "
                                       "access. Press OK to mark the file as writable.");
        EXPECT_EQ(FolderNames(), (std::set<std::string>{"a.htm"}));
        plan.Answer(answer);
        if (answer == TPromptAnswer::paCancel) {
            EXPECT_EQ(plan.Step(), TCompileStep::stDone);
            EXPECT_EQ(plan.Result().Status, TCompileStatus::csDeclined);
            // Running a declined plan must do nothing; the checks below would show a changed
            // permission, text or folder.
            plan.Run();
            EXPECT_EQ(fs::status(Name("a.htm")).permissions(), fs::perms::owner_read);
            EXPECT_EQ(FolderNames(), (std::set<std::string>{"a.htm"}));
            EXPECT_EQ(FDir.Read("a.htm"), content);
            continue;
        }
        ASSERT_EQ(plan.Step(), TCompileStep::stRun);
        // The answer itself makes the file writable, before Run. The folder is still unchanged at
        // this point, so the compile has not begun.
        EXPECT_NE(fs::status(Name("a.htm")).permissions() & fs::perms::owner_write,
                  fs::perms::none);
        EXPECT_EQ(FolderNames(), (std::set<std::string>{"a.htm"}));
        // The thread is joined at once, so nothing runs side by side; the test shows that a plan
        // can be run on a thread other than the one that made it.
        std::thread([&] { plan.Run(); }).join();
        EXPECT_EQ(plan.Step(), TCompileStep::stDone);
        EXPECT_EQ(plan.Result().Status, TCompileStatus::csCompiled) << plan.Result().Error;
        EXPECT_EQ(FDir.Read("a.htm"), Page(Link("John 3:16", kJohn316, 0)));
        EXPECT_EQ(Occurrences("a.htm", "john").size(), 1u);
    }
    // The plans asked nothing themselves.
    EXPECT_TRUE(FPrompter.Prompts.empty());
}

// A compile that fails writes nothing, says why, and lets the next compile start; a plan alive
// (a question waiting) holds off any other compile.
TEST_F(DocCompilerTest, AFailedPlanWritesNothingAndAWaitingOneHoldsOffOthers) {
    // Notes holding an anchor whose key cannot be indexed.
    const std::string notes =
        Page("<A i=d4 id=43003018></A><TABLE><TR><TD></TABLE><DIV>* Rom ad @Ps 23de 3</DIV>");
    FDir.Write("notes.html", notes);
    {
        TCompilePlan plan(Name("notes.html"), 0, 0, nullptr);
        ASSERT_EQ(plan.Step(), TCompileStep::stRun);
        plan.Run();
        EXPECT_EQ(plan.Result().Status, TCompileStatus::csFailed);
        EXPECT_FALSE(plan.Result().Error.empty());
        EXPECT_EQ(FDir.Read("notes.html"), notes);
        EXPECT_EQ(FolderNames(), (std::set<std::string>{"notes.html"}));
        // The failed plan is still in scope here. The missing file reports csFailed and not
        // csBusy, so a plan gives up its hold once it is done, not when it is destroyed.
        EXPECT_EQ(CompileDocument(Name("missing.htm"), -1, 2, nullptr).Status,
                  TCompileStatus::csFailed);
    }

    FDir.Write("a.htm", Page("John 3:16"));
    fs::permissions(Name("a.htm"), fs::perms::owner_read);
    FDir.Write("b.htm", Page("Rom 8:28"));
    {
        // A plan holds off others from its construction, even while it waits for an answer. The
        // other plan is done at once with csBusy and asks nothing. It concerns a different file,
        // so the hold is on compiling as such and not on one document.
        TCompilePlan waiting(Name("a.htm"), -1, 1, nullptr);
        ASSERT_EQ(waiting.Step(), TCompileStep::stAsk);
        TCompilePlan other(Name("b.htm"), -1, 2, nullptr);
        EXPECT_EQ(other.Step(), TCompileStep::stDone);
        EXPECT_EQ(other.Result().Status, TCompileStatus::csBusy);
    }
    // Freed unanswered, the plan let go.
    EXPECT_EQ(CompileDocument(Name("b.htm"), -1, 2, nullptr).Status, TCompileStatus::csCompiled);
}

// Notes whose anchor carries an attribute before its id ("<A i=d4 id=43003018>") are notes like
// any other: a key that jumps past what the index can code is refused; as a user document the
// same text compiles.
TEST(DocCompilerText, ANoteAnchorWithAnAttributeBeforeItsIdCountsAsANoteAnchor) {
    const std::string text =
        "<html><head>T</title><d><body><A i=d4 id=43003018>* Rom ad><body><A end<\x96tle></head>"
        "<body><p>@Ps 23de 3</";
    size_t end = 0;
    EXPECT_EQ(ReadNoteAnchor(text, text.find("<A i="), end), 43003018u);
    // The same anchor in a note of the earlier layout.
    const std::string notes =
        Page("<A i=d4 id=43003018></A><TABLE><TR><TD></TABLE><DIV>* Rom ad</DIV>");
    // CompileText works on text in memory and lets the failure out as an exception, where a plan
    // turns it into csFailed with an error text. With pub -1 the same anchor is ordinary markup,
    // so no key goes into the index.
    EXPECT_THROW(CompileText(notes, 0, 0, nullptr), std::exception);
    EXPECT_EQ(CompileText(notes, -1, 1, nullptr).Status, TCompileStatus::csCompiled);
}

TEST(DocCompilerText, AReferenceReachingBackIntoWrittenTextStaysText) {
    const std::string text = "<html><head></head><body>Jn 3:I j 6</body></html>";
    const TCompiledText compiled = CompileText(text, -1, 1, nullptr);
    ASSERT_EQ(compiled.Status, TCompileStatus::csCompiled);
    // How many links result is left open, since the test is about the text: a later match that
    // reaches back over words already written must not repeat or drop any of them.
    EXPECT_GE(compiled.Links, 1);
    std::string outside;
    bool inTag = false;
    for (const char c : compiled.Text) {
        // The order matters: "<" switches the copying off before the character is added and ">"
        // switches it on afterwards, so neither bracket ends up in the text.
        if (c == '<') inTag = true;
        if (!inTag) outside += c;
        if (c == '>') inTag = false;
    }
    EXPECT_EQ(outside, "Jn 3:I j 6");
}

TEST_F(DocCompilerTest, FileWithoutBodyIsLeftAlone) {
    // A reference in the head gives the compiler nothing to do without a body. The result is no
    // failure, so the code is 0 as for a current file, but no index or cross-reference file
    // appears.
    const TCompileResult r = Compile("a.htm", "<html><head>John 3:16</head></html>");
    EXPECT_EQ(r.Status, TCompileStatus::csNoBody);
    EXPECT_EQ(r.Code(), 0);
    EXPECT_EQ(FolderNames(), (std::set<std::string>{"a.htm"}));
}

TEST_F(DocCompilerTest, MissingFileFails) {
    const TCompileResult r = CompileDocument(Name("none.htm"), -1, 1, nullptr);
    EXPECT_EQ(r.Status, TCompileStatus::csFailed);
    EXPECT_EQ(r.Code(), -1);
    EXPECT_FALSE(r.Error.empty());
}

// Answers the read-only question by starting another compile.
class TNestingPrompter : public TRecordingPrompter {
  public:
    TPromptAnswer Ask(TPromptKind kind, const std::string& text, TPromptButtons buttons,
                      TPromptAnswer answer) override {
        // Runs while the outer compile is waiting for its answer, so the nested one must come back
        // busy instead of running inside it. The outer question is then answered as usual from the
        // list.
        Nested = CompileDocument(Other, -1, 2, nullptr);
        return TRecordingPrompter::Ask(kind, text, buttons, answer);
    }
    std::string Other;
    TCompileResult Nested;
};

TEST_F(DocCompilerTest, ACompileStartedDuringACompileIsBusy) {
    TNestingPrompter nesting;
    // Replaces the fixture's prompter until the end of the test, so the answers have to be set on
    // nesting and not on FPrompter.
    TScopedUserPrompter scoped(nesting);
    nesting.Other = FDir.Write("b.htm", Page("Rom 8:28"));
    FDir.Write("a.htm", Page("John 3:16"));
    fs::permissions(Name("a.htm"), fs::perms::owner_read);
    nesting.Answers = {TPromptAnswer::paOK};
    EXPECT_EQ(CompileDocument(Name("a.htm"), -1, 1, nullptr).Status, TCompileStatus::csCompiled);
    EXPECT_EQ(nesting.Nested.Status, TCompileStatus::csBusy);
    EXPECT_EQ(CompileDocument(nesting.Other, -1, 2, nullptr).Status, TCompileStatus::csCompiled);
}

TEST_F(DocCompilerTest, SearchHitAnchorsLeftInASavedPageAreRemoved) {
    // The first anchor is known by its name fssm and the second by an id of fs with a number. The
    // id fs0 is not a hit anchor, so the last one stays in the page.
    const std::string body =
        "<a name=\"fssm\" id=\"fs3\"></a>one <a id=fs12 name=x></a>two "
        "<a id=fs0></a>three";
    ASSERT_EQ(Compile("a.htm", Page(body)).Status, TCompileStatus::csCompiled);
    EXPECT_EQ(FDir.Read("a.htm"), Page("one two <a id=fs0></a>three"));
    // One that never ends is left.
    const std::string open = Page("<a name=\"fssm\" id=\"fs3\">one");
    ASSERT_EQ(Compile("b.htm", open).Status, TCompileStatus::csCompiled);
    EXPECT_EQ(FDir.Read("b.htm"), open);
}

// Only the exact form the program writes ("...>" directly followed by "</a>") is a hit anchor;
// a user's own anchor with such an id keeps itself and everything after it.
TEST_F(DocCompilerTest, AUsersAnchorThatLooksLikeAHitAnchorIsKept) {
    // These share a name or id with the hit anchors but differ in form: a further attribute and a
    // text of their own, text before the end tag, or no end tag at all. Removing up to the next
    // "</a>" would delete words the user wrote.
    const std::string bodies[] = {
        "<a id=fs1 href=\"http://me/x\">My own link</a><p>Important paragraph the user "
        "wrote.</p><a name=end></a><p>tail</p>",
        "<a name=\"fssm\" id=x>kept</a> and <a id=fs2 >text</a></a>",
        "<a id=fs1>x<a id=fs1>x<a id=fs1>x",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        const TCompileResult r = Compile("a.htm", Page(body));
        ASSERT_EQ(r.Status, TCompileStatus::csCompiled) << r.Error;
        EXPECT_EQ(FDir.Read("a.htm"), Page(body));
        // The next round writes the same file name within moments, and an index that does not look
        // older than the file would make the compiler skip it as current.
        fs::remove(Name("a.htm.idx"));
    }
    ASSERT_EQ(Compile("b.htm", Page("<a id=fs1 href=\"http://me/x\">Important</a>")).Status,
              TCompileStatus::csCompiled);
    EXPECT_EQ(Occurrences("b.htm", "important").size(), 1u);
}

// What a script, a style sheet or a text area holds is no text: it gets no links and no words,
// and the reader counts the words after it as the index does.
TEST_F(DocCompilerTest, RawTextElementsAreNeitherLinkedNorIndexed) {
    // The script contains "a<b", which would open a tag if the content were read as markup, and
    // its end tag is in capitals, so the end must be found whatever the case. The text area holds
    // both a reference and a paragraph tag.
    const std::string body =
        "<p>Before <script type=\"text/javascript\">var v = \"See John 3:16\"; if (a<b) "
        "x();</SCRIPT> after John 3:16 <style>p { content: \"Rom 8:28\" }</style>"
        "<textarea name=t>Gen 1:1 <p>inside</textarea> closing words</p>";
    const TCompileResult r = Compile("a.htm", Page(body));
    ASSERT_EQ(r.Status, TCompileStatus::csCompiled) << r.Error;
    // The one link is the reference standing between the script and the style sheet.
    EXPECT_EQ(r.Links, 1);
    const std::string out = FDir.Read("a.htm");
    EXPECT_NE(out.find("var v = \"See John 3:16\"; if (a<b) x();</SCRIPT>"), std::string::npos);
    EXPECT_NE(out.find("content: \"Rom 8:28\""), std::string::npos);
    EXPECT_NE(out.find("<textarea name=t>Gen 1:1 <p>inside</textarea>"), std::string::npos);
    for (const char* word : {"var", "see", "content", "rom", "gen", "inside"}) {
        SCOPED_TRACE(word);
        EXPECT_TRUE(Occurrences("a.htm", word).empty());
    }
    // The "<p>" inside the text area opens no position.
    EXPECT_EQ(Occurrences("a.htm", "closing"), (std::vector<std::pair<int32_t, int32_t>>{{1, 5}}));
    EXPECT_EQ(MarkedHit("a.htm", "closing"), "closing");
    EXPECT_EQ(MarkedHit("a.htm", "after"), "after");
    // One that never closes takes the rest of the text.
    const TCompileResult open = Compile("b.htm", Page("John 3:16 <script>Rom 8:28"));
    ASSERT_EQ(open.Status, TCompileStatus::csCompiled) << open.Error;
    EXPECT_EQ(open.Links, 1);
    EXPECT_TRUE(Occurrences("b.htm", "rom").empty());
}

// One paragraph of more words than a text position holds still indexes: the words go on in the
// next position, and the reader finds them there.
TEST_F(DocCompilerTest, AParagraphLongerThanOnePositionIsIndexed) {
    std::string body = "<pre>";
    // A thousand words more than one position holds, so the overflow is certain and the last word
    // lies well inside the following position.
    const int32_t words = kDocumentPositionWords + 1000;
    for (int32_t i = 0; i < words; ++i) body += (i == words - 1 ? "last" : "w") + std::string(" ");
    body += "</pre><p>next";
    const TCompileResult r = Compile("a.htm", Page(body));
    ASSERT_EQ(r.Status, TCompileStatus::csCompiled) << r.Error;
    // The pre tag opens position 1, which takes kDocumentPositionWords words; the remaining 1000
    // go to position 2, where the last has number 999. The paragraph after it then gets 3, not 2.
    EXPECT_EQ(Occurrences("a.htm", "last"),
              (std::vector<std::pair<int32_t, int32_t>>{{2, words - 1 - kDocumentPositionWords}}));
    EXPECT_EQ(Occurrences("a.htm", "next"), (std::vector<std::pair<int32_t, int32_t>>{{3, 0}}));
    EXPECT_EQ(MarkedHit("a.htm", "last"), "last");
    EXPECT_EQ(MarkedHit("a.htm", "next"), "next");
}

TEST_F(DocCompilerTest, UnusualMarkupNeverBreaksTheDocument) {
    struct TCase {
        std::string Body;
        int32_t Links;
    };
    // Inline tags do not break a reference, so John in bold still links with 3:16, but a
    // blockquote ends it. The list "John 3:16, 18; 4:2 and vv. 5-6" gives four links, as the later
    // parts take over book or chapter. An anchor that is never closed claims the rest, so no link
    // is made in it, whereas stray end tags before a reference do not matter.
    const TCase cases[] = {
        {"<b>John</b> 3:16", 1},
        {"John 3:16, 18; 4:2 and vv. 5-6", 4},
        {"<a href=\"http://s/verse.asp?x\">John</a> 3:16 and more</a>", 0},
        {"<blockquote>John</blockquote> 3:16", 0},
        {"@@ ~~ __John 3:16__ @", 0},
        {"<p title='don't'>John 3:16</p>", 1},
        {"<a id=7 href=x>Rom 8:28</a>", 0},
        {"text <unterminated John 3:16", 0},
        {"<a href=x>John 3:16", 0},
        {"</a></a>John 3:16<a", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        const TCompileResult r = Compile("a.htm", Page(c.Body));
        ASSERT_EQ(r.Status, TCompileStatus::csCompiled) << r.Error;
        EXPECT_EQ(r.Links, c.Links);
        // Taking out the links the compiler made gives the document back.
        std::string out = FDir.Read("a.htm");
        // The compiler writes its anchors with a capital A and the bodies above use a small one,
        // so this finds the compiler's links alone. Each pass removes one start tag and its end
        // tag and keeps the text between, so the loop ends when none is left.
        for (size_t at; (at = out.find("<A href=\"http://")) != std::string::npos;) {
            const size_t tagEnd = out.find('>', at);
            const size_t close = out.find("</A>", tagEnd);
            ASSERT_NE(close, std::string::npos);
            out = out.substr(0, at) + out.substr(tagEnd + 1, close - tagEnd - 1) +
                  out.substr(close + 4);
        }
        EXPECT_EQ(out, Page(c.Body));
        // The cases share one file name, so the index of this round must go before the next body
        // is compiled, or that body could be taken as current.
        fs::remove(Name("a.htm.idx"));
    }
}

// Compiled documents are searched through the query language by their own index names.
TEST_F(DocCompilerTest, CompiledDocumentsAreFoundByTheQueryLanguage) {
    ASSERT_EQ(Compile("Sermon.htm", Page("Grace and peace: John 3:16")).Status,
              TCompileStatus::csCompiled);
    ASSERT_EQ(Compile("Sermon.html", Page("Peace be with you, Rom 8:28")).Status,
              TCompileStatus::csCompiled);
    ASSERT_EQ(Compile("utf8.htm", "\xEF\xBB\xBF" + Page("Caf\xC3\xA9 grace")).Status,
              TCompileStatus::csCompiled);
    auto documentsHit = [&](const std::string& text) {
        // A new query for each text keeps the books and results of one search out of the next.
        TQuery query(NewFileOpener(FManager));
        query.SetText(text);
        // ASSERT_TRUE cannot be used here, because it returns without a value and this lambda
        // returns a set.
        EXPECT_TRUE(query.IsValid()) << text;
        for (const char* name : {"Sermon.htm", "Sermon.html", "utf8.htm"})
            query.AddBook(Name(name), kSearchBookDocument, {}, true);
        query.Search();
        std::set<std::string> files;
        // For a document hit the book number is an index into the query's list of document files,
        // not a Bible book, so the name has to be looked up there.
        for (const auto& hit : query.Results()->Hits())
            files.insert(fs::path(query.Results()->DocumentFiles().at(
                                      static_cast<size_t>(hit->GetBookID().Book)))
                             .filename()
                             .string());
        return files;
    };
    using TNames = std::set<std::string>;
    EXPECT_EQ(documentsHit("john"), (TNames{"Sermon.htm"}));
    EXPECT_EQ(documentsHit("peace"), (TNames{"Sermon.htm", "Sermon.html"}));
    // Two documents contain grace and two contain peace, but Sermon.htm alone has both, so AND is
    // applied within a document.
    EXPECT_EQ(documentsHit("grace AND peace"), (TNames{"Sermon.htm"}));
    EXPECT_EQ(documentsHit("caf\xC3\xA9"), (TNames{"utf8.htm"}));
    // The phrase is written without the colon, because 3 and 16 are indexed as separate words that
    // follow each other.
    EXPECT_EQ(documentsHit("\"john 3 16\""), (TNames{"Sermon.htm"}));
}

}  // namespace
}  // namespace orinthe
