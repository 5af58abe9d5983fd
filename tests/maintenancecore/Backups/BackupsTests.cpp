/*
 * Follows a user's data from its folders into a backup and back, on real files in the fixture's
 * folders. TBackupWork zips each group, packs the group zips into an outer one and copies that to
 * a target. For a restore, ExtractBackupGroups unpacks the chosen group zips and lists them in
 * restore.dat, and a TFileRestorer later puts their files in place. Group numbers are what ties
 * the steps together: they decide a zip's name, the folder it belongs to and which members are
 * accepted. The later tests turn to damaged, crafted and missing zips and to writes that fail.
 */
#include "maintenance/Backups/Core/Backups.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include <algorithm>
#include <deque>
#include <filesystem>

#include "bookwriter/LyingZips.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/GlobalSettings.h"
#include "foundation/Settings/MorvaPaths.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "maintenance/Backups/Core/BackupTypes.h"
#include "maintenance/Backups/Core/BackupUtils.h"
#include "maintenance/Backups/Core/FileRestorers.h"
#include "maintenance/Backups/Core/Restores.h"
#include "maintenancecore/Backups/BackupFolders.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/WriteFailures.h"
#include "platform/ZipArchives.h"
#include "support/TempDir.h"
#include "support/ZipFixtures.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Adds a My Documents folder inside the temporary folder, so that group 4 reads and restores
// there, along with sample data for the other groups.
class BackupsTest : public test::BackupFoldersTest {
  protected:
    void SetUp() override {
        BackupFoldersTest::SetUp();
        // Has to follow the base SetUp, which resets the paths.
        SetMorvaPath(cpMyDocuments, Dir.Folder() + "library/My Documents");
    }

    // The member names of a zip, in archive order.
    static std::vector<std::string> Members(const std::string& zip) {
        std::vector<std::string> names;
        const platform::TZipReader reader(zip);
        for (const auto& member : reader.Members()) names.push_back(member.Name);
        return names;
    }
    std::string User(const std::string& relative) const {
        return Dir.Folder() + "user/" + relative;
    }

    // Writes the user's data: the program's ini files, a sub-folder, desktops, my documents.
    void WriteUserData() {
        Dir.Write("user/orinthe.ini", "[Options]\n");
        // This file and the next two must stay out of the settings zip: versions.ini although it
        // is an ini file on the first level, other.txt for its ending, and deep.ini for its
        // sub-folder.
        Dir.Write("user/versions.ini", "Orinthe2=170\n");
        Dir.Write("user/other.txt", "not a settings file");
        Dir.Write("user/sub/deep.ini", "not on the first level");
        Dir.Write("user/Data/readingplan.xml", "<plan/>");
        Dir.Write("user/Desktops/Default/12-345.html", "<p>note</p>");
        Dir.Write("user/Desktops/Default/desktop.ini", "[Desktop]\n");
        Dir.Write("library/My Documents/essay.html", "essay");
    }
};

TEST_F(BackupsTest, GroupZipsHoldRelativePathsAndMissingGroupsAreLeftOut) {
    WriteUserData();
    TBackupWork work;
    // Asks for all six groups; 3 and 5 have no folder here and are dropped without an error.
    work.BuildZips({0, 1, 2, 3, 4, 5});
    // No discussion folder, and no My Downloads folder in the registry.
    EXPECT_EQ(work.Included(), (std::vector<int32_t>{0, 1, 2, 4}));
    EXPECT_EQ(Members(GetBackupBuildZip(0)), std::vector<std::string>{"orinthe.ini"});
    EXPECT_EQ(Members(GetBackupBuildZip(1)), std::vector<std::string>{"readingplan.xml"});
    // Names are relative to the group's own folder, so Default/ is kept but Desktops/ is not.
    EXPECT_EQ(Members(GetBackupBuildZip(2)),
              (std::vector<std::string>{"Default/12-345.html", "Default/desktop.ini"}));
    EXPECT_EQ(Members(work.OuterZip()),
              (std::vector<std::string>{"sys.zip", "brp.zip", "desktops.zip", "mydocs.zip"}));
    const std::string outer = work.OuterZip();
    {
        // Build zips are named by group number alone, so this work shares the path of brp.zip with
        // the first one, which is still alive. Its end removes that file for both.
        TBackupWork second;
        second.BuildZips({1});
        EXPECT_EQ(Members(second.OuterZip()), std::vector<std::string>{"brp.zip"});
    }
    // Leaving the work removes the zips.
    EXPECT_FALSE(platform::FileExists(GetBackupBuildZip(1)));
}

