// The main window's opening of books and its desktop state, offscreen, on a library made with the
// book writer. The book views come from a test maker in the book slot: a frame that shows the
// book's identifier, saves a "BOOK:" link, and fails to open when the book's file is gone.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "engine/Library/BookLists.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/LibraryFixtures.h"
#include "engine/UserPrompts.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "shell/Content/ContentContainers.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/Core/WindowLayouts.h"
#include "shell/Desktops/DesktopLayouts.h"
#include "shell/Dialogs/MissingBookFileDlgs.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/MainWindow/MainMenus.h"
#include "shell/Startup/Core/StartupStages.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowBars.h"
#include "shell/Windowing/WindowManagers.h"
#include "shell/Windowing/WindowRects.h"
#include "support/LayerFakes.h"

namespace orinthe {
namespace {

// The two switches are static, so a test that flips one changes the answers of frames already open
// in a window, not just of frames made later. They also outlive a single test, which is why SetUp
// puts both back.
class TBookFrame : public TContentFrame {
  public:
    explicit TBookFrame(const TLibraryBook& book) : FTitle(book.Title) {
        BookID = book.GetBookID();
    }
    std::string GetCaption() override {
        // The failure sits here and not in the constructor, so MakeBookView still returns a frame
        // for this book and the error arises later, when the frame is asked for its caption. That
        // makes it a different path from a missing file, which fails before there is a frame at
        // all.
        if (BookID.Book == FailingBook) throw std::runtime_error("the page could not be made");
        return FTitle;
    }
    std::string GetContentURL() override {
        return "BOOK:" + CreateBookURL(BookID.Pub, BookID.Book);
    }
    bool CanClose() override { return !Refuses; }
    static inline bool Refuses = false;
    // The book whose page cannot be made.
    static inline int32_t FailingBook = 0;

