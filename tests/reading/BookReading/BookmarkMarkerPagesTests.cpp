// Bookmark markers in book pages made with the book writer and shown in a browser view: where a
// marker goes, which picture it shows, markers switched off and on, a change made in another
// window, the click that adds (with the proposed caption) and deletes, and a bookmark file that
// cannot be written.
#include "reading/BookReading/BookmarkMarkerPages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonValue>
#include <QTest>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "readingcore/ReadingFixtures.h"
#include "ui/BrowserView.h"
#include "ui/ViewScripts.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

using ::testing::ElementsAre;

constexpr int kWaitMs = test::kPageWaitMs;

TUnitDesc Unit(std::string html, uint32_t verse = 0) {
    TUnitDesc unit;
    unit.Html = std::move(html);
    if (verse) unit.Verses.push_back(verse);
    return unit;
}

// A book of one text block, so that its page holds every unit, each behind its unit anchor.
TBookDesc OnePageBook(TBookType type, std::vector<TUnitDesc> units) {
    TBookDesc book;
    book.Pub = 7;
    book.Book = 42;
    book.BookType = type;
    THeadBlockDesc head;
    head.Blocks.push_back({std::move(units)});
    book.HeadBlocks = {head};
    return book;
}

// Units 0-5: a paragraph, bare text, two line breaks before text, a paragraph, an empty
// division before a paragraph, a paragraph.
TBookDesc PlacementBook() {
    return OnePageBook(TBookType::btLiterature,
                       {Unit("<p>First paragraph</p>"), Unit("bare words"),
                        Unit("<br><br>after the breaks"), Unit("<p>Third paragraph</p>"),
                        Unit("<div></div><p>After an empty division</p>"), Unit("<p>Last</p>")});
}

class BookmarkMarkerPageTest : public ::testing::Test {
  protected:
    struct TWindow {
        std::unique_ptr<TBrowserView> View;
        std::unique_ptr<TBookmarkMarkerPage> Markers;
    };

    void SetUp() override { FList = std::make_shared<TBookmarkList>(F.DesktopFolder, 7, 42); }

    // Opens the book and shows its one page in a new window that shows the markers.
    TWindow& Show(const TBookDesc& book) {
        FReader = F.Open(book, "book" + std::to_string(FWindows.size()));
        std::string page;
        FReader->GetPage(1, page, "", "");
        TWindow& w = FWindows.emplace_back();
        w.View = std::make_unique<TBrowserView>();
        w.View->resize(800, 600);
        w.View->show();
        w.View->LoadHtml(page, QUrl::fromLocalFile(QString::fromStdString(F.Dir.Folder())),
                         TPageTrust::ptContent);
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return w.View->IsReady(); }, kWaitMs));
        w.Markers = std::make_unique<TBookmarkMarkerPage>(*w.View);
        w.Markers->SetBookmarkList(FList);
        return w;
    }
    int32_t Placed(TWindow& w) {
        return Counted([&](auto done) { w.Markers->InsertBookmarkMarkers(done); });
    }
    int32_t Visible(TWindow& w, bool visible) {
        return Counted([&](auto done) { w.Markers->SetMarkersVisible(visible, done); });
    }
    template <class F>
    int32_t Counted(F call) {
        int32_t count = -1;
        call([&](int32_t n) { count = n; });
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return count >= 0; }, kWaitMs));
        return count;
    }
    QJsonValue Eval(TWindow& w, const QString& script) { return test::EvalInView(*w.View, script); }
    // Each marker picture as id and state: "bkmk3+" filled, "bkmk3-" empty.
    std::vector<std::string> Pictures(TWindow& w) {
        return test::EvalTexts(*w.View,
                               QStringLiteral("Array.from(document.querySelectorAll('a.bkmk img'))"
                                              ".map(function (i) { return i.id + "
                                              "(/BkMkOn$/.test(i.getAttribute('src')) ? '+' : "
                                              "'-'); })"));
    }
    std::string Text(TWindow& w, const QString& script) {
        return Eval(w, script).toString().toStdString();
    }

    test::TReadingFixture F;
    TBookmarkListPtr FList;
    std::shared_ptr<IBookReader> FReader;
    std::deque<TWindow> FWindows;
    TRecordingPrompter FPrompter;
    TScopedUserPrompter FPrompterScope{FPrompter};
};

