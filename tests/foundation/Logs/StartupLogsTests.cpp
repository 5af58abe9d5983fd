/*
 * Checks the startup log by comparing the whole file after each run. The fixture points the log
 * folder at a temporary directory and fixes both the clock and the date locale, so the expected
 * text is exact to the second. StartStartupLog replaces the file with a header holding the
 * creation time and the detail flag. StartupLog and StartupLogLines then append to it, and the
 * flag given at the start decides whether detail lines are kept.
 */
#include "foundation/Logs/StartupLogs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <tuple>

#include "foundation/Logs/AppLogs.h"
#include "platform/Clock.h"
#include "support/LocalTimes.h"
#include "support/TempDir.h"
#include "support/UserDateLocales.h"

namespace orinthe {
namespace {

using test::LocalTime;

class StartupLogFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        SetLogFolder(Dir.Folder());
        Clock.SetNow(LocalTime(2024, 6, 1, 9, 30, 15));
    }
    void TearDown() override {
        // The log folder lives outside the fixture, so it is cleared here, before Dir is destroyed
        // with the fixture.
        SetLogFolder("");
        StartStartupLog(false);  // back to the default flag
        RemoveLogFile(StartupLogFileName);
    }
    test::TTempDir Dir;
    // Declared before UseClock, which refers to it. Members are destroyed in reverse order, so the
    // scope ends before its clock does.
    platform::TManualClock Clock;
    platform::TScopedClock UseClock{Clock};
    test::TScopedDateLocale Dates{"C"};
};

TEST_F(StartupLogFixture, HeaderDateIsInTheUsersFormat) {
    // A time of exactly 0:00:00 is left out of the header, which is why the last two rows end
    // after the date.
    const std::tuple<const char*, std::chrono::system_clock::time_point, const char*> cases[] = {
        {"en_US", LocalTime(2024, 6, 1, 9, 30, 15), "Log created 6/1/2024 9:30:15 AM\n"},
        {"de_DE", LocalTime(2024, 6, 1, 9, 30, 15), "Log created 01.06.2024 09:30:15\n"},
        {"de_DE", LocalTime(2024, 6, 1, 0, 0, 0), "Log created 01.06.2024\n"},
        {"en_GB", LocalTime(2024, 6, 1, 0, 0, 0), "Log created 01/06/2024\n"},
    };
    for (auto [locale, now, header] : cases) {
        // Overrides the fixture's "C" locale for one row and ends with the loop body.
        test::TScopedDateLocale dates(locale);
        Clock.SetNow(now);
        StartStartupLog(false);
        EXPECT_EQ(Dir.Read("startup.log"), std::string(header) + "Detailed: False\n") << locale;
    }
}

TEST_F(StartupLogFixture, StartReplacesTheOldLogWithTheHeader) {
    Dir.Write("startup.log", "a line of the last start\n");
    StartStartupLog(false);
    StartupLog("InitSettings()");
    EXPECT_EQ(Dir.Read("startup.log"),
              "Log created 2024-06-01 09:30:15\nDetailed: False\nInitSettings()\n");
    EXPECT_FALSE(StartupLogDetailed());
}

TEST_F(StartupLogFixture, MidnightStartShowsTheDateOnly) {
    Clock.SetNow(LocalTime(2024, 6, 1, 0, 0, 0));
    StartStartupLog(true);
    EXPECT_EQ(Dir.Read("startup.log"), "Log created 2024-06-01\nDetailed: True\n");
}

TEST_F(StartupLogFixture, DetailsAreWrittenOnlyToADetailedLog) {
    StartStartupLog(false);
    StartupLog("step");
    StartupLog("detail", true);
    StartupLogLines({"a", "b"});
    StartupLogLines({"hidden"}, true);
    EXPECT_EQ(Dir.Read("startup.log"),
              "Log created 2024-06-01 09:30:15\nDetailed: False\nstep\na\nb\n");

    StartStartupLog(true);
    StartupLog("detail", true);
    StartupLogLines({"  not indented", "x"}, true);
    EXPECT_EQ(Dir.Read("startup.log"),
              "Log created 2024-06-01 09:30:15\nDetailed: True\ndetail\n  not indented\nx\n");
}

TEST_F(StartupLogFixture, UnwritableFolderDoesNotStopTheStart) {
    Dir.Write("file", "");
    // The folder path names a plain file, so no log file can be created below it.
    SetLogFolder(Dir.Folder() + "file");
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(StartStartupLog(false));
    EXPECT_NO_THROW(StartupLog("step"));
    ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace orinthe
