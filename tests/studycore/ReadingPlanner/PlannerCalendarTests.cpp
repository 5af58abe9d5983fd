// The planner's month page over the shipped templates and real plan files: rows, hidden
// weekends, day classes against a fixed today, reading links, the page commands, marks, and the
// plan page's figures.
#include "study/ReadingPlanner/Core/PlannerCalendar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Links/LinkUtils.h"
#include "platform/Files.h"
#include "study/ReadingPlanner/Core/BibleReadingPlanner.h"
#include "studycore/ReadingPlanner/PlannerFolders.h"
#include "support/UserDateLocales.h"

namespace orinthe {
namespace {

using namespace std::chrono;
using ::testing::HasSubstr;
using ::testing::Not;

// Goes through the chrono calendar types without asking whether the date exists, so a day past the
// month's end would roll on: 30 February 2015 gives 2 March. Pass real dates.
TPlanDate Day(int y, unsigned m, unsigned d) {
    return local_days{year{y} / month{m} / day{d}};
}

// Each search starts one character after the last match, so overlapping matches count too: "aa" is
// found twice in "aaa". The texts counted here cannot overlap themselves.
int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The HTML of one day's cell: from its date number up to the end of its cell.
std::string Cell(const std::string& page, int day) {
    // The blanks on both sides are part of the mark, so day 1 is not found inside 12 or 31. A
    // one-digit day carries a third leading blank: day 2 is looked for as three blanks, the 2,
    // then two blanks.
    const std::string mark = std::string("&nbsp;&nbsp;") + (day < 10 ? "&nbsp;" : "") +
                             std::to_string(day) + "&nbsp;&nbsp;";
    const size_t at = page.find(mark);
    // A day the page does not show gives an empty string, which fails a HasSubstr but passes a
    // Not(HasSubstr).
    if (at == std::string::npos) return {};
    // Searching backwards from the number finds the cell's own opening tag, so the result starts
    // with its class attribute and stops just before the closing tag.
    const size_t open = page.rfind("<td", at);
    return page.substr(open, page.find("</td>", at) - open);
}

// Readings on 2015-03-02 (past, done), 03-03 (past, open), 03-04 (today) and 03-05 (to come),
// Monday to Friday, with today 2015-03-04.
class PlannerCalendarTest : public ::testing::Test {
  protected:
    // The plan is written with the XML classes and read back by TReadPlanMgr, so the tests run on
    // a loaded file. One of the four readings is done, which is where the 25 percent and the three
    // chapters on the plan page come from.
    void SetUp() override {
        TXMLPlanType plan = NewPlanDocument();
        plan.SetPlanType("Entire Bible");
        plan.SetStartDate(Day(2015, 3, 2));
        plan.SetEndDate(Day(2015, 3, 5));
        // Day values count from Sunday as 0, so 1 to 5 leave out both weekend days. That is what
        // makes the rendered months hide their weekend columns.
        for (int32_t d = 1; d <= 5; ++d) plan.ReadingDays().Add().SetDayValue(d);
        // The three chapters of 2 March follow one another, so its cell can show them as the
        // single reference "Gen 1-3".
        const struct {
            unsigned Day;
            bool Done;
            std::vector<int32_t> Chapters;  // of Genesis
        } readings[] = {{2, true, {1, 2, 3}}, {3, false, {4}}, {4, false, {5}}, {5, false, {6}}};
        for (const auto& r : readings) {
            TXMLReadingType reading = plan.Readings().Add();
            reading.SetDate(Day(2015, 3, r.Day));
            reading.SetCompleted(r.Done);
            for (int32_t chapter : r.Chapters) {
                TXMLBibleLocType loc = reading.Add();
                loc.SetBook(1);
                loc.SetChapter(chapter);
            }
        }
        // Has to come before the manager is made, since the manager is given the file's name and
        // not the plan.
        plan.SaveToFile(PlanFile);
        Plan = std::make_unique<TReadPlanMgr>(PlanFile, CDateLocale());
    }
    // The first day of the week is left at its default here; the locale test builds its own
    // TCalendarMonth to set it. "Month" stands in for the month's name and comes out in the title
    // as "Month 2015".
    std::string Render(int32_t year, int32_t month) const {
        return RenderCalendarMonth(Template(kCalendarTemplate), Template(kOneWeekTemplate), *Plan,
                                   {year, month, "Month"}, Today());
    }
    // Reads from the source data folder, because Folders copies just BibleRanges.xml into its
    // temporary program folder.
    static std::string Template(const char* name) {
        return platform::ReadWholeFile(std::string(ORINTHE_SOURCE_DATA_DIR) + name);
    }