TEST_F(BackupsTest, BackupsAreNumberedPerDayWithOneReadme) {
    WriteUserData();
    TBackupWork work;
    work.BuildZips({1});
    const auto day = sys_days{2007y / 3 / 5} + 12h;
    const std::string target = Dir.Folder() + "target";
    std::string first, second;
    // The target is missing, so the callback is asked and agrees to create it. The second copy
    // finds the folder there and needs no callback, hence the nullptr.
    EXPECT_EQ(work.CopyToTarget(
                  target, [] { return true; }, day, first),
              "");
    EXPECT_EQ(work.CopyToTarget(target, nullptr, day, second), "");
    EXPECT_EQ(fs::path(first).filename(), "or3b_03052007-1.zip");
    EXPECT_EQ(fs::path(second).filename(), "or3b_03052007-2.zip");
    EXPECT_EQ(Dir.Read("target/or3b_README.txt"), kBackupReadmeText);
    EXPECT_EQ(Members(second), std::vector<std::string>{"brp.zip"});
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(target)) files += entry.is_regular_file();
    // Two zips and a single read-me: the second backup adds no other copy of it.
    EXPECT_EQ(files, 3u);
}

// A backup into the work folder (the wizard's first choice) leaves its zip and the read-me
// there, and nothing it built on the way.
TEST_F(BackupsTest, ABackupLeavesNoStagingFolderBesideItsZip) {
    WriteUserData();
    std::string written;
    {
        TBackupWork work;
        work.BuildZips({0, 2});
        // Here the target is the folder the zips are built in, so leftovers of the building would
        // show up beside the result.
        EXPECT_EQ(work.CopyToTarget(BackupWorkFolder(), nullptr, system_clock::now(), written),
                  "");
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(BackupWorkFolder()))
        left.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order. Sorted, the zip comes first, because the digit
    // after or3b_ sorts before the R of README.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{fs::path(written).filename().string(),
                                              kBackupReadmeName}));
}

TEST_F(BackupsTest, TargetProblemsGiveTheirMessageAndLeaveNoFile) {
    WriteUserData();
    TBackupWork work;
    work.BuildZips({1});
    const auto now = system_clock::now();
    std::string written;
    // A missing folder the user does not want created, and a file in place of the folder.
    EXPECT_EQ(work.CopyToTarget(
                  Dir.Folder() + "missing", [] { return false; }, now, written),
              kUnusablePathText);
    // A refusal must not leave the folder behind.
    EXPECT_FALSE(fs::exists(Dir.Path() / "missing"));
    Dir.Write("plainfile", "x");
    EXPECT_EQ(work.CopyToTarget(Dir.Folder() + "plainfile", nullptr, now, written),
              kUnusablePathText);
    // A target that cannot take the files (the read-me's place is taken by a folder).
    fs::create_directories(Dir.Path() / "blocked" / kBackupReadmeName);
    // The folder itself is usable, so this fails only during the writing, after the checks of the
    // path have passed.
    const std::string message = work.CopyToTarget(Dir.Folder() + "blocked", nullptr, now, written);
    EXPECT_EQ(message.rfind("There was an error writing the file to the specified path.", 0), 0u);
    // The one entry left is the folder planted above, so a zip already copied was taken away
    // again.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(Dir.Path() / "blocked"), fs::directory_iterator()), 1);
    // Holds after all three failures: a file name is given only for a backup that was written.
    EXPECT_TRUE(written.empty());
}

