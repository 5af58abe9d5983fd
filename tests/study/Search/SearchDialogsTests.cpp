// The search dialog on a small library under the offscreen platform: the pane's checks and the
// Search button, the key filters and operator buttons on the real fields, a saved search loaded
// and filed again, an invalid query, and the size and page kept in the desktop.
#include "study/Search/SearchDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

#include "engine/Books/FileOpeners.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/LibraryFixtures.h"
#include "engine/Search/Queries.h"
#include "engine/Search/QueryDefinitions.h"
#include "engine/Search/SearchResults.h"
#include "engine/UserPrompts.h"
#include "shell/Content/ContentContainers.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Desktops/Core/DesktopHooks.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/MainWindow/MainMenus.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowManagers.h"
#include "shellcore/ShellCoreFixtures.h"
#include "study/Library/LibraryFrames.h"
#include "study/Search/SearchCommands.h"
#include "support/LayerFakes.h"
#include "support/RegisteredInstances.h"
#include "support/TabOrders.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

// The tests use these ids to check a book and to read a filed search back, so they must match the
// books AddSearchBooks puts in the library.
constexpr TBookID kKJV{1, 1}, kCommentary{1, 7}, kXRef{1, 9};

// A Bible, a commentary and a cross-reference collection of the library folder, and a verse
// list: the dialog's pane shows the first two.
void AddSearchBooks(test::TFixedLibraryBuilder& builder) {
    // The category is the same for each book, so the commentary is filed under "Bibles" too. The
    // file name comes from the book number alone: kCommentary gives /lib/7.mbp, and a second entry
    // with Book 7 under another Pub would share that name.
    auto add = [&](TBookID id, TBookType type, const char* title,
                   TBookOrigin origin = TBookOrigin::boLibrary) {
        auto b = std::make_shared<TLibraryBook>();
        b->PubNum = id.Pub;
        b->BookNum = id.Book;
        b->BookType = type;
        b->Title = title;
        b->Category = "Bibles";
        b->Origin = origin;
        b->FileName = "/lib/" + std::to_string(id.Book) + ".mbp";
        builder.Books.push_back(b);
    };
    add(kKJV, TBookType::btBible, "King James Version");
    add(kCommentary, TBookType::btCommentary, "Matthew Henry");
    add(kXRef, TBookType::btCrossReference, "Treasury");
    add({-2, 3}, TBookType::btVerseList, "My verses", TBookOrigin::boVerseList);
}

// Walks the tree depth first and compares column 0, looking at a node before its children, so the
// first match in display order wins. A group with the same caption as a book inside it would be
// returned instead of the book. Without a match the result is an invalid index, which callers have
// to test for.
QModelIndex FindCaption(const QAbstractItemModel& model, const QString& caption,
                        const QModelIndex& parent = {}) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (model.data(index, Qt::DisplayRole).toString() == caption) return index;
        if (QModelIndex found = FindCaption(model, caption, index); found.isValid()) return found;
    }
    return {};
}

