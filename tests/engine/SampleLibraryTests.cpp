// The bundled sample library, as the build makes it (tools/samplelib): the folder scans as a
// library, every book's files read back whole, and a few known facts of the texts hold. Skipped
// when the library has not been made (no libsword at configure time).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BookFixtures.h"
#include "engine/Books/BookFiles.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Books/MMFTypes.h"
#include "engine/Books/MapFiles.h"
#include "engine/Index/ReadIdx.h"
#include "engine/IndexFixtures.h"
#include "engine/Library/BookPropertiesModel.h"
#include "engine/Library/FolderScanners.h"
#include "engine/Library/LibraryScanners.h"
#include "engine/Links/TSK.h"
#include "engine/Readers/Readers.h"
#include "engine/Search/Queries.h"
#include "engine/UserPrompts.h"
#include "foundation/Books/MorvaAnchors.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Scripture/BibleUtils.h"
#include "foundation/Scripture/StrongsUtils.h"
#include "foundation/Settings/IniFiles.h"
#include "platform/Files.h"
#include "platform/MappedFiles.h"
#include "samplesearch/SampleSearch.h"

#ifndef ORINTHE_SAMPLELIB_DIR
#define ORINTHE_SAMPLELIB_DIR ""
#endif

namespace orinthe {
namespace {

// Independent counts, taken from the module's own text: the KJV verses in which the word
// "begotten" stands, and those tagged with G3439 (only begotten).
constexpr int32_t kBegottenVerses = 24;
constexpr int32_t kG3439Verses = 9;
constexpr int32_t kKjvVerses = 31102;

std::string SampleRoot() {
    const char* env = std::getenv("ORINTHE_SAMPLELIB_DIR");
    std::string root = env && *env ? env : ORINTHE_SAMPLELIB_DIR;
    if (!root.empty() && root.back() != '/') root += '/';
    return root;
}

class TBookScanner : public TLibraryScanner {
  public:
    using TLibraryScanner::TLibraryScanner;

  protected:
    void ProcessFile(const std::string& folder, const TScanEntry& entry, TLibraryBookList& books,
                     TXRefBookList&) override {
        if (HasFileExt(entry.Name, kBookPropertiesExt))
            books.Add(BookFromProperties(LoadBookproperties(folder + entry.Name),
                                         folder + entry.Name, entry.Time));
    }
};

// A book's text and map files, mapped.
struct TSampleBookFiles {
    std::unique_ptr<TTextFile> Text;
    std::unique_ptr<TMapFile> Map;
    TBlockCache Cache;

    // The HTML of the unit at a text position, from its anchor to the next one.
    std::string Unit(uint32_t position) {
        int32_t block = 1;
        while (block < Text->BlockCount() &&
               (Text->IsHeadBlock(block) ||
                Map->LastPositionOfBlock(block) < static_cast<int32_t>(position)))
            ++block;
        EXPECT_LT(block, Text->BlockCount());
        if (block >= Text->BlockCount()) return {};
        const auto bytes = Text->GetBlock(block, Cache);
        const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const std::string anchor = MatchAnchorTag(static_cast<int32_t>(position));
        const size_t start = text.find(anchor);
        if (start == std::string::npos) return {};
        const size_t end = text.find("<a name=\"fssm\"", start + anchor.size());
        return text.substr(start + anchor.size(), end == std::string::npos
                                                      ? std::string::npos
                                                      : end - start - anchor.size());
    }

    // The unit that holds the verse's own text (a heading or a title may come first).
    std::string VerseUnit(uint32_t ref) {
        for (uint32_t position = VersePosition(ref);; ++position) {
            std::string unit = Unit(position);
            if (unit.empty() || unit.find("<span class=\"verse\">") != std::string::npos)
                return unit;
        }
    }

