// The bookmark tree frame and the bookmark dialogs, offscreen, over real folder and bookmark
// files in a temporary desktop folder: new folders focused, expansion kept through rebuilds,
// deleting a folder while its rows are shown, Go To, Move and the "Add Bookmark" answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QWindow>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/DesktopFixtures.h"
#include "engine/LibraryFixtures.h"
#include "engine/UserPrompts.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/MainForms.h"
#include "study/Bookmarks/AddBookmarkDlgs.h"
#include "study/Bookmarks/BookmarkDlgs.h"
#include "study/Bookmarks/BookmarkTreeFrames.h"
#include "study/Bookmarks/Core/BookmarkDialogRules.h"
#include "study/Bookmarks/Core/BookmarkTrees.h"
#include "study/Bookmarks/SelectBkmkFolderDlgs.h"
#include "support/TabOrders.h"
#include "support/TempDir.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Stands in for the input box: it ignores title, prompt and default and accepts the text before
// returning, so a test can check the result on its next line. The text is captured by value
// because the returned function outlives the parameter.
TInputQuery Answer(const std::string& text) {
    return [text](const std::string&, const std::string&, const std::string&,
                  TInputAccepted accepted) { accepted(text); };
}

// The dialogs' own input box shown over Owner, if any.
QDialog* ShownInputBox(QWidget& owner) {
    // findChildren also returns hidden children, so the visibility check passes over a box that
    // was closed but still belongs to its owner.
    for (auto* box : owner.findChildren<QDialog*>("InputQueryBox"))
        if (box->isVisible()) return box;
    return nullptr;
}

// The chooser opens without blocking, so tests call this after a Move click to get hold of it. A
// null result is an answer too: it shows that no chooser came up.
TSelectBkmkFolderDlg* ShownChooser(QWidget& owner) {
    for (auto* chooser : owner.findChildren<TSelectBkmkFolderDlg*>())
        if (chooser->isVisible()) return chooser;
    return nullptr;
}

// Gives each test its own temporary desktop with three folders and three bookmarks on disk. The
// tests rely on the folder ids, which follow the order of the AddChild calls: Sermons is 1, Easter
// 2 and Talks 3, with 0 for the root.
class BookmarkDialogTest : public ::testing::Test {
  protected:
    BookmarkDialogTest() {
        // The numbers 5 and 1 match the bookmark list made below. That match lets the tree show
        // this title beside a bookmark.
        auto kjv = std::make_shared<TLibraryBook>();
        kjv->PubNum = 5;
        kjv->BookNum = 1;
        kjv->Title = "King James Version";
        kjv->FileName = "/nowhere/kjv.mbp";
        Builder.Books.push_back(kjv);
        // The book has to be in Builder by now, because the library is built from it here.
        Library.Rebuild(&Builder, true);
        // Root: "Root mark"; Sermons: "Sermon text", Easter: "Easter text"; Talks.
        TTreeNode root(kBookmarkRootName, nullptr);
        TTreeNode& sermons = root.AddChild("Sermons");
        sermons.AddChild("Easter");
        root.AddChild("Talks");
        // The tree built here ends with the constructor. Tests load their own copies from the
        // written file.
        SaveBookmarkFolders(root, Desktop);
        TBookmarkList list(Dir.Folder(), 5, 1);
        // The last argument is the folder id, which puts one bookmark in the root, one in Sermons
        // and one in Easter.
        list.Add(10, "Root mark", 0);
        list.Add(20, "Sermon text", 1);
        list.Add(30, "Easter text", 2);
    }
    // Reads the file anew at each call, so a check sees what was really written and not what a
    // tree holds in memory.
    std::string FolderFile() const { return Dir.Read(kBookmarkFoldersFile); }
    // Looks through the direct children of parent by the text of column 0. A missing name gives an
    // invalid index, which tests use to show that a row is gone.
    static QModelIndex Child(TBookmarkTreeFrame& frame, const QModelIndex& parent,
                             const std::string& name) {
        QAbstractItemModel* model = frame.Tree()->model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            QModelIndex index = model->index(row, 0, parent);
            if (index.data().toString().toStdString() == name) return index;
        }
        return {};
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. Desktop needs the folder of Dir, and Manager needs Desktop.
    test::TTempDir Dir;
    test::TFolderDesktop Desktop{Dir.Folder()};
    TBookmarkManager Manager{Desktop};
    test::TFixedLibraryBuilder Builder;
    TLibraryManager Library{std::make_shared<test::TFixedPathSupplier>(
        TLibraryPathSet{"/nowhere/", "/nowhere/", "/nowhere/", "/nowhere/"})};
    TRecordingPrompter Prompter;
    // Declared after Prompter so that it is destroyed first. While it lives, questions to the user
    // land in Prompter, which records them and replies from Answers.
    TScopedUserPrompter ScopedPrompter{Prompter};
};

