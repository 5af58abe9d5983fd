// The search results window offscreen, over the three-volume set of the set fixture: refills
// from the container, rows of a search still running, its stop, what clicks on a row do, Enter,
// the check marks and the copy.
#include "study/Search/SearchResultFrames.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <QProgressBar>
#include <QPushButton>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Search/QueryDefinitions.h"
#include "engine/Search/QueryUtils.h"
#include "engine/Search/SearchResults.h"
#include "engine/Search/SearchRuns.h"
#include "engine/SetFixtures.h"
#include "foundation/Containers/GlobalTypes.h"
#include "reading/Exports/ExportContainers.h"
#include "shell/Toolbars/ImageButtons.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "study/Controls/URLBars.h"
#include "study/Controls/VariableLists.h"
#include "study/StyledText/Core/MCGlobals.h"
#include "support/FakeShell.h"
#include "support/RegisteredInstances.h"
#include "ui/PostedCalls.h"
#include "support/Waits.h"

#ifndef ORINTHE_SOURCE_DATA_DIR
// A fallback that lets the file compile without a folder from the build. A folder given there must
// end in a separator, because the file names are joined straight onto it.
#define ORINTHE_SOURCE_DATA_DIR ""
#endif

namespace orinthe {
namespace {

// Makes a hit with a single occurrence. The section is 2 for each hit, which the link tests below
// see as sec=1.
TSearchHitPtr Hit(TBookID book, int32_t position) {
    TOccurrence first;
    first.Position = position;
    first.Kind = kOccHit;
    auto hit = std::make_shared<TSearchHit>(first, book);
    hit->Section = 2;
    return hit;
}

// Hits in volume 0 (two), volume 1 and volume 2: one quick-jump entry.
std::unique_ptr<TSearchResults> VolumeHits(int count = 4) {
    auto results = std::make_unique<TSearchResults>();
    const std::vector<TSearchHitPtr> all = {Hit({50, 1}, 1), Hit({50, 1}, 2), Hit({50, 2}, 1),
                                            Hit({50, 3}, 1)};
    // count must lie between 0 and 4, the size of the list above; a larger one would read past its
    // end. A count of 3 leaves out the hit in volume 2.
    results->Hits().assign(all.begin(), all.begin() + count);
    results->Terms() = {"in"};
    return results;
}

// Posts a search worker's calls to the event loop; the worker can be held inside its post
// number HoldAt until Release, so that the test acts while the search is between two books.
class THeldPoster {
  public:
    // Lets a held worker go even when a failed ASSERT ends the test early. The worker's calls
    // refer to this object, so the tests declare it before the frame, which is then destroyed
    // first.
    ~THeldPoster() { Release(); }
    TSearchPoster Poster() {
        return [this](std::function<void()> call) {
            // The call is queued before the worker may be held, so the test can already process
            // post number HoldAt while the worker waits inside it.
            PostCall(QCoreApplication::instance(), "search", std::move(call));
            // Waiting gives up the lock, so Release can take it. The 20 seconds are a limit for a
            // test that never releases. Once FOpen is set it stays set, so a Release that comes
            // before the hold means no wait at all.
            std::unique_lock lock(FLock);
            if (++FPosted == HoldAt)
                FReleased.wait_for(lock, std::chrono::seconds(20), [this] { return FOpen; });
        };
    }
    void Release() {
        // The flag changes under the lock the waiting worker uses for its check. Otherwise the
        // notice could fall between that check and the start of the wait and be lost.
        const std::lock_guard lock(FLock);
        FOpen = true;
        FReleased.notify_all();
    }
    // Posts are counted from 1, so the default of -1 matches none of them and the worker runs
    // through.
    int HoldAt = -1;

  private:
    std::mutex FLock;
    std::condition_variable FReleased;
    int FPosted = 0;
    bool FOpen = false;
};

bool WaitFor(const std::function<bool()>& condition) {
    return test::WaitFor(condition);
}

// The worker runs while the test waits.
bool WaitForSearch(const std::function<bool()>& condition) {
    return orinthe::test::WaitFor(condition);
}

class SearchResultsFrameTest : public ::testing::Test {
  protected:
    SearchResultsFrameTest() {
        std::filesystem::create_directories(Set.Library.User + "Data");
        // copy_file throws when the source is missing or the target is already there, so a missing
        // data file shows up here and not later as a window that cannot be made.
        std::filesystem::copy_file(std::string(ORINTHE_SOURCE_DATA_DIR) + "mcstyles.ini",
                                   Set.Library.User + "Data/mcstyles.ini");
        std::filesystem::copy_file(std::string(ORINTHE_SOURCE_DATA_DIR) + "SearchResults.ht",
                                   Set.Library.User + "Data/SearchResults.ht");
    }