    uint32_t VersePosition(uint32_t ref) const {
        for (int32_t i = 0; i < Map->VerseCount(); ++i)
            if (Map->VerseEntry(i).Ref == ref) return Map->VerseEntry(i).Position;
        ADD_FAILURE() << "no verse entry " << std::hex << ref;
        return 0;
    }

    // The contents entry of that name at that level, or -1.
    int32_t ContentsEntry(const std::string& name, uint8_t level) const {
        const TContentsBlock contents = Map->Contents();
        for (int32_t i = 0; i < contents.Count(); ++i)
            if (contents.Entry(i).Level == level && contents.EntryName(i) == name) return i;
        return -1;
    }
};

class SampleLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        Root = SampleRoot();
        if (Root.empty() || !platform::FileExists(Root + "registry.ini"))
            GTEST_SKIP() << "no sample library at \"" << Root << "\"";
        Library = Root + "Library/";
    }

    std::string BookBase(const std::string& folder) const {
        return Library + folder + "/" + folder;
    }

    TSampleBookFiles Open(const std::string& folder) const {
        auto view = [&](const char* ext) {
            const std::string name = BookBase(folder) + ext;
            return TByteView(platform::SystemFileMapper().MapReadOnly(name), name);
        };
        TSampleBookFiles files;
        files.Text = std::make_unique<TTextFile>(view(".dat"));
        files.Map = std::make_unique<TMapFile>(view(".map"), files.Text->Header());
        return files;
    }

    // The distinct text positions of every index entry matching the word.
    std::set<int32_t> IndexPositions(const std::string& folder, const std::string& word) {
        TIDXReader reader;
        reader.Open(BookBase(folder) + ".idx", NewFileOpener(Manager));
        std::set<int32_t> positions;
        for (const auto& stream : reader.Lookup(word, kDefaultSearchFlags, 0)) {
            if (!stream) continue;
            for (const TOccurrence& o : test::DrainStream(*stream)) positions.insert(o.Position);
        }
        return positions;
    }

    std::string Root;
    std::string Library;
    TFileManager Manager;
};

TEST_F(SampleLibrary, HasACollectionWithJohn316AndADocumentCitingIt) {
    TStandardScanner scanner(Library, false);
    scanner.SetRecursive(true);
    TLibraryBookList books;
    TXRefBookList xrefs;
    scanner.Scan(books, xrefs);
    ASSERT_EQ(xrefs.Count(), 1);
    const TXRefBook& collection = *xrefs.GetXRefBook(0);
    EXPECT_EQ(collection.Title, "Sample Cross References");
    EXPECT_EQ(collection.BookID, (TBookID{500, 8}));
    TXRefArray items;
    LookupTSKEntries(collection, items, MakeVerseRef(43, 3, 16));
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].Text, "The love of God");
    LookupTSKEntries(collection, items, MakeVerseRef(1, 1, 1));
    EXPECT_FALSE(items.empty());

    const std::string document =
        platform::ReadWholeFile(Root + "Documents/Studies/The Love of God.html");
    EXPECT_NE(document.find("John 3:16"), std::string::npos);
}