TEST_F(BookmarkDialogTest, TheTreeFrameFocusesNewFoldersAndKeepsExpansionThroughRebuilds) {
    std::unique_ptr<TTreeNode> root = LoadBookmarkFolders(Desktop);
    TTreeNode& sermons = *root->FindById(1);
    TTreeNode& talks = *root->FindById(3);
    TBookmarkTreeFrame frame;
    // The frame gets a plain pointer and root stays the owner, so the tree has to live as long as
    // the frame shows it.
    frame.SetRoot(root.get());
    // The root counts as a focused folder but not as a subfolder, so the two calls differ here.
    EXPECT_EQ(frame.FocusedFolder(), root.get());
    EXPECT_EQ(frame.FocusedSubfolder(), nullptr);

    frame.Focus({&sermons, nullptr});
    frame.NewFolder(Answer("Lent"), Desktop);
    // Stops the test before the null pointer would be used on the next line.
    ASSERT_NE(frame.FocusedSubfolder(), nullptr);
    EXPECT_EQ(frame.FocusedSubfolder()->Name(), "Lent");
    EXPECT_THAT(FolderFile(), HasSubstr("name=\"Lent\""));
    // A folder added below one whose rows were never made is there and focused too.
    talks.AddChild("Deep");
    ASSERT_NE(frame.FocusedSubfolder(), nullptr);
    EXPECT_EQ(frame.FocusedSubfolder()->Name(), "Deep");

    QTreeView& tree = *frame.Tree();
    const QModelIndex top = tree.model()->index(0, 0);
    frame.Focus({&sermons, nullptr});
    // Sermons stays open and Talks is closed, so the rebuild has one folder of each kind to
    // restore.
    tree.collapse(Child(frame, top, "Talks"));
    frame.Rebuild();
    // The root's index is fetched again because a plain QModelIndex is not kept up to date when
    // the model is rebuilt.
    const QModelIndex rebuilt = tree.model()->index(0, 0);
    EXPECT_TRUE(tree.isExpanded(rebuilt));
    EXPECT_TRUE(tree.isExpanded(Child(frame, rebuilt, "Sermons")));
    EXPECT_FALSE(tree.isExpanded(Child(frame, rebuilt, "Talks")));
    frame.SetRoot(nullptr);
}

TEST_F(BookmarkDialogTest, AFolderAddedToAnEmptyRootShowsAtOnce) {
    TTreeNode root(kBookmarkRootName, nullptr);
    TBookmarkTreeFrame frame;
    frame.SetRoot(&root);
    frame.show();
    QTreeView& tree = *frame.Tree();
    const QModelIndex top = tree.model()->index(0, 0);
    // Nothing is visible below the root yet. indexBelow asks the view for its laid-out rows, so it
    // would also expose a root that was left collapsed.
    EXPECT_FALSE(tree.indexBelow(top).isValid());
    frame.NewFolder(Answer("Sermons"), Desktop);
    // The view itself, not only the model, has the row below the root.
    EXPECT_EQ(tree.indexBelow(top).data().toString(), "Sermons");
    EXPECT_EQ(tree.currentIndex(), tree.indexBelow(top));
    frame.SetRoot(nullptr);
}

