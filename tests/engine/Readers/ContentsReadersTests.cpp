/*
 * Writes small books to disk with WriteBook, opens them through TBookReader and checks the readers
 * it hands out for contents, tours and main topics. Each test fills a TBookDesc, usually through
 * BookOf, Tree or Lexicon, and compares results by entry number, row or position. Filters and
 * selected groups are state kept inside a reader, so the order of the calls within a test matters.
 * TMemoryCache takes the place of the store for sorted headword orders and shows when an order is
 * loaded or rebuilt.
 */
#include "engine/Readers/ContentsReaders.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bookwriter/BookWriter.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Readers/Readers.h"
#include "foundation/Containers/GlobalTypes.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// A book of Units text units in one block; the tables are filled by each test.
TBookDesc BookOf(int units) {
    TBookDesc book;
    book.UTF8 = true;
    book.BookType = TBookType::btWordIndexed;
    THeadBlockDesc h;
    TTextBlockDesc block;
    for (int i = 0; i < units; ++i) {
        TUnitDesc unit;
        unit.Html = "<p>unit</p>";
        block.Units.push_back(unit);
    }
    // push_back copies the block, so its units must be in place before this point.
    h.Blocks.push_back(block);
    book.HeadBlocks = {h};
    return book;
}

TContentsEntryDesc E(uint32_t position, uint8_t level, bool topic, std::string name) {
    TContentsEntryDesc e;
    e.Position = position;
    e.Level = level;
    e.Topic = topic;
    e.Name = std::move(name);
    return e;
}

// A cache kept in memory that counts its calls.
class TMemoryCache : public ITOCCache {
  public:
    std::vector<int32_t> Load(const TBookID&, int32_t rowCount) override {
        ++Loads;
        // Only the size is compared here. An order of the right length but with bad row numbers is
        // passed on, which lets a test see whether the caller checks it.
        return Stored.size() == static_cast<size_t>(rowCount) ? Stored : std::vector<int32_t>{};
    }
    void Store(const TBookID&, const std::vector<int32_t>& order) override {
        ++Stores;
        Stored = order;
    }
    std::vector<int32_t> Stored;
    int Loads = 0;
    int Stores = 0;
};

class ContentsReadersTest : public ::testing::Test {
  protected:
    // The opener is built on FManager, so FManager must stay declared before FOpener: members are
    // constructed in that order and destroyed in reverse.
    ContentsReadersTest() : FOpener(NewFileOpener(FManager)) {}

    std::shared_ptr<TBookReader> Open(const TBookDesc& book) {
        // The counter gives each book its own file, so a test can open a second one while the
        // first is still in use.
        const std::string dat =
            WriteBook(book, FDir.Folder() + "book" + std::to_string(++FCount) + ".dat");
        auto reader = std::make_shared<TBookReader>();
        reader->Open(dat, FOpener, {});
        return reader;
    }

    // Lists the rows as they are shown, with the present group, filter and sorting applied;
    // passing true to GetCaption would ask for the raw order instead.
    static std::vector<std::string> Captions(IMainTopics& topics) {
        std::vector<std::string> out;
        for (int32_t r = 0; r < topics.GetCount(); ++r) out.push_back(topics.GetCaption(r, false));
        return out;
    }

    test::TTempDir FDir;
    TFileManager FManager;
    std::shared_ptr<IFileOpener> FOpener;
    int FCount = 0;
};

// Book 1 (pos 0): Chapter 1 (1) with Chapter 9 (2), Chapter 90 (3); Book 2 (5): Chapter 1 (6).
TContentsDesc Tree() {
    TContentsDesc c;
    c.Entries = {E(0, 1, false, "Book 1"),    E(1, 2, false, "Chapter 1"),
                 E(2, 3, false, "Chapter 9"), E(3, 3, false, "Chapter 90"),
                 E(5, 1, false, "Book 2"),    E(6, 2, false, "Chapter 1")};
    return c;
}