// User is declared first, so it is built before the other members and destroyed after them; the
// desktop's files, such as SearchDialog.ini, are written into it. Tests put saved searches in
// place with AddSavedQuery before Open, because the dialog shows the first saved search as soon as
// it is opened.
class SearchDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        Desktops.Emplace();
        LoadLastDesktop();
        // The builder has to hold its books before Rebuild, which is where the library takes them
        // from.
        AddSearchBooks(Builder);
        Library.Rebuild(&Builder, true);
    }
    void TearDown() override {
        // The query list was made over the current desktop's settings, so it goes before the
        // desktop switch does. This also runs after tests that never called AddSavedQuery.
        FreeQueryList(nullptr);
        Desktops.Reset();
    }
    // The pane gets its library before Prepare, and the dialog is shown last. PresetsFile is
    // handed over on construction, so a test that wants another ranges file must change it before
    // calling this. The list holding kKJV does not check that book: in the first test the Search
    // button stays disabled with "law" typed until the caption is clicked.
    std::unique_ptr<TSearchDlg> Open() {
        auto dialog = std::make_unique<TSearchDlg>(nullptr, PresetsFile);
        SetupSearchLibraryPane(*dialog->LibraryFrame(), &Library,
                               [] { return std::vector<TBookID>{kKJV}; });
        dialog->Prepare();
        dialog->show();
        return dialog;
    }
    // A click on the caption of the book's node, its groups expanded first.
    void ClickCaption(TSearchDlg& dialog, const QString& caption) {
        QTreeView* tree = dialog.LibraryFrame()->Tree();
        const QModelIndex index = FindCaption(*tree->model(), caption);
        // A failed ASSERT leaves this helper but not the test that called it, so a missing caption
        // can be followed by further failures in the caller.
        ASSERT_TRUE(index.isValid()) << caption.toStdString();
        // A row under a collapsed node has no visual rectangle, so each ancestor is expanded
        // before the position is asked for.
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) tree->expand(p);
        // visualRect answers in viewport coordinates, so the row must be scrolled into view first
        // or the click would land outside the viewport.
        tree->scrollTo(index);
        // The rectangle includes the check indicator at its left end. Eight pixels to the right of
        // the centre the click falls on the caption, where a plain QTreeView would select the row
        // without toggling its check.
        const QPoint at = tree->visualRect(index).center() + QPoint(8, 0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    }
    // Meant for captions known to be in the tree: an empty answer from the model would convert to
    // Qt::Unchecked, just like a book that is there and not checked.
    Qt::CheckState CheckOf(TSearchDlg& dialog, const QString& caption) {
        QTreeView* tree = dialog.LibraryFrame()->Tree();
        return tree->model()
            ->data(FindCaption(*tree->model(), caption), Qt::CheckStateRole)
            .value<Qt::CheckState>();
    }
    // Makes the list on the first call and keeps it on later ones. New entries go to the end:
    // after "grace" and then "faith", "grace" is item 0 and "faith" item 1.
    void AddSavedQuery(const std::string& text, TBookID book) {
        if (!QueryList()) CreateQueryList(CurrentDesktopSettings());
        auto d = std::make_shared<TQueryDefinition>();
        d->Text = text;
        d->SetBookArray({TBookRecord{.Pub = book.Pub, .Book = book.Book, .FileName = ""}});
        QueryList()->Add(d);
    }

    test::TUserFolderFixture User;
    TRecordingPrompter Prompter;
    // Refers to Prompter, so it must be declared after it and is destroyed before it. Messages
    // land in Prompter.Prompts, where the tests read them, instead of opening a box that would
    // wait for an answer.
    TScopedUserPrompter Prompts{Prompter};
    test::TFixedLibraryBuilder Builder;
    TLibraryManager Library{std::make_shared<test::TFixedPathSupplier>(TLibraryPathSet{})};
    // The file name is joined straight onto the folder, so the folder must end in a separator. Not
    // const, because one test puts a damaged file here before it opens the dialog.
    std::string PresetsFile = std::string(ORINTHE_SOURCE_DATA_DIR) + kBibleRangesFileName;
    TRegistered<TDesktopSwitch> Desktops;
};

// The Search button needs a query, a checked book and a range with a readable reference, all at
// once. The test supplies them and then takes them away one at a time, looking at the button after
// each step.
TEST_F(SearchDialog, ACaptionClickTogglesTheBooksCheckAndSearchFollowsIt) {
    auto dialog = Open();
    // Cross-reference collections and verse lists are never searched here.
    EXPECT_FALSE(FindCaption(*dialog->LibraryFrame()->Tree()->model(), "Treasury").isValid());
    EXPECT_FALSE(FindCaption(*dialog->LibraryFrame()->Tree()->model(), "My verses").isValid());
    QTest::keyClicks(dialog->QueryEdit(), "law");
    EXPECT_FALSE(dialog->SearchButton()->isEnabled());

    ClickCaption(*dialog, "King James Version");
    EXPECT_EQ(CheckOf(*dialog, "King James Version"), Qt::Checked);
    EXPECT_TRUE(dialog->SearchButton()->isEnabled());

    // A range that names no book, then nothing typed.
    dialog->RangeEdit()->setText("somewhere");
    EXPECT_FALSE(dialog->SearchButton()->isEnabled());
    // setText leaves the cursor at the end, so the field now reads "somewhere Jn 3". One readable
    // reference is enough for the button even with the unknown word still in front, and typing a
    // range puts the preset list on its first entry.
    QTest::keyClicks(dialog->RangeEdit(), " Jn 3");
    EXPECT_EQ(dialog->PresetList()->currentIndex(), 0);
    EXPECT_TRUE(dialog->SearchButton()->isEnabled());
    dialog->QueryEdit()->lineEdit()->clear();
    EXPECT_FALSE(dialog->SearchButton()->isEnabled());

    ClickCaption(*dialog, "King James Version");
    EXPECT_EQ(CheckOf(*dialog, "King James Version"), Qt::Unchecked);
}