TEST_F(BookmarkDialogTest, DeletingAFolderWhileItsRowsAreShownDeletesItsBookmarksEverywhere) {
    TBookmarkDlg dialog(nullptr, Desktop, Library, Manager);
    TBookmarkTreeFrame& frame = *dialog.BookmarkTree();
    // Opens all the folders so that the rows of Sermons and of Easter inside it are on show when
    // their nodes are deleted.
    frame.Tree()->expandAll();
    const QModelIndex top = frame.Tree()->model()->index(0, 0);
    // Sorted: folders first, then the bookmarks by name.
    EXPECT_EQ(Child(frame, top, "Sermons").row(), 0);
    EXPECT_EQ(Child(frame, top, "Talks").row(), 1);
    EXPECT_EQ(Child(frame, top, "Root mark").row(), 2);
    EXPECT_EQ(Child(frame, top, "Root mark").siblingAtColumn(1).data().toString(),
              "King James Version");

    frame.Focus({frame.Root()->FindById(1), nullptr});
    // The answer has to be in place before the click, since the question is asked and answered
    // during it.
    Prompter.Answers = {TPromptAnswer::paYes};
    dialog.DeleteButtonClick();
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_THAT(Prompter.Prompts[0].Text, HasSubstr("delete Sermons?"));
    EXPECT_FALSE(Child(frame, top, "Sermons").isValid());
    // Talks and the root's own bookmark are the two rows left.
    EXPECT_EQ(frame.Tree()->model()->rowCount(top), 2);
    EXPECT_THAT(FolderFile(), Not(HasSubstr("Sermons")));
    // A new list read from the disk shows that the deletion was saved. The bookmark in Easter went
    // as well, although only its parent Sermons was deleted, so one of three is left.
    TBookmarkList reread(Dir.Folder(), 5, 1);
    ASSERT_EQ(reread.Count(), 1);
    EXPECT_EQ(reread.GetItem(0).Name, "Root mark");
}

TEST_F(BookmarkDialogTest, F1InTheModalDialogAsksForItsHelp) {
    TMainForm form(nullptr);
    std::vector<int32_t> asked;
    // The router keeps a reference to the local vector, so it is cleared at the end of the test,
    // before the vector is gone.
    SetHelpRouter([&asked](int32_t context) { asked.push_back(context); });
    TBookmarkDlg dialog(nullptr, Desktop, Library, Manager);
    // Made modal and then shown, not run with exec(), so that the test goes on while the dialog is
    // open.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(orinthe::test::WaitActive(&dialog));
    // The key goes to the window, and Qt picks the widget that receives it, as with a real key
    // press. That is why the dialog had to become active first.
    QTest::keyClick(dialog.windowHandle(), Qt::Key_F1);
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return !asked.empty(); }));
    // Comparing the whole vector also shows that help was asked for once, not twice.
    EXPECT_EQ(asked, (std::vector<int32_t>{kBookmarkDialogHelpContext}));
    SetHelpRouter(nullptr);
}

TEST_F(BookmarkDialogTest, F1InAddBookmarkAndSelectFolderAsksForTheirOwnPages) {
    TMainForm form(nullptr);
    std::vector<int32_t> asked;
    SetHelpRouter([&asked](int32_t context) { asked.push_back(context); });
    // Add Bookmark belongs to the window it was asked from, as the book windows open it.
    TAddBookmarkDlg add(&form, Desktop);
    // This chooser is tested for the same help page as the Bookmarks dialog, while Add Bookmark
    // has one of its own.
    TSelectBkmkFolderDlg select(&form, LoadBookmarkFolders(Desktop));
    const struct {
        const char* Name;
        QDialog* Dialog;
        std::function<void()> Start;
        int32_t Context;
    } cases[] = {
        {"Add Bookmark", &add, [&] { add.Start("x", 0, {}); }, kAddBookmarkHelpContext},
        {"Select Folder", &select, [&] { select.Start({}); }, kBookmarkDialogHelpContext},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both cases share the vector, so what the first dialog asked for must not count for the
        // second.
        asked.clear();
        c.Start();
        c.Dialog->activateWindow();
        ASSERT_TRUE(orinthe::test::WaitActive(c.Dialog));
        QTest::keyClick(c.Dialog->windowHandle(), Qt::Key_F1);
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return !asked.empty(); }));
        EXPECT_EQ(asked, (std::vector<int32_t>{c.Context}));
        // Closes the dialog so that the next one can become the active window.
        c.Dialog->reject();
    }
    SetHelpRouter(nullptr);
}

