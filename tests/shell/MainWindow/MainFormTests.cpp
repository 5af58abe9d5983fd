/*
 * Builds real main windows in the test process and drives them through the shell interface, the
 * window manager, the menu actions and single start-up steps picked by name, so no full program
 * start is needed. A form makes itself the global shell while it lives, which is why the tests
 * destroy one before they make the next. Requests that are posted, not run at once, take effect
 * only when events are processed, so those tests wait before they look. What must survive a
 * restart is checked by building a second form over the same user folder.
 */
#include "shell/MainWindow/MainForms.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include "engine/Library/BookLists.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/LibraryFixtures.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/CommandLines.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Content/Core/ContentServices.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowManagers.h"
#include "support/RegisteredInstances.h"
#include "support/TempDir.h"
#include "ui/OneInst.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

TEST(MainForm, SearchProgressShowsABarAndRestartsTheSearchLog) {
    test::TTempDir dir;
    SetLogFolder(dir.Folder());
    // The switch must be set before the searches start and stays in force until the end of the
    // test.
    TScopedCommandLine commandLine({"-searchlog"});
    {
        TMainForm form(nullptr);
        // The constructor has registered the form both as the shell and as the receiver of search
        // progress. The checks after the block show that its destructor takes both back.
        EXPECT_EQ(&Shell(), &form);
        EXPECT_EQ(SearchProgress(), &form);
        QProgressBar* bar = form.ProgressBar();
        EXPECT_TRUE(bar->isHidden());

        form.SearchStarted(1);
        EXPECT_FALSE(bar->isHidden());
        // A range from 0 to 0 is how Qt shows a busy bar without a percentage; with one book there
        // is no progress to measure.
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 0);
        form.SearchingBook(0, "kjv.dat");
        form.SearchEnded();
        EXPECT_TRUE(bar->isHidden());

        form.SearchStarted(3);
        // The maximum is the index of the last book, the number of books less one: three books
        // give 0 to 2, so book index 2 fills the bar.
        EXPECT_EQ(bar->maximum(), 2);
        form.SearchingBook(2, "web.dat");
        EXPECT_EQ(bar->value(), 2);
        form.SearchEnded();
        // The second search started the log anew: its date line, then its one book.
        const std::string log = dir.Read("searchlog.txt");
        EXPECT_EQ(log.find("kjv.dat"), std::string::npos);
        EXPECT_NE(log.find("\nweb.dat\n"), std::string::npos);
    }
    EXPECT_FALSE(HasShell());
    EXPECT_EQ(SearchProgress(), nullptr);
    // The log folder is a program-wide setting, so it is reset before the temporary folder goes.
    SetLogFolder("");
}

TEST(MainForm, AMenuShortcutReachesItsCommandAndShiftAloneNever) {
    TMainForm form(nullptr);
    QAction* exit = form.findChild<QAction*>("ExitAction");
    ASSERT_TRUE(exit);
    QSignalSpy triggered(exit, &QAction::triggered);
    // Shift as the key itself, with no other key, matches no command, and neither does Ctrl+Z. The
    // spy's count of 0 shows that the refused keys ran nothing; Alt+X then triggers the exit
    // action once.
    EXPECT_FALSE(Shell().MenuShortcut(TKeyShift{kKeyShift, ssShift}));
    EXPECT_FALSE(Shell().MenuShortcut(TKeyShift{'Z', ssCtrl}));
    EXPECT_EQ(triggered.count(), 0);
    EXPECT_TRUE(Shell().MenuShortcut(TKeyShift{'X', ssAlt}));
    EXPECT_EQ(triggered.count(), 1);
}

TEST(MainForm, BackAndForwardFollowTheActiveFrame) {
    TMainForm form(nullptr);
    QAction* back = form.findChild<QAction*>("GoBackAction");
    QAction* forward = form.findChild<QAction*>("GoForwardAction");
    ASSERT_TRUE(back && forward);
    // The two flags go straight to the shell here, with no frame open, so the actions follow the
    // flags alone.
    Shell().SetBackForward(true, false);
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
}

