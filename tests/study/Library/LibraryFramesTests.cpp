// The library pane under the offscreen platform, over a library of in-memory books, with its
// desktop in a temporary user folder: clicks on captions, the expanded groups at a first start,
// across views, library rebuilds and a reopen, checks, and a deletion.
#include "reading/ReadingLayers.h"
#include "study/Library/LibraryFrames.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Library/FileNotifiers.h"
#include "engine/LibraryFixtures.h"
#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/DesktopLayouts.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/Toolbars/ImageButtons.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "shellcore/ShellCoreFixtures.h"
#include "study/Library/Core/LibraryBookActions.h"
#include "study/Library/LibraryTreeModels.h"
#include "study/Library/NavigatorFrames.h"
#include "study/StudyLayers.h"
#include "support/AccessibleWalks.h"
#include "support/FakeShell.h"
#include "support/LayerFakes.h"
#include "support/RegisteredInstances.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

// Drives the library pane and the navigator that holds it with real mouse and key events, over a
// handful of books that exist only in memory. Tests put books and sets into Builder, Rebuild hands
// them to Library, and Open makes the pane that shows them; the helpers then find rows by caption
// in that pane and read or click them. View mode, open groups and the navigator's page are kept in
// the current desktop, which lives in a temporary user folder, so a test can reopen a pane or
// switch desktops and see what came back. The later tests build a navigator or a whole main window
// instead, and there the helpers that look through Frame do not apply.
class LibraryFrameTest : public ::testing::Test {
  protected:
    LibraryFrameTest() {
        // The desktop and the file notifier are set up before the library manager, and the last
        // Rebuild fills the library, so a test body starts with a loaded desktop and six books in
        // one set and several groups.
        Desktops.Emplace();
        LoadLastDesktop();
        CreateFileNotifier();
        Library = std::make_unique<TLibraryManager>(std::make_shared<test::TFixedPathSupplier>(
            TLibraryPathSet{"/nowhere/lib/", Docs(), "/nowhere/dl/", Docs()}));
        Add("King James Version", "Bibles", TBookType::btBible);
        Add("World English Bible", "Bibles", TBookType::btBible);
        Add("Matthew Henry", "Commentaries\\Whole Bible");
        Add("Easton", "Dictionaries");
        auto v1 = Add("Volume One", "Sets");
        auto v2 = Add("Volume Two", "Sets");
        // Add gives each book a file name; taking it away makes this the volume the set lacks.
        // Later tests rely on it: a click on it goes to OnVolumeClick, and opening its group opens
        // the set as well.
        v2->FileName.clear();
        auto set = std::make_shared<TLibrarySet>();
        set->LongName = "Two Volumes";
        set->Category = "Commentaries";
        // The set names its volumes by ID, not by pointer. Volume One and Volume Two were added
        // fifth and sixth, so their book numbers are 5 and 6.
        set->Books = {v1->GetBookID(), v2->GetBookID()};
        Builder.Sets.push_back(set);
        Rebuild();
    }
    ~LibraryFrameTest() override {
        // The pane holds a plain pointer to the library, so it goes first. The resets are written
        // out because members are destroyed only after this body, which would be after the
        // notifier is freed and the desktops are reset.
        Frame.reset();
        Library.reset();
        FreeFileNotifier();
        Desktops.Reset();
    }
    std::string Docs() const { return User.User + "docs/"; }
    // Only Builder learns of the book; the tree shows it after the next Rebuild. The returned
    // pointer is the one Builder holds, so a caller can still change the book before then.
    TLibraryBookPtr Add(const std::string& title, const std::string& category,
                        TBookType type = TBookType::btCommentary) {
        auto book = std::make_shared<TLibraryBook>();
        book->PubNum = 5;
        // Taken from the list size before the push, so numbers start at 1 in the order of the
        // calls: King James Version is 1, Matthew Henry 3, Easton 4. Tests write these IDs out, so
        // a book added earlier in the constructor would shift them.
        book->BookNum = static_cast<int32_t>(Builder.Books.size()) + 1;
        book->Title = title;
        book->Category = category;
        book->BookType = type;
        book->FileName = "/nowhere/lib/" + title + ".mbp";
        Builder.Books.push_back(book);
        return book;
    }
    void Rebuild() { Library->Rebuild(&Builder, true); }
    TLibraryFrame& Open(const std::string& key, bool checkBoxes = false) {
        // Replaces the pane of an earlier call and destroys it, so a reference that call returned
        // must not be used any more. An empty key means that the pane keeps nothing in the
        // desktop.
        Frame = std::make_unique<TLibraryFrame>();
        Frame->resize(260, 500);
        Frame->SetCheckBoxes(checkBoxes);
        Frame->SetLibraryManager(Library.get(), key);
        Frame->show();
        return *Frame;
    }
    // The row whose caption is that, searched in the whole tree.
    QModelIndex Row(const QString& caption) const {
        // The search starts at the first top row, descends into closed groups too and stops at one
        // hit. The caption must match in full. The index is a plain one, good only until the model
        // is filled again, which is why tests ask for the row anew after each step.
        QAbstractItemModel* model = Frame->Tree()->model();
        const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, caption, 1,
                                                   Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.front();
    }
    // A caption that is not in the tree also reads as collapsed, since an invalid index is never
    // expanded.
    bool Expanded(const QString& caption) const { return Frame->Tree()->isExpanded(Row(caption)); }
    void Click(const QModelIndex& index) {
        QTreeView* tree = Frame->Tree();
        // Scrolling comes before measuring: it opens the closed parents and brings the row into
        // the viewport. Without it visualRect could be empty or lie outside the area that takes
        // the click.
        tree->scrollTo(index);
        const QRect rect = tree->visualRect(index);
        // On the caption, right of the picture and of a check box.
        const QPoint at(rect.left() + 44, rect.center().y());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    }
    Qt::CheckState Check(const QString& caption) const {
        // A row without a check state gives an invalid value, which converts to 0, the same as
        // Unchecked. Where the absence of a check box matters, a test must look at the data
        // itself.
        return static_cast<Qt::CheckState>(Row(caption).data(Qt::CheckStateRole).toInt());
    }