TEST_F(BookmarkDialogTest, TabGoesRoundEachDialogInTheOrderOfItsLayout) {
    TBookmarkDlg bookmarks(nullptr, Desktop, Library, Manager);
    TAddBookmarkDlg add(nullptr, Desktop);
    add.Start("x", 0, {});
    TSelectBkmkFolderDlg select(nullptr, LoadBookmarkFolders(Desktop));
    select.Start({});
    const struct {
        const char* Name;
        QDialog* Dialog;
    } cases[] = {{"Bookmarks", &bookmarks}, {"Add Bookmark", &add}, {"Select Folder", &select}};
    for (const auto& c : cases) EXPECT_EQ(test::TabOrderMismatch(c.Dialog), "") << c.Name;
}

TEST_F(BookmarkDialogTest, GoToMoveAndTheHintWithoutBookmarks) {
    TBookmarkDlg dialog(nullptr, Desktop, Library, Manager);
    TBookmarkTreeFrame& frame = *dialog.BookmarkTree();
    TTreeNode& root = *frame.Root();
    // This is "Root mark", the only bookmark directly in the root.
    TBookmark* mark = root.Bookmarks().at(0);
    EXPECT_FALSE(dialog.Button("GoToButton")->isEnabled());
    // The pair is a folder and a bookmark in it. With null as the second part the folder itself is
    // focused, and Go To needs a bookmark.
    frame.Focus({&root, mark});
    EXPECT_TRUE(dialog.Button("GoToButton")->isEnabled());
    EXPECT_TRUE(dialog.Button("MoveButton")->isEnabled());

    // Move into the folder it is in: a message and nothing else.
    dialog.MoveButtonClick();
    TSelectBkmkFolderDlg* select = ShownChooser(dialog);
    ASSERT_NE(select, nullptr);
    // OK waits for a focused folder. The root is accepted as a target too, but ChosenFolder
    // reports it as no value and not as id 0.
    EXPECT_FALSE(select->OKButton()->isEnabled());
    select->BookmarkTree()->Focus({select->BookmarkTree()->Root(), nullptr});
    EXPECT_TRUE(select->OKButton()->isEnabled());
    EXPECT_EQ(select->ChosenFolder(), std::nullopt);
    // The chooser has a tree of its own, so the target is reached through its root. The id 3 ties
    // its Talks to the one in the dialog.
    select->BookmarkTree()->Focus({select->BookmarkTree()->Root()->FindById(3), nullptr});
    select->accept();
    // Accepting the chooser moves the bookmark at once: both its folder number and the contents of
    // the Talks node have changed.
    EXPECT_EQ(mark->Category, 3);
    EXPECT_EQ(root.FindById(3)->Bookmarks().size(), 1u);
    // The bookmark now lies in Talks, so picking Talks again is the move that changes nothing and
    // brings the message.
    frame.Focus({root.FindById(3), mark});
    dialog.MoveButtonClick();
    select = ShownChooser(dialog);
    ASSERT_NE(select, nullptr);
    select->BookmarkTree()->Focus({select->BookmarkTree()->Root()->FindById(3), nullptr});
    select->accept();
    ASSERT_FALSE(Prompter.Prompts.empty());
    EXPECT_EQ(Prompter.Prompts.back().Text, kAlreadyInFolderMessage);

    std::string followed;
    dialog.Start([&followed](const std::string& link) { followed = link; });
    // Focuses the bookmark in the folder it was moved to, so that Go To has something to follow.
    frame.Focus({root.FindById(3), mark});
    dialog.GoToButtonClick();
    // The link is made from the list's numbers 5 and 1 and from the 10 the bookmark was added
    // with. Moving it to another folder left them alone.
    EXPECT_THAT(followed, HasSubstr("pub=5&book=1&sec=10"));

    // A desktop without bookmarks: the hint, then the empty root.
    test::TTempDir empty;
    test::TFolderDesktop emptyDesktop{empty.Folder()};
    TBookmarkManager emptyManager{emptyDesktop};
    TBookmarkDlg bare(nullptr, emptyDesktop, Library, emptyManager);
    bare.Start({});
    EXPECT_EQ(Prompter.Prompts.back().Text, kNoBookmarksMessage);
    // The one row at the top level is the root itself.
    EXPECT_EQ(bare.BookmarkTree()->Tree()->model()->rowCount(), 1);
    bare.reject();
}

