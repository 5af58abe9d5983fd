/*
 * Right-clicks a rendered book page and checks what its context menu then offers: captions,
 * enabled items, the places to search and the word taken from the page. A click goes to the view's
 * input widget, the page reports it back later, and the fixture waits for that report before a
 * test looks at the menu. The menu does not block the test, so the tests that open it hide it
 * themselves. The last test follows a search from the menu through its worker to the results.
 */
#include "reading/Pages/PageContextMenus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <utility>

#include "engine/Books/FileOpeners.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/LibraryFixtures.h"
#include "engine/Search/SearchResults.h"
#include "engine/Search/SearchRuns.h"
#include "engine/UserPrompts.h"
#include "foundation/Settings/CommandLines.h"
#include "reading/Frames/BookContentFrames.h"
#include "reading/ReadingTestSupport.h"
#include "readingcore/ReadingFixtures.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "support/FakeShell.h"
#include "support/RegisteredInstances.h"
#include "ui/PostedCalls.h"
#include "support/Waits.h"

namespace orinthe::test {

namespace {

// Publisher 13, book 1, literature of the category "Classics": a word, a Strong's number and,
// below them, an empty stretch of the page.
TBookDesc MenuBook() {
    // The tall empty block leaves bare page below the text, so that the point (300, 300), used by
    // the test of an empty area, hits no word.
    return OneSectionBook(
        13, TBookType::btLiterature,
        {PageUnit("<p>Love <span id=\"word\">grace</span> and <span id=\"num\" "
                  "class=\"fsstrongsnum\" value=\"g26\">agape</span> (<span "
                  "id=\"after\">see</span> this) <span id=\"begin\">beginning</span></p><div "
                  "style=\"height:400px\"></div>")},
        "<style>body { margin: 0; font-size: 30px; }</style>\r\n");
}

class PageContextMenuTest : public ::testing::Test {
  protected:
    test::TRegisteredInstance<THistoryManager> History;
    void SetUp() override {
        // The library: the shown book, and two Bibles of which one carries Strong's numbers.
        auto add = [&](const char* folder, int32_t pub, const char* type, bool strongs,
                       const char* shortName) {
            TBookPropertiesDesc d;
            d.Pub = pub;
            d.Book = 1;
            d.BookType = type;
            d.HasStrongs = strongs;
            d.Title = folder;
            d.ShortName = shortName;
            d.Category = "Classics";
            Library.AddBook(folder, d);
        };
        add("kjv", 1, "btBible", true, "KJV");
        add("asv", 2, "btBible", false, "ASV");
        CreateLibraryManager(std::make_shared<TFixedPathSupplier>(Library.Folders()));
        TLibraryBuilderOptions options;
        options.CacheFileName = Library.CacheFile();
        // The two Bibles are added before this, since the rebuild can list only the books it finds
        // in the folders.
        LibraryManager()->Rebuild(CreateLibraryBuilder(options).get(), true);

        const TBookDesc desc = MenuBook();
        auto reader = Fixture.Open(desc, "menu");
        // The shown book is described by hand and never added to the library, so its category must
        // be set here for the menu's "Entire Classics Category" entry. A search of the library
        // does not see this book either.
        auto book = LibraryBookOf(desc, "Menu Book");
        book->Category = "Classics";
        Frame = std::make_unique<TBookContentFrame>();
        Frame->resize(600, 400);
        Frame->show();
        Frame->AssignParams(&Params);
        Frame->LoadBook(book, reader);
        Frame->AfterShow();
        // The frame must have finished loading, the view must accept scripts and the reading
        // position must be known before a click can be judged.
        ASSERT_TRUE(WaitFor([&] {
            return !Frame->Busy() && Frame->Browser()->IsReady() && Frame->Core().Position >= 0;
        }));
        Evaluate(*Frame->Browser(), "0");
    }
    void TearDown() override {
        // The frame is held by pointer so that it can be destroyed here, while the library manager
        // still exists.
        Frame.reset();
        FreeLibraryManager();
    }
    QPoint CentreOf(const std::string& id) { return ElementCentre(*Frame->Browser(), id); }
    // A right click at the page point; waits until the page has reported it.
    void RightClick(const QPoint& at, Qt::KeyboardModifiers modifiers = {}) {
        // The spy is connected before the click, so a report that comes at once is not missed.
        QSignalSpy spy(Frame->Browser(), &TBrowserView::ContextMenuRequested);
        QTest::mouseClick(Frame->Browser()->focusProxy(), Qt::RightButton, modifiers, at);
        ASSERT_TRUE(WaitFor([&] { return spy.count() > 0; }));
        // One more round of events lets work that the report has set off finish. The Ctrl test
        // depends on it: by then a menu would have opened.
        QCoreApplication::processEvents();
    }
    TPageContextMenu& Menu() { return Frame->ContextMenu(); }
    QString Caption(const char* item) { return Menu().Item(item)->text(); }
    bool Enabled(const char* item) { return Menu().Item(item)->isEnabled(); }
    // Each entry joins an item's name and caption, as in "SearchOpenBooksMenu=All Open Books", so
    // that one comparison checks order, identity and text together.
    std::vector<std::string> SearchEntries() {
        std::vector<std::string> names;
        for (QAction* a : Menu().Item("SearchBrowserMenu")->menu()->actions())
            names.push_back(a->objectName().toStdString() + "=" + a->text().toStdString());
        return names;
    }

