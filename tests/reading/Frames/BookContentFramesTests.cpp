/*
 * Runs a TBookContentFrame against a generated book in a live browser view and checks the page,
 * toolbar, bookmarks and history that result. The fixture opens a reader on the tall book; Open
 * then passes the parameters, loads the book, tells the frame it is shown and waits. Page loads,
 * moves and marker changes finish later than the calls that start them, so tests wait on a
 * condition before they measure, and read the page by evaluating script in it. FixUps carries over
 * from page to page, so a test that must see a new page fixed up sets it to 0 first. The last two
 * tests build their own frame over a volume of a set.
 */
#include "reading/Frames/BookContentFrames.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonValue>
#include <QKeyEvent>
#include <QPalette>
#include <QSplitter>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>

#include "engine/Index/IDXUtils.h"
#include "engine/LibraryFixtures.h"
#include "engine/Readers/BookReadingUtils.h"
#include "engine/SetFixtures.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Text/LetterReplacement.h"
#include "reading/BookReading/BookmarkMarkerPages.h"
#include "reading/BookReading/Core/BookMarks.h"
#include "reading/ReadingTestSupport.h"
#include "readingcore/ReadingFixtures.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Toolbars/Core/ToolbarDefinitions.h"
#include "shell/Toolbars/ImageButtons.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "support/FakeShell.h"
#include "support/RegisteredInstances.h"
#include "ui/ViewScripts.h"

namespace orinthe::test {

namespace {

// Counts what the frame reports.
class TCountingFrame : public TBookContentFrame {
  public:
    using TBookContentFrame::TBookContentFrame;
    // Only records the position; the base version is not called. The list keeps the order of the
    // reports, so a test can tell one report from several.
    void PositionChanged(int32_t position) override { Changes.push_back(position); }
    std::vector<int32_t> Changes;
};

// Pictures of one colour for the toolbars of the tests.
struct TPlainPictures : IPictureSource {
    // The name is ignored, so a toolbar definition may name any image without a file behind it.
    QPixmap LoadPicture(const std::string&) override {
        QPixmap p(16, 16);
        p.fill(Qt::darkBlue);
        return p;
    }
};

// A bookmark manager over a desktop, the frames' parts' while it lives.
struct TScopedBookmarks {
    TScopedBookmarks(IDesktopSettings& desktop, TFakeBookFrameParts& parts)
        : FManager(desktop), FParts(parts) {
        // Takes the place of whatever manager the parts had, so a second scope on the same parts
        // must begin only after the first has ended.
        FParts.BookmarksPart = &FManager;
    }
    // The destructor's body runs before FManager is destroyed, so the parts, which live longer,
    // never point at a dead manager.
    ~TScopedBookmarks() { FParts.BookmarksPart = nullptr; }
    TBookmarkManager FManager;
    TFakeBookFrameParts& FParts;
};

// The marker pictures of the page in order: "bkmk3+" filled, "bkmk3-" empty.
std::vector<std::string> MarkerPictures(TBrowserView& view) {
    // The sign depends on the src ending exactly in BkMkOn; a path with anything after that name
    // would count as empty.
    return EvalTexts(view, QStringLiteral("Array.from(document.querySelectorAll('a.bkmk img'))"
                                          ".map(function (i) { return i.id + "
                                          "(/BkMkOn$/.test(i.getAttribute('src')) ? '+' : "
                                          "'-'); })"));
}

std::vector<std::string> FilledMarkers(TBrowserView& view) {
    std::vector<std::string> filled;
    // Dropping the last character leaves the id: "bkmk5+" gives "bkmk5", while "bkmk0-" is passed
    // over. Page order is kept, so the result can be compared with a list in order of position.
    for (const std::string& p : MarkerPictures(view))
        if (p.back() == '+') filled.push_back(p.substr(0, p.size() - 1));
    return filled;
}

// BookmarkBtn is two-state because its state must follow the markers; NextBtn lets a test turn the
// page while they are on.
const char* const kBookmarkToolbar = R"(<resources><toolbar name="Book" height="26"><contents>
  <item name="BookmarkBtn"><kind>ImageButton</kind><image>Marks</image><twostate>true</twostate></item>
  <item name="NextBtn"><kind>ImageButton</kind><image>Next</image></item>
</contents></toolbar></resources>)";

// Shows the book in a new frame at the parameters and waits until its page is fixed up.
void ShowBook(TBookContentFrame& frame, const TLibraryBookPtr& book,
              std::shared_ptr<IBookReader> reader, const TParamLines& params,
              TBookID firstVolume = {}) {
    // The counter is shared with the callback because the frame outlives this function and may fix
    // up more pages later; a local captured by reference would be gone by then.
    auto fixUps = std::make_shared<int>(0);
    frame.OnPageFixedUp = [fixUps] { ++*fixUps; };
    frame.resize(400, 300);
    frame.show();
    frame.AssignParams(&params);
    frame.LoadBook(book, std::move(reader), firstVolume);
    frame.AfterShow();
    // A failed assertion here leaves only this helper; the calling test runs on.
    ASSERT_TRUE(WaitFor([&] { return *fixUps > 0 && !frame.Busy(); }));
    // The script changes nothing; it makes one more round trip through the page before the caller
    // goes on.
    Evaluate(*frame.Browser(), "0");
}

// Makes the value of an "hl=" parameter from pairs of position and word: {40, 0} and {41, 0} give
// two hits in the one section.
std::string HitsText(TBookID book, int32_t section,
                     std::initializer_list<std::pair<int32_t, uint16_t>> hits) {
    TOccurrenceList list(book);
    for (auto [position, word] : hits) list.AddOccurrence(position, word, kOccHit);
    // This entry points at the list on the stack, so the text has to be built before the function
    // returns.
    const THitOccurrences one{book, section, &list};
    int32_t index = 0;
    return OccurrenceListsToText(std::span<const THitOccurrences>(&one, 1), index);
}

// Members are built in the order of their declaration, so the history manager, the shell and the
// parts exist before Frame is made and are still there when it is destroyed. SetUp shows the frame
// without a book; a test binds its toolbar or bookmarks first and then calls Open.
class BookFrameTest : public ::testing::Test {
  protected:
    // Frames find their history lists when they are made.
    test::TRegisteredInstance<THistoryManager> Histories;
    void SetUp() override {
        const TBookDesc desc = TallBook();
        Reader = Fixture.Open(desc, "tall");
        // Written before any page loads, since the page links to this sheet. The temporary stream
        // closes at the end of the statement, so the file is complete by then.
        std::ofstream(Fixture.Dir.Folder() + "book.css") << kTallBookCss;
        Book = LibraryBookOf(desc, "Tall");
        Frame.resize(500, 430);
        Frame.show();
        Frame.OnPageFixedUp = [this] { ++FixUps; };
        // Links are only noted here and nothing is opened, so a test can check both that a link
        // was followed and that it was not.
        Frame.OnFollowLink = [this](TContentFrame*, const std::string& link) {
            Followed.push_back(link);
        };
    }
    // The parameters go in before the load and AfterShow comes after it. FixUps is not reset here,
    // so a test that opens a second time must zero it itself.
    void Open(const TParamLines& params) {
        Frame.AssignParams(&params);
        Frame.LoadBook(Book, Reader);
        Frame.AfterShow();
        WaitIdle();
    }
    // Waits until the page is fixed up and no move is under way.
    void WaitIdle() {
        // After the first page FixUps > 0 holds for good, and then only Busy and IsReady do the
        // waiting. That is enough for a move inside a page; for a reload, set FixUps to 0 before
        // starting it.
        ASSERT_TRUE(
            WaitFor([&] { return FixUps > 0 && !Frame.Busy() && Frame.Browser()->IsReady(); }));
        Evaluate(*Frame.Browser(), "0");
    }
    // Gives the distance in pixels from the upper edge of the view: 0 is right at the top and a
    // negative value is scrolled past it. If the script gives no number, as for an id that is not
    // in the page, the result is -9999, which fails the comparisons.
    double Top(const std::string& id) {
        return Evaluate(*Frame.Browser(),
                        QString("document.getElementById('%1').getBoundingClientRect().top")
                            .arg(QString::fromStdString(id)))
            .toDouble(-9999);
    }
    // Returns a copy, so items taken before an action do not change with it. A frame without a
    // history list gives an empty one.
    std::vector<THistoryItem> History() {
        return Frame.History() ? Frame.History()->Items() : std::vector<THistoryItem>{};
    }