TEST_F(ContentsReadersTest, ChildrenFollowLevelsAndParents) {
    TBookDesc book = BookOf(8);
    book.Contents = Tree();
    auto reader = Open(book);
    auto toc = reader->GetTOCReader();
    ASSERT_EQ(toc->GetCount(), 6);
    // -1 stands for the root. Only direct children count, so the root has the two books, and entry
    // 1 has its two level 3 entries.
    EXPECT_EQ(toc->GetChildCount(-1), 2);
    EXPECT_EQ(toc->GetChildCount(0), 1);
    EXPECT_EQ(toc->GetChildCount(1), 2);
    EXPECT_EQ(toc->GetChildCount(2), 0);
    EXPECT_FALSE(toc->HasChildren(3));
    EXPECT_TRUE(toc->HasChildren(4));
    // The child index is passed by reference and may be changed. Child 1 of the root is entry 4;
    // child 5 of entry 1 does not exist, so the result is -1 and k comes back as 2, the number of
    // children entry 1 has.
    int32_t k = 1;
    EXPECT_EQ(toc->GetChild(-1, k), 4);
    k = 5;
    EXPECT_EQ(toc->GetChild(1, k), -1);
    EXPECT_EQ(k, 2);
    EXPECT_EQ(toc->GetPath(3, "/"), "Book 1/Chapter 1/Chapter 90");
    const TTOCItem item = toc->GetItem(5);
    EXPECT_EQ(item.Parent, 4u);
    EXPECT_EQ(item.Level, 2);
    EXPECT_EQ(item.Name, "Chapter 1");
    EXPECT_THROW(toc->GetCaption(6), EInternalException);
}

TEST_F(ContentsReadersTest, AllChildrenInOnePassAreThoseCountedOneByOne) {
    TBookDesc book = BookOf(8);
    book.Contents = Tree();
    TTourDesc tour;
    tour.Title = "Walk";
    tour.Contents.Entries = {E(2, 1, false, "to Chapter 9"), E(4, 1, false, "to Book 2")};
    book.Tours = {tour};
    auto reader = Open(book);
    auto toc = reader->GetTOCReader();
    TTourSet walk;
    walk.set(0);
    // The qualified call below skips virtual dispatch and runs the general ITOCReader version,
    // which serves as the measure for the reader's own one. Both are compared for the root and
    // each entry, first without a filter and then inside the tour.
    for (const TTourSet& filter : {TTourSet(), walk}) {
        toc->SetTourFilter(filter);
        for (int32_t entry = -1; entry < toc->GetCount(); ++entry)
            EXPECT_EQ(toc->GetChildren(entry), toc->ITOCReader::GetChildren(entry))
                << "entry " << entry << (filter.any() ? " in the tour" : "");
    }
    toc->SetTourFilter({});
    // Clearing the filter must bring back the children from the tree, here the two level 3 entries
    // of Chapter 1.
    EXPECT_EQ(toc->GetChildren(1), (std::vector<int32_t>{2, 3}));
}

TEST_F(ContentsReadersTest, FlatContentsAreAllChildrenOfTheRoot) {
    TBookDesc book = BookOf(4);
    book.Contents.Entries = {E(0, 1, false, "A"), E(1, 1, false, "B"), E(2, 1, false, "C")};
    auto reader = Open(book);
    EXPECT_EQ(reader->GetTOCReader()->GetChildCount(-1), 3);
}

TEST_F(ContentsReadersTest, FindByPositionBothWays) {
    TBookDesc book = BookOf(8);
    book.Contents = Tree();
    auto tocReader = Open(book);
    auto toc = tocReader->GetTOCReader();
    // No entry starts at position 4. With true the search gives the last entry at or before it
    // (entry 3 at 3), with false the first at or after it (entry 4 at 5). Position 7 lies after
    // the last entry, so the forward search returns 6, the entry count, which is not a valid
    // index.
    EXPECT_EQ(toc->FindByPosition(4, true), 3);
    EXPECT_EQ(toc->FindByPosition(4, false), 4);
    EXPECT_EQ(toc->FindByPosition(7, false), 6);
    EXPECT_EQ(toc->FindByPosition(0, true), 0);
}

TEST_F(ContentsReadersTest, FindByPathMatchesWholeNamesOnly) {
    TBookDesc book = BookOf(8);
    book.Contents = Tree();
    book.Contents.Entries[2].Name = "Chapter 90";  // no "Chapter 9" under Book 1
    book.Contents.Entries[3].Name = "Chapter 91";
    auto tocReader = Open(book);
    auto toc = tocReader->GetTOCReader();
    // Case is ignored. After the renaming, "Chapter 9" is merely the beginning of "Chapter 90", so
    // the next lookup must give -1 and not entry 2.
    EXPECT_EQ(toc->FindByPath("book 1\\chapter 1\\Chapter 90", {}), 2);
    EXPECT_EQ(toc->FindByPath("Book 1\\Chapter 1\\Chapter 9", {}), -1);
    EXPECT_EQ(toc->FindByPath("Book 2\\Chapter 1", {}), 5);
    EXPECT_EQ(toc->FindByPath("Book 1\\Chapter 1", {}), 1);
    EXPECT_EQ(toc->FindByPath("Chapter 1\\Chapter 91", {}), 3);  // a path may start lower
    EXPECT_EQ(toc->FindByPath("", {}), -1);
}