    // Declared first so that it is destroyed last: PlanFile refers into it, and Plan goes away
    // while the folder, the environment and the stopped clock still stand.
    test::TPlannerFolders Folders{2015, 3, 4};
    const std::string& PlanFile = Folders.PlanFile;
    std::unique_ptr<TReadPlanMgr> Plan;
};

// Rows is the number of weeks shown and FirstWeek the first of them, counted from 1. November 2014
// from Sunday has 6 blank days and 30 dates, 36 cells or 6 rows. Without weekends the first row
// (Saturday the 1st) and the last (Sunday the 30th) hold nothing to show, so 4 rows remain,
// starting with week 2.
TEST(PlannerCalendarLayout, RowsAndHiddenWeekends) {
    struct {
        int32_t Year, Month;
        bool Weekend;
        int32_t Rows, FirstWeek;
        // 0 starts the week on Sunday and 1 on Monday; cases that leave it out run from Sunday.
        int32_t FirstDay = 0;
    } const cases[] = {
        {2015, 2, true, 4, 1},    // 28 days from a Sunday
        {2015, 5, true, 6, 1},    // 31 days from a Friday
        {2015, 3, true, 5, 1},    // 31 days from a Sunday
        {2014, 11, true, 6, 1},   // 30 days from a Saturday, ending on a Sunday
        {2014, 11, false, 4, 2},  // ... both weekend rows go
        {2015, 2, false, 4, 1},
        {2016, 2, true, 5, 1},  // 29 days from a Monday
        // Weeks from Monday: a hidden first row of Saturday and Sunday, or of Sunday alone.
        {2014, 11, true, 5, 1, 1},
        {2014, 11, false, 4, 2, 1},
        {2015, 3, false, 5, 2, 1},
        {2016, 2, true, 5, 1, 1},
    };
    for (const auto& c : cases) {
        const TCalendarLayout layout = CalendarLayout(c.Year, c.Month, c.Weekend, c.FirstDay);
        EXPECT_EQ(layout.Rows, c.Rows)
            << c.Year << "-" << c.Month << " " << c.Weekend << " from " << c.FirstDay;
        EXPECT_EQ(layout.FirstWeek, c.FirstWeek) << c.Year << "-" << c.Month;
        EXPECT_EQ(layout.HideWeekend, !c.Weekend);
    }
}

// The headers' long and short names in column order, and the column of the 1st.
std::vector<std::string> Headers(const std::string& page) {
    std::vector<std::string> heads;
    // Takes the two data attributes side by side in this order, with anything before them, so
    // columns hidden by a class are listed as well.
    const std::regex head("<th [^>]*data-long=\"([^\"]*)\" data-short=\"([^\"]*)\">");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), head);
         it != std::sregex_iterator(); ++it)
        heads.push_back((*it)[1].str() + "/" + (*it)[2].str());
    return heads;
}