    TFakeShell Shell;
    TLibraryFixture Library;
    TReadingFixture Fixture;
    TParamLines Params{"sec=0"};
    std::unique_ptr<TBookContentFrame> Frame;
};

}  // namespace

TEST(PageContextMenuSwitchTest, ShowSourceTakesTheFlagDev) {
    test::TRegisteredInstance<THistoryManager> history;
    const struct {
        std::vector<std::string> Params;
        bool Shown;
    } cases[] = {
        {{"-dev"}, false},  // a flag without its "+" keeps the default
        {{"-dev+"}, true},
        {{"/DEV+"}, false},  // "/" begins a path on Linux
        {{"-dev-"}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Params.empty() ? std::string("none") : c.Params.front());
        // The command line must be in place before the frame is built. At the end of each round
        // the frame is destroyed first, and then the former command line returns.
        TScopedCommandLine line(c.Params);
        TBookContentFrame frame;
        auto* source = frame.findChild<QAction*>("ShowSourceItem");
        ASSERT_NE(source, nullptr);
        // An action's visibility is a setting of its own, so it can be read without opening the
        // menu.
        EXPECT_EQ(source->isVisible(), c.Shown);
    }
}

TEST_F(PageContextMenuTest, OnAWordTheSearchesTakeIt) {
    RightClick(CentreOf("word"));
    ASSERT_TRUE(Menu().Menu()->isVisible());
    EXPECT_EQ(Caption("SearchBrowserMenu"), "Search for \"grace\" in...");
    EXPECT_TRUE(Enabled("SearchBrowserMenu"));
    EXPECT_EQ(Caption("TopicalSearchItem"), "Topical search for \"grace\"");
    EXPECT_EQ(
        SearchEntries(),
        (std::vector<std::string>{
            "SearchThisBookMenu=Menu Book", "SearchEntireCategoryMenu=Entire Classics Category",
            "SearchEntireLibraryMenu=Entire Library", "SearchOpenBooksMenu=All Open Books"}));
    // Nothing is selected on the page yet, so there is nothing to copy. The second click below,
    // made on a selection, turns the item on.
    EXPECT_FALSE(Enabled("CopyItem"));
    for (const char* hidden : {"ExtractItem", "AddVerseItem", "CopyVerseItem", "ShowSourceItem"})
        EXPECT_FALSE(Menu().Item(hidden)->isVisible()) << hidden;
    // The menu is hidden before the search starts, so the word must be kept from the right click
    // and not depend on the open menu.
    Menu().Menu()->hide();
    // The topical search gets the word; a bracket stands for the word after it.
    Menu().TopicalSearchClick();
    EXPECT_EQ(Shell.CountOf(TShellMessage::smOpenTopicSearch), 1);
    // The text before the element "after" is " (", two characters long, so the range from 1 to 2
    // selects just the bracket.
    Evaluate(*Frame->Browser(),
             "(function(){var t=document.getElementById('after').previousSibling;"
             "var r=document.createRange();r.setStart(t,t.data.length-1);r.setEnd(t,t.data.length);"
             "var s=window.getSelection();s.removeAllRanges();s.addRange(r);return 0;})()");
    // The click has to land on the selected bracket itself, so its place is measured from the
    // selection and not from an element.
    const QJsonValue box = Evaluate(*Frame->Browser(),
                                    "(function(){var r=window.getSelection().getRangeAt(0)"
                                    ".getBoundingClientRect();return [r.left+r.width/2,"
                                    "r.top+r.height/2];})()");
    RightClick(QPoint(qRound(box[0].toDouble()), qRound(box[1].toDouble())));
    EXPECT_EQ(Menu().SearchWord().Word, "see");
    EXPECT_TRUE(Enabled("CopyItem"));
    Menu().Menu()->hide();
}

TEST_F(PageContextMenuTest, OnAnEmptyAreaTheSearchesAreOff) {
    RightClick(QPoint(300, 300));
    ASSERT_TRUE(Menu().Menu()->isVisible());
    // With no word under the mouse the captions keep their empty quotes; only the disabled items
    // tell that there is nothing to search for.
    EXPECT_EQ(Caption("SearchBrowserMenu"), "Search for \"\" in...");
    EXPECT_FALSE(Enabled("SearchBrowserMenu"));
    EXPECT_EQ(Caption("TopicalSearchItem"), "Topical search for \"\"");
    EXPECT_FALSE(Enabled("TopicalSearchItem"));
    EXPECT_FALSE(Enabled("CopyItem"));
    Menu().Menu()->hide();
}

TEST_F(PageContextMenuTest, OnAStrongsNumberEachStrongsBibleIsOffered) {
    RightClick(CentreOf("num"));
    ASSERT_TRUE(Menu().Menu()->isVisible());
    // The query comes from the element's value, "g26", put in capitals and angle brackets, and not
    // from the visible word "agape".
    EXPECT_EQ(Caption("SearchBrowserMenu"), "Search for \"<G26>\" in...");
    EXPECT_TRUE(Menu().SearchWord().Strongs);
    const std::vector<std::string> entries = SearchEntries();
    // The four usual places and one Bible: the KJV was added with Strong's numbers, the ASV
    // without, so the ASV must not appear.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0], "A1A1=KJV Bible");
    Menu().Menu()->hide();
    // A plain word afterwards drops the Bibles again.
    RightClick(CentreOf("word"));
    EXPECT_EQ(SearchEntries().size(), 4u);
    Menu().Menu()->hide();
}

TEST_F(PageContextMenuTest, WithCtrlNoMenuOpens) {
    RightClick(CentreOf("word"), Qt::ControlModifier);
    // The helper has already waited for the page's report, so the request did arrive and the frame
    // chose to open no menu.
    EXPECT_FALSE(Menu().Menu()->isVisible());
}

}  // namespace orinthe::test