  private:
    std::string FTitle;
};

// Book views that are book frames, and say so.
struct TBookReading : test::TNoReading {
    // The parameters are dropped here: a frame made by this call carries no "sec" value, so a
    // value found in Params later was put there by other code. The file is looked up at each call,
    // so removing it after the library was built is enough to make the book fail.
    TContentFrame* MakeBookView(const TLibraryBookPtr& book, const TParamLines&) override {
        if (!std::filesystem::exists(book->FileName))
            throw std::runtime_error("The book file " + book->FileName + " is missing.");
        return new TBookFrame(*book);
    }
    // A null frame gives tvOther as well, because dynamic_cast on a null pointer yields null.
    TTabView DescribeView(TContentFrame* frame) override {
        return dynamic_cast<TBookFrame*>(frame) ? TTabView::tvBook : TTabView::tvOther;
    }
};

class DesktopLayoutTest : public ::testing::Test {
  protected:
    // The order matters. The books must be in the folder before the manager is rebuilt from it,
    // the desktop switch must exist before LoadLastDesktop, and the form comes last because
    // NewForm hands the library manager to its opener.
    void SetUp() override {
        InitPropertyStreams();
        FileA = Library.AddBook("a", 80, 1, "Book A");
        Library.AddBook("b", 80, 2, "Book B");
        FileC = Library.AddBook("c", 80, 3, "Book C");
        TLibraryManager& manager =
            CreateLibraryManager(std::make_shared<test::TFixedPathSupplier>(Library.Folders()));
        TLibraryBuilderOptions options;
        options.UKLocale = false;
        options.CacheFileName = Library.Dir.Folder() + "librarycache.dat";
        TLibraryBuilder builder(options);
        manager.Rebuild(&builder, true);
        Desktops.Emplace();
        LoadLastDesktop();
        // Automatic arranging is off because the tests compare exact window bounds. The setting is
        // saved at once, so a desktop loaded afresh from its files has it too.
        CurrentDesktop()->Options().AutoArrange = false;
        CurrentDesktop()->SaveSettings();
        TBookFrame::Refuses = false;
        TBookFrame::FailingBook = 0;
        NewForm();
    }
    // The form goes first, while the desktop and the library that its opener and layout work on
    // still exist. Left to the member destructors, Desktops would go before Form, since members
    // are destroyed in reverse order of declaration.
    void TearDown() override {
        Form.reset();
        Desktops.Reset();
        FreeLibraryManager();
    }
    template <class TForm = TMainForm>
    void NewForm() {
        // Reset comes before make_unique on purpose. With the assignment alone the new form would
        // be built while the old one still lived, and the tests use this call as a restart, where
        // the first program has ended before the second begins.
        Form.reset();
        Form = std::make_unique<TForm>(nullptr);
        // Only the first slot, for reading, is filled; the other three stay null, and the test of
        // empty slots depends on that. The opener gets the address of the Reading member, which is
        // declared before Form and so outlives it.
        Form->Opener().SetMakers(TContentMakers(&Reading, nullptr, nullptr, nullptr));
        Form->Opener().InitLibrary(*LibraryManager());
        // Both callbacks capture the test object and not the form, so Ctrl and the Rescans count
        // carry over when NewForm replaces the form.
        Form->Opener().CtrlHeld = [this] { return Ctrl; };
        Form->Opener().PostRescan = [this] { ++Rescans; };
        Form->resize(1000, 700);
        Form->show();
    }
    TWindowManager& Windows() const { return *Form->WindowManager(); }
    TLibraryBookPtr Book(int n) const { return LibraryManager()->Books().FindBook(80, n); }
    // Ctrl stands in for the held key, and the opener reads it through CtrlHeld during the call.
    // Without it a book gets its own window; with it the book becomes a tab of the top book
    // window. It is released afterwards so that later openings that do not come through here see
    // no key held.
    void Open(int n, bool ctrl) {
        Ctrl = ctrl;
        Form->Opener().OpenLibraryBook(Book(n), {});
        Ctrl = false;
    }
    // Each window, most recently active first: its books in tab order and the selected tab.
    struct TShown {
        std::vector<int32_t> Books;
        int Selected;
        QRect Bounds;
        // Comparing two vectors of TShown checks books, tab order, selection and bounds, and
        // through the positions in the vector the stacking too.
        bool operator==(const TShown&) const = default;
    };
    // The result is a copy that holds no window pointers, so a list taken before NewForm can still
    // be compared after the old form is gone. Book numbers alone are enough, as the books here
    // share publication 80.
    std::vector<TShown> Shown() const {
        std::vector<TShown> shown;
        const TFrameWindowList list = Form->Opener().Windows();
        for (int w = 0; w < list.WindowCount(); ++w) {
            TShown s{{}, list.CurrentTab(w), list.Window(w)->geometry()};
            for (int t = 0; t < list.TabCount(w); ++t) s.Books.push_back(list.Tab(w, t).Book.Book);
            shown.push_back(s);
        }
        return shown;
    }
    // Handling one posted event can post another, hence several passes. Deferred deletions are
    // asked for by type, because a general pass outside a running event loop can leave them queued
    // and closed windows would still be there.
    void RunPosted() {
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Answers the next modal dialog by pressing the button of that object name.
    void AnswerDialog(const char* button) {
        // Call this before the code that opens the dialog: a modal dialog blocks its caller, so
        // the click has to be queued already and runs inside the dialog's own loop. If no dialog
        // is up when the timer fires, or it has no such button, nothing is pressed.
        QTimer::singleShot(0, [button] {
            if (QWidget* d = QApplication::activeModalWidget())
                if (auto* b = d->findChild<QPushButton*>(button)) b->click();
        });
    }

    test::TLibraryFixture Library;
    std::string FileA, FileC;
    TBookReading Reading;
    std::unique_ptr<TMainForm> Form;
    bool Ctrl = false;
    int Rescans = 0;
    TRegistered<TDesktopSwitch> Desktops;
};

TEST_F(DesktopLayoutTest, TheLayoutComesBackAsItWasSaved) {
    Open(1, false);
    Open(2, false);
    Open(3, true);  // a tab of the top book window
    ASSERT_EQ(Windows().GetWindowCount(), 2);
    // Index 0 is the most recently active window. Book 1 was opened first and books 2 and 3 share
    // the later window, so book 1 is at index 1.
    TFrameWindow* first = Windows().GetWindow(1);
    first->setGeometry(30, 40, 400, 300);
    // Geometry and normal bounds get the same rectangle, so the expected bounds hold whichever of
    // the two the layout stores.
    first->SetNormalBounds(first->geometry());
    TFrameWindow* second = Windows().GetWindow(0);
    second->setGeometry(200, 150, 500, 350);
    second->SetNormalBounds(second->geometry());
    // Tab 0 is not the last one opened, so a restore that merely left the last added tab selected
    // would not match.
    second->Container().SelectTab(0);
    // This turns the stacking round against the order of opening: the window of book 1 is now in
    // front of the window of books 2 and 3.
    Windows().BringWindowToFront(first);
    const std::vector<TShown> before = Shown();
    ASSERT_EQ(before, (std::vector<TShown>{{{1}, 0, QRect(30, 40, 400, 300)},
                                           {{2, 3}, 0, QRect(200, 150, 500, 350)}}));

    // The layout is stored by this query when everything agrees to close, so the query must come
    // before NewForm destroys the windows.
    ASSERT_TRUE(Form->Layout().FormCloseQuery());
    NewForm();
    // A new form opens no books by itself, so whatever shows after LoadDesktop came from the
    // stored layout.
    EXPECT_EQ(Windows().GetWindowCount(), 0);
    Form->LoadDesktop();
    EXPECT_EQ(Shown(), before) << "the same windows, bounds, tabs, selection and stacking";
    EXPECT_EQ(Windows().GetWindow(0)->IsActive(), true);
}

// Stored most recently active first, the windows came back in that order: the bar turned round
// at every restart (KJV | Planner | MHCC, then MHCC | Planner | KJV).
TEST_F(DesktopLayoutTest, TheWindowBarKeepsItsOrderThroughRestarts) {
    // Lists the buttons in bar order by the first tab of each window. A form without a bar gives
    // an empty list, which fails the comparison instead of crashing.
    const auto barBooks = [this] {
        std::vector<int32_t> books;
        TWindowBar* bar = Windows().WindowBar();
        for (int i = 0; bar && i < bar->ButtonCount(); ++i)
            books.push_back(bar->ButtonWindow(i)->Container().Frame(0)->BookID.Book);
        return books;
    };
    const auto stackedBooks = [this] {
        std::vector<int32_t> books;
        for (const TShown& shown : Shown()) books.push_back(shown.Books.front());
        return books;
    };
    for (int n : {1, 2, 3}) Open(n, false);
    ASSERT_EQ(barBooks(), (std::vector<int32_t>{1, 2, 3}));
    // Opening 1, 2, 3 leaves the stack at 3, 2, 1. Bringing 1 forward gives 1, 3, 2, and then 3
    // gives 3, 1, 2. This is neither the bar's order 1, 2, 3 nor its reverse, so mixing up the two
    // orders cannot pass unnoticed.
    for (int n : {1, 3}) Windows().BringWindowToFront(Windows().FindWindowByBook({80, n}));
    ASSERT_EQ(stackedBooks(), (std::vector<int32_t>{3, 1, 2}));
    // Two rounds, each checked: an order that is reversed at each restart would look right again
    // after the second one.
    for (int restart = 0; restart < 2; ++restart) {
        SCOPED_TRACE(restart);
        ASSERT_TRUE(Form->Layout().FormCloseQuery());
        NewForm();
        Form->LoadDesktop();
        EXPECT_EQ(barBooks(), (std::vector<int32_t>{1, 2, 3}));
        EXPECT_EQ(stackedBooks(), (std::vector<int32_t>{3, 1, 2}));
    }
}

TEST_F(DesktopLayoutTest, TheLinkedLocationIsKeptWithTheLayout) {
    // The reading views keep the linked location; this one stores a fixed one and notes what
    // comes back.
    struct TSyncWatch : test::TNoReading {
        std::string Location, Word;
        void StoreSyncState(TDesktopOptions& options) override {
            options.LastContext = "Jn 3:16";
            options.LastStrongs = "G25";
        }
        void RestoreSyncState(const TDesktopOptions& options) override {
            Location = options.LastContext;
            Word = options.LastStrongs;
        }
    } reading;
    Form->ConnectLayers(&reading, nullptr, nullptr, nullptr);
    Form->Layout().SaveWindowLayout();
    NewForm();
    Form->ConnectLayers(&reading, nullptr, nullptr, nullptr);
    const std::string& location = reading.Location;
    const std::string& word = reading.Word;
    // A new desktop switch is loaded from the saved files, so the values checked below were really
    // written and are not just the options still held in memory from the save.
    Desktops.Emplace();
    LoadLastDesktop();
    EXPECT_EQ(CurrentDesktop()->Options().LastContext, "Jn 3:16");
    // Hands the loaded options to RestoreSyncState, which copies them into the watch.
    Form->Layout().RestoreWindowLayout();
    EXPECT_EQ(location, "Jn 3:16");
    EXPECT_EQ(word, "G25");
}

TEST_F(DesktopLayoutTest, ARefusingFrameKeepsTheProgramOpenAndSavesNothing) {
    Open(1, false);
    const std::string layoutFile = CurrentDesktop()->GetFolder() + "WindowState.ini";
    // A layout file left from earlier would make the check below meaningless. Removing a file that
    // does not exist is no error.
    std::filesystem::remove(layoutFile);
    TBookFrame::Refuses = true;
    // QWidget::close returns false when the close event is refused, so this takes the same path as
    // the user closing the window.
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());
    EXPECT_FALSE(std::filesystem::exists(layoutFile));
    EXPECT_EQ(Windows().GetWindowCount(), 1);
    TBookFrame::Refuses = false;
}

// A form with unsaved text.
class TEditorForm : public QWidget, public ICloseQuery {
  public:
    bool CloseQuery() override {
        ++Asked;
        return Agrees;
    }
    bool Agrees = false;
    int Asked = 0;
};

TEST_F(DesktopLayoutTest, OtherVisibleFormsAreAskedAfterTheFrameWindows) {
    Open(1, false);
    TEditorForm editor;
    EXPECT_TRUE(Form->Layout().AskToClose()) << "a hidden form is not asked";
    EXPECT_EQ(editor.Asked, 0);
    editor.show();
    EXPECT_FALSE(Form->Layout().FormCloseQuery());
    EXPECT_EQ(editor.Asked, 1);
    // Now the book frame refuses first, so the editor is not reached and its count stays at 1 from
    // the query before.
    TBookFrame::Refuses = true;
    EXPECT_FALSE(Form->Layout().AskToClose());
    EXPECT_EQ(editor.Asked, 1) << "the first refusal ends the query";
    TBookFrame::Refuses = false;
    editor.Agrees = true;
    EXPECT_TRUE(Form->Layout().FormCloseQuery());
}

TEST_F(DesktopLayoutTest, AMissingBookFileShowsTheDialogAndRefreshPostsOneRescan) {
    Open(1, false);
    Open(2, true);
    ASSERT_EQ(Windows().GetWindowCount(), 1);
    // The file goes after the library was built, so the book is still listed with its path and the
    // opener tries to make a view, which throws.
    std::filesystem::remove(FileC);
    for (const char* button : {"OKButton", "CancelButton"}) {
        SCOPED_TRACE(button);
        // Rescans runs on through both rounds, so each round looks at the difference: 1 after the
        // OK button, 0 after Cancel.
        const int rescans = Rescans;
        AnswerDialog(button);
        Open(3, true);
        EXPECT_EQ(Rescans - rescans, std::string(button) == "OKButton" ? 1 : 0);
        EXPECT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].Books, (std::vector<int32_t>{1, 2})) << "the window keeps its tabs";
    }
}

