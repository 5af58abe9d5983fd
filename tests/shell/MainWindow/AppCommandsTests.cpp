// The main window's commands and the application dialogs on the offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/UserPrompts.h"
#include "foundation/Program/Brands.h"
#include "foundation/Program/ProgramStrings.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/GlobalSettings.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/DesktopDlgs.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/Dialogs/BaseWizards.h"
#include "shell/Dialogs/MissingBookFileDlgs.h"
#include "shell/Dialogs/OptionsDlgs.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/Dialogs/VideoHelp.h"
#include "shell/MainWindow/Core/MainCommands.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/MainWindow/MainMenus.h"
#include "shell/Startup/StartupScreens.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowManagers.h"
#include "shellcore/ShellCoreFixtures.h"
#include "support/FakeShell.h"
#include "support/LayerFakes.h"
#include "support/RegisteredInstances.h"
#include "support/TabOrders.h"
#include "support/TempDir.h"
#include "ui/BrowserView.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

// A frame that can print or not, refuses to close when told, and counts its edit commands.
class TCommandFrame : public TContentFrame {
  public:
    // Both answers are fixed for the frame's life. The line edit is a child of the frame, so Qt
    // deletes it together with the frame.
    explicit TCommandFrame(uint32_t capabilities, bool agrees = true)
        : FCapabilities(capabilities), FAgrees(agrees) {
        Edit = new QLineEdit(this);
    }
    uint32_t GetCapabilities() override { return FCapabilities; }
    bool CanClose() override { return FAgrees; }
    void Paste() override { ++Pastes; }
    void Copy() override { ++Copies; }
    QLineEdit* Edit;
    int Pastes = 0;
    int Copies = 0;

  private:
    uint32_t FCapabilities;
    bool FAgrees;
};

// A missing action is reported under its command's name, but the expectation does not end the
// test, so the null pointer still goes back to the caller.
QAction* Action(TMainForm& form, TCommandId command) {
    QAction* a = form.Menus()->Action(command);
    EXPECT_TRUE(a) << command.Name();
    return a;
}

TEST(MainCommands, PrintNeedsAFrameThatPrints) {
    TMainForm form(nullptr);
    QMenu* file = form.Menus()->Menu(0);
    struct Case {
        int frames;  // 0 none, else the capabilities of one frame
        uint32_t capabilities;
        bool enabled;
    } cases[] = {{0, 0, false}, {1, 1, false}, {1, kCapabilityPrint, true}};
    for (const Case& c : cases) {
        if (c.frames) form.WindowManager()->OpenWindow(new TCommandFrame(c.capabilities));
        // The signal is sent by hand because the commands' state is refreshed as the menu opens;
        // no popup has to appear for that.
        emit file->aboutToShow();
        EXPECT_EQ(Action(form, "PrintAction")->isEnabled(), c.enabled) << c.capabilities;
        EXPECT_EQ(Action(form, "PreviewAction")->isEnabled(), c.enabled) << c.capabilities;
    }
}

TEST(MainCommands, CtrlShowsTheDiagnosticsItemsWhileTheHelpMenuOpens) {
    TMainForm form(nullptr);
    bool ctrl = false;
    // The lambda stands in for the real keyboard and reads the local flag at each opening, so
    // changing the flag is enough to press or release Ctrl.
    form.Menus()->CtrlHeld = [&ctrl] { return ctrl; };
    QMenu* help = form.Menus()->Menu(5);
    // Held comes first, so the second round also proves that the items are hidden again and do not
    // stay once shown.
    for (bool held : {true, false}) {
        ctrl = held;
        emit help->aboutToShow();
        EXPECT_EQ(Action(form, "DiagnosticsAction")->isVisible(), held);
        EXPECT_EQ(Action(form, "ViewLogAction")->isVisible(), held);
        EXPECT_TRUE(Action(form, "AboutAction")->isVisible());
    }
}

// Walks a menu as the user sees it: every shown item has an access key that no other item of
// its menu has, and every item with a shortcut shows it (after a tab when the window binds it).
void ExpectKeyedMenu(QMenu& menu, const std::string& path) {
    // Opening the menu can change which items it shows, so the signal goes out before its actions
    // are read.
    emit menu.aboutToShow();
    std::map<int, std::string> keys;
    for (QAction* a : menu.actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const std::string text = a->text().toStdString();
        // For a text such as "Tile &Vertical" this gives Alt+V; a text without an ampersand gives
        // an empty sequence.
        const QKeySequence key = QKeySequence::mnemonic(a->text());
        EXPECT_FALSE(key.isEmpty()) << path << ": " << text;
        if (!key.isEmpty()) {
            // When the key is already taken, emplace keeps the first entry and returns it, so the
            // message can name both items that clash.
            const auto [it, fresh] = keys.emplace(key[0].toCombined(), text);
            EXPECT_TRUE(fresh) << path << ": " << text << " and " << it->second;
        }
        // Items that are not in the command table, and commands whose shortcut string is empty,
        // have nothing to compare and pass this step.
        if (const TMainCommand* c = FindMainCommand(a->objectName().toStdString());
            c && *c->Shortcut) {
            // An action without a shortcut of its own must carry it in its text: "Orinthe
            // &Help\tF1" gives the section after the tab, "F1". Otherwise the action's own
            // shortcut is what the menu displays.
            const QKeySequence shown =
                a->shortcut().isEmpty() ? QKeySequence(a->text().section('\t', 1)) : a->shortcut();
            EXPECT_EQ(shown, QKeySequence(c->Shortcut)) << path << ": " << text;
        }
        // A submenu starts a fresh map of keys, so the same letter may appear again one level
        // down. The growing path tells in a failure which menu is meant.
        if (a->menu()) ExpectKeyedMenu(*a->menu(), path + " > " + text);
    }
}

