// Quitting while a note save asks the user: the program waits for the answer however long it
// takes, past the time limit of the writes under way, and quits once the file is written; notes
// that cannot be written (a full disk) keep their window and the program until the user lets
// them go. A quit ends this process's application for good, so these tests have a program of
// their own, and each test quits once (ctest runs each test in a process of its own).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/resource.h>

#include <cerrno>
#include <set>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Library/LibraryBooks.h"
#include "engine/UserPrompts.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Scripture/BibleUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "platform/Files.h"
#include "platform/WriteFailures.h"
#include "reading/BookReading/Core/BookmarkMarkers.h"
#include "reading/BookReading/Core/NoteManagers.h"
#include "reading/Editing/EditorFrames.h"
#include "reading/Frames/BookContentFrames.h"
#include "reading/Frames/Core/NotesPanes.h"
#include "reading/ReadingLayers.h"
#include "reading/ReadingTestSupport.h"
#include "readingcore/ReadingFixtures.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/MainWindow/UserPrompters.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowManagers.h"
#include "shellcore/ShellCoreFixtures.h"
#include "study/Notes/Core/BibleNoteManagers.h"
#include "study/Notes/Core/NoteEditors.h"
#include "study/Notes/Core/NoteUtils.h"
#include "study/Notes/NotePages.h"
#include "support/FileSizeLimits.h"
#include "support/NoteStudies.h"
#include "support/RegisteredInstances.h"
#include "support/TempDir.h"
#include "support/TopLevels.h"
#include "ui/BrowserView.h"
#include "ui/PostedCalls.h"
#include "ui/ViewScripts.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

TEST(QuitTest, ANoteSavesQuestionOutlastsTheQuitLimitAndTheQuitWaitsForItsAnswer) {
    test::TTempDir dir;
    const std::string file = dir.Folder() + "bible.html";
    platform::WriteFileAtomic(
        file, platform::ReadWholeFile(std::string(ORINTHE_SOURCE_DATA_DIR) + kNoteTemplateFile));
    ASSERT_TRUE(platform::SetReadOnlyFlag(file, true));

    // The main window with a book's notes pane, a note typed.
    QWidget window;
    auto* frame = new TEditorFrame(&window);
    (new QVBoxLayout(&window))->addWidget(frame);
    window.resize(600, 400);
    window.show();
    PrepareNoteEditorFrame(*frame);
    TNoteEditor notes(*frame, file);
    bool ready = false;
    notes.WaitUntilReady([&](bool) { ready = true; });
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return ready; }, test::kPageWaitMs));
    const uint32_t key = MakeVerseRef(43, 3, 16);
    notes.ShowNote(key);
    test::EvalInView(frame->Editor(),
                     QString("var t = document.getElementById('notetext%1'); t.focus();"
                             "document.execCommand('insertText', false, 'kept at exit')")
                         .arg(key));
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return frame->GetModified(); }, test::kPageWaitMs));

    // Closing the main window: the pane saves under a hold, the window goes, the program quits
    // once the holds are gone.
    auto hold = std::make_shared<TQuitHold>();
    bool closed = false;
    notes.CanClose([&](bool) {
        closed = true;
        hold.reset();
    });
    window.hide();
    QuitWhenReleased();

    // The user answers long after the limit.
    bool openPastTheLimit = false, answered = false, quitBeforeTheAnswer = false;
    QTimer::singleShot(kQuitHoldMs + 1500, [&] {
        QMessageBox* box = test::OpenTopLevel<QMessageBox>();
        openPastTheLimit = box != nullptr;
        answered = true;
        if (box) box->button(QMessageBox::Ok)->click();
    });
    // A quit that never comes fails the test instead of hanging it.
    bool stuck = false;
    QTimer::singleShot(kQuitHoldMs + 30000, [&] {
        stuck = true;
        QApplication::exit(1);
    });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit,
                     [&] { quitBeforeTheAnswer = !answered; });
    QApplication::exec();

    EXPECT_FALSE(stuck);
    EXPECT_TRUE(openPastTheLimit);
    EXPECT_FALSE(quitBeforeTheAnswer);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(platform::IsReadOnly(file));
    const std::string saved = platform::ReadWholeFile(file);
    EXPECT_NE(saved.find("kept at exit"), std::string::npos) << saved;
}

