// F1 in every window and modal dialog, the help window, and the keys that go round the main
// window's panes and windows, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Settings/GlobalSettings.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "shell/Content/ContentContainers.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/DesktopDlgs.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/Dialogs/HelpWindows.h"
#include "shell/Dialogs/OptionsDlgs.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowManagers.h"
#include "shellcore/ShellCoreFixtures.h"
#include "support/FakeShell.h"
#include "support/RegisteredInstances.h"
#include "support/TabOrders.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

// A frame with a help context and, as its F6 panes, a navigator, a page and a notes box.
class TPaneFrame : public TContentFrame {
  public:
    // A helpContext of 0 leaves the property unset, so such a frame has no help context of its
    // own. The loop goes through the addresses of the three members because they hold no value
    // until it has made the edits, whose parent is the frame.
    explicit TPaneFrame(const std::string& name, int32_t helpContext = 0) {
        setObjectName(QString::fromStdString(name));
        if (helpContext) setProperty(kHelpContextProperty, helpContext);
        auto* layout = new QVBoxLayout(this);
        for (QLineEdit** edit : {&Navigator, &Page, &Notes}) {
            *edit = new QLineEdit(this);
            layout->addWidget(*edit);
        }
        // FocusName() hands these names back, so the focus on the page of a frame called "bible"
        // reads "bible/page".
        Navigator->setObjectName(name + "/navigator");
        Page->setObjectName(name + "/page");
        Notes->setObjectName(name + "/notes");
    }
    // The order is the one F6 follows going forward. Hidden panes are returned too; passing over
    // them is left to the caller.
    std::vector<QWidget*> KeyPanes() override { return {Navigator, Page, Notes}; }
    QLineEdit* Navigator;
    QLineEdit* Page;
    QLineEdit* Notes;
};

// The "(none)" lets a failed comparison tell no focus at all from a focused widget without a name.
std::string FocusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : std::string("(none)");
}

// A shown, active main window over a user folder with a desktop and a help folder.
class FocusKeysTest : public ::testing::Test {
  protected:
    // The environment and the help pages are in place before the desktop is loaded, and the window
    // comes last, over the desktop just loaded.
    void SetUp() override {
        const std::string program = User.Dir.Folder() + "prog/";
        User.Env.Variables["ORINTHE_HOME"] = program;
        // A page is named after its help context, as 1090 leads to 1090.html; context 0 leads to
        // index.html.
        for (const char* page : {"index.html", "1000.html", "1090.html", "3100.html", "4000.html"})
            User.Dir.Write("prog/Help/" + std::string(page), "<p>help</p>");
        InitPropertyStreams();
        Desktops.Emplace();
        LoadLastDesktop();
        Form = std::make_unique<TMainForm>(nullptr);
        Form->resize(1000, 700);
        Form->show();
        Activate(Form.get());
    }
    // The window goes first, while the desktop it was made over still exists.
    void TearDown() override {
        Form.reset();
        Desktops.Reset();
    }
    // Activation can arrive later through the event loop, so this waits for it. A failed wait
    // leaves only this helper, not the test that called it, but in SetUp() it keeps the test body
    // from running.
    static void Activate(QWidget* window) {
        window->activateWindow();
        ASSERT_TRUE(orinthe::test::WaitActive(window));
    }
    // A key as the window system gives it: through the shortcut map and the modal blocking.
    static void Key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The key goes to the QWindow, not the widget. A widget has no windowHandle() before its
        // native window is made, so the window must have been shown first.
        QTest::keyClick(window->windowHandle(), key, mods);
    }
    // The help window once it shows the page (a file name in the help folder).
    static THelpWindow* HelpShowing(const std::string& page) {
        // The help window is looked up anew in each round, as it may not exist yet when the wait
        // begins. Only the last part of its path is compared, so a file in prog/Help matches by
        // "1000.html".
        const bool shown = orinthe::test::WaitFor([&] {
            THelpWindow* help = OpenHelpWindow();
            return help && std::filesystem::path(help->PageFile()).filename() == page;
        });
        // After a wait in vain the page really shown is reported, and the null result lets the
        // caller stop with ASSERT_TRUE.
        if (!shown && OpenHelpWindow()) ADD_FAILURE() << "shown: " << OpenHelpWindow()->PageFile();
        return shown ? OpenHelpWindow() : nullptr;
    }
    TPaneFrame* Open(const std::string& name, int32_t helpContext = 0) {
        auto* frame = new TPaneFrame(name, helpContext);
        // The frame gets a window of its own, which becomes GetWindow(0); the tests read that
        // index right after opening.
        Form->WindowManager()->OpenWindow(frame);
        return frame;
    }
    // topLevelWidgets() includes hidden windows, so a help window that was closed but not yet
    // deleted still counts.
    int HelpWindowCount() const {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<THelpWindow*>(w)) ++count;
        return count;
    }

    // Members are destroyed from the last to the first, so the user folder outlives the desktops
    // and the window made over it.
    test::TUserFolderFixture User;
    TRegistered<TDesktopSwitch> Desktops;
    std::unique_ptr<TMainForm> Form;
};