TEST_F(DesktopLayoutTest, AFrameFailingAsATabLeavesTheWindowAsItWas) {
    Open(1, false);
    // Book 2 still has its file, so its frame is made and the failure comes from the caption, when
    // there is already a frame to get rid of.
    TBookFrame::FailingBook = 2;
    std::vector<std::string> errors;
    // Like AnswerDialog, but it notes the error text before pressing the button, so errors ends up
    // with one entry for each dialog that was shown. It must be called before the opening that
    // fails.
    const auto answer = [&](const char* button) {
        QTimer::singleShot(0, [&errors, button] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d) return;
            if (auto* label = d->findChild<QLabel*>("ErrorLabel"))
                errors.push_back(label->text().toStdString());
            if (auto* b = d->findChild<QPushButton*>(button)) b->click();
        });
    };
    // A damaged book's first page fails: the missing book file dialog says so.
    answer("CancelButton");
    Open(2, true);
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].Books, (std::vector<int32_t>{1}));
    answer("OKButton");
    const int rescans = Rescans;
    // Without the key the book gets a window of its own, which has to be removed again. RunPosted
    // lets a deferred deletion finish before the windows are counted.
    Open(2, false);  // its own window closes again
    RunPosted();
    EXPECT_EQ(Windows().GetWindowCount(), 1);
    EXPECT_EQ(errors, (std::vector<std::string>(2, "the page could not be made")));
    EXPECT_EQ(Rescans - rescans, 1);
    TBookFrame::FailingBook = 0;
}

