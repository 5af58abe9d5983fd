/*
 * Drives the pop-up that shows a verse when the mouse rests on a scripture link, using a real web
 * view and a small Bible of John. The fixture replaces the manager's cursor lookup with its own
 * function, so a test decides whether the mouse counts as moving or at rest, while simulated mouse
 * moves let the page report which link is under it. A test moves onto a link, waits for the
 * PopupShown signal and then reads the pop-up's own page. The last tests call the manager
 * directly, without the mouse.
 */
#include "reading/Links/SmartLinks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonObject>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <memory>

#include "engine/Books/FileOpeners.h"
#include "engine/LibraryFixtures.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "reading/Editing/EditorFrames.h"
#include "reading/Frames/BookContentFrames.h"
#include "reading/Pages/PageContextMenus.h"
#include "reading/ReadingTestSupport.h"
#include "readingcore/ReadingFixtures.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Desktops/Core/Desktops.h"
#include "support/RegisteredInstances.h"
#include "ui/BrowserView.h"
#include "ui/ViewScripts.h"

namespace orinthe::test {

namespace {

// A page of links: "v" to John 3:16, "t" to the same with a title, "p" a plain link whose text
// is a reference, and a paragraph "away" far from them.
TBookDesc LinkBook() {
    TBookDesc book;
    book.Pub = 9;
    book.Book = 3;
    book.BookType = TBookType::btLiterature;
    THeadBlockDesc head;
    TTextBlockDesc block;
    // The third link's address names no verse, so only its text can supply the reference. The top
    // margin moves "away" well clear of the line of links, so the mouse can leave them without
    // touching another one.
    block.Units.push_back(
        {"<p style=\"font-size:20px\"><a id=\"v\" "
         "href=\"http://library.orinthe.invalid/verse.asp?ref=John+3:16\">John 3:16</a> and "
         "<a id=\"t\" title=\"t\" "
         "href=\"http://library.orinthe.invalid/verse.asp?ref=John+3:17\">titled</a> and "
         "<a id=\"p\" href=\"http://example.invalid/x\">John 3:18</a></p>"
         "<p id=\"away\" style=\"margin-top:150px\">away from the links</p>",
         {},
         {},
         {},
         false});
    head.Blocks = {block};
    book.HeadBlocks = {head};
    return book;
}

class SmartLinksTest : public ::testing::Test {
  protected:
    test::TRegisteredInstance<THistoryManager> History;
    // The file manager is shared by the whole process and is not freed here, so it is created only
    // if an earlier suite has left none.
    static void SetUpTestSuite() {
        if (!FileManager()) CreateFileManager();
    }
    void SetUp() override {
        CreateLibraryManager(std::make_shared<TFixedPathSupplier>(Library.Folders()));
        AddJohnBible(Library.Lib);

        Manager = &SmartLinks.Emplace();
        Manager->SetDefaultBible(TBookID{5, 1});
        // Stands in for the real cursor. Each call counts as one look. While Moving is set the
        // answer differs every time, (1,0), then (2,0), so two looks never agree and the mouse
        // never rests. With Moving off each look gives (3,3), which the manager takes as a rest.
        Manager->CursorPosition = [this] {
            ++Looks;
            return Moving ? QPoint(Looks, 0) : QPoint(3, 3);
        };

        const TBookDesc desc = LinkBook();
        auto book = LibraryBookOf(desc, "Links");
        // The callback stays in the frame after SetUp has returned, so it shares ownership of the
        // counter; a reference to a local variable would dangle at the next page.
        auto fixUps = std::make_shared<int>(0);
        Frame.OnPageFixedUp = [fixUps] { ++*fixUps; };
        // Wide enough for the links' line beside the contents pane.
        Frame.resize(640, 400);
        Frame.show();
        QApplication::setActiveWindow(&Frame);
        Frame.LoadBook(book, Pages.Open(desc, "links"));
        Frame.AfterShow();
        // Both conditions are needed: the page must have been fixed up at least once, and the
        // frame must have finished its own work.
        ASSERT_TRUE(WaitFor([&] { return *fixUps > 0 && !Frame.Busy(); }));
        // The result does not matter. The round trip to the page makes sure that scripts sent
        // earlier have run before the mouse moves.
        Evaluate(*Frame.Browser(), "0");
        // The mouse starts off every link: a move to where an earlier test left it is dropped
        // as no move at all.
        QTest::mouseMove(Input(), QPoint(0, 0));
    }
    void TearDown() override {
        // The manager goes before the library, because it may still hold an open reader on one of
        // the library's Bibles.
        SmartLinks.Reset();
        FreeLibraryManager();
    }