// Exit on a full disk: the desktop's files cannot be written. One box says so, through the
// program's own message boxes; the program quits only once it is answered, and leaves no crash
// report behind.
TEST(QuitTest, AFullDiskAtExitShowsOneBoxThatTheQuitWaitsForAndNoCrashReport) {
    test::TUserFolderFixture user;
    TRegistered<TDesktopSwitch> desktops;
    desktops.Emplace().LoadLast();
    test::TRegisteredInstance<THistoryManager> history;
    TMessageBoxPrompter prompter;
    TScopedUserPrompter scope{prompter};
    TMainForm form{nullptr};
    prompter.SetOwner(&form);
    form.resize(900, 700);
    form.show();
    ASSERT_TRUE(orinthe::test::WaitExposed(&form));
    const platform::TScopedWriteFailure full(user.User, ENOSPC);

    std::set<QMessageBox*> seen;
    std::string text;
    bool answered = false, quitBeforeTheAnswer = false, stuck = false;
    int mostAtOnce = 0;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        int open = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                ++open;
                if (seen.insert(box).second) {
                    text += box->text().toStdString() + "\n";
                    // Read by the user a while later.
                    QTimer::singleShot(1500, box, [&answered, box] {
                        answered = true;
                        box->button(QMessageBox::Ok)->click();
                    });
                }
            }
        mostAtOnce = std::max(mostAtOnce, open);
    });
    reader.start(20);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit,
                     [&] { quitBeforeTheAnswer = !answered; });
    QTimer::singleShot(0, [&] { form.close(); });
    QTimer::singleShot(30000, [&] {
        stuck = true;
        QApplication::exit(1);
    });
    QApplication::exec();

    EXPECT_FALSE(stuck);
    EXPECT_FALSE(quitBeforeTheAnswer) << "the program ended under its box";
    EXPECT_EQ(seen.size(), 1u) << text;
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
    EXPECT_NE(text.find("options.ini"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(GetLogFileName(kCrashReportFileName)));
}

QMessageBox* ShownBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

bool Wait(const std::function<bool()>& condition) {
    return orinthe::test::WaitFor(condition, test::kPageWaitMs);
}

// A Bible window of the main window, its notes pane showing a note typed at John 3:16.
class NotedBibleWindowTest : public ::testing::Test {
  protected:
    NotedBibleWindowTest() {
        desktops.Emplace().LoadLast();
        RegisterNoteManagerClass(TBibleNoteManager::Class());
        parts.StudyPart = &study;
        file = CurrentDesktop()->GetFolder() + "bible.html";
        std::filesystem::create_directories(CurrentDesktop()->GetFolder());
        before = platform::ReadWholeFile(std::string(ORINTHE_SOURCE_DATA_DIR) + kNoteTemplateFile);
        // The note file as the program would have made it, before the note.
        platform::WriteFileAtomic(file, before);
    }