    // Declared first, so the temporary folder is there before the constructor loads a desktop from
    // it and is removed after the other members are gone.
    test::TUserFolderFixture User;
    test::TFixedLibraryBuilder Builder;
    std::unique_ptr<TLibraryManager> Library;
    std::unique_ptr<TLibraryFrame> Frame;
    TRegistered<TDesktopSwitch> Desktops;
};

TEST_F(LibraryFrameTest,
       AFirstStartShowsMyLibraryExpandedAndTheStateSurvivesViewsRebuildsAndAReopen) {
    TLibraryFrame& pane = Open(kMainLibraryDesktopKey);
    EXPECT_TRUE(Expanded("My Library"));
    EXPECT_FALSE(Expanded("Bibles"));
    EXPECT_FALSE(Expanded("Commentaries"));

    Frame->Tree()->expand(Row("Bibles"));
    // A library rebuild empties the tree and fills it again as it was.
    Rebuild();
    EXPECT_TRUE(Expanded("Bibles"));
    EXPECT_FALSE(Expanded("Commentaries"));

    // The author views group by origin only; coming back shows the groups as they were.
    pane.SetViewMode(1);
    EXPECT_TRUE(Expanded("My Library"));
    EXPECT_TRUE(Row("Bibles").isValid() == false);
    pane.SetViewMode(2);
    EXPECT_TRUE(Expanded("My Library"));
    pane.SetViewMode(0);
    EXPECT_TRUE(Expanded("Bibles"));

    // The pane is saved while view 2 is on show, so the reopened one has to bring back both that
    // view and the open groups of view 0, which were not visible at the time.
    pane.SetViewMode(2);
    pane.SaveTreeState();
    Open(kMainLibraryDesktopKey);
    EXPECT_EQ(Frame->ViewMode(), 2);
    // Add sets no author, so nothing follows the dash; the two trailing spaces are part of the
    // caption and the exact match needs them.
    EXPECT_TRUE(Row("King James Version -  ").isValid());
    Frame->SetViewMode(0);
    EXPECT_TRUE(Expanded("Bibles"));
    // View 2 was the last one saved by SaveTreeState, so a 0 here shows that SetViewMode writes
    // the mode by itself. The default of -1 would tell a missing value from view 0.
    EXPECT_EQ(CurrentDesktop()->OpenCategory("LibraryViews")->ReadInteger("ViewMode", -1), 0);

    // Without a desktop key nothing is kept: the search dialog's pane starts collapsed.
    Open("");
    EXPECT_FALSE(Expanded("My Library"));
}

