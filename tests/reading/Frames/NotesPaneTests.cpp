// The notes pane of a book frame over a note manager of the test's own: it opens on the note of
// the current position, follows the moves, saves when it closes and when the frame may close,
// and the frame keeps its editor until the notes are written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include <fstream>
#include <memory>
#include <vector>

#include "foundation/Containers/Registrations.h"
#include "reading/BookReading/Core/BookmarkMarkers.h"
#include "reading/BookReading/Core/NoteManagers.h"
#include "reading/Editing/EditorFrames.h"
#include "reading/Frames/BookContentFrames.h"
#include "reading/ReadingLayers.h"
#include "reading/ReadingTestSupport.h"
#include "readingcore/ReadingFixtures.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "support/FakeShell.h"
#include "support/RegisteredInstances.h"
#include "ui/BrowserView.h"
#include "ui/PostedCalls.h"
#include "support/Waits.h"

namespace orinthe::test {

namespace {

// What the pane asked of its manager.
struct TNotesLog {
    std::vector<int32_t> Shown;
    int32_t Closes = 0;
    int32_t Created = 0;
    std::function<void(bool)> PendingClose;
};

TNotesLog& Log() {
    static TNotesLog log;
    return log;
}

class TLoggingNoteManager : public TNoteManager {
  public:
    TLoggingNoteManager(std::shared_ptr<IBookReader> reader, INoteEditorHost& frame,
                        IDesktopSettings& desktop)
        : TNoteManager(std::move(reader), frame, desktop) {
        ++Log().Created;
    }
    void ShowNotes(int32_t position) override { Log().Shown.push_back(position); }
    void CanClose(std::function<void(bool)> done) override {
        ++Log().Closes;
        Log().PendingClose = std::move(done);
    }
};

// Study tools that record the editors they were asked to prepare.
class TPreparingStudy : public IStudyForReading {
  public:
    void PrepareNoteEditor(TEditorFrame& frame) override { Prepared.push_back(&frame); }
    IAddBookmarkDialog& AddBookmarkDialog() override { return FDialog; }
    TBookmarkManager* Bookmarks() override { return nullptr; }

    std::vector<TEditorFrame*> Prepared;

  private:
    TAcceptingAddBookmarkDialog FDialog;
};

class NotesPaneTest : public ::testing::Test {
  protected:
    test::TRegisteredInstance<THistoryManager> History;
    static void SetUpTestSuite() {
        static const bool registered = [] {
            RegisterNoteManagerClass(
                {"TLoggingNoteManager", [](IBookReader&) { return true; },
                 [](std::shared_ptr<IBookReader> reader, INoteEditorHost& frame,
                    IDesktopSettings& desktop) -> std::unique_ptr<TNoteManager> {
                     return std::make_unique<TLoggingNoteManager>(std::move(reader), frame,
                                                                  desktop);
                 }});
            return true;
        }();
        (void)registered;
    }
    void SetUp() override {
        Log() = {};
        const TBookDesc desc = TallBook();
        Reader = Fixture.Open(desc, "tall");
        std::ofstream(Fixture.Dir.Folder() + "book.css") << kTallBookCss;
        Book = LibraryBookOf(desc, "Tall");
        Frame = std::make_unique<TBookContentFrame>(&Parts);
        Frame->resize(500, 430);
        Frame->show();
        Frame->OnPageFixedUp = [this] { ++FixUps; };
        Params = {"sec=40"};
        Frame->AssignParams(&Params);
        Frame->LoadBook(Book, Reader);
        Frame->AfterShow();
        ASSERT_TRUE(WaitFor([&] { return FixUps > 0 && !Frame->Busy(); }));
    }