TEST_F(BookmarkMarkerPageTest, AMarkerGoesAtTheStartOfTheContentAfterItsAnchor) {
    TWindow& w = Show(PlacementBook());
    EXPECT_EQ(Placed(w), 5);
    // Bare text after anchor 1 gets none.
    EXPECT_THAT(Pictures(w), ElementsAre("bkmk0-", "bkmk2-", "bkmk3-", "bkmk4-", "bkmk5-"));
    struct TCase {
        const char* Id;
        const char* Where;  // the marker's parent and what follows the marker
    };
    const std::vector<TCase> cases = {
        {"bkmk0", "P First paragraph"},
        {"bkmk2", "BODY BR"},  // right before the second line break
        {"bkmk4", "P After an empty division"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Text(w, QStringLiteral("var a = document.getElementById('%1').parentElement;"
                                         "var n = a.nextSibling;"
                                         "a.parentElement.tagName + ' ' + (n.nodeType === 3 ? "
                                         "n.data : n.tagName)")
                              .arg(c.Id)),
                  c.Where);
    // Each picture is the program's own: the page shows it at its size.
    EXPECT_TRUE(orinthe::test::WaitFor(
        [&] { return Eval(w, "document.getElementById('bkmk0').naturalWidth").toInt() == 18; },
        kWaitMs));
}

TEST_F(BookmarkMarkerPageTest, MarkersOffAndOnLeaveOnePictureEach) {
    FList->Add(3, "three", 0);
    TWindow& w = Show(PlacementBook());
    int toggles = 0;
    w.Markers->OnUpdateToggleButtons = [&] { ++toggles; };
    EXPECT_EQ(Visible(w, true), 5);
    EXPECT_EQ(Visible(w, true), 0);
    EXPECT_EQ(Visible(w, false), 5);
    EXPECT_TRUE(Pictures(w).empty());
    // On again, and the page fix-ups put them in once more, before the first set has arrived.
    w.Markers->SetMarkersVisible(true);
    Placed(w);
    EXPECT_THAT(Pictures(w), ElementsAre("bkmk0-", "bkmk2-", "bkmk3+", "bkmk4-", "bkmk5-"));
    EXPECT_EQ(toggles, 4);
    EXPECT_TRUE(w.Markers->ShowMarkers());
}

TEST_F(BookmarkMarkerPageTest, AChangeInAnotherWindowFlipsOnePicture) {
    FList->Add(2, "two", 0);
    FList->Add(4, "four", 0);
    TWindow& first = Show(PlacementBook());
    TWindow& second = Show(PlacementBook());
    for (TWindow* w : {&first, &second}) Visible(*w, true);
    EXPECT_THAT(Pictures(first), ElementsAre("bkmk0-", "bkmk2+", "bkmk3-", "bkmk4+", "bkmk5-"));
    // The second window deletes one bookmark and adds another.
    FList->Delete(2);
    FList->Add(5, "five", 0);
    for (TWindow* w : {&first, &second})
        EXPECT_THAT(Pictures(*w), ElementsAre("bkmk0-", "bkmk2-", "bkmk3-", "bkmk4+", "bkmk5+"));
    // A window whose markers are off, or that shows another book, leaves its page alone.
    Visible(second, false);
    second.Markers->SetBookmarkList(nullptr);
    FList->Delete(4);
    EXPECT_TRUE(Pictures(second).empty());
    EXPECT_THAT(Pictures(first), ElementsAre("bkmk0-", "bkmk2-", "bkmk3-", "bkmk4-", "bkmk5+"));
}

TEST_F(BookmarkMarkerPageTest, ABookmarkOnAnUnmarkedAnchorLeavesLaterMarkersRight) {
    // 1 is bare text (no marker), 9 is on no anchor of the page.
    for (int32_t s : {1, 3, 9}) FList->Add(s, "x", 0);
    TWindow& w = Show(PlacementBook());
    Visible(w, true);
    EXPECT_THAT(Pictures(w), ElementsAre("bkmk0-", "bkmk2-", "bkmk3+", "bkmk4-", "bkmk5-"));
}

TEST_F(BookmarkMarkerPageTest, AClickAddsABookmarkWithTheVerseCaptionAndAnotherDeletesIt) {
    const TBookDesc bible = [] {
        TBookDesc b =
            OnePageBook(TBookType::btBible, {Unit("<h1>The Bible</h1>"),
                                             Unit("<p>In the beginning</p>", MakeRef24(1, 1, 1)),
                                             Unit("<p>And the earth</p>", MakeRef24(1, 1, 2))});
        b.Contents.Entries = {{1, 1, false, "Genesis", "", {}}};
        return b;
    }();
    TWindow& w = Show(bible);
    TAcceptingAddBookmarkDialog dialog;
    w.View->SetLinkHandler([&](const TLinkRequest& r) {
        return w.Markers->HandleLink(r.Url, *FReader, dialog) ? TLinkAction::laHandled
                                                              : TLinkAction::laRefuse;
    });
    Visible(w, true);
    EXPECT_THAT(Pictures(w), ElementsAre("bkmk0-", "bkmk1-", "bkmk2-"));

    Eval(w, "document.getElementById('bkmk1').click()");
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return FList->Count() == 1; }, kWaitMs));
    EXPECT_EQ(FList->GetItem(0).Section, 1);
    EXPECT_EQ(FList->GetItem(0).Name, "Ge 1:1 - Genesis");
    EXPECT_EQ(FList->GetItem(0).Category, 0);
    EXPECT_THAT(Pictures(w), ElementsAre("bkmk0-", "bkmk1+", "bkmk2-"));

    Eval(w, "document.getElementById('bkmk1').click()");
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return FList->Count() == 0; }, kWaitMs));
    EXPECT_THAT(Pictures(w), ElementsAre("bkmk0-", "bkmk1-", "bkmk2-"));
    EXPECT_FALSE(w.Markers->HandleLink("http://example.com/", *FReader, dialog));
}

