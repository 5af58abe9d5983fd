/*
 * Plays both sides of TQtUpdatePrompts: a std::async worker asks and blocks, while the test, on
 * the GUI thread, finds the real dialog and clicks the button that lets the worker go on.
 */
#include "maintenance/Updates/UpdatePrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <future>

#include "foundation/Containers/GlobalTypes.h"
#include "support/TempDir.h"
#include "support/TopLevels.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

using test::OpenTopLevel;

TEST(UpdatePrompts, TheWorkerWaitsForTheWhatsNewAnswer) {
    test::TTempDir dir;
    const std::string page = dir.Write("updates.html", "<p>new</p>");
    TQtUpdatePrompts prompts;
    struct TCase {
        bool yes;
    } cases[] = {{true}, {false}};
    // The same prompts object is asked twice, so a finished question must not disturb the next
    // one.
    for (const auto& c : cases) {
        auto answer = std::async(std::launch::async, [&] { return prompts.ShowWhatsNew(page); });
        TWhatsNewDialog* dialog = OpenTopLevel<TWhatsNewDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Orinthe Update Available");
        EXPECT_EQ(dialog->YesButton()->text(), "Yes, begin downloading");
        EXPECT_TRUE(dialog->YesButton()->isDefault());
        EXPECT_EQ(dialog->NoButton()->text(), "No, skip it.");
        QTest::mouseClick(c.yes ? dialog->YesButton() : dialog->NoButton(), Qt::LeftButton);
        // Polls instead of calling get(), because the answer may still need this thread's event
        // loop to reach the worker.
        ASSERT_TRUE(orinthe::test::WaitFor(
            [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        EXPECT_EQ(answer.get(), c.yes);
    }
}

TEST(UpdatePrompts, MessagesWaitForOkAndTheGuiThreadMayNotAsk) {
    TQtUpdatePrompts prompts;
    auto shown = std::async(std::launch::async, [&] { prompts.ShowMessage("Updrell failed"); });
    QMessageBox* box = OpenTopLevel<QMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Updrell failed");
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(orinthe::test::WaitFor(
        [&] { return shown.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    shown.get();
    // A prompt blocks its caller until the GUI thread has shown it and got an answer. Asked on the
    // GUI thread it would wait for itself, so it throws instead.
    EXPECT_THROW(prompts.ShowMessage("from the GUI thread"), EInternalException);
}

}  // namespace
}  // namespace orinthe