    void OpenWindowWithANote(const std::string& note) {
        const TBookDesc desc = test::JohnBible(7);
        auto reader = books.Open(desc, "john");
        auto book = test::LibraryBookOf(desc, "John");
        form.resize(900, 700);
        form.show();
        frame = new TBookContentFrame(&parts);
        int fixUps = 0;
        frame->OnPageFixedUp = [&] { ++fixUps; };
        TParamLines params = {"sec=16"};
        frame->AssignParams(&params);
        frame->LoadBook(book, reader);
        window = form.WindowManager()->OpenWindow(frame);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Wait([&] { return fixUps > 0 && !frame->Busy(); }));
        frame->OnPageFixedUp = nullptr;
        frame->SetNotesVisible(true);
        editor = frame->NotesEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(Wait([&] {
            return test::EvalInView(editor->Editor(), "!!document.querySelector('.notetext')")
                .toBool();
        }));
        test::EvalInView(editor->Editor(),
                         QString("var t = document.querySelector('.notetext'); t.focus();"
                                 "document.execCommand('insertText', false, '%1')")
                             .arg(QString::fromStdString(note)));
        ASSERT_TRUE(Wait([&] { return editor->GetModified(); }));
    }

    // The notes page's process is busy for that long: it hands nothing over meanwhile.
    void HoldThePage(int ms) {
        editor->Editor().page()->runJavaScript(
            QString("var until = Date.now() + %1; while (Date.now() < until) {}").arg(ms),
            QWebEngineScript::ApplicationWorld);
    }
    static std::string BusyText() {
        QWidget* busy = BusyDialog();
        std::string text;
        if (busy)
            for (const QLabel* label : busy->findChildren<QLabel*>())
                text += label->text().toStdString() + "\n";
        return text;
    }
    // The question about a page that did not hand the notes over in time, once it is asked.
    static QMessageBox* LateQuestion() {
        QMessageBox* box = nullptr;
        if (!orinthe::test::WaitFor([&] { return (box = ShownBox()) != nullptr; },
                             kNotesSaveWaitMs + test::kPageWaitMs))
            return nullptr;
        return box;
    }

    test::TUserFolderFixture user;
    TRegistered<TDesktopSwitch> desktops;
    test::TRegisteredInstance<THistoryManager> history;
    TRecordingPrompter prompter;
    TScopedUserPrompter scope{prompter};
    test::TNoteStudy study;
    test::TFakeBookFrameParts parts;
    test::TReadingFixture books;
    std::string file;
    std::string before;
    TMainForm form{nullptr};
    TBookContentFrame* frame = nullptr;
    QPointer<TFrameWindow> window;
    TEditorFrame* editor = nullptr;
};

// A note typed on a full disk: a window close and Exit ask, and No keeps window, program and
// note, also long after the quit's time limit; Yes at Exit quits without it.
TEST_F(NotedBibleWindowTest,
       NotesThatCannotBeWrittenKeepTheWindowAndTheProgramUntilTheUserLetsThemGo) {
    ASSERT_NO_FATAL_FAILURE(OpenWindowWithANote("kept on a full disk"));

    test::TFileSizeLimit full(64);
    // A window close: the question, No keeps the window and the note.
    window->CloseButton(false);
    QMessageBox* box = test::OpenTopLevel<QMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->text().toStdString().find("Close without saving these notes?"),
              std::string::npos);
    EXPECT_NE(box->text().toStdString().find("bible.html"), std::string::npos)
        << box->text().toStdString();
    box->button(QMessageBox::No)->click();
    ASSERT_TRUE(Wait([&] { return ShownBox() == nullptr; }));
    QTest::qWait(100);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(editor->GetModified());
    EXPECT_EQ(platform::ReadWholeFile(file), before);

    // Exit: the question stays past the quit's time limit, and No keeps the program.
    EXPECT_FALSE(form.close());
    box = test::OpenTopLevel<QMessageBox>();
    ASSERT_NE(box, nullptr);
    QTest::qWait(kQuitHoldMs + 1500);
    ASSERT_EQ(ShownBox(), box);
    box->button(QMessageBox::No)->click();
    ASSERT_TRUE(Wait([&] { return ShownBox() == nullptr; }));
    QTest::qWait(100);
    EXPECT_TRUE(form.isVisible());
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(editor->GetModified());

    // Exit again, and Yes: the program quits without the note.
    bool quit = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quit = true; });
    bool stuck = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QMessageBox* last = ShownBox()) {
            answer.stop();
            last->button(QMessageBox::Yes)->click();
        }
    });
    QTimer::singleShot(0, [&] {
        form.close();
        answer.start(50);
    });
    QTimer::singleShot(kQuitHoldMs + 30000, [&] {
        stuck = true;
        QApplication::exit(1);
    });
    QApplication::exec();
    EXPECT_FALSE(stuck);
    EXPECT_TRUE(quit);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(platform::ReadWholeFile(file), before);
}