// A library made with the book writer: a two-volume Bible set (50-1, 50-2), a single Bible
// (51-1), a commentary (60-1) and a listed book without a file (70-1), as the program's library.
class ShownBooksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Library.AddBook("vol1", 50, 1, "Volume One", "btBible");
        Library.AddBook("vol2", 50, 2, "Volume Two", "btBible");
        Library.AddBook("single", 51, 1, "Single", "btBible");
        Library.AddBook("notes", 60, 1, "Notes", "btCommentary");
        Library.AddSet("two.set", {{50, 1}, {50, 2}}, "TWO", "Two Volumes");
        TLibraryManager& manager =
            CreateLibraryManager(std::make_shared<test::TFixedPathSupplier>(Library.Folders()));
        TLibraryBuilderOptions options;
        options.UKLocale = false;
        // The cache lies in the fixture's own folder, so the scan neither reads nor leaves
        // anything elsewhere.
        options.CacheFileName = Library.Dir.Folder() + "librarycache.dat";
        TLibraryBuilder builder(options);
        manager.Rebuild(&builder, true);
        // This book is added after the scan because a scan finds books by their files. Its
        // FileName stays empty, which is what marks it as listed only.
        auto listed = std::make_shared<TLibraryBook>();
        listed->PubNum = 70;
        listed->BookNum = 1;
        manager.Books().Add(listed);
        // Tests below rely on the two volumes being one set, so a set file that was not taken in
        // stops them here.
        ASSERT_TRUE(manager.InSameSet({50, 1}, {50, 2}));
        Form = std::make_unique<TMainForm>(nullptr);
    }
    // The form goes first, since the library manager it asks about books is freed next.
    void TearDown() override {
        Form.reset();
        FreeLibraryManager();
    }
    // A new window showing the book.
    TContentFrame* Show(TBookID id) {
        auto* frame = new TContentFrame;
        // The book is set before the frame is handed over, so the window manager already finds it
        // when the frame arrives.
        frame->BookID = id;
        Form->WindowManager()->OpenWindow(frame);
        return frame;
    }
    // Another tab of the most recently active window.
    TContentFrame* AddTab(TBookID id) {
        auto* frame = new TContentFrame;
        frame->BookID = id;
        // Index 0 is the window that the last Show() opened, so the order of Show() and AddTab()
        // calls decides which tabs share a window.
        Form->WindowManager()->GetWindow(0)->AddFrame(frame);
        return frame;
    }
    test::TLibraryFixture Library;
    std::unique_ptr<TMainForm> Form;
};

TEST_F(ShownBooksTest, AnotherInstancesRebuildRescansAndKeepsTheListedBooks) {
    // The list is written after SetUp() made its scan, so 71-1 can come in only through a new
    // scan. The two checks below make sure of the file's place and of the book's absence.
    Library.Dir.Write("shared/Data/booklist.xml",
                      "<books><book pubnum=\"71\" booknum=\"1\" title=\"Listed\"/></books>");
    ASSERT_EQ(BookListFileName(), Library.Dir.Folder() + "shared/Data/booklist.xml");
    ASSERT_EQ(LibraryManager()->Books().FindBook(71, 1), nullptr);
    const QString folder = QString::fromStdString(Library.Dir.Folder() + "run");
    std::filesystem::create_directories(folder.toStdString());
    TInstanceBus bus(folder, "ORINTHE-this");
    ASSERT_TRUE(CheckSingleInstance(bus));
    // The fixture's form was made without a bus. It is destroyed first, so that there are never
    // two main forms at once.
    Form.reset();
    Form = std::make_unique<TMainForm>(&bus);
    TInstanceBus other(folder, "ORINTHE-other");
    ASSERT_TRUE(CheckSingleInstance(other));

    // The sender is not counted: of the two instances on the bus, only the one with the form is
    // reached.
    EXPECT_EQ(other.Broadcast(kLibraryRebuiltMessage), 1);
    // The rescan of the first scan: the installed books, then the listed ones without a file.
    ASSERT_TRUE(orinthe::test::WaitFor([] { return LibraryManager()->Books().FindBook(71, 1) != nullptr; }));
    // An empty file name shows that the book came from the list and not from a file that was
    // found.
    EXPECT_TRUE(LibraryManager()->Books().FindBook(71, 1)->FileName.empty());
    EXPECT_NE(LibraryManager()->Books().FindBook(51, 1), nullptr);
    // The form was given a pointer to the local bus, so it must go before the bus does at the end
    // of this body; TearDown() would be too late.
    Form.reset();
}

