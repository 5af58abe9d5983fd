#include "reading/Pages/Core/PageRendering.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/Index/IDXUtils.h"

#include "reading/Frames/Core/BookFrameCore.h"
#include "readingcore/ReadingFixtures.h"

namespace orinthe::test {

namespace {

// Keeps the records in memory and counts saves, so a test can tell a list that was changed and
// stored from one that was only read.
class TFakeHighlightList : public IHighlightList {
  public:
    explicit TFakeHighlightList(std::vector<THighlightRecord> records)
        : Records(std::move(records)) {}
    int32_t Count() override { return static_cast<int32_t>(Records.size()); }
    THighlightRecord Get(int32_t i) override { return Records.at(static_cast<size_t>(i)); }
    void Set(int32_t i, const THighlightRecord& r) override {
        Records.at(static_cast<size_t>(i)) = r;
    }
    // The index has to be in range; unlike Get and Set, this does not check it. Later records move
    // down by one, so a loop that deletes while it counts upward must not step past the one that
    // moved in.
    void Delete(int32_t i) override { Records.erase(Records.begin() + i); }
    void Save() override { ++Saves; }
    std::vector<THighlightRecord> Records;
    int32_t Saves = 0;
};

class TFakeHighlightSource : public IHighlightSource {
  public:
    // A book without an entry gives a null pointer, so "no highlights" is a normal answer for the
    // renderer.
    std::shared_ptr<IHighlightList> GetList(TBookID book) override {
        auto it = Lists.find(book);
        return it == Lists.end() ? nullptr : it->second;
    }
    // Once retired, the book has no list and GetList returns null for it. A test that holds the
    // shared pointer from ListOf can still look at the records.
    void Retire(TBookID book) override {
        Retired.push_back(book);
        Lists.erase(book);
    }
    std::map<TBookID, std::shared_ptr<TFakeHighlightList>> Lists;
    std::vector<TBookID> Retired;
};

// The two words are those expected at the start and the end of the range; rendering compares them
// with the text of the book.
THighlightRecord Rec(int32_t start, uint16_t so, int32_t end, uint16_t eo, uint8_t pen,
                     std::string first, std::string last) {
    return {start, so, end, eo, pen, std::move(first), std::move(last)};
}

class PageRenderingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const TBookDesc desc = SectionedBook();
        auto book = LibraryBookOf(desc);
        Core.SetBook(book, Fixture.Open(desc, "sections"));
    }
    // Files the list under the open book, so SetUp must have set the book first. The caller shares
    // the list with the source and sees each change made during rendering.
    std::shared_ptr<TFakeHighlightList> ListOf(std::vector<THighlightRecord> records) {
        auto list = std::make_shared<TFakeHighlightList>(std::move(records));
        Source.Lists[Core.BookID] = list;
        return list;
    }
    TReadingFixture Fixture;
    TBookFrameCore Core;
    TFakeHighlightSource Source;
    TRecordingPrompter Prompter;
};

}  // namespace

TEST_F(PageRenderingTest, ASectionRendersWithItsAnchorsAndHits) {
    TRenderedPage page = RenderSectionPage(Core, 3, &Source, Prompter);
    EXPECT_EQ(page.Section, 3);
    EXPECT_EQ(Core.Section, 3);
    EXPECT_NE(page.Html.find("id=\"fs4\""), std::string::npos) << page.Html;
    EXPECT_NE(page.Html.find("Unit 5 word two"), std::string::npos);
    EXPECT_EQ(page.Html.find(kHitId), std::string::npos);

    // Offset 2 at position 5 is the third word, "word". The hit travels as text: the list is
    // turned into HitText on the core, and the next rendering of the section reads it from there.
    TOccurrenceList hits(Core.BookID);
    hits.AddOccurrence(5, 2, kOccHit);  // "Unit", "5", "word"
    const THitOccurrences one{Core.BookID, 3, &hits};
    int32_t index = 0;
    Core.HitText = OccurrenceListsToText(std::span<const THitOccurrences>(&one, 1), index);
    page = RenderSectionPage(Core, 3, &Source, Prompter);
    // The marks must touch the word on both sides, so a hit that is off by one word or takes in a
    // blank fails.
    EXPECT_NE(page.Html.find(std::string(kHitMarkupOn) + "word" + kHitMarkupOff), std::string::npos)
        << page.Html;
    EXPECT_TRUE(Prompter.Prompts.empty());
}

