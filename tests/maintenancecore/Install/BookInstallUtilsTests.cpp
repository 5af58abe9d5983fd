/*
 * Tests how a book enters the library from a downloaded package or a disc folder, and how an
 * install that was killed is repaired later. Most tests place an installed book in a temporary
 * library, build a package or folder, run the install and compare folders as maps of path to
 * content, so a lost or stray file fails like a wrong one. The host records closed tabs, reminders
 * and the busy box; the prompter records messages. The recovery tests write a staging folder and
 * its journal by hand, then run RecoverInterruptedInstalls or a new install over them.
 */
#include "maintenance/Install/Core/BookInstallUtils.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "maintenancecore/Install/InstallFixture.h"
#include "platform/ZipArchives.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;
using test::TZipFixtureEntry;
using E = TZipFixtureEntry;

class BookInstallUtilsTest : public test::InstallFixture {
  protected:
    // Installs the package over a fresh library holding the KJV in "kjv": the KJV stays as it
    // was; a refusal (reason not empty) says the reason and keeps the zip. True when installed.
    bool InstallOverTheKJV(const std::string& libraryPath,
                           const std::vector<TZipFixtureEntry>& members, const char* reason) {
        // The files and the manager's book list are cleared together; a book left in the list from
        // an earlier case could make the next package look like a takeover.
        fs::remove_all(Dir.Path() / "library");
        LibraryManager()->Books().Clear();
        Prompter.Prompts.clear();
        InstallBook(500, 1, "kjv");
        const auto kjv = Files("library/kjv");
        const std::string zip = Dir.Folder() + "package.zip";
        test::WritePackage(zip, libraryPath, members);
        // Read before the install, because a successful one deletes the zip.
        const std::string zipBytes = platform::ReadWholeFile(zip);

        const bool installed = InstallDownloadedBook(zip, Host);

        EXPECT_EQ(Files("library/kjv"), kjv);
        // An empty reason means that the package is expected to install.
        if (!*reason) {
            EXPECT_TRUE(installed);
            EXPECT_TRUE(Prompter.Prompts.empty());
            return installed;
        }
        EXPECT_FALSE(installed);
        EXPECT_EQ(Prompter.Prompts.size(), 1u);
        // The ASSERT macros return without a value and cannot be used in a function returning
        // bool, so this test guards the index instead.
        if (!Prompter.Prompts.empty()) {
            EXPECT_NE(Prompter.Prompts[0].Text.find("Please contact tech support"),
                      std::string::npos);
            EXPECT_NE(Prompter.Prompts[0].Text.find(reason), std::string::npos)
                << Prompter.Prompts[0].Text;
        }
        EXPECT_EQ(platform::ReadWholeFile(zip), zipBytes);
        return installed;
    }
};

