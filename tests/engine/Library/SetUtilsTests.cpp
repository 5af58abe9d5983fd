// The set helpers over a library of two sets: the three-volume set of SetFixtures.h (volume 1
// listed but only in the book list, without a file, in some cases) and a second set.
#include "engine/Library/SetUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/SetFixtures.h"
#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

using ::testing::ElementsAre;

class SetUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        F.Library.AddBook("single", 60, 1, "A Single Book");
        F.Library.AddBook("other1", 61, 1, "Other One");
        // A second set that lists volume 50-2 too, and one of its own.
        F.Library.AddSet("zz.set", {{61, 1}, {50, 2}}, "ZZ", "Another Set");
        F.Rebuild();
        Set0 = F.Set();
    }

    const TLibraryManager& M() const { return *F.Manager; }
    TLibraryBookPtr Find(int32_t pub, int32_t book) const {
        return M().Books().FindByID({pub, book});
    }
    // A volume the library knows without a file, as the book list adds them.
    void UninstallVolume1() { Find(50, 2)->FileName.clear(); }

    test::TSetFixture F;
    TLibrarySetPtr Set0;
};

std::vector<std::string> IDs(const TLibraryBookList& books) {
    std::vector<std::string> ids;
    for (const auto& b : books)
        ids.push_back(std::to_string(b->PubNum) + "-" + std::to_string(b->BookNum));
    return ids;
}

TEST_F(SetUtilsTest, BookNamesShowSetVolumesUnderTheSetsLongName) {
    TLibraryBookList books;
    books.Add(Find(60, 1));
    books.Add(Find(50, 3));
    books.Add(Find(50, 1));
    TBookNameList names;
    FillBookNameList(M(), books, names);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].first, "A Single Book");
    EXPECT_EQ(names[1].first, "The Three Volumes");
    EXPECT_EQ(names[1].second, Find(50, 3));
    EXPECT_EQ(names[2].first, "The Three Volumes");
    EXPECT_EQ(names[2].second, Find(50, 1));
}

TEST_F(SetUtilsTest, CollapseListsEachSetOnceAsItsFirstInstalledVolume) {
    // 50-2 is listed by both sets; it keeps the first, which the later one cannot take.
    EXPECT_EQ(Find(50, 2)->SetIndex, 0);
    EXPECT_EQ(M().IndexOfSetOfBook({50, 2}), 0);
    EXPECT_EQ(M().IndexOfSetOfBook({60, 1}), -1);

    TLibraryBookList books;
    books.Add(Find(50, 3));
    books.Add(Find(60, 1));
    M().CollapseSetVolumes(books);
    EXPECT_THAT(IDs(books), ElementsAre("60-1", "50-1"));

    // A volume that is not installed stays where it was.
    UninstallVolume1();
    TLibraryBookList listed;
    listed.Add(Find(50, 2));
    listed.Add(Find(60, 1));
    M().CollapseSetVolumes(listed);
    EXPECT_THAT(IDs(listed), ElementsAre("50-2", "60-1"));
}

TEST_F(SetUtilsTest, FirstVolumesAndMissingFiles) {
    EXPECT_EQ(M().GetFirstVolume(*Set0), (TBookID{50, 1}));
    EXPECT_EQ(M().GetFirstInstalledVolume(*Set0), (TBookID{50, 1}));
    EXPECT_FALSE(SetHasMissingVolumeFile(M(), *Set0));
    Find(50, 1)->FileName.clear();
    EXPECT_EQ(M().GetFirstVolume(*Set0), (TBookID{50, 1}));
    EXPECT_EQ(M().GetFirstInstalledVolume(*Set0), (TBookID{50, 2}));
    EXPECT_TRUE(SetHasMissingVolumeFile(M(), *Set0));
    TLibrarySet none;
    EXPECT_EQ(M().GetFirstInstalledVolume(none), TBookID{});
    EXPECT_EQ(M().GetFirstVolume(none), TBookID{});
}

TEST_F(SetUtilsTest, VolumesAreWalkedInSetOrderUntilACallbackStops) {
    UninstallVolume1();
    TLibraryBookList all, installed;
    AddSetVolumes(M(), 0, all, false);
    AddSetVolumes(M(), 0, installed, true);
    EXPECT_THAT(IDs(all), ElementsAre("50-1", "50-2", "50-3"));
    EXPECT_THAT(IDs(installed), ElementsAre("50-1", "50-3"));

    std::vector<std::string> seen;
    auto record = [&](bool stopAt3) {
        return [&seen, stopAt3](const TLibraryBookPtr& b) {
            seen.push_back(std::to_string(b->BookNum));
            return stopAt3 && b->BookNum == 3;
        };
    };
    EXPECT_FALSE(ForEachSetVolume(M(), 0, record(false)));
    EXPECT_THAT(seen, ElementsAre("1", "3"));
    seen.clear();
    EXPECT_TRUE(ForEachSetVolume(M(), 0, record(true)));
    seen.clear();
    EXPECT_FALSE(ForEachSetVolume(M(), 7, record(true)));
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(ForEachBookVolume(M(), Find(60, 1), record(false)));
    EXPECT_THAT(seen, ElementsAre("1"));
}

TEST_F(SetUtilsTest, PositionHelpersGoThroughTheSetReader) {
    auto reader = F.NewReader();
    EXPECT_EQ(VolumeToSetPositionByID(*reader, {50, 2}, 2), 7);
    EXPECT_TRUE(IsVolumePositionValid(*reader, {50, 3}, 2));
    EXPECT_FALSE(IsVolumePositionValid(*reader, {50, 3}, 3));
    EXPECT_FALSE(IsVolumePositionValid(*reader, {99, 3}, 0));
    EXPECT_EQ(VolumeToSetPosition(*reader, 1, 0), 5);
    EXPECT_EQ(SetToVolumePosition(*reader, 7), 2);
    int32_t entry = 6;
    EXPECT_EQ(VolumeOfTOCEntry(*reader, entry), 2);
    EXPECT_EQ(entry, 0);
    // The bookmark of volume 1, taken to set by the volume shown.
    EXPECT_EQ(VolumeToSetPositionByID(*reader, {50, 2}, reader->GetBookmarkPosition("mark")), 7);
}

}  // namespace
}  // namespace orinthe