TEST_F(ShownBooksTest, ShownBooksAreListedOncePerTabWhenTheyHaveAFile) {
    Show({50, 1});
    AddTab({50, 1});
    AddTab({70, 1});  // no file
    Show({99, 9});    // not in the library
    Show({});
    Show({60, 1});
    TLibraryBookList list;
    Shell().CollectShownBooks(list);
    std::vector<TBookID> ids;
    for (const TLibraryBookPtr& b : list) ids.push_back(b->GetBookID());
    // The order of windows is not what is tested here, so the identifiers are sorted first. Book
    // 50-1 stays twice, once for each of its tabs.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<TBookID>{{50, 1}, {50, 1}, {60, 1}}));
}

TEST_F(ShownBooksTest, OpenBooksAreEveryValidIdentifierInWindowAndTabOrder) {
    Show({50, 1});
    AddTab({70, 1});  // no file
    AddTab({50, 1});
    Show({});
    Show({99, 9});  // not in the library
    AddTab({-1, 3});
    Show({0, 5});
    // The newest window comes first, and tabs keep their order within it. 0-5 is valid although
    // its publication number is 0, while -1-3 and the empty identifier are dropped. Unlike the
    // list of shown books, this one keeps 70-1 and 99-9, which have no file or no entry in the
    // library.
    EXPECT_EQ(Shell().CollectOpenBooks(),
              (std::vector<TBookID>{{0, 5}, {99, 9}, {50, 1}, {70, 1}, {50, 1}}));
}

TEST_F(ShownBooksTest, TheSearchRequestRunsTheSearchCommandOnceItHasAHandler) {
    int runs = 0;
    Shell().PostSearch();
    // Processing events here lets the first request be delivered while the command still has no
    // handler.
    QTest::qWait(0);
    Form->SetCommandHandler("SearchAction", [&runs] { ++runs; });
    Shell().PostSearch();
    // The request is only posted, so the handler has not run by the time PostSearch() returns.
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(orinthe::test::WaitFor([&runs] { return runs == 1; }));
}

TEST_F(ShownBooksTest, OtherTabShowsTypeAsksTheOtherTabsOnly) {
    TContentFrame* bible = Show({50, 1});
    TContentFrame* notes = AddTab({60, 1});
    TContentFrame* none = Show({});
    TContentFrame* stranger = AddTab({99, 9});
    EXPECT_FALSE(Shell().OtherTabShowsType(bible));  // only itself is a Bible
    EXPECT_FALSE(Shell().OtherTabShowsType(notes));
    // Two frames without a known type, the empty one and the one whose book is unknown, do not
    // count as showing the same type.
    EXPECT_FALSE(Shell().OtherTabShowsType(none));
    EXPECT_FALSE(Shell().OtherTabShowsType(stranger));
    Show({51, 1});
    // The second Bible is in a window of its own, so the tabs of all windows are compared and not
    // just those beside the asking frame.
    EXPECT_TRUE(Shell().OtherTabShowsType(bible));
    EXPECT_FALSE(Shell().OtherTabShowsType(notes));
}

TEST_F(ShownBooksTest, AWindowIsFoundByAnyVolumeOfItsSet) {
    Show({60, 1});
    Show({50, 1});
    TWindowManager* manager = Form->WindowManager();
    // Taken at once, while the set's window is still at index 0; the next Show() moves it back.
    TFrameWindow* setWindow = manager->GetWindow(0);
    Show({99, 9});
    const struct {
        TBookID Asked;
        bool Found;
        bool Shown;
    } cases[] = {
        {{50, 1}, true, true},   {{50, 2}, true, true},  // the other volume of the set
        {{51, 1}, false, false},                         // a Bible of its own
        {{99, 9}, true, false},                          // shown, but the library has no such book
        {{70, 1}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Asked.Pub) + "-" + std::to_string(c.Asked.Book));
        // An identical identifier is enough to find a window, as 99-9 shows; 50-2 is found through
        // the set that it shares with the open 50-1.
        TFrameWindow* w = manager->FindWindowByBook(c.Asked);
        EXPECT_EQ(w != nullptr, c.Found);
        if (c.Asked.Pub == 50) {
            // Either volume must lead to the very window opened for 50-1, not merely to some
            // window.
            EXPECT_EQ(w, setWindow);
        }
        // Unlike the search for a window, this also needs the library to know the book, so 99-9
        // has a window but is not shown.
        EXPECT_EQ(Shell().IsBookShown(c.Asked), c.Shown);
    }
}