TEST(MainCommands, EveryMenuItemHasAnAccessKeyOfItsOwnAndShowsItsShortcut) {
    TMainForm form(nullptr);
    form.Menus()->CtrlHeld = [] { return true; };  // the diagnostics items too
    std::map<int, std::string> titles;
    for (QAction* a : form.menuBar()->actions()) {
        // This has to stop the test, because the menu is dereferenced at the end of the loop.
        ASSERT_NE(a->menu(), nullptr);
        const QKeySequence key = QKeySequence::mnemonic(a->text());
        ASSERT_FALSE(key.isEmpty()) << a->text().toStdString();
        EXPECT_TRUE(titles.emplace(key[0].toCombined(), a->text().toStdString()).second)
            << a->text().toStdString();
        ExpectKeyedMenu(*a->menu(), a->text().toStdString());
    }
    // Titles with the same key would share one entry, so six entries also mean six different
    // access keys.
    EXPECT_EQ(titles.size(), 6u);
    ExpectKeyedMenu(*form.ArrangeMenu(), "ArrangeMenu");
    // F1 is shown on the help item, and taken by the window's help key alone.
    EXPECT_EQ(Action(form, "HelpAction")->text(), "Orinthe &Help\tF1");
    EXPECT_TRUE(Action(form, "HelpAction")->shortcut().isEmpty());
}

TEST(MainCommands, AHiddenCommandKeepsItsShortcutAndADeadOneHasNone) {
    TMainForm form(nullptr);
    int topics = 0;
    // The command gets a handler of the test's own, so a run can be counted although the item is
    // not visible in its menu.
    form.SetCommandHandler("SearchTopicsAction", [&topics] { ++topics; });
    EXPECT_FALSE(Action(form, "SearchTopicsAction")->isVisible());
    EXPECT_TRUE(Shell().MenuShortcut(TKeyShift{'T', ssCtrl}));
    EXPECT_EQ(topics, 1);
    // The window's own key reaches it too.
    QAction* key = form.findChild<QAction*>("SearchTopicsActionKey");
    // A separate action, named after the command with "Key" added, carries the shortcut for the
    // hidden item. Triggering it ends in the same handler, which brings the count from 1 to 2.
    ASSERT_TRUE(key);
    EXPECT_EQ(key->shortcut(), QKeySequence("Ctrl+T"));
    key->trigger();
    EXPECT_EQ(topics, 2);
    // Neither Ctrl+Q nor Ctrl+W finds a command to run, so the shell reports both keys as not
    // taken.
    EXPECT_FALSE(Shell().MenuShortcut(TKeyShift{'Q', ssCtrl}));
    EXPECT_FALSE(Shell().MenuShortcut(TKeyShift{'W', ssCtrl}));
    EXPECT_FALSE(Action(form, "CloseAllAction")->isEnabled());
    EXPECT_TRUE(Action(form, "CloseAllAction")->shortcut().isEmpty());
}

TEST(MainCommands, ACommandWithoutItsPartIsDisabledWithAHint) {
    TMainForm form(nullptr);
    QAction* search = Action(form, "SearchAction");
    EXPECT_FALSE(search->isEnabled());
    EXPECT_TRUE(search->statusTip().startsWith("Search the library"));
    // The hint is added behind the normal status tip, so the start of the tip still describes the
    // command while it has no handler.
    EXPECT_TRUE(search->statusTip().endsWith("(not available yet)"));
    // Giving the handler enables the action and removes the hint at once, without the menu being
    // opened first.
    form.SetCommandHandler("SearchAction", [] {});
    EXPECT_TRUE(search->isEnabled());
    EXPECT_EQ(search->statusTip(), "Search the library");
    EXPECT_EQ(Action(form, "HelpAction")->text(), "Orinthe &Help\tF1");
    // The web sub-menu names the maker.
    const QList<QObject*> holders = Action(form, "MainSiteHelpAction")->associatedObjects();
    // The list holds the objects the action was added to. It must not be empty, since its first
    // entry is taken as the submenu whose title is checked.
    ASSERT_FALSE(holders.isEmpty());
    auto* web = qobject_cast<QMenu*>(holders.first());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->title(), "Tolvane on the &Web");
}

// With every layer in and the library pane set, each command of the table has its one handler,
// but the dead ones and those named here; a second handler is refused, a replacement says so.
TEST(MainCommands, EveryLiveCommandOfTheTableHasExactlyOneHandler) {
    TMainForm form(nullptr);
    test::TNoReading reading;
    test::TNoStudy study;
    test::TNoMaintenance maintenance;
    test::TNoCommunity community;
    // The fakes are declared before this object and so are destroyed after it; the layers are
    // handed over by pointer.
    test::TConnectedLayers layers(form, &reading, &study, &maintenance, &community);
    form.SetNavigatorPane(new QWidget);
    // Hidden without a shortcut: no part of the program carries it out.
    const std::set<std::string> unhandled{"LibraryWizardAction"};
    for (const TMainCommand& c : MainCommandTable()) {
        // Separators are rows of the same table, told apart by name alone, and have no command to
        // look up.
        if (std::string(c.Name) == kSeparator) continue;
        const std::optional<TCommandId> command = FindCommandId(c.Name);
        ASSERT_TRUE(command) << c.Name;
        const bool handled = !(c.Flags & cfDead) && !unhandled.contains(c.Name);
        // Comparing for equality catches both kinds of mistake: a live command left without a
        // handler, and a dead or listed one that got one.
        EXPECT_EQ(form.Menus()->HasHandler(*command), handled) << c.Name;
    }
    int runs = 0;
    // SetHandler throws where a handler is already in place, whereas SetCommandHandler on the form
    // is the way to replace one.
    EXPECT_THROW(form.Menus()->SetHandler("SearchAction", [&runs] { ++runs; }), std::logic_error);
    form.SetCommandHandler("SearchAction", [&runs] { ++runs; });
    form.Menus()->Run("SearchAction");
    // The replacement ran once, in place of the handler that came with the layers.
    EXPECT_EQ(runs, 1);
}