    // The web view hands its input to a child widget, its focus proxy, so simulated mouse events
    // have to be sent there to reach the page.
    QWidget* Input() { return Frame.Browser()->focusProxy(); }
    QPoint CentreOf(const char* id) {
        // The rectangle is measured from the top left of the visible page, so its centre can serve
        // directly as a position in the input widget. The element must therefore be in view, and
        // fractions are cut off by the casts.
        const QJsonObject r =
            Evaluate(*Frame.Browser(),
                     QStringLiteral("(function () { var r = document.getElementById('%1')"
                                    ".getBoundingClientRect(); return {x: r.left + r.width / 2,"
                                    " y: r.top + r.height / 2}; })()")
                         .arg(id))
                .toObject();
        return QPoint(static_cast<int>(r.value("x").toDouble()),
                      static_cast<int>(r.value("y").toDouble()));
    }
    // Moves the mouse onto an element and waits until the page has told the frame.
    void MoveTo(const char* id, bool overLink) {
        // The wait is for the hover state itself. Without it a test could check the manager before
        // the page's report has arrived. A failed assertion here leaves only this helper, not the
        // test that called it.
        QTest::mouseMove(Input(), CentreOf(id));
        ASSERT_TRUE(WaitFor([&] { return Frame.Browser()->HoveredLink().Over == overLink; })) << id;
    }
    // Waits until the manager has looked at the mouse n more times.
    void WaitForLooks(int n) {
        // The target counts from the present number of looks, so looks made earlier do not shorten
        // the wait. It works only while the manager's timer runs, since nothing else calls the
        // replaced cursor function.
        const int until = Looks + n;
        ASSERT_TRUE(WaitFor([&] { return Looks >= until; }));
    }
    std::string PopupText() {
        return Evaluate(*Manager->PopupView(), "document.body.innerText").toString().toStdString();
    }

