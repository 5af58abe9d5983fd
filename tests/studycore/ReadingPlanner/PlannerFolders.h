// A program folder whose Data folder holds the shipped planner files, a user folder, a plan file
// name and a clock stopped at noon of a chosen day, for the planner's tests.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "study/ReadingPlanner/Core/ReadingPlanXML.h"
#include "support/LocalTimes.h"
#include "support/TempDir.h"

namespace orinthe::test {

struct TPlannerFolders {
    TPlannerFolders(int year, int month, int day,
                    std::initializer_list<const char*> dataFiles = {"BibleRanges.xml"}) {
        Env.Variables["ORINTHE_HOME"] = Dir.Folder() + "program";
        Env.Variables["ORINTHE_USER_HOME"] = Dir.Folder() + "user";
        for (const char* name : dataFiles)
            Dir.Write(std::string("program/Data/") + name,
                      platform::ReadWholeFile(std::string(ORINTHE_SOURCE_DATA_DIR) + name));
        Clock.SetNow(LocalTime(year, month, day, 12, 0, 0));
    }

    TTempDir Dir;
    platform::TFakeEnvironment Env;
    platform::TScopedEnvironment UseEnv{Env};
    platform::TManualClock Clock;
    platform::TScopedClock UseClock{Clock};
    const std::string PlanFile = Dir.Folder() + kReadingPlanFileName;
};

}  // namespace orinthe::test