    TFakeShell Shell;
    TReadingFixture Fixture;
    std::shared_ptr<IBookReader> Reader;
    TLibraryBookPtr Book;
    TFakeBookFrameParts Parts;
    TCountingFrame Frame{&Parts};
    int FixUps = 0;
    std::vector<std::string> Followed;
};

}  // namespace

TEST_F(BookFrameTest, ASectionShowsWithItsStyleSheetAndItsHitsRevealed) {
    // Position 40 opens section 2, as section 1 holds 0 to 39, so the hits must be given for
    // section 2 to match the page.
    Open({"sec=40", "hl=" + HitsText(Book->GetBookID(), 2, {{40, 0}, {41, 0}})});
    TBrowserView& view = *Frame.Browser();
    EXPECT_EQ(Frame.Core().Section, 2);
    // The linked sheet of the book's folder applies.
    EXPECT_EQ(Evaluate(view, "document.querySelector('p.u').offsetHeight").toInt(), 100);
    // Both hits carry the same id, so they are counted by an attribute selector; getElementById
    // would find just the first.
    EXPECT_EQ(Evaluate(view, "document.querySelectorAll('[id=fssh]').length").toInt(), 2);
    // The hidden hit's ancestor shows.
    EXPECT_EQ(Evaluate(view,
                       "getComputedStyle(document.querySelectorAll('[id=fssh]')[1]"
                       ".parentElement.parentElement).display")
                  .toString(),
              "inline");
    // Closing the search results unwraps the hits without a new page; other codes do not.
    Frame.CloseNotify(5);
    EXPECT_EQ(Evaluate(view, "document.querySelectorAll('[id=fssh]').length").toInt(), 2);
    Frame.CloseNotify(kSearchResultsCloseCode);
    EXPECT_EQ(Evaluate(view, "document.querySelectorAll('[id=fssh]').length").toInt(), 0);
    // Only the wrappers go; the words that were inside them are still in the page.
    EXPECT_NE(Evaluate(view, "document.body.textContent").toString().indexOf("hidden word"), -1);
    EXPECT_TRUE(Frame.Core().HitText.empty());
}