TEST(MainCommands, SpecialOffersAndANewCatalogueReachTheOffersDialog) {
    TMainForm form(nullptr);
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    test::TUserFolderFixture user;
    InitSettings();
    Settings().ShowOffers = true;
    // The fake notes the arguments of each offers call and answers both requests at once. Its
    // check always reports urCatalog, the answer that makes the update command go on to the
    // offers.
    struct TCatalogCheck : test::TNoMaintenance {
        std::vector<std::pair<bool, bool>> Calls;  // ask, all
        void CheckForUpdates(bool, TUpdateDone done) override { done(urCatalog); }
        void ShowOffers(bool ask, bool all, TOffersDone done) override {
            Calls.emplace_back(ask, all);
            done(-1);
        }
    } maintenance;
    const std::vector<std::pair<bool, bool>>& calls = maintenance.Calls;
    form.ConnectLayers(nullptr, nullptr, &maintenance, nullptr);
    Action(form, "SpecialOffersAction")->trigger();
    // From the menu the offers are requested with both flags true; after an update check both are
    // false. The calls pile up in one vector, so the second comparison holds both pairs.
    EXPECT_EQ(calls, (std::vector<std::pair<bool, bool>>{{true, true}}));
    ASSERT_EQ(prompter.Prompts.size(), 1u);
    // The answer -1 leads to this message when the user chose the command from the menu.
    EXPECT_EQ(prompter.Prompts[0].Text, ProgramString(TProgramString::psNoSpecialOffers));
    Action(form, "CheckUpdateAction")->trigger();
    EXPECT_EQ(calls, (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}}));
    // After a check, no offers say nothing: only that the program is current.
    ASSERT_EQ(prompter.Prompts.size(), 2u);
    EXPECT_EQ(prompter.Prompts[1].Text, kMostCurrentVersion);
    FreeSettings();
}

TEST(MainCommands, MostCurrentVersionOnlyAfterACheckThatRan) {
    TMainForm form(nullptr);
    EXPECT_FALSE(Action(form, "CheckUpdateAction")->isEnabled());
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    test::TUserFolderFixture user;
    InitSettings();
    // One checker, given once: it answers at once, later, or counts its runs.
    enum { kAtOnce, kLater, kCounted } mode = kAtOnce;
    uint8_t answer = urNotChecked;
    std::function<void(uint8_t)> later;
    int runs = 0;
    struct TChecker : test::TNoMaintenance {
        std::function<void(bool, TUpdateDone)> Check;
        void CheckForUpdates(bool forced, TUpdateDone done) override { Check(forced, done); }
    } maintenance;
    // The lambda holds the locals by reference, so a new value of mode or answer takes effect on
    // the next check without connecting anything again.
    maintenance.Check = [&](bool, std::function<void(uint8_t)> done) {
        switch (mode) {
            case kAtOnce:
                done(answer);
                break;
            case kLater:
                // Keeping the callback without calling it leaves the check running until the test
                // calls it itself.
                later = done;
                break;
            case kCounted:
                ++runs;
                done(urDeclined);
                break;
        }
    };
    form.ConnectLayers(nullptr, nullptr, &maintenance, nullptr);
    // Even the same arguments are refused the second time; the form does not compare them with
    // what it has.
    EXPECT_THROW(form.ConnectLayers(nullptr, nullptr, &maintenance, nullptr), std::logic_error)
        << "the layers are connected once";
    EXPECT_TRUE(Action(form, "CheckUpdateAction")->isEnabled());
    EXPECT_FALSE(Action(form, "NewDocAction")->isEnabled()) << "no document opener was given";
    Action(form, "CheckUpdateAction")->trigger();
    // The answer was still urNotChecked, so the command must not claim that the program is
    // current. With the answer 0 the next run gives the message.
    EXPECT_TRUE(prompter.Prompts.empty());
    answer = 0;
    Action(form, "CheckUpdateAction")->trigger();
    ASSERT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_EQ(prompter.Prompts[0].Text, kMostCurrentVersion);
    // A check that answers later keeps the command disabled until then.
    mode = kLater;
    Action(form, "CheckUpdateAction")->trigger();
    ASSERT_TRUE(later);
    EXPECT_FALSE(Action(form, "CheckUpdateAction")->isEnabled());
    // The late answer ends the check, which enables the command again. urDeclined adds no message,
    // so the count of prompts stays at 1.
    later(urDeclined);
    EXPECT_TRUE(Action(form, "CheckUpdateAction")->isEnabled());
    EXPECT_EQ(prompter.Prompts.size(), 1u);
    // The posted command (the help's question, the start-up activity) runs the same check.
    mode = kCounted;
    form.PostCheckForUpdates();
    // Posting only queues the command; the count stays 0 until the event loop runs inside the wait
    // below.
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return runs == 1; }));
    FreeSettings();
}

TEST(MainCommands, AMissingHelpPageAsksToRunTheUpdateCheck) {
    test::TUserFolderFixture user;
    TMainForm form(nullptr);
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    // Answers are set before the question comes. No declines the update check, so the question
    // stays the only prompt.
    prompter.Answers = {TPromptAnswer::paNo};
    ShowHelpContext(3100);
    ASSERT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_TRUE(prompter.Prompts[0].Question);
    EXPECT_EQ(prompter.Prompts[0].Text, ProgramString(TProgramString::psHelpFileMissing));
}