TEST_F(DesktopLayoutTest, OpeningAShownBookFromALinkReusesItsWindow) {
    Open(1, false);
    Open(2, false);
    // Book 1 was opened first, so it is at index 1. Minimised and behind book 2, it has to be both
    // restored and brought to the front by the call below.
    Windows().ChangeWindowState(Windows().GetWindow(1), TWindowState::wsMinimised);
    // The view already exists, so "sec=4" has to reach the Params of the shown frame; no new frame
    // is made for it.
    TFrameWindow* window = Form->Opener().OpenBookWithParams(Book(1), {"sec=4"}, false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Windows().GetWindowCount(), 2);
    EXPECT_EQ(Windows().GetWindow(0), window);
    EXPECT_EQ(Windows().StateOf(window), TWindowState::wsNormal);
    EXPECT_EQ(GetParamValue(window->Container().Current()->Params, "sec"), "4");
}

TEST_F(DesktopLayoutTest, TheRestoreRestartWaitsForTheWindowsAnswerAndKeepsTheFileOnFailure) {
    const std::string restoreFile = RestoreFileName();
    enum class TWindowAnswer { None, GoesOn, Cancels };
    struct TCase {
        const char* Name;
        // None means the window agrees at once. For the other two the window first refuses, and
        // the test then settles the waiting quit with GoOnWithQuit or DropQuit.
        TWindowAnswer Window;  // the answer of a window that asks its user
        std::string StartError;
        std::vector<TPromptAnswer> Answers;
        // FileKept tells whether the restore file is still there at the end. Started tells whether
        // a start was attempted, so it is true also for a start that failed.
        bool FileKept, Started;
    };
    // When the quit is cancelled no start is tried, and the answer to the prompt decides about the
    // file: No removes it, Yes keeps it. When the quit goes on, the start fails with "Permission
    // denied" and the file is kept with no answer needed.
    const std::vector<TCase> cases = {
        {"Cancel, then No", TWindowAnswer::Cancels, "", {TPromptAnswer::paNo}, false, false},
        {"Cancel, then Yes", TWindowAnswer::Cancels, "", {TPromptAnswer::paYes}, true, false},
        // The restarter fails here so that the test program goes on.
        {"Don't Save goes on", TWindowAnswer::GoesOn, "Permission denied", {}, true, true},
        {"the starter fails", TWindowAnswer::None, "Permission denied", {}, true, true},
    };
    // The main window whose layout starts no program: it notes the command.
    struct TStartWatchForm : TMainForm {
        using TMainForm::TMainForm;
        std::function<std::string(const TRestartCommand& command)> Start;
        std::string StartDetached(const TRestartCommand& command) override {
            return Start(command);
        }
    };
    NewForm<TStartWatchForm>();
    // The cast holds because NewForm has just made the form as this very type; a plain NewForm in
    // between would break it.
    auto& form = static_cast<TStartWatchForm&>(*Form);
    Open(1, false);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Written anew in each round, because an earlier round may have removed it. The check
        // after it also proves that this path and RestoreFileName mean the same file.
        Library.Dir.Write("user/restore.dat", "group\n");
        ASSERT_TRUE(std::filesystem::exists(restoreFile));
        TBookFrame::Refuses = c.Window != TWindowAnswer::None;
        std::vector<TRestartCommand> started;
        form.Start = [&](const TRestartCommand& command) {
            started.push_back(command);
            return c.StartError;
        };
        TRecordingPrompter prompter;
        prompter.Answers.assign(c.Answers.begin(), c.Answers.end());
        TScopedUserPrompter scoped(prompter);
        const TRestartResult result = Form->Layout().RestartForRestore();
        if (c.Window != TWindowAnswer::None) {
            EXPECT_EQ(result, TRestartResult::rrWaiting);
            // Delivers whatever the call has queued, so that a prompt posted too early would be
            // seen by the check below.
            RunPosted();
            EXPECT_TRUE(prompter.Prompts.empty()) << "no restore box before the window's answer";
            // The window has to agree from here on, as going on with the quit may ask it again.
            TBookFrame::Refuses = false;
            if (c.Window == TWindowAnswer::GoesOn)
                EXPECT_TRUE(GoOnWithQuit());
            else
                DropQuit();
            // The rest of the restart may run from posted events, so the file, the start and the
            // prompts are looked at after this.
            RunPosted();
        }
        EXPECT_EQ(std::filesystem::exists(restoreFile), c.FileKept);
        EXPECT_EQ(!started.empty(), c.Started);
        if (!started.empty()) {
            EXPECT_EQ(started[0].Arguments.at(1), "ORINTHE");
            EXPECT_NE(prompter.Prompts.at(0).Text.find("Error text: Permission denied"),
                      std::string::npos);
        }
        for (const auto& p : prompter.Prompts) EXPECT_TRUE(p.Later) << p.Text;
        EXPECT_EQ(Windows().GetWindowCount(), 1) << "the program goes on running";
    }
    TBookFrame::Refuses = false;
}

