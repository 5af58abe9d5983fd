// Word indexes of whole books made by the book writer's index builder, read back with the index
// reader: every word of a generated book of a few thousand units is found at every position
// where it occurs, in UTF-8 books (search-form order) and 8-bit books of old writers (byte order).
#include "bookwriter/IndexBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/Books/FileOpeners.h"
#include "engine/Books/MapFiles.h"
#include "engine/Index/ReadIdx.h"
#include "engine/IndexFixtures.h"
#include "engine/Readers/Readers.h"
#include "foundation/Text/Unicode.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using TPair = std::pair<int32_t, int32_t>;

struct TGenerated {
    TBookDesc Book;
    // The lookup word of each distinct index key, and where its words stand.
    std::map<std::string, std::set<TPair>> Expected;
};

std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Units of random words between tags and punctuation; the word numbers are the tokens' places.
TGenerated GenerateBook(bool utf8, TWriterVersion version, int units) {
    const std::vector<std::string> common = {
        "In",   "the",  "beginning", "God", "created", "heaven", "and",  "earth", "don't",
        "dont", "o'er", "1,000",     "42",  "Word",    "WAS",    "with", "light", "darkness",
    };
    const std::vector<std::string> utf8Words = {
        "caf\xC3\xA9",
        "Caf\xC3\xA9",
        "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82",
        "\xE1\xBC\x80\xCF\x81\xCF\x87\xE1\xBF\x87",
        "na\xC3\xAFve",
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
    };
    const std::vector<std::string> latin1Words = {"caf\xE9", "CAF\xC9", "na\xEFve", "\xE9t\xE9"};
    std::vector<std::string> vocabulary = common;
    for (const auto& w : utf8 ? utf8Words : latin1Words) vocabulary.push_back(w);
    // Many rare words too, so that the word table is large.
    for (int i = 0; i < 1500; ++i) vocabulary.push_back("rare" + std::to_string(i));

    TGenerated g;
    g.Book.UTF8 = utf8;
    g.Book.Version = version;
    g.Book.Contents.Entries = {{0, 1, false, "Start", "", {}}};
    const char* separators[] = {" ", ", ", " <b>", "</b> ", "; ", " &amp; ", "<br>", ". "};
    std::mt19937 random(utf8 ? 11 : 12);
    THeadBlockDesc head;
    int32_t position = 0;
    while (position < units) {
        TTextBlockDesc block;
        for (int u = 0; u < 40 && position < units; ++u, ++position) {
            std::string html = "<p>";
            const int count = static_cast<int>(random() % 30);
            for (int32_t n = 0; n < count; ++n) {
                const size_t pick =
                    random() % 4 == 0 ? random() % vocabulary.size() : random() % common.size();
                const std::string& word = vocabulary[pick];
                html += word;
                html += separators[random() % std::size(separators)];
                // The key the reader compares: the search form in search-form files, the
                // lower-cased bytes in byte-order files.
                const std::string query = utf8 ? SearchForm(word) : LowerAscii(word);
                const std::u32string form = IndexSearchForm(query);
                const std::string key =
                    version.Major > 3 || (version.Major == 3 && version.Minor >= 5)
                        ? Utf32ToUtf8(form)
                        : query;
                g.Expected[key].insert({position, n});
            }
            html += "</p>\r\n";
            block.Units.push_back({html, {}, {}, {}});
        }
        head.Blocks.push_back(std::move(block));
    }
    g.Book.HeadBlocks = {head};
    return g;
}

// Looks every key up and checks the merged streams give exactly its occurrences.
void CheckEveryWord(TIDXReader& reader, const TGenerated& g) {
    for (const auto& [key, where] : g.Expected) {
        std::set<TPair> found;
        size_t count = 0;
        for (const auto& s : reader.Lookup(key, kDefaultSearchFlags, 0)) {
            ASSERT_NE(s, nullptr) << key;
            for (const TOccurrence& o : test::DrainStream(*s)) {
                found.insert({o.Position, o.Word});
                ++count;
            }
        }
        ASSERT_EQ(found, where) << key;
        ASSERT_EQ(count, where.size()) << key << ": an occurrence came twice";
    }
}

TEST(BookIndex, Utf8BookRoundTrip) {
    const TGenerated g = GenerateBook(true, {4, 0, 0, 0}, 3000);
    const TBookFiles files = BuildBookFiles(g.Book);
    test::TIndexFiles indexes;
    const auto reader = indexes.Open(BuildIndexFileBytes(g.Book, files));
    EXPECT_TRUE(reader->UTF8Words());
    EXPECT_EQ(reader->GetBookID(), (TBookID{g.Book.Pub, g.Book.Book}));
    CheckEveryWord(*reader, g);

    // Words of one search form are adjacent entries and come back together.
    const auto both = reader->Lookup("dont", kDefaultSearchFlags, 0);
    EXPECT_EQ(both.size(), 2u);
    const auto cafe = reader->Lookup(SearchForm("CAF\xC3\x89"), kDefaultSearchFlags, 0);
    ASSERT_EQ(cafe.size(), 1u);  // café and Café are one entry: the scanner lower-cases them
    EXPECT_NE(cafe[0], nullptr);
    // A wildcard over the rare words.
    size_t rare = 0;
    for (const auto& s : reader->Lookup("rare1*9", kDefaultSearchFlags, 0)) rare += s ? 1 : 0;
    EXPECT_GT(rare, 10u);
}

