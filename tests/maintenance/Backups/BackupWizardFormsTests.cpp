/*
 * Drives the backup and restore wizards through their buttons and keys, and checks the pages, the
 * prompts and the files left in a temporary folder. A restore has two stages: the wizard ends with
 * the chosen zips listed in user/restore.dat and a call to its restart callback, and
 * StartPendingRestore later unpacks such zips from the event loop. Page changes, scans and
 * unpacking finish some time after the call that starts them, so the tests wait for a visible
 * result before they go on.
 */
#include "maintenance/Backups/BackupWizardForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>

#include "engine/UserPrompts.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Backups/Core/BackupUtils.h"
#include "maintenance/Backups/Core/Backups.h"
#include "maintenance/Backups/RestorePrompts.h"
#include "maintenancecore/Backups/BackupFolders.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "support/RegisteredInstances.h"
#include "support/TabOrders.h"
#include "support/TempDir.h"
#include "support/ZipFixtures.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;

// Gives each test a settings file, a reading plan and an empty target folder on top of the base
// fixture's folders. The wizards are pointed at that target folder as the place of the backups.
class BackupWizardFormsTest : public test::BackupFoldersTest {
  protected:
    test::TRegisteredInstance<TBusyBox> BusyBox;
    void SetUp() override {
        BackupFoldersTest::SetUp();
        Dir.Write("user/orinthe.ini", "[Options]\n");
        Dir.Write("user/Data/readingplan.xml", "<plan/>");
        fs::create_directories(Dir.Path() / "target");
    }

    // Next, then the page the work leads to.
    static bool NextTo(TBaseWizard& wizard, int page) {
        // The click can return before the page changes, so the result is polled. Callers assert
        // it, because the steps after it would otherwise act on widgets of the wrong page.
        wizard.NextButton()->click();
        return orinthe::test::WaitFor([&] { return wizard.Pages()->currentIndex() == page; });
    }

    // Declared before UsePrompter, which refers to it: members are destroyed in reverse order, so
    // the prompter outlives its use.
    TRecordingPrompter Prompter;
    TScopedUserPrompter UsePrompter{Prompter};
};

TEST_F(BackupWizardFormsTest, F1InEitherWizardNamesItsOwnPageNotTheContents) {
    TBackupWizard backup;
    TRestoreWizard restore([] {});
    EXPECT_EQ(HelpContextOf(backup.NextButton()), kBackupHelpContext);
    EXPECT_EQ(HelpContextOf(restore.NextButton()), kRestoreHelpContext);
}

// An empty string from the helper means that the tab order matches; any other text describes the
// mismatch and shows up in the failure.
TEST_F(BackupWizardFormsTest, TabGoesRoundEachWizardPageInTheOrderOfItsLayout) {
    TBackupWizard backup;
    TRestoreWizard restore([] {});
    for (TBaseWizard* wizard :
         {static_cast<TBaseWizard*>(&backup), static_cast<TBaseWizard*>(&restore)})
        EXPECT_EQ(test::WizardTabOrderMismatch(wizard, wizard->Pages(), wizard->NextButton()), "")
            << wizard->windowTitle().toStdString();
}

