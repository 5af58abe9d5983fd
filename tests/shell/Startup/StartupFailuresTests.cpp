// A start from a user folder with one damaged file, through the shell's own message boxes: the
// failed stage's box is on the screen and answered before the program ends, with exit code 1.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "platform/WriteFailures.h"
#include "shell/MainWindow/ShellLayers.h"
#include "shellcore/ShellCoreFixtures.h"
#include "ui/OneInst.h"

namespace orinthe {
namespace {

enum class TFailingWrites { fwNone, fwRegistry, fwUserFolder };

struct TFailedStart {
    const char* Name;
    const char* Settings;  // "orinthe.ini" after the connection settings
    const char* Brands;    // "Data/brands.ini"
    bool OldInstallation;  // the registry lacks a folder that the migration fills in
    TFailingWrites Writes;
    int WriteError;
    const char* Shown;  // part of the box's text
};

const TFailedStart kFailedStarts[] = {
    {"UnknownStartupAction", "[GeneralSettings]\nStartupAction=saBogus\n",
     "[100]\nName=Fennick Software\nPath=Fennick\n", false, TFailingWrites::fwNone, 0,
     "\"saBogus\" is not a valid Startup Action"},
    {"BrandSectionNotANumber", "", "[abc]\nName=Fennick Software\nPath=Fennick\n", false,
     TFailingWrites::fwNone, 0, "Invalid brand ID loaded from brands.ini"},
    {"EmptyBrandList", "", "", false, TFailingWrites::fwNone, 0,
     "Orinthe was unable to load any brand information. Please reinstall the program."},
    {"UnwritableRegistry", "", "[100]\nName=Fennick Software\nPath=Fennick\n", true,
     TFailingWrites::fwRegistry, EACCES, "due to insufficient user rights"},
    {"FullDisk", "", "[100]\nName=Fennick Software\nPath=Fennick\n", false,
     TFailingWrites::fwUserFolder, ENOSPC, "No space left on device"},
};

void PrintTo(const TFailedStart& start, std::ostream* out) {
    *out << start.Name;
}

// Each row in a process of its own, as ctest runs them: a failed stage 1 leaves the managers it
// made to the end of the process.
class StartupFailure : public ::testing::TestWithParam<TFailedStart> {};

TEST_P(StartupFailure, ShowsItsBoxUntilAnsweredThenEndsWithExitCodeOne) {
    const TFailedStart& start = GetParam();
    test::TUserFolderFixture user;
    // The built program's folder, with its resources.
    user.Env.Variables["ORINTHE_HOME"] =
        std::filesystem::path(ORINTHE_PROGRAM).parent_path().string();
    const std::string root = user.Dir.Folder();
    for (const char* folder : {"lib", "shared", "docs", "dl", "run", "old"})
        std::filesystem::create_directories(root + folder);
    std::string registry = "[Morva]\nSharedFolder=" + root + "shared/\nLibraryFolder=" + root +
                           "lib/\nMyDocumentsFolder=" + root + "docs/\n";
    if (start.OldInstallation)
        registry += "[Fennick Software\\Orinthe\\3.0]\n$InstallRoot$=" + root + "old/\n";
    else
        registry += "MyDownloadsFolder=" + root + "dl/\n";
    user.Dir.Write("registry.ini", registry);
    user.Write("orinthe.ini",
               std::string("[Connections]\nInetConfig=1\nCheckUpdates=0\n") + start.Settings);
    user.Write("Data/brands.ini", start.Brands);

    std::unique_ptr<platform::TScopedWriteFailure> failing;
    if (start.Writes == TFailingWrites::fwRegistry)
        failing = std::make_unique<platform::TScopedWriteFailure>(root + "registry.ini",
                                                                  start.WriteError);
    else if (start.Writes == TFailingWrites::fwUserFolder)
        failing = std::make_unique<platform::TScopedWriteFailure>(user.User, start.WriteError);

    TInstanceBus bus(QString::fromStdString(root + "run"), "ORINTHE-failure",
                     user.User + "orinthe.lock");
    int code = -1;
    std::string shown;
    bool modal = false;
    bool hung = false;
    {
        TShellLayer shell(TShellOptions{nullptr, nullptr, &bus});
        ConnectLayers(shell.Form(), nullptr, nullptr, nullptr, nullptr);
        // Reads the box on the screen, as the user would, and closes it with OK.
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(window);
                if (!box || !box->isVisible() || !shown.empty()) continue;
                shown = box->text().toStdString();
                modal = box->isModal();
                box->button(QMessageBox::Ok)->click();
                return;
            }
        });
        reader.start(20);
        // A program that never ends fails the test, late.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [&] {
            hung = true;
            QApplication::exit(99);
        });
        deadline.start(120000);
        code = shell.Run();
    }
    EXPECT_NE(shown.find(start.Shown), std::string::npos) << "box: " << shown;
    EXPECT_TRUE(modal);
    EXPECT_FALSE(hung);
    EXPECT_EQ(code, 1);
}

INSTANTIATE_TEST_SUITE_P(DamagedFiles, StartupFailure, ::testing::ValuesIn(kFailedStarts),
                         [](const ::testing::TestParamInfo<TFailedStart>& row) {
                             return std::string(row.param.Name);
                         });

}  // namespace
}  // namespace orinthe
