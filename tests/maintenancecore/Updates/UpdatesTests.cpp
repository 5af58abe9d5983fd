/*
 * Takes the updater through whole sessions against a loopback https server: reading the local and
 * remote version numbers, comparing them, asking the user, fetching the description and files, and
 * starting the real installer as a process of its own. The fixture serves a master list and
 * releases, and a small script stands in for the program that is run after the install. The tests
 * follow the status, the prompts, the report sent to the server and the installer's ini, and wait
 * for the installer before they read what it placed. The last tests call the description check and
 * the version reset directly.
 */
#include "maintenance/Updates/Core/Updates.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <filesystem>
#include <thread>

#include "foundation/Program/AppInfo.h"
#include "foundation/Settings/IniFiles.h"
#include "maintenance/Updates/Core/UpdateComponents.h"
#include "maintenance/Updates/Core/UpdateDownloaders.h"
#include "maintenancecore/Updates/UpdateFixture.h"
#include "platform/Digests.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;

// Builds a program folder with a real installer in it on top of the online fixture. Install ID and
// server address are global, so each test starts from the values set here.
class UpdatesTest : public test::UpdateFixture {
  protected:
    void SetUp() override {
        UpdateFixture::SetUp();
        // The folder has to exist before the installer can be copied into it.
        fs::create_directories(Program());
        fs::copy_file(ORINTHE_UPDATE_INSTALLER, Program() + kInstallerFileName);
        Dir.Write("versions.ini", "Orinthe2=170\nUpdrell2=5\nUpdateInstaller2=5\n");
        SetInstallID("11111111-2222-3333-4444-555555555555");
        Secure.Serve("/or3/updates/updates.html", test::TReply::Text("<p>What is new</p>"));
        Secure.Serve("/or3/updrellregister.asp", test::TReply::Text("OK"));
        // The script writes its arguments to stub.out, which shows both that it was started and
        // with what.
        Dir.Write("stub.sh", "#!/bin/sh\necho \"$@\" > \"" + Dir.Folder() + "stub.out\"\n");
        fs::permissions(Dir.Path() / "stub.sh", fs::perms::owner_all);
    }
    void TearDown() override {
        SetInstallID("");
        UpdateFixture::TearDown();
    }
    std::string Program() const { return Dir.Folder() + "program/"; }
    void ServeMaster(const std::string& text) {
        Secure.Serve("/or3/updates/masterversions.ini", test::TReply::Text(text));
    }
    // The description of version N with a program file and a library file.
    void ServeRelease(const std::string& version) {
        // The paths in the description and the served addresses have to agree: kind 0 is fetched
        // below Program, kind 1 below Library, each as path plus .zip. The sizes 7 and 4 and the
        // digests are those of "program" and "book".
        const std::string base = "/or3/updates/published/" + version + "/";
        ServeZip(base + "update.xml.zip",
                 {{"update.xml", "<update version=\"" + version +
                                     "\">"
                                     "<file kind=\"0\" path=\"bin/tool.txt\" size=\"7\" md5=\"" +
                                     platform::MD5Hex("program") +
                                     "\"/>"
                                     "<file kind=\"1\" path=\"books/a.dat\" size=\"4\" md5=\"" +
                                     platform::MD5Hex("book") + "\"/></update>"}});
        ServeZip(base + "Program/bin/tool.txt.zip", {{"tool.txt", "program"}});
        ServeZip(base + "Library/books/a.dat.zip", {{"a.dat", "book"}});
    }
    // Gives a fresh updater for each run, while the prompts are shared and keep their record. The
    // installer is looked for in the folder SetUp copied it to, and the stub takes the place of
    // the program.
    TUpdater MakeUpdater() {
        TUpdater updater(Prompts);
        updater.ProgramFolder = Program();
        updater.HelperFolder = Program();
        updater.RunFile = Dir.Folder() + "stub.sh";
        return updater;
    }
    // The request bodies in order of arrival, one for each report sent since the test began.
    std::vector<std::string> ReportFields() const {
        std::vector<std::string> bodies;
        for (const auto& request : Secure.RequestsTo("/or3/updrellregister.asp"))
            bodies.push_back(request.Body);
        return bodies;
    }
    // Also collects the ended process, so it can be called once for each installer. The answer is
    // the exit code, or -1 if a signal ended it.
    int WaitForInstaller(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The stub's arguments, once it wrote their line (it runs on its own after the installer;
    // the file is there before its line is).
    std::string StubOutput() {
        const std::string file = Dir.Folder() + "stub.out";
        // The shell creates the file before echo writes, so only a line end at the end of the
        // content proves that the line is complete.
        auto written = [&] {
            return platform::FileExists(file) && !Dir.Read("stub.out").empty() &&
                   Dir.Read("stub.out").back() == '\n';
        };
        // At most 200 waits of 50 ms, 10 seconds. After that the current content is returned, so
        // the caller's comparison fails instead of the test hanging.
        for (int i = 0; i < 200 && !written(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return platform::FileExists(file) ? Dir.Read("stub.out") : "";
    }
};

// The versions are three local numbers followed by the three remote ones in the same order. The
// flags add up: 1 for the program, 2 and 4 for the other two components, so 6 means both of these.
// A missing installer sets 4 even with equal numbers, which makes 1 + 4 = 5. Local text counts as
// older than 1, while remote text or no remote number is never newer.
TEST_F(UpdatesTest, CompareVersionsTable) {
    struct TCase {
        const char* name;
        TComponentVersions versions;
        bool installer;
        uint8_t flags;
        const char* remote;
        const char* saved;
    } cases[] = {
        {"newer program", {"170", "5", "5", "171", "5", "5"}, true, 1, "171", ""},
        {"newer components", {"171", "5", "5", "171", "6", "6"}, true, 6, "171", ""},
        {"installer missing", {"170", "5", "5", "171", "5", "5"}, false, 5, "171", ""},
        {"equal", {"171", "5", "5", "171", "5", "5"}, true, 0, "171", ""},
        {"test build", {"-2", "5", "5", "171", "5", "5"}, true, 1, "9999", "171"},
        {"local text", {"abc", "5", "5", "1", "5", "5"}, true, 1, "1", ""},
        {"remote text", {"170", "5", "5", "x171", "5", "5"}, true, 0, "x171", ""},
        {"no master list", {"170", "5", "5", "", "", ""}, true, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.installer) fs::remove(Program() + kInstallerFileName);
        TUpdater updater = MakeUpdater();
        // Set directly, so the comparison runs without a versions file or a server.
        updater.Versions() = c.versions;
        EXPECT_EQ(updater.CompareVersions(), c.flags);
        EXPECT_EQ(updater.Versions()[3], c.remote);
        // With the local number -2 the remote one is replaced by 9999, and the real 171 is kept
        // here so that it can be written after the install.
        EXPECT_EQ(updater.SavedRemoteVersion(), c.saved);
        if (!c.installer) fs::copy_file(ORINTHE_UPDATE_INSTALLER, Program() + kInstallerFileName);
    }
    // Reads up to three leading numbers: the suffix -amd64 is dropped, a missing third number
    // becomes 0, and a text without numbers gives three zeros.
    EXPECT_EQ(KernelReleaseNumbers("6.1.12-amd64"), (std::array<std::string, 3>{"6", "1", "12"}));
    EXPECT_EQ(KernelReleaseNumbers("5.10"), (std::array<std::string, 3>{"5", "10", "0"}));
    EXPECT_EQ(KernelReleaseNumbers("odd"), (std::array<std::string, 3>{"0", "0", "0"}));
}

TEST_F(UpdatesTest, AnAcceptedUpdateIsFetchedVerifiedAndInstalledByTheInstaller) {
    ServeMaster("Orinthe2=171\r\nUpdrell2=5\r\nUpdateInstaller2=5\r\n");
    ServeRelease("171");
    // Differs from the release, so the library file is required. The program file is required
    // because it does not exist yet.
    Dir.Write("library/books/a.dat", "old book");
    TUpdater updater = MakeUpdater();
    ASSERT_EQ(updater.Run(false, false), usUpdated) << ::testing::PrintToString(Prompts.Calls);
    EXPECT_NE(std::find(Prompts.Calls.begin(), Prompts.Calls.end(), "whatsnew: <p>What is new</p>"),
              Prompts.Calls.end());
    // The page was stored only to be shown, and is deleted afterwards.
    EXPECT_FALSE(platform::FileExists(Dir.Folder() + "updates.html"));
    // Compares the whole list, so exactly one report may have been sent. An accepted update
    // reports downloaded=-1, and the kernel numbers are taken from uname here just as the updater
    // is expected to do.
    EXPECT_EQ(ReportFields(),
              std::vector<std::string>{"installid=11111111-2222-3333-4444-555555555555&local=170"
                                       "&remote=171&downloaded=-1&progid=1&winmaj=" +
                                       [] {
                                           utsname n{};
                                           uname(&n);
                                           auto k = KernelReleaseNumbers(n.release);
                                           return k[0] + "&winmin=" + k[1] + "&winbld=" + k[2];
                                       }()});
    const TIniFile ini(Dir.Read(kInstallerIniName));
    // The same text comes back from the stub at the end of the test, which shows that the
    // installer passes it on.
    EXPECT_EQ(ini.ReadValue(kInstallerSection, "Params"), "-brand=");
    EXPECT_EQ(ini.ReadValue(kInstallerSection, "Version"), "171");
    EXPECT_EQ(ini.ReadValue(kInstallerSection, "WrittenVersion"), "");

    // Has to stop the test when no installer was started: the value would be 0, and waitpid would
    // then wait for other children.
    ASSERT_GT(updater.InstallerProcess, 0);
    // The installer works after Run has returned, so the placed files can only be read once it has
    // ended.
    EXPECT_EQ(WaitForInstaller(updater.InstallerProcess), 0);
    EXPECT_EQ(Dir.Read("program/bin/tool.txt"), "program");
    EXPECT_EQ(Dir.Read("library/books/a.dat"), "book");
    EXPECT_NE(Dir.Read("versions.ini").find("Orinthe2=171\n"), std::string::npos);
    EXPECT_NE(Dir.Read("versions.ini").find("Updrell2=5\n"), std::string::npos);
    EXPECT_EQ(StubOutput(), "-brand=\n");
}

TEST_F(UpdatesTest, TheShippedVersionsAreReadAndTheUsersCopyIsWrittenForTheInstaller) {
    ServeMaster("Orinthe2=171\nUpdrell2=5\nUpdateInstaller2=5\n");
    ServeRelease("171");
    fs::remove(Dir.Path() / "versions.ini");
    // The 6 differs from both the master list and SetUp, so finding it in the user's copy later
    // proves that the copy was made from this file. Being higher than the remote 5, it does not
    // ask for an update.
    Dir.Write("program/versions.ini", "Orinthe2=170\nUpdrell2=5\nUpdateInstaller2=6\n");
    TUpdater updater = MakeUpdater();
    ASSERT_EQ(updater.Run(false, true), usUpdated);
    EXPECT_EQ(updater.Versions()[0], "170");
    EXPECT_EQ(WaitForInstaller(updater.InstallerProcess), 0);
    // Only the program's number moves from 170 to 171, and the other lines come over from the
    // shipped copy.
    EXPECT_EQ(Dir.Read("versions.ini"), "Orinthe2=171\nUpdrell2=5\nUpdateInstaller2=6\n");
    // The shipped copy is the program's and stays as it is.
    EXPECT_EQ(Dir.Read("program/versions.ini"), "Orinthe2=170\nUpdrell2=5\nUpdateInstaller2=6\n");
}

TEST_F(UpdatesTest, TheBuildShipsItsNumbersBesideTheProgram) {
    fs::remove(Dir.Path() / "versions.ini");
    // The file and the expected number both come from the build, so this fails when the two drift
    // apart. The user's copy is removed first because it would be read instead.
    fs::copy_file(ORINTHE_SHIPPED_VERSIONS, Program() + kVersionsFileName);
    TUpdater updater = MakeUpdater();
    updater.ReadLocalVersions();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(updater.Versions()[i], ORINTHE_UPDATE_VERSION) << i;
}

TEST_F(UpdatesTest, DeclinedTestBuildAndForcedRuns) {
    ServeMaster("Orinthe2=171\nUpdrell2=5\nUpdateInstaller2=5\n");
    ServeRelease("171");
    // The test build asks for this number instead of 171, so it needs a release of its own.
    ServeRelease("9999");
    {
        SCOPED_TRACE("declined");
        Prompts.AcceptUpdate = false;
        EXPECT_EQ(MakeUpdater().Run(false, false), usUnwanted);
        ASSERT_EQ(ReportFields().size(), 1u);
        // A declined update is reported too, with 0 where an accepted one has -1. No ini is
        // written for the installer.
        EXPECT_NE(ReportFields()[0].find("&downloaded=0&"), std::string::npos);
        EXPECT_FALSE(platform::FileExists(Dir.Folder() + kInstallerIniName));
        Prompts.AcceptUpdate = true;
    }
    {
        SCOPED_TRACE("test build");
        Dir.Write("versions.ini", "Orinthe2=-2\n");
        Prompts.Calls.clear();
        TUpdater updater = MakeUpdater();
        ASSERT_EQ(updater.Run(false, false), usUpdated);
        // The page comes third, after two other recorded calls, and is the built-in text instead
        // of the one from the server. Clearing the calls above is what makes the index hold.
        EXPECT_EQ(Prompts.Calls[2], std::string("whatsnew: ") + kTestBuildPage);
        EXPECT_EQ(Secure.RequestsTo("/or3/updates/published/9999/update.xml.zip").size(), 1u);
        const TIniFile ini(Dir.Read(kInstallerIniName));
        // The files come from 9999, but 171 is to be written, so the next comparison is made with
        // a real version number.
        EXPECT_EQ(ini.ReadValue(kInstallerSection, "WrittenVersion"), "171");
        EXPECT_EQ(WaitForInstaller(updater.InstallerProcess), 0);
        EXPECT_NE(Dir.Read("versions.ini").find("Orinthe2=171\n"), std::string::npos);
    }
    {
        SCOPED_TRACE("forced with equal versions, no prompt");
        // Equal to the master list, so a run that is not forced would find nothing to do.
        Dir.Write("versions.ini", "Orinthe2=171\nUpdrell2=5\nUpdateInstaller2=5\n");
        Prompts.Calls.clear();
        TUpdater updater = MakeUpdater();
        ASSERT_EQ(updater.Run(true, true), usUpdated);
        EXPECT_EQ(WaitForInstaller(updater.InstallerProcess), 0);
        const auto log = LogLines();
        EXPECT_NE(std::find(log.begin(), log.end(), "ForceUpdate = True"), log.end());
        // Equal versions: the forced run fetches the program files again.
        EXPECT_EQ(Secure.RequestsTo("/or3/updates/published/171/Program/bin/tool.txt.zip").size(),
                  1u);
    }
}

TEST_F(UpdatesTest, ChecksThatCannotRunFailAndNeverSayUpToDate) {
    ServeMaster("Orinthe2=171\n");
    struct TCase {
        const char* name;
        std::string server;
        // Null where only the kind of prompt is checked and not its wording.
        const char* error;
    } cases[] = {
        {"unreachable", "https://127.0.0.1:" + std::to_string(test::TLoopbackServer::ClosedPort()),
         kNoServerText},
        {"http address", Server.Host(), nullptr},
        {"master list 404", "https://" + Secure.Host() + "/other", kMasterListFailedText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the address the fixture set. The last case adds a folder for which nothing is
        // served, so the server answers but has no master list there.
        SetServer(siHttp, TServerInfo{c.server, "", ""});
        Prompts.Calls.clear();
        EXPECT_EQ(MakeUpdater().Run(false, false), usCheckFailed);
        ASSERT_FALSE(Prompts.Calls.empty());
        // The search is bound to position 0, so this checks that the text starts with the prefix.
        EXPECT_EQ(Prompts.Calls.back().rfind("error: ", 0), 0u);
        if (c.error) {
            EXPECT_EQ(Prompts.Calls.back(), std::string("error: ") + c.error);
        }
    }
    // The http address is refused before a request goes out.
    EXPECT_TRUE(Server.Requests().empty());
}

TEST_F(UpdatesTest, SessionFailuresAnswerIncomplete) {
    ServeMaster("Orinthe2=171\n");
    {
        SCOPED_TRACE("no installer");
        // The rest of the session is in order, so the missing installer is the only reason for the
        // status.
        fs::remove(Program() + kInstallerFileName);
        ServeRelease("171");
        EXPECT_EQ(MakeUpdater().Run(false, true), usIncomplete);
        EXPECT_EQ(
            Prompts.Calls.back().rfind("error: Orinthe was unable to start the UpdateInstaller", 0),
            0u);
        // Put back so that the next blocks do not fail for this reason again.
        fs::copy_file(ORINTHE_UPDATE_INSTALLER, Program() + kInstallerFileName);
    }
    {
        SCOPED_TRACE("damaged description");
        // Takes the place of the good description at the same path. Kind 7 is outside the known
        // kinds 0 to 2, and the whole description is rejected for it.
        ServeZip("/or3/updates/published/171/update.xml.zip",
                 {{"update.xml",
                   "<update><file kind=\"7\" path=\"x\" size=\"1\" md5=\"m\"/></update>"}});
        EXPECT_EQ(MakeUpdater().Run(false, true), usIncomplete);
        EXPECT_EQ(Prompts.Calls.back(), std::string("message: ") + kUpdrellErrorText);
    }
    {
        SCOPED_TRACE("nothing required");
        // A valid description without files is no error: the status says up to date although the
        // version is newer, and no installer is started.
        ServeZip("/or3/updates/published/171/update.xml.zip", {{"update.xml", "<update/>"}});
        TUpdater updater = MakeUpdater();
        EXPECT_EQ(updater.Run(false, true), usUpToDate);
        EXPECT_EQ(updater.InstallerProcess, 0);
    }
}

// ProcessUpdateInfo answers true for an error, so success is checked with EXPECT_FALSE. Of the
// four files, same.txt matches its digest, diff.txt differs, and the other two do not exist.
TEST_F(UpdatesTest, TheComponentListsMissingOrDifferingFiles) {
    const std::string xml = Dir.Write(
        "u/update.xml",
        "<update><file kind=\"0\" path=\"same.txt\" size=\"1\" md5=\"" + platform::MD5Hex("s") +
            "\"/><file kind=\"0\" path=\"diff.txt\" size=\"1\" md5=\"" + platform::MD5Hex("d") +
            "\"/><file kind=\"2\" path=\"new/x.txt\" size=\"1\" md5=\"" + platform::MD5Hex("x") +
            "\"/><file kind=\"1\" path=\"lib.txt\" size=\"1\" md5=\"" + platform::MD5Hex("l") +
            "\"/></update>");
    Dir.Write("p/same.txt", "s");
    Dir.Write("p/diff.txt", "old");
    const std::string list = Dir.Folder() + "u/requiredfiles.txt";
    // Reads the paths back from the written list, so the order of the description is checked as
    // well.
    auto run = [&](bool force, bool readOnly) {
        EXPECT_FALSE(ProcessUpdateInfo(xml, Dir.Folder() + "p/", Dir.Folder() + "l/",
                                       Dir.Folder() + "s/", list, force, readOnly));
        std::vector<std::string> paths;
        for (const auto& file : ParseRequiredFiles(platform::ReadWholeFile(list)))
            paths.push_back(file.Path);
        return paths;
    };
    // Reading down the three calls: the plain one lists what is missing or different, the second
    // flag drops the library file, and the first adds same.txt although it matches.
    EXPECT_EQ(run(false, false), (std::vector<std::string>{"diff.txt", "new/x.txt", "lib.txt"}));
    EXPECT_EQ(run(false, true), (std::vector<std::string>{"diff.txt", "new/x.txt"}));
    EXPECT_EQ(run(true, true), (std::vector<std::string>{"same.txt", "diff.txt", "new/x.txt"}));
    // A kind whose folder is not known is left out.
    EXPECT_FALSE(
        ProcessUpdateInfo(xml, Dir.Folder() + "p/", "", Dir.Folder() + "s/", list, true, false));
    // Forced, all four files would be listed, and the library file without a folder leaves three.
    EXPECT_EQ(ParseRequiredFiles(platform::ReadWholeFile(list)).size(), 3u);
    // In order: a path that leaves its folder, a negative size, a description cut short and an
    // empty one.
    for (const char* bad :
         {"<update><file kind=\"0\" path=\"../x\" size=\"1\" md5=\"",
          "<update><file kind=\"0\" path=\"x\" size=\"-1\" md5=\"", "<update", ""}) {
        // The two long texts are completed with a digest and closing tags, so that the path or the
        // size is their only error. The two of ten characters or fewer are written as they are.
        Dir.Write("u/update.xml", std::string(bad) + (std::string(bad).size() > 10
                                                          ? platform::MD5Hex("x") + "\"/></update>"
                                                          : ""));
        EXPECT_TRUE(ProcessUpdateInfo(xml, Dir.Folder() + "p/", "", "", list, false, false)) << bad;
        // The list from the calls above was still there, so an error has to remove it. Otherwise a
        // later download could work from an outdated list.
        EXPECT_FALSE(platform::FileExists(list));
    }
}

// Only the program's number is set to 0, which a master number such as 171 then beats at the next
// check.
TEST_F(UpdatesTest, ResetProgramVersionKeepsTheOtherLines) {
    Dir.Write("versions.ini", "Orinthe2=171\nUpdrell2=5\n");
    ResetProgramVersion();
    EXPECT_EQ(Dir.Read("versions.ini"), "Orinthe2=0\nUpdrell2=5\n");
}

}  // namespace
}  // namespace orinthe