TEST_F(BookFrameTest, StyleRulesTakeThePaletteAndTheLanguageFont) {
    Open({"sec=0"});
    TBrowserView& view = *Frame.Browser();
    // Reads the computed style, so the result covers the frame's rules and the book's sheet
    // together.
    auto style = [&](const char* selector, const char* property) {
        return Evaluate(view, QString("getComputedStyle(document.querySelector('%1'))"
                                      ".getPropertyValue('%2')")
                                  .arg(selector, property))
            .toString();
    };
    const QPalette palette = QApplication::palette();
    // Browsers give an opaque computed colour as "rgb(r, g, b)" with a space after each comma, and
    // the comparison is on that text.
    auto rgb = [](const QColor& c) {
        return QString("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
    };
    EXPECT_EQ(style("p.ink", "color"), rgb(palette.color(QPalette::Text)));
    EXPECT_EQ(style("p.ink", "background-color"), rgb(palette.color(QPalette::Base)));
    EXPECT_EQ(style("span.lang-grc", "font-family"), "serif");  // not a class of the table
    EXPECT_EQ(style("span.trans-grc", "font-family"), "Gentium");
    EXPECT_EQ(style("span.lang-lat", "font-family"), "Gentium");
    // The first piece of the table counts, after one that is not.
    EXPECT_EQ(style("#fre", "font-family"), "Gentium");
}

TEST_F(BookFrameTest, TransliterationsLoseTheirMarksOnlyWhileLettersAreReplaced) {
    auto text = [&](const char* id) {
        return Evaluate(*Frame.Browser(),
                        QString("document.getElementById('%1').textContent").arg(id))
            .toString()
            .toStdString();
    };
    Open({"sec=0"});
    EXPECT_EQ(text("tr"), "b\xCC\x84xy\xCC\x84");  // macrons
    // The setting is program-wide, so the old value is kept here and put back at the end. The
    // checks in between are EXPECTs, so a failure still lets the test reach that line.
    const TLetterReplacement before = LetterReplacement();
    SetLetterReplacement(TLetterReplacement::lrFull);
    // The first page has already raised the counter; without the reset WaitIdle could return
    // before the reloaded page is fixed up.
    FixUps = 0;
    Frame.Reload(false);
    WaitIdle();
    EXPECT_TRUE(WaitFor([&] { return text("tr") == "bxy"; })) << text("tr");
    EXPECT_EQ(text("inner"), "y");  // the markup inside stays
    SetLetterReplacement(before);
}

// The book's text holds a "bkmk://12/" link of its own: it toggles nothing; the frame's markers
// do.
TEST_F(BookFrameTest, OnlyTheFramesMarkersToggleABookmarkNotTheBooksOwnLink) {
    TRecordingPrompter prompter;
    TScopedUserPrompter prompterScope(prompter);
    TScopedBookmarks bookmarks(Fixture.Desktop, Parts);
    std::vector<int32_t> toggled;
    // Counts the toggles as the frame reports them, apart from the bookmark list, so that a click
    // which toggled twice would show up here.
    Frame.OnToggleBookmark = [&](int32_t position) { toggled.push_back(position); };
    Open({"sec=0"});
    Frame.SetMarkersVisible(true);
    // Section 1 holds units 0 to 39 and each has a marker, hence 40 pictures.
    ASSERT_TRUE(WaitFor([&] { return MarkerPictures(*Frame.Browser()).size() == 40; }));
    // The trailing 0 gives the script a plain number as its result, since click() returns nothing.
    Evaluate(*Frame.Browser(), "document.getElementById('bkmk12').click(); 0");
    ASSERT_TRUE(WaitFor([&] { return bookmarks.FManager.GetList(9, 1)->Contains(12); }));
    EXPECT_EQ(toggled, std::vector<int32_t>{12});
    Evaluate(*Frame.Browser(), "document.getElementById('mark').click(); 0");
    Evaluate(*Frame.Browser(), "0");
    // That nothing happens cannot be waited for as a condition, so a fixed 300 milliseconds give a
    // wrong toggle or a followed link time to arrive before the checks.
    QTest::qWait(300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(bookmarks.FManager.GetList(9, 1)->Contains(12));
    EXPECT_EQ(toggled, std::vector<int32_t>{12});
    EXPECT_TRUE(Followed.empty());
}

TEST_F(BookFrameTest, TheSectionButtonsFollowTheSection) {
    const char* const definitions = R"(<resources><toolbar name="Book" height="26"><contents>
      <item name="TOCBtn"><kind>ImageButton</kind><image>Toc</image><twostate>true</twostate></item>
      <item name="TourBtn"><kind>ImageButton</kind><image>Tour</image></item>
      <item name="PrevBtn"><kind>ImageButton</kind><image>Prev</image></item>
      <item name="NextBtn"><kind>ImageButton</kind><image>Next</image></item>
    </contents></toolbar></resources>)";
    TToolbarManager manager("/test/", ReadToolbarDefinitions(definitions, "book.xml"),
                            std::make_shared<TPlainPictures>());
    std::unique_ptr<TUIToolbar> toolbar(manager.CreateToolbar("Book"));
    ASSERT_NE(toolbar, nullptr);
    // Bound before the book is loaded, so the states checked after Open are those the load itself
    // gave the buttons.
    Frame.BindToolbar(toolbar.get());
    Open({"sec=0"});
    // Position 0 lies in section 1, the first, so there is nothing to page back to.
    EXPECT_FALSE(toolbar->IsItemEnabled("PrevBtn"));
    EXPECT_TRUE(toolbar->IsItemEnabled("NextBtn"));
    EXPECT_TRUE(toolbar->FindButton("TourBtn")->isHidden());  // the book has no tours
    toolbar->FindButton("NextBtn")->Click();
    WaitIdle();
    toolbar->FindButton("NextBtn")->Click();
    WaitIdle();
    // Two clicks lead from section 1 to section 3, which starts at 50 because section 2 holds 40
    // to 49. It is the last section, so the next button goes off.
    EXPECT_EQ(Frame.Core().Section, 3);
    EXPECT_EQ(Frame.Core().Position, 50);
    EXPECT_TRUE(toolbar->IsItemEnabled("PrevBtn"));
    EXPECT_FALSE(toolbar->IsItemEnabled("NextBtn"));
    // A literature book shows its contents by default; the button turns them off.
    EXPECT_EQ(toolbar->GetButtonState("TOCBtn", bsUp), bsDown);
    toolbar->FindButton("TOCBtn")->Click();
    // The second argument is the opposite of the expected state, here and in the other checks of a
    // button, so an answer that merely echoed it would fail.
    EXPECT_EQ(toolbar->GetButtonState("TOCBtn", bsDown), bsUp);
    // The content URL carries the state of the pane, so a frame opened from it can keep the
    // contents closed.
    EXPECT_NE(Frame.GetContentURL().find("toc=0"), std::string::npos);
    // The toolbar is destroyed at the end of this test, while the frame is a member of the fixture
    // and lives longer, so the frame has to let go of it first. The cast gives the null pointer
    // the toolbar's type.
    Frame.BindToolbar(static_cast<TUIToolbar*>(nullptr));
}

TEST_F(BookFrameTest, TheContentsPaneOpens132PixelsWideBesideTheRestOfThePage) {
    const auto widths = [](TBookContentFrame& frame) {
        auto* split = frame.findChild<QSplitter*>("TOCSplitter");
        QWidget* pane = split->widget(0);
        EXPECT_EQ(split->handleWidth(), 4);
        // Qt posts layout requests as events, and handling one can post another, so several passes
        // run before the widths are read.
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
        return std::pair<int, int>(pane->width(), frame.Browser()->width());
    };
    // The button in a shown frame.
    Open({"toc=0"});
    Frame.SetTOCVisible(true);
    // SetUp made the frame 500 pixels wide; 132 for the pane and 4 for the handle leave 364 for
    // the browser.
    EXPECT_EQ(widths(Frame), std::make_pair(132, 500 - 132 - 4));
    Frame.SetTOCVisible(false);
    // Hiding the pane takes its width away, so showing it again must bring back 132 rather than
    // whatever the splitter had left.
    Frame.SetTOCVisible(true);
    EXPECT_EQ(widths(Frame).first, 132);

    // A frame restored with its pane open, before it has a size of its own.
    TBookContentFrame restored;
    int fixUps = 0;
    restored.OnPageFixedUp = [&] { ++fixUps; };
    const TParamLines params{"toc=1"};
    restored.AssignParams(&params);
    restored.LoadBook(Book, Fixture.Open(TallBook(), "restored"));
    restored.resize(640, 400);
    restored.show();
    restored.AfterShow();
    ASSERT_TRUE(WaitFrameIdle(restored, fixUps));
    EXPECT_TRUE(restored.IsTOCVisible());
    // The resize to 640 came after the load, and the pane still gets its 132 pixels, which leaves
    // 504 for the browser.
    EXPECT_EQ(widths(restored), std::make_pair(132, 640 - 132 - 4));
}

TEST_F(BookFrameTest, DictionariesAndGeneralBooksPageOnFromTheirFirstSection) {
    // The first two rounds take their toolbars from the program's own resources, so this test also
    // depends on the button names in those definitions.
    test::TRegisteredInstance<TToolbarManager> toolbars(ORINTHE_RESOURCES_DIR);
    // Button names compare without case.
    const char* const lowerCase = R"(<resources><toolbar name="Book" height="26"><contents>
      <item name="prevbtn"><kind>ImageButton</kind><image>Prev</image></item>
      <item name="NEXTBTN"><kind>ImageButton</kind><image>Next</image></item>
    </contents></toolbar></resources>)";
    TToolbarManager lowerManager("/test/", ReadToolbarDefinitions(lowerCase, "book.xml"),
                                 std::make_shared<TPlainPictures>());
    struct TCase {
        TToolbarManager* Manager;
        const char* Toolbar;
    };
    // Also names the extra readers: the first round uses the one from SetUp, then the counter
    // reads 2 and 3 and gives "tall2" and "tall3".
    int round = 0;
    for (const TCase& c : {TCase{ToolbarManager(), "LitToolbar"},
                           TCase{ToolbarManager(), "WordToolbar"}, TCase{&lowerManager, "Book"}}) {
        // Each round loads a reader of its own: a frame closes the reader it leaves.
        if (round++ > 0) Reader = Fixture.Open(TallBook(), "tall" + std::to_string(round));
        std::unique_ptr<TUIToolbar> toolbar(c.Manager->CreateToolbar(c.Toolbar));
        ASSERT_NE(toolbar, nullptr) << c.Toolbar;
        ASSERT_NE(toolbar->FindButton("PrevBtn"), nullptr) << c.Toolbar;
        ASSERT_NE(toolbar->FindButton("NextBtn"), nullptr) << c.Toolbar;
        Frame.BindToolbar(toolbar.get());
        // The round before left the counter above 0, which would satisfy the wait in Open before
        // the new page is fixed up.
        FixUps = 0;
        Open({"sec=0"});
        EXPECT_FALSE(toolbar->IsItemEnabled("PrevBtn")) << c.Toolbar;
        EXPECT_TRUE(toolbar->IsItemEnabled("NextBtn")) << c.Toolbar;
        // Taken from the frame instead of written as a number, so the steps forward and back are
        // checked relative to where the book opened.
        const int32_t first = Frame.Core().Section;
        toolbar->FindButton("NextBtn")->Click();
        WaitIdle();
        EXPECT_EQ(Frame.Core().Section, first + 1) << c.Toolbar;
        EXPECT_TRUE(toolbar->IsItemEnabled("PrevBtn")) << c.Toolbar;
        toolbar->FindButton("PrevBtn")->Click();
        WaitIdle();
        EXPECT_EQ(Frame.Core().Section, first) << c.Toolbar;
        // The toolbar of this round is destroyed at the end of the loop body, so it is unbound in
        // every round and not just after the last.
        Frame.BindToolbar(static_cast<TUIToolbar*>(nullptr));
    }
}