    // Built before the constructor body copies the style files, so it cannot have read them from
    // there by then. The styles are looked for when a window is made, which is why the last test
    // can take them away after the fixture is ready.
    TMCGlobals MCGlobals;

    // Hands out a plain pointer to the manager owned by Set, so the sources must not be used after
    // the fixture is gone.
    TSearchResultSources Sources() {
        TSearchResultSources sources;
        sources.Library = Set.Manager.get();
        sources.Openers = Set.Openers();
        return sources;
    }

    // The window shown, sized and filled with the hits.
    std::unique_ptr<TSearchResultsFrame> Shown(std::unique_ptr<TSearchResults> results,
                                               const std::string& text = "in") {
        auto frame = std::make_unique<TSearchResultsFrame>(MCGlobals, Exports, Sources(), Container);
        frame->resize(900, 600);
        // Links are recorded instead of opened, so a test can tell both which link was followed
        // and that none was.
        frame->OnFollowLink = [this](TContentFrame*, const std::string& link) {
            Followed.push_back(link);
        };
        frame->show();
        Container.SetResults(std::move(results));
        Container.SetQueryText(text);
        // The window fills in a later event, not inside SetResults, so the helper waits for the
        // first row. Results without a hit would make this wait run out and fail.
        EXPECT_TRUE(WaitFor([&] { return frame->ResultView()->ItemCount() > 0; }));
        // Paints at once instead of in a later event, before the tests ask for row rectangles and
        // click into them.
        frame->ResultView()->repaint();
        return frame;
    }

    // The centre of a column's cell in a row, in the list's viewport.
    static QPoint CellCentre(TSearchResultsFrame& frame, int row, int column) {
        // The row gives the top and bottom, and CellRect narrows it to the column, so the point
        // follows the current column widths.
        const QRect rect = frame.ResultView()->ItemRect(row);
        return frame.CellRect(column, rect).center();
    }

    static void Click(TSearchResultsFrame& frame, const QPoint& p) {
        QTest::mouseClick(frame.ResultView()->viewport(), Qt::LeftButton, {}, p);
    }

    // "the" over the set's three volumes.
    TQueryDefinition Definition() const {
        TQueryDefinition d;
        d.Text = "the";
        TLibraryBookList books;
        for (int n = 0; n < 3; ++n) books.Add(Set.VolumeBook(n));
        d.SetBooks(books);
        return d;
    }
    // The options keep the address of the container, which therefore has to outlive the search.
    TSearchRunOptions Options(TResultContainer& container) {
        TSearchRunOptions options;
        options.Results = &container;
        // Openers() returns a factory; the second pair of parentheses calls it to make the opener
        // for this search.
        options.Opener = Set.Openers()();
        return options;
    }
    // The window shown over the container, a search started into it.
    std::unique_ptr<TSearchResultsFrame> Searching(THeldPoster& poster) {
        // The window exists before the search starts, so it sees the rows from the first one on.
        // Unlike Shown, this returns without waiting, with the search still on its way.
        auto frame = std::make_unique<TSearchResultsFrame>(MCGlobals, Exports, Sources(), Container);
        frame->resize(900, 600);
        frame->show();
        StartQueryDefinition(Definition(), Options(Container), {poster.Poster(), {}, {}});
        return frame;
    }
    // The whole search on the calling thread.
    std::unique_ptr<TResultContainer> Oracle() {
        auto oracle = std::make_unique<TResultContainer>();
        // Uses the same definition as Searching but returns when the search is complete, so its
        // rows can serve as the expected result for the threaded one.
        EXPECT_TRUE(RunQueryDefinition(Definition(), Options(*oracle)));
        return oracle;
    }