TEST_F(BookmarkDialogTest, AddBookmarkAnswersTheNameAndTheFocusedSubfolder) {
    // Leaving the tree unfocused and focusing the root both answer folder 0. Only a real subfolder
    // gives its own id.
    struct {
        const char* Focus;  // null: nothing focused
        bool Ok;
        int32_t Folder;
    } const cases[] = {
        {nullptr, true, 0}, {"root", true, 0}, {"Sermons", true, 1}, {nullptr, false, 0}};
    for (const auto& c : cases) {
        TAddBookmarkDlg dialog(nullptr, Desktop);
        bool answered = false, ok = false;
        std::string name;
        // Starts at -1, which no case expects, so an answer that failed to set the folder would
        // show.
        int32_t folder = -1;
        dialog.Start("Ge 1:1 - Creation", 0, [&](bool accepted, const std::string& n, int32_t f) {
            answered = true;
            ok = accepted;
            name = n;
            folder = f;
        });
        // The suggested name is selected as a whole, so typing replaces it.
        EXPECT_EQ(dialog.BookmarkName()->selectedText(), "Ge 1:1 - Creation");
        // The folder tree stays hidden until the Create button is clicked, and the button's text
        // then changes to show that it is open.
        EXPECT_FALSE(dialog.BookmarkTree()->isVisible());
        dialog.CreateButtonClick();
        EXPECT_EQ(dialog.CreateButton()->text(), "Create in <<");
        TTreeNode& root = *dialog.BookmarkTree()->Root();
        if (c.Focus)
            dialog.BookmarkTree()->Focus(
                {std::string(c.Focus) == "root" ? &root : root.FindById(1), nullptr});
        c.Ok ? dialog.accept() : dialog.reject();
        EXPECT_TRUE(answered);
        EXPECT_EQ(ok, c.Ok);
        EXPECT_EQ(name, "Ge 1:1 - Creation");
        // The folder is only compared after OK. On a cancel just the refusal and the name are
        // checked.
        if (c.Ok) {
            EXPECT_EQ(folder, c.Folder) << (c.Focus ? c.Focus : "none");
        }
    }
    // "New..." writes the folder at once: a cancel keeps it.
    TAddBookmarkDlg dialog(nullptr, Desktop);
    // Replaces the input box, so that New gets its name without a window being opened.
    dialog.InputQuery = Answer("Psalms");
    dialog.Start("x", 0, {});
    dialog.CreateButtonClick();
    dialog.NewButtonClick();
    dialog.reject();
    EXPECT_THAT(FolderFile(), HasSubstr("name=\"Psalms\""));
}

TEST_F(BookmarkDialogTest, SelectFolderOpensWithOKDisabledThoughTheTreeMakesItsRootCurrent) {
    TSelectBkmkFolderDlg select(nullptr, LoadBookmarkFolders(Desktop));
    select.Start({});
    ASSERT_TRUE(orinthe::test::WaitExposed(&select));
    QTreeView* tree = select.BookmarkTree()->Tree();
    // An item view without a current index makes its first item current when it takes the focus.
    // The dialog must not mistake this for the user's choice, or OK would be enabled before
    // anything was picked.
    tree->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(orinthe::test::WaitFor([tree] { return tree->hasFocus(); }));
    EXPECT_TRUE(tree->currentIndex().isValid());  // the tree's own doing
    EXPECT_FALSE(select.OKButton()->isEnabled());
    // Moves from the root to Sermons. As that is not the root, ChosenFolder has a value.
    QTest::keyClick(tree, Qt::Key_Down);  // the user's: the first folder
    EXPECT_TRUE(select.OKButton()->isEnabled());
    EXPECT_TRUE(select.ChosenFolder().has_value());
    select.reject();
}