TEST_F(BookFrameTest, TheBookmarkButtonShowsMarkersInEveryPageAndAClickKeepsABookmark) {
    // Takes the place of the user's message boxes, so a prompt is recorded for the check at the
    // end instead of stopping the test.
    TRecordingPrompter prompter;
    TScopedUserPrompter prompterScope(prompter);
    TScopedBookmarks bookmarks(Fixture.Desktop, Parts);
    TToolbarManager manager("/test/", ReadToolbarDefinitions(kBookmarkToolbar, "book.xml"),
                            std::make_shared<TPlainPictures>());
    std::unique_ptr<TUIToolbar> toolbar(manager.CreateToolbar("Book"));
    ASSERT_NE(toolbar, nullptr);
    Frame.BindToolbar(toolbar.get());
    Open({"sec=0"});
    TBrowserView& view = *Frame.Browser();
    EXPECT_TRUE(MarkerPictures(view).empty());
    EXPECT_EQ(toolbar->GetButtonState("BookmarkBtn", bsDown), bsUp);

    toolbar->FindButton("BookmarkBtn")->Click();
    EXPECT_EQ(toolbar->GetButtonState("BookmarkBtn", bsUp), bsDown);
    ASSERT_TRUE(WaitFor([&] { return MarkerPictures(view).size() == 40; }));
    EXPECT_EQ(MarkerPictures(view).front(), "bkmk0-");

    // The first unit's marker works too.
    for (const char* id : {"bkmk5", "bkmk0"})
        Evaluate(view, QStringLiteral("document.getElementById('%1').click(); 0").arg(id));
    // Fetched once and kept: the later checks see the clicks through this same list, which shows
    // that the frame changes the list it shares with others.
    const TBookmarkListPtr list = bookmarks.FManager.GetList(9, 1);
    ASSERT_TRUE(WaitFor([&] { return list->Count() == 2; }));
    // The list is ordered by position, not by time: 5 was clicked before 0, yet it is the second
    // item.
    EXPECT_EQ(list->GetItem(1).Section, 5);
    EXPECT_EQ(list->GetItem(1).Name, "First");  // the contents entry, in the root folder
    EXPECT_EQ(list->GetItem(1).Category, 0);
    // The manager is still alive here, so the file was written by the click and not when the
    // manager closed.
    EXPECT_TRUE(std::filesystem::exists(BookmarkFileName(Fixture.DesktopFolder, 9, 1)));
    // The pictures change some time after the list does, so they are waited for separately.
    EXPECT_TRUE(WaitFor([&] {
        return FilledMarkers(view) == std::vector<std::string>{"bkmk0", "bkmk5"};
    }));
    Evaluate(view, "document.getElementById('bkmk0').click(); 0");
    ASSERT_TRUE(WaitFor([&] { return list->Count() == 1; }));
    EXPECT_TRUE(WaitFor([&] { return FilledMarkers(view) == std::vector<std::string>{"bkmk5"}; }));

    // The next page gets its markers as it loads.
    toolbar->FindButton("NextBtn")->Click();
    WaitIdle();
    EXPECT_EQ(Frame.Core().Section, 2);
    // Waits because the markers may come in after the page is idle. The test for empty comes
    // first, as front() must not be called on an empty vector.
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<std::string> p = MarkerPictures(view);
        return !p.empty() && p.front() == "bkmk40-";
    }));

    toolbar->FindButton("BookmarkBtn")->Click();
    EXPECT_EQ(toolbar->GetButtonState("BookmarkBtn", bsDown), bsUp);
    EXPECT_TRUE(WaitFor([&] { return MarkerPictures(view).empty(); }));
    EXPECT_TRUE(prompter.Prompts.empty());
    Frame.BindToolbar(static_cast<TUIToolbar*>(nullptr));
}