TEST(MainCommands, AContextWithoutAPageShowsTheHelpsContents) {
    test::TUserFolderFixture user;
    const std::string program = user.Dir.Folder() + "prog/";
    // The program folder is moved into the test's own user folder, so the lookup finds just the
    // pages written here.
    user.Env.Variables["ORINTHE_HOME"] = program;
    const struct {
        const char* Name;
        std::vector<const char*> Pages;  // in the help folder
        int32_t Context;
        // In "no page" the file 3200.html is there but context 3100 was asked for, so the contents
        // page is returned. In "no contents" even the matching 3100.html is not enough, because a
        // help folder without index.html counts as not installed.
        const char* Shown;  // empty: the help is not installed
    } cases[] = {
        {"its page", {"index.html", "3100.html"}, 3100, "3100.html"},
        {"no page", {"index.html", "3200.html"}, 3100, "index.html"},
        {"the contents", {"index.html"}, 0, "index.html"},
        {"no contents", {"3100.html"}, 3100, ""},
        {"no help folder", {}, 3100, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from an empty program folder; otherwise a page left by the case before
        // it could answer for a missing one.
        std::filesystem::remove_all(program);
        std::filesystem::create_directories(program);
        for (const char* page : c.Pages) user.Dir.Write("prog/Help/" + std::string(page), "<p/>");
        const std::string shown = HelpPageFile(c.Context);
        // An empty Shown means that an empty path is expected, not the path of the help folder.
        EXPECT_EQ(shown, *c.Shown ? program + "Help/" + c.Shown : std::string());
    }
}

TEST(MainCommands, PasteGoesToTheFocusedTextBoxUnlessTheFocusIsInTheFrame) {
    TMainForm form(nullptr);
    auto* frame = new TCommandFrame(0);
    form.WindowManager()->OpenWindow(frame);
    // This box is a child of the form and not of the frame, so a paste into it must pass the
    // active frame by.
    auto* filter = new QLineEdit(&form);
    form.show();
    // Qt reports a focus widget only within the active window, so the form has to be active before
    // the focus checks mean anything.
    QApplication::setActiveWindow(&form);
    QApplication::clipboard()->setText("pasted");

    filter->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), filter);
    Action(form, "PasteAction")->trigger();
    EXPECT_EQ(filter->text(), "pasted");
    EXPECT_EQ(frame->Pastes, 0);

    // With the focus inside the frame, the frame takes the command.
    frame->setFocusPolicy(Qt::StrongFocus);
    // The focus is on the frame itself and not on its line edit, so no text box stands between the
    // command and the frame.
    frame->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), frame);
    Action(form, "PasteAction")->trigger();
    Action(form, "CopyAction")->trigger();
    EXPECT_EQ(frame->Pastes, 1);
    EXPECT_EQ(frame->Copies, 1);
    // The text is still "pasted" and not doubled, so the second paste went to the frame alone.
    EXPECT_EQ(filter->text(), "pasted");
}

TEST(MainCommands, ASwitchStopsWhenAWindowRefusesToClose) {
    test::TUserFolderFixture user;
    test::TRegisteredInstance<TDesktopSwitch> desktops;
    LoadLastDesktop();
    {
        // The form lives in a block of its own so that it is gone before the desktop switch it
        // uses is reset.
        TMainForm form(nullptr);
        // Saving puts the target desktop on disk, so the refusing window is what stops the switch
        // and not a missing desktop.
        TDesktop("Other").SaveSettings();
        auto* refusing = new TCommandFrame(0, false);
        // A QPointer turns null when its object is deleted, so it can be tested safely even if the
        // switch had closed the window.
        QPointer<TFrameWindow> window = form.WindowManager()->OpenWindow(refusing);
        form.SwitchDesktopTo("Other");
        EXPECT_EQ(CurrentDesktop()->Name(), kDefaultDesktopName);
        EXPECT_TRUE(window);
        EXPECT_EQ(form.WindowManager()->GetWindowCount(), 1);
    }
    desktops.Reset();
}

TEST(DesktopDialogs, DeleteIsDisabledForTheCurrentDesktopAndMyDesktopInAnyCase) {
    test::TUserFolderFixture user;
    // "MY DESKTOP" differs from the default desktop's name in case only, which is what the
    // comparison must ignore.
    for (const char* name : {"Alpha", "MY DESKTOP", "Work"}) TDesktop(name).SaveSettings();
    test::TRegisteredInstance<TDesktopSwitch> desktops;
    // Making Work current gives the list one row of each kind: a plain desktop, the default one
    // and the current one.
    SwitchDesktop("Work");
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    TManageDesktopsDlg dialog;
    QListWidget* list = dialog.DesktopList();
    std::map<std::string, bool> enabled;
    for (int i = 0; i < list->count(); ++i) {
        // The button's state belongs to the selected row, so each row is selected before the
        // button is read.
        list->setCurrentRow(i);
        enabled[list->item(i)->text().toStdString()] = dialog.DeleteButton()->isEnabled();
    }
    EXPECT_EQ(enabled, (std::map<std::string, bool>{
                           {"Alpha", true}, {"MY DESKTOP", false}, {"Work", false}}));
    list->setCurrentRow(0);
    // The first click is answered No and must leave all three rows; the second is answered Yes and
    // removes both the row and the desktop's folder.
    prompter.Answers = {TPromptAnswer::paNo, TPromptAnswer::paYes};
    dialog.DeleteClick();
    EXPECT_EQ(list->count(), 3);
    dialog.DeleteClick();
    EXPECT_EQ(list->count(), 2);
    EXPECT_FALSE(user.Exists("Desktops/Alpha"));
    desktops.Reset();
}

