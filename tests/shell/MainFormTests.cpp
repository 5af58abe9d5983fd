/*
 * Exercises the main window as the program's shell: the globals it publishes while it lives, its
 * search progress bar and log, its menu shortcuts, its back and forward actions and its main
 * toolbar. The plain tests need no more than a form built without a parent. The fixture tests
 * first point ORINTHE_HOME at the built program's folder, then run selected start-up steps by
 * name, in start-up order, because the toolbar exists only after those steps. The log folder, the
 * command line and the environment variable are process-wide, so a test that changes them also
 * puts them back.
 */
#include "shell/MainForms.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include "foundation/Containers/GlobalTypes.h"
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
        // The inner block ends the form's life before the last checks, which expect its destructor
        // to have withdrawn both the shell and the search progress.
        TMainForm form(nullptr);
        EXPECT_EQ(&Shell(), &form);
        EXPECT_EQ(SearchProgress(), &form);
        QProgressBar* bar = form.ProgressBar();
        EXPECT_TRUE(bar->isHidden());

        form.SearchStarted(1);
        EXPECT_FALSE(bar->isHidden());
        EXPECT_EQ(bar->minimum(), 0);
        // Minimum and maximum both 0 put a QProgressBar in its busy state, as one book gives no
        // steps to count. Three books give the range 0 to 2, so the index of the last book fills
        // the bar.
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
        // The leading newline demands that the book is not on the first line, which holds the
        // date.
        EXPECT_NE(log.find("\nweb.dat\n"), std::string::npos);
    }
    EXPECT_FALSE(HasShell());
    EXPECT_EQ(SearchProgress(), nullptr);
    // The folder belongs to this test, so later tests must not go on logging into it.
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
    // Shift alone and Ctrl+X were refused without a trigger; Alt+X returns true and fires the
    // action exactly once.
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

#include <cstdlib>
#include <filesystem>

#include "foundation/Settings/DataPaths.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"

namespace orinthe {
namespace {

// The program folder is the built program's, where its resource folder lies.
class MainToolbarFixture : public ::testing::Test {
  protected:
    MainToolbarFixture() {
        setenv("ORINTHE_HOME",
               std::filesystem::path(ORINTHE_PROGRAM).parent_path().string().c_str(), 1);
    }
    ~MainToolbarFixture() override { unsetenv("ORINTHE_HOME"); }
    // A name that matches no step runs nothing and reports nothing. An exception from the step
    // passes through to the caller.
    static void RunStep(TMainForm& form, const std::string& name) {
        for (const auto& step : form.Stages().Sequencer().Steps())
            if (step.Name == name) step.Run();
    }
};

TEST_F(MainToolbarFixture, StartUpPutsTheMainToolbarWithItsPicturesOnTop) {
    TMainForm form(nullptr);
    for (const char* step : {"InitToolbarManager", "InitToolBars", "Creating main toolbar"})
        RunStep(form, step);
    ASSERT_NE(ToolbarManager(), nullptr);
    EXPECT_EQ(ToolbarManager()->LibraryPath(), GetProgramFolder() + "resources/");
    TUIToolbar* toolbar = form.MainToolbar();
    ASSERT_NE(toolbar, nullptr);
    form.resize(1100, 600);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(toolbar->y(), 0);
    form.PrepareMainWindow();
    EXPECT_FALSE(toolbar->IsItemEnabled("BackBtn"));
    EXPECT_FALSE(toolbar->IsItemEnabled("ForwardBtn"));
    EXPECT_EQ(toolbar->FindButton("SearchBtn")->Tag(), -1);
    for (int i = 0; i < 6; ++i) {
        // The tag is the index into kCategoryButtons, 0 to 5, while the search button above has -1
        // and so matches no category.
        TImageButton* button = toolbar->FindButton(kCategoryButtons[i].Button);
        ASSERT_NE(button, nullptr) << i;
        EXPECT_EQ(button->Tag(), i);
        EXPECT_FALSE(button->isEnabled()) << i;  // there is no library here
    }
    // Every button shows its picture: pixels other than the toolbar's colour.
    const QImage shot = toolbar->grab().toImage();
    const QRgb background = toolbar->Color().rgb();
    for (TImageButton* button : toolbar->findChildren<TImageButton*>()) {
        if (!button->isVisible()) continue;
        int others = 0;
        const QRect r = button->geometry();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) others += shot.pixel(x, y) != background;
        EXPECT_GT(others, 20) << button->Name();
    }
}

TEST_F(MainToolbarFixture, AMissingDefinitionFileEndsTheStepNamingIt) {
    TScopedCommandLine commandLine({"-r=nowhere"});
    TMainForm form(nullptr);
    try {
        RunStep(form, "InitToolbarManager");
        // FAIL leaves the test when the step did not throw; the exception it expects skips this
        // line.
        FAIL();
    } catch (const EInternalException& e) {
        EXPECT_NE(std::string(e.what()).find("nowhere/toolbars.xml"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ToolbarManager(), nullptr);
}

}  // namespace
}  // namespace orinthe