    TFakeShell Shell;
    TReadingFixture Fixture;
    std::shared_ptr<IBookReader> Reader;
    TLibraryBookPtr Book;
    TParamLines Params;
    TFakeBookFrameParts Parts;
    std::unique_ptr<TBookContentFrame> Frame;
    int FixUps = 0;
};

}  // namespace

TEST_F(NotesPaneTest, ThePaneShowsTheNotesOfThePositionAndSavesWhenItCloses) {
    Frame->SetNotesVisible(true);
    ASSERT_NE(Frame->NotesEditor(), nullptr);
    EXPECT_TRUE(Frame->IsNotesVisible());
    EXPECT_TRUE(Frame->NotesEditor()->isVisible());
    ASSERT_FALSE(Log().Shown.empty());
    EXPECT_EQ(Log().Shown.back(), Frame->Core().Position);
    Frame->GoToPosition(41);
    ASSERT_TRUE(WaitFor([&] { return !Frame->Busy(); }));
    EXPECT_EQ(Log().Shown.back(), 41);
    Frame->SetNotesVisible(false);
    EXPECT_EQ(Log().Closes, 1);
    EXPECT_FALSE(Frame->NotesEditor()->isVisible());
    // The note icon of a verse opens the pane on its note.
    Frame->ShowNotesAt(40);
    EXPECT_TRUE(Frame->IsNotesVisible());
    EXPECT_EQ(Log().Shown.back(), 40);
}

TEST_F(NotesPaneTest, AClosingFrameKeepsItsEditorUntilTheNotesAreWritten) {
    Frame->SetNotesVisible(true);
    QPointer<TEditorFrame> editor = Frame->NotesEditor();
    const int32_t holds = QuitHolds();
    // Nothing typed: the frame closes at once, writing nothing.
    EXPECT_TRUE(Frame->CanClose());
    EXPECT_EQ(Log().Closes, 0);
    // Notes typed: it refuses until they are written, with one save.
    editor->SetModified(true);
    ASSERT_FALSE(Frame->CanClose());
    EXPECT_FALSE(Frame->CanClose());
    EXPECT_EQ(Log().Closes, 1);
    EXPECT_EQ(QuitHolds(), holds + 1);
    editor->SetModified(false);
    Log().PendingClose(true);
    Log().PendingClose = nullptr;
    EXPECT_EQ(QuitHolds(), holds);
    ASSERT_TRUE(Frame->CanClose());
    EXPECT_EQ(Log().Closes, 1);
    Frame.reset();
    // Going away, the frame asks its manager once more and keeps the editor until it answered.
    EXPECT_EQ(Log().Closes, 2);
    ASSERT_TRUE(editor);
    EXPECT_EQ(QuitHolds(), holds + 1);
    Log().PendingClose(true);
    Log().PendingClose = nullptr;
    ASSERT_TRUE(WaitFor([&] { return editor.isNull(); }));
    EXPECT_EQ(QuitHolds(), holds);
}

// The visible question box, or null.
QMessageBox* OpenQuestionBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// Notes that cannot be written: one question with the reason; No keeps the frame and the notes,
// Yes lets the frame close without them.
TEST_F(NotesPaneTest, NotesThatCannotBeWrittenAreAskedAboutOnce) {
    Frame->SetNotesVisible(true);
    TEditorFrame* editor = Frame->NotesEditor();
    std::vector<std::string> told;
    editor->TellUser = [&](const std::string& m) { told.push_back(m); };
    editor->SetModified(true);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        ASSERT_FALSE(Frame->CanClose());
        ASSERT_TRUE(Log().PendingClose);
        editor->TellUser("No space left on device");
        Log().PendingClose(false);
        Log().PendingClose = nullptr;
        QMessageBox* box = OpenQuestionBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text().toStdString(),
                  "No space left on device\n\nClose without saving these notes?");
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        // Asked again meanwhile, the frame waits for this answer.
        EXPECT_FALSE(Frame->CanClose());
        EXPECT_EQ(Log().PendingClose, nullptr);
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        ASSERT_TRUE(WaitFor([&] { return OpenQuestionBox() == nullptr; }));
        EXPECT_EQ(editor->GetModified(), !yes);
    }
    // The reason went into the question, not a box of its own.
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(Frame->CanClose());
    EXPECT_EQ(Log().Closes, 2);
}