// A frame holding a verse list that it offers as a service of kind 0.
class TListFrame : public TContentFrame {
  public:
    class TList : public IVerseListService {
      public:
        std::string DisplayName() override { return Name; }
        void AddVerse(int32_t, int32_t, int32_t bibleBook, int32_t chapter,
                      int32_t verse) override {
            // Packs the place into one number: book 43, chapter 3, verse 16 gives 430316. Chapter
            // and verse need to stay below 100, or they run into the digits to their left. The
            // first two arguments are not recorded.
            Verses.push_back(bibleBook * 10000 + chapter * 100 + verse);
        }
        bool CanAddVerses() override { return true; }
        std::string Name;
        std::vector<int32_t> Verses;
    };
    explicit TListFrame(std::string name) { List.Name = std::move(name); }
    // Bit k stands for service kind k, so the eight bits have room for the kinds 0 to 7.
    uint8_t GetServiceKinds() override { return 1u << kVerseListService; }
    // The service is a member of the frame, so the pointer handed out is good only as long as the
    // frame lives.
    IContentService* GetService(uint8_t kind) override {
        return kind == kVerseListService ? &List : nullptr;
    }
    TList List;
};

TEST(MainForm, ContentServicesComeFromTheFramesMostRecentlyActiveWindowFirst) {
    TMainForm form(nullptr);
    TWindowManager* manager = form.WindowManager();
    auto* older = new TListFrame("Older");
    // The QPointer becomes null when the window is deleted, which the end of the test uses to know
    // that it is really gone.
    QPointer<TFrameWindow> olderWindow = manager->OpenWindow(older);
    olderWindow->AddFrame(new TContentFrame);  // offers nothing
    auto* newer = new TListFrame("Newer");
    manager->OpenWindow(newer);

    TContentServiceList lists;
    CollectContentServices(form.ContentServiceSources(), kVerseListService, lists);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0]->DisplayName(), "Newer");
    EXPECT_EQ(lists[1]->DisplayName(), "Older");
    // The collected entry is not the TList itself but stands between caller and frame: it passes
    // calls on while the frame is there and can still be asked afterwards.
    auto* verses = dynamic_cast<IVerseListService*>(lists[1].get());
    ASSERT_TRUE(verses);
    verses->AddVerse(1, 1, 43, 3, 16);
    EXPECT_EQ(older->List.Verses, std::vector<int32_t>{430316});

    TContentServiceList none;
    CollectContentServices(form.ContentServiceSources(), 1, none);
    // Kind 8 has no bit in the 8-bit mask of kinds, so asking for it must find nothing, just like
    // kind 1, which no frame here offers.
    CollectContentServices(form.ContentServiceSources(), 8, none);
    EXPECT_TRUE(none.empty());

    // A list kept after its frame closed answers nothing and takes nothing.
    EXPECT_TRUE(olderWindow->Close());
    QCoreApplication::sendPostedEvents(nullptr, 0);
    // Without a running event loop the general call before this one leaves deferred deletions
    // waiting; they have to be asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(olderWindow);
    EXPECT_EQ(lists[1]->DisplayName(), "");
    EXPECT_FALSE(verses->CanAddVerses());
    // The frame that held the list is deleted by now, so its verses can no longer be read. What
    // counts is that the call returns without reaching for them.
    verses->AddVerse(1, 1, 43, 3, 17);
}

}  // namespace
}  // namespace orinthe

#include <cstdlib>
#include <filesystem>

#include "engine/UserPrompts.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/GlobalSettings.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/DesktopLayouts.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/MainMenus.h"
#include "shell/Toolbars/ChevronManagers.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "shell/Windowing/WindowBars.h"
#include "shellcore/ShellCoreFixtures.h"
#include "support/LayerFakes.h"