TEST_F(BookFrameTest, ABookmarkMadeInTheFrameIsThereAfterARestart) {
    {
        // The inner scope destroys this manager, so the one made after it can know the bookmark
        // only from the file. This stands for the restart.
        TScopedBookmarks bookmarks(Fixture.Desktop, Parts);
        Open({"sec=0"});
        Frame.SetMarkersVisible(true);
        ASSERT_TRUE(WaitFor([&] { return MarkerPictures(*Frame.Browser()).size() == 40; }));
        Evaluate(*Frame.Browser(), "document.getElementById('bkmk7').click(); 0");
        ASSERT_TRUE(WaitFor([&] { return bookmarks.FManager.GetList(9, 1)->Contains(7); }));
    }
    TScopedBookmarks bookmarks(Fixture.Desktop, Parts);
    // A new frame with a reader of its own, so no state of the first page can supply the filled
    // marker.
    TBookContentFrame next(&Parts);
    ShowBook(next, Book, Fixture.Open(TallBook(), "tall-again"), {"sec=0"});
    next.SetMarkersVisible(true);
    EXPECT_TRUE(WaitFor(
        [&] { return FilledMarkers(*next.Browser()) == std::vector<std::string>{"bkmk7"}; }));
}

TEST_F(BookFrameTest, ADamagedBookmarkFileIsReportedKeptAndShowsNoMarkers) {
    const std::string file = BookmarkFileName(Fixture.DesktopFolder, 9, 1);
    std::filesystem::create_directories(Fixture.DesktopFolder);
    // Ends in the middle of an attribute, so it cannot be read as XML. It is written before the
    // manager exists and is what the manager finds at its first read.
    const std::string damaged = "<bookmarks vermajor=\"3\"><bookmark section=";
    std::ofstream(file, std::ios::binary) << damaged;
    TRecordingPrompter prompter;
    TScopedUserPrompter prompterScope(prompter);
    TScopedBookmarks bookmarks(Fixture.Desktop, Parts);
    Open({"sec=0"});
    ASSERT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_EQ(prompter.Prompts[0].Kind, TPromptKind::pkError);
    EXPECT_NE(prompter.Prompts[0].Text.find(file), std::string::npos) << prompter.Prompts[0].Text;
    // The value -1 means that no answer has come yet, which keeps it apart from the expected
    // answer of 0 markers.
    int32_t count = -1;
    Frame.Markers().SetMarkersVisible(true, [&](int32_t n) { count = n; });
    ASSERT_TRUE(WaitFor([&] { return count >= 0; }));
    EXPECT_EQ(count, 0);
    // A bookmark link does nothing either, and the file stays as it was.
    Evaluate(*Frame.Browser(), "document.getElementById('mark').click(); 0");
    Evaluate(*Frame.Browser(), "0");
    QCoreApplication::processEvents();
    std::ifstream in(file, std::ios::binary);
    // Compares every byte, so a rewrite of the file as an empty list would fail.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
    // The error is reported once, when the book opens; neither showing the markers nor clicking
    // the link reports it again.
    EXPECT_EQ(prompter.Prompts.size(), 1u);
}