// The text goes in as key presses because that is what the filters act on; setText sends none. In
// the Strong's field a G or H picks the language and is not entered, digits are kept, and other
// letters are dropped, so "58x78" leaves 5878.
TEST_F(SearchDialog, TheFieldsFilterTheirKeys) {
    auto dialog = Open();
    QTest::keyClicks(dialog->QueryEdit(), "<law>");
    EXPECT_EQ(dialog->QueryEdit()->currentText(), "law");

    dialog->PageControl()->setCurrentIndex(spStrongs);
    ASSERT_TRUE(dialog->HebrewRadio()->isChecked());
    QTest::keyClicks(dialog->StrongsEdit(), "g");
    EXPECT_TRUE(dialog->GreekRadio()->isChecked());
    EXPECT_EQ(dialog->StrongsEdit()->text(), "");
    QTest::keyClicks(dialog->StrongsEdit(), "58x78");
    EXPECT_EQ(dialog->StrongsEdit()->text(), "5878");
    ClickCaption(*dialog, "King James Version");
    // A book is checked and the digits are in place, yet 5878 is refused while Greek is chosen.
    // Strong's Greek numbers end at 5624 and the Hebrew ones go on to 8674, so switching the
    // language with H makes the same digits valid.
    EXPECT_FALSE(dialog->SearchButton()->isEnabled());
    QTest::keyClicks(dialog->StrongsEdit(), "H");
    EXPECT_TRUE(dialog->HebrewRadio()->isChecked());
    EXPECT_TRUE(dialog->SearchButton()->isEnabled());
}

TEST_F(SearchDialog, AndAfterLawThenAndAgainAsksForWordsBetween) {
    auto dialog = Open();
    QLineEdit* edit = dialog->QueryEdit()->lineEdit();
    QTest::keyClicks(dialog->QueryEdit(), "law");
    // Behind the three letters of "law" QLineEdit's own cursor position is 3, as it counts from
    // zero, while InsertionPoint gives 4. The two numbers must not be mixed up.
    EXPECT_EQ(dialog->InsertionPoint(), 4);
    QTest::mouseClick(dialog->AndButton(), Qt::LeftButton);
    EXPECT_EQ(edit->text(), "law AND ");
    // The operator goes in with a space on each side, and the cursor ends up behind the second
    // one, ready for the next word: 3 + 1 + 3 + 1 = 8.
    EXPECT_EQ(edit->cursorPosition(), 8);
    EXPECT_TRUE(Prompter.Prompts.empty());
    // The cursor now stands right behind an operator, where a second one cannot go. The text has
    // to stay as it was, and the user gets an information message rather than an error.
    QTest::mouseClick(dialog->AndButton(), Qt::LeftButton);
    EXPECT_EQ(edit->text(), "law AND ");
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Kind, TPromptKind::pkInformation);
    EXPECT_EQ(Prompter.Prompts[0].Text, kOperatorHelpMessage);
}