    test::TSetFixture Set;
    TResultContainer Container;
    std::vector<std::string> Followed;
    TExportContainerFactory Exports = ExportContainerFactory();
};

TEST_F(SearchResultsFrameTest, ASearchShowsItsRowsAsTheyComeAndEndsAsARefillWouldShowIt) {
    const auto oracle = Oracle();
    const int32_t all = oracle->Results()->GetHitCount();
    // These two checks make sure the set suits the test: the hits must lie in more than one
    // volume, or holding the worker after the first would not leave a partial list to look at.
    ASSERT_GT(all, 2);
    ASSERT_NE(oracle->Results()->Hits().front()->GetBookID(),
              oracle->Results()->Hits().back()->GetBookID());

    // Held after the first volume's hits were posted.
    THeldPoster poster;
    // The worker stops inside its third post, which is already in the queue, so the rows can reach
    // the list while the remaining volumes wait.
    poster.HoldAt = 3;
    auto frame = Searching(poster);
    TVariableListBox& list = *frame->ResultView();
    ASSERT_TRUE(WaitForSearch([&] { return list.ItemCount() > 0; }));
    EXPECT_TRUE(Container.Searching());
    EXPECT_LT(list.ItemCount(), all);
    EXPECT_TRUE(frame->ProgressBar()->isVisible());
    EXPECT_TRUE(frame->StopButton()->isVisible());
    // One entry, and still one when all volumes are in, because the volumes of a set share it.
    EXPECT_EQ(frame->URLBar()->ItemCount(), 1);
    // A mark the user takes off while the search runs stays off.
    list.SetChecked(0, false);
    list.repaint();
    poster.Release();
    // The end of the search and the last rows can reach the window in different events, so both
    // are waited for.
    ASSERT_TRUE(WaitForSearch([&] { return !Container.Searching() && list.ItemCount() == all; }));
    // Runs what is still queued, so the progress bar and the Stop button are checked in their
    // final state.
    QCoreApplication::processEvents();

    EXPECT_FALSE(frame->ProgressBar()->isVisible());
    EXPECT_FALSE(frame->StopButton()->isVisible());
    // Between searches the count has the row to itself, its start in sight.
    const auto* count = frame->findChild<QLineEdit*>("HitCount");
    const auto* text = frame->findChild<QLineEdit*>("SearchText");
    ASSERT_TRUE(count && text);
    EXPECT_EQ(count->width(), text->width());
    EXPECT_EQ(count->cursorPosition(), 0);
    EXPECT_FALSE(list.GetChecked(0));
    // Starts at row 1, because the mark of row 0 was taken off during the search and has to stay
    // off.
    for (int row = 1; row < all; ++row) EXPECT_TRUE(list.GetChecked(row)) << row;
    EXPECT_EQ(frame->HitCount(),
              HitCountText(oracle->OccurrenceCount(), oracle->Results()->GetHitCount()));
    EXPECT_EQ(frame->SearchText(), oracle->QueryText());
    // The expected texts come from the rules applied to the other search's results, without going
    // through the window, so a row added in the wrong place or with the wrong text would show.
    TSearchResultRules rules(Sources());
    for (int row = 0; row < all; ++row) {
        EXPECT_EQ(Container.Results()->Hits()[static_cast<size_t>(row)]->GetBookID(),
                  oracle->Results()->Hits()[static_cast<size_t>(row)]->GetBookID());
        for (int32_t column : {kBookColumn, kDescriptionColumn, kContextColumn})
            EXPECT_EQ(frame->GetColumnText(row, column),
                      rules.GetColumnText(*oracle->Results(), row, column))
                << row << " " << column;
    }
    // What the rows added piece by piece made is what one refill makes.
    const auto entries = [&frame] {
        std::vector<std::string> items;
        for (const TURLItem& item : frame->URLBar()->Layout().Items())
            items.push_back(item.Caption + " " + item.URL);
        return items;
    };
    // Taken before ShowResults, which fills the window again in one go. The entries and the column
    // width must come out the same both ways, or a window would look different depending on how it
    // was filled.
    const std::vector<std::string> grown = entries();
    const int bookColumn = frame->BookColumnWidth();
    frame->ShowResults();
    EXPECT_EQ(grown, entries());
    EXPECT_EQ(frame->BookColumnWidth(), bookColumn);
}

TEST_F(SearchResultsFrameTest, StopKeepsTheRowsFoundAndClosingTheWindowStopsTheSearch) {
    const int32_t all = Oracle()->Results()->GetHitCount();
    // One round clicks Stop, the other destroys the window. Both must end the search as stopped
    // and keep the hits found so far in the container, which outlives the window.
    for (const bool close : {false, true}) {
        THeldPoster poster;
        poster.HoldAt = 3;
        auto frame = Searching(poster);
        ASSERT_TRUE(WaitForSearch([&] { return frame->ResultView()->ItemCount() > 0; })) << close;
        if (close)
            frame.reset();
        else
            QTest::mouseClick(frame->StopButton(), Qt::LeftButton);
        // Released after the stop was asked for: the worker is held inside its post and can act on
        // the request only when it goes on. Released earlier, it might finish all volumes first.
        poster.Release();
        ASSERT_TRUE(WaitForSearch([&] { return !Container.Searching(); })) << close;
        EXPECT_EQ(Container.LastEnd(), TSearchEnd::seStopped) << close;
        // Fewer than the full count, since the worker was held before the later volumes and
        // stopped when it went on.
        EXPECT_LT(Container.Results()->GetHitCount(), all) << close;
        // After closing there is no window left to look at; the checks below are for the round
        // that clicked Stop.
        if (close) continue;
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->ResultView()->ItemCount(), Container.Results()->GetHitCount());
        EXPECT_NE(frame->HitCount().find("stopped"), std::string::npos) << frame->HitCount();
        EXPECT_FALSE(frame->StopButton()->isVisible());
    }
}

TEST_F(SearchResultsFrameTest, RowNumbersOfEveryLengthFitTheirColumnAtAnyFontSize) {
    auto frame = Shown(VolumeHits());
    for (int points : {9, 20}) {
        QFont font = frame->ResultView()->font();
        font.setPointSize(points);
        frame->ResultView()->setFont(font);
        auto results = std::make_unique<TSearchResults>();
        // 12345 rows make the widest row number five digits long. The hits are all in one book and
        // switch between positions 1 and 2, as only their number matters here.
        for (int i = 0; i < 12345; ++i) results->Hits().push_back(Hit({50, 1}, 1 + i % 2));
        results->Terms() = {"in"};
        // Read before the new results are set, so the wait below ends with the refill they cause
        // and not with an earlier one.
        const int refills = frame->RefillCount();
        Container.SetResults(std::move(results));
        ASSERT_TRUE(WaitFor([&] { return frame->RefillCount() > refills; }));
        const QFontMetrics metrics(font);
        // The cell keeps two pixels of margin on each side.
        EXPECT_GE(frame->Header()->sectionSize(kNumberColumn) - 4,
                  metrics.horizontalAdvance("12345"))
            << points;
        EXPECT_GE(frame->Header()->sectionSize(kCheckColumn) - 4,
                  frame->ResultView()->style()->pixelMetric(QStyle::PM_IndicatorWidth))
            << points;
        frame->ResultView()->repaint();
        EXPECT_GE(frame->ResultView()->ItemRect(0).height(), metrics.height()) << points;
    }
}

TEST_F(SearchResultsFrameTest, ANewSearchRefillsOnceAndRechecksEveryRow) {
    auto frame = Shown(VolumeHits());
    TVariableListBox& list = *frame->ResultView();
    EXPECT_EQ(list.ItemCount(), 4);
    EXPECT_EQ(frame->SearchText(), "in");
    // Each hit carries one occurrence, so the two numbers are equal here.
    EXPECT_EQ(frame->HitCount(), "4 occurrences in 4 sections.");
    EXPECT_EQ(frame->URLBar()->ItemCount(), 1);
    EXPECT_EQ(frame->Header()->sectionSize(2), frame->BookColumnWidth());
    EXPECT_GE(frame->BookColumnWidth(), 40);
    // Two marks are taken off so that the check at the end shows the refill setting them again.
    list.SetChecked(1, false);
    list.SetChecked(3, false);

    // A search announces its results and then its text: the window fills once, later.
    const int refills = frame->RefillCount();
    Container.SetResults(VolumeHits(3));
    Container.SetQueryText("the");
    // Neither call has filled the window yet. Both only ask for it, and the two requests are met
    // by a single later refill that already knows the new text.
    EXPECT_EQ(frame->RefillCount(), refills);
    ASSERT_TRUE(WaitFor([&] { return frame->RefillCount() > refills; }));
    // Gives a second refill the chance to run, so that the count below would catch it.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->RefillCount(), refills + 1);
    EXPECT_EQ(list.ItemCount(), 3);
    EXPECT_EQ(frame->SearchText(), "the");
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(list.GetChecked(row)) << row;
}

// Each click goes to a row other than the selected one, so the changed ItemIndex shows that the
// click arrived, while the empty Followed shows that it opened nothing.
TEST_F(SearchResultsFrameTest, NumberOrContextClicksOnlySelectADescriptionClickOpens) {
    auto frame = Shown(VolumeHits());
    TVariableListBox& list = *frame->ResultView();
    Click(*frame, CellCentre(*frame, 1, kNumberColumn));
    EXPECT_EQ(list.ItemIndex(), 1);
    Click(*frame, CellCentre(*frame, 3, kContextColumn));
    EXPECT_EQ(list.ItemIndex(), 3);
    Click(*frame, CellCentre(*frame, 2, kBookColumn));
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_TRUE(Followed.empty());

    // The check box toggles the row's mark and selects it.
    Click(*frame, frame->CheckBoxRect(list.ItemRect(0)).center());
    EXPECT_FALSE(list.GetChecked(0));
    EXPECT_EQ(list.ItemIndex(), 0);
    EXPECT_TRUE(Followed.empty());

    Click(*frame, CellCentre(*frame, 2, kDescriptionColumn));
    ASSERT_EQ(Followed.size(), 1u);
    // rfind with position 0 looks at the start of the string alone, so this tests for a link that
    // begins with "http".
    EXPECT_EQ(Followed[0].rfind("http", 0), 0u);
    // Row 2 is the hit in book {50, 2}, and its section 2 is written as sec=1.
    EXPECT_NE(Followed[0].find("pub=50&book=2&sec=1&notes=0&hl="), std::string::npos)
        << Followed[0];

    // Enter opens the selected row.
    list.SetItemIndex(3);
    // Row 3 was selected by code and not by a click, so the link for book 3 can come only from the
    // Enter key.
    QTest::keyClick(list.viewport(), Qt::Key_Return);
    ASSERT_EQ(Followed.size(), 2u);
    EXPECT_NE(Followed[1].find("pub=50&book=3&sec=1&notes=0"), std::string::npos);
}

TEST_F(SearchResultsFrameTest, AQuickJumpClickPutsTheBooksFirstHitAtTheTop) {
    // Twenty hits of the set, then one of a book gone from the library, then the set again.
    auto results = std::make_unique<TSearchResults>();
    // Rows 0 to 19 belong to the set, row 20 to the missing book and row 21 to the set again.
    for (int i = 0; i < 20; ++i) results->Hits().push_back(Hit({50, 1}, 1 + i % 4));
    results->Hits().push_back(Hit({99, 1}, 1));
    results->Hits().push_back(Hit({50, 3}, 1));
    auto frame = Shown(std::move(results));
    TURLBar& bar = *frame->URLBar();
    // The missing book gets no entry of its own but separates the set's hits into two runs, and
    // each run has an entry.
    ASSERT_EQ(bar.ItemCount(), 2);
    const TURLSpan second = bar.Layout().ItemRect(1);
    // Inside the bar's thin border.
    const QPoint at(second.Left + 3, bar.height() / 2);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, at);
    // Row 21 opens the second run. It is also the last row, so the list has to scroll far enough
    // to put it at the top with no row below it.
    EXPECT_EQ(frame->ResultView()->TopIndex(), 21);
    // The missing book's row shows nothing and opens nothing.
    EXPECT_EQ(frame->GetColumnText(20, kBookColumn), "");
    // Called directly, because row 20 now lies above the visible part of the list, where a mouse
    // click cannot reach it.
    frame->HitClicked(20);
    EXPECT_TRUE(Followed.empty());
}