// A read-only note file at a window close: the question waits for the user past the save timer,
// and OK writes the note and closes the window.
TEST_F(NotedBibleWindowTest, AReadOnlyQuestionAtAWindowCloseOutlastsTheSaveTimer) {
    ASSERT_NO_FATAL_FAILURE(OpenWindowWithANote("kept past the timer"));
    ASSERT_TRUE(platform::SetReadOnlyFlag(file, true));
    window->CloseButton(false);
    QMessageBox* box = test::OpenTopLevel<QMessageBox>();
    ASSERT_NE(box, nullptr);
    QTest::qWait(kNotesSaveWaitMs + 1500);
    ASSERT_EQ(ShownBox(), box);
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(platform::ReadWholeFile(file), before);
    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(Wait([&] { return window.isNull(); }));
    EXPECT_FALSE(platform::IsReadOnly(file));
    const std::string saved = platform::ReadWholeFile(file);
    EXPECT_NE(saved.find("kept past the timer"), std::string::npos) << saved;
}

// A notes page that hands its notes over only after the save timer: the close shows how far it
// is, asks naming the reason, and the notes arriving late are written and close the window
// without an answer.
TEST_F(NotedBibleWindowTest, ALateNotesPageIsAskedAboutByNameAndItsNotesStillCloseTheWindow) {
    ASSERT_NO_FATAL_FAILURE(OpenWindowWithANote("written late"));
    HoldThePage(kNotesSaveWaitMs + 4000);
    window->CloseButton(false);
    ASSERT_TRUE(Wait([&] { return BusyText().find("Saving your notes (") != std::string::npos; }))
        << BusyText();
    QMessageBox* box = LateQuestion();
    ASSERT_NE(box, nullptr);
    const std::string text = box->text().toStdString();
    EXPECT_NE(text.find("did not hand your notes over within 30 seconds"), std::string::npos) << text;
    EXPECT_NE(text.find(kCloseWithoutNotesQuestion), std::string::npos) << text;
    EXPECT_EQ(BusyDialog(), nullptr);
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return window.isNull(); }, 4000 + test::kPageWaitMs));
    EXPECT_EQ(ShownBox(), nullptr);
    const std::string saved = platform::ReadWholeFile(file);
    EXPECT_NE(saved.find("written late"), std::string::npos) << saved;
}

// Yes to that question at Exit lets the notes go: the program quits, and what the page hands
// over meanwhile is not written.
TEST_F(NotedBibleWindowTest, YesToALateNotesPageAtExitWritesNothingItHandsOverAfterwards) {
    ASSERT_NO_FATAL_FAILURE(OpenWindowWithANote("let go"));
    HoldThePage(kNotesSaveWaitMs + 4000);
    bool quit = false, asked = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quit = true; });
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QMessageBox* box = ShownBox()) {
            answer.stop();
            asked = box->text().contains("did not hand your notes over");
            box->button(QMessageBox::Yes)->click();
        }
    });
    QTimer::singleShot(0, [&] {
        form.close();
        answer.start(50);
    });
    bool stuck = false;
    QTimer::singleShot(kNotesSaveWaitMs + 30000, [&] {
        stuck = true;
        QApplication::exit(1);
    });
    QApplication::exec();
    EXPECT_FALSE(stuck);
    EXPECT_TRUE(quit);
    EXPECT_TRUE(asked);
    EXPECT_EQ(platform::ReadWholeFile(file), before);
}

}  // namespace
}  // namespace orinthe