// The plain dialog is given its context here as a property, while the settings dialog is given
// none by the test and must lead to 3100.html by itself.
TEST_F(FocusKeysTest, F1InAModalDialogOpensItsPageInOneHelpWindowThatTakesKeys) {
    QDialog plain(Form.get());
    plain.setProperty(kHelpContextProperty, 4000);
    plain.setLayout(new QVBoxLayout);
    plain.layout()->addWidget(new QLineEdit(&plain));
    InitSettings();
    TOptionsDlg settings(0, Form.get());
    const struct {
        const char* Name;
        QDialog* Dialog;
        const char* Page;
    } cases[] = {{"Program Settings", &settings, "3100.html"}, {"a dialog", &plain, "4000.html"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Qt applies a change of modality when the window is next shown, so it is set before
        // show(). Using show() and not exec() lets the test go on while the dialog is modal.
        c.Dialog->setWindowModality(Qt::ApplicationModal);
        c.Dialog->show();
        Activate(c.Dialog);
        Key(c.Dialog, Qt::Key_F1);
        THelpWindow* help = HelpShowing(c.Page);
        ASSERT_TRUE(help);
        // The help window is active by now, so the dialog has to come back before the second F1
        // can start from it.
        Activate(c.Dialog);
        Key(c.Dialog, Qt::Key_F1);
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return QApplication::activeWindow() == help; }))
            << "a second F1 raises the same window";
        EXPECT_EQ(OpenHelpWindow(), help);
        // In the second round this also covers the window closed in the first: it was either used
        // again or is gone, for a hidden leftover would make the count 2.
        EXPECT_EQ(HelpWindowCount(), 1);
        // The dialog does not block it: Escape reaches it and closes it.
        Key(help, Qt::Key_Escape);
        EXPECT_FALSE(help->isVisible());
        EXPECT_TRUE(c.Dialog->isVisible()) << "Escape closed the help only";
        // Left open, this modal dialog would still be there to block input during the next round.
        c.Dialog->hide();
    }
    FreeSettings();
}

