// The reading planner's month: a one-year plan of the entire Bible, Monday to Friday, one month
// drawn from the shipped templates (the plan loaded from its file once per run, then per month).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Files.h"
#include "study/ReadingPlanner/Core/BibleReadingPlanner.h"
#include "study/ReadingPlanner/Core/PlannerCalendar.h"

namespace {

using namespace orinthe;

std::string DataFile(const char* name) {
    return platform::ReadWholeFile(std::string(ORINTHE_SOURCE_DATA_DIR) + name);
}

// A program folder with the ranges and a plan file made as the wizard makes one.
struct TPlanFolder {
    TPlanFolder() {
        std::filesystem::create_directories(Folder + "Data");
        platform::WriteFileAtomic(Folder + "Data/" + kBibleRangesFileName,
                                  DataFile(kBibleRangesFileName));
        setenv("ORINTHE_HOME", Folder.c_str(), 1);
        TReadPlanMgr plan(PlanFile, CDateLocale());
        plan.NewPlan();
        for (int32_t day = 1; day <= 5; ++day) plan.IncludeDay(day);
        plan.SetupBibleBooks();
        plan.BuildChapterLists();
        plan.ComputeEndDate();
        plan.BuildSchedule();
        plan.Save(PlanFile);
    }
    ~TPlanFolder() { std::filesystem::remove_all(Folder); }
    const std::string Folder =
        (std::filesystem::temp_directory_path() / "orinthe-planner-bench/").string();
    const std::string PlanFile = Folder + kReadingPlanFileName;
};

void BM_LoadAndDrawMonth(benchmark::State& state) {
    TPlanFolder folder;
    const std::string calendar = DataFile(kCalendarTemplate);
    const std::string week = DataFile(kOneWeekTemplate);
    const TPlanDate today = Today();
    const std::chrono::year_month_day ymd{today};
    const TCalendarMonth month{static_cast<int32_t>(ymd.year()),
                               static_cast<int32_t>(static_cast<unsigned>(ymd.month())), "Month"};
    for (auto _ : state) {
        TReadPlanMgr plan(folder.PlanFile, CDateLocale());
        std::string page = RenderCalendarMonth(calendar, week, plan, month, today);
        benchmark::DoNotOptimize(page);
        plan.SetLoaded(false);
    }
}
BENCHMARK(BM_LoadAndDrawMonth)->Unit(benchmark::kMillisecond);

}  // namespace