// Records what the busy box said while the library was rebuilt.
struct TRebuildWatch {
    void Rebuilding(TLibraryManager*) {
        QWidget* box = BusyDialog();
        Messages.push_back(box ? box->findChild<QLabel*>("MsgLabel")->text().toStdString() : "");
    }
    std::vector<std::string> Messages;
};

TEST_F(DesktopLayoutTest, TheRescanRunsUnderTheBusyBoxWhichGoesAlsoOnFailure) {
    TRebuildWatch watch;
    LibraryManager()->OnRebuilding.Add(&watch, &TRebuildWatch::Rebuilding);
    Form->Opener().RescanLibrary(true);
    EXPECT_EQ(watch.Messages, (std::vector<std::string>{"Scanning library..."}));
    EXPECT_EQ(BusyDialog(), nullptr);

    const std::string bookList = BookListFileName();
    ASSERT_FALSE(bookList.empty());
    std::filesystem::create_directories(std::filesystem::path(bookList).parent_path());
    // The text breaks off inside an attribute, so reading the book list fails and the rescan
    // throws. The path is made relative because Dir.Write takes one below the library folder, and
    // the parent folder is created first in case it does not exist.
    Library.Dir.Write(std::filesystem::relative(bookList, Library.Dir.Path()).string(),
                      "<booklist><book pub=");
    EXPECT_ANY_THROW(Form->Opener().RescanLibrary(false));
    EXPECT_EQ(BusyDialog(), nullptr);
    // The handler points at a local object while the manager lives on until TearDown, so it must
    // be taken off before the test ends.
    LibraryManager()->OnRebuilding.Remove(&watch, &TRebuildWatch::Rebuilding);
}

