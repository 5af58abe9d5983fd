// The contents and tours of the three-volume set (SetFixtures.h) read as one.
#include "engine/Sets/SetTOCReaders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/SetFixtures.h"
#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

using ::testing::ElementsAre;

// Each test gets a fresh fixture and reader, so its open-file count starts anew. To trace the
// numbers: volume 0 holds entries 0 to 2, volume 1 entries 3 to 5, and volume 2 entries 6 and 7.
class SetTOCReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        R = F.NewReader();
        TOC = R->GetTOCReader();
        Tours = R->GetToursReader();
    }

    std::vector<std::string> RootCaptions() {
        std::vector<std::string> captions;
        const int32_t count = TOC->GetChildCount(-1);
        for (int32_t i = 0; i < count; ++i) {
            // The call gets a copy, so the loop counter stays out of its reach.
            int32_t index = i;
            captions.push_back(TOC->GetCaption(TOC->GetChild(-1, index)));
        }
        return captions;
    }

    // Members are destroyed in reverse order, so the fixture outlives the reader and the two
    // tables taken from it.
    test::TSetFixture F;
    std::shared_ptr<TSetReader> R;
    std::shared_ptr<ITOCReader> TOC;
    std::shared_ptr<IToursReader> Tours;
};

// The counts come before any caption is read, so that the open-file check covers them alone.
TEST_F(SetTOCReaderTest, TheRootHoldsTheTopLevelsOfAllVolumesInTurn) {
    EXPECT_EQ(TOC->GetCount(), 8);
    EXPECT_TRUE(TOC->HasChildren(-1));
    EXPECT_EQ(TOC->GetChildCount(-1), 5);
    // From the stored counts: no volume is opened for them.
    EXPECT_EQ(F.Files.OpenFileCount(), 0u);
    int32_t index = 2;
    EXPECT_EQ(TOC->GetChild(-1, index), 3);  // volume 1's first top-level entry
    EXPECT_THAT(RootCaptions(),
                ElementsAre("Genesis", "Exodus", "Exodus continued", "Leviticus", "Matthew"));
    EXPECT_EQ(TOC->GetChildCount(3), 1);
    index = 0;
    EXPECT_EQ(TOC->GetChild(3, index), 4);
    EXPECT_EQ(TOC->GetCaption(4), "Bondage");
    EXPECT_EQ(TOC->GetEntryName(7), "Genealogy");
    EXPECT_EQ(TOC->GetPath(4, "/"), "Exodus continued/Bondage");
    // Records stay in the volume's numbering.
    EXPECT_EQ(TOC->GetEntry(4).Position, 1u);
    EXPECT_EQ(TOC->GetItem(4).Name, "Bondage");
    // A set position adds the place where the volume begins: entry 4 is at 1 within volume 1,
    // which begins at 5, giving 6.
    EXPECT_EQ(TOC->GetEntryPosition(4), 6);
    EXPECT_EQ(TOC->GetEntryPosition(7), 10);
}

// Entry 7 begins at 10, so with true position 11 falls back to it, while with false the search
// runs past the last volume and gives 8, the entry count.
TEST_F(SetTOCReaderTest, PositionsAndSectionsFindEntriesInSetNumbers) {
    EXPECT_EQ(TOC->FindByPosition(6, true), 4);
    EXPECT_EQ(TOC->FindByPosition(8, true), 5);
    EXPECT_EQ(TOC->FindByPosition(11, true), 7);
    EXPECT_EQ(TOC->EntryOfSectionStart(7), 5);
    EXPECT_EQ(TOC->EntryOfSectionEnd(11), 7);
    EXPECT_EQ(TOC->FindByPosition(4, false), 2);
    // No entry at or after the position in its volume: the next volume's first, or the end.
    EXPECT_EQ(TOC->FindByPosition(11, false), 8);
}

TEST_F(SetTOCReaderTest, FindByPathSearchesTheNamedVolumeOnly) {
    // The key picks the volume before the path matters: the path found under {50, 2} gives -1
    // under {50, 1}, and {50, 9} matches no volume at all.
    EXPECT_EQ(TOC->FindByPath("Exodus continued\\Bondage", {50, 2}), 4);
    EXPECT_EQ(TOC->FindByPath("Exodus continued\\Bondage", {50, 1}), -1);
    EXPECT_EQ(TOC->FindByPath("Genesis", {50, 9}), -1);
    EXPECT_EQ(F.Files.OpenFileCount(), 4u);  // volumes 0 and 1 only
}