    // Members are destroyed from the last to the first, so the frame goes before the manager's
    // registration, the page fixture and the library it was loaded from.
    TLibraryFixture Library;
    TReadingFixture Pages;
    TRegistered<TSmartLinkManager> SmartLinks;
    TSmartLinkManager* Manager = nullptr;
    TBookContentFrame Frame;
    bool Moving = false;
    int Looks = 0;
};

}  // namespace

TEST_F(SmartLinksTest, MovingNeverOpensThePopupARestDoesAndLeavingHidesIt) {
    QSignalSpy shown(Manager, &TSmartLinkManager::PopupShown);
    // This has to be set before the mouse reaches the link; otherwise two equal looks could open
    // the pop-up before the checks below.
    Moving = true;
    MoveTo("v", true);
    EXPECT_TRUE(Manager->HasPendingLink());
    // Five looks at five different positions give the pop-up ample chance to open wrongly, without
    // depending on a fixed time.
    WaitForLooks(5);
    EXPECT_EQ(shown.count(), 0);
    EXPECT_FALSE(Manager->PopupVisible());

    Moving = false;
    ASSERT_TRUE(WaitFor([&] { return shown.count() == 1; }));
    ASSERT_TRUE(Manager->PopupVisible());
    // Once the pop-up is open there is no rest left to wait for, so the timer must have stopped.
    EXPECT_FALSE(Manager->TimerActive());
    const std::string text = PopupText();
    EXPECT_NE(text.find("John 3:16 (John Version)"), std::string::npos) << text;
    EXPECT_NE(text.find("Text of this verse with words"), std::string::npos) << text;
    // Beside the link: to its right, or to its left near the screen's edge.
    const QRect link = Frame.Browser()->HoveredLink().ScreenRect;
    const QRect popup = Manager->PopupWindow()->geometry();
    EXPECT_EQ(popup.width(), kVersePopupWidth);
    EXPECT_GT(popup.height(), 40);
    // For a link that starts at 700 and is 80 wide, the pop-up must start at 785 on the right or
    // at 335 on the left.
    EXPECT_TRUE(popup.left() == link.left() + link.width() + 5 || popup.left() == link.left() - 365)
        << popup.left() << " " << link.left();
    EXPECT_FALSE(popup.intersects(link));

    // There is no further wait after the page's report: hiding belongs to handling that report.
    // Leaving the link also closes the Bible's reader, while a new section, tested further down,
    // keeps it open.
    MoveTo("away", false);
    EXPECT_FALSE(Manager->PopupVisible());
    EXPECT_FALSE(Manager->Core().HasReader());
}

// Unlike a book page's, the editor's titled links pop up too.
TEST_F(SmartLinksTest, ALinkInTheEditorShowsTheHandAndItsVersesATitledOneToo) {
    // A window of its own, clear of the fixture's frame: the pointer finds the window under it.
    TEditorFrame editor;
    editor.setGeometry(Frame.geometry().right() + 50, 0, 500, 300);
    editor.show();
    QApplication::setActiveWindow(&editor);
    editor.LoadHTML(
        "<html><body><p style=\"font-size:20px\">See <a id=\"v\" "
        "href=\"http://library.orinthe.invalid/verse.asp?ref=John+3:16\">John 3:16</a>.</p>"
        "<p style=\"font-size:20px;margin-top:80px\">And <a id=\"t\" title=\"t\" "
        "href=\"http://library.orinthe.invalid/verse.asp?ref=John+3:17\">titled</a>.</p>"
        "</body></html>");
    bool ready = false;
    editor.WhenReady([&](bool) { ready = true; });
    ASSERT_TRUE(WaitFor([&] { return ready; }));
    QWidget* input = editor.Editor().focusProxy();
    ASSERT_NE(input, nullptr);
    QTest::mouseMove(input, QPoint(0, 0));
    EXPECT_EQ(EvalInView(editor.Editor(),
                         "getComputedStyle(document.getElementById('v')).cursor").toString(),
              "pointer");
    QSignalSpy shown(Manager, &TSmartLinkManager::PopupShown);
    // The spy collects signals over both rounds, so the first link must bring the count to 1 and
    // the second to 2. A pop-up that opened twice for one link would make the next round fail.
    int count = 0;
    for (const char* id : {"v", "t"}) {
        SCOPED_TRACE(id);
        const QJsonObject r =
            EvalInView(editor.Editor(),
                       QString("(function () { var r = document.getElementById('%1')"
                               ".getBoundingClientRect(); return {x: r.left + r.width / 2,"
                               " y: r.top + r.height / 2}; })()")
                           .arg(id))
                .toObject();
        QTest::mouseMove(input, QPoint(static_cast<int>(r.value("x").toDouble()),
                                       static_cast<int>(r.value("y").toDouble())));
        ++count;
        ASSERT_TRUE(WaitFor([&] { return shown.count() == count; }));
        const std::string text = PopupText();
        const std::string heading =
            *id == 'v' ? "John 3:16 (John Version)" : "John 3:17 (John Version)";
        EXPECT_NE(text.find(heading), std::string::npos) << text;
        // This point lies near the bottom of the editor's window, off both links. The pop-up has
        // to be gone before the next round, so that the second link starts from the same state as
        // the first.
        QTest::mouseMove(input, QPoint(5, 280));
        ASSERT_TRUE(WaitFor([&] { return !Manager->PopupVisible(); }));
    }
}

TEST_F(SmartLinksTest, APlainLinkShowsItsTextsVersesATitledOneNothing) {
    QSignalSpy shown(Manager, &TSmartLinkManager::PopupShown);
    // The page does report the titled link as hovered, so the empty pending link is the manager's
    // choice and not a hover that never came.
    MoveTo("t", true);
    EXPECT_FALSE(Manager->HasPendingLink());

    MoveTo("p", true);
    ASSERT_TRUE(WaitFor([&] { return shown.count() == 1; }));
    EXPECT_NE(PopupText().find("John 3:18 (John Version)"), std::string::npos) << PopupText();

    // A new section resets the manager: the pop-up goes, the Bible stays open.
    Frame.RenderCurrentSection();
    EXPECT_FALSE(Manager->PopupVisible());
    EXPECT_FALSE(Manager->HasPendingLink());
    EXPECT_TRUE(Manager->Core().HasReader());
}

TEST_F(SmartLinksTest, TheContextMenuHidesThePopup) {
    QSignalSpy shown(Manager, &TSmartLinkManager::PopupShown);
    MoveTo("p", true);
    ASSERT_TRUE(WaitFor([&] { return shown.count() == 1; }));
    ASSERT_TRUE(Manager->PopupVisible());

    QSignalSpy asked(Frame.Browser(), &TBrowserView::ContextMenuRequested);
    // The click lands on plain text, so the pop-up must go because a menu was asked for, whatever
    // is under the mouse.
    QTest::mouseClick(Input(), Qt::RightButton, {}, CentreOf("away"));
    ASSERT_TRUE(WaitFor([&] { return asked.count() > 0; }));
    EXPECT_FALSE(Manager->PopupVisible());
    EXPECT_FALSE(Manager->HasPendingLink());
    // An open menu takes the mouse and keyboard for itself, which would disturb the tests that
    // follow.
    if (QMenu* menu = Frame.ContextMenu().Menu()) menu->close();
}

TEST_F(SmartLinksTest, LeavingBeforeThePopupIsFilledShowsNone) {
    QSignalSpy shown(Manager, &TSmartLinkManager::PopupShown);
    // Straight from a tree view's node, then away before the page has loaded.
    Manager->ShowPopup("http://library.orinthe.invalid/verse.asp?ref=John+3:1",
                       QRect(10, 10, 50, 20));
    // No events run between the two calls, so the pop-up's page cannot have finished loading when
    // it is hidden.
    Manager->HidePopup();
    ASSERT_NE(Manager->PopupView(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return Manager->PopupView()->IsReady(); }));
    // After the view is ready and has answered a script, a late load has had its chance to open
    // the pop-up, so the count of 0 means something.
    Evaluate(*Manager->PopupView(), "0");
    EXPECT_EQ(shown.count(), 0);
    EXPECT_FALSE(Manager->PopupVisible());