TEST_F(SearchResultsFrameTest, ButtonsCheckAndCopyOnlyTheCheckedRows) {
    auto frame = Shown(VolumeHits(), "<G3439>");
    TVariableListBox& list = *frame->ResultView();
    frame->ToolbarClick("checknonebtn");
    for (int row = 0; row < 4; ++row) EXPECT_FALSE(list.GetChecked(row));
    // Inverting after all marks were taken off checks every row. Row 2 is then unchecked again, so
    // its text is the one that must be absent from the copy.
    frame->ToolbarClick("invertbtn");
    EXPECT_TRUE(list.GetChecked(2));
    list.SetChecked(2, false);

    list.setFocus();
    frame->Copy();
    // The clipboard owns this data and replaces it at the next copy. Everything is read from it
    // before the second Copy, and the data is fetched again after that.
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    const std::string text = copied->text().toStdString();
    EXPECT_NE(text.find("<G3439>"), std::string::npos) << text;
    EXPECT_NE(text.find("the beginning"), std::string::npos) << text;
    EXPECT_EQ(text.find("there arose"), std::string::npos) << text;
    // The search text contains angle brackets, which must be escaped in the HTML form or they
    // would be read as a tag. The plain text above keeps them as they are.
    EXPECT_NE(copied->html().toStdString().find("&lt;G3439&gt;"), std::string::npos);

    frame->ToolbarClick("checknonebtn");
    frame->Copy();
    const std::string none = QApplication::clipboard()->mimeData()->text().toStdString();
    EXPECT_EQ(none.find("the beginning"), std::string::npos) << none;
    // Search asks the main window for the search dialog, later.
    test::TFakeShell shell;
    frame->ToolbarClick("searchbtn");
    EXPECT_TRUE(shell.Posted(TShellMessage::smSearch));
    // The capabilities are a bit mask, so the print bit is picked out and the others are left
    // open.
    EXPECT_EQ(frame->GetCapabilities() & kCapabilityPrint, kCapabilityPrint);
    EXPECT_EQ(frame->GetCaption(), "Search Results");
    EXPECT_EQ(frame->CloseCode, kSearchResultsCloseCode);
}