TEST(BookIndex, OldEightBitBookRoundTripInByteOrder) {
    const TGenerated g = GenerateBook(false, {3, 4, 2, 0}, 2500);
    const TBookFiles files = BuildBookFiles(g.Book);
    test::TIndexFiles indexes;
    const auto reader = indexes.Open(BuildIndexFileBytes(g.Book, files));
    EXPECT_FALSE(reader->UTF8Words());
    CheckEveryWord(*reader, g);
    // Byte order: "dont" and "don't" are separate, each found alone.
    EXPECT_EQ(reader->Lookup("dont", kDefaultSearchFlags, 0).size(), 1u);
}

TEST(BookIndex, WrittenBesideTheBookAndReadThroughTheFileManager) {
    const TGenerated g = GenerateBook(true, {4, 0, 0, 0}, 200);
    test::TTempDir dir;
    EXPECT_EQ(WriteBook(g.Book, dir.Folder() + "book.mbp"), dir.Folder() + "book.dat");
    const std::string idx = dir.Folder() + "book.idx";
    EXPECT_EQ(dir.Read("book.idx"), BuildIndexFileBytes(g.Book, BuildBookFiles(g.Book)));
    TFileManager manager;
    TIDXReader reader;
    reader.Open(idx, NewFileOpener(manager));
    CheckEveryWord(reader, g);
    reader.Close(true);
    EXPECT_EQ(manager.OpenFileCount(), 0u);
}

TEST(BookIndex, TitleUnitsAreTitleText) {
    TBookDesc book;
    book.UTF8 = true;
    book.Contents.Entries = {{0, 1, false, "Start", "", {}}};
    THeadBlockDesc head;
    head.Blocks.push_back({{{"<h1>Heading word</h1>", {}, {}, {}, true},
                            {"<p>Body word</p>", {}, {}, {}, false},
                            {"<h2>Word</h2>", {}, {}, {}, true}}});
    book.HeadBlocks = {head};
    const TBookFiles files = BuildBookFiles(book);
    test::TIndexFiles indexes;
    const auto reader = indexes.Open(BuildIndexFileBytes(book, files));
    auto positions = [&](TSearchFlags flags) {
        std::vector<TPair> out;
        for (const TOccurrence& o : test::DrainStream(*reader->Lookup("word", flags, 0).at(0)))
            out.emplace_back(o.Position, o.Word);
        return out;
    };
    EXPECT_EQ(positions({TSearchFlag::sfTitleText}), (std::vector<TPair>{{0, 1}, {2, 0}}));
    EXPECT_EQ(positions({TSearchFlag::sfNormalText}), (std::vector<TPair>{{1, 1}}));
}

TEST(BookIndex, ScanOptionsFollowTheHeader) {
    struct TCase {
        std::array<uint16_t, 4> Version;
        bool Utf8;
        TWordScanOptions Expected;
    };
    const TCase cases[] = {
        {{4, 0, 0, 0}, true, MakeScanOptions(0, 0, 1, 1)},
        {{3, 8, 4, 62}, true, MakeScanOptions(0, 0, 1, 0)},
        {{3, 8, 4, 63}, false, MakeScanOptions(0, 0, 0, 1)},
        {{3, 0, 7, 2}, true, MakeScanOptions(0, 0, 0, 0)},  // this writer's flag is not believed
    };
    for (const auto& c : cases) {
        const auto header = test::MakeIndexHeader(1, 1, 4, c.Version, c.Utf8);
        EXPECT_EQ(BookScanOptions(header), c.Expected);
    }
}

// In a Bible a Strong's tag is indexed under the number of the word before it and takes none of
// its own, as the book reader counts words: phrases span tagged words, and a hit from the index
// is marked on its own word.
TEST(BookIndex, TaggedBibleNumbersWordsAsTheReaderDoes) {
    TBookDesc book;
    book.BookType = TBookType::btBible;
    book.Contents.Entries = {{0, 1, false, "John", "", {}}};
    THeadBlockDesc head;
    head.FirstHead = "<html><head>\r\n";
    head.BodyTag = "<body";
    head.Blocks.push_back({{{"<h1>John</h1>", {}, {}, {}}}});
    head.Blocks.push_back(
        {{{"<p>In &lt;G1722&gt; the beginning &lt;G746&gt; was &lt;G2258&gt; the Word.</p>",
           {MakeRef24(43, 1, 1)},
           {},
           {}}}});
    book.HeadBlocks = {head};
    test::TTempDir dir;
    const std::string dat = WriteBook(book, dir.Folder() + "bible.dat");
    TFileManager manager;
    TIDXReader index;
    index.Open(dir.Folder() + "bible.idx", NewFileOpener(manager));
    auto words = [&](const std::string& word) {
        std::vector<int32_t> out;
        for (const auto& stream : index.Lookup(word, kDefaultSearchFlags, 0))
            if (stream)
                for (const TOccurrence& o : test::DrainStream(*stream)) out.push_back(o.Word);
        return out;
    };
    // Unit 1 is the verse.
    EXPECT_EQ(words("in"), (std::vector<int32_t>{0}));
    EXPECT_EQ(words("the"), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(words("beginning"), (std::vector<int32_t>{2}));
    EXPECT_EQ(words("<g746>"), (std::vector<int32_t>{2}));
    EXPECT_EQ(words("was"), (std::vector<int32_t>{3}));

    TBookReader reader;
    reader.Open(dat, NewFileOpener(manager), {});
    reader.SetSearchTermHiLiteOn("[");
    reader.SetSearchTermHiLiteOff("]");
    TOccurrenceList hits;
    hits.AddOccurrence(1, 3, 1);
    const std::string text = reader.GetHitsText(hits, false, false);
    EXPECT_NE(text.find("[was]"), std::string::npos) << text;
}

}  // namespace
}  // namespace orinthe