TEST_F(SampleLibrary, ScansAsALibraryOfNineBooks) {
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    TBookScanner scanner(Library);
    scanner.SetRecursive(true);
    TLibraryBookList books;
    TXRefBookList xrefs;
    scanner.Scan(books, xrefs);
    EXPECT_TRUE(prompter.Prompts.empty());

    struct TExpected {
        TBookType Type;
        TBookSubType SubType;
        bool Strongs;
        // One of the names of the main toolbar's category buttons and the search scopes (the
        // media book aside).
        const char* Category;
    };
    const std::map<std::string, TExpected> expected = {
        {"KJV", {TBookType::btBible, TBookSubType::bstNone, true, "Bibles"}},
        {"WEB", {TBookType::btBible, TBookSubType::bstNone, false, "Bibles"}},
        {"MHCC", {TBookType::btCommentary, TBookSubType::bstNone, false, "Commentaries"}},
        {"StrongsGreek",
         {TBookType::btWordIndexed, TBookSubType::bstStrongsCompatible, false, "Word Studies"}},
        {"StrongsHebrew",
         {TBookType::btWordIndexed, TBookSubType::bstStrongsCompatible, false, "Word Studies"}},
        {"Nave", {TBookType::btWordIndexed, TBookSubType::bstTopics, false, "Topics"}},
        {"Daily", {TBookType::btDateIndexed, TBookSubType::bstNone, false, "Devotionals"}},
        {"Atlas", {TBookType::btAtlas, TBookSubType::bstNone, false, "Maps & Atlases"}},
        {"Media", {TBookType::btLiterature, TBookSubType::bstNone, false, "Media"}},
    };
    ASSERT_EQ(books.Count(), 9);
    std::set<TBookID> ids;
    for (const auto& book : books) {
        SCOPED_TRACE(book->ShortName);
        const auto it = expected.find(book->ShortName);
        ASSERT_NE(it, expected.end());
        EXPECT_EQ(book->BookType, it->second.Type);
        EXPECT_EQ(book->SubType, it->second.SubType);
        EXPECT_EQ(book->HasStrongs, it->second.Strongs);
        EXPECT_EQ(book->GetCategory(), it->second.Category);
        EXPECT_FALSE(book->Title.empty());
        ids.insert(book->GetBookID());
    }
    EXPECT_EQ(ids.size(), 9u);
    EXPECT_TRUE(books.FindBook(ids.begin()->Pub, ids.begin()->Book) != nullptr);

    // The registry file points at the four folders of the library.
    const TIniFile registry(platform::ReadWholeFile(Root + "registry.ini"));
    for (const auto& [key, folder] :
         std::map<std::string, std::string>{{"SharedFolder", "Shared/"},
                                            {"LibraryFolder", "Library/"},
                                            {"MyDocumentsFolder", "Documents/"},
                                            {"MyDownloadsFolder", "Downloads/"}}) {
        EXPECT_EQ(registry.ReadValue("Morva", key).value_or(""), Root + folder) << key;
        EXPECT_TRUE(platform::FolderExists(Root + folder)) << folder;
    }
}

TEST_F(SampleLibrary, TheAtlasHasItsMovieAndTheMediaBookItsFiles) {
    const std::string movie = platform::ReadWholeFile(Library + "atlas/atlas.swf");
    ASSERT_GT(movie.size(), 8u);
    EXPECT_EQ(movie.substr(0, 3), "FWS");
    EXPECT_EQ(static_cast<uint8_t>(movie[4]) | static_cast<uint8_t>(movie[5]) << 8, movie.size());
    EXPECT_NE(movie.find("or3://city/Jerusalem"), std::string::npos);
    EXPECT_EQ(platform::ReadWholeFile(Library + "media/media/map.png").substr(1, 3), "PNG");
    EXPECT_TRUE(platform::FileExists(Library + "media/media/study.html"));
    // The recording is made only where the encoder is installed, and never without its index.
    EXPECT_EQ(platform::FileExists(Library + "media/media.mp3"),
              platform::FileExists(Library + "media/media.aidx"));
}

TEST_F(SampleLibrary, EveryBookReadsBackWhole) {
    for (const char* folder : {"kjv", "web", "mhcc", "strongsgreek", "strongshebrew", "nave"}) {
        SCOPED_TRACE(folder);
        TSampleBookFiles book = Open(folder);
        EXPECT_NO_THROW(test::ReadWholeBook(*book.Text, *book.Map));
        EXPECT_TRUE(book.Text->IsUTF8());
        EXPECT_TRUE(platform::FileExists(Library + folder + "/Linked/book.css"));
        TIDXReader index;
        EXPECT_NO_THROW(index.Open(BookBase(folder) + ".idx", NewFileOpener(Manager)));
        EXPECT_GT(index.EntryCount(), 1000);
        // The title page is position 0; no verse may start there.
        EXPECT_NE(book.Unit(0).find("<h1>"), std::string::npos);
    }
    for (const char* folder : {"kjv", "web"})
        EXPECT_TRUE(platform::FileExists(Library + folder + "/Linked/verse.css") &&
                    platform::FileExists(Library + folder + "/Linked/paragraph.css"))
            << folder;
}