TEST(DesktopDialogs, TheNameDialogRefusesAndTrims) {
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    TDesktopPropertyDlg dialog;
    dialog.DesktopName()->setText("   ");
    // Three blanks trim to nothing, so the dialog refuses them and shows the one prompt counted at
    // the end.
    EXPECT_FALSE(dialog.TryAccept());
    dialog.DesktopName()->setText("  New one  ");
    EXPECT_TRUE(dialog.TryAccept());
    // Only the blanks at the ends go; the one between the words stays.
    EXPECT_EQ(dialog.Name(), "New one");
    EXPECT_TRUE(dialog.StartFilled());
    ASSERT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_EQ(prompter.Prompts[0].Text, "The desktop name cannot be blank");
}

TEST(MainCommands, TheArrangeMenuTilesAndKeepsTheOrientation) {
    test::TUserFolderFixture user;
    test::TRegisteredInstance<TDesktopSwitch> desktops;
    LoadLastDesktop();
    {
        TMainForm form(nullptr);
        const QList<QAction*> items = form.ArrangeMenu()->actions();
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0]->text(), "Tile &Vertical");
        EXPECT_EQ(items[1]->text(), "Tile &Horizontal");
        // The count is taken here as a base, so the check below does not depend on arrangements
        // made while the form was built.
        const int arranged = form.WindowManager()->ArrangeCount();
        items[1]->trigger();
        EXPECT_TRUE(form.WindowManager()->Orientation);
        EXPECT_EQ(form.WindowManager()->ArrangeCount(), arranged + 1);
        EXPECT_EQ(CurrentDesktop()->Options().Orientation, 1);
        // The choice is written to disk at once, not when the desktop is closed. True in the
        // window manager is stored as 1 in the options.
        EXPECT_NE(user.Read("Desktops/My Desktop/options.ini").find("Orientation=1"),
                  std::string::npos);
        items[0]->trigger();
        EXPECT_FALSE(form.WindowManager()->Orientation);
        EXPECT_EQ(CurrentDesktop()->Options().Orientation, 0);
    }
    desktops.Reset();
}

TEST(MainCommands, HomeShowsTheShippedStartPageWhereTheBrandHasNone) {
    test::TUserFolderFixture user;
    // The brand has no page of its own, so the shipped one must be found in the resource folder
    // beside the built program.
    user.Env.Variables["ORINTHE_HOME"] = std::filesystem::path(ORINTHE_PROGRAM).parent_path();
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    InitBrands(0, 0);
    {
        // The start screen notes its pages and closes at once.
        struct TScreenWatch : TMainForm {
            using TMainForm::TMainForm;
            std::vector<TStartPage> Shown;
            TStartScreenResult ShowStartScreen(const std::vector<TStartPage>& pages,
                                               int32_t) override {
                Shown = pages;
                return {};
            }
        } form(nullptr);
        // At start-up a brand without a page of its own shows no screen.
        EXPECT_FALSE(form.StartPage(*BrandList()->ActiveBrand(), 0));
        // The reference looks into the form, so it sees the pages noted by the command that runs
        // after it was taken.
        const std::vector<TStartPage>& shown = form.Shown;
        form.Menus()->Run("ShowDawnpageAction");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].FileName, GetProgramFolder() + "resources/" + kShippedStartPageFile);
    }
    FreeBrands();
}

TEST(DesktopDialogs, SettingsCancelChangesNothingAndOKSendsOneMessage) {
    test::TUserFolderFixture user;
    TDesktop desktop("Set");
    desktop.SaveSettings();
    // The file's text is kept so that cancelling can be checked byte for byte, not just by the
    // values of single options.
    const std::string before = user.Read("Desktops/Set/options.ini");
    test::TFakeShell shell;
    {
        TDesktopSettingsDlg dialog(desktop, shell);
        dialog.reject();
    }
    EXPECT_EQ(user.Read("Desktops/Set/options.ini"), before);
    EXPECT_TRUE(shell.Messages.empty());
    // The options are changed on the desktop before the second dialog is built, so the dialog
    // picks them up and Store writes them back out.
    desktop.Options().RedWords = false;
    desktop.Options().Orientation = 1;
    {
        TDesktopSettingsDlg dialog(desktop, shell);
        dialog.Store();
    }
    EXPECT_EQ(shell.CountOf(TShellMessage::smDesktopSettingsChanged), 1);
    const std::string after = user.Read("Desktops/Set/options.ini");
    // Only Orientation and RedWords are checked with their values, as the test set those two; for
    // the other keys it is enough that they are written.
    for (const char* key :
         {"AutoCloseLibrary=", "ShowTOCLit=", "ShowTOC=", "AutoArrange=", "AutoLink=",
          "Orientation=1", "ParagraphMode=", "RedWords=0", "XRefs=", "Strongs="})
        EXPECT_NE(after.find(key), std::string::npos) << key;
}

// Finds a box by its exact label and returns null when there is none; with equal labels the first
// one found is returned.
QCheckBox* CheckBox(QWidget& dialog, const QString& text) {
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if (box->text() == text) return box;
    return nullptr;
}