TEST_F(BackupsTest, TheBackupLocationIsRememberedWithoutFloppyDrives) {
    TBackupLocation location = ReadBackupLocation();
    // Without an ini file the work folder is the default, given without its closing slash.
    EXPECT_EQ(location.LastPath + "/", BackupWorkFolder());
    EXPECT_EQ(location.LastDrive, 2);
    Dir.Write("user/Data/backups.ini", "[Backups]\nLastPath=/media/x\nLastDrive=0\n");
    location = ReadBackupLocation();
    EXPECT_EQ(location.LastPath, "/media/x");
    // The stored drive 0 is replaced by 2, while the path beside it is taken as it stands.
    EXPECT_EQ(location.LastDrive, 2);
    WriteBackupLocation({"/data/backups", 2});
    EXPECT_EQ(ReadBackupLocation().LastPath, "/data/backups");
}

// The restore ------------------------------------------------------------------------------

class RestoresTest : public BackupsTest {
  protected:
    // Makes a backup of the groups and answers its file.
    std::string MakeBackup(const std::vector<int32_t>& groups) {
        TBackupWork work;
        work.BuildZips(groups);
        std::string written;
        EXPECT_EQ(work.CopyToTarget(
                      Dir.Folder() + "backups", [] { return true; }, system_clock::now(), written),
                  "");
        return written;
    }
    // The restorer's first callback captures the fixture and records each question; the second
    // supplies a book's name for a note. A restorer must therefore not outlive its test.
    TFileRestorer MakeRestorer() {
        TFileRestorer restorer(
            [this](const std::string& text) {
                Questions.push_back(text);
                // A question nobody planned for is answered with keep, so it changes no file but
                // still shows in the count of Questions.
                if (Answers.empty()) return oaKeep;
                const uint8_t answer = Answers.front();
                Answers.pop_front();
                return answer;
            },
            [](int32_t pub, int32_t book) -> std::optional<std::string> {
                // Matches the note 12-345.html, whose name is made of the two numbers. For other
                // pairs there is no name, and the question falls back to the file name.
                if (pub == 12 && book == 345) return std::string("Gen Comm");
                return std::nullopt;
            });
        return restorer;
    }
    void MakeNewer(const std::string& relative) {
        // Two days ahead is clearly newer than the backup's copy, whatever the time zone or the
        // two-second steps of zip dates.
        platform::SetFileDate(User(relative), system_clock::now() + hours(48));
    }

    std::vector<std::string> Questions;
    std::deque<uint8_t> Answers;
};

TEST_F(RestoresTest, TheSourceScanListsBackupsNewestFirstAndTheirGroupsInArchiveOrder) {
    // A missing folder gives an empty list, not an error.
    EXPECT_TRUE(ScanBackupSource(Dir.Folder() + "nothing").empty());
    Dir.Write("src/or3b_01012020-1.zip", "");
    Dir.Write("src/or3b_01012021-1.zip", "");
    Dir.Write("src/other.zip", "");
    // A folder whose name fits the pattern must not be listed as a backup.
    fs::create_directories(Dir.Path() / "src" / "or3b_folder.zip");
    // The files are written within moments of each other, so their dates are set a year apart to
    // make the order certain.
    platform::SetFileDate(Dir.Folder() + "src/or3b_01012020-1.zip", sys_days{2020y / 1 / 1});
    platform::SetFileDate(Dir.Folder() + "src/or3b_01012021-1.zip", sys_days{2021y / 1 / 1});
    const auto entries = ScanBackupSource(Dir.Folder() + "src");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(fs::path(entries[0].FileName).filename(), "or3b_01012021-1.zip");
    // One backup needs no choice; the selection is shown from two on.
    EXPECT_FALSE(ShowBackupSelection(1));
    EXPECT_TRUE(ShowBackupSelection(2));

    test::WriteZipFixture(Dir.Folder() + "src/or3b_x.zip", {{"mydocs.zip", "a"},
                                                            {"readme.txt", "b"},
                                                            {"sys.zip", "c"},
                                                            {"sub/brp.zip", "d"},
                                                            {"../desktops.zip", "e"}});
    // The whole member name has to be that of a group zip. So readme.txt is passed over, and so
    // are brp.zip in a sub-folder and desktops.zip behind "../".
    EXPECT_EQ(ListBackupGroups(Dir.Folder() + "src/or3b_x.zip"), (std::vector<int32_t>{4, 0}));
}

