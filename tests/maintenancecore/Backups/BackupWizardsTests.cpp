/*
 * Walks the backup and restore wizards page by page without a window. The steps objects hand their
 * slow work to a host; the fake host here keeps it until the test calls RunWork, so the state
 * before and after each piece of work can be checked. A page that needs work refuses Next at
 * first, and the finished work moves the wizard on. The files are real ones in the fixture's own
 * folders.
 */
#include "maintenance/Backups/Core/BackupWizards.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <tuple>

#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Backups/Core/BackupTypes.h"
#include "maintenance/Backups/Core/BackupUtils.h"
#include "maintenance/Backups/Core/Backups.h"
#include "maintenancecore/Backups/BackupFolders.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "support/LocalTimes.h"
#include "support/TempDir.h"
#include "support/UserDateLocales.h"
#include "support/ZipFixtures.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Keeps the work until the test runs it, as the window runs it later on a worker.
class TFakeWizardHost : public IBackupWizardHost {
  public:
    void StartWork(const std::string& busyText, std::function<std::string()> work,
                   std::function<void(const std::string&)> done) override {
        Busy.push_back(busyText);
        // Holds one piece of work only; starting another before RunWork would replace it. Work and
        // done run one after the other on the test's thread.
        Pending = [work, done] { done(work()); };
    }
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    bool Confirm(const std::string& text) override {
        Questions.push_back(text);
        return ConfirmAnswer;
    }
    void GoNext() override { Navigator->Next(); }
    void RunWork() {
        ASSERT_TRUE(Pending);
        auto pending = std::move(Pending);
        // Cleared before the call, not after it: done can move to a page that starts new work at
        // once, as the restore's scan does, and clearing later would lose that.
        Pending = nullptr;
        pending();
    }

    // Not owned, and not checked in GoNext, so a test has to set it before it runs work that moves
    // the wizard on.
    TWizardNavigator* Navigator = nullptr;
    std::function<void()> Pending;
    std::vector<std::string> Busy, Messages, Questions;
    bool ConfirmAnswer = true;
};

class BackupWizardsTest : public test::BackupFoldersTest {
  protected:
    void SetUp() override {
        BackupFoldersTest::SetUp();
        Dir.Write("user/orinthe.ini", "[Options]\n");
        Dir.Write("user/Data/readingplan.xml", "<plan/>");
        Dir.Write("user/Desktops/Default/desktop.ini", "[Desktop]\n");
    }

    TFakeWizardHost Host;
};

TEST(BackupDateText, TheUsersShortDateAndLongTimeEvenAtMidnight) {
    // Midnight is the case to watch: a date and time text can drop a zero time, but here 00:00:00
    // must be written out.
    const std::tuple<const char*, std::chrono::system_clock::time_point, const char*> cases[] = {
        {"en_US", test::LocalTime(2024, 3, 5, 14, 7, 9), "3/5/2024 2:07:09 PM"},
        {"en_GB", test::LocalTime(2024, 3, 5, 0, 0, 0), "05/03/2024 00:00:00"},
        {"de_DE", test::LocalTime(2024, 3, 5, 14, 7, 9), "05.03.2024 14:07:09"},
    };
    for (auto [locale, time, text] : cases) {
        test::TScopedDateLocale dates(locale);
        EXPECT_EQ(BackupDateText(time), text) << locale;
    }
}

// Two backups of one second are two lines of the list all the same.
TEST(BackupListText, BackupsOfTheSameDateCanBeToldApart) {
    test::TScopedDateLocale dates("en_US");
    const auto time = test::LocalTime(2024, 3, 5, 14, 7, 9);
    const TBackupFileEntry first{"/b/or3b_03052024-1.zip", time};
    const TBackupFileEntry second{"/b/or3b_03052024-2.zip", time};
    EXPECT_EQ(BackupListText(first), "3/5/2024 2:07:09 PM (or3b_03052024-1.zip)");
    // The time is the same, so only the file name in brackets tells the two lines apart.
    EXPECT_NE(BackupListText(first), BackupListText(second));
}