TEST_F(LibraryFrameTest, ACaptionClickTogglesTheCheckInTheDialogAndOpensTheBookInTheMainPane) {
    Open("", true);
    int changes = 0;
    Frame->OnCheckChange = [&] { ++changes; };
    Frame->Tree()->expandAll();
    Click(Row("Easton"));
    // One click changes three rows but reports one change: Easton is the only book in
    // Dictionaries, so that group becomes fully checked, while My Library has other books
    // unchecked and becomes partial.
    EXPECT_EQ(Check("Easton"), Qt::Checked);
    EXPECT_EQ(Check("Dictionaries"), Qt::Checked);
    EXPECT_EQ(Check("My Library"), Qt::PartiallyChecked);
    EXPECT_EQ(changes, 1);
    Click(Row("Easton"));
    EXPECT_EQ(Check("Easton"), Qt::Unchecked);
    EXPECT_EQ(changes, 2);
    // A click on a group's caption opens or closes it.
    Click(Row("Bibles"));
    EXPECT_FALSE(Expanded("Bibles"));

    // A checked group stands for its books; a rebuild keeps the checks.
    Frame->Model()->setData(Row("Bibles"), Qt::Checked, Qt::CheckStateRole);
    Rebuild();
    TLibraryBookList checked;
    Frame->GetCheckedBooks(checked);
    ASSERT_EQ(checked.Count(), 2);
    EXPECT_EQ(checked[0]->Title, "King James Version");

    TLibraryFrame& main = Open(kMainLibraryDesktopKey);
    std::vector<std::string> opened, volumes;
    main.OnBookClick = [&](const TLibraryBookPtr& b) { opened.push_back(b->Title); };
    main.OnVolumeClick = [&](const TLibraryBookPtr& b) { volumes.push_back(b->Title); };
    Frame->Tree()->expandAll();
    // Asks whether there is a check state at all; Check would report Unchecked here and prove
    // nothing.
    EXPECT_FALSE(Row("Easton").data(Qt::CheckStateRole).isValid());
    Click(Row("Easton"));
    // This volume has no file name, so the click must arrive at OnVolumeClick and leave the list
    // of opened books alone.
    Click(Row("Volume Two"));
    EXPECT_EQ(opened, std::vector<std::string>{"Easton"});
    EXPECT_EQ(volumes, std::vector<std::string>{"Volume Two"});
    // A click beside the caption, far right of it, is no click on the book.
    const QRect rect = Frame->Tree()->visualRect(Row("Easton"));
    QTest::mouseClick(Frame->Tree()->viewport(), Qt::LeftButton, {},
                      QPoint(rect.right() - 2, rect.center().y()));
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(LibraryFrameTest, WhereAClickOpensNothingNoRowNorItsBranchAreaIsPaintedChosen) {
    Open("", true);
    QTreeView* tree = Frame->Tree();
    tree->expandAll();
    Click(Row("Easton"));
    // The current row and the selected rows are separate in Qt: the click moves the keyboard
    // position to the row but must leave the selection empty.
    EXPECT_EQ(tree->currentIndex(), Row("Easton"));
    EXPECT_TRUE(tree->selectionModel()->selectedIndexes().isEmpty());
    // Not one pixel of the row, branch area included, in the selection colour.
    const QRect row = tree->visualRect(Row("Easton"));
    const QImage image = tree->viewport()->grab().toImage();
    const QRgb highlight = tree->palette().color(QPalette::Highlight).rgb();
    int chosen = 0;
    // Walks one line of pixels through the middle of the row. It starts at 0 and not at the left
    // of the rectangle, because visualRect leaves out the branch area. The image width bounds it,
    // as a row can be wider than the viewport.
    for (int x = 0; x < std::min(row.right(), image.width()); ++x)
        if (image.pixel(x, row.center().y()) == highlight) ++chosen;
    EXPECT_EQ(chosen, 0);

    // Where a click opens the book, the row shows as chosen.
    TLibraryFrame& main = Open(kMainLibraryDesktopKey);
    main.OnBookClick = [](const TLibraryBookPtr&) {};
    Frame->Tree()->expandAll();
    Click(Row("Easton"));
    EXPECT_FALSE(Frame->Tree()->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(LibraryFrameTest, RowsAreAsHighAsALineOfTheTreesFont) {
    Open("");
    QTreeView* tree = Frame->Tree();
    for (int points : {9, 24}) {
        QFont font = tree->font();
        font.setPointSize(points);
        tree->setFont(font);
        tree->expandAll();
        // The view lays its rows out later, from the event loop, after a font change; without this
        // the heights could still be those of the previous font.
        QCoreApplication::processEvents();
        EXPECT_GE(tree->visualRect(Row("Easton")).height(), QFontMetrics(font).height()) << points;
        EXPECT_GE(tree->visualRect(Row("Easton")).height(), 16) << points;
    }
}

TEST_F(LibraryFrameTest, SelectActiveChecksTheFirstBookAndSelectAllEveryOne) {
    Open("", true);
    const TBookID kjv{5, 1}, henry{5, 3}, easton{5, 4};
    // Matthew Henry comes first here although King James Version has the lower number, so the test
    // can tell the first active book from the first one in the library.
    Frame->OnGetActiveBooks = [&] { return std::vector<TBookID>{henry, kjv, easton}; };
    int changes = 0;
    Frame->OnCheckChange = [&] { ++changes; };
    Frame->SelectActiveBooks(false);
    TLibraryBookList checked;
    Frame->GetCheckedBooks(checked);
    ASSERT_EQ(checked.Count(), 1);
    EXPECT_EQ(checked[0]->Title, "Matthew Henry");
    // Its groups were opened to show it.
    EXPECT_TRUE(Expanded("Whole Bible"));
    Frame->SelectActiveBooks(true);
    // Cleared before each query, so that the count is that of this query alone.
    checked.Clear();
    Frame->GetCheckedBooks(checked);
    EXPECT_EQ(checked.Count(), 3);
    Frame->UncheckAll();
    checked.Clear();
    Frame->GetCheckedBooks(checked);
    EXPECT_EQ(checked.Count(), 0);
    EXPECT_FALSE(Expanded("My Library"));
    // Three calls changed the checks, so at least three reports are due; a call may report more
    // than once.
    EXPECT_GE(changes, 3);
}

TEST_F(LibraryFrameTest, DeleteAsksThenTrashesTheDocumentAndItsCompanionsAndTheLibraryCatchesUp) {
    namespace fs = std::filesystem;
    // The trash of this test's own user folder.
    fs::create_directories(User.User + "xdg");
    // The desktop trash on Linux lies under this folder, in Trash/files, so the deleted document
    // can be looked for there and the user's own trash is left alone. It must be set before the
    // first deletion.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(User.User + "xdg"));
    fs::create_directories(Docs());
    const std::string file = Docs() + "Sermon.htm";
    for (const std::string& f : {file, file + ".idx", file + ".xrf"})
        std::ofstream(f) << "<p>x</p>";
    // Made from a real file rather than with Add, because the deletion has to move something on
    // disk. Builder holds it, so it needs a Rebuild before the tree has a row for it.
    auto doc = CreateDocumentBook(file, 0, TBookOrigin::boMyDocument, Docs());
    Builder.Books.push_back(doc);
    Rebuild();
    Open(kMainLibraryDesktopKey);
    Frame->Tree()->expandAll();
    // The local menu is built for the current row, so the row is chosen before BuildLocalMenu.
    Frame->Tree()->setCurrentIndex(Row("Sermon"));
    QMenu menu;
    Frame->BuildLocalMenu(menu);
    QAction* del = menu.findChild<QAction*>("DeleteFileAction");
    ASSERT_NE(del, nullptr);

    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    // The answer is laid down before the trigger, since the question is asked and answered while
    // the action runs. The same action is then used again with the other answer.
    prompter.Answers = {TPromptAnswer::paNo};
    del->trigger();
    EXPECT_TRUE(fs::exists(file));
    ASSERT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_NE(prompter.Prompts[0].Text.find("Sermon"), std::string::npos);

    prompter.Answers = {TPromptAnswer::paYes};
    del->trigger();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file + ".idx"));
    EXPECT_FALSE(fs::exists(file + ".xrf"));
    EXPECT_TRUE(fs::exists(User.User + "xdg/Trash/files/Sermon.htm"));
    // The library dropped the document, and the pane with it.
    EXPECT_EQ(Library->Books().FindByFileName(file), nullptr);
    EXPECT_FALSE(Row("Sermon").isValid());
    // The variable belongs to the whole process, so it is taken back for the tests that run after
    // this one.
    qunsetenv("XDG_DATA_HOME");
}

TEST_F(LibraryFrameTest, TheToolbarsButtonsActOnThePane) {
    test::TRegisteredInstance<TToolbarManager> toolbars(ORINTHE_RESOURCES_DIR);
    test::TFakeShell shell;
    TLibraryFrame& main = Open(kMainLibraryDesktopKey);
    main.AttachToolbar(kStdLibraryToolbar);
    ASSERT_NE(main.Toolbar(), nullptr);
    // A pane takes one toolbar in its life; a second call throws even for the same name.
    EXPECT_THROW(main.AttachToolbar(kStdLibraryToolbar), EInternalException);
    // Looks the button up through Frame, not through main, so the lambda keeps working after Open
    // has replaced the pane. A missing button ends only the lambda, not the test.
    auto click = [&](const char* name) {
        TImageButton* button = Frame->Toolbar()->FindButton(name);
        ASSERT_NE(button, nullptr) << name;
        button->Click();
    };
    click("expandbtn");
    EXPECT_TRUE(Expanded("Whole Bible"));
    click("collapsebtn");
    EXPECT_FALSE(Expanded("My Library"));
    click("refreshbtn");
    EXPECT_TRUE(shell.Posted(TShellMessage::smRescanLibrary));
    click("optionsbtn");
    // The menu is still open when the click returns, so it is shown without blocking; the test can
    // read its actions and then hide it.
    ASSERT_TRUE(main.ViewMenu()->isVisible());
    const QList<QAction*> views = main.ViewMenu()->actions();
    ASSERT_EQ(views.size(), 3);
    EXPECT_EQ(views[0]->text(), "Category, Title");
    EXPECT_TRUE(views[0]->isChecked());
    main.ViewMenu()->hide();
    // The actions stand in the order of the view modes, so the second one selects mode 1.
    views[1]->trigger();
    EXPECT_EQ(main.ViewMode(), 1);
    EXPECT_TRUE(views[1]->isChecked());
    // The view is the desktop's, for every pane.
    views[0]->trigger();

    TLibraryFrame& dialog = Open("", true);
    dialog.AttachToolbar(kSrchDlgLibraryToolbar);
    // Easton is first in this list, so the first button checks it alone and the second one adds
    // King James Version.
    dialog.OnGetActiveBooks = [] { return std::vector<TBookID>{{5, 4}, {5, 1}}; };
    click("selectactivebtn");
    EXPECT_EQ(Check("Easton"), Qt::Checked);
    EXPECT_EQ(Check("King James Version"), Qt::Unchecked);
    click("selectallbtn");
    EXPECT_EQ(Check("King James Version"), Qt::Checked);
    EXPECT_EQ(dialog.Toolbar()->FindButton("refreshbtn"), nullptr);

    // The installer's call: sent, so the library is rescanned when it returns.
    shell.Messages.clear();
    NotifyLibraryChanged(Library.get());
    EXPECT_EQ(shell.Messages, std::vector<TShellMessage>{TShellMessage::smRescanLibrary});

    // A name the toolbar manager does not know leaves the pane without toolbar.
    Open("").AttachToolbar("NoSuchToolbar");
    EXPECT_EQ(Frame->Toolbar(), nullptr);
}

TEST_F(LibraryFrameTest, AGroupOpenedByTheUserOpensItsSetsThatLackAVolume) {
    Open(kMainLibraryDesktopKey);
    // A real click, as the rule is for groups the user opens. Two Volumes opens with its group
    // because Volume Two has no file; Whole Bible is an ordinary group and stays closed.
    Click(Row("Commentaries"));
    EXPECT_TRUE(Expanded("Commentaries"));
    EXPECT_TRUE(Expanded("Two Volumes"));
    EXPECT_FALSE(Expanded("Whole Bible"));

    // Typing finds a caption in a closed group.
    Frame->Tree()->setFocus();
    // Dictionaries has not been opened, so the search must look into closed groups, ignore case
    // and open the group to show its find.
    QTest::keyClicks(Frame->Tree(), "eas");
    EXPECT_EQ(Frame->Tree()->currentIndex(), Row("Easton"));
    EXPECT_TRUE(Expanded("Dictionaries"));
}

TEST_F(LibraryFrameTest, TheNavigatorKeepsEachDesktopsTreeAndPage) {
    TNavigatorFrame navigator;
    navigator.BindLibrary(Library.get());
    TLibraryFrame& pane = *navigator.LibraryPane();
    pane.Tree()->expand(pane.Model()->index(0, 0));
    auto caption = [&](const QModelIndex& index) { return index.data().toString(); };
    // The pane belongs to the navigator and Frame is empty here, so rows are reached by position:
    // the first child of the first top row. The caption is checked once, so that a changed order
    // shows up at once.
    const QModelIndex bibles = pane.Model()->index(0, 0, pane.Model()->index(0, 0));
    ASSERT_EQ(caption(bibles), "Bibles");
    pane.Tree()->expand(bibles);
    // Saved before the switch, because the state goes into the category it is handed, which is
    // that of the desktop current at the time.
    navigator.SaveToDesktop(*CurrentDesktop()->OpenCategory(kBookReadingCategory));
    EXPECT_EQ(CurrentDesktop()->OpenCategory(kBookReadingCategory)->ReadInteger("LibraryTab", -1),
              0);

    SwitchDesktop("Second");
    navigator.LoadFromDesktop(*CurrentDesktop()->OpenCategory(kBookReadingCategory));
    // Asked for again, because loading may have filled the model anew and made the earlier indexes
    // stale.
    const QModelIndex library = pane.Model()->index(0, 0);
    EXPECT_TRUE(pane.Tree()->isExpanded(library)) << "a first start of that desktop";
    EXPECT_FALSE(pane.Tree()->isExpanded(pane.Model()->index(0, 0, library)));
    navigator.SaveToDesktop(*CurrentDesktop()->OpenCategory(kBookReadingCategory));

    SwitchDesktop("My Desktop");
    navigator.LoadFromDesktop(*CurrentDesktop()->OpenCategory(kBookReadingCategory));
    // Bibles was closed on the second desktop, so finding it open shows that the first desktop's
    // own state came back and not what the tree last showed.
    EXPECT_TRUE(pane.Tree()->isExpanded(pane.Model()->index(0, 0, pane.Model()->index(0, 0))));
    navigator.BindLibrary(nullptr);
}

// The main window gets its hooks before start-up makes the navigator; they reach the navigator
// that the step makes, and nothing before it.
TEST_F(LibraryFrameTest, TheMainWindowsNavigatorHooksReachTheNavigatorItsStepMakes) {
    TMainForm form(nullptr);
    TReadingLayer readingLayer(form);
    TStudyLayer study(form, readingLayer);
    test::TConnectedLayers layers(form, &readingLayer, &study);
    auto reading = CurrentDesktop()->OpenCategory(kBookReadingCategory);
    // 5 is neither the page the navigator would write, 0, nor the default of the read, -1. If it
    // is still there after the save and the load, neither hook touched the desktop.
    reading->WriteInteger(kLibraryTabKey, 5);
    study.SaveNavigator(*reading);
    study.LoadNavigator(*reading);
    EXPECT_EQ(reading->ReadInteger(kLibraryTabKey, -1), 5) << "no navigator yet";

    const auto& steps = form.Stages().Sequencer().Steps();
    // Finds the one step that makes the navigator and runs it by itself, without the rest of the
    // start-up.
    const auto step = std::find_if(steps.begin(), steps.end(), [](const auto& s) {
        return s.Key == TStartupStep::ssCreateNavigator;
    });
    ASSERT_NE(step, steps.end());
    ASSERT_TRUE(step->Run);
    step->Run();
    ASSERT_TRUE(Navigator(form));
    // Saving the window position passes through the form's hook to the navigator, which now exists
    // and replaces the 5 with its page, 0.
    form.Layout().SaveWindowPosition();
    EXPECT_EQ(reading->ReadInteger(kLibraryTabKey, -1), 0) << "the navigator wrote its page";
}

// Records the books it is asked to show.
class TRecordingBookActions : public ILibraryBookActions {
  public:
    void ShowBookProperties(const TLibraryBook& book) override { Shown.push_back(book.Title); }
    void UpdateBooks(const std::vector<TLibraryBookPtr>&, const std::string&) override {}
    std::vector<std::string> Shown;
};

// A main window with the reading and study layers, whose study step made the navigator; the
// layer was given these book actions.
struct TNavigatorWindow {
    // The order of these members matters: Reading takes Form, and Study takes both, so each must
    // be built before the next and destroyed after it. Layers comes last and is therefore the
    // first to go.
    TMainForm Form{nullptr};
    TReadingLayer Reading{Form};
    TStudyLayer Study{Form, Reading};
    TRecordingBookActions Actions;
    std::unique_ptr<test::TConnectedLayers> Layers;
    TNavigatorWindow() {
        // The actions are handed over before the navigator is made, since its pane gets them at
        // that moment. Layers is a pointer so that it can be built between the two calls.
        Study.Connect(Actions);
        Layers = std::make_unique<test::TConnectedLayers>(Form, &Reading, &Study);
        Study.CreateNavigator();
    }
};

// The book actions the study layer was given reach the navigator's pane its step makes; a pane
// without them offers no "Properties".
TEST_F(LibraryFrameTest, TheNavigatorsPaneOffersTheBookActionsTheStudyLayerWasGiven) {
    TNavigatorWindow window;
    TMainForm& form = window.Form;
    TRecordingBookActions& actions = window.Actions;
    ASSERT_TRUE(Navigator(form));
    TLibraryFrame& navigatorPane = *Navigator(form)->LibraryPane();
    navigatorPane.SetLibraryManager(Library.get(), "");
    TLibraryFrame& plainPane = Open("");
    for (TLibraryFrame* pane : {&navigatorPane, &plainPane}) {
        // Searches each pane's own model, because Row looks only in Frame, which is just one of
        // the two panes.
        QAbstractItemModel* model = pane->Tree()->model();
        const QModelIndexList easton = model->match(model->index(0, 0), Qt::DisplayRole, "Easton",
                                                    1, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(easton.size(), 1);
        pane->Tree()->setCurrentIndex(easton.front());
        QMenu menu;
        pane->BuildLocalMenu(menu);
        QAction* properties = menu.findChild<QAction*>("PropertiesAction");
        EXPECT_EQ(properties != nullptr, pane == &navigatorPane);
        // Only the navigator's pane has the action, so exactly one title is recorded in the end.
        if (properties) properties->trigger();
    }
    EXPECT_EQ(actions.Shown, std::vector<std::string>{"Easton"});
    navigatorPane.SetLibraryManager(nullptr, "");
}

// Shift+F10 and the Menu key opened no menu on the library tree: a book's properties could not
// be reached by keys.
TEST_F(LibraryFrameTest, ShiftF10AndTheMenuKeyOpenTheBooksMenuWhosePropertiesShowIt) {
    TNavigatorWindow window;
    TMainForm& form = window.Form;
    TRecordingBookActions& actions = window.Actions;
    ASSERT_TRUE(Navigator(form));
    TLibraryFrame& pane = *Navigator(form)->LibraryPane();
    pane.SetLibraryManager(Library.get(), "");
    // Keys sent to a window reach the focus widget only while the window is active, so the test
    // waits for that here and for the tree's focus in each pass.
    form.show();
    form.activateWindow();
    ASSERT_TRUE(orinthe::test::WaitActive(&form));
    QTreeView* tree = pane.Tree();
    QAbstractItemModel* model = tree->model();
    const QModelIndexList easton = model->match(model->index(0, 0), Qt::DisplayRole, "Easton", 1,
                                                Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(easton.size(), 1);
    for (const bool menuKey : {false, true}) {
        SCOPED_TRACE(menuKey ? "Menu key" : "Shift+F10");
        tree->setCurrentIndex(easton.front());
        tree->setFocus();
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return QApplication::focusWidget() == tree; }));
        if (menuKey) {
            // As Qt's window hands the key on: a keyboard menu event at the tree's corner.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(),
                                    tree->mapToGlobal(QPoint()));
            QApplication::sendEvent(tree, &event);
        } else {
            // Sent to the window and not straight to the tree, so the key takes the route a real
            // one takes to the widget with the focus.
            QTest::keyClick(form.windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
        }
        QMenu* menu = nullptr;
        ASSERT_TRUE(orinthe::test::WaitFor([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr;
        }));
        EXPECT_EQ(menu->objectName(), "LocalMenu");
        QAction* properties = menu->findChild<QAction*>("PropertiesAction");
        ASSERT_NE(properties, nullptr);
        // Closed before the trigger, so that the next pass cannot take this popup for its own. The
        // action is used after the close, so the menu must not be deleted within it.
        menu->close();
        properties->trigger();
    }
    // One entry for each way of opening the menu.
    EXPECT_EQ(actions.Shown, (std::vector<std::string>{"Easton", "Easton"}));
    pane.SetLibraryManager(nullptr, "");
}

}  // namespace
}  // namespace orinthe