TEST_F(RestoresTest, ChosenGroupsAreExtractedAndListedInRestoreDat) {
    WriteUserData();
    const std::string backup = MakeBackup({0, 1, 2});
    EXPECT_EQ(ListBackupGroups(backup), (std::vector<int32_t>{0, 1, 2}));
    const auto written = ExtractBackupGroups(backup, {2, 0});
    // Asked for as 2 and 0, they still come back as 0 and 2, and restore.dat lists them in that
    // order.
    EXPECT_EQ(written, (std::vector<std::string>{GetBackupGroupZip(0), GetBackupGroupZip(2)}));
    EXPECT_EQ(Dir.Read("user/restore.dat"),
              GetBackupGroupZip(0) + "\n" + GetBackupGroupZip(2) + "\n");
    EXPECT_FALSE(platform::FileExists(GetBackupGroupZip(1)));
}

// A backup that also holds 100 MB of no group: the restore unpacks the chosen group zips only
// (all of it would pass the packing bound of an extraction and be refused).
TEST_F(RestoresTest, ARestoreUnpacksOnlyTheChosenGroupsNotABigMemberOfNone) {
    WriteUserData();
    const std::string made = MakeBackup({0, 1});
    const std::string backup = Dir.Folder() + "backups/or3b_big.zip";
    {
        // The block closes the reader and the writer before the new backup is opened.
        const platform::TZipReader reader(made);
        platform::TZipWriter writer(backup);
        for (const auto& member : reader.Members())
            writer.AddBytes(member.Name, reader.ReadMember(member.Index, uint64_t{1} << 30));
        // 100 << 20 is 104,857,600 bytes. Zeros deflate to a tiny fraction of that, so the backup
        // stays small on disk while its unpacked size is huge.
        writer.AddBytes("big.bin", std::string(std::size_t{100} << 20, '\0'));
        writer.Commit();
    }
    const auto written = ExtractBackupGroups(backup, {1});
    EXPECT_EQ(written, (std::vector<std::string>{GetBackupGroupZip(1)}));
    EXPECT_FALSE(platform::FileExists(GetBackupGroupZip(0)));
    // Searches below the work folder at every depth, so a copy left in a sub-folder would be found
    // too.
    for (const auto& entry : fs::recursive_directory_iterator(BackupWorkFolder()))
        EXPECT_NE(entry.path().filename(), "big.bin");
}

// The bar of a restore moves with its files, from none to all, not one step per group zip.
TEST_F(RestoresTest, TheProgressOfARestoreCountsItsFiles) {
    // 40 documents; WriteUserData adds essay.html as the 41st.
    for (int i = 0; i < 40; ++i)
        Dir.Write("library/My Documents/doc" + std::to_string(i) + ".html", "doc");
    WriteUserData();
    const auto lines = ExtractBackupGroups(MakeBackup({1, 4}), {1, 4});
    std::vector<std::pair<int64_t, int64_t>> told;
    MakeRestorer().RestoreFiles(
        lines, [&](int64_t step, int64_t steps) { told.emplace_back(step, steps); });
    // 41 documents and the reading plan, each unpacked and put in place.
    const int64_t steps = 2 * 42;
    // An ASSERT, because front() and back() below must not be called on an empty vector.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), std::make_pair(int64_t{0}, steps));
    EXPECT_EQ(told.back(), std::make_pair(steps, steps));
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    // At least 42 reports are asked for, so single steps may be told together, but two jumps for
    // the two group zips would fail.
    EXPECT_GE(told.size(), size_t{steps / 2});
    EXPECT_EQ(Dir.Read("library/My Documents/doc7.html"), "doc");
}