TEST_F(DesktopLayoutTest, ALinkInAFrameOpensItsBookAndAMissingBookOffersTheBooksWithoutFile) {
    Open(1, false);
    TContentFrame* frame = Windows().GetWindow(0)->Container().Current();
    frame->FollowLink(CreateBookURL(80, 2) + "&sec=7");
    ASSERT_EQ(Windows().GetWindowCount(), 2);
    TContentFrame* opened = Windows().GetWindow(0)->Container().Current();
    EXPECT_EQ(opened->BookID, (TBookID{80, 2}));
    EXPECT_EQ(GetParamValue(opened->Params, "sec"), "");  // the test frame keeps none itself
    // The book is shown already, so its window is reused and the link's parameters are written to
    // the existing frame: "sec" goes from empty to 9. The first link made a new frame, and the
    // test maker drops parameters.
    frame->FollowLink(CreateBookURL(80, 2) + "&sec=9");
    EXPECT_EQ(Windows().GetWindowCount(), 2) << "a link to a shown book reuses its window";
    EXPECT_EQ(GetParamValue(opened->Params, "sec"), "9");

    // This entry has numbers but no file name, so it is a book the library knows of without having
    // its file. It is the one book of the four like that, hence the count of 1 below.
    auto listed = std::make_shared<TLibraryBook>();
    listed->PubNum = 80;
    listed->BookNum = 9;
    LibraryManager()->Books().Add(listed);
    struct TOffers : test::TNoMaintenance {
        std::vector<std::pair<TLibraryBookPtr, int32_t>> Made;
        void OfferMissingBooks(const TLibraryBookPtr& book,
                               const TLibraryBookList& missing) override {
            Made.emplace_back(book, missing.Count());
        }
    } maintenance;
    test::TLayerViews views(*Form, &Reading, nullptr, &maintenance);
    Form->Opener().OpenLibraryBook(listed, {});
    const auto& offers = maintenance.Made;
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].first, listed);
    EXPECT_EQ(offers[0].second, 1);
    EXPECT_EQ(Windows().GetWindowCount(), 2);
}