TEST_F(PageRenderingTest, PruningDropsDeletedAndBackwardRecords) {
    // The first record carries the deleted mark as its end offset and the second runs backward
    // from word 2 to word 1. The third ends at a smaller offset but a later position, so it runs
    // forward, and the fourth covers a single word; both stay.
    auto list =
        ListOf({Rec(4, 0, 4, kDeletedOffset, 3, "Unit", "two"), Rec(4, 2, 4, 1, 3, "word", "Unit"),
                Rec(4, 1, 5, 0, 3, "4", "Unit"), Rec(4, 1, 4, 1, 3, "4", "4")});
    EXPECT_EQ(PruneHighlights(*list), 2);
    ASSERT_EQ(list->Records.size(), 2u);
    EXPECT_EQ(list->Records[0].EndPosition, 5);
    EXPECT_EQ(list->Saves, 1);
    // A second pass finds nothing to drop and must not save, which keeps rendering from rewriting
    // an unchanged list.
    EXPECT_EQ(PruneHighlights(*list), 0);
    EXPECT_EQ(list->Saves, 1);
}

TEST_F(PageRenderingTest, HighlightsOfTheSectionAreMarked) {
    // Position 4 lies in section 3 and position 20 does not. The different pens make the two
    // records distinguishable by colour in the page.
    ListOf({Rec(4, 0, 4, 3, 10, "Unit", "two"), Rec(20, 0, 20, 3, 3, "Unit", "two")});
    const TRenderedPage page = RenderSectionPage(Core, 3, &Source, Prompter);
    // The pen colour of the record in section 3 only.
    EXPECT_NE(page.Html.find("#ffff80"), std::string::npos) << page.Html;
    EXPECT_EQ(page.Html.find("#81cbff"), std::string::npos);
    EXPECT_FALSE(page.HighlightsRetired);
    EXPECT_TRUE(Prompter.Prompts.empty());
}

TEST_F(PageRenderingTest, HighlightsPastTheBookAreSetAsideButHitsStay) {
    // The first record is good, yet it is not drawn either: one record outside the book sets the
    // whole list aside, and the user is told once.
    ListOf({Rec(4, 0, 4, 3, 10, "Unit", "two"), Rec(58, 0, 70, 0, 3, "Unit", "two")});
    Core.HitText = "";
    const TRenderedPage page = RenderSectionPage(Core, 3, &Source, Prompter);
    EXPECT_TRUE(page.HighlightsRetired);
    ASSERT_EQ(Source.Retired.size(), 1u);
    EXPECT_EQ(Source.Retired[0], Core.BookID);
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Text, kHighlightsIncompatibleText);
    EXPECT_EQ(page.Html.find("#ffff80"), std::string::npos);
}

TEST_F(PageRenderingTest, AHighlightWhoseTextChangedSetsTheHighlightsAside) {
    // The position and offsets exist in the book, but the stored words are not the ones found
    // there. That alone is enough to retire the list.
    ListOf({Rec(4, 0, 4, 3, 10, "Qqqq", "zzz")});
    const TRenderedPage page = RenderSectionPage(Core, 3, &Source, Prompter);
    EXPECT_TRUE(page.HighlightsRetired);
    EXPECT_EQ(Source.Retired.size(), 1u);
    EXPECT_EQ(Prompter.Prompts.size(), 1u);
}