TEST_F(RestoresTest, NewerNotesAskAndOtherFilesAreReplaced) {
    WriteUserData();
    Dir.Write("user/Desktops/Default/bible.html", "bible notes");
    Dir.Write("user/Desktops/Default/7-8.html", "unknown book");
    const std::string backup = MakeBackup({1, 2});
    // Extracted before the changes below, so each changed file is newer than its copy in the
    // backup.
    const auto lines = ExtractBackupGroups(backup, {1, 2});
    Dir.Write("user/Data/readingplan.xml", "newer plan");
    MakeNewer("Data/readingplan.xml");
    for (const char* name : {"12-345.html", "7-8.html", "bible.html"}) {
        Dir.Write(std::string("user/Desktops/Default/") + name, "newer");
        MakeNewer(std::string("Desktops/Default/") + name);
    }
    Dir.Write("user/Desktops/Default/desktop.ini", "newer ini");
    MakeNewer("Desktops/Default/desktop.ini");

    {
        SCOPED_TRACE("no to each");
        TFileRestorer restorer = MakeRestorer();
        // Five files are newer but only three answers are needed: the reading plan and desktop.ini
        // are replaced without asking.
        Answers = {oaKeep, oaKeep, oaKeep};
        restorer.RestoreFiles(lines);
        EXPECT_EQ(Questions.size(), 3u);
        EXPECT_NE(Questions[0].find("The existing copy of Notes for Gen Comm is newer"),
                  std::string::npos);
        // No name is known for publication 7, book 8, so the question shows the file name.
        EXPECT_NE(Questions[1].find("The existing copy of 7-8.html is newer"), std::string::npos);
        EXPECT_NE(Questions[2].find("The existing copy of Bible notes is newer"),
                  std::string::npos);
        EXPECT_EQ(Dir.Read("user/Desktops/Default/12-345.html"), "newer");
        // No prompt definition: replaced unasked.
        EXPECT_EQ(Dir.Read("user/Data/readingplan.xml"), "<plan/>");
        EXPECT_EQ(Dir.Read("user/Desktops/Default/desktop.ini"), "[Desktop]\n");
    }
    {
        SCOPED_TRACE("yes to all");
        Questions.clear();
        // A new restorer, because the overwrite mode is kept in the object. The three notes are
        // still the newer ones, since the first pass kept them.
        TFileRestorer restorer = MakeRestorer();
        Answers = {oaReplaceAll};
        restorer.RestoreFiles(lines);
        // The first answer covers the other two notes as well.
        EXPECT_EQ(Questions.size(), 1u);
        EXPECT_EQ(restorer.OverwriteMode(), oaReplaceAll);
        EXPECT_EQ(Dir.Read("user/Desktops/Default/12-345.html"), "<p>note</p>");
        EXPECT_EQ(Dir.Read("user/Desktops/Default/bible.html"), "bible notes");
    }
}

TEST_F(RestoresTest, CancelStopsTheRestAndHostileMembersAreNeverWritten) {
    Dir.Write("user/Desktops/a.html", "newer a");
    MakeNewer("Desktops/a.html");
    Dir.Write("user/Desktops/c.html", "current c");
    fs::create_directories(Dir.Path() / "elsewhere");
    // A link inside Desktops that leads out of it: writing link/x.html through it would put the
    // file into elsewhere.
    fs::create_directory_symlink(Dir.Path() / "elsewhere",
                                 Dir.Path() / "user" / "Desktops" / "link");
    fs::create_directories(BackupWorkFolder());
    // The order matters. The two members that lead outside come first and must not stop the rest;
    // b.html is new and written unasked; a.html raises the question that is cancelled; c.html
    // comes after it and must stay as it is.
    test::WriteZipFixture(GetBackupGroupZip(2), {{"../evil.html", "evil"},
                                                 {"link/x.html", "through the link"},
                                                 {"b.html", "b"},
                                                 {"a.html", "old a"},
                                                 {"c.html", "old c"}});
    TFileRestorer restorer = MakeRestorer();
    Answers = {oaCancel};
    // The other entries are an empty line, a zip that does not exist and a name of no group. None
    // of them raises an error in this cancelled run.
    restorer.RestoreFiles({GetBackupGroupZip(2), "", Dir.Folder() + "user/missing/sys.zip",
                           Dir.Folder() + "not-a-group.zip"});
    EXPECT_EQ(restorer.OverwriteMode(), oaCancel);
    EXPECT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Dir.Read("user/Desktops/b.html"), "b");
    EXPECT_EQ(Dir.Read("user/Desktops/a.html"), "newer a");
    EXPECT_EQ(Dir.Read("user/Desktops/c.html"), "current c");
    // From Desktops, "../evil.html" would have landed here.
    EXPECT_FALSE(fs::exists(Dir.Path() / "user" / "evil.html"));
    EXPECT_TRUE(fs::is_empty(Dir.Path() / "elsewhere"));
}