TEST_F(SearchResultsFrameTest, TheToolbarHidesExportAndRunsItsButtons) {
    const std::string resources = Set.Library.Dir.Folder() + "resources/";
    // The file has to be there before the manager is made over its folder, and the manager before
    // the window, which takes its toolbar from it.
    Set.Library.Dir.Write("resources/toolbars.xml", R"(<resources>
      <toolbar name="SearchResultsToolbar" height="26"><contents>
        <item name="exportbtn"><kind>ImageButton</kind><caption>E</caption></item>
        <item name="checknonebtn"><kind>ImageButton</kind><caption>N</caption></item>
      </contents></toolbar></resources>)");
    test::TRegisteredInstance<TToolbarManager> toolbars(resources);
    auto frame = Shown(VolumeHits());
    TUIToolbar* toolbar = frame->Toolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(frame->isAncestorOf(toolbar));
    // The button is in the toolbar file and FindItem still finds it; the window hides it instead
    // of removing it.
    EXPECT_FALSE(toolbar->FindItem("exportbtn")->isVisible());
    TImageButton* none = toolbar->FindButton("checknonebtn");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isVisible());
    QTest::mouseClick(none, Qt::LeftButton);
    for (int row = 0; row < 4; ++row) EXPECT_FALSE(frame->ResultView()->GetChecked(row)) << row;
    frame.reset();
}