TEST_F(SampleLibrary, KjvHasEveryVerseWithItsWordsAndTags) {
    TSampleBookFiles kjv = Open("kjv");
    EXPECT_EQ(kjv.Map->VerseCount(), kKjvVerses);
    EXPECT_EQ(kjv.Text->BookType(), static_cast<uint8_t>(TBookType::btBible));

    const std::string genesis = kjv.VerseUnit(MakeRef24(1, 1, 1));
    EXPECT_NE(genesis.find("In the beginning<a class=\"fsstrongs\""), std::string::npos) << genesis;
    EXPECT_NE(genesis.find("&lt;H7225&gt;</a>"), std::string::npos) << genesis;

    const uint32_t john316 = kjv.VersePosition(MakeRef24(43, 3, 16));
    const std::string verse = kjv.Unit(john316);
    // The verse number is markup, shown by the style sheet: no word of the text.
    EXPECT_NE(verse.find("<span class=\"bn versenum\" data-n=\"16\"></span>"), std::string::npos)
        << verse;
    EXPECT_NE(verse.find("only begotten<a class=\"fsstrongs\""), std::string::npos) << verse;
    EXPECT_NE(verse.find("&lt;G3439&gt;</a>"), std::string::npos) << verse;
    EXPECT_NE(verse.find("JesusWords"), std::string::npos) << verse;

    // The tag is one the word scanner recognises.
    const size_t at = verse.find("&lt;G3439&gt;");
    size_t pos = at;
    TStrongsRef ref;
    ASSERT_TRUE(MatchStrongsTag(verse, pos, ref));
    EXPECT_EQ(ref.TagText, "G3439");

    // The Strong's table lists the tag at the verse's position.
    std::set<uint32_t> tagged;
    for (int32_t i = 0; i < kjv.Map->StrongsCount(); ++i) {
        const TStrongsEntry entry = kjv.Map->StrongsEntry(i);
        if (entry.Number == 3439) tagged.insert(entry.Position);
    }
    EXPECT_EQ(tagged.size(), static_cast<size_t>(kG3439Verses));
    EXPECT_EQ(tagged.count(john316), 1u);

    // Contents: testaments, books, chapters.
    EXPECT_GE(kjv.ContentsEntry("New Testament", 1), 0);
    EXPECT_GE(kjv.ContentsEntry("John", 2), 0);
}

TEST_F(SampleLibrary, KjvIndexFindsWordsAndStrongsNumbers) {
    TSampleBookFiles kjv = Open("kjv");
    const uint32_t john316 = kjv.VersePosition(MakeRef24(43, 3, 16));
    const std::set<int32_t> begotten = IndexPositions("kjv", "begotten");
    EXPECT_EQ(begotten.size(), static_cast<size_t>(kBegottenVerses));
    EXPECT_EQ(begotten.count(static_cast<int32_t>(john316)), 1u);
    const std::set<int32_t> g3439 = IndexPositions("kjv", "g3439");
    EXPECT_EQ(g3439.size(), static_cast<size_t>(kG3439Verses));
    EXPECT_EQ(g3439.count(static_cast<int32_t>(john316)), 1u);
}

TEST_F(SampleLibrary, WebIsASecondBibleWithoutTags) {
    TSampleBookFiles web = Open("web");
    EXPECT_EQ(web.Map->VerseCount(), kKjvVerses);
    EXPECT_FALSE(web.Map->HasStrongs() && web.Map->StrongsCount() > 0);
    const std::string genesis = web.VerseUnit(MakeRef24(1, 1, 1));
    EXPECT_NE(genesis.find("In the beginning, God created the heavens and the earth."),
              std::string::npos)
        << genesis;
    EXPECT_EQ(genesis.find("fsstrongs"), std::string::npos);
}

