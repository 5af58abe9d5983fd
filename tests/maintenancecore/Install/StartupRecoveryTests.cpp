#include "maintenance/Install/Core/StartupRecovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Library/LibraryManagers.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Backups/Core/BackupUtils.h"
#include "maintenance/Install/Core/BookInstallUtils.h"
#include "maintenancecore/Backups/BackupFolders.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;

class StartupRecoveryTest : public test::BackupFoldersTest {
  protected:
    static std::vector<std::string> Left(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A run that died while restoring data and unpacking a download left its work folders (the
// backups' folder and the user folder's "Temp/"); the next start removes them and keeps the
// user's backups and downloads.
TEST_F(StartupRecoveryTest, TheNextStartSweepsWhatACrashedRunLeftInTheWorkFolders) {
    const std::string backups = BackupWorkFolder(), temp = Dir.Folder() + "user/Temp/";
    const auto write = [](const std::string& file, const std::string& text) {
        fs::create_directories(fs::path(file).parent_path());
        platform::WriteFileAtomic(file, text);
    };
    write(backups + ".restore-AbC123/Data/orinthe.ini", "staged");
    write(backups + ".extract-Xy9876/group1.zip", "staged");
    write(backups + "group1.zip", "backup");
    write(backups + ".restore-notes", "keep");
    write(temp + ".unzip-Qw1234/77-2/77-2.dat", "unpacked");
    write(temp + "77-2.zip", "download");
    write(temp + ".unzip-", "keep");
    // A leftover name that is a link: the link goes, what it leads to stays.
    Dir.Write("outside/precious", "keep");
    fs::create_directory_symlink(Dir.Path() / "outside", temp + ".unzip-Lnk123");

    RecoverInterruptedWork();

    EXPECT_EQ(Left(backups), (std::vector<std::string>{".restore-notes", "group1.zip"}));
    EXPECT_EQ(Left(temp), (std::vector<std::string>{".unzip-", "77-2.zip"}));
    EXPECT_EQ(Dir.Read("outside/precious"), "keep");
    // Start-up goes on without the folders.
    fs::remove_all(Dir.Path() / "user");
    fs::remove_all(backups);
    RecoverInterruptedWork();
}

// The library is walked for stopped installations only while an installation's marker is there,
// or until a first walk (a library of an earlier version) left its stamp; a walk that put every
// one right removes the marker, one that left a staging folder as it was keeps it.
TEST_F(StartupRecoveryTest, TheLibraryIsWalkedForStoppedInstallsOnlyWhileTheMarkerSaysSo) {
    const std::string library = Dir.Folder() + "library/";
    SetMorvaPath(cpLibrary, library);
    const TLibraryAccess access = LibraryAccess();
    SetLibraryAccess(laWritable);
    const std::string staging = library + "Bibles/.install-Ab12Cd/";
    const std::string marker = library + kInstallsUnderwayName;
    const std::string checked = library + kInstallsCheckedName;
    ASSERT_EQ(InstallsUnderwayMarker(), marker);
    const auto stage = [&](bool oldFiles) {
        fs::create_directories(staging + "new");
        platform::WriteFileAtomic(staging + "new/12-345.mbp", "new");
        if (!oldFiles) return;
        fs::create_directories(staging + "old");
        platform::WriteFileAtomic(staging + "old/12-345.mbp", "old");
    };
    struct TCase {
        const char* Name;
        bool Checked;  // an earlier start walked it
        bool Marked;
        bool OldFilesWithoutJournal;  // left as it is, with a log line
        bool Walked;
        bool StagingLeft;
        bool MarkerLeft;
        bool CheckedLeft;
    };
    const TCase cases[] = {
        {"walked before, no marker: not walked", true, false, false, false, true, false, true},
        {"marked: put right", true, true, false, true, false, false, true},
        {"marked, left as it is", true, true, true, true, true, true, true},
        {"never walked: put right, stamped", false, false, false, true, false, false, true},
        {"never walked, left as it is", false, false, true, true, true, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(library);
        stage(c.OldFilesWithoutJournal);
        if (c.Checked) platform::WriteFileAtomic(checked, "");
        if (c.Marked) platform::WriteFileAtomic(marker, "");
        int found = 0;
        RecoverInterruptedWork([&] { ++found; });
        EXPECT_EQ(found, c.Walked ? 1 : 0);
        EXPECT_EQ(fs::exists(staging), c.StagingLeft);
        EXPECT_EQ(fs::exists(marker), c.MarkerLeft);
        EXPECT_EQ(fs::exists(checked), c.CheckedLeft);
    }
    SetLibraryAccess(access);
}

}  // namespace
}  // namespace orinthe