TEST_F(BookFrameTest, EachScrollRulePutsTheAnchorInItsPlace) {
    Open({"sec=10"});
    EXPECT_NEAR(Top("fs10"), 0, 1);  // to the top
    EXPECT_EQ(Frame.GetTopPosition(), 10);
    EXPECT_EQ(Frame.StatusText(), "First");

    const double height = Evaluate(*Frame.Browser(), "window.innerHeight").toDouble();
    Frame.MoveToPosition(20, false, true);  // centred: a 100-pixel unit in the middle
    WaitIdle();
    // In a window 430 pixels high this would be (430 - 100) / 2 = 165. The tolerance of 2 leaves
    // room for rounding.
    EXPECT_NEAR(Top("fs20"), std::trunc((height - 100) / 2), 2);

    // With unit 20 in the middle, unit 21 lies just below it and is wholly in view. The check
    // after it measures unit 20 again, which shows that nothing scrolled.
    Frame.MoveToPosition(21, false, false, true);  // kept scroll: already visible, stays
    WaitIdle();
    EXPECT_NEAR(Top("fs20"), std::trunc((height - 100) / 2), 2);

    Frame.MoveToPosition(39, false, false, true);  // kept scroll, last of the section: bottom
    WaitIdle();
    // The difference is 0 when the lower edge of the window meets the end of the page, and
    // negative while there is more below.
    EXPECT_NEAR(
        Evaluate(*Frame.Browser(),
                 "window.scrollY + window.innerHeight - document.scrollingElement.scrollHeight")
            .toDouble(),
        0, 2);

    Frame.MoveToPosition(5, true, false, true);  // kept scroll to the top when hidden
    WaitIdle();
    EXPECT_NEAR(Top("fs5"), 0, 1);
    // The move sets both the position read off the top of the view and the frame's own current
    // position; a change to the scroll rules has to keep them the same here.
    EXPECT_EQ(Frame.GetTopPosition(), 5);
    EXPECT_EQ(Frame.Core().Position, 5);
}