// Clicking the real button takes the same path as the user, including what the dialog does when
// saving fails. The dialog must have a button box with an OK button.
void ClickOK(QWidget& dialog) {
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

// OK whose save fails shows the error, keeps the dialog open and changes nothing.
TEST(DesktopDialogs, SettingsOKWithAnUnwritableFolderKeepsTheDialogOpen) {
    test::TUserFolderFixture user;
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    TDesktop desktop("Blocked");
    // A plain file in place of the folder makes the save fail for any account, even one that
    // ignores file permissions.
    user.Write("Desktops/Blocked", "a file where the folder goes");
    const bool red = desktop.Options().RedWords;
    test::TFakeShell shell;
    TDesktopSettingsDlg dialog(desktop, shell);
    dialog.show();
    // Setting the opposite of the current value makes sure that OK has a real change to save,
    // whatever the default is.
    CheckBox(dialog, "Jesus' words in red")->setChecked(!red);
    ClickOK(dialog);
    EXPECT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The option still has its old value, so a failed save leaves neither the desktop in memory
    // changed nor a message sent to the shell.
    EXPECT_EQ(desktop.Options().RedWords, red);
    EXPECT_TRUE(shell.Messages.empty());
}

TEST(ProgramSettings, OKWithAnUnwritableUserFolderKeepsTheDialogOpen) {
    test::TUserFolderFixture user;
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    InitSettings();
    std::filesystem::remove(ProgramSettingsFileName());
    // A folder now has the settings file's name. As it is not empty, it can be neither written as
    // a file nor deleted by a simple remove.
    std::filesystem::create_directories(ProgramSettingsFileName() + "/blocked");
    {
        TOptionsDlg dialog(1);
        dialog.show();
        ClickOK(dialog);
        EXPECT_EQ(prompter.Prompts.size(), 1u);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        // The first start asks again: nothing says the connection was set up.
        EXPECT_FALSE(Settings().InetConfig);
    }
    FreeSettings();
}

TEST(VideoHelp, AMissingListGivesItsMessageAndNoDialog) {
    test::TUserFolderFixture user;
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    TVideoHelpDlg dialog;
    // Prepare loads the list before the dialog is shown; false tells the caller not to open it.
    EXPECT_FALSE(dialog.Prepare());
    ASSERT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_EQ(prompter.Prompts[0].Text,
              "Orinthe was unable to locate the file which contains the list of available "
              "videos.  Please reinstall Orinthe.");
}

TEST(MiniBrowser, TheStatusPanelFollowsTheWidth) {
    TMiniBrowser browser;
    browser.resize(400, 300);
    browser.show();
    // The panel is 120 narrower than the window: 400 gives 280.
    EXPECT_EQ(browser.StatusPanel()->width(), 280);
    EXPECT_EQ(browser.windowTitle(), "Orinthe Browser");
}

// A wizard of three pages whose finish fails once.
class TFailingOnceWizard : public TWizardNavigator {
  public:
    // The number given here must match the pages added to the wizard; the last of the three is
    // where Next turns into Finish.
    TFailingOnceWizard() : TWizardNavigator(3) {}
    void FinishClick() override {
        // The counter goes up before the throw, so the first call fails with 1 and the second
        // passes with 2.
        if (++Finishes == 1) throw std::runtime_error("failed");
    }
    int Finishes = 0;
};

TEST(BaseWizard, ClosesWithOKOnlyAfterTheFinishWorked) {
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    TFailingOnceWizard navigator;
    // The wizard is given the navigator, which is declared first and therefore outlives it.
    TBaseWizard wizard(navigator);
    for (int i = 0; i < 3; ++i) wizard.AddPage(new QWidget);
    wizard.show();
    EXPECT_EQ(wizard.NextButton()->text(), "Next >>");
    EXPECT_FALSE(wizard.BackButton()->isEnabled());
    // Two clicks lead from page 0 to page 2, where the button takes its other caption.
    wizard.NextButton()->click();
    wizard.NextButton()->click();
    EXPECT_EQ(wizard.NextButton()->text(), "Finish");
    wizard.NextButton()->click();
    // The wizard catches the exception from the finish and stays open, so the user can try again;
    // the result is not yet Accepted.
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
    wizard.NextButton()->click();
    EXPECT_EQ(navigator.Finishes, 2);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

// Records which page the dialog shows when each page's hook runs.
class TPageCheckingWizard : public TWizardNavigator {
  public:
    TPageCheckingWizard() : TWizardNavigator(3) {}
    // Notes three things at the moment of the call: the page it was told, the page the stack
    // shows, and whether that page is really visible. A hook run before the switch would show a
    // different index here.
    void PageShown(int32_t page) override {
        Seen.push_back(
            {page, Wizard->Pages()->currentIndex(), Wizard->Pages()->widget(page)->isVisible()});
    }
    struct TSeen {
        int32_t Page;
        int32_t OnScreen;
        bool Visible;
        // The comparison lets the whole list of calls be checked against the expected one in a
        // single step.
        bool operator==(const TSeen&) const = default;
    };
    std::vector<TSeen> Seen;
    TBaseWizard* Wizard = nullptr;
};

TEST(BaseWizard, PageShownFindsItsPageOnTheScreen) {
    TPageCheckingWizard navigator;
    TBaseWizard wizard(navigator);
    // The wizard needs the navigator to be built, so the pointer back can be set only afterwards.
    // It must be set before show, which already runs the hook for page 0.
    navigator.Wizard = &wizard;
    for (int i = 0; i < 3; ++i) wizard.AddPage(new QWidget);
    wizard.show();
    wizard.NextButton()->click();
    wizard.NextButton()->click();
    wizard.BackButton()->click();
    // The four entries stem from show, two clicks on Next and one on Back, so page 1 appears
    // twice.
    const std::vector<TPageCheckingWizard::TSeen> expected = {
        {0, 0, true}, {1, 1, true}, {2, 2, true}, {1, 1, true}};
    EXPECT_EQ(navigator.Seen, expected);
}

TEST(StartScreen, APageLinkClosesWithItsCommandAndTheSwitchSkipsTheScreen) {
    TStartupScreen screen({"/nowhere/a.html", "/nowhere/b.html", "/nowhere/c.html"}, 0);
    // The screen is never shown in this part, so isVisible would be false for all its buttons.
    // isVisibleTo asks whether a button would appear if the screen did.
    EXPECT_FALSE(screen.PrevButton()->isVisibleTo(&screen));
    EXPECT_TRUE(screen.NextButton()->isVisibleTo(&screen));
    // Two steps lead from page 0 to page 2, the last one, so the buttons at the two ends change
    // places.
    screen.Step(true);
    screen.Step(true);
    EXPECT_TRUE(screen.PrevButton()->isVisibleTo(&screen));
    EXPECT_FALSE(screen.NextButton()->isVisibleTo(&screen));
    // A link without an exclamation mark is an ordinary one: it is not taken and the screen stays
    // open. In "main!discuss" the part after the mark becomes the command, and the screen closes
    // as accepted.
    EXPECT_FALSE(screen.LinkClicked("other.html"));
    EXPECT_TRUE(screen.LinkClicked("main!discuss"));
    EXPECT_EQ(screen.Command(), "discuss");
    EXPECT_EQ(screen.result(), QDialog::Accepted);
    EXPECT_EQ(screen.Stepper().ResultIndex(), 2);

    TScopedCommandLine commandLine({"-ns"});
    // With -ns the function returns at once with the command "read". The page index -1 says that
    // no page was shown, so the missing file does not matter.
    const TStartScreenResult result =
        ShowStartupScreen({TStartPage{0, 0, "/nowhere/a.html"}}, 0, nullptr);
    EXPECT_TRUE(result.Chosen);
    EXPECT_EQ(result.Command, "read");
    EXPECT_EQ(result.PageIndex, -1);
}

// The page takes the focus as soon as it shows: Escape typed there closes the screen.
TEST(StartScreen, EscapeInThePageCloses) {
    test::TTempDir dir;
    const std::string page = dir.Write(
        "startup.html", "<html><body><p>Welcome</p><a href=\"x!read\">Read</a></body></html>");
    TStartupScreen screen({page}, 0);
    // The spy is set up before the screen opens, so a page that is ready early is not missed; the
    // wait below accepts either case.
    QSignalSpy ready(screen.Browser(), &TBrowserView::PageReady);
    screen.open();
    ASSERT_TRUE(ready.count() > 0 || ready.wait(test::Deadline()));
    // Keys for a web page go to an inner widget, which the view names as its focus proxy, not to
    // the view itself.
    QWidget* input = screen.Browser()->focusProxy();
    ASSERT_NE(input, nullptr);
    input->setFocus();
    // An ordinary key first, to prove that Escape closes the screen and not just any typing.
    QTest::keyClick(input, Qt::Key_A);
    EXPECT_TRUE(screen.isVisible());
    QTest::keyClick(input, Qt::Key_Escape);
    // The key passes through the page before the screen hears of it, so closing is awaited and not
    // expected at once.
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return !screen.isVisible(); }));
    EXPECT_EQ(screen.result(), QDialog::Rejected);
}