namespace orinthe {
namespace {

// The program folder is the built program's, where its resource folder lies.
class MainToolbarFixture : public ::testing::Test {
  protected:
    // The variable is set in the constructor, so it holds before the test body makes its first
    // form, and the destructor removes it for the tests that follow.
    MainToolbarFixture() {
        setenv("ORINTHE_HOME",
               std::filesystem::path(ORINTHE_PROGRAM).parent_path().string().c_str(), 1);
    }
    ~MainToolbarFixture() override { unsetenv("ORINTHE_HOME"); }
    // Runs the step directly, without the steps before it, so a caller must name what a step needs
    // in the right order. A name that no step has runs nothing.
    static void RunStep(TMainForm& form, const std::string& name) {
        for (const auto& step : form.Stages().Sequencer().Steps())
            if (step.Name == name) step.Run();
    }
};

TEST_F(MainToolbarFixture, AnUnreadableProgramIniIsToldOnceAfterTheWindowShows) {
    test::TUserFolderFixture user;
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    const std::string ini = ProgramSettingsFileName();
    // The beginning is well-formed and would switch InetConfig on; only the bytes after it spoil
    // the file. The option being false later shows that the readable part is not used either.
    const std::string damaged = "[Connections]\nInetConfig=1\n" + std::string(3, '\0') + "\xfe";
    user.Write(std::filesystem::path(ini).filename().string(), damaged);
    {
        TMainForm form(nullptr);
        RunStep(form, "InitSettings()");
        // The options are the defaults, and nothing is said while there is no window.
        EXPECT_FALSE(Settings().InetConfig);
        EXPECT_TRUE(prompter.Prompts.empty());
        RunStep(form, "InitSettings()");  // read again: still one report
        // The report held back since the first reading comes out here, and the second reading has
        // not added another.
        form.ShowMainWindow();
        ASSERT_EQ(prompter.Prompts.size(), 1u);
        EXPECT_EQ(prompter.Prompts[0].Kind, TPromptKind::pkError);
        EXPECT_TRUE(prompter.Prompts[0].Later);
        // rfind() with position 0 can match only at the very start, so a result of 0 means that
        // the text begins with this message. The reason after the colon is left open.
        EXPECT_EQ(prompter.Prompts[0].Text.rfind("An error occurred trying to create a property "
                                                 "stream named " +
                                                     ini + ". The error was: ",
                                                 0),
                  0u);
        // Met once the window is up, another stream's error opens its box at once.
        user.Write("Desktops/My Desktop/options.ini", std::string(4, '\0'));
        CreatePropertyStream(user.DesktopFolder("My Desktop") + "options.ini");
        EXPECT_EQ(prompter.Prompts.size(), 2u);
        FreeSettings();
    }
    // Neither closing the form nor FreeSettings() has written defaults over the damaged file, so
    // its contents are still there for the user.
    EXPECT_EQ(user.Read(std::filesystem::path(ini).filename().string()), damaged);
}

TEST_F(MainToolbarFixture, TheToolbarManagersAndTheBusyBoxGoWithTheWindow) {
    // The panel outlives the form, so the missing chevron manager at the end is due to the
    // window's going and not to the panel's.
    QWidget panel;
    {
        TMainForm form(nullptr);
        // The form's constructor makes no toolbar manager; the start-up steps below do.
        EXPECT_EQ(ToolbarManager(), nullptr);
        for (const char* step : {"InitToolbarManager", "InitToolBars"}) RunStep(form, step);
        EXPECT_NE(ToolbarManager(), nullptr);
        RegisterChevronPanel(&panel);
        EXPECT_NE(FindChevronManager(&panel), nullptr);
        ShowBusyDialog("busy");
        EXPECT_NE(BusyDialog(), nullptr);
    }
    EXPECT_EQ(ToolbarManager(), nullptr);
    EXPECT_EQ(FindChevronManager(&panel), nullptr);
    EXPECT_EQ(BusyDialog(), nullptr);
}

TEST_F(MainToolbarFixture, StartUpPutsTheMainToolbarWithItsPicturesOnTop) {
    TMainForm form(nullptr);
    for (const char* step : {"InitToolbarManager", "InitToolBars", "Creating main toolbar"})
        RunStep(form, step);
    ASSERT_NE(ToolbarManager(), nullptr);
    EXPECT_EQ(ToolbarManager()->LibraryPath(), GetProgramFolder() + "resources/");
    TUIToolbar* toolbar = form.MainToolbar();
    ASSERT_NE(toolbar, nullptr);
    form.resize(1100, 600);
    form.show();
    ASSERT_TRUE(orinthe::test::WaitExposed(&form));
    EXPECT_EQ(toolbar->y(), 0);
    form.PrepareMainWindow();
    EXPECT_FALSE(toolbar->IsItemEnabled("BackBtn"));
    EXPECT_FALSE(toolbar->IsItemEnabled("ForwardBtn"));
    // The category buttons carry their index, 0 to 5, as tag, so the -1 keeps the search button
    // apart from them.
    EXPECT_EQ(toolbar->FindButton("SearchBtn")->Tag(), -1);
    for (int i = 0; i < 6; ++i) {
        TImageButton* button = toolbar->FindButton(kCategoryButtons[i].Button);
        ASSERT_NE(button, nullptr) << i;
        EXPECT_EQ(button->Tag(), i);
        EXPECT_FALSE(button->isEnabled()) << i;  // there is no library here
    }
    // Every button shows its picture: pixels other than the toolbar's colour.
    const QImage shot = toolbar->grab().toImage();
    const QRgb background = toolbar->Color().rgb();
    for (TImageButton* button : toolbar->findChildren<TImageButton*>()) {
        // Hidden buttons are not painted into the grabbed picture, so there is nothing to count
        // for them.
        if (!button->isVisible()) continue;
        int others = 0;
        const QRect r = button->geometry();
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
        // <=.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) others += shot.pixel(x, y) != background;
        // More than 20 differing pixels are asked for, so that a few stray ones do not pass for a
        // picture.
        EXPECT_GT(others, 20) << button->Name();
    }
}

TEST_F(MainToolbarFixture, TheActiveFramesHistoryEnablesTheToolbarsBackAndForward) {
    TMainForm form(nullptr);
    for (const char* step : {"InitToolbarManager", "InitToolBars", "Creating main toolbar"})
        RunStep(form, step);
    form.PrepareMainWindow();
    TUIToolbar* toolbar = form.MainToolbar();
    ASSERT_NE(toolbar, nullptr);
    QAction* back = form.findChild<QAction*>("GoBackAction");
    QAction* forward = form.findChild<QAction*>("GoForwardAction");
    // Each case changes just one flag from the case before, so an item that followed the wrong
    // flag would show up. Toolbar buttons and menu actions must agree every time.
    const struct {
        bool Back, Forward;
    } cases[] = {{true, false}, {true, true}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Back) + std::to_string(c.Forward));
        Shell().SetBackForward(c.Back, c.Forward);
        EXPECT_EQ(toolbar->IsItemEnabled("BackBtn"), c.Back);
        EXPECT_EQ(toolbar->IsItemEnabled("ForwardBtn"), c.Forward);
        EXPECT_EQ(back->isEnabled(), c.Back);
        EXPECT_EQ(forward->isEnabled(), c.Forward);
    }
}