// Weeks start on the user's first day, headed by the user's names; December 2026 starts on a
// Tuesday.
TEST_F(PlannerCalendarTest, WeekdayHeadersAndTheFirstDayComeFromTheUsersLocale) {
    const struct {
        const char* Locale;
        std::vector<std::string> Heads;
        int32_t FirstColumn;
        std::string Sunday;
    } cases[] = {
        {"en_US",
         {"Sunday/Sun", "Monday/Mon", "Tuesday/Tue", "Wednesday/Wed", "Thursday/Thu", "Friday/Fri",
          "Saturday/Sat"},
         3,
         "Sunday"},
        {"de_DE",
         {"Montag/Mo.", "Dienstag/Di.", "Mittwoch/Mi.", "Donnerstag/Do.", "Freitag/Fr.",
          "Samstag/Sa.", "Sonntag/So."},
         2,
         "Sonntag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Locale);
        // Must stand before FirstDayOfWeek() and the rendering, as both take their answers from
        // the locale set here.
        test::TScopedDateLocale locale(c.Locale);
        TCalendarMonth month{2026, 12, "Month", FirstDayOfWeek()};
        const std::string page = RenderCalendarMonth(
            Template(kCalendarTemplate), Template(kOneWeekTemplate), *Plan, month, Today());
        EXPECT_EQ(Headers(page), c.Heads);
        // The 1st's cell is the FirstColumn-th of the first row.
        const std::string firstRow = page.substr(page.find("<tr class=\"week\">"));
        const std::string firstCell = Cell(page, 1);
        ASSERT_FALSE(firstCell.empty());
        // Counts the cells opened before the 1st. From Sunday a Tuesday is column 3, with two
        // cells ahead of it; from Monday it is column 2, with one.
        EXPECT_EQ(Count(firstRow.substr(0, firstRow.find(firstCell)), "<td"), c.FirstColumn - 1);
        EXPECT_EQ(Count(page, "<tr class=\"week\">"), 5);
        // Without a weekend reading day the weekend columns go, wherever they stand.
        EXPECT_THAT(page, HasSubstr("<th class=\"invisible\" data-long=\"" + c.Sunday));
    }
}

TEST_F(PlannerCalendarTest, TheMonthShowsRowsClassesLinksAndBoxes) {
    const std::string page = Render(2015, 3);
    EXPECT_EQ(Count(page, "<tr class=\"week\">"), 5);
    EXPECT_THAT(page, HasSubstr("Month 2015"));
    EXPECT_THAT(page, Not(HasSubstr("<#")));
    // Sunday and Saturday columns are hidden in the header and in every row.
    EXPECT_EQ(Count(page, "class=\"invisible\""), 2 + 2 * 5);

    const std::string done = Cell(page, 2);
    EXPECT_THAT(done, HasSubstr("class=\"completed\""));
    EXPECT_THAT(done, HasSubstr("id=\"ck_02\" checked>"));
    EXPECT_EQ(Count(done, "<a href="), 1);
    // The expected address is built in the order the page needs: the reference is encoded for the
    // URL first, then the whole address is escaped for the attribute.
    EXPECT_THAT(done, HasSubstr("<a href=\"" +
                                EscapeHTML(GetBookLinkBase() + "ref=" + URLEncode("Gen 1-3")) +
                                "\">Gen 1-3</a>"));
    EXPECT_THAT(Cell(page, 3), HasSubstr("class=\"unread\""));
    EXPECT_THAT(Cell(page, 3), HasSubstr("id=\"ck_03\">"));
    EXPECT_THAT(Cell(page, 4), HasSubstr("class=\"today\""));
    const std::string later = Cell(page, 5);
    // Compares the whole opening tag, so a day still to come must have no class at all.
    EXPECT_EQ(later.substr(0, later.find('>')), "<td ");
    EXPECT_THAT(later, HasSubstr("Gen 6"));
    // 6 March is a Friday, so its column is shown, but the plan has no reading there and the cell
    // gets no box.
    EXPECT_THAT(Cell(page, 6), Not(HasSubstr("ckbox")));
}

// What follows the "!" decides. The file address has "_Next" in a folder name and still gives the
// check of day 7. A check needs a number and a true or false after it, so "check_x1true" and
// "check_4" give no command.
TEST_F(PlannerCalendarTest, PageCommandsAreReadAfterTheMarkOnly) {
    using K = TPlannerCommandKind;
    struct {
        const char* Href;
        std::optional<TPlannerCommand> Command;
    } const cases[] = {
        {"!Next", TPlannerCommand{K::pcNext}},
        {"!Prev", TPlannerCommand{K::pcPrev}},
        {"!check_05true", TPlannerCommand{K::pcCheck, 5, true}},
        {"!check_17false", TPlannerCommand{K::pcCheck, 17, false}},
        {"file:///tmp/my_Next/calendar.html!check_07true", TPlannerCommand{K::pcCheck, 7, true}},
        {"!", std::nullopt},
        {"!print", std::nullopt},
        {"!check_x1true", std::nullopt},
        {"!check_4", std::nullopt},
        {"http://host/Next_01", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParsePlannerCommand(c.Href), c.Command) << c.Href;

    // The year must move together with the month at both ends: December 2015 leads to January
    // 2016, and January 2015 back to December 2014.
    EXPECT_EQ(NextMonth({2015, 12, ""}).Year, 2016);
    EXPECT_EQ(NextMonth({2015, 12, ""}).Month, 1);
    EXPECT_EQ(PreviousMonth({2015, 1, ""}).Month, 12);
    EXPECT_EQ(PreviousMonth({2015, 1, ""}).Year, 2014);
}

TEST_F(PlannerCalendarTest, MarksOnPastDaysRedrawOnlyWhenTakenBack) {
    // Starts as true so that the first EXPECT_FALSE proves ApplyCheck writes it and does not just
    // leave it alone.
    bool redraw = true;
    EXPECT_TRUE(ApplyCheck(*Plan, Day(2015, 3, 3), true, Today(), redraw));
    EXPECT_FALSE(redraw);
    EXPECT_TRUE(Plan->IsDayCompleted(Day(2015, 3, 3)));
    // 2 March was done and lies before today, so taking the mark back changes its class to
    // "unread" and asks for a redraw. The same on 5 March, still to come, does not.
    EXPECT_TRUE(ApplyCheck(*Plan, Day(2015, 3, 2), false, Today(), redraw));
    EXPECT_TRUE(redraw);
    EXPECT_THAT(Cell(Render(2015, 3), 2), HasSubstr("class=\"unread\""));
    EXPECT_TRUE(ApplyCheck(*Plan, Day(2015, 3, 5), false, Today(), redraw));
    EXPECT_FALSE(redraw);
    // The result tells whether the day has a reading; 7 March has none, so nothing is marked.
    EXPECT_FALSE(ApplyCheck(*Plan, Day(2015, 3, 7), true, Today(), redraw));
}

TEST_F(PlannerCalendarTest, ThePlanPage) {
    TPlanPageTexts texts;
    // The start date follows the locale current when PlanPageTexts is called. The texts of the
    // last round, de_DE, are the ones examined after the loop.
    for (auto [locale, start] : {std::pair{"C", "2015-03-02"}, std::pair{"en_US", "3/2/2015"},
                                 std::pair{"de_DE", "02.03.2015"}}) {
        test::TScopedDateLocale dates(locale);
        texts = PlanPageTexts(*Plan);
        EXPECT_EQ(texts.Start, start) << locale;
    }
    EXPECT_EQ(texts.Range, "Entire Bible");
    EXPECT_EQ(texts.CompletedPercent, 25);
    EXPECT_TRUE(texts.CanDelete);
    EXPECT_TRUE(texts.CanCatchUp);
    EXPECT_THAT(texts.Summary, HasSubstr("You have read 3 chapters in 1 books."));

    // The manager stays usable after its plan is deleted, and the page falls back to the no-plan
    // summary with both commands off.
    Plan->DeletePlan();
    texts = PlanPageTexts(*Plan);
    EXPECT_EQ(texts.Summary, kNoPlanSummary);
    EXPECT_EQ(texts.CompletedPercent, 0);
    EXPECT_TRUE(texts.Range.empty());
    EXPECT_FALSE(texts.CanDelete);
    EXPECT_FALSE(texts.CanCatchUp);

    struct {
        int32_t Completed, Readings, Percent;
    } const bars[] = {{0, 0, 0}, {0, 10, 0}, {1, 365, 1}, {1, 100, 1}, {5, 10, 50}, {9, 9, 100}};
    // Progress above nothing is not shown as 0: 1 of 365 is about 0.3 percent and gives 1. No
    // readings at all gives 0 instead of a division by zero.
    for (const auto& b : bars)
        EXPECT_EQ(CompletedPercent(b.Completed, b.Readings), b.Percent) << b.Completed;
}

}  // namespace
}  // namespace orinthe