TEST_F(SearchDialog, AnInvalidQueryKeepsTheDialogOpenWithTheErrorSelected) {
    auto dialog = Open();
    ClickCaption(*dialog, "King James Version");
    // The button does not judge the syntax, so it is enabled for this query too. The mistake is
    // found when Search is clicked.
    QTest::keyClicks(dialog->QueryEdit(), "law AND OR grace");
    ASSERT_TRUE(dialog->SearchButton()->isEnabled());
    QTest::mouseClick(dialog->SearchButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    // Rejected is also the result of a dialog that has not been closed yet, so this line means
    // "not accepted", and the visibility check above tells that the dialog is still open.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Kind, TPromptKind::pkError);
    EXPECT_EQ(Prompter.Prompts[0].Text, TQuery::GetErrorText(kQueryErrorSequentialOperators));
    // The selection starts at the second of the two operators: "law " and "AND " take four
    // characters each, so "OR" begins at 8.
    EXPECT_EQ(dialog->QueryEdit()->lineEdit()->selectionStart(), 8);

    dialog->QueryEdit()->lineEdit()->setText("law AND grace");
    QTest::mouseClick(dialog->SearchButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// Both ends of the range can be read, so the button is enabled; their order is checked when Search
// is clicked. The whole range is then selected, so that typing replaces it, and the same range the
// right way round is accepted.
TEST_F(SearchDialog, AReversedRangeKeepsTheDialogOpenAndSaysSo) {
    auto dialog = Open();
    ClickCaption(*dialog, "King James Version");
    QTest::keyClicks(dialog->QueryEdit(), "lord");
    dialog->RangeEdit()->setText("Rev 22 - Gen 1");
    ASSERT_TRUE(dialog->SearchButton()->isEnabled());
    QTest::mouseClick(dialog->SearchButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Kind, TPromptKind::pkError);
    EXPECT_EQ(Prompter.Prompts[0].Text, kReversedRangeMessage);
    EXPECT_EQ(dialog->RangeEdit()->selectedText(), "Rev 22 - Gen 1");

    dialog->RangeEdit()->setText("Gen 1 - Rev 22");
    QTest::mouseClick(dialog->SearchButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// Opening loads the first saved search together with its checked books. Changing an option leaves
// the search selected, so Finish updates that same object and moves it to the front; a changed
// text would file a new one, as the next test shows.
TEST_F(SearchDialog, ASavedSearchIsLoadedAndOnlyOptionsChangedFilesItInPlace) {
    AddSavedQuery("grace", kCommentary);
    AddSavedQuery("faith", kKJV);
    auto dialog = Open();
    EXPECT_EQ(dialog->QueryEdit()->currentText(), "grace");
    EXPECT_EQ(dialog->SelectedQuery(), 0);
    EXPECT_EQ(CheckOf(*dialog, "Matthew Henry"), Qt::Checked);
    EXPECT_EQ(CheckOf(*dialog, "King James Version"), Qt::Unchecked);
    EXPECT_TRUE(dialog->SearchButton()->isEnabled());

    dialog->QueryEdit()->setCurrentIndex(1);
    // QComboBox sends its activated signal for a choice made by the user, not for setCurrentIndex,
    // so the test loads the search itself.
    dialog->LoadQuery(1);
    EXPECT_EQ(CheckOf(*dialog, "King James Version"), Qt::Checked);
    EXPECT_EQ(CheckOf(*dialog, "Matthew Henry"), Qt::Unchecked);
    // Kept so that the checks below can compare the object itself: Finish must return this very
    // definition, not an equal copy.
    const TQueryDefinitionPtr saved = QueryList()->GetItem(1);
    dialog->NearVerses()->setValue(9);
    EXPECT_EQ(dialog->SelectedQuery(), 1);
    const TQueryDefinitionPtr filed = dialog->Finish();
    EXPECT_EQ(filed, saved);
    EXPECT_EQ(filed->NearRange, 9);
    // Filed again, the search moves from item 1 to item 0. The count stays at 2 because nothing
    // was added.
    EXPECT_EQ(QueryList()->GetItem(0), saved);
    EXPECT_EQ(QueryList()->GetCount(), 2);
}

TEST_F(SearchDialog, AnEditedSavedSearchOrAStrongsSearchFilesANewOne) {
    AddSavedQuery("grace", kKJV);
    auto dialog = Open();
    // The End key drops any selection and puts the cursor behind "grace", so the typed words are
    // added to the text instead of replacing it.
    QTest::keyClick(dialog->QueryEdit(), Qt::Key_End);
    QTest::keyClicks(dialog->QueryEdit(), " AND truth");
    // As soon as the text differs from the saved search, none is selected any more. That is what
    // makes Finish add a definition at the front and leave "grace" untouched at item 1.
    EXPECT_EQ(dialog->SelectedQuery(), -1);
    dialog->Finish();
    ASSERT_EQ(QueryList()->GetCount(), 2);
    EXPECT_EQ(QueryList()->GetItem(0)->Text, "grace AND truth");
    EXPECT_EQ(QueryList()->GetItem(1)->Text, "grace");

    // The saved search chosen, then a Strong's number searched: the saved one keeps its text.
    auto again = Open();
    again->QueryEdit()->setCurrentIndex(1);
    again->LoadQuery(1);
    again->PageControl()->setCurrentIndex(spStrongs);
    // The g chooses Greek and the digits stay in the field, so the filed text becomes "<G5485>".
    // Filing it in place would overwrite the text of the saved search loaded on the other page.
    QTest::keyClicks(again->StrongsEdit(), "g5485");
    const TQueryDefinitionPtr filed = again->Finish();
    EXPECT_EQ(filed->Text, "<G5485>");
    ASSERT_EQ(QueryList()->GetCount(), 3);
    // The list was "grace AND truth", "grace"; the Strong's search went in at the front and pushed
    // "grace" from item 1 to item 2.
    EXPECT_EQ(QueryList()->GetItem(2)->Text, "grace");
}

TEST_F(SearchDialog, ExecuteReturnsTheFiledSearchOrNothingOnCancel) {
    auto dialog = std::make_unique<TSearchDlg>(nullptr, PresetsFile);
    SetupSearchLibraryPane(*dialog->LibraryFrame(), &Library, {});
    TSearchDlg* d = dialog.get();
    // Execute does not return until the dialog closes, so the user's actions are queued beforehand
    // and run inside its event loop. With d as the context object the timer dies with the dialog.
    QTimer::singleShot(0, d, [d] {
        QTest::keyClicks(d->QueryEdit(), "love");
        d->LibraryFrame()->CheckBook(kKJV);
        QTest::mouseClick(d->SearchButton(), Qt::LeftButton);
    });
    const TQueryDefinitionPtr found = dialog->Execute();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Text, "love");
    ASSERT_EQ(found->GetBookCount(), 1);
    EXPECT_EQ(found->GetBook(0).Book, kKJV.Book);
    // Nothing touched the range in this test, so these are the defaults: the "Entire Bible"
    // preset, and the checked book searched as a whole.
    EXPECT_EQ(found->BibleRangePreset, "Entire Bible");
    EXPECT_TRUE(found->GetBook(0).WholeBook);

    // The same dialog is executed a second time. The search accepted in the first round must not
    // come back when this one is cancelled.
    QTimer::singleShot(0, d, [d] { d->reject(); });
    EXPECT_EQ(dialog->Execute(), nullptr);
}

TEST_F(SearchDialog, F1AsksForTheSearchHelpWhoseButtonHasAnAccessKeyOfItsOwn) {
    TMainForm form(nullptr);
    std::vector<int32_t> asked;
    // The router refers to the local vector, so it is taken away again with SetHelpRouter(nullptr)
    // once the request has been seen.
    SetHelpRouter([&asked](int32_t context) { asked.push_back(context); });
    auto dialog = Open();
    dialog->activateWindow();
    ASSERT_TRUE(orinthe::test::WaitActive(dialog.get()));
    // Sent to the window rather than to one widget, so the key takes the route of a real one,
    // through the focused control and the shortcuts.
    QTest::keyClick(dialog->windowHandle(), Qt::Key_F1);
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return !asked.empty(); }));
    EXPECT_EQ(asked, (std::vector<int32_t>{kSearchDialogHelpContext}));
    SetHelpRouter(nullptr);
    // No other shown control of either page answers the Help button's key ("Headings" took H).
    auto* help = dialog->findChild<QPushButton*>("HelpButton");
    ASSERT_TRUE(help);
    // mnemonic turns the letter after "&" into Alt and that letter, and gives an empty sequence
    // for a caption without one. As the Help key is known not to be empty, captions without a
    // mnemonic cannot match it below.
    const QKeySequence key = QKeySequence::mnemonic(help->text());
    ASSERT_FALSE(key.isEmpty());
    auto* pages = dialog->findChild<QTabWidget*>("PageControl");
    for (int page = 0; page < pages->count(); ++page) {
        // Controls on the page behind are not visible and are skipped in the loop, so each page
        // has to be brought to the front for its own check.
        pages->setCurrentIndex(page);
        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            const QVariant text = w->property("text");
            if (w == help || !w->isVisible() || !text.isValid()) continue;
            EXPECT_NE(QKeySequence::mnemonic(text.toString()), key)
                << text.toString().toStdString();
        }
    }
}