TEST_F(FocusKeysTest, TheHelpWindowClosesWithCtrlWAndOpensAgainInItsPlace) {
    Open("bible", 1000)->Page->setFocus();
    Key(Form.get(), Qt::Key_F1);
    THelpWindow* help = HelpShowing("1000.html");
    ASSERT_TRUE(help);
    const QRect place(120, 90, 500, 400);
    help->setGeometry(place);
    Activate(help);
    Key(help, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(help->isVisible());
    // The closed window is deleted here, so the next one has to be built anew and can get its
    // place only from something kept outside the old object.
    help->deleteLater();
    ASSERT_TRUE(orinthe::test::WaitFor([] { return !OpenHelpWindow(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ShowHelpContext(0);
    THelpWindow* again = HelpShowing("index.html");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->geometry(), place);
}

TEST_F(FocusKeysTest, TheHelpWindowGoesBackAndForwardByKeysAndButtonsAndShowsItsContents) {
    Open("bible", 1000)->Page->setFocus();
    Key(Form.get(), Qt::Key_F1);
    THelpWindow* help = HelpShowing("1000.html");
    ASSERT_TRUE(help);
    EXPECT_FALSE(help->BackButton()->isEnabled());
    // The window is already open with 1000.html, so this page joins its history: 1000, 1090,
    // standing at 1090.
    ShowHelpContext(1090);
    ASSERT_TRUE(HelpShowing("1090.html"));
    Activate(help);
    // The steps build on each other. From 1090 the first goes back to 1000, leaving nothing behind
    // and 1090 ahead. Alt+Home at 1000 opens the contents as a new page, which drops 1090 from the
    // forward side; Alt+Left then returns to 1000 with the contents ahead.
    const struct {
        const char* Name;
        std::function<void()> Step;
        const char* Page;
        bool Back;
        bool Forward;
    } steps[] = {
        {"Alt+Left", [&] { Key(help, Qt::Key_Left, Qt::AltModifier); }, "1000.html", false, true},
        {"Alt+Right", [&] { Key(help, Qt::Key_Right, Qt::AltModifier); }, "1090.html", true, false},
        {"Back", [&] { help->BackButton()->click(); }, "1000.html", false, true},
        {"Forward", [&] { help->ForwardButton()->click(); }, "1090.html", true, false},
        {"Alt+B", [&] { Key(help, Qt::Key_B, Qt::AltModifier); }, "1000.html", false, true},
        {"Alt+Home", [&] { Key(help, Qt::Key_Home, Qt::AltModifier); }, "index.html", true, false},
        {"Alt+Left after the contents", [&] { Key(help, Qt::Key_Left, Qt::AltModifier); },
         "1000.html", false, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Name);
        s.Step();
        EXPECT_TRUE(HelpShowing(s.Page));
        EXPECT_EQ(help->BackButton()->isEnabled(), s.Back);
        EXPECT_EQ(help->ForwardButton()->isEnabled(), s.Forward);
    }
    EXPECT_EQ(HelpWindowCount(), 1);
}

TEST_F(FocusKeysTest, F1FollowsTheWindowLastActivatedNotAControlThatKeptTheKeys) {
    TPaneFrame* bible = Open("bible", 1000);
    Open("planner", 1090);
    // The planner was opened last, so this focus is what brings the bible's window back to the
    // front.
    bible->Page->setFocus();
    Key(Form.get(), Qt::Key_F1);
    ASSERT_TRUE(HelpShowing("1000.html"));
    Activate(Form.get());
    // A click on the planner's caption: its window comes up, the frame gets no keys.
    TFrameWindow* planner = Form->WindowManager()->GetWindow(1);
    // Index 1 is the window just behind the active one. The check makes sure that the click below
    // lands on the planner.
    ASSERT_EQ(planner->Container().Current()->objectName(), "planner");
    QTest::mouseClick(planner, Qt::LeftButton, {}, QPoint(planner->width() / 3, 10));
    ASSERT_EQ(Form->ActiveFrame()->objectName(), "planner");
    // The page of F1 must now come from the active frame; going by the control focused earlier
    // would give 1000.html again.
    Key(Form.get(), Qt::Key_F1);
    EXPECT_TRUE(HelpShowing("1090.html"));
}

TEST_F(FocusKeysTest, F6GoesRoundTheLibraryPaneAndTheActiveFramesPanes) {
    auto* library = new QWidget;
    (new QVBoxLayout(library))->addWidget(new QLineEdit(library));
    library->findChild<QLineEdit*>()->setObjectName("library");
    Form->SetNavigatorPane(library);
    Form->SetLibraryVisible(true);
    TPaneFrame* frame = Open("bible");
    frame->Page->setFocus();
    const Qt::KeyboardModifiers back = Qt::ShiftModifier;
    // The ring is library, navigator, page, notes. Starting on the page, F6 goes on to the notes,
    // wraps to the library and comes back to the page after four steps; Shift+F6 then makes the
    // same round the other way.
    const struct {
        Qt::KeyboardModifiers Mods;
        const char* Focus;
    } steps[] = {
        {{}, "bible/notes"},       {{}, "library"},   {{}, "bible/navigator"}, {{}, "bible/page"},
        {back, "bible/navigator"}, {back, "library"}, {back, "bible/notes"},   {back, "bible/page"},
    };
    for (const auto& s : steps) {
        Key(Form.get(), Qt::Key_F6, s.Mods);
        EXPECT_EQ(FocusName(), s.Focus);
    }
    // Hidden panes are passed over.
    frame->Notes->hide();
    Form->SetLibraryVisible(false);
    // The focus is on the page again. The next two panes, notes and library, are both hidden, so
    // one key press has to reach the navigator.
    Key(Form.get(), Qt::Key_F6);
    EXPECT_EQ(FocusName(), "bible/navigator");
}

TEST_F(FocusKeysTest, CtrlTabGoesRoundTheTabsOfThreeWindowsAndCtrlF6RoundTheWindows) {
    Open("a");
    TFrameWindow* first = Form->WindowManager()->GetWindow(0);
    Open("b1");
    TFrameWindow* second = Form->WindowManager()->GetWindow(0);
    second->AddFrame(new TPaneFrame("b2"));
    // The first tab is selected so that Ctrl+Tab enters this window at b1 and still has b2 ahead.
    second->Container().SelectTab(0);
    Open("c");
    TFrameWindow* third = Form->WindowManager()->GetWindow(0);
    static_cast<TPaneFrame*>(third->Container().Current())->Page->setFocus();
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers back = Qt::ControlModifier | Qt::ShiftModifier;
    // Starting at c, the walk takes the windows from the newest to the oldest and each window's
    // tabs from left to right: b1, b2, a, c. Backwards it enters the middle window at its last
    // tab, b2. Shift+Tab arrives as Key_Backtab, hence the different key.
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        const char* Frame;
    } steps[] = {
        {Qt::Key_Tab, ctrl, "b1"},     {Qt::Key_Tab, ctrl, "b2"},    {Qt::Key_Tab, ctrl, "a"},
        {Qt::Key_Tab, ctrl, "c"},      {Qt::Key_Backtab, back, "a"}, {Qt::Key_Backtab, back, "b2"},
        {Qt::Key_Backtab, back, "b1"}, {Qt::Key_Backtab, back, "c"},
    };
    for (const auto& s : steps) {
        Key(Form.get(), s.Key, s.Mods);
        ASSERT_TRUE(Form->ActiveFrame());
        EXPECT_EQ(Form->ActiveFrame()->objectName().toStdString(), s.Frame);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && Form->ActiveFrame()->isAncestorOf(focus)) << "the keys go along";
    }
    // Here the window with two tabs counts once. The order holds although each step changes which
    // window is in front: always taking the second most recent would swap c and b forever and
    // never reach a.
    const struct {
        Qt::KeyboardModifiers Mods;
        TFrameWindow* Front;
    } windows[] = {{ctrl, second}, {ctrl, first},  {ctrl, third},
                   {back, first},  {back, second}, {back, third}};
    for (const auto& w : windows) {
        Key(Form.get(), Qt::Key_F6, w.Mods);
        EXPECT_EQ(Form->WindowManager()->GetWindow(0), w.Front);
    }
}

TEST_F(FocusKeysTest, TabGoesRoundEachDialogInTheOrderOfItsLayout) {
    InitSettings();
    test::TFakeShell shell;
    TOptionsDlg settings(0, Form.get());
    TDesktopPropertyDlg name(Form.get());
    TManageDesktopsDlg manage(Form.get());
    // The dereference relies on SetUp() having loaded a desktop.
    TDesktopSettingsDlg desktop(*CurrentDesktop(), shell, Form.get());
    const struct {
        const char* Name;
        QDialog* Dialog;
    } cases[] = {{"Program Settings", &settings},
                 {"Create New Desktop", &name},
                 {"Manage Desktops", &manage},
                 {"Desktop Settings", &desktop}};
    // The result is a text describing the mismatch, empty when there is none, so a failure prints
    // it. An EXPECT lets the remaining dialogs be checked too.
    for (const auto& c : cases) EXPECT_EQ(test::TabOrderMismatch(c.Dialog), "") << c.Name;
    FreeSettings();
}

}  // namespace
}  // namespace orinthe
