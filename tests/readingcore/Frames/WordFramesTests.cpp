/*
 * Checks the logic of the word view on a Strong's word book whose headwords are numbers in a
 * Hebrew and a Greek group. A prefix letter picks the group and the digits after it pick the
 * headword; from these come the start position, the word announced to other windows and the rows
 * shown in the combo boxes. The list tests set the group first, then the filter, and read rows
 * afterwards. The last test makes the headword cache fail and expects the same filtering without
 * it.
 */
#include "reading/Frames/Core/WordFrames.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/Containers/GlobalTypes.h"
#include "reading/Frames/Core/WordListManagers.h"
#include "readingcore/Frames/BookFrameFixtures.h"
#include "readingcore/ReadingFixtures.h"

namespace orinthe::test {

namespace {

class WordFramesTest : public ::testing::Test {
  protected:
    // The tests rely on this layout: Hebrew has 430 at position 2 and 7225 at 3, Greek has 25, 26
    // and 27 at 4 to 6, and the first headword is at 1.
    void SetUp() override { Reader = Fixture.Open(StrongsWordBook(), "strongs"); }
    TReadingFixture Fixture;
    std::shared_ptr<IBookReader> Reader;
};

// A cache that fails as a read-only or damaged cache folder does.
class TFailingCache : public ITOCCache {
  public:
    std::vector<int32_t> Load(const TBookID&, int32_t) override {
        throw std::runtime_error("cannot read the cache file");
    }
    void Store(const TBookID&, const std::vector<int32_t>&) override {
        throw std::runtime_error("cannot write the cache file");
    }
};

}  // namespace

TEST_F(WordFramesTest, TheFirstLetterPicksTheGroupWithoutAsciiCase) {
    auto toc = Reader->GetTOCReader();
    struct TCase {
        const char* Prefix;
        int32_t Group;
    };
    // "Hx" begins with the letter of a group and still finds none, so a longer text is not judged
    // by its first letter alone.
    const TCase cases[] = {{"H", 0},      {"h", 0},  {"G", 1}, {"greek", 1},
                           {"Hebrew", 0}, {"X", -1}, {"", -1}, {"Hx", -1}};
    for (const TCase& c : cases) EXPECT_EQ(FindSyncGroup(*toc, c.Prefix), c.Group) << c.Prefix;
}

TEST_F(WordFramesTest, StartPositionsFollowStrongsKeysAndTheLinkedWord) {
    struct TCase {
        const char* What;
        TWordStartInput Input;
        int32_t Position;
    };
    // A base of -1 means that no section was asked for. FirstItem is the same in these rows, so
    // position 1 in the table is the fallback to the first headword.
    const auto input = [](std::string strongs, std::string key, std::string prefix, bool linked,
                          std::string word, int32_t base = -1) {
        TWordStartInput in;
        in.BasePosition = base;
        in.Strongs = std::move(strongs);
        in.Key = std::move(key);
        in.Prefix = std::move(prefix);
        in.StrongsCompatible = true;
        in.Linked = linked;
        in.SyncWord = std::move(word);
        in.FirstItem = "1";
        return in;
    };
    // A Strong's number that is absent falls back to the first headword, but a key missing from
    // its named group gives -1: 27 is Greek, so asking for it under Hebrew finds nothing.
    const TCase cases[] = {
        {"H430", input("H430", "", "", false, ""), 2},
        {"lower-case letter", input("h430", "", "", false, ""), 2},
        {"Greek number", input("G26", "", "", false, ""), 5},
        {"absent number: the first headword", input("H99999", "", "", false, ""), 1},
        {"one letter: no number", input("H", "", "", false, ""), 1},
        {"double quotes", input("", "\"7225\"", "Hebrew", false, ""), 3},
        {"single quotes", input("", "'7225'", "Hebrew", false, ""), 3},
        {"prefix without case", input("", "27", "gREEK", false, ""), 6},
        {"key of another group", input("", "27", "Hebrew", false, ""), -1},
        {"linked word", input("", "", "", true, "G25"), 4},
        {"linked word of one letter", input("", "", "", true, "G"), 1},
        {"word while not linked", input("", "", "", false, "G25"), 1},
        {"a section asked for wins", input("", "", "", true, "G25", 3), 3},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(WordStartPosition(*Reader, c.Input), c.Position) << c.What;
}

TEST_F(WordFramesTest, StrongsPositionsOfOtherBooksAndShortTexts) {
    // A letter without a number is an error here, so callers must check the length first.
    // WordStartPosition accepts the same "H" and answers 1.
    EXPECT_THROW(FindStrongsPosition(*Reader, true, "H", -1), EInternalException);
    EXPECT_EQ(FindStrongsPosition(*Reader, true, "Q1", 9), -1);     // no such group
    // The last argument is the answer when the group exists but the number does not; with an
    // unknown group it is ignored.
    EXPECT_EQ(FindStrongsPosition(*Reader, true, "H999", 9), 9);    // stays
    EXPECT_EQ(FindStrongsPosition(*Reader, false, "H430", 9), -1);  // no Strong's table
    TBookDesc tagged = SmallBook(TBookType::btWordIndexed);
    // This one row ties number 25 to position 1. It must work both ways: "G25" finds position 1,
    // and position 1 is announced as "G25".
    tagged.Strongs = {{25, ' ', 1, {}}};
    auto reader = Fixture.Open(tagged, "tagged");
    EXPECT_EQ(FindStrongsPosition(*reader, false, "G25", -1), 1);
    EXPECT_EQ(FindStrongsPosition(*reader, false, "G26", -1), -1);
    EXPECT_EQ(CurrentWord(*reader, false, "", "", 1), "G25");
}

TEST_F(WordFramesTest, NoParametersOpenAtTheFirstHeadwordWithAndWithoutGroups) {
    TWordStartInput in;
    in.FirstItem = "1";
    EXPECT_EQ(WordStartPosition(*Reader, in), 1);
    // Headwords that are no contents entries: the book frame's rule applies (-1 here).
    auto plain = Fixture.Open(SmallWordBook(), "plain");
    in.FirstItem = "Aaron";
    EXPECT_EQ(WordStartPosition(*plain, in), -1);
}

TEST_F(WordFramesTest, TheAnnouncedWordIsTheGroupsFirstLetterAndTheHeadword) {
    // The group gives its first letter and the headword follows: "H" and "430". Without a group
    // name the number stands bare, and without a headword nothing is announced, whatever the
    // group.
    EXPECT_EQ(CurrentWord(*Reader, true, "Hebrew", "430", -1), "H430");
    EXPECT_EQ(CurrentWord(*Reader, true, "", "430", -1), "430");
    EXPECT_EQ(CurrentWord(*Reader, true, "Hebrew", "", -1), "");
    EXPECT_EQ(CurrentWord(*Reader, false, "Hebrew", "430", 2), "");  // no Strong's table
    // What one window announces, another finds.
    EXPECT_EQ(FindStrongsPosition(*Reader, true, CurrentWord(*Reader, true, "Greek", "26", -1), -1),
              5);
}

TEST_F(WordFramesTest, TheCombosFollowThePosition) {
    TWordListManager list(Reader, [] { return std::shared_ptr<ITOCCache>(); });
    // The list must stand on the group passed to WordCombosAt, because the row it returns counts
    // within that group.
    list.Topics().SetGroup(0);
    TWordCombos combos = WordCombosAt(*Reader, 2, 0);
    // -1 means that the group combo needs no change, since position 2 is already in group 0.
    EXPECT_EQ(combos.Group, -1);
    ASSERT_GE(combos.Topic, 0);
    EXPECT_EQ(list.GetItem(combos.Topic), "430");
    combos = WordCombosAt(*Reader, 5, 0);  // G26: the Greek group
    EXPECT_EQ(combos.Group, 1);
    // Position 5 lies in the other group, so the list has to switch groups before the returned row
    // means anything.
    list.Topics().SetGroup(combos.Group);
    list.SetFilter("*");
    EXPECT_EQ(list.GetItem(combos.Topic), "26");
    EXPECT_FALSE(WordCombosAt(*Reader, 0, 0).SetText);  // the title holds no entry
    EXPECT_EQ(WordCombosAt(*Reader, 0, 0).Topic, -1);
}

TEST_F(WordFramesTest, TheListFiltersMapsRowsAndNamesItsBook) {
    TWordListManager list(Reader, [] { return std::shared_ptr<ITOCCache>(); });
    EXPECT_EQ(list.GetBookID(), (TBookID{11, 2}));
    list.Topics().SetGroup(1);
    list.SetFilter("*");
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetItem(-1), "");
    list.SetFilter("26");
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItem(0), "26");
    // The row is mapped while the filter is still on; the result then stays good for the
    // unfiltered group, as the next lines check.
    const int32_t row = list.MapIndex(0);
    list.SetFilter("*");
    EXPECT_EQ(list.GetItem(row), "26");
    EXPECT_EQ(list.Topics().GetPosition(row), 5);
    list.SetFilter("");
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(WordFramesTest, AFailingHeadwordCacheIsLoggedAndTheListFiltersWithoutIt) {
    const auto failing = std::make_shared<TFailingCache>();
    struct TCase {
        const char* What;
        TWordListManager::TCacheSource Source;
    };
    // The source itself throws in the first case. In the second it hands over a cache whose reads
    // and writes throw.
    const TCase cases[] = {
        {"the cache cannot be made",
         []() -> std::shared_ptr<ITOCCache> { throw std::runtime_error("no shared folder"); }},
        {"the cache cannot be read", [failing] { return failing; }},
    };
    int round = 0;
    for (const TCase& c : cases) {
        // A reader of its own: the headword list keeps its search order once made.
        TWordListManager list(Fixture.Open(StrongsWordBook(), "own" + std::to_string(round++)),
                              c.Source);
        list.Topics().SetGroup(-1);  // the whole list is searched through the cache
        list.SetFilter("4");
        EXPECT_TRUE(list.CacheFailed()) << c.What;
        ASSERT_EQ(list.GetCount(), 1) << c.What;
        EXPECT_EQ(list.GetItem(0), "430") << c.What;
        // The list must go on working after the failure. 7225 contains a 2 but does not begin with
        // one, so it is left out.
        list.SetFilter("2");
        EXPECT_EQ(list.GetCount(), 3) << c.What;  // 25, 26 and 27
    }
}

}  // namespace orinthe::test