TEST_F(SearchDialog, TabGoesRoundBothPagesInTheOrderOfTheLayout) {
    auto dialog = Open();
    dialog->activateWindow();
    ASSERT_TRUE(orinthe::test::WaitActive(dialog.get()));
    auto* pages = dialog->findChild<QTabWidget*>("PageControl");
    ASSERT_TRUE(pages);
    for (int page = 0; page < pages->count(); ++page) {
        SCOPED_TRACE(page);
        pages->setCurrentIndex(page);
        // Worked out again for each page, because the page in front decides which controls Tab can
        // reach. The comparison is by name, so a failure shows the two orders in readable form.
        const std::vector<QWidget*> layout = test::LayoutTabOrder(dialog.get());
        ASSERT_FALSE(layout.empty());
        EXPECT_EQ(test::TabStopNames(test::TabRound(dialog.get(), layout.front())),
                  test::TabStopNames(layout));
        EXPECT_EQ(test::AccessKeyFaults(dialog.get()), "");
    }
}

// "Enter the &search text" and "Note&s" took Alt+S from the Search button.
TEST_F(SearchDialog, AltSSearchesOnEitherPage) {
    // Each page gets a fresh dialog, since the one before it has been accepted by the end of the
    // round.
    for (const int page : {spBooksAndNotes, spStrongs}) {
        SCOPED_TRACE(page);
        auto dialog = Open();
        ClickCaption(*dialog, "King James Version");
        dialog->PageControl()->setCurrentIndex(page);
        QTest::keyClicks(page == spBooksAndNotes ? static_cast<QWidget*>(dialog->QueryEdit())
                                                 : dialog->StrongsEdit(),
                         page == spBooksAndNotes ? "law" : "25");
        ASSERT_TRUE(dialog->SearchButton()->isEnabled());
        dialog->activateWindow();
        ASSERT_TRUE(orinthe::test::WaitActive(dialog.get()));
        AssignAccessKeys(*dialog);
        // Remembered because a key that went to the notes check box would flip it instead of
        // starting the search. Both are checked afterwards: the dialog accepted and the box as it
        // was.
        const bool notes = dialog->findChild<QCheckBox*>("SearchInNotes")->isChecked();
        QTest::keyClick(dialog->windowHandle(), Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return dialog->result() == QDialog::Accepted; }));
        EXPECT_EQ(dialog->findChild<QCheckBox*>("SearchInNotes")->isChecked(), notes);
    }
}