TEST_F(BookmarkMarkerPageTest, AVolumeOfASetMarksTheSetWidePositionsOfItsList) {
    FList->Add(1003, "three", 0);
    TWindow& w = Show(PlacementBook());
    w.Markers->ToListPosition = [](int32_t p) { return p + 1000; };
    w.Markers->FromListPosition = [](int32_t p) { return p - 1000; };
    Visible(w, true);
    EXPECT_THAT(Pictures(w), ElementsAre("bkmk0-", "bkmk2-", "bkmk3+", "bkmk4-", "bkmk5-"));
    TAcceptingAddBookmarkDialog dialog;
    EXPECT_TRUE(w.Markers->HandleLink("bkmk://2", *FReader, dialog));
    FList->Delete(1003);
    EXPECT_TRUE(FList->Contains(1002));
    EXPECT_THAT(Pictures(w), ElementsAre("bkmk0-", "bkmk2+", "bkmk3-", "bkmk4-", "bkmk5-"));
}

TEST_F(BookmarkMarkerPageTest, AFileThatCannotBeWrittenIsReportedAndNothingChanges) {
    FList->Add(0, "zero", 0);
    TWindow& w = Show(PlacementBook());
    Visible(w, true);
    // The desktop folder is gone: the new file cannot be written.
    std::filesystem::remove_all(F.DesktopFolder);
    TAcceptingAddBookmarkDialog dialog;
    EXPECT_TRUE(w.Markers->HandleLink("bkmk://3", *FReader, dialog));
    ASSERT_EQ(FPrompter.Prompts.size(), 1u);
    EXPECT_EQ(FPrompter.Prompts[0].Kind, TPromptKind::pkError);
    EXPECT_EQ(FList->Count(), 1);
    EXPECT_THAT(Pictures(w), ElementsAre("bkmk0+", "bkmk2-", "bkmk3-", "bkmk4-", "bkmk5-"));
}

TEST_F(BookmarkMarkerPageTest, APageWithoutListOrAnchorsGetsNoMarkers) {
    TWindow& w = Show(PlacementBook());
    w.Markers->SetBookmarkList(nullptr);
    EXPECT_EQ(Placed(w), 0);
    TWindow& plain = Show(PlacementBook());
    plain.View->LoadHtml("<p>No anchors</p>", QUrl("file:///tmp/"), TPageTrust::ptContent);
    EXPECT_EQ(Placed(plain), 0);
}

TEST_F(BookmarkMarkerPageTest, EveryAnchorOfALongPageGetsItsMarker) {
    std::vector<TUnitDesc> units;
    for (int i = 0; i < 2000; ++i) units.push_back(Unit("<p>Unit " + std::to_string(i) + "</p>"));
    for (int32_t s = 0; s < 2000; s += 100) FList->Add(s, "x", 0);
    TWindow& w = Show(OnePageBook(TBookType::btLiterature, std::move(units)));
    EXPECT_EQ(Placed(w), 2000);
    EXPECT_EQ(Eval(w, "document.querySelectorAll('img[src=\"orres:BkMkOn\"]').length").toInt(), 20);
}

TEST(UnitAnchorPositionTest, OnlyUnitAnchorIdsReadAsPositions) {
    EXPECT_EQ(UnitAnchorPosition("fs0"), 0);
    EXPECT_EQ(UnitAnchorPosition("fs1234"), 1234);
    for (const char* id : {"", "fs", "fs-1", "fs1x", "xs12", "fs99999999999", "bkmk12"})
        EXPECT_EQ(UnitAnchorPosition(id), std::nullopt) << id;
}

}  // namespace
}  // namespace orinthe