TEST_F(BookFrameTest, MarkersPutInOnceAPageHasLoadedComeBeforeItsMoveToTheAnchor) {
    Open({"sec=10"});
    // The owner's markers make the next page taller above the anchor it moves to; without the
    // engine's scroll anchoring, which would hide a move made before them.
    Frame.OnInsertMarkers = [this] {
        Frame.Browser()->SetElementAttribute("html, body", "style",
                                             std::string("overflow-anchor: none"));
        TPageMarker tall;
        // The 300 pixels are added at unit 44, just above the target 45. A move made before them
        // would leave unit 45 about 300 pixels too low.
        tall.AnchorId = "fs44";
        tall.Element = {"DIV", {{"style", "height:300px"}}, ""};
        Frame.Browser()->InsertMarkers({tall});
    };
    // Position 45 is in section 2, so this loads a new page rather than scrolling the present one.
    Frame.MoveToPosition(45, true);
    WaitIdle();
    EXPECT_EQ(Frame.Core().Section, 2);
    EXPECT_NEAR(Top("fs45"), 0, 1);
    EXPECT_EQ(Frame.GetTopPosition(), 45);
}

TEST_F(BookFrameTest, ABiblesFirstPageHasItsStartOnTopAndALinkCentresTheVerse) {
    // Set before Open, since the type decides how the load places the first position.
    Book->BookType = TBookType::btBible;
    Open({"sec=20"});
    EXPECT_NEAR(Top("fs20"), 0, 1);

    const double height = Evaluate(*Frame.Browser(), "window.innerHeight").toDouble();
    // The same kind of parameter as at the opening, but applied as a link, which puts the unit in
    // the middle instead of at the top.
    Frame.ApplyLinkParams({"sec=30"});
    WaitIdle();
    EXPECT_NEAR(Top("fs30"), std::trunc((height - 100) / 2), 2);
}

TEST_F(BookFrameTest, OnlyTheUsersScrollsChangeThePosition) {
    Open({"sec=10"});
    Frame.GoToPosition(15);
    WaitIdle();
    Frame.Changes.clear();  // a move reports its position itself
    Frame.resize(480, 300);
    // The page learns of its new size only after the resize call returns, so the smaller height is
    // waited for before the frame is asked whether it is idle.
    WaitFor([&] { return Frame.Browser()->ScrollState().ClientHeight < 300; });
    WaitIdle();
    EXPECT_NEAR(Top("fs15"), 0, 1);  // the resize kept the top anchor
    EXPECT_TRUE(Frame.Changes.empty());

    // A scroll by script is not one of the frame's own moves, so it counts as the user's.
    Evaluate(*Frame.Browser(), "window.scrollBy(0, 300); 0");
    ASSERT_TRUE(WaitFor([&] { return !Frame.Changes.empty(); }));
    Evaluate(*Frame.Browser(), "0");
    // Units are 101 pixels high: the anchor of 18 is 3 pixels down, so 17 is on top.
    EXPECT_EQ(Frame.Changes, std::vector<int32_t>{17});
    EXPECT_EQ(Frame.Core().Position, 17);
}

TEST_F(BookFrameTest, AnInPageLinkRecordsHistoryBeforeAndAfter) {
    Open({"sec=0"});
    // Moves to unit 1 first, so that the entry for the place left behind differs from position 0,
    // where the book opened.
    Evaluate(*Frame.Browser(),
             "window.scrollTo(0, document.getElementById('fs1').offsetTop + 10); 0");
    ASSERT_TRUE(WaitFor([&] { return Frame.Core().Position == 1; }));
    const size_t before = History().size();
    Evaluate(*Frame.Browser(), "document.getElementById('in').click(); 0");
    // Following the link adds two entries: first the place it was clicked from, then its target.
    // Going back therefore returns to unit 1.
    ASSERT_TRUE(WaitFor([&] { return History().size() >= before + 2; }));
    const auto items = History();
    EXPECT_EQ(items[items.size() - 2].Section, 1);
    EXPECT_EQ(items.back().Section, 30);
    EXPECT_NEAR(Top("fs30"), 0, 1);
    EXPECT_TRUE(Followed.empty());
}

TEST_F(BookFrameTest, ALinkToAnotherBookIsFollowedOnce) {
    Open({"sec=0"});
    Evaluate(*Frame.Browser(), "document.getElementById('out').click(); 0");
    ASSERT_TRUE(WaitFor([&] { return !Followed.empty(); }));
    // One more round trip and a pass through the event queue, so that a second report of the same
    // click would be counted below.
    Evaluate(*Frame.Browser(), "0");
    QCoreApplication::processEvents();
    ASSERT_EQ(Followed.size(), 1u);
    EXPECT_EQ(Followed[0], "http://library.orinthe.invalid/book.asp?pub=1&book=2");
}

