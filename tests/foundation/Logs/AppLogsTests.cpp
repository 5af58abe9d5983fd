/*
 * Checks two separate logs: the application log, a list of lines in memory that exists between
 * InitAppLog and FreeAppLog, and the log files appended to in the log folder. Times, environment
 * and date format come from replaceable sources, which must be in place before InitAppLog writes
 * its header. The folder set by SetLogFolder is shared state, so the fixture gives each test a
 * temporary one and then returns to the default. Further tests cover failing writes, the choice of
 * folder and the text form of times.
 */
#include "foundation/Logs/AppLogs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <tuple>
#include <filesystem>

#include "platform/Clock.h"
#include "platform/Environment.h"
#include "support/FileSizeLimits.h"
#include "support/LocalTimes.h"
#include "support/TempDir.h"
#include "support/UserDateLocales.h"

namespace orinthe {
namespace {

using test::LocalTime;

class AppLogFixture : public ::testing::Test {
  protected:
    void SetUp() override { SetLogFolder(Dir.Folder() + "logs"); }
    void TearDown() override {
        // An empty name ends the override, so later tests get the folder from the environment
        // again.
        SetLogFolder("");
        FreeAppLog();
    }
    test::TTempDir Dir;
};

TEST_F(AppLogFixture, HeaderDateIsInTheUsersFormat) {
    platform::TManualClock clock;
    platform::TScopedClock useClock(clock);
    const std::tuple<const char*, std::chrono::system_clock::time_point, const char*> cases[] = {
        {"en_US", LocalTime(2024, 3, 5, 14, 7, 9), "App Startup at 3/5/2024 2:07:09 PM"},
        {"de_DE", LocalTime(2024, 3, 5, 14, 7, 9), "App Startup at 05.03.2024 14:07:09"},
        // The short date and the long time, midnight included.
        {"en_GB", LocalTime(2024, 3, 5, 0, 0, 0), "App Startup at 05/03/2024 00:00:00"},
    };
    for (auto [locale, now, header] : cases) {
        test::TScopedDateLocale dates(locale);
        clock.SetNow(now);
        // Starting again replaces the earlier log, which is why the new header is found at index 0
        // on each round.
        InitAppLog();
        EXPECT_EQ(GetAppLog().at(0), header) << locale;
    }
}

TEST_F(AppLogFixture, LinesBeforeInitAreIgnored) {
    AddAppLog("too early");
    EXPECT_TRUE(GetAppLog().empty());
}

TEST_F(AppLogFixture, InitWritesTheHeader) {
    platform::TManualClock clock;
    clock.SetNow(LocalTime(2024, 3, 5, 14, 7, 9));
    platform::TScopedClock useClock(clock);
    platform::TFakeEnvironment env;
    env.Executable = "/opt/orinthe/bin/orinthe";
    platform::TScopedEnvironment useEnv(env);
    test::TScopedDateLocale dates("C");

    InitAppLog();
    auto log = GetAppLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "App Startup at 2024-03-05 14:07:09");
    EXPECT_EQ(log[1].rfind("OS Version: ", 0), 0u);
    // The text after the label depends on the machine, so it is only required not to be empty.
    EXPECT_GT(log[1].size(), std::string("OS Version: ").size());
    EXPECT_EQ(log[2], "Install dir: /opt/orinthe/bin/orinthe");
    // The empty line closes the header, so a test's own entries begin at index 4.
    EXPECT_EQ(log[3], "");
}

TEST_F(AppLogFixture, FormatsIndentsAndKeepsPercentWithoutArguments) {
    InitAppLog();
    // The level comes first here but last in AddAppLog. Each level adds two spaces.
    AddAppLogFmt(1, "Loaded %d books", 12);
    // Without arguments the text is not treated as a format, so %s must come through unchanged.
    AddAppLog("100% done, %s stays", 0);
    AddAppLog("deeper", 2);
    // A level below zero counts as 0.
    AddAppLog("negative level", -3);
    AddAppLogEmptyLine();
    auto log = GetAppLog();
    ASSERT_EQ(log.size(), 9u);
    EXPECT_EQ(log[4], "  Loaded 12 books");
    EXPECT_EQ(log[5], "100% done, %s stays");
    EXPECT_EQ(log[6], "    deeper");
    EXPECT_EQ(log[7], "negative level");
    EXPECT_EQ(log[8], "");
    FreeAppLog();
    EXPECT_TRUE(GetAppLog().empty());
}

TEST_F(AppLogFixture, AppendLogLineCreatesFolderAndFileAndIndents) {
    AppendLogLine("zero", 0);
    AppendLogLine("one", 1);
    AppendLogLine("two", 2);
    EXPECT_EQ(Dir.Read("logs/or3log.txt"), "zero\n  one\n    two\n");
}

TEST_F(AppLogFixture, OtherNamesStayInTheLogFolder) {
    AppendLogLine("hit", 0, "search.txt");
    // Only the last part of a name is used, so the path upward is dropped and the file lands in
    // the log folder.
    AppendLogLine("escape", 0, "../outside.txt");
    EXPECT_EQ(Dir.Read("logs/search.txt"), "hit\n");
    EXPECT_EQ(Dir.Read("logs/outside.txt"), "escape\n");
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "outside.txt"));
}

