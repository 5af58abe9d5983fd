// Quitting while a package installs or a disc's book copies: the event loop goes on under
// "Stopping the installation..." until the worker has rolled back, and the program then ends with
// the old book in place. The quit is for good, so this runs in a process of its own (ctest runs
// every test apart).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <string>

#include "maintenance/Install/BookScanDlgs.h"
#include "maintenance/Install/Core/BookInstallUtils.h"
#include "maintenance/Install/QtInstallHosts.h"
#include "maintenancecore/Install/InstallFixture.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/MainForms.h"
#include "ui/PostedCalls.h"

namespace orinthe {
namespace {

class InstallQuitTest : public test::InstallFixture {
  protected:
    bool StagingLeft() const {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.Path()))
            if (entry.path().filename().string().rfind(kInstallStagingPrefix, 0) == 0) return true;
        return false;
    }
    // File > Exit: the loop runs on under "Stopping the installation..." until the worker has
    // stopped, and ends within the quit's hold.
    void QuitWhileTheWorkerRuns(TQtInstallHost& host) {
        using namespace std::chrono;
        QString boxText;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* box = BusyDialog())
                if (auto* label = box->findChild<QLabel*>("MsgLabel")) boxText = label->text();
        });
        watch.start(5);
        QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(3); });
        const auto start = steady_clock::now();
        QuitWhenReleased();
        EXPECT_EQ(QApplication::exec(), 0) << "the quit was not released by the stopped worker";
        const auto quitTook = steady_clock::now() - start;
        watch.stop();
        host.FinishWork();
        EXPECT_LT(quitTook, seconds(kQuitHoldMs / 1000));
        EXPECT_TRUE(boxText.startsWith(kStoppingInstallText)) << boxText.toStdString();
    }
    int NewFilesStaged() const {
        int count = 0;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(Dir.Path() / "library"))
            if (entry.is_regular_file() && entry.path().string().find("/new/") != std::string::npos)
                ++count;
        return count;
    }
};

TEST_F(InstallQuitTest, AQuitMidInstallEndsInSecondsWithTheOldBookAndNoStaging) {
    using namespace std::chrono;
    TMainForm form(nullptr);
    TQtInstallHost host(nullptr, &form);
    InstallBook(12, 345, "Bibles/KJV");
    const auto oldFiles = Files("library/Bibles/KJV");
    // Many small members: the install takes long enough to be quit in the middle.
    const std::string zip = Dir.Folder() + "12-345.zip";
    test::WriteManyFilesPackage(zip, "Bibles/KJV", 30000);

    bool installed = true;
    host.RunInBackground([&] { installed = InstallDownloadedBook(zip, host); }, [] {});
    const auto deadline = steady_clock::now() + seconds(60);
    while (NewFilesStaged() < 2000 && steady_clock::now() < deadline)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_GE(NewFilesStaged(), 2000) << "the package never started to unpack";

    QuitWhileTheWorkerRuns(host);
    EXPECT_FALSE(installed);
    EXPECT_EQ(Files("library/Bibles/KJV"), oldFiles);
    EXPECT_FALSE(StagingLeft());
    // The package waits for the next start.
    EXPECT_TRUE(std::filesystem::exists(zip));
}

// The same for a book copied from a library disc under the scan window.
TEST_F(InstallQuitTest, AQuitMidDiscCopyEndsInSecondsWithTheOldBookAndNoStaging) {
    using namespace std::chrono;
    TMainForm form(nullptr);
    TQtInstallHost host(nullptr, &form);
    WriteManyFilesDiscBook("Bibles/KJV", 20000);
    const auto oldFiles = Files("library/Bibles/KJV");
    TLibraryBookList wanted;
    ScanLibraryDisc(Dir.Folder() + "disc", wanted, true, host, &form, {});
    const auto counted = [&host] {
        QDialog* box = host.InstallBox();
        if (!box) return false;
        const QString text = box->findChild<QLabel*>("MsgLabel")->text();
        return text.startsWith(kInstallingBookText) && !text.contains("... 0 of");
    };
    const auto deadline = steady_clock::now() + seconds(60);
    while (!counted() && steady_clock::now() < deadline)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(counted()) << "the disc's book never started to copy";

    QuitWhileTheWorkerRuns(host);
    EXPECT_EQ(Files("library/Bibles/KJV"), oldFiles);
    EXPECT_FALSE(StagingLeft());
}

}  // namespace
}  // namespace orinthe