TEST_F(BackupWizardFormsTest, ABackupMadeInTheWizardIsRestoredByTheOther) {
    {
        // This wizard lives in its own block, so it is destroyed before the restore wizard opens
        // and the two share only what was written to disk.
        TBackupWizard wizard;
        wizard.show();
        EXPECT_EQ(wizard.windowTitle(), "Create Backup");
        EXPECT_EQ(wizard.TitleLabel()->text(), "Select Backup Contents");
        QListWidget* groups = wizard.ContentsPage()->List();
        // Asserted rather than expected, since the lines below use items 0 and 1 without a null
        // check.
        ASSERT_EQ(groups->count(), 6);
        EXPECT_EQ(groups->item(0)->text(), "System Configuration");
        EXPECT_EQ(groups->item(0)->checkState(), Qt::Checked);
        EXPECT_FALSE(wizard.ContentsPage()->Description()->text().isEmpty());
        // Next follows the check marks: it is off with no group checked and comes back with a
        // single one.
        wizard.ContentsPage()->SelectNoneButton()->click();
        EXPECT_FALSE(wizard.NextButton()->isEnabled());
        groups->item(1)->setCheckState(Qt::Checked);
        EXPECT_TRUE(wizard.NextButton()->isEnabled());
        // The description follows the current row, not the check mark, so the row has to be
        // selected as well.
        groups->setCurrentRow(1);
        EXPECT_EQ(wizard.ContentsPage()->Description()->text(),
                  "Contains your current Bible Reading Planner settings.");

        ASSERT_TRUE(NextTo(wizard, TBackupWizardSteps::TargetPage));
        EXPECT_EQ(wizard.TitleLabel()->text(), "Select Backup Location");
        wizard.TargetPath()->clear();
        EXPECT_FALSE(wizard.NextButton()->isEnabled());
        wizard.TargetPath()->setText(QString::fromStdString(Dir.Folder() + "target"));
        ASSERT_TRUE(NextTo(wizard, TBackupWizardSteps::SummaryPage));
        EXPECT_EQ(wizard.TitleLabel()->text(), "Backup Completed");
        EXPECT_EQ(BusyDialog(), nullptr);
        EXPECT_FALSE(wizard.BackButton()->isVisible());
        EXPECT_FALSE(wizard.findChild<QPushButton*>("CancelBtn")->isVisible());
        EXPECT_EQ(wizard.NextButton()->text(), "Finish");
        EXPECT_TRUE(wizard.WrittenLabel()->text().contains("or3b_"));
        wizard.NextButton()->click();
        EXPECT_EQ(wizard.result(), QDialog::Accepted);
    }
    // A backup that succeeds asks and reports nothing through the prompter.
    EXPECT_TRUE(Prompter.Prompts.empty());

    // The callback only counts, so the test can tell that Finish asks for exactly one restart.
    int restarts = 0;
    TRestoreWizard wizard([&] { ++restarts; });
    wizard.show();
    EXPECT_EQ(wizard.windowTitle(), "Restore Wizard");
    // The backup's place is remembered.
    EXPECT_EQ(wizard.SourcePath()->text().toStdString(), Dir.Folder() + "target");
    // One backup: straight to its items.
    ASSERT_TRUE(NextTo(wizard, TRestoreWizardSteps::ContentPage));
    EXPECT_EQ(wizard.TitleLabel()->text(), "Select Restore Items");
    EXPECT_FALSE(wizard.RestoreLabel()->text().isEmpty());
    EXPECT_TRUE(wizard.RestoreLabel()->font().bold());
    // The groups come from a worker after the page shows.
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return wizard.ContentPage()->List()->count() == 1; }));
    // The button is waited for separately, as the filled list alone does not show that Next is
    // ready.
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return wizard.NextButton()->isEnabled(); }));
    // Only group 1 was checked, so the backup offers one item here although the first wizard
    // listed six.
    EXPECT_EQ(wizard.ContentPage()->List()->item(0)->text(), "Bible Reading Plan");
    ASSERT_TRUE(NextTo(wizard, TRestoreWizardSteps::SummaryPage));
    // One zip path per line, each ended by a line break; with one group chosen the file holds a
    // single line.
    EXPECT_EQ(Dir.Read("user/restore.dat"), GetBackupGroupZip(1) + "\n");
    EXPECT_TRUE(wizard.findChild<QLabel*>("FinishLabel")->text().contains("restart Orinthe"));
    wizard.NextButton()->click();
    EXPECT_EQ(restarts, 1);
}

TEST_F(BackupWizardFormsTest, EscapeOnTheRestoreSummaryFinishesAsItsOnlyButton) {
    {
        TBackupWork work;
        // Makes the backup without the first wizard: the zip of group 1 is built, then copied to
        // the target, where an empty return value means success.
        work.BuildZips({1});
        std::string written;
        ASSERT_EQ(work.CopyToTarget(Dir.Folder() + "target", nullptr,
                                    std::chrono::system_clock::now(), written),
                  "");
    }
    // The restore wizard reads its source folder from this saved location, so it must be written
    // before the wizard is constructed.
    WriteBackupLocation({Dir.Folder() + "target", 2});
    int restarts = 0;
    TRestoreWizard wizard([&] { ++restarts; });
    wizard.show();
    ASSERT_TRUE(NextTo(wizard, TRestoreWizardSteps::ContentPage));
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return wizard.NextButton()->isEnabled(); }));
    ASSERT_TRUE(NextTo(wizard, TRestoreWizardSteps::SummaryPage));
    // Escape rejects a QDialog by default. Here it has to act as Finish, with one restart and an
    // accepted result, since the restore is already listed by then.
    QTest::keyClick(&wizard, Qt::Key_Escape);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

