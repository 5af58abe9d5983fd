#include "foundation/Logs/StartupLogs.h"

#include <gtest/gtest.h>

#include <ctime>

#include "foundation/Logs/AppLogs.h"
#include "platform/Clock.h"
#include "support/LocalTimes.h"
#include "support/TempDir.h"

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
        SetLogFolder("");
        StartStartupLog(false);  // back to the default flag
        RemoveLogFile(StartupLogFileName);
    }
    test::TTempDir Dir;
    platform::TManualClock Clock;
    platform::TScopedClock UseClock{Clock};
};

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
    SetLogFolder(Dir.Folder() + "file");
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(StartStartupLog(false));
    EXPECT_NO_THROW(StartupLog("step"));
    ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace orinthe