TEST_F(SearchResultsFrameTest, CreationFailsWhenAStyleIsMissing) {
    std::filesystem::remove(Set.Library.User + "Data/mcstyles.ini");
    // Making the window needs the styles from this file, so without it the constructor throws and
    // no window is left behind.
    EXPECT_THROW(TSearchResultsFrame(MCGlobals, Exports, Sources(), Container), EInternalException);
    // Works without an overwrite option because the file was removed above; copy_file refuses a
    // target that exists.
    std::filesystem::copy_file(std::string(ORINTHE_SOURCE_DATA_DIR) + "mcstyles.ini",
                               Set.Library.User + "Data/mcstyles.ini");
    // Every style but the link's.
    std::string ini = Set.Library.Dir.Read("user/Data/mcstyles.ini");
    const size_t link = ini.find("[link]");
    ASSERT_NE(link, std::string::npos);
    // Replaces the six characters of "[link]", so the section's lines stay in the file under a
    // name that is not looked for. The other styles remain as they were.
    ini.replace(link, 6, "[unused]");
    Set.Library.Dir.Write("user/Data/mcstyles.ini", ini);
    try {
        TSearchResultsFrame frame(MCGlobals, Exports, Sources(), Container);
        // Reached only when the constructor did not throw. Catching the exception by hand, instead
        // of with EXPECT_THROW, allows the check that its message names the missing style.
        ADD_FAILURE() << "made without the link style";
    } catch (const EInternalException& e) {
        EXPECT_NE(std::string(e.what()).find("link"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace orinthe