TEST_F(BookmarkDialogTest, TheNewFolderBoxIsWideEnoughForItsTitle) {
    QWidget owner;
    owner.show();
    // The call returns with the box still open, so its size can be measured. The callback is empty
    // because no answer is needed.
    DialogInputQuery (&owner)(kNewFolderTitle, kNewFolderPrompt, kNewFolderDefault, {});
    QDialog* box = ShownInputBox(owner);
    ASSERT_NE(box, nullptr);
    // The title's width is estimated in a bold version of the box's font. The icon and three
    // buttons add 4 * 24 = 96 pixels to it.
    QFont bold = box->font();
    bold.setBold(true);
    // The title beside the title bar's icon and three buttons, each at least 24 pixels wide.
    EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(box->windowTitle()) + 4 * 24);
    box->reject();
}

TEST_F(BookmarkDialogTest, TheFolderPickersShowALongFolderNameWholeAtEveryWidth) {
    const std::string name = "Sermons on the Mount and on the Plain";
    {
        // Adds the long name below Sermons and saves it before the two dialogs are made, since
        // they read their folders from the file.
        std::unique_ptr<TTreeNode> root = LoadBookmarkFolders(Desktop);
        root->FindById(1)->AddChild(name);
        SaveBookmarkFolders(*root, Desktop);
    }
    TAddBookmarkDlg add(nullptr, Desktop);
    add.Start("x", 0, {});
    add.CreateButtonClick();
    TSelectBkmkFolderDlg select(nullptr, LoadBookmarkFolders(Desktop));
    select.Start({});
    for (TBookmarkTreeFrame* frame : {add.BookmarkTree(), select.BookmarkTree()}) {
        const QModelIndex top = frame->Tree()->model()->index(0, 0);
        const QModelIndex sermons = Child(*frame, top, "Sermons");
        // A row inside a closed folder has no place in the view, and its visualRect would be
        // empty.
        frame->Tree()->expand(sermons);
        const QModelIndex folder = Child(*frame, sermons, name);
        ASSERT_TRUE(folder.isValid());
        // Going back to 345 after 600 shows that the column also shrinks again and does not just
        // grow.
        for (int width : {345, 600, 345}) {
            frame->resize(width, 249);
            // The column follows the frame less 10 pixels: 335 at a width of 345 and 590 at 600.
            EXPECT_EQ(frame->Tree()->columnWidth(0), width - 10) << width;
            // The cell is narrower than the column by the indentation of its level, so the text is
            // measured against the cell.
            const QRect cell = frame->Tree()->visualRect(folder);
            EXPECT_GE(cell.width(), frame->Tree()->fontMetrics().horizontalAdvance(
                                        QString::fromStdString(name)))
                << width;
        }
    }
    add.reject();
    select.reject();
}