TEST_F(MainToolbarFixture, TheToolbarAndTheWindowBarStayHiddenAfterARestart) {
    test::TUserFolderFixture user;
    user.Env.Variables["ORINTHE_HOME"] = std::filesystem::path(ORINTHE_PROGRAM).parent_path();
    test::TRegisteredInstance<TDesktopSwitch> desktops;
    LoadLastDesktop();
    // The steps run in this order on both starts: the toolbar has to exist before the desktop's
    // view can be applied to it.
    const char* steps[] = {"InitToolbarManager", "InitToolBars", "Creating main toolbar",
                           "ApplyDesktopView", "LoadDesktopSettings"};
    {
        TMainForm form(nullptr);
        for (const char* step : steps) RunStep(form, step);
        form.show();
        // The menu command toggles, so the toolbar has to be visible first or the command would
        // show it.
        ASSERT_TRUE(form.MainToolbar()->isVisible());
        form.Menus()->Run("ViewToolbarAction");
        form.Menus()->Run("ViewWindowBarAction");
        EXPECT_FALSE(form.MainToolbar()->isVisible());
        EXPECT_FALSE(form.WindowBar()->isVisible());
        // The second start reads what these two calls save, so they come while the form and its
        // hidden bars still exist.
        form.Layout().SaveWindowPosition();
        form.Layout().SaveWindowLayout();
    }
    // A fresh desktop switch drops what the first one held in memory, so the state seen below was
    // read back from the user folder.
    desktops.Emplace();
    LoadLastDesktop();
    {
        TMainForm form(nullptr);
        for (const char* step : steps) RunStep(form, step);
        form.show();
        // The menu's check marks are tested as well as the bars, since the two could disagree
        // after loading.
        EXPECT_FALSE(form.Menus()->Action("ViewToolbarAction")->isChecked());
        EXPECT_FALSE(form.Menus()->Action("ViewWindowBarAction")->isChecked());
        EXPECT_FALSE(form.MainToolbar()->isVisible());
        EXPECT_FALSE(form.WindowBar()->isVisible());
        EXPECT_TRUE(form.Stages().Sequencer().IsAvailable(TStartupStep::ssLoadDesktopSettings));
    }
    desktops.Reset();
}

