// The rules of bookmark markers: the marker text, the "bkmk://" links, which marker is filled,
// the picture swapped on a change, the proposed caption on books made with the book writer, and
// the toggle.
#include "reading/BookReading/Core/BookmarkMarkers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "readingcore/ReadingFixtures.h"

namespace orinthe {
namespace {

using ::testing::ElementsAre;

// Checks bookmark markers from the HTML of one link up to the toggle that adds or removes a
// bookmark. The first tests compare values built from a position and a flag and need no book; the
// marker list test adds a bookmark list in a temporary folder. The caption and toggle tests open
// small books through a shared fixture. There the toggle hands its proposed caption to a dialog,
// whose answer decides whether the list gains an entry.
TEST(BookmarkMarkersTest, AMarkerIsOneLinkHoldingOnePicture) {
    EXPECT_EQ(BookmarkMarkerHtml(1234, true),
              "<a class=\"bkmk\" href=\"bkmk://1234\"><img src=\"orres:BkMkOn\" border=\"0\" "
              "width=\"18\" height=\"14\" id=\"bkmk1234\"></a>");
    EXPECT_EQ(BookmarkMarkerHtml(7, false),
              "<a class=\"bkmk\" href=\"bkmk://7\"><img src=\"orres:BkMkOff\" border=\"0\" "
              "width=\"18\" height=\"14\" id=\"bkmk7\"></a>");
}

TEST(BookmarkMarkersTest, BookmarkLinksReadBackAsTheirPosition) {
    // Scheme case and one trailing slash are tolerated; a sign, trailing letters or a missing
    // number give no position. 99999999999 is past the int32_t maximum of 2147483647 and must come
    // back empty, not wrapped. Since 0 is a valid position, callers must test the optional and not
    // the number.
    const std::vector<std::pair<std::string, std::optional<int32_t>>> cases = {
        {"bkmk://1234", 1234},
        {"BKMK://5", 5},
        {"bkmk://5/", 5},
        {"bkmk://0", 0},
        {"bkmk://", std::nullopt},
        {"bkmk://-5", std::nullopt},
        {"bkmk://5x", std::nullopt},
        {"bkmk://99999999999", std::nullopt},
        {"http://5", std::nullopt},
        {"bkmk:5", std::nullopt},
        {"bkmk://+5", std::nullopt},
    };
    for (const auto& [url, position] : cases) EXPECT_EQ(ParseBookmarkLink(url), position) << url;
    EXPECT_EQ(ParseBookmarkLink(BookmarkLink(42)), 42);
}

TEST(BookmarkMarkersTest, AMarkerIsFilledExactlyWhenTheListHoldsItsPosition) {
    test::TTempDir dir;
    TBookmarkList list(dir.Folder(), 1, 1);
    // 15 lies on no anchor of the page, 30 on an anchor that may find no content: neither may
    // empty a later marker.
    for (int32_t s : {15, 30, 40, 70}) list.Add(s, "x", 0);
    const std::vector<int32_t> anchors = {10, 20, 30, 40, 50, 60, 70};
    std::vector<bool> filled;
    for (const TBookmarkMarker& m : BookmarkMarkers(anchors, &list)) {
        filled.push_back(m.Filled);
        EXPECT_EQ(m.AnchorId, "fs" + std::to_string(m.Position));
        EXPECT_EQ(m.Html, BookmarkMarkerHtml(m.Position, m.Filled));
    }
    // Anchors 30, 40 and 70 are filled. Bookmark 15 falls between 10 and 20 and fills neither, so
    // a match by nearest anchor would fail here.
    EXPECT_THAT(filled, ElementsAre(false, false, true, true, false, false, true));
    // A null list is a permitted argument and means that no position is bookmarked.
    for (const TBookmarkMarker& m : BookmarkMarkers(anchors, nullptr)) EXPECT_FALSE(m.Filled);
}

TEST(BookmarkMarkersTest, AChangeSwapsThePictureOfItsPosition) {
    // The flag is the state before the change, so false gives the On picture. The image id has the
    // same form as the id in the marker's HTML, which lets the picture be found in the page.
    const TBookmarkImageChange added = BookmarkImageChange(12, false);
    EXPECT_EQ(added.ImageId, "bkmk12");
    EXPECT_EQ(added.Source, "orres:BkMkOn");
    EXPECT_EQ(BookmarkImageChange(12, true).Source, "orres:BkMkOff");
}

class BookmarkCaptionTest : public ::testing::Test {
  protected:
    test::TReadingFixture F;
};

TEST_F(BookmarkCaptionTest, TheCaptionIsTheVerseAndTheContentsEntry) {
    auto bible = F.Open(test::SmallBible(), "bible");
    auto commentary = F.Open(test::SmallCommentary(), "commentary");
    auto words = F.Open(test::SmallWordBook(), "words");
    struct TCase {
        IBookReader* Reader;
        int32_t Position;
        std::string Caption;
    };
    // The commentary rows show how a range is shortened: 1:1-5 stays in one chapter and names it
    // once, while 1:6-2:3 crosses into the next and names both.
    for (const TCase& c :
         {TCase{bible.get(), 1, "Ge 1:1 - Genesis"}, TCase{bible.get(), 4, "Ex 1:1 - Exodus"},
          TCase{commentary.get(), 2, "Ge 1:6-2:3 - Creation"},
          TCase{commentary.get(), 1, "Ge 1:1-5 - Creation"}, TCase{words.get(), 2, "Abel"}})
        EXPECT_EQ(ProposeBookmarkCaption(*c.Reader, c.Position), c.Caption) << c.Position;
}

TEST_F(BookmarkCaptionTest, ToggleDeletesABookmarkOrAddsTheOneTheDialogAccepts) {
    auto bible = F.Open(test::SmallBible(), "bible");
    auto list = std::make_shared<TBookmarkList>(F.DesktopFolder, 7, 42);
    TAcceptingAddBookmarkDialog accepting;
    ToggleBookmarkAt(list, *bible, 2, accepting);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->GetItem(0).Name, "Ge 1:2 - Genesis");
    EXPECT_EQ(list->GetItem(0).Category, 0);
    // Position 2 is bookmarked by now, so the same call takes the deleting branch.
    ToggleBookmarkAt(list, *bible, 2, accepting);
    EXPECT_EQ(list->Count(), 0);

    // Gives no answer itself but keeps the question and the callback, so the test chooses when and
    // how to answer. Folder starts at -1 so that the 0 expected below must come from the call.
    struct TRefusing : IAddBookmarkDialog {
        void ExecuteAddBookmarkDialog(const std::string& caption, int32_t folder,
                                      TDone done) override {
            Asked = caption;
            Folder = folder;
            Done = std::move(done);
        }
        std::string Asked;
        int32_t Folder = -1;
        TDone Done;
    } later;
    ToggleBookmarkAt(list, *bible, 3, later);
    EXPECT_EQ(later.Asked, "Ge 1:3 - Genesis");
    EXPECT_EQ(later.Folder, 0);
    EXPECT_EQ(list->Count(), 0);
    // The toggle has long returned, yet the callback must still reach the list. The name and
    // folder given here win over the proposed caption and folder 0.
    later.Done(true, "My name", 4);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->GetItem(0).Name, "My name");
    EXPECT_EQ(list->GetItem(0).Category, 4);
    ToggleBookmarkAt(list, *bible, 4, later);
    // A refusal adds nothing even though a name comes with it; the one bookmark left is that of
    // position 3.
    later.Done(false, "Cancelled", 0);
    EXPECT_EQ(list->Count(), 1);
}

}  // namespace
}  // namespace orinthe
