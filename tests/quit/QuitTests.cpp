// Quitting while a note save asks the user: the program waits for the answer however long it
// takes, past the time limit of the writes under way, and quits once the file is written. A quit
// ends this process's application for good, so these tests have a program of their own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <string>

#include "foundation/Scripture/BibleUtils.h"
#include "platform/Files.h"
#include "reading/Editing/EditorFrames.h"
#include "study/Notes/Core/NoteEditors.h"
#include "study/Notes/Core/NoteUtils.h"
#include "study/Notes/NotePages.h"
#include "support/TempDir.h"
#include "support/TopLevels.h"
#include "ui/PostedCalls.h"
#include "ui/ViewScripts.h"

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready; }, test::kPageWaitMs));
    const uint32_t key = MakeVerseRef(43, 3, 16);
    notes.ShowNote(key);
    test::EvalInView(frame->Editor(),
                     QString("var t = document.getElementById('notetext%1'); t.focus();"
                             "document.execCommand('insertText', false, 'kept at exit')")
                         .arg(key));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetModified(); }, test::kPageWaitMs));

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
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] {
        quitBeforeTheAnswer = !answered;
    });
    QApplication::exec();

    EXPECT_FALSE(stuck);
    EXPECT_TRUE(openPastTheLimit);
    EXPECT_FALSE(quitBeforeTheAnswer);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(platform::IsReadOnly(file));
    const std::string saved = platform::ReadWholeFile(file);
    EXPECT_NE(saved.find("kept at exit"), std::string::npos) << saved;
}

}  // namespace
}  // namespace orinthe
