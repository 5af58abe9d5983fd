#include "shell/MainForms.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QProgressBar>
#include <QSignalSpy>

#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/CommandLines.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

TEST(MainForm, SearchProgressShowsABarAndRestartsTheSearchLog) {
    test::TTempDir dir;
    SetLogFolder(dir.Folder());
    TScopedCommandLine commandLine({"-searchlog"});
    {
        TMainForm form(nullptr);
        EXPECT_EQ(&Shell(), &form);
        EXPECT_EQ(SearchProgress(), &form);
        QProgressBar* bar = form.ProgressBar();
        EXPECT_TRUE(bar->isHidden());

        form.SearchStarted(1);
        EXPECT_FALSE(bar->isHidden());
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 0);
        form.SearchingBook(0, "kjv.dat");
        form.SearchEnded();
        EXPECT_TRUE(bar->isHidden());

        form.SearchStarted(3);
        EXPECT_EQ(bar->maximum(), 2);
        form.SearchingBook(2, "web.dat");
        EXPECT_EQ(bar->value(), 2);
        form.SearchEnded();
        // The second search started the log anew: its date line, then its one book.
        const std::string log = dir.Read("searchlog.txt");
        EXPECT_EQ(log.find("kjv.dat"), std::string::npos);
        EXPECT_NE(log.find("\nweb.dat\n"), std::string::npos);
    }
    EXPECT_FALSE(HasShell());
    EXPECT_EQ(SearchProgress(), nullptr);
    SetLogFolder("");
}

TEST(MainForm, AMenuShortcutReachesItsCommandAndShiftAloneNever) {
    TMainForm form(nullptr);
    QAction* exit = form.findChild<QAction*>("ExitAction");
    ASSERT_TRUE(exit);
    QSignalSpy triggered(exit, &QAction::triggered);
    EXPECT_FALSE(Shell().MenuShortcut(TKeyShift{kKeyShift, ssShift}));
    EXPECT_FALSE(Shell().MenuShortcut(TKeyShift{'X', ssCtrl}));
    EXPECT_EQ(triggered.count(), 0);
    EXPECT_TRUE(Shell().MenuShortcut(TKeyShift{'X', ssAlt}));
    EXPECT_EQ(triggered.count(), 1);
}

TEST(MainForm, BackAndForwardFollowTheActiveFrame) {
    TMainForm form(nullptr);
    QAction* back = form.findChild<QAction*>("GoBackAction");
    QAction* forward = form.findChild<QAction*>("GoForwardAction");
    ASSERT_TRUE(back && forward);
    Shell().SetBackForward(true, false);
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());
    EXPECT_EQ(Shell().NewVerseList(), 0);
}

}  // namespace
}  // namespace orinthe