// A window that loads another book keeps the notes its write could not write: the pane's save
// command writes them, and only then comes the new book's manager.
TEST_F(NotesPaneTest, ANewBookWaitsForNotesWhoseWriteFailed) {
    Frame->SetNotesVisible(true);
    TEditorFrame* editor = Frame->NotesEditor();
    editor->SetModified(true);
    ASSERT_EQ(Log().Created, 1);
    Frame->NotesPane()->BookChanged(Reader, false);
    ASSERT_TRUE(Log().PendingClose);
    Log().PendingClose(false);
    Log().PendingClose = nullptr;
    QTest::qWait(50);
    EXPECT_EQ(Log().Created, 1);
    EXPECT_EQ(Frame->NotesEditor(), editor);
    EXPECT_EQ(Frame->NotesPane()->Manager(), nullptr);
    // A close meanwhile saves through the manager that holds the notes.
    EXPECT_FALSE(Frame->CanClose());
    ASSERT_TRUE(Log().PendingClose);
    editor->TellUser("disk full");
    Log().PendingClose(false);
    Log().PendingClose = nullptr;
    QMessageBox* box = OpenQuestionBox();
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::No)->click();
    ASSERT_TRUE(WaitFor([&] { return OpenQuestionBox() == nullptr; }));
    EXPECT_EQ(Log().Created, 1);
    // Ctrl+S retries; written, the new book's manager comes.
    editor->FileSaveExecute();
    ASSERT_TRUE(Log().PendingClose);
    editor->SetModified(false);
    Log().PendingClose(true);
    Log().PendingClose = nullptr;
    ASSERT_TRUE(WaitFor([&] { return Log().Created == 2; }));
    EXPECT_NE(Frame->NotesPane()->Manager(), nullptr);
}

// A click into an inactive window's notes pane makes the window active, and the keys typed next
// land in the pane; activated from outside, the frame gives its page the focus.
TEST_F(NotesPaneTest, AClickIntoTheNotesPaneOfAnInactiveFrameKeepsTheKeys) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* outside = new QLineEdit(&window);
    layout->addWidget(outside);
    Frame->setParent(&window);
    const auto unparent = qScopeGuard([this] {
        if (Frame) Frame->setParent(nullptr);
    });
    layout->addWidget(Frame.get());
    window.resize(600, 500);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(orinthe::test::WaitActive(&window));
    Frame->SetNotesVisible(true);
    TEditorFrame& editor = *Frame->NotesEditor();
    bool ready = false;
    editor.WhenReady([&](bool) { ready = true; });
    ASSERT_TRUE(WaitFor([&] { return ready; }));
    Frame->SetActive(false);
    outside->setFocus();
    // The click puts the caret into the pane's page first; the window manager then activates
    // the frame.
    editor.Editor().FocusPage();
    Evaluate(editor.Editor(), "document.body.focus(), 1");
    ASSERT_TRUE(WaitFor([&] { return editor.isAncestorOf(QApplication::focusWidget()); }));
    Frame->SetActive(true);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(editor.isAncestorOf(focus));
    QTest::keyClicks(focus, "typed here");
    ASSERT_TRUE(WaitFor([&] {
        return Evaluate(editor.Editor(), "document.body.innerText").toString().contains(
            "typed here");
    }));
    // From outside the frame the page takes the focus.
    Frame->SetActive(false);
    outside->setFocus();
    ASSERT_TRUE(WaitFor([&] { return outside->hasFocus(); }));
    Frame->SetActive(true);
    EXPECT_TRUE(WaitFor([&] {
        QWidget* now = QApplication::focusWidget();
        return now && !editor.isAncestorOf(now) && Frame->isAncestorOf(now);
    }));
}

TEST_F(NotesPaneTest, ALinkInANoteIsFollowedByTheFrame) {
    std::vector<std::string> followed;
    Frame->OnFollowLink = [&](TContentFrame*, const std::string& link) { followed.push_back(link); };
    Frame->SetNotesVisible(true);
    TEditorFrame& editor = *Frame->NotesEditor();
    editor.LoadHTML("<p><a id=l href='http://library.orinthe.invalid/verse.asp?ref=Jn+3%3a16'>"
                    "John 3:16</a></p>");
    bool ready = false;
    editor.WhenReady([&](bool) { ready = true; });
    ASSERT_TRUE(WaitFor([&] { return ready; }));
    Evaluate(editor.Editor(), "document.getElementById('l').click(), 1");
    ASSERT_TRUE(WaitFor([&] { return !followed.empty(); }));
    EXPECT_EQ(followed[0], "http://library.orinthe.invalid/verse.asp?ref=Jn+3%3a16");
}

// The study tools the reading layer was connected to make the new editor a note page, once.
TEST_F(NotesPaneTest, TheConnectedStudyToolsPrepareTheNewEditorOnce) {
    TPreparingStudy study;
    Parts.StudyPart = &study;
    Frame->SetNotesVisible(true);
    Frame->SetNotesVisible(false);
    Frame->SetNotesVisible(true);
    ASSERT_NE(Frame->NotesEditor(), nullptr);
    EXPECT_EQ(study.Prepared, std::vector<TEditorFrame*>{Frame->NotesEditor()});
}

}  // namespace orinthe::test