TEST_F(ContentsReadersTest, FindByNameWithGroupsAndTopics) {
    TBookDesc book = BookOf(8);
    // Three entries share the name Beta, so only the group and the topic flag can tell them apart.
    book.Contents.Entries = {E(0, 1, false, "Alpha"), E(1, 1, true, "Beta"), E(2, 1, false, "Beta"),
                             E(3, 1, true, "Beta")};
    auto plainReader = Open(book);
    auto plain = plainReader->GetTOCReader();
    EXPECT_EQ(plain->FindByName("alpha", -1, false), 0);
    EXPECT_EQ(plain->FindByName("Gamma", -1, false), -1);
    EXPECT_THROW(
        {
            try {
                // The inner handler checks the message and throws again, because EXPECT_THROW
                // still has to see the exception.
                plain->FindByName("Beta", 2, false);
            } catch (const EInternalException& e) {
                EXPECT_NE(std::string(e.what()).find("Group passed when no groups in this work"),
                          std::string::npos);
                throw;
            }
        },
        EInternalException);

    // A group is given by its first and last entry. In G2, entries 2 to 3, the plain Beta is 2 and
    // the topic Beta is 3; in G1 the topic Beta is 1. Group index 2 is one past the last group and
    // raises.
    book.Contents.Groups = {{"G1", 0, 1}, {"G2", 2, 3}};
    auto groupedReader = Open(book);
    auto grouped = groupedReader->GetTOCReader();
    EXPECT_EQ(grouped->FindByName("Beta", 1, false), 2);
    EXPECT_EQ(grouped->FindByName("Beta", 1, true), 3);
    EXPECT_EQ(grouped->FindByName("Beta", 0, true), 1);
    EXPECT_THROW(grouped->FindByName("Beta", 2, false), EInternalException);
    EXPECT_EQ(grouped->GetGroupCount(), 2);
    EXPECT_EQ(grouped->GetGroup(1).Name, "G2");
}

TEST_F(ContentsReadersTest, ToursFilterTheRootAndGiveDivisionItems) {
    TBookDesc book = BookOf(8);
    book.Contents = Tree();
    TTourDesc tour;
    tour.Title = "Walk";
    tour.Image = "walk.bmp";
    // The divisions are the level 1 entries, Book 1 at position 0 and Book 2 at position 5.
    tour.GroupingLevel = 1;
    // First fields as contents entry numbers for the filter, and as positions for the items.
    tour.Contents.Entries = {E(2, 1, false, "to Chapter 9"), E(4, 1, false, "to Book 2"),
                             E(5, 1, false, "to Chapter 1")};
    book.Tours = {tour};
    auto reader = Open(book);
    auto tours = reader->GetToursReader();
    ASSERT_EQ(tours->GetTourCount(), 1);
    EXPECT_EQ(tours->GetTour(0).Title, "Walk");
    EXPECT_EQ(tours->GetTour(0).ImageFile, "walk.bmp");
    EXPECT_EQ(tours->GetTourEntryCount(0), 3);

    auto toc = reader->GetTOCReader();
    TTourSet set;
    set.set(0);
    toc->SetTourFilter(set);
    EXPECT_TRUE(toc->IsFiltered());
    // Under the filter the root holds the three entries the tour names, as a flat list, so Chapter
    // 1 shows no children although the tree gives it two.
    EXPECT_EQ(toc->GetChildCount(-1), 3);
    EXPECT_EQ(toc->GetChildCount(1), 0);
    // Ordered by the captions of the entries they name: Book 2, Chapter 1, Chapter 9.
    std::vector<int32_t> children;
    for (int32_t k = 0; k < 3; ++k) {
        // GetChild may change its index argument, so it gets a copy and the loop counter stays
        // intact.
        int32_t i = k;
        children.push_back(toc->GetChild(-1, i));
    }
    EXPECT_EQ(children, (std::vector<int32_t>{4, 5, 2}));
    toc->SetTourFilter({});
    EXPECT_FALSE(toc->IsFiltered());
    EXPECT_EQ(toc->GetChildCount(-1), 2);

    // Position 3 lies in Book 1 (positions 0..5, the next top-level entry included).
    TTourItems items = tours->GetTourItems(0, 3);
    ASSERT_EQ(items.size(), 3u);
    items = tours->GetTourItems(0, 6);  // Book 2: 5..last
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Name, "to Chapter 1");
}

// Headword books ----------------------------------------------------------------------------