TEST_F(BookFrameTest, KeysOfThePage) {
    Open({"sec=0"});
    // The browser view hands its focus to an inner widget, and that widget receives the keys, so
    // the events are sent there.
    QWidget* input = Frame.Browser()->focusProxy();
    ASSERT_NE(input, nullptr);
    // Opening the book may have sent messages of its own.
    Shell.Messages.clear();
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QCoreApplication::sendEvent(input, &f5);
    // The key is accepted and the shell hears nothing, so F5 ends at the frame.
    EXPECT_TRUE(f5.isAccepted());
    EXPECT_TRUE(Shell.Messages.empty());
    int copies = 0;
    Frame.OnCopySelection = [&] { ++copies; };
    // With Shift held this is no copy: the key is passed on as a shortcut of the main window, and
    // the copy count stays at 0.
    QKeyEvent copyShift(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::sendEvent(input, &copyShift);
    EXPECT_EQ(Shell.Messages, std::vector<TShellMessage>{TShellMessage::smMenuShortcut});
    EXPECT_EQ(copies, 0);
    for (Qt::Key key : {Qt::Key_C, Qt::Key_Insert}) {
        QKeyEvent copy(QEvent::KeyPress, key, Qt::ControlModifier);
        QCoreApplication::sendEvent(input, &copy);
    }
    EXPECT_EQ(copies, 2);
    // Both copy keys were handled by the frame, so the one message is still that of Ctrl+Shift+C.
    EXPECT_EQ(Shell.Messages.size(), 1u);
    // Ctrl+H highlights and then goes on to the main window's shortcuts.
    QKeyEvent highlight(QEvent::KeyPress, Qt::Key_H, Qt::ControlModifier);
    QCoreApplication::sendEvent(input, &highlight);
    EXPECT_EQ(Shell.Messages.size(), 2u);
}

TEST_F(BookFrameTest, WithSaveCacheThePageStaysInTheCacheFolder) {
    TLibraryFixture user;  // the user folder, which holds the cache folder
    // In force before Open, because the page file is written during the load.
    TScopedCommandLine commandLine({"savecache"});
    Open({"sec=0"});
    const std::string file = Frame.PageFileName();
    ASSERT_FALSE(file.empty());
    // For a folder path that ends in a separator parent_path removes just the separator, so both
    // sides name the cache folder itself.
    EXPECT_EQ(std::filesystem::path(file).parent_path(),
              std::filesystem::path(GetDataFolder(dfCache)).parent_path());
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being read as the declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Unit 39 is the last of section 1, so finding it shows that the file holds the section to its
    // end.
    EXPECT_NE(bytes.find("Unit 39"), std::string::npos);
    EXPECT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0);  // a UTF-8 book's page has its mark
}

TEST_F(BookFrameTest, ReloadKeepsTheScrollOffset) {
    Open({"sec=10"});
    // An offset of 37 is no multiple of the 101 pixels from unit to unit, so a reload that only
    // went back to the top unit would miss it.
    const int32_t y = Frame.Browser()->ScrollState().ScrollY + 37;
    Evaluate(*Frame.Browser(), "window.scrollBy(0, 37); 0");
    WaitFor([&] { return Frame.Browser()->ScrollState().ScrollY == y; });
    FixUps = 0;
    Frame.Reload(false);
    WaitIdle();
    EXPECT_EQ(Evaluate(*Frame.Browser(), "Math.round(window.scrollY)").toInt(), y);
}

TEST(BookFrameSetTest, TheTopPositionOfALaterVolumeIsSetWide) {
    test::TRegisteredInstance<THistoryManager> history;
    TSetFixture set;
    TLibraryBookPtr volume = set.VolumeBook(1);
    // The first installed volume is passed along with the book, so that positions can be counted
    // across the set: position 1 of this volume is 6 there, an offset of 5.
    TBookContentFrame frame;
    ShowBook(frame, volume, OpenBookReader(volume, *set.Manager, set.Openers()), {"sec=2"},
             set.Manager->GetFirstInstalledVolume(*set.Set()));
    // The page is too short to scroll: its first anchor (volume position 1) stays on top.
    EXPECT_EQ(frame.GetTopPosition(), 6);
    // The frame still names the volume it shows, although its positions count through the set.
    EXPECT_EQ(frame.BookID, volume->GetBookID());
    EXPECT_NE(frame.GetContentURL().find("sec=2"), std::string::npos);
}

TEST(BookFrameSetTest, AVolumesMarkersStandForSetWidePositionsOfItsList) {
    test::TRegisteredInstance<THistoryManager> history;
    TSetFixture set;
    // Needed only for its desktop settings, over which the bookmark manager works.
    TReadingFixture desktop;
    TFakeBookFrameParts parts;
    TScopedBookmarks bookmarks(desktop.Desktop, parts);
    TLibraryBookPtr volume = set.VolumeBook(1);
    TBookContentFrame frame(&parts);
    ShowBook(frame, volume, OpenBookReader(volume, *set.Manager, set.Openers()), {"sec=2"},
             set.Manager->GetFirstInstalledVolume(*set.Set()));
    frame.SetMarkersVisible(true);
    TBrowserView& view = *frame.Browser();
    ASSERT_TRUE(WaitFor([&] { return !MarkerPictures(view).empty(); }));
    // The ids in the page count within the volume, while the list counts through the set, so a
    // click on bkmk1 has to be stored as 6 and shown again as bkmk1.
    Evaluate(view, "document.getElementById('bkmk1').click(); 0");
    const TBookmarkListPtr list = bookmarks.FManager.GetList(50, 2);
    ASSERT_TRUE(WaitFor([&] { return list->Count() == 1; }));
    EXPECT_EQ(list->GetItem(0).Section, 6);  // volume position 1
    EXPECT_TRUE(WaitFor([&] { return FilledMarkers(view) == std::vector<std::string>{"bkmk1"}; }));
    // Another window deletes it: the picture empties.
    list->Delete(6);
    // No page is loaded in between: the frame hears of the change in the list and turns 6 back
    // into marker 1.
    EXPECT_TRUE(WaitFor([&] { return FilledMarkers(view).empty(); }));
}

}  // namespace orinthe::test