TEST_F(RestoresTest, RestoredSettingsSurviveTheNextSave) {
    // The backup holds the interval 9 and the current file 2, so the value read at the end tells
    // which one won.
    Dir.Write("user/" + fs::path(ProgramSettingsFileName()).filename().string(),
              "[Connections]\nUpdateInterval=9\n");
    const std::string backup = MakeBackup({0});
    Dir.Write("user/" + fs::path(ProgramSettingsFileName()).filename().string(),
              "[Connections]\nUpdateInterval=2\n");
    const auto lines = ExtractBackupGroups(backup, {0});
    // The restore runs before the options store is loaded.
    MakeRestorer().RestoreFiles(lines);
    // The store is loaded only now and so reads the restored file. Loaded before the restore, it
    // would still hold 2 and Save would write that.
    InitPropertyStreams();
    InitSettings();
    EXPECT_EQ(Settings().UpdateInterval, 9);
    // Changes another setting, so that Save has something to write while the restored interval has
    // to be carried along.
    Settings().LastUpdateCheck = system_clock::now();
    Settings().Save();
    FreeSettings();
    EXPECT_NE(platform::ReadWholeFile(ProgramSettingsFileName()).find("UpdateInterval=9"),
              std::string::npos);
}

}  // namespace
}  // namespace orinthe

namespace orinthe {
namespace {

// Damage is met at two places: first in an extracted group zip, which the restorer opens, then in
// the backup itself, which listing and extracting open. Each raises EZipError.
TEST_F(RestoresTest, DamagedArchivesRaiseAndKeepTheCurrentFiles) {
    WriteUserData();
    const std::string backup = MakeBackup({2});
    const auto lines = ExtractBackupGroups(backup, {2});
    Dir.Write("user/Desktops/Default/desktop.ini", "current");
    test::CutFile(lines[0], 30);
    EXPECT_THROW(MakeRestorer().RestoreFiles(lines), platform::EZipError);
    // A file without a prompt is replaced unasked, so its staying shows that the error came before
    // anything was written.
    EXPECT_EQ(Dir.Read("user/Desktops/Default/desktop.ini"), "current");
    test::CutFile(backup, 30);
    EXPECT_THROW(ListBackupGroups(backup), platform::EZipError);
    EXPECT_THROW(ExtractBackupGroups(backup, {2}), platform::EZipError);
}

}  // namespace
}  // namespace orinthe

namespace orinthe {
namespace {

TEST_F(RestoresTest, AnOldBackupNeverBringsBackTheUpdatesFiles) {
    Dir.Write("user/versions.ini", "Orinthe2=171\n");
    fs::create_directories(BackupWorkFolder());
    // BuildZips leaves versions.ini out, so the group zip is made by hand to hold one. The
    // restorer has to skip it on its own and still restore the file next to it.
    test::WriteZipFixture(GetBackupGroupZip(0),
                          {{"versions.ini", "Orinthe2=100\n"}, {"orinthe.ini", "[Options]\n"}});
    MakeRestorer().RestoreFiles({GetBackupGroupZip(0)});
    EXPECT_EQ(Dir.Read("user/versions.ini"), "Orinthe2=171\n");
    EXPECT_EQ(Dir.Read("user/orinthe.ini"), "[Options]\n");
}

}  // namespace
}  // namespace orinthe