TEST_F(AppLogFixture, DeleteLogFileRemovesOnlyThatFile) {
    AppendLogLine("old");
    AppendLogLine("keep", 0, "other.txt");
    DeleteLogFile();
    DeleteLogFile();  // missing: nothing happens
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "logs/or3log.txt"));
    EXPECT_EQ(Dir.Read("logs/other.txt"), "keep\n");
    AppendLogLine("new");
    EXPECT_EQ(Dir.Read("logs/or3log.txt"), "new\n");
}

TEST_F(AppLogFixture, UnwritableLogIsSkippedAndReportedOnce) {
    // An ordinary file stands where a folder is needed, so creating the log folder fails even for
    // a user whom permissions would not stop.
    Dir.Write("blocker", "a file where the log folder should be");
    SetLogFolder(Dir.Folder() + "blocker/logs");
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(AppendLogLine("lost"));
    EXPECT_NO_THROW(AppendLogLine("lost again"));
    EXPECT_NO_THROW(DeleteLogFile());
    EXPECT_FALSE(AppendToLogFile("or3log.txt", "x\n"));
    std::string err = ::testing::internal::GetCapturedStderr();
    // Failures after the first must stay quiet: the name may occur once in everything written to
    // stderr by all these calls.
    size_t first = err.find("or3log.txt");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(err.find("or3log.txt", first + 1), std::string::npos) << err;
    EXPECT_EQ(Dir.Read("blocker"), "a file where the log folder should be");
}

// A full disk (writes past a size fail): a new log is not left behind empty, an old one keeps
// what it held, without half an entry.
TEST_F(AppLogFixture, AnEntryThatCannotBeWrittenWholeLeavesTheLogAsItWas) {
    const std::string entry(100, 'x');
    ::testing::internal::CaptureStderr();
    {
        // The limit holds only inside this block, so the checks and writes after it run normally.
        test::TFileSizeLimit full(10);
        EXPECT_FALSE(AppendToLogFile("crashreport.txt", entry));
    }
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "logs/crashreport.txt"));

    EXPECT_TRUE(AppendToLogFile("crashreport.txt", "old\n"));
    {
        // The old text takes 4 of the 10 bytes, so part of the entry could still be written before
        // the limit is hit. That part has to be removed again.
        test::TFileSizeLimit full(10);
        EXPECT_FALSE(AppendToLogFile("crashreport.txt", entry));
    }
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Dir.Read("logs/crashreport.txt"), "old\n");
}

TEST(LogFolder, DefaultsToTheUserFolder) {
    platform::TFakeEnvironment env;
    platform::TScopedEnvironment useEnv(env);
    env.Variables["XDG_DATA_HOME"] = "/data/home";
    // The folder is worked out at each call, so changes to the environment show at once.
    // XDG_DATA_HOME gets an orinthe folder added, ORINTHE_USER_HOME wins over it and is used as it
    // is, and SetLogFolder wins over both. A missing final slash is supplied.
    EXPECT_EQ(GetLogFolder(), "/data/home/orinthe/");
    env.Variables["ORINTHE_USER_HOME"] = "/srv/user";
    EXPECT_EQ(GetLogFolder(), "/srv/user/");
    SetLogFolder("/var/tmp/x");
    EXPECT_EQ(GetLogFolder(), "/var/tmp/x/");
    EXPECT_EQ(GetLogFileName("a/b/startup.log"), "/var/tmp/x/startup.log");
    SetLogFolder("");
    EXPECT_EQ(GetLogFolder(), "/srv/user/");
}

TEST(FormatLogDateTime, LeavesOutMidnightOnlyWhenAsked) {
    EXPECT_EQ(FormatLogDateTime(LocalTime(2023, 12, 31, 0, 0, 0)), "2023-12-31 00:00:00");
    EXPECT_EQ(FormatLogDateTime(LocalTime(2023, 12, 31, 0, 0, 0), true), "2023-12-31");
    EXPECT_EQ(FormatLogDateTime(LocalTime(2023, 12, 31, 0, 0, 1), true), "2023-12-31 00:00:01");
    // Five milliseconds past midnight is not midnight, so the time is kept although it prints as
    // 00:00:00. The decision rests on the exact time, not on the printed seconds.
    EXPECT_EQ(
        FormatLogDateTime(LocalTime(2023, 12, 31, 0, 0, 0) + std::chrono::milliseconds(5), true),
        "2023-12-31 00:00:00");
}

}  // namespace
}  // namespace orinthe