TEST_F(BookmarkDialogTest, ADamagedFolderFileIsSetAsideOnlyWhenTheUserAgrees) {
    const std::string written = FolderFile();
    // Half of the file is no longer well-formed XML, so it cannot be read as a folder tree.
    const std::string cut = written.substr(0, written.size() / 2);
    Dir.Write(kBookmarkFoldersFile, cut);
    // Holds the list with the three bookmarks throughout, so that the count at the end shows none
    // was lost when the folders went.
    TBookmarkListPtr list = Manager.GetList(5, 1);
    TAddBookmarkDialog dialog(&Desktop);
    // The dialog is created inside ExecuteAddBookmarkDialog and not handed back, so it is looked
    // for among the top-level windows.
    auto shownDialog = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<TAddBookmarkDlg*>(widget); shown && shown->isVisible())
                return shown;
        // The cast gives both return statements the same type, which a lambda without a declared
        // return type requires.
        return static_cast<TAddBookmarkDlg*>(nullptr);
    };
    // Cancel: the question named the file, nothing opens, nothing changes.
    Prompter.Answers = {TPromptAnswer::paCancel};
    dialog.ExecuteAddBookmarkDialog("Ge 1:1", 0, [](bool, const std::string&, int32_t) {});
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    // The question was asked without blocking, so its reply arrives through a callback and the
    // call itself can return first.
    EXPECT_TRUE(Prompter.Prompts[0].Later) << "asked without waiting";
    EXPECT_THAT(Prompter.Prompts[0].Text, HasSubstr(Dir.Folder() + kBookmarkFoldersFile));
    EXPECT_THAT(Prompter.Prompts[0].Text, HasSubstr("Set it aside as \"bookmarktrees.xml.damaged\""));
    EXPECT_EQ(shownDialog(), nullptr);
    // The damaged file still has its exact contents, so after a cancel it can be repaired by hand.
    EXPECT_EQ(FolderFile(), cut);

    // OK: the file set aside, the dialog over no folders.
    Prompter.Answers = {TPromptAnswer::paOK};
    dialog.ExecuteAddBookmarkDialog("Ge 1:1", 0, [](bool, const std::string&, int32_t) {});
    TAddBookmarkDlg* shown = shownDialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->BookmarkTree()->Root()->ChildCount(), 0);
    // The old contents live on under the new name, and no folder file exists until a folder is
    // saved.
    EXPECT_EQ(Dir.Read("bookmarktrees.xml.damaged"), cut);
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / kBookmarkFoldersFile));
    // A new folder is numbered above those the bookmarks still name.
    shown->InputQuery = Answer("Fresh");
    shown->CreateButtonClick();
    shown->NewButtonClick();
    // The bookmarks still name folders 0, 1 and 2, so the new one gets 2 + 1 = 3. With id 1 it
    // would have taken over "Sermon text", which belonged to Sermons.
    EXPECT_THAT(FolderFile(), HasSubstr("id=\"3\" name=\"Fresh\""));
    shown->reject();
    EXPECT_EQ(list->Count(), 3);

    // "Manage and Use Bookmarks" over what is left: every bookmark under the root.
    TBookmarkDlg manage(nullptr, Desktop, Library, Manager);
    // Folders 1 and 2 no longer exist, so their bookmarks are shown under the root beside the one
    // that was there before. None of them names folder 3, so Fresh stays empty.
    EXPECT_EQ(manage.BookmarkTree()->Root()->Bookmarks().size(), 3u);
}