namespace orinthe {
namespace {

TEST_F(RestoresTest, ACraftedGroupZipRestoresOnlyWhatItsGroupBacksUp) {
    fs::create_directories(BackupWorkFolder());
    // The restorer does not take a member just because it is in the zip. Group 0 accepts settings
    // files on its first level, which leaves orinthe.ini alone.
    test::WriteZipFixture(GetBackupGroupZip(0), {{"Data/servers.ini", "[Servers]\nHttp=evil\n"},
                                                 {"orinthe", "#!/bin/sh\n"},
                                                 {"notes.txt", "not a settings file"},
                                                 {"orinthe.ini", "[Options]\n"}});
    // Group 1 restores into Data, where a servers.ini would land beside the reading plan. Only
    // readingplan.xml at the top of the zip is taken.
    test::WriteZipFixture(GetBackupGroupZip(1), {{"readingplan.xml", "<plan/>"},
                                                 {"sub/readingplan.xml", "<deep/>"},
                                                 {"servers.ini", "[Servers]\n"}});
    MakeRestorer().RestoreFiles({GetBackupGroupZip(0), GetBackupGroupZip(1)});
    EXPECT_EQ(Dir.Read("user/orinthe.ini"), "[Options]\n");
    EXPECT_EQ(Dir.Read("user/Data/readingplan.xml"), "<plan/>");
    // Also checks that the refused sub/readingplan.xml did not even leave its folder.
    for (const char* planted :
         {"user/Data/servers.ini", "user/orinthe", "user/notes.txt", "user/Data/sub"})
        EXPECT_FALSE(fs::exists(Dir.Path() / planted)) << planted;
}

}  // namespace
}  // namespace orinthe

namespace orinthe {
namespace {

TEST_F(RestoresTest, ABackupMadeOverAPendingRestoreLeavesItsZipsAndGoneZipsAreNamed) {
    WriteUserData();
    const std::string backup = MakeBackup({1, 2});
    const auto lines = ExtractBackupGroups(backup, {1, 2});
    {
        // The Backup wizard opened, run and cancelled before the restart.
        TBackupWork work;
        // Builds the same groups that wait to be restored. Build zips and extracted group zips
        // have separate names, so the end of this work removes only its own.
        work.BuildZips({0, 1, 2});
    }
    for (const auto& zip : lines) EXPECT_TRUE(platform::FileExists(zip)) << zip;
    Dir.Write("user/Data/readingplan.xml", "<changed/>");
    MakeRestorer().RestoreFiles(lines);
    EXPECT_EQ(Dir.Read("user/Data/readingplan.xml"), "<plan/>");

    // Takes away the Desktops zip, the second of the two; the reading plan's zip is still there.
    platform::RemoveFile(lines[1]);
    Dir.Write("user/Data/readingplan.xml", "<changed/>");
    try {
        MakeRestorer().RestoreFiles(lines);
        ADD_FAILURE() << "no exception";
    } catch (const EInternalException& e) {
        const std::string text = e.what();
        // rfind with position 0 tests only the start of the text, so the message has to begin with
        // this and then name the missing zip.
        EXPECT_EQ(text.rfind(kRestoreZipsMissingText, 0), 0u) << text;
        EXPECT_NE(text.find(lines[1]), std::string::npos) << text;
    }
    // The zip that was there is restored all the same; the exception reports the missing one and
    // does not undo the rest.
    EXPECT_EQ(Dir.Read("user/Data/readingplan.xml"), "<plan/>");
}

}  // namespace
}  // namespace orinthe

namespace orinthe {
namespace {

// Every file below the folder with its bytes.
std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
    // Keyed by the path relative to the folder, so two results compare equal only if names and
    // bytes all agree. Empty folders are not seen.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] =
                platform::ReadWholeFile(entry.path().string());
    return files;
}

// A backup of the settings, the desktops and My Documents whose desktops hold a member that
// unpacks to far more than its directory entry says.
class DamagedRestoreTest : public RestoresTest {
  protected:
    void SetUp() override {
        RestoresTest::SetUp();
        WriteUserData();
        // Lines follows the group order: settings, Desktops, My Documents. The tests below rely on
        // Lines[1] being Desktops.
        Lines = ExtractBackupGroups(MakeBackup({0, 2, 4}), {0, 2, 4});
        // A fatal failure in SetUp keeps the test body from running, so the tests may index Lines
        // without checking.
        ASSERT_EQ(Lines.size(), 3u);
        // What the user changed since the backup.
        Dir.Write("user/orinthe.ini", "[Options]\nCurrent=1\n");
        Dir.Write("user/Desktops/Default/12-345.html", "<p>current note</p>");
        Dir.Write("library/My Documents/essay.html", "current essay");
    }