TEST(HTMLMessage, AnEmptyCaptionKeepsInformation) {
    EXPECT_EQ(THTMLMessageDlg("", "about:blank").windowTitle(), "Information");
    EXPECT_EQ(THTMLMessageDlg("Welcome", "about:blank").windowTitle(), "Welcome");
}

// A checker whose checks answer when the test says.
class THeldChecker : public IConnectionChecker {
  public:
    void Check(const std::string&, std::function<void(bool)> done) override {
        // Callbacks are kept in the order of the requests, so their index tells which check is
        // answered and their number how many were started.
        Pending.push_back(std::move(done));
    }
    std::vector<std::function<void(bool)>> Pending;
};

// Gives false both when no busy box is up and when none of its labels has exactly this text.
bool BusyBoxSays(const QString& text) {
    QWidget* box = BusyDialog();
    if (!box) return false;
    for (QLabel* label : box->findChildren<QLabel*>())
        if (label->text() == text) return true;
    return false;
}

TEST(AboutBox, ShowsItsLogoBesideTheText) {
    std::unique_ptr<QDialog> box = CreateAboutBox(nullptr);
    EXPECT_EQ(box->windowTitle(), "About Orinthe");
    auto* logo = box->findChild<QLabel*>("Logo");
    ASSERT_NE(logo, nullptr);
    const QImage picture = logo->pixmap().toImage();
    ASSERT_EQ(picture.size(), QSize(145, 160));
    // Two points with different colours show that the picture has content and is not one plain
    // area of the right size.
    EXPECT_NE(picture.pixel(5, 5), picture.pixel(72, 120));
}

TEST(AboutBox, NamesTheLicence) {
    std::unique_ptr<QDialog> box = CreateAboutBox(nullptr);
    int lines = 0;
    for (QLabel* label : box->findChildren<QLabel*>())
        if (label->text().contains("GNU GPL, version 3 or later")) ++lines;
    // Exactly one label names the licence, so a second mention fails the test as well as a missing
    // one.
    EXPECT_EQ(lines, 1);
}

TEST(Diagnostics, EachCheckShowsConnectingUntilItAnswers) {
    test::TRegisteredInstance<TBusyBox> busy;
    test::TUserFolderFixture user;
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    InitSettings();
    THeldChecker checker;
    {
        TDiagnosticDlg dialog({"http://a/", "http://b/"}, checker);
        dialog.RunInternetTest();
        ASSERT_EQ(checker.Pending.size(), 1u);
        EXPECT_TRUE(BusyBoxSays(kConnectingMessage));
        // The second address is tried only after the first has answered: one request is pending
        // before this call and two after it.
        checker.Pending[0](true);
        ASSERT_EQ(checker.Pending.size(), 2u);
        EXPECT_TRUE(BusyBoxSays(kConnectingMessage));
        checker.Pending[1](false);
        EXPECT_EQ(BusyDialog(), nullptr);
        // The box is gone once the last check has answered, and the failed one gives a single
        // prompt for the whole run.
        EXPECT_EQ(prompter.Prompts.size(), 1u);
        // A dialog closed while a check runs takes its box away.
        dialog.RunInternetTest();
        // This third check is left unanswered on purpose; leaving the block destroys the dialog
        // while it is pending.
        EXPECT_NE(BusyDialog(), nullptr);
    }
    EXPECT_EQ(BusyDialog(), nullptr);
    FreeSettings();
}