// A document already open comes forward: two windows on one file would undo each other's saves.
TEST_F(DesktopLayoutTest, OpeningADocumentAlreadyOpenBringsItsWindowForward) {
    class TDocumentFrame : public TContentFrame {
      public:
        explicit TDocumentFrame(std::string file) : FFile(std::move(file)) {}
        std::string GetCaption() override { return FFile; }
        std::string GetContentURL() override { return "EDIT:" + FFile; }

      private:
        std::string FFile;
    };
    struct TDocuments : test::TNoCommunity {
        int Made = 0;
        TContentFrame* MakeDocumentView(const std::string& file) override {
            ++Made;
            return new TDocumentFrame(file);
        }
    } community;
    test::TLayerViews views(*Form, &Reading, nullptr, nullptr, &community);
    TFrameWindow* first = Form->Opener().OpenDocument("/docs/Sermon.html");
    TFrameWindow* other = Form->Opener().OpenDocument("/docs/Notes.html");
    // The same file spelled another way: the "." part drops out once the path is normalised, while
    // a plain comparison of the strings would make a third view.
    TFrameWindow* again = Form->Opener().OpenDocument("/docs/./Sermon.html");
    const int made = community.Made;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(again, first);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(Windows().GetWindowCount(), 2);
}

TEST_F(DesktopLayoutTest, SearchResultsComeToTheFrontAndEmptySlotsOpenNothing) {
    InitAppLog();
    // Search and topic views belong to slots that NewForm leaves null. The calls return null, open
    // no window and leave a line in the log, which is why the log is set up first.
    EXPECT_EQ(Form->Opener().ShowSearchResults(), nullptr);
    EXPECT_EQ(Form->Opener().OpenTopicSearch("grace"), nullptr);
    EXPECT_EQ(Windows().GetWindowCount(), 0);
    const std::vector<std::string> log = GetAppLog();
    for (const char* line :
         {"search results view (not available)", "topic search view (not available)"})
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    FreeAppLog();

    auto* results = new TBookFrame(*Book(1));
    // The results are recognised by this close code and not by the frame's type, so an ordinary
    // book frame can play the part.
    results->CloseCode = kSearchResultsCloseCode;
    TFrameWindow* window = Windows().OpenWindow(results);
    // With a second tab in the window, finding the right window is not enough: the results' tab
    // must be the current one as well. Book 3 then covers the window, and minimising it adds the
    // last obstacle.
    window->AddFrame(new TBookFrame(*Book(2)));
    Open(3, false);
    Windows().ChangeWindowState(window, TWindowState::wsMinimised);
    EXPECT_EQ(Form->Opener().ShowSearchResults(), window);
    EXPECT_EQ(Windows().GetWindow(0), window);
    EXPECT_NE(Windows().StateOf(window), TWindowState::wsMinimised);
    EXPECT_EQ(window->Container().Current(), results);
    EXPECT_EQ(Windows().GetWindowCount(), 2);
}