TEST_F(SearchDialog, SizeAndPageAreKeptOnTheDesktop) {
    {
        auto dialog = Open();
        EXPECT_EQ(dialog->size(), QSize(kSearchDialogMinWidth, kSearchDialogMinHeight));
        EXPECT_EQ(dialog->PageControl()->currentIndex(), spBooksAndNotes);
        // Size and page both differ from the defaults checked just above. The size must not be
        // below the dialog's minimum, or Qt would raise it and the reopened size would not match.
        dialog->resize(720, 510);
        dialog->PageControl()->setCurrentIndex(spStrongs);
    }
    // The test calls no save of its own; the file is expected once the block has ended and the
    // dialog is destroyed.
    EXPECT_TRUE(User.Exists("Desktops/My Desktop/SearchDialog.ini"));
    auto reopened = Open();
    EXPECT_EQ(reopened->size(), QSize(720, 510));
    EXPECT_EQ(reopened->PageControl()->currentIndex(), spStrongs);
}

TEST_F(SearchDialog, ADamagedRangesFileLeavesTheWholeBibleAsACustomRange) {
    // The text breaks off inside a tag, so it is not well-formed XML and no preset can be taken
    // from it. The dialog still opens, with the custom entry alone in the list and a range that
    // spans the whole Bible.
    PresetsFile =
        User.Write("BibleRanges.xml", "<BibleRanges><Range name=\"x\"><startloc Book=\"300\"");
    auto dialog = Open();
    EXPECT_EQ(dialog->PresetList()->count(), 1);
    EXPECT_EQ(dialog->PresetList()->currentText(), kCustomRangePreset);
    EXPECT_EQ(dialog->RangeEdit()->text(), "Ge 1:1 - Rev 22:21");
}