TEST_F(BackupWizardsTest, TheBackupWaitsForItsWorkOnEachPageAndEndsOnTheSummary) {
    std::string outer;
    {
        TBackupWizardSteps steps(Host);
        Host.Navigator = &steps;
        // A fixed day for the file name. Noon UTC is still 5 March in zones up to 11 hours ahead.
        steps.Now = [] { return sys_days{2007y / 3 / 5} + hours(12); };
        steps.InitWizard();
        steps.Show();
        EXPECT_EQ(steps.Groups().Items().size(), 6u);
        EXPECT_EQ(steps.Groups().SelectedDescription(), kBackupGroupStrs[0].Description);
        // The shown path has no slash at its end, while BackupWorkFolder() has one.
        EXPECT_EQ(steps.TargetPath() + "/", BackupWorkFolder());
        steps.Groups().CheckAll(false);
        steps.UpdateButtons();
        EXPECT_FALSE(steps.Buttons().NextEnabled);
        // -1 means that no line is selected, so the description is empty.
        steps.Groups().Select(-1);
        EXPECT_EQ(steps.Groups().SelectedDescription(), "");
        steps.Groups().SetChecked(1, true);
        steps.Groups().SetChecked(2, true);
        steps.UpdateButtons();
        EXPECT_TRUE(steps.Buttons().NextEnabled);

        // Next starts the zips and waits for them.
        EXPECT_FALSE(steps.Next());
        EXPECT_EQ(steps.Current(), TBackupWizardSteps::ContentsPage);
        EXPECT_EQ(Host.Busy, std::vector<std::string>{"Creating files..."});
        Host.RunWork();
        EXPECT_EQ(steps.Current(), TBackupWizardSteps::TargetPage);
        EXPECT_TRUE(platform::FileExists(GetBackupBuildZip(1)));
        // Group 0 was left unchecked, so no zip was built for it.
        EXPECT_FALSE(platform::FileExists(GetBackupBuildZip(0)));

        // A target the user will not have made: the message, and the page stays.
        steps.SetTargetPath(Dir.Folder() + "usb/backups");
        Host.ConfirmAnswer = false;
        EXPECT_FALSE(steps.Next());
        EXPECT_EQ(Host.Messages, std::vector<std::string>{kUnusablePathText});
        // A refused folder must not start the copying.
        EXPECT_FALSE(Host.Pending);
        Host.ConfirmAnswer = true;
        EXPECT_FALSE(steps.Next());
        EXPECT_EQ(Host.Questions.back(), kCreatePathText);
        Host.RunWork();
        EXPECT_EQ(steps.Current(), TBackupWizardSteps::SummaryPage);
        // Month, day and year, then the number of the backup on that day: 03052007 and 1.
        EXPECT_EQ(fs::path(steps.WrittenFile()).filename(), "or3b_03052007-1.zip");
        EXPECT_TRUE(platform::FileExists(Dir.Folder() + "usb/backups/or3b_README.txt"));
        EXPECT_TRUE(steps.Buttons().IsFinish);
        EXPECT_FALSE(steps.Buttons().BackEnabled);
        EXPECT_TRUE(steps.HidesBackAndCancel());
        steps.FinishClick();
        // Finish stores the chosen target, which is read back here from the file itself.
        const TIniFile ini(platform::ReadWholeFile(GetUserDataFile(dfData, kBackupsIniName)));
        EXPECT_EQ(ini.ReadValue(kBackupsSection, "LastPath"), Dir.Folder() + "usb/backups");
    }
    // Leaving the wizard removes the work files.
    EXPECT_FALSE(platform::FileExists(GetBackupBuildZip(1)));
}