namespace orinthe {
namespace {

TEST_F(LibraryFrameTest, TheNavigatorsTabsWrapWithEveryCaptionWhole) {
    TNavigatorFrame navigator;
    EXPECT_FALSE(navigator.Tabs()->isVisibleTo(&navigator)) << "one page shows no tabs";
    navigator.AddPage(new QWidget, "Discuss");
    navigator.AddPage(new QWidget, "Community");
    std::vector<int> changes;
    QObject::connect(&navigator, &TNavigatorFrame::PageChanged,
                     [&](int index) { changes.push_back(index); });
    // The narrowest width the navigator allows must break the tabs into several rows; at 400 all
    // three fit side by side.
    for (const int width : {navigator.minimumSizeHint().width(), 400}) {
        SCOPED_TRACE(width);
        navigator.resize(width, 500);
        navigator.show();
        // Lets the pending layout events run, so that the geometry read below is that of the new
        // width.
        QTest::qWait(0);
        TNavigatorTabRow& tabs = *navigator.Tabs();
        ASSERT_TRUE(tabs.isVisible());
        ASSERT_EQ(tabs.Count(), 3);
        EXPECT_FALSE(navigator.Pages()->tabBar()->isVisible()) << "the buttons stand in for it";
        QRect taken;
        for (int i = 0; i < tabs.Count(); ++i) {
            QAbstractButton* tab = tabs.Tab(i);
            const QRect place = tab->geometry();
            EXPECT_GE(place.width(), tab->fontMetrics().horizontalAdvance(tab->text()))
                << tab->text().toStdString();
            EXPECT_TRUE(tabs.rect().contains(place)) << tab->text().toStdString();
            // The rectangle is the bounding box of the tabs seen so far. It starts out null, which
            // intersects nothing, so the first tab passes.
            EXPECT_FALSE(taken.intersects(place)) << tab->text().toStdString();
            taken = taken.united(place);
            // QRect's bottom is the last row of pixels inside it, hence the 1: the pages may start
            // right below the tabs but leave no gap.
            EXPECT_LE(navigator.Pages()->geometry().top(), tabs.geometry().bottom() + 1);
        }
        const bool oneRow = tabs.Tab(0)->y() == tabs.Tab(2)->y();
        EXPECT_EQ(oneRow, width == 400);
    }
    navigator.Tabs()->Tab(2)->click();
    EXPECT_EQ(navigator.PageIndex(), 2);
    // One click gives one signal; the list also shows that the resizing and showing above gave
    // none.
    EXPECT_EQ(changes, std::vector<int>{2});
    navigator.ShowPage(1);
    EXPECT_TRUE(navigator.Tabs()->Tab(1)->isChecked());
    EXPECT_FALSE(navigator.Tabs()->Tab(2)->isChecked());
}

// Library, Discuss and Community were read as check boxes; the library tree had no name.
TEST_F(LibraryFrameTest, AScreenReaderHearsTheNavigatorsTabsAsPageTabsAndTheTreeByItsName) {
    TNavigatorFrame navigator;
    navigator.AddPage(new QWidget, "Discuss");
    navigator.AddPage(new QWidget, "Community");
    navigator.resize(400, 500);
    navigator.show();
    // The middle tab is chosen, so that a state that stayed on the first page would be noticed.
    navigator.ShowPage(1);
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(navigator.Tabs());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::PageTabList);
    QStringList names;
    for (int i = 0; i < navigator.Tabs()->Count(); ++i) {
        QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(navigator.Tabs()->Tab(i));
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->state().selected, i == 1);
        names << tab->text(QAccessible::Name);
    }
    EXPECT_EQ(names, (QStringList{"Library", "Discuss", "Community"}));
    // Pressed by the reader, a tab shows its page.
    QAccessible::queryAccessibleInterface(navigator.Tabs()->Tab(2))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(navigator.PageIndex(), 2);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(navigator.LibraryPane()->Tree())
                     ->text(QAccessible::Name)
                     .isEmpty());
    // Compared with an empty list rather than counted, so a failure prints the names of the
    // objects found.
    EXPECT_EQ(test::UnnamedFocusableObjects(navigator), std::vector<std::string>{});
}

}  // namespace
}  // namespace orinthe