// A file view that records the text size it is given.
class TZoomFrame : public TContentFrame {
  public:
    void SetZoom(int32_t level) override { Zoom = level; }
    // The -1 means that no text size was ever given, so a frame that was forgotten cannot pass for
    // one set to a real level.
    int32_t Zoom = -1;
};

// Reading views whose file views are zoom frames, the last one made kept.
struct TZoomReading : test::TNoReading {
    // Points to the latest frame only and does not own it, so it may be read only while the form
    // that shows the frame lives.
    TZoomFrame* Made = nullptr;
    TContentFrame* MakeFileView(const std::string&, const TParamLines&) override {
        return Made = new TZoomFrame;
    }
};

TEST(MainForm, TheTextSizeLastsForLaterFramesAndTheNextStart) {
    test::TUserFolderFixture user;
    TZoomReading reading;
    // A reference, so it follows each new frame that MakeFileView() stores.
    TZoomFrame*& made = reading.Made;
    {
        TMainForm form(nullptr);
        test::TLayerViews views(form, &reading);
        // The size is chosen before any file is open, so the frame made afterwards has to be told
        // about it when it opens.
        form.Menus()->Run("Zoom4Action");
        ASSERT_NE(form.Opener().OpenFile("notes.txt", {}), nullptr);
        EXPECT_EQ(made->Zoom, 4);
    }
    {
        TMainForm form(nullptr);
        test::TLayerViews views(form, &reading);
        EXPECT_TRUE(form.Stages().Sequencer().IsAvailable(TStartupStep::ssTextSize));
        // Only this step runs, so the checked action and the size below come from what the first
        // form saved in the user folder.
        for (const auto& step : form.Stages().Sequencer().Steps())
            if (step.Name == "TextSize") step.Run();
        EXPECT_TRUE(form.Menus()->Action("Zoom4Action")->isChecked());
        ASSERT_NE(form.Opener().OpenFile("notes.txt", {}), nullptr);
        // This is the frame of the second form, which started at -1, so the 4 is not left over
        // from the first.
        EXPECT_EQ(made->Zoom, 4);
    }
}

// Regression: file views were opened without the link dispatcher, so their links did nothing.
TEST(MainForm, AFileViewFollowsItsLinksThroughTheDispatcher) {
    test::TUserFolderFixture user;
    TZoomReading reading;
    TZoomFrame*& made = reading.Made;
    TMainForm form(nullptr);
    test::TLayerViews views(form, &reading);
    ASSERT_NE(form.Opener().OpenFile("study.html", {}), nullptr);
    // Only the presence of a handler is checked; no link is followed.
    EXPECT_TRUE(static_cast<bool>(made->OnFollowLink));
}

TEST_F(MainToolbarFixture, AMissingDefinitionFileEndsTheStepNamingIt) {
    // Sends the search for the resource folder to one that does not exist, so the toolbar
    // definitions cannot be found there.
    TScopedCommandLine commandLine({"-r=nowhere"});
    TMainForm form(nullptr);
    try {
        RunStep(form, "InitToolbarManager");
        // Reached only when the step ends without throwing. An exception of another type is not
        // caught here and fails the test as well.
        FAIL();
    } catch (const EInternalException& e) {
        EXPECT_NE(std::string(e.what()).find("nowhere/toolbars.xml"), std::string::npos)
            << e.what();
    }
    // The failed step has left no half-made manager registered.
    EXPECT_EQ(ToolbarManager(), nullptr);
}

}  // namespace
}  // namespace orinthe