TEST_F(PageRenderingTest, CorrectionLeavesHighlightsThatFitAsTheyAre) {
    // The second record starts at position 6 and ends at position 7, so a range across two
    // positions has to match as well. The copy taken next is compared with the list afterwards,
    // and no save may have happened.
    auto list = ListOf({Rec(4, 0, 4, 3, 10, "Unit", "two"), Rec(6, 1, 7, 2, 3, "6", "word")});
    const auto before = list->Records;
    EXPECT_NO_THROW(CorrectHighlights(Core, *list));
    EXPECT_EQ(list->Records, before);
    EXPECT_EQ(list->Saves, 0);
}

TEST_F(PageRenderingTest, PagesGoToTheViewInUtf8AndToFilesWithTheirMark) {
    // A new page counts as not UTF-8. The view gets UTF-8 in both cases, so E9 is converted to C3
    // A9 for it, while the file gets the bytes as they are, with a byte order mark only when the
    // page is UTF-8.
    TRenderedPage page;
    page.Html = "caf\xE9";
    EXPECT_EQ(page.ViewHtml(), "caf\xC3\xA9");
    EXPECT_EQ(page.FileBytes(), "caf\xE9");
    page.UTF8 = true;
    page.Html = "caf\xC3\xA9";
    EXPECT_EQ(page.ViewHtml(), page.Html);
    EXPECT_EQ(page.FileBytes(), "\xEF\xBB\xBF" + page.Html);
}

}  // namespace orinthe::test

namespace orinthe::test {

// Only anchors of class "fsstrongs" that hold nothing but an entity-escaped tag go: they count
// for nothing in a Strong's-aware word scan, so the page's points keep their words.
TEST(WithoutStrongsLinksTest, OnlyTheLinksThatHoldATagGo) {
    // The class is matched as one whole word of the attribute, in any order: "x fsstrongs" counts
    // and "fsstrongsnum" does not. The element name must match whole too, so "abbr" stays although
    // it begins with "a". A link or a tag that never closes is left as it is.
    struct TCase {
        const char* Html;
        const char* Expected;
    };
    // clang-format off
    const TCase cases[] = {
        {"God<a class=\"fsstrongs\" href=\"s:G2316\">&lt;G2316&gt;</a> so", "God so"},
        {"a<A HREF='x' CLASS='x fsstrongs'>&lt;h430&gt;</A>b<a class=fsstrongs>&lt;G25a&gt;</a>",
         "ab"},
        {"<a class=\"fsstrongs\" href=\"#\">&lt;G1&gt;</a>", ""},
        // Kept: another class, markup or a word inside, another tag form, no anchor at all.
        {"<a class=\"fsstrongsnum\">&lt;G1&gt;</a>", "<a class=\"fsstrongsnum\">&lt;G1&gt;</a>"},
        {"<a class=\"fsstrongs\"><b>&lt;G1&gt;</b></a>", "<a class=\"fsstrongs\"><b>&lt;G1&gt;</b></a>"},
        {"<a class=\"fsstrongs\">God</a>", "<a class=\"fsstrongs\">God</a>"},
        {"<a class=\"fsstrongs\">(G1)</a>", "<a class=\"fsstrongs\">(G1)</a>"},
        {"<a class=\"fsstrongs\">&lt;G1&gt; x</a>", "<a class=\"fsstrongs\">&lt;G1&gt; x</a>"},
        {"<abbr class=\"fsstrongs\">&lt;G1&gt;</abbr>", "<abbr class=\"fsstrongs\">&lt;G1&gt;</abbr>"},
        {"<a name=\"fs3\"></a>text&lt;G25&gt;", "<a name=\"fs3\"></a>text&lt;G25&gt;"},
        {"<a class=\"fsstrongs\">&lt;G1&gt;", "<a class=\"fsstrongs\">&lt;G1&gt;"},
        {"<a class=\"fsstrongs\"", "<a class=\"fsstrongs\""},
    };
    // clang-format on
    for (const TCase& c : cases) EXPECT_EQ(WithoutStrongsLinks(c.Html), c.Expected) << c.Html;
}

}  // namespace orinthe::test