// The command from the main window: the modal dialog, then the search in a posted call once the
// dialog is gone, its results shown in the results view.
TEST(SearchCommand, TheSearchRunsAfterTheDialogClosedAndItsResultsAreShown) {
    // RunSearchCommand gets just the form and a null pointer and works with the global managers,
    // so this test makes and frees them itself instead of using the fixture above.
    test::TUserFolderFixture user;
    test::TRegisteredInstance<TDesktopSwitch> desktops;
    LoadLastDesktop();
    CreateFileManager();
    CreateResultContainer();
    CreateQueryList(CurrentDesktopSettings());
    test::TFixedLibraryBuilder builder;
    AddSearchBooks(builder);
    CreateLibraryManager(std::make_shared<test::TFixedPathSupplier>(TLibraryPathSet{}))
        .Rebuild(&builder, true);
    // Stands in for the real results view with a bare frame. The close code is what lets the test
    // recognise the frame in the window that opens.
    struct TResultsStudy : test::TNoStudy {
        TContentFrame* MakeSearchResultsView() override {
            auto* frame = new TContentFrame;
            frame->CloseCode = kSearchResultsCloseCode;
            return frame;
        }
    } study;
    {
        // The inner block destroys the form and its windows before the managers they use are freed
        // below.
        TMainForm form(nullptr);
        test::TLayerViews views(form, nullptr, &study);
        form.SetCommandHandler("SearchAction", [&form] { RunSearchCommand(form, nullptr); });
        bool dialogSeen = false;
        // Looks for the modal dialog and tries again every 10 ms until it is there, then fills it
        // in and clicks Search. It is a std::function because it has to pass itself on to the
        // timer, and it is captured by reference, so it must outlive the waiting timers.
        std::function<void()> fill = [&] {
            auto* dialog = qobject_cast<TSearchDlg*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, fill);
                return;
            }
            dialogSeen = true;
            QTest::keyClicks(dialog->QueryEdit(), "love");
            dialog->LibraryFrame()->CheckBook(kKJV);
            QTest::mouseClick(dialog->SearchButton(), Qt::LeftButton);
        };
        QTimer::singleShot(0, fill);
        // Blocks until the click in fill has closed the dialog.
        form.Menus()->Run("SearchAction");
        EXPECT_TRUE(dialogSeen);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // No window yet: the search is still waiting in a posted call, which runs when the WaitFor
        // below turns the event loop.
        EXPECT_EQ(form.WindowManager()->GetWindowCount(), 0);
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return form.WindowManager()->GetWindowCount() == 1; }));
        EXPECT_EQ(form.WindowManager()->GetWindow(0)->Container().Current()->CloseCode,
                  kSearchResultsCloseCode);
        EXPECT_EQ(ResultContainer()->QueryText(), "love");
        ASSERT_EQ(QueryList()->GetCount(), 1);
        EXPECT_EQ(QueryList()->GetItem(0)->Text, "love");
    }
    FreeLibraryManager();
    FreeResultContainer();
    FreeFileManager();
    FreeQueryList(nullptr);
    desktops.Reset();
}

}  // namespace
}  // namespace orinthe