TEST_F(BackupWizardsTest, TheRestoreSkipsTheChoiceOfOneBackupAndListsItsGroups) {
    // A backup of brp and sys (in that order), made as the backup makes it.
    fs::create_directories(Dir.Path() / "parts");
    // Group 1 goes in before group 0, so a list sorted by number would be told from one in archive
    // order.
    test::WriteZipFixture(Dir.Folder() + "parts/brp.zip", {{"readingplan.xml", "<old/>"}});
    test::WriteZipFixture(Dir.Folder() + "parts/sys.zip", {{"orinthe.ini", "[Old]\n"}});
    const auto backup = [&](const std::string& name) {
        test::WriteZipFixture(
            Dir.Folder() + "src/" + name,
            {{"brp.zip", platform::ReadWholeFile(Dir.Folder() + "parts/brp.zip")},
             {"sys.zip", platform::ReadWholeFile(Dir.Folder() + "parts/sys.zip")}});
    };
    struct TCase {
        const char* name;
        int backups;
        bool selectPage;
    } cases[] = {{"one backup", 1, false}, {"two backups", 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Dir.Path() / "src");
        fs::create_directories(Dir.Path() / "src");
        for (int i = 1; i <= c.backups; ++i) backup("or3b_01012020-" + std::to_string(i) + ".zip");
        int restarts = 0;
        TFakeWizardHost host;
        TRestoreWizardSteps steps(host, [&] { ++restarts; });
        host.Navigator = &steps;
        steps.InitWizard();
        steps.Show();
        // This folder does not exist, which counts as a source without backups and is told only
        // once the scan has run.
        steps.SetSourcePath(Dir.Folder() + "empty");
        EXPECT_FALSE(steps.Next());
        // The scan and the group list run as the host's work, under their busy texts.
        EXPECT_TRUE(host.Messages.empty());
        host.RunWork();
        EXPECT_EQ(host.Messages, std::vector<std::string>{kNoBackupFilesText});
        EXPECT_EQ(steps.Current(), TRestoreWizardSteps::SourcePage);
        steps.SetSourcePath(Dir.Folder() + "src");
        steps.Next();
        // The source page stays until the scan is done, since its result decides which page comes
        // next.
        EXPECT_EQ(steps.Current(), TRestoreWizardSteps::SourcePage);
        host.RunWork();
        EXPECT_EQ(steps.Current(), c.selectPage ? TRestoreWizardSteps::SelectPage
                                                : TRestoreWizardSteps::ContentPage);
        if (c.selectPage) {
            // The first backup of the list is selected beforehand, so Next works without a click.
            EXPECT_EQ(steps.SelectedBackup(), 0);
            steps.Next();
        }
        EXPECT_TRUE(steps.Groups().Items().empty()) << "listed by the work";
        host.RunWork();
        // Two scans, of the missing folder and of src, and one opening. Choosing on the select
        // page adds no scan.
        EXPECT_EQ(host.Busy, (std::vector<std::string>{kScanningBackupsText, kScanningBackupsText,
                                                       kOpeningBackupText}));
        EXPECT_FALSE(steps.RestoringText().empty());
        ASSERT_EQ(steps.Groups().Items().size(), 2u);
        EXPECT_EQ(steps.Groups().Items()[0].Group, 1);
        EXPECT_EQ(steps.Groups().Items()[1].Group, 0);
        // Back from the contents returns to the page before, the source without a choice.
        steps.Back();
        EXPECT_EQ(steps.Current(),
                  c.selectPage ? TRestoreWizardSteps::SelectPage : TRestoreWizardSteps::SourcePage);
        // From the source page the way forward needs a new scan, from the select page it does not.
        // Work is run wherever it is pending, so the loop fits both cases.
        while (steps.Current() != TRestoreWizardSteps::ContentPage) {
            steps.Next();
            if (host.Pending) host.RunWork();
        }
        // Arriving on the contents page can leave the group listing pending, and Next needs its
        // result.
        if (host.Pending) host.RunWork();
        // The argument is the place in the list, not the group number: place 1 holds group 0, so
        // group 1 remains to be restored.
        steps.Groups().SetChecked(1, false);
        host.Busy.clear();
        EXPECT_FALSE(steps.Next());
        EXPECT_EQ(host.Busy, std::vector<std::string>{"Restoring files..."});
        host.RunWork();
        EXPECT_EQ(steps.Current(), TRestoreWizardSteps::SummaryPage);
        EXPECT_EQ(steps.Extracted(), std::vector<std::string>{GetBackupGroupZip(1)});
        // The file lists the extracted zips one per line, for the restore that follows the
        // restart.
        EXPECT_EQ(Dir.Read("user/restore.dat"), GetBackupGroupZip(1) + "\n");
        EXPECT_FALSE(steps.Buttons().BackEnabled);
        steps.FinishClick();
        EXPECT_EQ(restarts, 1);
    }
}

TEST_F(BackupWizardsTest, ADamagedBackupShowsItsErrorAndOffersNoGroups) {
    // The scan accepts the file by its name, and only opening it shows the damage. So the wizard
    // reaches the contents page and fails there.
    Dir.Write("src/or3b_01012020-1.zip", "not a zip");
    TRestoreWizardSteps steps(Host, nullptr);
    Host.Navigator = &steps;
    steps.InitWizard();
    steps.Show();
    steps.SetSourcePath(Dir.Folder() + "src");
    steps.Next();
    Host.RunWork();
    EXPECT_EQ(steps.Current(), TRestoreWizardSteps::ContentPage);
    Host.RunWork();
    EXPECT_EQ(Host.Messages.size(), 1u);
    EXPECT_TRUE(steps.Groups().Items().empty());
    EXPECT_FALSE(steps.Buttons().NextEnabled);
}

// Whatever a page's work raises is a failure: an empty message would read as success.
TEST(BackupWizardWork, EveryRaisedErrorIsAFailureMessage) {
    EXPECT_EQ(CatchWorkErrors([] { return std::string(); })(), "");
    EXPECT_EQ(CatchWorkErrors([]() -> std::string { throw std::runtime_error("Disk full"); })(),
              "Disk full");
    EXPECT_EQ(CatchWorkErrors([]() -> std::string { throw std::runtime_error(""); })(),
              "Unknown error");
    // A thrown int is no std::exception and has no text, so it needs a fallback message too.
    EXPECT_EQ(CatchWorkErrors([]() -> std::string { throw 5; })(), "Unknown error");
}

}  // namespace
}  // namespace orinthe
