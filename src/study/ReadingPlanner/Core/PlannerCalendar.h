// The reading planner's month calendar and plan page, without a window. A month is drawn from
// two templates: "oneweek.html" once per row (first pass: its day tags get the row number as a
// second parameter, every other tag is written back for the second pass), then "calendar.html"
// twice through the month's tags, so the rows' tags are answered too. Day cells show the date,
// a class for done, today or unread days, the day's readings as book links ("ref=" and the
// reading, encoded) and a "Done" box. The columns start on the user's first day of the week,
// headed by the user's day names. Without a weekend reading day the Sunday and Saturday columns
// are hidden and rows holding no week day go.
//
// A click in the page is a command when the href as written holds "!": the text after it
// names "Next", "Prev" or "check" (then "_", the two-digit day, and "true" or "false"); any
// other text after "!" is refused.
//
// Thread-safety: pure functions over a plan manager the caller holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "study/ReadingPlanner/Core/PlanDates.h"

namespace orinthe {

class TReadPlanMgr;

inline constexpr const char* kCalendarTemplate = "calendar.html";
inline constexpr const char* kOneWeekTemplate = "oneweek.html";
inline constexpr const char* kNoPlanSummary = "There is no current plan.";

// Columns 1 to 7 of the page are the days of a week from FirstDay on.
struct TCalendarLayout {
    int32_t DaysInMonth = 0;
    int32_t FirstWeekday = 0;  // of the 1st, 0 Sunday
    int32_t FirstDay = 0;      // the week's first day, the first column's
    int32_t Rows = 0;
    int32_t FirstWeek = 1;  // 2 when the first row held only hidden weekend days
    bool HideWeekend = false;
    // The week day (0 Sunday) of column 1 to 7.
    int32_t ColumnWeekday(int32_t column) const { return (FirstDay + column - 1) % 7; }
    // Columns of the first row before the 1st.
    int32_t Lead() const { return (FirstWeekday - FirstDay + 7) % 7; }
};

// Year 1-9999, month 1-12; firstDay 0 (Sunday) to 6.
TCalendarLayout CalendarLayout(int32_t year, int32_t month, bool hasWeekendDay,
                               int32_t firstDay = 0);

struct TCalendarMonth {
    int32_t Year = 0;
    int32_t Month = 0;
    std::string MonthName;  // the long name of the month in the user's language
    int32_t FirstDay = 0;   // the day the user's week starts on, 0 Sunday
};

// The page of a month. Raises what the page producer raises.
std::string RenderCalendarMonth(std::string_view calendarTemplate, std::string_view weekTemplate,
                                const TReadPlanMgr& plan, const TCalendarMonth& month,
                                TPlanDate today);

// The month after or before.
TCalendarMonth NextMonth(TCalendarMonth month);
TCalendarMonth PreviousMonth(TCalendarMonth month);

enum class TPlannerCommandKind { pcNext, pcPrev, pcCheck };
struct TPlannerCommand {
    TPlannerCommandKind Kind = TPlannerCommandKind::pcNext;
    int32_t Day = 0;  // pcCheck
    bool Done = false;
    friend bool operator==(const TPlannerCommand&, const TPlannerCommand&) = default;
};
// Whether the href is a page command at all ("!" in it).
bool IsPlannerCommandLink(std::string_view href);
// The command of a page link; none for a link without "!" or with no command after it.
std::optional<TPlannerCommand> ParsePlannerCommand(std::string_view href);

// Marks the first reading of the day done or not; false when the day has none. Redraw is set
// when the month must be drawn again (a mark taken back on today or earlier).
bool ApplyCheck(TReadPlanMgr& plan, TPlanDate date, bool done, TPlanDate today, bool& redraw);

// The texts of the plan page.
struct TPlanPageTexts {
    std::string Range, BookNames, Books, DaysOfWeek, Start, End, TotalDays, Chapters, Elapsed,
        DaysToGo, Summary;
    int32_t CompletedPercent = 0;
    bool CanDelete = false;
    bool CanCatchUp = false;
};
// From the plan's figures (ComputeStatistics runs first), the dates in the user's short date
// format; the empty page without a plan.
TPlanPageTexts PlanPageTexts(TReadPlanMgr& plan);
// Trunc(completed / readings x 100), at least 1 once anything is completed; 0 without readings.
int32_t CompletedPercent(int32_t completedReadings, int32_t readings);

}  // namespace orinthe