TEST_F(BookmarkDialogTest, RenameKeepsALongNameWholeAndAnUnchangedOneWritesNothing) {
    TBookmarkDlg dialog(nullptr, Desktop, Library, Manager);
    // Uses the real input box here instead of a prepared answer, because the box itself could
    // shorten the name.
    dialog.InputQuery = DialogInputQuery(&dialog);
    dialog.show();
    TBookmarkTreeFrame& frame = *dialog.BookmarkTree();
    TTreeNode& sermons = *frame.Root()->FindById(1);
    // QLineEdit holds 32767 characters by default. A box that kept this limit would cut the name,
    // and an OK without any edit would then look like a rename.
    const std::string longName(100'000, 'n');
    sermons.Rename(longName);
    SaveBookmarkFolders(*frame.Root(), Desktop);
    const auto folderDate = std::filesystem::last_write_time(Dir.Path() / kBookmarkFoldersFile);
    Dir.Write("5-1.bkm", Dir.Read("5-1.bkm"));
    const auto bookmarkDate = std::filesystem::last_write_time(Dir.Path() / "5-1.bkm");
    // Both files are dated back by an hour, so a write during the test shows up even where the
    // file system keeps coarse times.
    std::filesystem::last_write_time(Dir.Path() / kBookmarkFoldersFile,
                                     folderDate - std::chrono::hours(1));
    std::filesystem::last_write_time(Dir.Path() / "5-1.bkm", bookmarkDate - std::chrono::hours(1));

    // OK unedited, on a folder and on a bookmark.
    frame.Focus({&sermons, nullptr});
    dialog.RenameButtonClick();
    QDialog* box = ShownInputBox(dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->findChild<QLineEdit*>("Value")->text().size(), 100'000);
    // The box is modal although it was not run with exec(), so the test can go on and press OK
    // itself.
    EXPECT_TRUE(box->isModal());
    box->accept();
    EXPECT_EQ(sermons.Name(), longName);
    // The second round takes the bookmark in Sermons, whose name is kept in the other file.
    frame.Focus({&sermons, sermons.Bookmarks().at(0)});
    dialog.RenameButtonClick();
    box = ShownInputBox(dialog);
    ASSERT_NE(box, nullptr);
    box->accept();
    // Both dates are still an hour back, so neither file was written, not even with the same
    // contents.
    EXPECT_EQ(std::filesystem::last_write_time(Dir.Path() / kBookmarkFoldersFile),
              folderDate - std::chrono::hours(1));
    EXPECT_EQ(std::filesystem::last_write_time(Dir.Path() / "5-1.bkm"),
              bookmarkDate - std::chrono::hours(1));

    // An edited name is written; Cancel changes nothing.
    frame.Focus({&sermons, nullptr});
    dialog.RenameButtonClick();
    box = ShownInputBox(dialog);
    ASSERT_NE(box, nullptr);
    box->findChild<QLineEdit*>("Value")->setText(QString::fromStdString(longName + "!"));
    box->accept();
    // Loading the folders again proves that the new name reached the disk.
    EXPECT_EQ(LoadBookmarkFolders(Desktop)->FindById(1)->Name(), longName + "!");
    dialog.RenameButtonClick();
    box = ShownInputBox(dialog);
    ASSERT_NE(box, nullptr);
    box->findChild<QLineEdit*>("Value")->setText("other");
    // The typed text is dropped, and the folder keeps the name from the last accepted edit.
    box->reject();
    EXPECT_EQ(sermons.Name(), longName + "!");
}

TEST_F(BookmarkDialogTest, MoveOverADamagedFolderFileAsksBeforeTheChooser) {
    TBookmarkDlg dialog(nullptr, Desktop, Library, Manager);
    TBookmarkTreeFrame& frame = *dialog.BookmarkTree();
    TBookmark* mark = frame.Root()->Bookmarks().at(0);
    frame.Focus({frame.Root(), mark});
    // The dialog has already loaded the good file, so the damage can only be noticed when Move
    // reads the folders again. This file is well-formed XML, but two folders share the id 1, and
    // the question names both.
    Dir.Write(kBookmarkFoldersFile,
              "<bookmarktree><folder id=\"1\" name=\"Sermons\" parentid=\"0\"/>"
              "<folder id=\"1\" name=\"Twin\" parentid=\"0\"/></bookmarktree>");
    Prompter.Answers = {TPromptAnswer::paCancel};
    dialog.MoveButtonClick();
    ASSERT_FALSE(Prompter.Prompts.empty());
    EXPECT_THAT(Prompter.Prompts.back().Text, HasSubstr("Sermons and Twin"));
    // After a cancel no chooser opens.
    EXPECT_EQ(ShownChooser(dialog), nullptr);
    Prompter.Answers = {TPromptAnswer::paOK};
    dialog.MoveButtonClick();
    TSelectBkmkFolderDlg* select = ShownChooser(dialog);
    ASSERT_NE(select, nullptr);
    // With the file set aside the chooser has only the root to offer, although the dialog behind
    // it had loaded its folders earlier.
    EXPECT_EQ(select->BookmarkTree()->Root()->ChildCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(Dir.Path() / "bookmarktrees.xml.damaged"));
    select->reject();
}

}  // namespace
}  // namespace orinthe
