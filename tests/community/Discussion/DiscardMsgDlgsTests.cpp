/*
 * Asks the discard question three times over one editor and checks that OK answers true, while
 * Cancel and closing the box answer false, once each.
 */
#include "community/Discussion/DiscardMsgDlgs.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <vector>

namespace orinthe {
namespace {

TEST(DiscardMsgDlgTest, AnswersOnceByButtonOrClose) {
    QWidget editor;
    editor.show();
    std::vector<bool> answers;
    const auto record = [&](bool discard) { answers.push_back(discard); };
    QPointer<TDiscardMsgDlg> box = DiscardMessageText(&editor, record);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle().toStdString(), DiscardMsgCaption);
    box->OKButton()->click();
    box = DiscardMessageText(&editor, record);
    box->CancelButton()->click();
    box = DiscardMessageText(&editor, record);
    box->close();
    // One turn of the event loop lets the closed box be deleted, which empties the guarded
    // pointer.
    QTest::qWait(0);
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(box);
}

}  // namespace
}  // namespace orinthe
