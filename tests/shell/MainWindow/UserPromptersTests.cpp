/*
 * Drives real message boxes and checks how they open, wait, answer and go away. Ask and
 * ShowMessage hold their caller until the box is done, while OpenMessage and OpenQuestion return
 * at once. The tests take the user's part by clicking a button, rejecting the box or deleting its
 * owner window, and they wait with the event loop running, since queued messages, timers and a
 * worker's question are handled there.
 */
#include "shell/MainWindow/UserPrompters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <optional>
#include <thread>
#include "support/Waits.h"

namespace orinthe {
namespace {

// Finds the box through Qt's list of top-level widgets, so it also works while the prompter is
// blocked in a call. Gives null when no message box is visible.
QMessageBox* OpenBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

TEST(MessageBoxPrompter, AWorkersQuestionOpensOnTheGuiThreadWhichKeepsRunning) {
    TMessageBoxPrompter prompter;
    // Starts at -1 so that the wait below can tell when the worker has stored its answer.
    std::atomic<int> answer{-1};
    std::thread worker([&] {
        answer = static_cast<int>(prompter.Ask(TPromptKind::pkConfirmation, "Go on?",
                                               TPromptButtons::pbYesNo, TPromptAnswer::paNo));
    });
    QMessageBox* box = nullptr;
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return (box = OpenBox()) != nullptr; }));
    if (box) {
        EXPECT_EQ(box->text(), "Go on?");
        box->button(QMessageBox::Yes)->click();
    }
    // The answer is awaited before the join: join blocks the GUI thread, and the worker could not
    // finish if its question still needed that thread.
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return answer != -1; }));
    worker.join();
    EXPECT_EQ(answer, static_cast<int>(TPromptAnswer::paYes));
    QTest::qWait(0);
}

TEST(MessageBoxPrompter, AWindowFreedWhileItsBoxWaitsFreesTheBoxOnce) {
    TMessageBoxPrompter prompter;
    auto* owner = new QWidget;
    owner->show();
    prompter.SetOwner(owner);
    // A QPointer turns null when its object is destroyed, which makes the end of the box visible
    // here.
    QPointer<QMessageBox> seen;
    // Queued before ShowMessage, so it fires in the loop that call waits in, with the box already
    // open.
    QTimer::singleShot(0, [&] {
        seen = OpenBox();
        delete owner;  // as a window closed by a timer while the box waits
    });
    prompter.ShowMessage(TPromptKind::pkError, "The <i>file</i> is gone");
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return seen.isNull(); }));
}

TEST(MessageBoxPrompter, MessagesThatDoNotWaitOpenOneAtATimeAsPlainText) {
    TMessageBoxPrompter prompter;
    prompter.OpenMessage(TPromptKind::pkInformation, "<b>first</b>");
    prompter.OpenMessage(TPromptKind::pkError, "second");
    EXPECT_EQ(prompter.OpenBox(), nullptr) << "nothing opens inside the caller";
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return prompter.OpenBox() != nullptr; }));
    QMessageBox* first = prompter.OpenBox();
    EXPECT_EQ(first->text(), "<b>first</b>");
    EXPECT_EQ(first->textFormat(), Qt::PlainText);
    // Gives the second message time to open; the same pointer afterwards shows that it waits for
    // the first to be closed.
    QTest::qWait(50);
    EXPECT_EQ(prompter.OpenBox(), first);
    first->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(orinthe::test::WaitFor(
        [&] { return prompter.OpenBox() && prompter.OpenBox()->text() == "second"; }));
    prompter.OpenBox()->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return prompter.OpenBox() == nullptr; }));
}

// A question that does not wait: the caller goes on with the box open, and the answer comes
// from the button pressed, or the default for a box closed without one.
TEST(MessageBoxPrompter, AnOpenQuestionReturnsAtOnceAndAnswersFromTheBox) {
    struct TCase {
        const char* Name;
        QMessageBox::StandardButton Button;  // NoButton: the box is closed
        TPromptAnswer Expected;
    };
    const TCase cases[] = {
        {"OK", QMessageBox::Ok, TPromptAnswer::paOK},
        {"Cancel", QMessageBox::Cancel, TPromptAnswer::paCancel},
        {"closed", QMessageBox::NoButton, TPromptAnswer::paCancel},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMessageBoxPrompter prompter;
        std::optional<TPromptAnswer> answer;
        bool loopRan = false;
        // Fires only in a loop run inside the call, and ends the box that loop would wait on.
        QTimer::singleShot(0, [&] {
            loopRan = true;
            if (QMessageBox* open = OpenBox()) open->reject();
        });
        prompter.OpenQuestion(TPromptKind::pkConfirmation, "Make it writable?",
                              TPromptButtons::pbOKCancel, TPromptAnswer::paCancel,
                              [&](TPromptAnswer a) { answer = a; });
        // Still false because no events have been handled since the timer was set, so the call ran
        // no loop of its own.
        EXPECT_FALSE(loopRan);
        EXPECT_FALSE(answer.has_value());
        QMessageBox* box = OpenBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Make it writable?");
        if (c.Button == QMessageBox::NoButton)
            box->reject();
        else
            box->button(c.Button)->click();
        // No event loop turn lies between the click or reject and this check, so the callback has
        // to run inside that call.
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.Expected);
        // Lets the pending zero timer fire while loopRan, which it captures by reference, still
        // exists; left over, it could also reject the box of the next case.
        QTest::qWait(0);
    }
}

}  // namespace
}  // namespace orinthe
