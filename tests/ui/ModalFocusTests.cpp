#include "ui/ModalFocus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include "support/Waits.h"

namespace orinthe {
namespace {

// Runs xdotool with the arguments while the events it makes are handled, as they come.
bool XDoTool(const QStringList& arguments) {
    QProcess tool;
    tool.start("xdotool", arguments);
    return orinthe::test::WaitFor([&] { return tool.state() == QProcess::NotRunning; }) &&
           tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Under openbox (the test run under Xvfb with it): a list whose click opens a modal prompt, as
// the library pane's book does, double clicked for real. The second click makes the window
// manager focus the list's window; the keys must still reach the prompt, so Escape closes it.
TEST(ModalFocus, APromptOpenedByTheFirstClickOfADoubleClickKeepsTheKeys) {
    if (QGuiApplication::platformName() != "xcb" ||
        QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "not on an X server with xdotool";
    struct TInstalled {
        TInstalled() { InstallModalFocus(true); }
        ~TInstalled() { InstallModalFocus(false); }
    } installed;
    QWidget main;
    main.setWindowTitle("Library");
    auto* list = new QListWidget(&main);
    list->addItem("A book that is not installed");
    list->resize(300, 200);
    main.resize(300, 200);
    QPointer<QDialog> prompt;
    QObject::connect(list, &QListWidget::itemClicked, &main, [&] {
        prompt = new QDialog(&main);
        prompt->setWindowTitle("Install Missing Books");
        prompt->setAttribute(Qt::WA_DeleteOnClose);
        prompt->open();
    });
    main.show();
    ASSERT_TRUE(orinthe::test::WaitActive(&main));
    const QPoint at = list->viewport()->mapToGlobal(list->visualItemRect(list->item(0)).center());
    ASSERT_TRUE(XDoTool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                         "click", "--repeat", "2", "--delay", "80", "1"}));
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return prompt && prompt->isVisible(); }));
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return prompt && prompt->isActiveWindow(); }))
        << "the keys stayed with "
        << qPrintable(QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle()
                                                   : QString("no window"));
    ASSERT_TRUE(XDoTool({"key", "Escape"}));
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return prompt.isNull(); }));
}

}  // namespace
}  // namespace orinthe