TBookDesc Lexicon(const std::vector<std::string>& words,
                  const std::vector<TGroupDesc>& groups = {}) {
    // One unit more than there are words: unit 0 belongs to the "Lexicon" entry, and word i points
    // to position i + 1.
    TBookDesc book = BookOf(static_cast<int>(words.size()) + 1);
    book.Contents.Entries = {E(0, 1, false, "Lexicon")};
    for (size_t i = 0; i < words.size(); ++i)
        book.Headwords.push_back(THeadwordDesc{words[i], static_cast<uint32_t>(i + 1)});
    book.HeadwordGroups = groups;
    book.MinMapSections = 11;
    return book;
}

TEST_F(ContentsReadersTest, NumberedHeadwordsSortByNumber) {
    std::vector<std::string> words;
    // The words are stored from 11 down to 1, so the sorted list cannot match the load order by
    // chance. Sorting as text would put "10" right after "1"; by number it follows "9" in row 9.
    for (int i = 11; i >= 1; --i) words.push_back(std::to_string(i));
    auto topicsReader = Open(Lexicon(words));
    auto topics = topicsReader->GetMainTopics();
    const auto captions = Captions(*topics);
    ASSERT_EQ(captions.size(), 11u);
    EXPECT_EQ(captions[8], "9");
    EXPECT_EQ(captions[9], "10");
    EXPECT_EQ(topics->GetCaption(0, true), "11");  // raw order
    EXPECT_FALSE(topics->IsFromContents());
}

TEST_F(ContentsReadersTest, NumberedHeadwordsInAGroupSortWhenTheGroupIsSelected) {
    auto topicsReader = Open(Lexicon({"10", "9", "1", "2"}, {{"All", 0, 3}}));
    auto topics = topicsReader->GetMainTopics();
    EXPECT_EQ(topics->GetCaption(0, false), "10");  // no group selected: load order
    topics->SetGroup(0);
    EXPECT_EQ(Captions(*topics), (std::vector<std::string>{"1", "2", "9", "10"}));
    EXPECT_EQ(topics->GetGroupCount(), 1);
    EXPECT_EQ(topics->GetGroupName(0), "All");
    auto* impl = dynamic_cast<TMainTopics*>(topics.get());
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(impl->SyncGroupIndexOf(2), 0);
    // The one group covers 0 to 3, so 9 belongs to no group and raises instead of returning a
    // default.
    EXPECT_THROW(impl->SyncGroupIndexOf(9), EInternalException);
}

TEST_F(ContentsReadersTest, PrefixFilterUsesSearchKeys) {
    auto topicsReader = Open(Lexicon({"ἀβαδδών", "Abel", "abide", "Ábaco", "Zebra", "A-bit"}));
    auto topics = topicsReader->GetMainTopics();
    TMemoryCache cache;
    topics->SetFilter("", &cache);
    // An empty filter shows no rows at all; "*" is the filter that shows the full list.
    EXPECT_EQ(topics->GetCount(), 0);
    topics->SetFilter("ab", &cache);
    // Rows are matched and ordered by their search keys: abaco, abel, abide, abit. The accent and
    // the hyphen therefore hide no match, while the Greek word needs a Greek prefix.
    EXPECT_EQ(Captions(*topics), (std::vector<std::string>{"Ábaco", "Abel", "abide", "A-bit"}));
    // Row 0 of the filtered list is Ábaco, which was loaded as row 3.
    EXPECT_EQ(topics->GetFullListRow(0), 3);
    topics->SetFilter("αβ", &cache);
    EXPECT_EQ(Captions(*topics), (std::vector<std::string>{"ἀβαδδών"}));
    topics->SetFilter("q", &cache);
    EXPECT_EQ(topics->GetCount(), 0);
    topics->SetFilter("*", &cache);
    EXPECT_EQ(topics->GetCount(), 6);
    EXPECT_EQ(topics->GetCaption(0, false), "ἀβαδδών");
    // Five filters were set, yet the order was loaded once, found missing, built and stored once;
    // later filters reuse it.
    EXPECT_EQ(cache.Loads, 1);
    EXPECT_EQ(cache.Stores, 1);
    EXPECT_TRUE(IsRowPermutation(cache.Stored, 6));
}