TEST_F(SampleLibrary, CommentaryCoversVerseRanges) {
    TSampleBookFiles mhcc = Open("mhcc");
    EXPECT_EQ(mhcc.Map->VerseCount(), 0);
    ASSERT_GT(mhcc.Map->RangeCount(), 1000);
    const uint32_t john316 = MakeRef24(43, 3, 16);
    int32_t covering = 0;
    uint32_t previous = 0;
    for (int32_t i = 0; i < mhcc.Map->RangeCount(); ++i) {
        const TRangeEntry range = mhcc.Map->RangeEntry(i);
        EXPECT_LE(range.First, range.LastForCompare());
        EXPECT_LE(previous, range.First);
        previous = range.First;
        if (range.Contains(john316)) {
            ++covering;
            EXPECT_NE(mhcc.Unit(range.Position).find("<p>"), std::string::npos);
        }
    }
    EXPECT_EQ(covering, 1);
    EXPECT_GE(mhcc.ContentsEntry("John", 1), 0);
}

TEST_F(SampleLibrary, StrongsDictionariesAreFoundByNumberInTheirGroup) {
    struct TCase {
        const char* Folder;
        const char* Group;
        const char* Number;
        int16_t Stored;
        const char* Word;
    };
    for (const TCase c :
         {TCase{"strongsgreek", "G", "3439", 3439, "\xCE\xBC\xCE\xBF\xCE\xBD"},
          TCase{"strongshebrew", "H", "7225", static_cast<int16_t>(~7225), "\xD7\xA8"}}) {
        SCOPED_TRACE(c.Folder);
        TSampleBookFiles dict = Open(c.Folder);
        const TContentsBlock contents = dict.Map->Contents();
        ASSERT_EQ(contents.GroupCount(), 1);
        const TContentsGroup group = contents.Group(0);
        EXPECT_EQ(group.Name, c.Group);
        EXPECT_EQ(group.First, 0u);
        EXPECT_EQ(group.Last, static_cast<uint32_t>(contents.Count() - 1));
        EXPECT_EQ(contents.EntryName(0), c.Group);

        const int32_t entry = dict.ContentsEntry(c.Number, 2);
        ASSERT_GE(entry, 0);
        EXPECT_TRUE(contents.Entry(entry).IsTopic());
        const uint32_t position = contents.EntryPosition(entry);
        const std::string unit = dict.Unit(position);
        EXPECT_NE(unit.find(std::string(c.Group) + c.Number + "</h3>"), std::string::npos) << unit;
        EXPECT_NE(unit.find(c.Word), std::string::npos) << unit;

        bool keyed = false;
        for (int32_t i = 0; i < dict.Map->StrongsCount(); ++i) {
            const TStrongsEntry s = dict.Map->StrongsEntry(i);
            keyed = keyed || (s.Number == c.Stored && s.Position == position);
        }
        EXPECT_TRUE(keyed);
    }
}

TEST_F(SampleLibrary, TopicsAreOutlinesUnderTheirHeadwords) {
    TSampleBookFiles nave = Open("nave");
    const int32_t faith = nave.ContentsEntry("FAITH", 1);
    ASSERT_GE(faith, 0);
    const TContentsBlock contents = nave.Map->Contents();
    EXPECT_TRUE(contents.Entry(faith).IsTopic());
    const std::string unit = nave.Unit(contents.EntryPosition(faith));
    EXPECT_NE(unit.find("<ul><li>"), std::string::npos) << unit.substr(0, 400);
    EXPECT_NE(unit.find("/verse.asp?ref=Heb+11%3a1"), std::string::npos);
    EXPECT_EQ(unit.find("<li "), std::string::npos);
}