TEST(Diagnostics, ALoopbackPortPassesAndAClosedOneFails) {
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));
    // This server is opened just to be given a free port. Once it is closed nothing listens there,
    // so a connection to that port is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    TSocketConnectionChecker checker(3000);
    std::vector<int> answers;
    checker.Check("http://127.0.0.1:" + std::to_string(listening.serverPort()) + "/",
                  [&](bool ok) { answers.push_back(ok ? 1 : 0); });
    checker.Check("http://127.0.0.1:" + std::to_string(closedPort) + "/",
                  [&](bool ok) { answers.push_back(ok ? 1 : 0); });
    // The checks answer later, from the event loop; the call returned at once.
    EXPECT_TRUE(answers.empty());
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), size_t(2), test::Deadline());
    // The two checks run side by side and may finish in either order, so the answers are sorted
    // before they are compared.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<int>{0, 1}));
}

// The dialog a Show function runs modally, gone round with Tab while it is up.
std::string ModalTabOrderMismatch(const std::function<void()>& show) {
    // This text stays when no modal dialog appears in time, so the caller's comparison with an
    // empty string fails with a clear reason.
    std::string mismatch = "no dialog opened";
    // The timer has to be set before show, which blocks until its dialog closes. It then fires
    // inside the dialog's own event loop, compares the tab order and closes the dialog, so that
    // show can return.
    QTimer::singleShot(0, [&] {
        if (!orinthe::test::WaitFor([] { return QApplication::activeModalWidget() != nullptr; })) return;
        QWidget* dialog = QApplication::activeModalWidget();
        mismatch = test::TabOrderMismatch(dialog);
        dialog->close();
    });
    show();
    return mismatch;
}

TEST(ShellDialogs, TabGoesRoundEachInTheOrderOfItsLayout) {
    test::TRegisteredInstance<TBusyBox> busy;
    test::TUserFolderFixture user;
    InitSettings();
    THeldChecker checker;
    TDiagnosticDlg diagnostics({"http://a/"}, checker);
    TReminderDlg reminder("Remember this.");
    std::unique_ptr<QDialog> about = CreateAboutBox(nullptr);
    TMissingBookFileDlg missing;
    TWizardNavigator navigator(2);
    TBaseWizard wizard(navigator);
    // Each page gets two controls that take the focus, so the walk has an order to follow within
    // the page before it reaches the wizard's buttons.
    for (int i = 0; i < 2; ++i) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new QLineEdit(page));
        layout->addWidget(new QCheckBox("Option", page));
        wizard.AddPage(page);
    }
    const struct {
        const char* Name;
        QDialog* Dialog;
    } cases[] = {
        {"Diagnostics", &diagnostics},
        {"Reminder", &reminder},
        {"About", about.get()},
        {"Missing book file", &missing},
    };
    // These dialogs are objects the test owns and can be walked directly. Those further down run
    // their own event loop inside a function, so they need the timer of ModalTabOrderMismatch.
    for (const auto& c : cases) EXPECT_EQ(test::TabOrderMismatch(c.Dialog), "") << c.Name;
    EXPECT_EQ(test::WizardTabOrderMismatch(&wizard, wizard.Pages(), wizard.NextButton()), "");
    const struct {
        const char* Name;
        std::function<void()> Show;
    } modal[] = {
        {"Support Information", [] { ShowSupportInfo(nullptr, {}); }},
        {"Log",
         [] {
             ShowLogViewer(nullptr, {"one", "two"});
         }},
        {"Spelling", [] { ShowSpellSettings(nullptr); }},
    };
    for (const auto& m : modal) EXPECT_EQ(ModalTabOrderMismatch(m.Show), "") << m.Name;
    FreeSettings();
}

TEST(MiniBrowser, EscapeAndTheClosePanelCloseItByKeys) {
    test::TTempDir dir;
    const std::string page = dir.Write("news.html", "<p><a href=\"news.html\">News</a></p>");
    const struct {
        const char* Name;
        Qt::Key Key;
        bool OnPanel;
    } cases[] = {{"Escape over the page", Qt::Key_Escape, false},
                 {"Enter on the panel", Qt::Key_Return, true},
                 {"Space on the panel", Qt::Key_Space, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs a new browser, because the key under test closes it.
        TMiniBrowser browser;
        browser.Navigate(page);
        browser.show();
        browser.activateWindow();
        ASSERT_TRUE(orinthe::test::WaitActive(&browser));
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return browser.Browser()->IsReady(); }));
        // A key sent before the window is active, the page is ready and the focus is within the
        // view could get lost, so all three are awaited in turn.
        ASSERT_TRUE(orinthe::test::WaitFor(
            [&] { return browser.Browser()->isAncestorOf(QApplication::focusWidget()); }));
        if (c.OnPanel) {
            // Tab goes through the page's link and on to the panel.
            for (int i = 0; i < 4 && !browser.ClosePanel()->hasFocus(); ++i) {
                QTest::keyClick(browser.windowHandle(), Qt::Key_Tab);
                (void)orinthe::test::WaitFor([&] { return browser.ClosePanel()->hasFocus(); }, 1000);
            }
            ASSERT_TRUE(browser.ClosePanel()->hasFocus());
        }
        QSignalSpy rejected(&browser, &QDialog::rejected);
        // The key goes to the window and not to a chosen widget, so it takes the same way to the
        // focused one as a key typed by the user.
        QTest::keyClick(browser.windowHandle(), c.Key);
        // Exactly one rejection: the key must not close the dialog twice by two routes.
        EXPECT_EQ(rejected.count(), 1);
        EXPECT_FALSE(browser.isVisible());
    }
}

}  // namespace
}  // namespace orinthe
