// The notes pane of a book frame over a note manager of the test's own: it opens on the note of
// the current position, follows the moves, saves when it closes and when the frame may close,
// and the frame keeps its editor until the notes are written.
#include <gtest/gtest.h>

#include <QTest>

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

namespace orinthe::test {

namespace {

// What the pane asked of its manager.
struct TNotesLog {
    std::vector<int32_t> Shown;
    int32_t Closes = 0;
    std::function<void(bool)> PendingClose;
};

TNotesLog& Log() {
    static TNotesLog log;
    return log;
}

class TLoggingNoteManager : public TNoteManager {
  public:
    using TNoteManager::TNoteManager;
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
        Book = std::make_shared<TLibraryBook>();
        Book->PubNum = desc.Pub;
        Book->BookNum = desc.Book;
        Book->BookType = desc.BookType;
        Book->Title = "Tall";
        Frame = std::make_unique<TBookContentFrame>();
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
    ASSERT_TRUE(Frame->CanClose());
    EXPECT_EQ(Log().Closes, 1);
    EXPECT_EQ(QuitHolds(), holds + 1);
    Log().PendingClose(true);
    Log().PendingClose = nullptr;
    EXPECT_EQ(QuitHolds(), holds);
    Frame.reset();
    // Going away, the frame saves once more and keeps the editor until that is done.
    EXPECT_EQ(Log().Closes, 2);
    ASSERT_TRUE(editor);
    EXPECT_EQ(QuitHolds(), holds + 1);
    Log().PendingClose(true);
    Log().PendingClose = nullptr;
    ASSERT_TRUE(WaitFor([&] { return editor.isNull(); }));
    EXPECT_EQ(QuitHolds(), holds);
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
    TRegistered<TStudyConnection> connection;
    connection.Emplace(study);
    Frame->SetNotesVisible(true);
    Frame->SetNotesVisible(false);
    Frame->SetNotesVisible(true);
    ASSERT_NE(Frame->NotesEditor(), nullptr);
    EXPECT_EQ(study.Prepared, std::vector<TEditorFrame*>{Frame->NotesEditor()});
}

}  // namespace orinthe::test
