/*
 * Runs the properties dialog once with Return and once with Escape, checking its first state, an
 * edit and the result each key gives. Each pass makes its own owner and dialog, so nothing carries
 * over to the next key.
 */
#include "community/Documents/MetaDataDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include "support/Waits.h"

namespace orinthe {
namespace {

TEST(MetaDataDlg, EnterAcceptsEscapeCancels) {
    for (const auto key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        QWidget owner;
        owner.resize(600, 400);
        owner.show();
        auto* dialog = new TfrmMetaDlg(&owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<TfrmMetaDlg> alive(dialog);
        dialog->SetTexts("John Smith", "Advent");
        // -1 is neither Accepted (1) nor Rejected (0), so a finished signal that never came fails
        // the check below.
        int result = -1;
        QObject::connect(dialog, &QDialog::finished, [&result](int r) { result = r; });
        dialog->open();
        ASSERT_TRUE(orinthe::test::WaitExposed(dialog));
        EXPECT_EQ(dialog->size(), QSize(290, 143));
        EXPECT_EQ(QApplication::focusWidget(), dialog->leAuthor());
        EXPECT_TRUE(dialog->OKButton()->isDefault());
        // End drops a selection that focus may have made, so the typing appends.
        QTest::keyClick(dialog->leAuthor(), Qt::Key_End);
        QTest::keyClicks(dialog->leAuthor(), " Jr");
        EXPECT_EQ(dialog->Author(), "John Smith Jr");
        EXPECT_EQ(dialog->Title(), "Advent");
        if (const QByteArray folder = qgetenv("ORINTHE_SHOT_DIR"); !folder.isEmpty())
            dialog->grab().save(QString::fromUtf8(folder) + "/g3-properties.png");
        QTest::keyClick(dialog->leAuthor(), key);
        EXPECT_EQ(result, key == Qt::Key_Return ? QDialog::Accepted : QDialog::Rejected);
        // Closing deletes through a deferred event, which must be delivered before the pointer is
        // checked.
        QTest::qWait(0);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
    }
}

}  // namespace
}  // namespace orinthe