TEST_F(DesktopLayoutTest, TheMainWindowsPlaceIsKeptAndAPlaceOnNoScreenComesBack) {
    QMainWindow form;
    TContentOpener opener(&form, Windows());
    TDesktopLayout layout(form, Windows(), opener, nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // No position has been stored for this desktop yet, so the placement for a first start is
    // used.
    layout.LoadWindowPosition();
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized) << "the first start is maximised";
    EXPECT_EQ(ToTRect(form.geometry()), FirstStartPlacement(ToTRect(area)).Normal);

    form.setWindowState(Qt::WindowNoState);
    form.setGeometry(area.x() + 10, area.y() + 20, 300, 200);
    layout.SaveWindowPosition();
    auto category = CurrentDesktop()->OpenCategory(kMainFormCategory);
    EXPECT_EQ(category->ReadRect(kFormPosKey), ToTRect(form.geometry()));
    // The default of -1 tells a missing key from a stored 0, which is the state without
    // maximising.
    EXPECT_EQ(category->ReadInteger(kFormStateKey, -1), 0);

    // A rectangle 300 wide and 200 high that begins 5000 pixels past the right edge, so it is on
    // no screen. The form must be moved but not resized, as the size check below shows.
    category->WriteRect(kFormPosKey, {area.right() + 5000, 0, area.right() + 5300, 200});
    category.reset();
    layout.LoadWindowPosition();
    EXPECT_TRUE(area.contains(form.geometry())) << "moved onto the primary screen";
    EXPECT_EQ(form.geometry().size(), QSize(300, 200));
    EXPECT_FALSE(form.windowState() & Qt::WindowMaximized);
}

TEST_F(DesktopLayoutTest, TheNavigatorPaneIsShownHiddenAndSizedAsTheDesktopKeepsIt) {
    auto* pane = new QWidget;
    Form->SetNavigatorPane(pane);
    EXPECT_TRUE(pane->isHidden());
    QAction* library = Form->Menus()->Action("ViewLibraryAction");
    ASSERT_TRUE(library->isEnabled());
    library->trigger();
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(Form->LibraryVisible());
    Form->SetNavigatorWidth(260);
    EXPECT_EQ(Form->NavigatorWidth(), 260);
    // The navigator's own part goes through the study tools.
    struct TNavigatorWatch : test::TNoStudy {
        int Saved = 0;
        int Loaded = 0;
        void SaveNavigator(IPropertyCategory&) override { ++Saved; }
        void LoadNavigator(IPropertyCategory&) override { ++Loaded; }
    };
    // The test keeps ownership and the form gets a bare pointer, so the counters can be read at
    // any time. The second form gets its own watch, which keeps its load count apart.
    auto study = std::make_unique<TNavigatorWatch>();
    Form->ConnectLayers(nullptr, study.get(), nullptr, nullptr);
    const int& saved = study->Saved;
    Form->Layout().SaveWindowPosition();
    EXPECT_EQ(saved, 1);
    auto reading = CurrentDesktop()->OpenCategory(kBookReadingCategory);
    EXPECT_EQ(reading->ReadInteger(kLibraryWidthKey, -1), 260);
    EXPECT_TRUE(reading->ReadBool(kShowLibraryKey, false));
    // A book opened from the pane hides it when the desktop says so.
    CurrentDesktop()->Options().AutoCloseLibrary = true;
    // Opening a book hides the pane and also clears the menu item's check mark; the two must
    // agree, or the next trigger would go the wrong way.
    Open(1, false);
    EXPECT_TRUE(pane->isHidden());
    EXPECT_FALSE(library->isChecked());
    Form->Layout().SaveWindowPosition();
    EXPECT_FALSE(reading->ReadBool(kShowLibraryKey, true));
    EXPECT_EQ(reading->ReadInteger(kLibraryWidthKey, -1), 260) << "a hidden pane keeps its width";

    // The new form starts with default values, so the hidden pane and the width of 260 must come
    // from what was stored above.
    NewForm();
    auto* again = new QWidget;
    Form->SetNavigatorPane(again);
    auto laterStudy = std::make_unique<TNavigatorWatch>();
    Form->ConnectLayers(nullptr, laterStudy.get(), nullptr, nullptr);
    const int& loaded = laterStudy->Loaded;
    Form->Layout().LoadWindowPosition();
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(again->isHidden());
    EXPECT_FALSE(Form->Menus()->Action("ViewLibraryAction")->isChecked());
    EXPECT_EQ(Form->NavigatorWidth(), 260);
    reading->WriteBool(kShowLibraryKey, true);
    // Far wider than the form, which is 1000 wide, so the stored width is not used and the
    // fallback takes its place.
    reading->WriteInteger(kLibraryWidthKey, 50000);
    Form->Layout().LoadWindowPosition();
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(Form->NavigatorWidth(), kFallbackLibraryWidth);
}

}  // namespace
}  // namespace orinthe