TEST_F(SetTOCReaderTest, GroupsOfOneNameMergeAndKeepEachVolumesOwnIndex) {
    ASSERT_EQ(TOC->GetGroupCount(), 3);
    std::vector<std::string> names;
    for (int32_t g = 0; g < 3; ++g) names.emplace_back(TOC->GetGroup(g).Name);
    // Names that differ in case stay apart.
    EXPECT_THAT(names, ElementsAre("Law", "History", "law"));
    // The merged range runs from the first volume's start to the last one's end: entries 0 to 5
    // span volumes 0 and 1, while volume 2 has no "Law" and adds nothing.
    const TTOCGroup law = TOC->GetGroup(0);
    EXPECT_EQ(law.FirstEntry, 0u);
    EXPECT_EQ(law.LastEntry, 5u);
    auto* set = dynamic_cast<TSetTOCReader*>(TOC.get());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->VolumeGroupOf(0, 1), 1);  // "Law" is volume 1's second group
    EXPECT_EQ(set->VolumeGroupOf(0, 2), -1);

    // Volume 1's "Law" is its group 1, not group 0 ("History").
    EXPECT_EQ(TOC->FindByName("Leviticus", 0, false), 5);
    EXPECT_EQ(TOC->FindByName("Exodus", 0, false), 2);
    EXPECT_EQ(TOC->FindByName("Leviticus", 1, false), -1);
    EXPECT_EQ(TOC->FindByName("Matthew", 2, false), 6);
    EXPECT_EQ(TOC->FindByName("Bondage", -1, true), 4);
    EXPECT_EQ(TOC->FindByName("Nothing", -1, false), -1);
}

// A set's contents are put together from its volumes, so even an empty block is refused with an
// exception.
TEST_F(SetTOCReaderTest, SetDataIsRefused) {
    EXPECT_THROW(TOC->SetData(TContentsBlock()), EInternalException);
}

TEST_F(SetTOCReaderTest, ToursOfOneNameMergeAcrossTheVolumes) {
    ASSERT_EQ(Tours->GetTourCount(), 2);
    EXPECT_EQ(Tours->GetTour(0).Title, "Creation");
    EXPECT_EQ(Tours->GetTour(1).Title, "Exodus");
    auto* set = dynamic_cast<TSetToursReader*>(Tours.get());
    ASSERT_NE(set, nullptr);
    // The arguments are the set's tour and the volume; -1 marks a volume without that tour, as
    // volume 1 is for "Creation".
    EXPECT_EQ(set->VolumeTourOf(0, 0), 0);
    EXPECT_EQ(set->VolumeTourOf(0, 1), -1);
    EXPECT_EQ(set->VolumeTourOf(0, 2), 0);
    // Present in volumes 0 and 2: their entries one after the other.
    ASSERT_EQ(Tours->GetTourEntryCount(0), 3);
    std::vector<std::string> items;
    for (int32_t k = 0; k < 3; ++k) items.emplace_back(Tours->GetTourEntry(0, k).Name);
    EXPECT_THAT(items, ElementsAre("Light", "Generations", "Isaac"));
    EXPECT_EQ(Tours->GetTourEntryCount(1), 1);
}

TEST_F(SetTOCReaderTest, ATourFilterIsCountedByAskingEachVolume) {
    TTourSet tours;
    tours.set(0);
    TOC->SetTourFilter(tours);
    EXPECT_TRUE(TOC->IsFiltered());
    // Each volume filters by its own tour 0 (volume 1's is "Exodus").
    const int32_t count = TOC->GetChildCount(-1);
    EXPECT_EQ(count, 3);
    // The index equals the filtered count, one past the last child. Without the filter, 3 would
    // still be a valid index, so -1 shows that GetChild applies the filter too.
    int32_t beyond = count;
    EXPECT_EQ(TOC->GetChild(-1, beyond), -1);
    // An empty tour set lifts the filter, and the count must return to 5 rather than stay at the
    // filtered 3.
    TOC->SetTourFilter({});
    EXPECT_FALSE(TOC->IsFiltered());
    EXPECT_EQ(TOC->GetChildCount(-1), 5);
}

// Builds its own fixture because the volumes must be rewritten before a reader is made.
TEST(SetToursWithoutToursTest, ASetWithoutToursOpensNoVolume) {
    test::TSetFixture f;
    TBookDesc plain = test::SetVolume0();
    plain.Tours.clear();
    TBookDesc second = test::SetVolume1();
    second.Tours.clear();
    TBookDesc third = test::SetVolume2();
    third.Tours.clear();
    f.WriteVolume(0, plain);
    f.WriteVolume(1, second);
    f.WriteVolume(2, third);
    // Has to follow all three writes and precede NewReader, so that the reader is made from the
    // volumes without tours.
    f.Rebuild();
    auto reader = f.NewReader();
    EXPECT_EQ(reader->GetToursReader()->GetTourCount(), 0);
    EXPECT_EQ(f.Files.OpenFileCount(), 0u);
}

}  // namespace
}  // namespace orinthe