    // A link that names no verse shows nothing.
    Manager->ShowPopup("http://library.orinthe.invalid/book.asp?pub=1&book=2",
                       QRect(10, 10, 50, 20));
    // This second link proves that the first showed nothing: one signal arrives and the text is
    // that of John 3:2. Waiting for a pop-up that must not come would need a time limit instead.
    Manager->ShowPopup("http://library.orinthe.invalid/verse.asp?ref=John+3:2",
                       QRect(10, 10, 50, 20));
    ASSERT_TRUE(WaitFor([&] { return shown.count() == 1; }));
    EXPECT_NE(PopupText().find("John 3:2 (John Version)"), std::string::npos);
}

TEST_F(SmartLinksTest, ThePopupFollowsTheDesktopsBibleOnceOneIsOpened) {
    // A new user's desktop knows no Bible when it loads.
    InitPropertyStreams();
    test::TRegisteredInstance<TDesktopSwitch> desktops;
    LoadLastDesktop();
    TBookID none;
    ASSERT_TRUE(CurrentDesktop()->GetDefaultBible(none));
    // SetUp gave the manager the John Bible. Handing it the desktop's empty answer puts it in the
    // state of a new user, where a verse can only be given as "?".
    Manager->SetDefaultBible(none);
    const std::string link = "http://library.orinthe.invalid/verse.asp?ref=John+3:16";
    EXPECT_EQ(Manager->GetVerseHTML(link), "?");
    // Opening a Bible makes it the desktop's last one; the next pop-up reads it.
    CurrentDesktop()->SetLastBible(TBookID{5, 1});
    EXPECT_NE(Manager->GetVerseHTML(link).find("Text of this verse"), std::string::npos);
    // The desktop goes while the manager and the library still exist; TearDown removes those
    // afterwards.
    desktops.Reset();
}

}  // namespace orinthe::test