// The library as the program opens it: the library manager over the registry's folders, books
// read through the book reader, and the query language over the KJV's index.
TEST_F(SampleLibrary, OpensThroughTheLibraryManagerAndSearches) {
    TSampleLibrary library(Root);
    // The nine books, and the built-in reading planner, which has no book file.
    int32_t bookFiles = 0;
    for (const auto& book : library.Manager().Books())
        bookFiles += HasFileExt(book->FileName, kBookPropertiesExt);
    EXPECT_EQ(bookFiles, 9);
    const auto kjv = library.Book("KJV");
    ASSERT_EQ(kjv->BookType, TBookType::btBible);

    TBookReader reader;
    reader.Open(kjv->FileName, library.NewOpener(), kjv->GetBookID());
    const TVerseRef john316 = MakeVerseRef(43, 3, 16);
    EXPECT_NE(reader.GetRangeText({MakeVerseRef(1, 1, 1), 0}).find("In the beginning"),
              std::string::npos);
    EXPECT_NE(reader.GetRangeText({john316, 0}).find("only begotten"), std::string::npos);

    const TSampleSearch begotten = library.Search(*kjv, "begotten");
    EXPECT_EQ(begotten.Verses, kBegottenVerses);

    // The Strong's tag is a word of the index, found in John 3:16.
    TQuery query(library.NewOpener());
    query.SetText("G3439");
    ASSERT_TRUE(query.IsValid());
    query.AddBook(kjv->FileName, static_cast<uint8_t>(kjv->BookType), kjv->GetBookID(), true);
    query.Search();
    std::set<TVerseRef> verses;
    for (const auto& hit : query.Results()->Hits()) {
        int32_t position = hit->GetPosition();
        verses.insert(reader.PositionToLocation(position, false).Start);
    }
    EXPECT_EQ(verses.size(), static_cast<size_t>(kG3439Verses));
    EXPECT_EQ(verses.count(john316), 1u);
}

// ---- Word forms over the whole text

