#include "shell/MainWindow/UserPrompters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <thread>

namespace orinthe {
namespace {

QMessageBox* OpenBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

TEST(MessageBoxPrompter, AWorkersQuestionOpensOnTheGuiThreadWhichKeepsRunning) {
    TMessageBoxPrompter prompter;
    std::atomic<int> answer{-1};
    std::thread worker([&] {
        answer = static_cast<int>(prompter.Ask(TPromptKind::pkConfirmation, "Go on?",
                                               TPromptButtons::pbYesNo, TPromptAnswer::paNo));
    });
    QMessageBox* box = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (box = OpenBox()) != nullptr; }, 20000));
    if (box) {
        EXPECT_EQ(box->text(), "Go on?");
        box->button(QMessageBox::Yes)->click();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer != -1; }, 20000));
    worker.join();
    EXPECT_EQ(answer, static_cast<int>(TPromptAnswer::paYes));
    QTest::qWait(0);
}

}  // namespace
}  // namespace orinthe