TEST(BookInstallUtils, LibraryPathIsReadAndChecked) {
    // Backslashes become slashes, and outer spaces and a final slash are cut. The key is found in
    // any case, with or without a section. A leading slash, a drive or a ".." gives an empty path,
    // even for "a\..\b", which would stay inside the library.
    struct TCase {
        const char* ini;
        const char* path;
    } cases[] = {
        {"LibraryPath=Bibles\\KJV", "Bibles/KJV"},
        {"[Install]\r\nlibrarypath = Bibles/KJV/ \r\n", "Bibles/KJV"},
        {"Other=1\nLibraryPath=XRefs", "XRefs"},
        {"LibraryPath=", ""},
        {"LibraryPath=..\\..\\etc", ""},
        {"LibraryPath=a\\..\\b", ""},
        {"LibraryPath=/abs", ""},
        {"LibraryPath=\\abs", ""},
        {"LibraryPath=C:\\Books", ""},
        {"NoPath=1", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadLibraryPath(c.ini), c.path) << c.ini;
}

TEST_F(BookInstallUtilsTest, PackagesInstallByTheirPropertyMember) {
    struct TCase {
        const char* title;
        std::string libraryPath;
        std::vector<TZipFixtureEntry> members;
        std::map<std::string, std::string> installed;  // below the library folder
        // The first case gives pubnum 0 and booknum 0 in its property file, yet the tabs to close
        // are those of 0-895, the book installed in that folder.
        std::string closed;                            // the tabs closed: the book's identifier
    } cases[] = {
        {"a cross-reference book without an identifier",
         "XRefs\\HCSB",
         {{"hcsb.mxp", "title=HCSB XRefs\r\npubnum=0\r\nbooknum=0\r\n"}, {"hcsb.dat", "d"}},
         {{"XRefs/HCSB/hcsb.mxp", "title=HCSB XRefs\r\npubnum=0\r\nbooknum=0\r\n"},
          {"XRefs/HCSB/hcsb.dat", "d"}},
         "close 0-895"},
        {"an upper-case extension and a sub-folder member",
         "Bibles/Twelve",
         {{"maps/12-345.map", "m"}, {"12-345.MBP", test::MbpText(12, 345)}},
         {{"Bibles/Twelve/maps/12-345.map", "m"},
          {"Bibles/Twelve/12-345.MBP", test::MbpText(12, 345)}},
         "close 12-345"},
        {"hostile members are skipped",
         "Bibles/Twelve",
         {{"12-345.mbp", test::MbpText(12, 345)},
          {"../../evil.txt", "x"},
          {"..\\..\\evil.txt", "x"},
          {"/abs.txt", "x"},
          {"C:\\x.txt", "x"},
          {"link", "../../outside", E::Link}},
         {{"Bibles/Twelve/12-345.mbp", test::MbpText(12, 345)}},
         "close 12-345"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(Dir.Path() / "library");
        LibraryManager()->Books().Clear();
        Host.Calls.clear();
        // The installed copies live where the packages put them: a book keeps its folder.
        InstallBook(0, 895, "XRefs/HCSB");
        InstallBook(12, 345, "Bibles/Twelve");
        // A folder beside the library, whose content must be the same after every package.
        Dir.Write("outside/keep.txt", "keep");
        const std::string zip = Dir.Folder() + "package.zip";
        test::WritePackage(zip, c.libraryPath, c.members);
        // The expected result starts from the files already there, because an install lays the
        // package over them: a file the package does not hold stays.
        auto installed = Files("library");

        EXPECT_TRUE(InstallDownloadedBook(zip, Host));

        for (const auto& [path, content] : c.installed) installed[path] = content;
        const std::string folder =
            c.libraryPath == "Bibles/Twelve" ? "Bibles/Twelve/" : "XRefs/HCSB/";
        // The package's install.ini is kept beside the book as it came, so "XRefs\HCSB" keeps its
        // backslash here although the folder was found through the converted path.
        installed[folder + "install.ini"] = "LibraryPath=" + c.libraryPath + "\r\n";
        EXPECT_EQ(Files("library"), installed);
        EXPECT_EQ(Files("outside"), (std::map<std::string, std::string>{{"keep.txt", "keep"}}));
        // The zip has done its work and is deleted, unlike after a refusal.
        EXPECT_FALSE(fs::exists(zip));
        // The book's tabs are closed before the busy box opens and before its files are replaced.
        EXPECT_EQ(Host.Calls,
                  (std::vector<std::string>{c.closed, "busy Installing book...", "idle"}));
        EXPECT_TRUE(Prompter.Prompts.empty());
    }
}

// A package that cannot be used or installed says so and changes nothing: the zip stays, and so
// does the installed copy.
// Notes each message among the host's calls: the busy box, kept on top, would cover it.
struct TNotingPrompter : TRecordingPrompter {
    // Shares the host's own list, so messages and busy box calls stand in one sequence; the list
    // must outlive the prompter.
    explicit TNotingPrompter(std::vector<std::string>& calls) : Calls(calls) {}
    void ShowMessage(TPromptKind kind, const std::string& text) override {
        Calls.push_back("message");
        // The base class still records the text, so the usual checks on Prompts work as well.
        TRecordingPrompter::ShowMessage(kind, text);
    }
    std::vector<std::string>& Calls;
};

TEST_F(BookInstallUtilsTest, FailingPackagesKeepTheZipAndTheInstalledBook) {
    // This prompter takes over from the fixture's for the whole test, so the checks below read
    // prompter.Prompts and not Prompter.Prompts.
    TNotingPrompter prompter(Host.Calls);
    TScopedUserPrompter usePrompter(prompter);
    const std::string good = test::MbpText(12, 345);
    struct TCase {
        const char* title;
        // Run inside the loop, after the library has been set up again: the read-only case changes
        // the flag of an installed file, which must exist by then.
        std::function<void(const std::string& zip)> make;
        const char* message;
        // The last two fields of a case may be left out; the case with its own limit sets 65 536
        // bytes against a member of 1 048 576.
        uint64_t limit = kPackageByteLimit;
    } cases[] = {
        {"no install.ini",
         [&](const std::string& zip) {
             test::WriteZipFixture(zip, {{"12-345.mbp", good}});
         },
         "Please contact tech support"},
        {"a library path leaving the library",
         [&](const std::string& zip) {
             test::WritePackage(zip, "..\\..\\elsewhere", {{"12-345.mbp", good}});
         },
         "Please contact tech support"},
        {"no property member",
         [&](const std::string& zip) {
             test::WritePackage(zip, "Bibles/Old", {{"x.dat", "d"}});
         },
         "names no valid book"},
        {"a damaged property member",
         [&](const std::string& zip) {
             test::WritePackage(zip, "Bibles/Old", {{"12-345.mbp", "<bookproperties"}});
         },
         "names no valid book"},
        {"a CRC error",
         [&](const std::string& zip) {
             test::WritePackage(
                 zip, "Bibles/Old",
                 {{"12-345.mbp", good}, {"12-345.dat", "NEW-BOOK-TEXT", E::File, true}});
             // The archive's structure stays whole, so the fault shows only when the member's data
             // is checked against its checksum.
             test::FlipByteOf(zip, "NEW-BOOK-TEXT");
         },
         "CRC error"},
        {"a truncated archive",
         [&](const std::string& zip) {
             test::WritePackage(
                 zip, "Bibles/Old",
                 {{"12-345.mbp", good}, {"12-345.dat", std::string(9000, 'n'), E::File, true}});
             // A zip keeps its directory of members at the end, so a file cut short has lost it.
             test::CutFile(zip, 5000);
         },
         "cannot be read"},
        {"a zip bomb past the limit",
         [&](const std::string& zip) {
             test::WritePackage(zip, "Bibles/Old",
                                {{"12-345.mbp", good}, {"12-345.dat", std::string(1 << 20, 'b')}});
         },
         "more than the limit", 64 * 1024},
        {"a read-only installed file",
         [&](const std::string& zip) {
             // The new file comes first and could be written without trouble; if it were left
             // behind when the read-only file stops the install, the comparison of the library
             // would show it.
             test::WritePackage(
                 zip, "Bibles/Old",
                 {{"a-new-file.dat", "n"}, {"12-345.mbp", good}, {"12-345.dat", "new"}});
             platform::SetReadOnlyFlag(Dir.Folder() + "library/Bibles/Old/12-345.dat", true);
         },
         "read-only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(Dir.Path() / "library");
        LibraryManager()->Books().Clear();
        prompter.Prompts.clear();
        Host.Calls.clear();
        InstallBook(12, 345, "Bibles/Old");
        const std::string zip = Dir.Folder() + "package.zip";
        c.make(zip);
        // Read after make, which has built the zip and, for two cases, damaged it.
        const std::string zipBytes = platform::ReadWholeFile(zip);
        auto before = Files("library");

        EXPECT_FALSE(InstallDownloadedBook(zip, Host, c.limit));

        ASSERT_EQ(prompter.Prompts.size(), 1u);
        // The message names the zip, so the user can find the package that was kept.
        EXPECT_NE(prompter.Prompts[0].Text.find(zip), std::string::npos);
        EXPECT_NE(prompter.Prompts[0].Text.find(c.message), std::string::npos)
            << prompter.Prompts[0].Text;
        // No busy box is left over the message.
        const auto message = std::find(Host.Calls.begin(), Host.Calls.end(), "message");
        // Counts what came before the message: each "busy" needs its "idle" by then. The counts
        // also agree, at zero, when no busy box was opened.
        EXPECT_EQ(std::count_if(Host.Calls.begin(), message,
                                [](const std::string& call) { return call.rfind("busy", 0) == 0; }),
                  std::count(Host.Calls.begin(), message, "idle"));
        EXPECT_EQ(platform::ReadWholeFile(zip), zipBytes);
        EXPECT_EQ(Files("library"), before);
        // Cleared in each round, after the comparison, so that the next round's removal does not
        // meet a read-only file.
        platform::SetReadOnlyFlag(Dir.Folder() + "library/Bibles/Old/12-345.dat", false);
    }
}

TEST_F(BookInstallUtilsTest, ABookWithUserFilesIsBackedUpBeforeItIsReplaced) {
    struct TCase {
        const char* title;
        // A file of this book on a desktop is what calls for a backup. Nested desktops count too,
        // while 12-3456 is another book although its name begins with 12-345.
        const char* userFile;  // below the desktops folder; empty for none
        std::vector<std::string> calls;
    } cases[] = {
        {"notes in a desktop",
         "Default/12-345.html",
         {"reminder replace", "close 12-345", "busy Installing book...", "idle"}},
        {"highlights in a nested desktop",
         "Study/sub/12-345.hlt",
         {"reminder replace", "close 12-345", "busy Installing book...", "idle"}},
        {"no user file", "", {"close 12-345", "busy Installing book...", "idle"}},
        {"another book's notes",
         "Default/12-3456.html",
         {"close 12-345", "busy Installing book...", "idle"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(Dir.Path() / "library");
        // Notes left from an earlier case would cause a backup in a case that expects none.
        fs::remove_all(Dir.Path() / "user");
        LibraryManager()->Books().Clear();
        Host.Calls.clear();
        InstallBook(12, 345, "Bibles/Old");
        if (*c.userFile) Dir.Write(std::string("user/Desktops/") + c.userFile, "mine");
        const std::string zip = Dir.Folder() + "package.zip";
        test::WritePackage(zip, "Bibles/Old",
                           {{"12-345.mbp", test::MbpText(12, 345)}, {"12-345.dat", "new"}});

        EXPECT_TRUE(InstallDownloadedBook(zip, Host));

        EXPECT_EQ(Host.Calls, c.calls);
        EXPECT_EQ(Dir.Read("library/Bibles/Old/12-345.dat"), "new");
        // The reminder in the expected calls stands for a backup: a case has both or neither.
        const bool backedUp = c.calls.front() == "reminder replace";
        const std::string backup = Dir.Folder() + "library/Bibles/Old/12-345_backup.zip";
        ASSERT_EQ(fs::exists(backup), backedUp);
        if (backedUp) {
            platform::ExtractArchive(backup, Dir.Folder() + "b", 1 << 20);
            platform::ExtractArchive(Dir.Folder() + "b/bookfiles.zip", Dir.Folder() + "b/book",
                                     1 << 20);
            // The backup holds the old text while the library already has the new one, which
            // proves that it was made before the files were replaced.
            EXPECT_EQ(Dir.Read("b/book/12-345.dat"), "old text");
            // Removed so that a later case cannot pass on files unpacked by this one.
            fs::remove_all(Dir.Path() / "b");
        }
    }
}

// Yes to the cancel question stops the installation: the old book stays, without a reminder.
TEST_F(BookInstallUtilsTest, ACancelledBackupStopsTheInstallation) {
    class TCancelled : public TSilentBackupProgress {
      public:
        // Requests a cancel at every look and does not take it back, so the Yes below is met as
        // soon as the backup asks.
        bool CancelRequested() override { return true; }
    } cancelled;
    Host.Progress = &cancelled;
    Prompter.Answers = {TPromptAnswer::paYes};
    InstallBook(12, 345, "Bibles/Old");
    // Without a user file there would be no backup, and so no cancel question to answer.
    Dir.Write("user/Desktops/Default/12-345.bkm", "mine");
    const std::string zip = Dir.Folder() + "package.zip";
    test::WritePackage(zip, "Bibles/Old",
                       {{"12-345.mbp", test::MbpText(12, 345)}, {"12-345.dat", "new"}});
    auto before = Files("library");

    EXPECT_FALSE(InstallDownloadedBook(zip, Host));

    // The backup comes before everything the host is told: no reminder was given, no tab closed
    // and no busy box opened.
    EXPECT_TRUE(Host.Calls.empty());
    EXPECT_EQ(Files("library"), before);
    EXPECT_TRUE(fs::exists(zip));
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Text, kCancelInstallQuestion);
}

TEST_F(BookInstallUtilsTest, AFolderInstallTellsCopiedUpToDateAndFailedApart) {
    using Clock = std::chrono::system_clock;
    // Files are copied by date. The installed data file is 48 hours old and the disc's is new, so
    // it is replaced; the disc's property file is 49 hours old and the installed one is new, so
    // that one stays.
    const auto old = Clock::now() - std::chrono::hours(48);
    InstallBook(12, 345, "Bibles/Old");
    platform::SetFileDate(Dir.Folder() + "library/Bibles/Old/12-345.dat", old);
    Dir.Write("disc/12-345.dat", "disc text");
    Dir.Write("disc/maps/m.map", "map");
    platform::SetFileDate(Dir.Write("disc/12-345.mbp", "older on disc"),
                          old - std::chrono::hours(1));
    const std::string target = Dir.Folder() + "library/Bibles/Old";

    // The result is "copied" although one of the disc's three files was passed over as older.
    EXPECT_EQ(InstallBookFromFolder(Dir.Folder() + "disc", target, TBookID{12, 345}, Host).Result,
              TFolderInstallResult::firCopied);
    EXPECT_EQ(Dir.Read("library/Bibles/Old/12-345.dat"), "disc text");
    EXPECT_EQ(Dir.Read("library/Bibles/Old/maps/m.map"), "map");
    EXPECT_EQ(Dir.Read("library/Bibles/Old/12-345.mbp"), test::MbpText(12, 345));
    // Nothing newer is left: up to date, not failed.
    TFolderInstall again = InstallBookFromFolder(Dir.Folder() + "disc", target, {12, 345}, Host);
    EXPECT_EQ(again.Result, TFolderInstallResult::firUpToDate);
    EXPECT_EQ(again.Error, "");

    // A folder in the way of one file: that copy fails, and the whole install with it.
    Dir.Write("disc/deep/er/blocked.dat", "b");
    Dir.Write("disc/12-345.dat", "newer disc text");
    // The copy in the library was made a moment ago, so the disc file is dated an hour ahead to be
    // clearly newer.
    platform::SetFileDate(Dir.Folder() + "disc/12-345.dat", Clock::now() + std::chrono::hours(1));
    platform::SetFileDate(Dir.Folder() + "disc/deep/er/blocked.dat",
                          Clock::now() + std::chrono::hours(1));
    // A folder with the file's own name stands at the target, so this one file cannot be put in
    // place.
    fs::create_directories(Dir.Path() / "library/Bibles/Old/deep/er/blocked.dat");
    TFolderInstall blocked = InstallBookFromFolder(Dir.Folder() + "disc", target, {12, 345}, Host);
    EXPECT_EQ(blocked.Result, TFolderInstallResult::firFailed);
    EXPECT_NE(blocked.Error, "");
    // This file was newer and could have been copied, but one failure undoes the whole install, so
    // the text of the first run is still there.
    EXPECT_EQ(Dir.Read("library/Bibles/Old/12-345.dat"), "disc text");
}

TEST_F(BookInstallUtilsTest, ATargetInAnotherBooksFolderIsRefused) {
    InstallBook(1, 1, "kjv");
    InstallBook(77, 2, "Bibles/Other");
    const std::string library = Dir.Folder() + "library/";
    // A second name for the KJV's folder: comparing the paths as text would miss that both are the
    // same place.
    fs::create_directory_symlink(library + "kjv", library + "kjvlink");
    // A target is refused when it is another book's folder, lies inside one or holds one. Paths
    // are compared by whole folder names, so "kjv2" does not count as lying in "kjv".
    struct TCase {
        const char* title;
        std::string target;
        TBookID id;
        const char* reason;  // empty: allowed
    } cases[] = {
        {"its own folder", library + "Bibles/Other", {77, 2}, ""},
        {"a new folder", library + "Bibles/New", {77, 3}, ""},
        {"kjv2 beside kjv", library + "kjv2", {77, 2}, ""},
        {"another's folder", library + "kjv", {77, 2}, "is the folder"},
        {"another's folder through a link", library + "kjvlink", {77, 2}, "is the folder"},
        {"inside another's", library + "kjv/extra", {77, 2}, "lies in the folder"},
        {"holding another's", library, {77, 3}, "holds the folder"},
    };
    for (const auto& c : cases) {
        // The answer is the reason for a refusal, and an empty string when the book may go there.
        const std::string reason = CheckInstallTarget(c.target, c.id);
        if (*c.reason == 0)
            EXPECT_EQ(reason, "") << c.title;
        else
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.title << ": " << reason;
    }
}

TEST_F(BookInstallUtilsTest, APackageOrDiscForAnotherBooksFolderLeavesThatBookAlone) {
    InstallBook(1, 1, "kjv");
    // A file under the same name as one in the package, so an overwrite would show in the
    // comparison.
    Dir.Write("library/kjv/kjv.idx", "the KJV's index");
    const auto kjv = Files("library/kjv");
    const std::string zip = Dir.Folder() + "package.zip";
    // The package is a proper book 77-2; only its library path is wrong, as that folder belongs to
    // 1-1.
    test::WritePackage(zip, "kjv", {{"77-2.mbp", test::MbpText(77, 2)}, {"kjv.idx", "evil"}});
    const std::string zipBytes = platform::ReadWholeFile(zip);

    EXPECT_FALSE(InstallDownloadedBook(zip, Host));
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_NE(Prompter.Prompts[0].Text.find("Please contact tech support"), std::string::npos);
    EXPECT_NE(Prompter.Prompts[0].Text.find("is the folder of the book"), std::string::npos)
        << Prompter.Prompts[0].Text;
    EXPECT_EQ(platform::ReadWholeFile(zip), zipBytes);
    EXPECT_EQ(Files("library/kjv"), kjv);

    Dir.Write("disc/library/kjv/kjv.idx", "evil");
    Dir.Write("disc/library/kjv/77-2.mbp", test::MbpText(77, 2));
    // The same takeover from a disc. Here the reason comes back in the result's Error, where a
    // package shows it to the user as a message.
    const TFolderInstall disc = InstallBookFromFolder(Dir.Folder() + "disc/library/kjv",
                                                      Dir.Folder() + "library/kjv", {77, 2}, Host);
    EXPECT_EQ(disc.Result, TFolderInstallResult::firFailed);
    EXPECT_NE(disc.Error.find("is the folder of the book"), std::string::npos) << disc.Error;
    EXPECT_EQ(Files("library/kjv"), kjv);
}

// The program quits while a package installs: it stops at the next member, block or move and
// rolls back; the old book stays whole, the zip and its entry wait, no staging folder is left,
// and nothing is asked.
TEST_F(BookInstallUtilsTest, AStopAtAnyStepLeavesTheOldBookAndTheZip) {
    // More files than one batch of moves.
    std::vector<TZipFixtureEntry> members = {{"12-345.mbp", test::MbpText(12, 345)},
                                             {"12-345.dat", "new"}};
    for (int i = 0; i < 600; ++i) members.push_back({"many/" + std::to_string(i), "n"});
    const std::string zip = Dir.Folder() + "package.zip";
    // Each call starts from the same state, a fresh old book and a fresh zip, since an install
    // that succeeds deletes the zip. The counter is reset last, so it holds the asks of this
    // installation alone.
    const auto install = [&](std::optional<int> stopAfter) {
        fs::remove_all(Dir.Path() / "library");
        LibraryManager()->Books().Clear();
        Prompter.Prompts.clear();
        InstallBook(12, 345, "Bibles/Old");
        test::WritePackage(zip, "Bibles/Old", members);
        Host.StopAsked = 0;
        Host.StopAfter = stopAfter;
        return InstallDownloadedBook(zip, Host);
    };
    // How often a whole installation asks: the last two asks are the two batches of moves.
    ASSERT_TRUE(install(1 << 30));
    const int asks = Host.StopAsked;
    // The package has 602 book files, so this makes sure that the host is asked about twice for
    // each file.
    ASSERT_GT(asks, 1200);
    // Stops at the first and second ask, half-way and at each of the last three. After asks - 1
    // the stop comes at the second batch of moves, with the first already in place, so files that
    // were moved must be moved back.
    for (const int after : {0, 1, asks / 2, asks - 3, asks - 2, asks - 1}) {
        SCOPED_TRACE("stopped after " + std::to_string(after) + " of " + std::to_string(asks));
        fs::remove_all(Dir.Path() / "library");
        InstallBook(12, 345, "Bibles/Old");
        // The lambda builds its own library, so the expected files are taken here from the same
        // InstallBook call.
        const auto before = Files("library");

        EXPECT_FALSE(install(after));

        // A stop by the program is not a failure, so the user gets neither a message nor a
        // question.
        EXPECT_TRUE(Prompter.Prompts.empty());
        EXPECT_EQ(Files("library"), before);
        EXPECT_TRUE(fs::exists(zip));
        for (const auto& entry : fs::directory_iterator(Dir.Path() / "library"))
            EXPECT_NE(entry.path().filename().string().rfind(kInstallStagingPrefix, 0), 0u);
    }
    // Without a value the host no longer asks an install to stop.
    Host.StopAfter.reset();
}

// A package is one book: the KJV (500-1) is installed; a package of 77-2 may hold its own files,
// but no property or set file naming another book, nor be the KJV in another folder. Disc
// folders alike. Refused: one message with the reason, the zip kept, the KJV untouched.
TEST_F(BookInstallUtilsTest, APackageIsOneBookAndNeverTakesOverAnother) {
    const std::string own = test::MbpText(77, 2);
    const std::string kjvMbp = test::MbpText(500, 1);
    // The allowed package shows how far its own files may go: a second property file for 77-2 in a
    // sub-folder, and a set listing 77-2 beside 77-3, which is not installed.
    struct TCase {
        const char* title;
        std::string libraryPath;
        std::vector<TZipFixtureEntry> members;
        const char* reason;  // empty: installs
    } cases[] = {
        {"its own files",
         "Bibles/WalkNet",
         {{"77-2.mbp", own},
          {"77-2.dat", "d"},
          {"extra/77-2.mbp", own},
          {"sets/walk.set", "[Contents]\r\nCount=2\r\nbook0=77-2\r\nbook1=77-3\r\n"}},
         ""},
        {"another's .mbp",
         "Bibles/WalkNet",
         {{"77-2.mbp", own}, {"77-2.dat", "d"}, {"kjv/500-1.mbp", kjvMbp}},
         "names another (500-1)"},
        {"another's .mxp",
         "Bibles/WalkNet",
         {{"77-2.mbp", own}, {"x.mxp", "title=X\r\npubnum=500\r\nbooknum=1\r\n"}},
         "names another (500-1)"},
        {"a set without the book",
         "Bibles/WalkNet",
         {{"77-2.mbp", own}, {"sets/kjv.set", "[Contents]\r\nCount=1\r\nbook0=500-1\r\n"}},
         "does not list the package's book"},
        {"the KJV's id in another folder",
         "Bibles/WalkNet",
         {{"500-1.mbp", kjvMbp}, {"500-1.dat", "evil"}},
         "holds the book 500-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The helper has already checked the message, the kept zip and the untouched KJV; what
        // follows looks at the target folder and the disc.
        InstallOverTheKJV(c.libraryPath, c.members, c.reason);
        const auto kjv = Files("library/kjv");
        if (!*c.reason) {
            EXPECT_EQ(Dir.Read("library/Bibles/WalkNet/77-2.dat"), "d");
            continue;
        }
        // A refused package leaves not even an empty target folder.
        EXPECT_FALSE(fs::exists(Dir.Path() / "library/Bibles/WalkNet"));

        // The same files as a folder on a disc.
        fs::remove_all(Dir.Path() / "disc");
        // The package's members become plain files at the same relative paths, without an
        // install.ini.
        for (const auto& m : c.members) Dir.Write("disc/walk/" + m.Name, m.Data);
        // The caller names the book as 77-2 in every case, also in the last one, where the folder
        // holds the files of 500-1.
        const TFolderInstall disc = InstallBookFromFolder(
            Dir.Folder() + "disc/walk", Dir.Folder() + "library/Bibles/WalkNet", {77, 2}, Host);
        EXPECT_EQ(disc.Result, TFolderInstallResult::firFailed);
        EXPECT_FALSE(disc.Error.empty());
        EXPECT_EQ(Files("library/kjv"), kjv);
        EXPECT_FALSE(fs::exists(Dir.Path() / "library/Bibles/WalkNet"));
    }
}

TEST_F(BookInstallUtilsTest, ASetNeverTakesAnInstalledBookAndOnlySetPackagesFillTheSetsFolder) {
    const std::string own = test::MbpText(77, 9);
    // The set lists the package's own book, 77-9, so the rule that a set must name its book is
    // met; it is refused because 500-1 is already installed as a book of its own.
    const std::string evilSet =
        "[Contents]\r\nCount=2\r\nbook0=77-9\r\nbook1=500-1\r\n"
        "[Properties]\r\nLongname=Evil Set\r\nShortname=Evil\r\n";
    // Neither 88-1 nor 88-2 is in the library, so this set takes nothing from an installed book
    // and may go in.
    const std::string newSet = "[Contents]\r\nCount=2\r\nbook0=88-1\r\nbook1=88-2\r\n";
    struct TCase {
        const char* title;
        std::string libraryPath;
        std::vector<TZipFixtureEntry> members;
        const char* reason;  // empty: installs
        // Stays empty for a refused case, which ends with the checks that nothing was written.
        const char* lands;   // the file an install writes
    } cases[] = {
        {"a book into the sets folder with a set taking the KJV",
         "sets",
         {{"77-9.mbp", own}, {"Family.set", evilSet}},
         "\"Installed\" (500-1), which the library holds as a book of its own",
         ""},
        {"the same set in the book's own folder",
         "Bibles/Evil",
         {{"77-9.mbp", own}, {"77-9.dat", "d"}, {"Family.set", evilSet}},
         "The set \"Evil Set\" (Family.set) lists",
         ""},
        {"a book into the sets folder",
         "Sets/Evil",
         {{"77-9.mbp", own}, {"77-9.dat", "d"}},
         "only a package of set files may fill",
         ""},
        {"a set package taking the KJV", "sets", {{"Family.set", evilSet}}, "(500-1)", ""},
        {"a set package of books not installed", "sets", {{"new.set", newSet}}, "",
         "library/sets/new.set"},
        {"its own files", "Bibles/Evil", {{"77-9.mbp", own}, {"77-9.dat", "d"}}, "",
         "library/Bibles/Evil/77-9.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        InstallOverTheKJV(c.libraryPath, c.members, c.reason);
        if (!*c.reason) {
            EXPECT_TRUE(fs::exists(Dir.Path() / c.lands));
            // A book's install.ini lands beside the book, but a set package leaves none in the
            // sets folder, which many packages may share.
            EXPECT_FALSE(fs::exists(Dir.Path() / "library/sets/install.ini"));
            continue;
        }
        // The cases spell the folder both ways, and a file system that tells upper from lower case
        // would keep them as two folders.
        EXPECT_TRUE(Files("library/sets").empty());
        EXPECT_TRUE(Files("library/Sets").empty());
        EXPECT_FALSE(fs::exists(Dir.Path() / "library/Bibles/Evil"));
    }
}

// The state a kill leaves while files move into "library/Bibles/Old": the installed "12-345.mbp"
// was replaced, "sub/extra.dat" (a new file) placed, and the old "12-345.dat" set aside before
// its new copy moved in.
class InterruptedInstallTest : public test::InstallFixture {
  protected:
    // The journal's Staging line must give this same folder name; a journal naming another one is
    // taken as damaged.
    static constexpr const char* kStaging = "library/.install-Ab12Cd/";

    // The tail is put in after the last noted step and before the closing line, so a test can
    // carry the install further.
    void WriteKilledState(const std::string& journalTail = "") {
        Dir.Write("library/Bibles/Old/12-345.mbp", "new mbp");
        Dir.Write("library/Bibles/Old/sub/extra.dat", "new extra");
        Dir.Write(std::string(kStaging) + "old/12-345.mbp", "old mbp");
        Dir.Write(std::string(kStaging) + "old/12-345.dat", "old text");
        Dir.Write(std::string(kStaging) + "new/12-345.dat", "new text");
        // Target and Staging come first, then a File line for each file to be placed, then the
        // steps in order: Aside moves an old file to "old/", Made creates a folder, Moved puts a
        // new file in place. Three files are listed here and two are moved, so the install is not
        // complete.
        Journal = std::string("Orinthe install journal 1\nTarget=Bibles/Old\n") +
                  "Staging=.install-Ab12Cd\nFile=12-345.mbp\nFile=sub/extra.dat\n" +
                  "File=12-345.dat\nAside=12-345.mbp\nMoved=12-345.mbp\nMade=sub\n" +
                  "Moved=sub/extra.dat\nAside=12-345.dat\n" + journalTail + "End\n";
        Dir.Write(std::string(kStaging) + "install.journal", Journal);
    }

    bool StagingLeft() const { return fs::exists(Dir.Path() / kStaging); }

    std::string Journal;
    const std::map<std::string, std::string> OldBook{{"12-345.dat", "old text"},
                                                     {"12-345.mbp", "old mbp"}};
};

TEST_F(InterruptedInstallTest, AKilledInstallIsRolledBackUnlessAllNewFilesWereInPlace) {
    WriteKilledState();
    TInstallRecovery result = RecoverInterruptedInstalls(Dir.Folder() + "library");
    // One of the three listed files was not yet in place, so the recovery goes back: the two old
    // files return from "old/" and the new ones go.
    EXPECT_EQ(result.RolledBack, 1);
    EXPECT_TRUE(result.Errors.empty());
    EXPECT_EQ(Files("library"),
              (std::map<std::string, std::string>{{"Bibles/Old/12-345.dat", "old text"},
                                                  {"Bibles/Old/12-345.mbp", "old mbp"}}));
    // The map compares files, so the folder noted as made is looked for by itself; the rollback
    // has to remove it too.
    EXPECT_FALSE(fs::exists(Dir.Path() / "library/Bibles/Old/sub"));

    // Killed after the last move, before the staging folder went.
    fs::remove_all(Dir.Path() / "library");
    // With this line the journal has a Moved for each of its three File lines; the rename below
    // makes the disk agree with it.
    WriteKilledState("Moved=12-345.dat\n");
    fs::rename(Dir.Path() / kStaging / "new/12-345.dat",
               Dir.Path() / "library/Bibles/Old/12-345.dat");
    result = RecoverInterruptedInstalls(Dir.Folder() + "library", true);
    // All new files are in place, so the recovery keeps them and only has to clear away the
    // staging folder with the old copies.
    EXPECT_EQ(result.Finished, 1);
    EXPECT_EQ(Files("library"),
              (std::map<std::string, std::string>{{"Bibles/Old/12-345.dat", "new text"},
                                                  {"Bibles/Old/12-345.mbp", "new mbp"},
                                                  {"Bibles/Old/sub/extra.dat", "new extra"}}));
}

// A kill at any byte of the journal, its last step taken or not: the recovery leaves the old
// book or the new one, whole, and no staging folder.
TEST_F(InterruptedInstallTest, AJournalCutAnywhereEndsAllOldOrAllNew) {
    const std::string head = std::string("Orinthe install journal 1\nTarget=Bibles/Old\n") +
                             "Staging=.install-Ab12Cd\nFile=12-345.mbp\nFile=sub/extra.dat\n" +
                             "File=12-345.dat\n";
    // The order matters: an old file is set aside before the new one takes its name, and the
    // folder is made before the file inside it is moved.
    const std::vector<std::string> steps = {
        "Aside=12-345.mbp", "Moved=12-345.mbp", "Made=sub", "Moved=sub/extra.dat",
        "Aside=12-345.dat", "Moved=12-345.dat", "Complete"};
    std::string full = head;
    for (const auto& step : steps) full += step + "\n";
    const std::string target = Dir.Folder() + "library/Bibles/Old/";
    const std::string staging = Dir.Folder() + kStaging;
    // Does on disk what one journal line says, so the test can rebuild the state that belongs to a
    // given cut.
    const auto take = [&](const std::string& step) {
        // "Complete" has no equals sign: find gives npos, so kind is the whole word, which matches
        // no branch, and nothing on disk changes.
        const size_t eq = step.find('=');
        const std::string kind = step.substr(0, eq), path = step.substr(eq + 1);
        if (kind == "Aside") {
            fs::rename(target + path, staging + "old/" + path);
        } else if (kind == "Made") {
            fs::create_directory(target + path);
        } else if (kind == "Moved") {
            fs::rename(staging + "new/" + path, target + path);
        }
    };
    const std::map<std::string, std::string> oldBook{{"Bibles/Old/12-345.dat", "old text"},
                                                     {"Bibles/Old/12-345.mbp", "old mbp"}};
    const std::map<std::string, std::string> newBook{{"Bibles/Old/12-345.dat", "new text"},
                                                     {"Bibles/Old/12-345.mbp", "new mbp"},
                                                     {"Bibles/Old/sub/extra.dat", "new extra"}};
    // At each line's end, and in the middle of each line.
    std::vector<size_t> cuts = {0};
    for (size_t at = full.find('\n'); at != std::string::npos; at = full.find('\n', at + 1)) {
        // This cut drops the line's last two characters and its newline, and the next one keeps
        // the whole line. The first line's newline is at 25, giving cuts at 23 and 26. With 13
        // lines and the cut at 0 there are 27 cuts.
        cuts.push_back(at - 2);
        cuts.push_back(at + 1);
    }
    for (const size_t cut : cuts) {
        // A step is noted before it is taken, so a kill between the two leaves a journal one step
        // ahead of the disk; both states are tried for each cut.
        for (const bool lastTaken : {true, false}) {
            SCOPED_TRACE("cut at " + std::to_string(cut) +
                         (lastTaken ? "" : ", last step not taken"));
            fs::remove_all(Dir.Path() / "library");
            Dir.Write("library/Bibles/Old/12-345.mbp", "old mbp");
            Dir.Write("library/Bibles/Old/12-345.dat", "old text");
            Dir.Write(std::string(kStaging) + "new/12-345.mbp", "new mbp");
            Dir.Write(std::string(kStaging) + "new/sub/extra.dat", "new extra");
            Dir.Write(std::string(kStaging) + "new/12-345.dat", "new text");
            // The steps rename old files into this folder, so it must exist even when none has
            // been set aside yet.
            fs::create_directories(staging + "old");
            const std::string journal = full.substr(0, cut);
            Dir.Write(std::string(kStaging) + "install.journal", journal);
            std::vector<std::string> noted;
            size_t at = head.size();
            for (const auto& step : steps) {
                // A step counts as noted only when its whole line, newline included, lies before
                // the cut; a half-written line stands for a step not yet taken.
                if (at + step.size() + 1 > journal.size()) break;
                noted.push_back(step);
                at += step.size() + 1;
            }
            if (journal.size() < head.size()) noted.clear();
            // Takes each noted step in order, leaving out the last one in the rounds where the
            // kill came before it was taken.
            for (size_t i = 0; i < noted.size(); ++i)
                if (lastTaken || i + 1 < noted.size()) take(noted[i]);

            const TInstallRecovery result = RecoverInterruptedInstalls(Dir.Folder() + "library");

            // The text after the check is evaluated only when the check fails, and then the list
            // has a first entry.
            EXPECT_TRUE(result.Errors.empty()) << result.Errors.front();
            const auto files = Files("library");
            // Which of the two books is left depends on the cut; a mixture of old and new files is
            // the failure looked for.
            EXPECT_TRUE(files == oldBook || files == newBook);
            EXPECT_FALSE(StagingLeft());
        }
    }
}

// The start-up shows its busy box once a staging folder is found, and only then.
TEST_F(InterruptedInstallTest, FindingAStagingFolderIsToldOnceBeforeItsRecovery) {
    int told = 0;
    // No staging folder exists yet, so the callback must stay silent.
    RecoverInterruptedInstalls(Dir.Folder() + "library", true, [&] { ++told; });
    EXPECT_EQ(told, 0);
    WriteKilledState();
    // A second staging folder, deeper in the library, with no journal and nothing set aside; the
    // callback must still come once and not once per folder.
    Dir.Write("library/deep/.install-Zz99Zz/new/x", "x");
    bool stagingThere = false;
    const TInstallRecovery result = RecoverInterruptedInstalls(Dir.Folder() + "library", true, [&] {
        ++told;
        // Looks at the disk from inside the callback: the staging folder is still there, so the
        // news comes before the recovery and not after it.
        stagingThere = StagingLeft();
    });
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(stagingThere);
    // Both folders are dealt with; the sum leaves open which of the two counts each falls under.
    EXPECT_EQ(result.RolledBack + result.Removed, 2);
}

TEST_F(InterruptedInstallTest, TheNextInstallOfTheBookRecoversFirst) {
    // Enters the book in the library first; the killed state is then written over its folder.
    InstallBook(12, 345, "Bibles/Old");
    WriteKilledState();
    const std::string zip = Dir.Folder() + "package.zip";
    test::WritePackage(zip, "Bibles/Old", {{"12-345.mbp", test::MbpText(12, 345)}});

    ASSERT_TRUE(InstallDownloadedBook(zip, Host));

    // The file "sub/extra.dat" from the killed install is gone. The new package would have left a
    // file it does not hold, so only a recovery before the install can have removed it.
    EXPECT_EQ(Files("library"), (std::map<std::string, std::string>{
                                    {"Bibles/Old/12-345.dat", "old text"},
                                    {"Bibles/Old/12-345.mbp", test::MbpText(12, 345)},
                                    {"Bibles/Old/install.ini", "LibraryPath=Bibles/Old\r\n"}}));
}

// The marker that lets the start-up skip its walk of the library is there, durable, before the
// staging folder is made and goes after it; a marker left by an earlier run stays for the walk.
TEST_F(InterruptedInstallTest, AnInstallIsMarkedUnderwayFromBeforeItsStagingUntilItIsGone) {
    struct TWatchingHost : test::TRecordingInstallHost {
        // An install asks this question again and again as it works, which makes it a place to
        // look at the disk in the middle of the run.
        bool Stopping() override {
            bool staged = false;
            for (const auto& e : fs::directory_iterator(Library))
                staged = staged || e.path().filename().string().starts_with(kInstallStagingPrefix);
            // Once false it stays false, so a single look that finds staging without the marker
            // fails the test.
            if (staged) MarkedWhileStaged = MarkedWhileStaged && fs::exists(Marker);
            // Without one look that found a staging folder, MarkedWhileStaged would be true for
            // having checked nothing.
            Asked = Asked || staged;
            // Never stops the install, which has to run to its end for the last check.
            return false;
        }
        std::string Library, Marker;
        bool MarkedWhileStaged = true;
        bool Asked = false;
    };
    const std::string marker = Dir.Folder() + "library/" + kInstallsUnderwayName;
    // The two rounds differ only in a marker left by an earlier run, here an empty file.
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "an earlier marker" : "none before");
        fs::remove_all(Dir.Path() / "library");
        if (earlier) Dir.Write(std::string("library/") + kInstallsUnderwayName, "");
        const std::string zip = Dir.Folder() + "package.zip";
        test::WritePackage(zip, "Bibles/Old", {{"12-345.mbp", test::MbpText(12, 345)}});
        TWatchingHost host;
        host.Library = Dir.Folder() + "library";
        host.Marker = marker;
        ASSERT_TRUE(InstallDownloadedBook(zip, host));
        EXPECT_TRUE(host.Asked);
        EXPECT_TRUE(host.MarkedWhileStaged);
        // An install removes the marker it made itself, but one that was there before stays, since
        // folders from the earlier run may still need the walk.
        EXPECT_EQ(fs::exists(marker), earlier);
    }
}

TEST_F(InterruptedInstallTest, ADamagedJournalIsReportedAndNothingIsTouched) {
    struct TCase {
        const char* title;
        // Null: the journal is gone.
        std::function<std::string(const std::string& journal)> damage;
    } cases[] = {
        {"no header", [](const std::string& j) { return j.substr(j.find('\n') + 1); }},
        {"a line of no kind",
         [](const std::string& j) {
             // Eight characters are replaced by eight others, so only the name of the step is
             // wrong and the rest of the journal reads as before.
             return std::string(j).replace(j.find("Made=sub"), 8, "Maid=sub");
         }},
        {"a path leaving the book",
         [](const std::string& j) {
             // A step may name only paths below the book's folder; "../../x" would climb out of
             // it.
             return std::string(j).replace(j.find("Moved=sub/extra.dat"), 19, "Moved=../../x");
         }},
        {"an absolute target",
         [](const std::string& j) {
             // The target must be relative to the library, so an absolute one marks the journal as
             // damaged.
             return std::string(j).replace(j.find("Target=Bibles/Old"), 17, "Target=/etc");
         }},
        {"another staging folder",
         [](const std::string& j) {
             // Changes the name in the Staging line, so the journal no longer names the folder it
             // lies in.
             return std::string(j).replace(j.find("Ab12Cd"), 6, "Zz99Zz");
         }},
        {"no journal", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(Dir.Path() / "library");
        // Writes the sound state again for each case and sets Journal, the text that the damage
        // starts from.
        WriteKilledState();
        const std::string journal = Dir.Folder() + kStaging + "install.journal";
        if (c.damage)
            Dir.Write(std::string(kStaging) + "install.journal", c.damage(Journal));
        else
            fs::remove(journal);
        // Taken after the damage was done, so the comparison shows changes made by the recovery
        // alone.
        const auto before = Files("library");

        TInstallRecovery result = RecoverInterruptedInstalls(Dir.Folder() + "library");

        ASSERT_EQ(result.Errors.size(), 1u);
        // A journal that cannot be read and one that is not there are told apart in the message.
        EXPECT_NE(result.Errors[0].find(c.damage ? "is damaged" : "no install journal"),
                  std::string::npos)
            << result.Errors[0];
        // Without a journal to go by, the state is neither rolled back, finished nor removed; it
        // is reported and left as it is.
        EXPECT_EQ(result.RolledBack + result.Finished + result.Removed, 0);
        EXPECT_EQ(Files("library"), before);
    }
}

}  // namespace
}  // namespace orinthe