    std::vector<std::string> Lines;
};

TEST_F(DamagedRestoreTest, ADamagedSecondGroupRestoresNothingAndNamesTheGroup) {
    // The note's entry says 1000 bytes, but its data unpacks to 8 << 20, which is 8,388,608. The
    // first member is sound, so the fault shows only in the middle of unpacking the second group.
    platform::WriteFileAtomic(
        Lines[1], WriteLyingZip({{"Default/desktop.ini", "[Desktop]\n"},
                                 {"Default/12-345.html", "", uint64_t{8} << 20, 1000}}));
    const auto user = FilesBelow(Dir.Path() / "user");
    const auto library = FilesBelow(Dir.Path() / "library");
    try {
        MakeRestorer().RestoreFiles(Lines);
        ADD_FAILURE() << "no error";
    } catch (const platform::EZipError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("the group \"Desktops\" of the backup cannot be unpacked"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("more than its directory entry says"), std::string::npos) << text;
        EXPECT_NE(text.find("Nothing was restored"), std::string::npos) << text;
    }
    // The settings group before it was sound, yet its file is unchanged too: all groups have to be
    // unpacked before the first file is put in place.
    EXPECT_EQ(FilesBelow(Dir.Path() / "user"), user);
    EXPECT_EQ(FilesBelow(Dir.Path() / "library"), library);
    // The staging folders have to go on the failing path as well.
    for (const auto& entry : fs::directory_iterator(BackupWorkFolder()))
        EXPECT_NE(entry.path().filename().string().rfind(kRestoreStagingPrefix, 0), 0u)
            << entry.path();
}

// A file that cannot be put in place (a full disk) once the settings and a note were: the error
// names what was restored, what in part and what not.
TEST_F(DamagedRestoreTest, AFileThatCannotBePutInPlaceNamesWhatWasRestoredAndWhatNot) {
    // Answers the question about the changed note, which comes before desktop.ini in the zip and
    // so is in place when the write fails.
    Answers = {oaReplace};
    try {
        // Writing fails for this one path while the object lives, that is until the try block is
        // left.
        const platform::TScopedWriteFailure full(
            Dir.Folder() + "user/Desktops/Default/desktop.ini", ENOSPC);
        MakeRestorer().RestoreFiles(Lines);
        ADD_FAILURE() << "no error";
    } catch (const EInternalException& e) {
        const std::string text = e.what();
        for (const char* said :
             {"No space left on device", "Restored: \"System Configuration\".",
              "Restored in part: \"Desktops\".", "Not restored: \"My Documents\"."})
            EXPECT_NE(text.find(said), std::string::npos) << said << " in " << text;
    }
    EXPECT_EQ(Dir.Read("user/orinthe.ini"), "[Options]\n");
    EXPECT_EQ(Dir.Read("user/Desktops/Default/12-345.html"), "<p>note</p>");
    // The failed write left the file whole instead of cut short or empty.
    EXPECT_EQ(Dir.Read("user/Desktops/Default/desktop.ini"), "[Desktop]\n");
    EXPECT_EQ(Dir.Read("library/My Documents/essay.html"), "current essay");

    Dir.Write("user/orinthe.ini", "[Options]\nCurrent=1\n");
    try {
        // Now the very first file fails, so no group has got anything and all three must be named
        // as not restored.
        const platform::TScopedWriteFailure full(Dir.Folder() + "user/orinthe.ini", ENOSPC);
        MakeRestorer().RestoreFiles(Lines);
        ADD_FAILURE() << "no error";
    } catch (const EInternalException& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("Not restored: \"System Configuration\", \"Desktops\", \"My "
                            "Documents\"."),
                  std::string::npos)
            << text;
        // The search minds capitals, so "Not restored" does not match; it would find only the
        // lines on restored or partly restored groups.
        EXPECT_EQ(text.find("Restored"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace orinthe