TEST_F(ContentsReadersTest, ACachedOrderIsUsedOnlyWhenItIsAPermutation) {
    const TBookDesc book = Lexicon({"b", "a", "c"});
    struct TCase {
        std::vector<int32_t> Cached;
        bool Rebuilt;
    };
    // For b, a, c the sorted order is rows 1, 0, 2. The refused orders are an empty one, one with
    // row 0 twice, one with row 7, one with a negative row and one that is too short. The empty
    // and the short one are already turned into an empty result by TMemoryCache, as their size is
    // not 3.
    const std::vector<TCase> cases = {{{1, 0, 2}, false}, {{}, true},         {{0, 0, 2}, true},
                                      {{1, 0, 7}, true},  {{-1, 0, 2}, true}, {{1, 0}, true}};
    for (const TCase& c : cases) {
        auto topicsReader = Open(book);
        auto topics = topicsReader->GetMainTopics();
        TMemoryCache cache;
        cache.Stored = c.Cached;
        topics->SetFilter("a", &cache);
        EXPECT_EQ(cache.Stores, c.Rebuilt ? 1 : 0);
        // Whether the order was accepted or rebuilt, the cache must end up holding the same
        // correct one.
        EXPECT_EQ(cache.Stored, (std::vector<int32_t>{1, 0, 2}));
        ASSERT_EQ(topics->GetCount(), 1);
        EXPECT_EQ(topics->GetCaption(0, false), "a");
    }
}

TEST_F(ContentsReadersTest, FindByPositionKeepsTheListCallersSee) {
    auto topicsReader =
        Open(Lexicon({"apple", "apricot", "banana", "cherry"}, {{"A", 0, 1}, {"B", 2, 3}}));
    auto topics = topicsReader->GetMainTopics();
    topics->SetGroup(1);
    topics->SetFilter("ch", nullptr);
    ASSERT_EQ(topics->GetCount(), 1);
    int32_t group = 0;
    // The lookup reaches into group A while group B and the filter "ch" are in force. The row
    // returned counts within the whole group, not within the filtered list, where cherry is row 0.
    EXPECT_EQ(topics->FindByPosition(2, group), 1);  // apricot: row 1 of group A
    EXPECT_EQ(group, 0);
    group = 1;
    EXPECT_EQ(topics->FindByPosition(4, group), 1);  // cherry: row 1 of group B
    EXPECT_EQ(group, 1);
    // The two searches must leave the selected group and the filter as they were, so the caller
    // still sees the single row cherry.
    EXPECT_EQ(topics->GetCount(), 1);
    EXPECT_EQ(topics->GetCaption(0, false), "cherry");
    topics->SetGroup(0);  // reloads with every row shown and no filtered rows left
    EXPECT_EQ(Captions(*topics), (std::vector<std::string>{"apple", "apricot"}));
}

TEST_F(ContentsReadersTest, HeadwordsFromTopicEntriesOfTheContents) {
    TBookDesc book = BookOf(5);
    book.Contents.Entries = {E(0, 1, false, "Intro"), E(1, 1, true, "Moses"),
                             E(2, 1, true, "Aaron"), E(3, 1, true, "Miriam")};
    book.Contents.Groups = {{"First", 0, 1}, {"Second", 2, 3}};
    auto topicsReader = Open(book);
    auto topics = topicsReader->GetMainTopics();
    EXPECT_TRUE(topics->IsFromContents());
    // Only entries marked as topics become headwords, so Intro is left out, and the rest are
    // sorted by name although the contents list Moses first.
    EXPECT_EQ(Captions(*topics), (std::vector<std::string>{"Aaron", "Miriam", "Moses"}));
    // The name is not the "Second" given above but the headword at the group's first entry, entry
    // 2.
    EXPECT_EQ(topics->GetGroupName(1), "Aaron");
    topics->SetGroup(1);
    EXPECT_EQ(Captions(*topics), (std::vector<std::string>{"Aaron", "Miriam"}));
    topics->SetFilter("Mi", nullptr);
    EXPECT_EQ(Captions(*topics), (std::vector<std::string>{"Miriam"}));
    // Miriam is row 0 after filtering, but her position is still that of her contents entry, 3.
    EXPECT_EQ(topics->GetPosition(0), 3);
}

TEST(SearchKeyTest, KeepsLettersAndDigitsFolded) {
    // The flag tells whether the bytes are UTF-8. Hyphen and space drop out, and letters are
    // lowered.
    EXPECT_EQ(TMainTopics::SearchKey("A-b 1", true), U"ab1");
    // Besides losing the accent, the final sigma becomes an ordinary one, so a word matches
    // whether sigma stands at its end or inside it.
    EXPECT_EQ(TMainTopics::SearchKey("λόγος", true), U"λογοσ");
    // Without UTF-8 the bytes C9 and E9 are read from a single-byte code page as É and é, and both
    // fold to a plain e.
    EXPECT_EQ(TMainTopics::SearchKey("\xC9t\xE9", false), U"ete");
}

}  // namespace
}  // namespace orinthe