// The text of a unit as a reader sees it: tags and Strong's anchors dropped, entities decoded,
// ASCII letters lower-cased.
std::string PlainText(std::string_view html) {
    std::string out;
    for (size_t i = 0; i < html.size();) {
        if (html.substr(i).starts_with("<a class=\"fsstrongs\"")) {
            const size_t end = html.find("</a>", i);
            i = end == std::string_view::npos ? html.size() : end + 4;
            out += ' ';
        } else if (html[i] == '<') {
            const size_t end = html.find('>', i);
            i = end == std::string_view::npos ? html.size() : end + 1;
            out += ' ';
        } else if (html[i] == '&') {
            const size_t end = html.find(';', i);
            const std::string_view entity = html.substr(i, end - i + 1);
            out += entity == "&amp;" ? "&" : entity == "&quot;" ? "\"" : " ";
            i = end == std::string_view::npos ? html.size() : end + 1;
        } else {
            const char c = html[i++];
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return out;
}

// Headings, titles and subscriptions are title units; everything else is the verses' text.
bool IsTitleUnit(std::string_view html) {
    const std::string_view paragraph = "<span class=\"ParaOnly parabreak\"></span>";
    if (html.starts_with(paragraph)) html.remove_prefix(paragraph.size());
    return html.starts_with("<h1") || html.starts_with("<h2") ||
           html.starts_with("<div class=\"title\">") ||
           html.starts_with("<div class=\"subscription\">");
}

// Each verse's text: the units from its entry up to the next entry, titles left out.
std::vector<std::string> VerseTexts(TSampleBookFiles& files) {
    std::vector<std::string> verses;
    for (int32_t i = 0; i < files.Map->VerseCount(); ++i) {
        const uint32_t first = files.Map->VerseEntry(i).Position;
        const uint32_t next =
            i + 1 < files.Map->VerseCount() ? files.Map->VerseEntry(i + 1).Position : first + 1;
        std::string text;
        for (uint32_t p = first; p < next; ++p) {
            const std::string unit = files.Unit(p);
            if (!IsTitleUnit(unit)) text += PlainText(unit) + " ";
        }
        verses.push_back(std::move(text));
    }
    return verses;
}

// Whether the text has one of the spellings as a whole word: no letter, digit or thousands
// group joins it on either side.
bool HasWord(const std::string& text, const std::vector<std::string>& spellings) {
    // Letters above 127 join; the quotes and dashes of U+2000-U+206F do not.
    auto punctuation = [&text](size_t lead) {
        return lead + 1 < text.size() && text[lead] == '\xE2' && text[lead + 1] == '\x80';
    };
    auto joinsAt = [&](size_t i, size_t lead) {
        const auto c = static_cast<unsigned char>(text[i]);
        return std::isalnum(c) || (c >= 0x80 && !punctuation(lead));
    };
    for (const std::string& w : spellings) {
        for (size_t at = text.find(w); at != std::string::npos; at = text.find(w, at + 1)) {
            const size_t end = at + w.size();
            const bool before =
                at > 0 && (joinsAt(at - 1, at >= 3 ? at - 3 : 0) ||
                           (text[at - 1] == ',' && at > 1 &&
                            std::isdigit(static_cast<unsigned char>(text[at - 2]))));
            const bool after =
                end < text.size() &&
                (joinsAt(end, end) || (text[end] == ',' && end + 1 < text.size() &&
                                       std::isdigit(static_cast<unsigned char>(text[end + 1]))));
            if (!before && !after) return true;
        }
    }
    return false;
}

// Regression: a word with an apostrophe, or with two hyphens, found nothing; verse numbers were
// words; a Strong's tag inside a word cut it; subscriptions were verse text. Each word form's
// verse count equals a count over the book's own verse text.
TEST_F(SampleLibrary, WordFormsFindEveryVerseTheTextHas) {
    TSampleLibrary library(Root);
    struct TForm {
        const char* Query;
        std::vector<std::string> Spellings;  // in the plain text
    };
    const std::string rsquo = "\xE2\x80\x99";
    const TForm forms[] = {
        // An apostrophe word has the search form of the word without it ("lords").
        {"david\xE2\x80\x99s", {"david" + rsquo + "s", "david's", "davids"}},
        {"david's", {"david" + rsquo + "s", "david's", "davids"}},
        {"lord's", {"lord" + rsquo + "s", "lord's", "lords"}},
        // A hyphenated word is the phrase of its parts, however the text joins them.
        {"beth-lehem-judah", {"beth-lehem-judah", "beth lehem judah"}},
        {"maher-shalal-hash-baz", {"maher-shalal-hash-baz", "maher shalal hash baz"}},
        {"16", {"16"}},
        {"tears", {"tears"}},
        {"inasmuch", {"inasmuch"}},
        {"written", {"written"}},
        {"begotten", {"begotten"}},
    };
    for (const char* folder : {"kjv", "web"}) {
        TSampleBookFiles files = Open(folder);
        const std::vector<std::string> verses = VerseTexts(files);
        const auto book = library.Book(folder == std::string("kjv") ? "KJV" : "WEB");
        for (const TForm& form : forms) {
            const auto expected = std::count_if(verses.begin(), verses.end(), [&](const auto& v) {
                return HasWord(v, form.Spellings);
            });
            const TSampleSearch found =
                library.Search(*book, form.Query, 3, TSearchFlags{TSearchFlag::sfNormalText});
            EXPECT_EQ(found.Verses, expected) << folder << ": " << form.Query;
        }
        // A verse number begins no phrase.
        EXPECT_EQ(library.Search(*book, "\"16 for god so loved\"").Verses, 0) << folder;
    }
}

// The proximity searches over a whole Bible, whose long streams are sought through their skip
// points and whose verse keys are looked up in no set order: a phrase finds the verses whose
// text holds its words in a row; NEAR of two words (answered from their occurrences) finds what
// the hit-list operator finds for the same words, either way round and at several distances.
TEST_F(SampleLibrary, PhrasesAndNearOverAWholeBibleAgreeWithTheirOracles) {
    TSampleLibrary library(Root);
    TSampleBookFiles files = Open("kjv");
    std::vector<std::string> verses;
    for (const std::string& text : VerseTexts(files)) {
        // The words alone, one space between them, as the phrase is written: ASCII marks and
        // the quotes and dashes of U+2000-U+206F separate words, as they do in the index.
        std::string words;
        for (size_t k = 0; k < text.size(); ++k) {
            const auto c = static_cast<unsigned char>(text[k]);
            const bool mark = c == 0xE2 && k + 2 < text.size() && text[k + 1] == '\x80';
            if (mark) k += 2;
            if (mark || (c < 0x80 && !std::isalnum(c) && c != '\'')) {
                if (!words.empty() && words.back() != ' ') words += ' ';
            } else {
                words += static_cast<char>(c);
            }
        }
        verses.push_back(std::move(words));
    }
    const auto book = library.Book("KJV");
    const auto open = library.OpenForSearch(book);
    const TSearchFlags body{TSearchFlag::sfNormalText};
    auto count = [&](const std::string& query, int32_t distance = 3) {
        TSampleSearch found;
        TSampleLibrary::CountVerses(*open, *library.Query(*open, query, distance, body), found);
        return found.Verses;
    };
    // Frequent words before rare ones and after them, and a phrase of one frequent word.
    for (const char* phrase :
         {"in the beginning", "the son of man", "son of god", "i am", "verily verily i say",
          "the lord", "and the lord said unto moses", "only begotten"}) {
        const auto expected = std::count_if(verses.begin(), verses.end(),
                                            [&](const auto& v) { return HasWord(v, {phrase}); });
        EXPECT_GT(expected, 0) << phrase;
        EXPECT_EQ(count('"' + std::string(phrase) + '"'), expected) << phrase;
    }
    const std::pair<const char*, const char*> pairs[] = {
        {"love", "neighbour"}, {"faith", "hope"},     {"lord", "god"},
        {"moses", "aaron"},    {"light", "darkness"}, {"begotten", "son"}};
    for (const auto& [a, b] : pairs) {
        const std::string left = a;
        const std::string right = b;
        for (const int32_t distance : {0, 1, 3, 10}) {
            const int32_t near = count(left + " NEAR " + right, distance);
            const std::string where =
                left + " NEAR " + right + " within " + std::to_string(distance);
            EXPECT_GT(near, 0) << where;
            EXPECT_EQ(count("(" + left + " OR " + left + ") NEAR " + right, distance), near)
                << where;
            EXPECT_EQ(count(right + " NEAR " + left, distance), near) << where;
        }
    }
}

// Regression: a search of Psalm 2 found Psalm 3's title, reported as Psalm 2:12.
TEST_F(SampleLibrary, AChaptersTitleBelongsToTheChapterItHeads) {
    TSampleLibrary library(Root);
    const auto kjv = library.Book("KJV");
    TBookReader reader;
    reader.Open(kjv->FileName, library.NewOpener(), kjv->GetBookID());
    auto search = [&](int32_t chapter) {
        TQuery query(library.NewOpener());
        query.SetText("david");
        query.SetRange({MakeVerseRef(19, chapter, 1), MakeVerseRef(19, chapter, 0)});
        query.AddBook(kjv->FileName, static_cast<uint8_t>(kjv->BookType), kjv->GetBookID(), false);
        query.Search();
        std::set<TVerseRef> verses;
        for (const auto& hit : query.Results()->Hits()) {
            int32_t position = hit->GetPosition();
            verses.insert(reader.PositionToLocation(position, false).Start & 0xFFFFFF);
        }
        return verses;
    };
    EXPECT_TRUE(search(2).empty());
    EXPECT_EQ(search(3), (std::set<TVerseRef>{MakeVerseRef(19, 3, 1)}));
}

}  // namespace
}  // namespace orinthe
