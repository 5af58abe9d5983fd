/*
 * Checks the logic behind the contents view without a window: tour buttons that act as one
 * exclusive filter, the memory of the last reported position and entry, and the path of row
 * numbers from the root to an entry. The state tests reuse one object from call to call, so the
 * order of their calls matters. The path test opens a book and asks its contents reader twice,
 * before and after a tour filter is set.
 */
#include "reading/Frames/Core/TOCPanes.h"

#include <gtest/gtest.h>

#include "readingcore/ReadingFixtures.h"

namespace orinthe::test {
namespace {

TEST(TOCPaneState, ToursAreExclusiveAndTheAllButtonIsDownWhenNoTourIs) {
    TTOCPaneState state;
    state.SetTourCount(3);
    EXPECT_TRUE(state.AllDown());
    EXPECT_TRUE(state.Filter().none());

    struct Step {
        int32_t tag;
        bool nowDown;
        bool all;
        std::vector<bool> tours;
    };
    // The rows share one state, so a row's result depends on the clicks above it. Tags count from
    // 1 and tours from 0: tag 2 presses tour 1.
    const Step steps[] = {
        {2, true, false, {false, true, false}},   // tour 2
        {3, true, false, {false, false, true}},   // tour 3 puts tour 2 up
        {3, false, true, {false, false, false}},  // tour 3 again: no filter
        {1, true, false, {true, false, false}},
        {0, true, true, {false, false, false}},  // the all-entries button
    };
    for (const Step& s : steps) {
        state.TourClicked(s.tag, s.nowDown);
        EXPECT_EQ(state.AllDown(), s.all) << "tag " << s.tag;
        TTourSet expected;
        for (int32_t t = 0; t < 3; ++t) {
            EXPECT_EQ(state.TourDown(t), s.tours[static_cast<size_t>(t)]) << "tag " << s.tag;
            if (s.tours[static_cast<size_t>(t)]) expected.set(static_cast<size_t>(t));
        }
        EXPECT_EQ(state.Filter(), expected) << "tag " << s.tag;
    }

    // The filter has 256 bits; a tour past them restricts nothing.
    state.SetTourCount(300);
    // Tag 256 is tour 255, the last bit. Tag 300 would need bit 299, and pressing it must also
    // drop the bit set here.
    state.TourClicked(256, true);
    EXPECT_TRUE(state.Filter().test(255));
    EXPECT_EQ(state.Filter().count(), 1u);
    state.TourClicked(300, true);
    EXPECT_TRUE(state.Filter().none());
}

TEST(TOCPaneState, APositionOrEntryReportedAgainChangesNothing) {
    TTOCPaneState state;
    EXPECT_TRUE(state.TakePosition(12));
    EXPECT_FALSE(state.TakePosition(12));
    EXPECT_TRUE(state.TakeEntry(3));
    EXPECT_FALSE(state.TakeEntry(3));
    // A rebuild selects the entry again.
    EXPECT_EQ(state.TakeReselect(), 3);
    EXPECT_TRUE(state.TakeEntry(3));
    state.Reset();
    EXPECT_EQ(state.ShownPosition(), -1);
    EXPECT_TRUE(state.TakePosition(12));
}

TEST(EntryRowPath, FollowsTheParentChainWithAndWithoutATour) {
    TBookDesc book = SmallBook(TBookType::btLiterature);
    // 0 Old Testament, 1 Genesis, 2 Chapter 1; 3 New Testament, 4 John, 5 Chapter 1, 6 Chapter 3.
    book.Contents.Entries = {
        ContentsEntry(0, 1, "Old Testament"), ContentsEntry(0, 2, "Genesis"),
        ContentsEntry(0, 3, "Chapter 1"),     ContentsEntry(1, 1, "New Testament"),
        ContentsEntry(1, 2, "John"),          ContentsEntry(1, 3, "Chapter 1"),
        ContentsEntry(1, 3, "Chapter 3")};
    TTourDesc tour;
    tour.Title = "Gospel";
    tour.Contents.Entries = {ContentsEntry(4, 1, "to John"), ContentsEntry(6, 1, "to Chapter 3")};
    book.Tours = {tour};
    TReadingFixture fixture;
    auto reader = fixture.Open(book, "toc");
    auto toc = reader->GetTOCReader();
    struct Case {
        int32_t entry;
        std::vector<int32_t> path;
    };
    // Chapter 3 is entry 6: second root, its first child, then that child's second, hence {1, 0,
    // 1}. Entries 7 and -1 lie outside the list and give an empty path.
    const Case plain[] = {{6, {1, 0, 1}}, {2, {0, 0, 0}}, {3, {1}}, {7, {}}, {-1, {}}};
    for (const Case& c : plain) EXPECT_EQ(EntryRowPath(*toc, c.entry), c.path) << c.entry;
    TTourSet gospel;
    gospel.set(0);
    toc->SetTourFilter(gospel);
    // The root shows Chapter 3 and John, by caption; neither has children under the tour.
    const Case toured[] = {{6, {0}}, {4, {1}}, {5, {}}, {2, {}}};
    for (const Case& c : toured) EXPECT_EQ(EntryRowPath(*toc, c.entry), c.path) << c.entry;
}

}  // namespace
}  // namespace orinthe::test
