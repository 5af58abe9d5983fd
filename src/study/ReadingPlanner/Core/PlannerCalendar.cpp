/*
 * Draws a month of the plan as HTML, reads the commands its links carry and gathers the figures
 * for the plan page. CalendarLayout settles which week rows exist, and RenderCalendarMonth uses
 * that result both to repeat the row template and to turn a column and row number into a day. A
 * click goes through ParsePlannerCommand, which yields only a day number; the caller joins it to
 * the month on display to get the date ApplyCheck needs. No state is kept here between calls.
 */
#include "study/ReadingPlanner/Core/PlannerCalendar.h"

#include <charconv>
#include <chrono>
#include <cstdio>

#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/PageProducers.h"
#include "foundation/Text/UserDates.h"
#include "study/ReadingPlanner/Core/BibleReadingPlanner.h"

namespace orinthe {

namespace {

// Names the tags that need a row as well as a column. The first pass uses it to decide which tags
// get the row number, the second to decide which must have one, so a new day tag has to be listed
// here.
bool IsDayTag(const std::string& tag) {
    for (const char* name : {"DateNum", "backgroundcolor", "readings", "DoneCheck"})
        if (CompareTextNoCase(tag, name) == 0) return true;
    return false;
}

std::string FirstParam(const TTagParams& params, size_t index) {
    return index < params.size() ? params[index].first : std::string();
}

// The whole text must be a number: "5x" and an empty text give none. A minus sign is accepted, so
// callers check the range themselves.
std::optional<int32_t> Number(std::string_view text) {
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string TwoDigits(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2d", value);
    return text;
}

std::string DayCell(const std::string& tag, TPlanDate date, int32_t day, const TReadPlanMgr& plan,
                    TPlanDate today) {
    auto is = [&tag](const char* name) { return CompareTextNoCase(tag, name) == 0; };
    // Answered before the reading test, since a day without a reading still shows its number. Days
    // 1 to 9 get one more space to make up for the missing digit.
    if (is("DateNum"))
        return "&nbsp;&nbsp;" + std::string(day < 10 ? "&nbsp;" : "") + std::to_string(day) +
               "&nbsp;&nbsp;";
    // Without a reading there is no list and no box, and the only mark left is the one for today.
    if (!plan.HasReading(date))
        return is("backgroundcolor") && date == today ? "class=\"today\"" : "";
    const bool done = plan.IsDayCompleted(date);
    if (is("backgroundcolor")) {
        // The order sets the precedence: done wins over today, and today over unread. If today is
        // the 10th, an open reading on the 9th is "unread", on the 10th "today", and on the 11th
        // it has no class.
        if (done) return "class=\"completed\"";
        if (date == today) return "class=\"today\"";
        return date < today ? "class=\"unread\"" : "";
    }
    if (is("readings")) {
        std::string html;
        for (const std::string& line : plan.GetDayReadingText(date)) {
            if (!html.empty()) html += "<BR>";
            // Two encodings for two layers: URLEncode fits the reading into the query, then
            // EscapeHTML fits the whole link into the quoted attribute.
            html += "<a href=\"" + EscapeHTML(GetBookLinkBase() + "ref=" + URLEncode(line)) +
                    "\">" + EscapeHTML(line) + "</a>";
        }
        return html;
    }
    // The box is what remains once the other three day tags are answered. Its id carries the day
    // as two digits, the width ParsePlannerCommand reads.
    const std::string id = TwoDigits(day);
    return "<input type=\"checkbox\" name=\"ckbox\" id=\"ck_" + id + "\"" +
           (done ? " checked" : "") + "><label class=\"labeltext\" for=\"ck_" + id +
           "\">Done</label>";
}

}  // namespace

TCalendarLayout CalendarLayout(int32_t year, int32_t month, bool hasWeekendDay, int32_t firstDay) {
    TCalendarLayout layout;
    TPlanDate first{};
    MakePlanDate(year, month, 1, first);
    layout.DaysInMonth = DaysInMonth(year, month);
    layout.FirstWeekday = WeekDayOf(first);
    // Brings any value into 0 to 6 (-1 becomes 6, 8 becomes 1). Lead and ColumnWeekday count on
    // this, so it has to come before they are called.
    layout.FirstDay = ((firstDay % 7) + 7) % 7;
    const int32_t lead = layout.Lead();
    // Rounds up to whole weeks. With a Sunday start, a 30-day month beginning on Saturday has a
    // lead of 6 and (6 + 30 + 6) / 7 = 6 rows.
    layout.Rows = (lead + layout.DaysInMonth + 6) / 7;
    if (!hasWeekendDay) {
        layout.HideWeekend = true;
        const auto weekend = [&layout](int32_t column) {
            const int32_t day = layout.ColumnWeekday(column);
            return day == 0 || day == 6;
        };
        // A first or last row whose days all fall on the weekend goes.
        bool firstRowHidden = true;
        // Looks only at columns that hold days. The lead is at most 6, so at least one column is
        // tested. In the month above only column 7, a Saturday, is tested, and the row goes.
        for (int32_t c = lead + 1; c <= 7; ++c) firstRowHidden = firstRowHidden && weekend(c);
        // Column of the month's last day. In the same example (6 + 30 - 1) % 7 + 1 = 1, a Sunday,
        // so the last row goes too and weeks 2 to 5 remain.
        const int32_t lastColumn = (lead + layout.DaysInMonth - 1) % 7 + 1;
        bool lastRowHidden = true;
        for (int32_t c = 1; c <= lastColumn; ++c) lastRowHidden = lastRowHidden && weekend(c);
        if (firstRowHidden) {
            layout.FirstWeek = 2;
            --layout.Rows;
        }
        if (lastRowHidden) --layout.Rows;
    }
    return layout;
}

std::string RenderCalendarMonth(std::string_view calendarTemplate, std::string_view weekTemplate,
                                const TReadPlanMgr& plan, const TCalendarMonth& month,
                                TPlanDate today) {
    const TCalendarLayout layout =
        CalendarLayout(month.Year, month.Month, plan.HasWeekendDay(), month.FirstDay);
    std::string weeks;
    for (int32_t week = layout.FirstWeek; week < layout.FirstWeek + layout.Rows; ++week)
        weeks += ProducePage(weekTemplate, [week](const std::string& tag, const TTagParams& p) {
            // Writes the tag back for the later pass. In row 2 "<#DateNum 3>" becomes "<#DateNum 3
            // 2>", while "<#invisible 3>" stays as it was. Parameters after the first are dropped.
            const std::string first = FirstParam(p, 0);
            std::string kept = "<#" + tag + (first.empty() ? "" : " " + first);
            if (IsDayTag(tag)) kept += " " + std::to_string(week);
            return kept + ">";
        });
    auto main = [&](const std::string& tag, const TTagParams& params) -> std::string {
        auto is = [&tag](const char* name) { return CompareTextNoCase(tag, name) == 0; };
        if (is("AllWeeks")) return weeks;
        if (is("MonthYearName")) return month.MonthName + " " + std::to_string(month.Year);
        // From here on a tag needs a column from 1 to 7; without one it is answered with nothing.
        const std::optional<int32_t> column = Number(FirstParam(params, 0));
        if (!column || *column < 1 || *column > 7) return "";
        const int32_t weekday = layout.ColumnWeekday(*column);
        if (is("invisible"))
            return layout.HideWeekend && (weekday == 0 || weekday == 6) ? "class=\"invisible\" "
                                                                        : "";
        if (is("DayName")) return EscapeHTML(DayName(weekday, false));
        if (is("ShortDayName")) return EscapeHTML(DayName(weekday, true));
        const std::optional<int32_t> week = Number(FirstParam(params, 1));
        if (!IsDayTag(tag) || !week) return "";
        // Row numbers count from the month's true first week even when that row is hidden. With a
        // lead of 6, column 7 of week 1 is day 1 and column 1 of week 2 is day 2. Results outside
        // the month are blank cells.
        const int32_t day = *column + 7 * (*week - 1) - layout.Lead();
        TPlanDate date{};
        if (day < 1 || day > layout.DaysInMonth ||
            !MakePlanDate(month.Year, month.Month, day, date))
            return "";
        return DayCell(tag, date, day, plan, today);
    };
    // The inner pass puts the rows in place of "AllWeeks" with their tags still open, and the
    // outer pass answers those.
    return ProducePage(ProducePage(calendarTemplate, main), main);
}

// Changes only the month and year. MonthName still names the old month, so the caller must set it
// before drawing.
TCalendarMonth NextMonth(TCalendarMonth month) {
    if (++month.Month > 12) {
        month.Month = 1;
        ++month.Year;
    }
    return month;
}

TCalendarMonth PreviousMonth(TCalendarMonth month) {
    if (--month.Month < 1) {
        month.Month = 12;
        --month.Year;
    }
    return month;
}

// Also true for commands that ParsePlannerCommand refuses, so a caller can tell those from
// ordinary links.
bool IsPlannerCommandLink(std::string_view href) {
    return href.find('!') != std::string_view::npos;
}

std::optional<TPlannerCommand> ParsePlannerCommand(std::string_view href) {
    const size_t mark = href.find('!');
    if (mark == std::string_view::npos) return std::nullopt;
    const std::string_view command = href.substr(mark + 1);
    auto has = [command](std::string_view word) {
        return command.find(word) != std::string_view::npos;
    };
    if (has("Next")) return TPlannerCommand{TPlannerCommandKind::pcNext};
    if (has("Prev")) return TPlannerCommand{TPlannerCommandKind::pcPrev};
    if (!has("check")) return std::nullopt;
    const size_t underscore = command.find('_');
    // Two characters must follow the underscore. "check_07false" gives day 7, not done; "check_7"
    // is too short, and "check_7true" fails because "7t" is no number.
    if (underscore == std::string_view::npos || command.size() < underscore + 3)
        return std::nullopt;
    const std::optional<int32_t> day = Number(command.substr(underscore + 1, 2));
    // The month is not known here, so 31 passes for any month and the caller must still check that
    // the date exists.
    if (!day || *day < 1 || *day > 31) return std::nullopt;
    return TPlannerCommand{TPlannerCommandKind::pcCheck, *day, !has("false")};
}

bool ApplyCheck(TReadPlanMgr& plan, TPlanDate date, bool done, TPlanDate today, bool& redraw) {
    redraw = false;
    if (!plan.Loaded()) return false;
    std::optional<TXMLReadingType> reading = plan.FindReading(date);
    if (!reading) return false;
    reading->SetCompleted(done);
    // Taking back a mark changes the cell's class from "completed" to "today" or "unread", which
    // the page shows only when drawn again.
    redraw = !done && date <= today;
    return true;
}

int32_t CompletedPercent(int32_t completedReadings, int32_t readings) {
    if (readings <= 0) return 0;
    // Multiplied in 64 bits, since a large count times 100 could overflow 32. Division truncates:
    // 364 of 365 gives 99, so 100 appears only when every reading is done. 1 of 365 gives 0 and is
    // raised to 1.
    const auto percent = static_cast<int32_t>(int64_t{completedReadings} * 100 / readings);
    return percent == 0 && completedReadings > 0 ? 1 : percent;
}

TPlanPageTexts PlanPageTexts(TReadPlanMgr& plan) {
    TPlanPageTexts texts;
    if (!plan.Loaded() || !plan.Plan()) {
        texts.Summary = kNoPlanSummary;
        return texts;
    }
    // Must run before the figures are read; it is also why the plan is not taken as const.
    plan.ComputeStatistics();
    const TPlanStatistics& s = plan.Statistics();
    const int32_t readings = plan.Plan()->Readings().Count();
    texts.Range = plan.Plan()->PlanType();
    for (const std::string& name : s.BookNames)
        texts.BookNames += (texts.BookNames.empty() ? "" : "\n") + name;
    texts.Books = s.BookCountText;
    texts.DaysOfWeek = plan.GetReadingDaysText();
    texts.Start = FormatShortDate(std::chrono::year_month_day{plan.StartDate()});
    texts.End = FormatShortDate(std::chrono::year_month_day{plan.EndDate()});
    texts.TotalDays = s.ReadingCountText;
    texts.Chapters = std::to_string(s.TotalChapters);
    texts.Elapsed = std::to_string(s.ElapsedDays);
    // Counted in readings, not calendar days: 365 readings with 40 elapsed leave 325.
    texts.DaysToGo = std::to_string(readings - s.ElapsedDays);
    texts.CompletedPercent = CompletedPercent(s.CompletedReadings, readings);
    texts.Summary = "You have read " + std::to_string(s.CompletedChapters) + " chapters in " +
                    std::to_string(s.BooksRead.Count()) + " books. You have " +
                    std::to_string(s.TotalChapters - s.CompletedChapters) + " chapters in " +
                    std::to_string(s.BooksToGo.Count()) + " books to go. You have " +
                    std::to_string(s.PastUnreadChapters) +
                    " chapters still unread from past reading days.";
    texts.CanDelete = true;
    texts.CanCatchUp = s.PastUnreadChapters > 0;
    return texts;
}

}  // namespace orinthe