TEST_F(BackupWizardFormsTest, TheRestoreStaysOnTheSourceWithoutBackups) {
    TRestoreWizard wizard(nullptr);
    wizard.show();
    wizard.SourcePath()->setText(QString::fromStdString(Dir.Folder() + "target"));
    // The scan runs on a worker: a call posted before it runs while its busy box shows.
    QString busyText;
    // The zero timer is posted before the click, and its call reads the box's labels while the
    // scan is still under way. After the wait below the box is already gone.
    QTimer::singleShot(0, &wizard, [&] {
        if (QWidget* box = BusyDialog())
            for (const QLabel* label : box->findChildren<QLabel*>()) busyText += label->text();
        else
            busyText = "(no busy box)";
    });
    wizard.NextButton()->click();
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return !Prompter.Prompts.empty(); }));
    EXPECT_TRUE(busyText.contains(QString::fromUtf8(kScanningBackupsText))) << busyText.toStdString();
    EXPECT_EQ(BusyDialog(), nullptr);
    EXPECT_EQ(wizard.Pages()->currentIndex(), TRestoreWizardSteps::SourcePage);
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Text, kNoBackupFilesText);
}

TEST_F(BackupWizardFormsTest, TheRestoringDataWindowCountsTheGroups) {
    TRestoringDataWindow window;
    window.show();
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    window.SetProgress(1, 3);
    EXPECT_EQ(window.ProgressBar()->maximum(), 3);
    EXPECT_EQ(window.ProgressBar()->value(), 1);
    // A total of zero must still give a maximum of 1, because a QProgressBar whose minimum and
    // maximum are both 0 shows a busy animation instead of a value.
    window.SetProgress(0, 0);
    EXPECT_EQ(window.ProgressBar()->maximum(), 1);
}

TEST_F(BackupWizardFormsTest, ThePendingRestoreRunsFromTheEventLoopInItsWindow) {
    DeleteGroupZips();
    test::WriteZipFixture(GetBackupGroupZip(2), {{"My Desktop/12-345.html", "<p>restored</p>"}});
    bool done = false;
    // Success is reported as an empty string, so a non-empty start value tells a successful end
    // from a callback that never ran.
    std::string error = "none yet";
    StartPendingRestore({GetBackupGroupZip(2)}, [&](const std::string& e) {
        done = true;
        error = e;
    });
    EXPECT_FALSE(done) << "the restore starts from the event loop";
    TRestoringDataWindow* window = nullptr;
    // Polling also ends on done, because a short restore may finish before a poll sees its window.
    ASSERT_TRUE(orinthe::test::WaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = dynamic_cast<TRestoringDataWindow*>(w); found && found->isVisible())
                window = found;
        return window != nullptr || done;
    }));
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return done; }));
    EXPECT_EQ(error, "");
    // Member paths of group 2 are relative to user/Desktops, so "My Desktop/12-345.html" lands in
    // that folder's "My Desktop".
    EXPECT_EQ(Dir.Read("user/Desktops/My Desktop/12-345.html"), "<p>restored</p>");
}

// The borderless window cannot be moved away from the question it would cover.
TEST_F(BackupWizardFormsTest, TheRestoresQuestionIsNeverCoveredByItsProgressWindow) {
    DeleteGroupZips();
    test::WriteZipFixture(GetBackupGroupZip(2), {{"My Desktop/bible.html", "<p>older</p>"}});
    Dir.Write("user/Desktops/My Desktop/bible.html", "<p>newer</p>");
    // Dated two days ahead, so that the copy on disk counts as newer than the one in the zip and
    // the restore has to ask.
    platform::SetFileDate(Dir.Folder() + "user/Desktops/My Desktop/bible.html",
                          std::chrono::system_clock::now() + std::chrono::hours(48));
    bool done = false;
    std::string error = "none yet";
    StartPendingRestore({GetBackupGroupZip(2)}, [&](const std::string& e) {
        done = true;
        error = e;
    });
    // The question is a real QMessageBox and does not go to Prompter, so it is looked up among the
    // top-level widgets and answered by a click. Until then the restore waits.
    QMessageBox* question = nullptr;
    ASSERT_TRUE(orinthe::test::WaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) question = box;
        return question != nullptr;
    }));
    EXPECT_NE(question->text().toStdString().find("The existing copy of Bible notes is newer"),
              std::string::npos)
        << question->text().toStdString();
    // Lets the event loop run a little longer, so a progress window that is shown or moved late is
    // also caught. A hidden window passes, as it covers nothing.
    QTest::qWait(50);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<TRestoringDataWindow*>(w);
        if (!window || !window->isVisible()) continue;
        EXPECT_FALSE(window->frameGeometry().intersects(question->frameGeometry()))
            << "the progress window lies over the question";
    }
    question->button(QMessageBox::No)->click();
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return done; }));
    // Answering No keeps the newer file and still counts as a successful restore.
    EXPECT_EQ(error, "");
    EXPECT_EQ(Dir.Read("user/Desktops/My Desktop/bible.html"), "<p>newer</p>");
}

}  // namespace
}  // namespace orinthe
