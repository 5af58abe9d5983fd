/*
 * Drives a dialog's OK and Cancel row with real key presses and clicks and records what comes out.
 * For each case a fresh dialog gets its row from MakeOKCancelButtons; the box's accepted signal
 * and the dialog's finished signal then write to two locals, which are compared with the case's
 * expected values. OK only announces the answer and leaves the dialog open, while Cancel and
 * Escape close it as rejected.
 */
#include "ui/DialogButtons.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include "support/Waits.h"

namespace orinthe {
namespace {

TEST(DialogButtons, OKIsTheDefaultAndTheDialogsAnswerCancelRejects) {
    struct {
        const char* Name;
        std::function<void(QDialog&, const TOKCancelButtons&)> Act;
        bool OKAnswered;
        int Result;  // -1: still open
    } cases[] = {
        {"Return", [](QDialog& d, const TOKCancelButtons&) { QTest::keyClick(&d, Qt::Key_Return); },
         true, -1},
        {"a click on OK",
         [](QDialog&, const TOKCancelButtons& b) { QTest::mouseClick(b.OK, Qt::LeftButton); }, true,
         -1},
        {"Escape", [](QDialog& d, const TOKCancelButtons&) { QTest::keyClick(&d, Qt::Key_Escape); },
         false, QDialog::Rejected},
        {"a click on Cancel",
         [](QDialog&, const TOKCancelButtons& b) { QTest::mouseClick(b.Cancel, Qt::LeftButton); },
         false, QDialog::Rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QDialog dialog;
        const TOKCancelButtons buttons = MakeOKCancelButtons(dialog);
        (new QVBoxLayout(&dialog))->addWidget(buttons.Box);
        bool okAnswered = false;
        // QDialog::Rejected is 0, so starting from -1 tells a dialog that is still open from one
        // that was cancelled.
        int result = -1;
        QObject::connect(buttons.Box, &QDialogButtonBox::accepted, [&] { okAnswered = true; });
        QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
        // open() returns at once, where exec() would block here before the case could act.
        dialog.open();
        ASSERT_TRUE(orinthe::test::WaitExposed(&dialog));
        // Found as the hand-made rows were: by name and by caption.
        EXPECT_EQ(dialog.findChild<QPushButton*>("OKButton"), buttons.OK);
        EXPECT_EQ(dialog.findChild<QPushButton*>("CancelButton"), buttons.Cancel);
        EXPECT_EQ(buttons.OK->text(), "OK");
        EXPECT_EQ(buttons.Cancel->text(), "Cancel");
        EXPECT_TRUE(buttons.OK->isDefault());
        EXPECT_FALSE(buttons.Cancel->isDefault());
        c.Act(dialog, buttons);
        EXPECT_EQ(okAnswered, c.OKAnswered);
        EXPECT_EQ(result, c.Result);
    }
}

}  // namespace
}  // namespace orinthe