namespace orinthe::test {

TEST_F(PageContextMenuTest, AQuickSearchRunsAndShowsItsResults) {
    // The program's file manager, result container and search worker's poster, as at start-up
    // (unless an earlier test left them).
    struct TSearchGlobals {
        // These are set before the constructor's body runs, so they record what existed earlier.
        // The destructor then frees only what this object made and leaves another test's objects
        // alone.
        bool OwnFiles = FileManager() == nullptr;
        bool OwnResults = ResultContainer() == nullptr;
        TSearchGlobals() {
            if (OwnFiles) CreateFileManager();
            if (OwnResults) CreateResultContainer();
            TSearchStartOptions start;
            // The search worker hands its calls to this function, which queues them on the
            // application object, so they run in the main thread's event loop.
            start.Post = [](std::function<void()> call) {
                PostCall(QCoreApplication::instance(), "search", std::move(call));
            };
            SetSearchStart(std::move(start));
        }
        // The poster is withdrawn first, then the objects go in the reverse order of their making.
        ~TSearchGlobals() {
            SetSearchStart({});
            if (OwnResults) FreeResultContainer();
            if (OwnFiles) FreeFileManager();
        }
    } globals;
    // A message that would stop the test in a dialog is recorded here instead, and the check below
    // can show that none was asked for.
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    RightClick(CentreOf("begin"));
    Menu().Menu()->hide();
    ASSERT_EQ(Menu().SearchWord().Query(), "beginning");
    // Both Bibles of the library hold "In the beginning".
    Menu().QuickSearchClick(qtLibrary);
    EXPECT_TRUE(prompter.Prompts.empty());
    ASSERT_NE(ResultContainer()->Results(), nullptr);
    // The search ends on its worker; the results show once.
    EXPECT_TRUE(orinthe::test::WaitFor([] { return !ResultContainer()->Searching(); }));
    EXPECT_EQ(Shell.CountOf(TShellMessage::smShowSearchResults), 1);
    // One occurrence in each of the two Bibles. The word also stands in the shown book, but that
    // is not part of the library.
    EXPECT_EQ(ResultContainer()->OccurrenceCount(), 2);
}

}  // namespace orinthe::test
