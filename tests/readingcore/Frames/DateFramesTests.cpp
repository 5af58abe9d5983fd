/*
 * Checks the date logic behind a dated book's frame without creating a window: format strings, the
 * list of days to pick from, and the mapping between calendar days and positions in the book. Most
 * tests open a generated devotional through the shared fixture and wrap the reader in TBookDates
 * together with a year. That year gives full dates to a book whose table has none, while a book
 * with years of its own disregards it. Positions are compared with DevotionalPosition, and -1 or a
 * false result stands for no such day.
 */
#include "reading/Frames/Core/DateFrames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <tuple>

#include "platform/Clock.h"
#include "reading/Frames/Core/DateListManagers.h"
#include "readingcore/Frames/BookFrameFixtures.h"
#include "readingcore/ReadingFixtures.h"
#include "support/UserDateLocales.h"

namespace orinthe::test {

namespace {

class DateFramesTest : public ::testing::Test {
  protected:
    // Year 0 yields a book whose date table has no years. The year is also part of the name passed
    // to the fixture, so one test can open "daily2028" and "daily0" side by side.
    std::shared_ptr<IBookReader> Open(int32_t year = 0) {
        return Fixture.Open(DevotionalBook(year), "daily" + std::to_string(year));
    }
    TReadingFixture Fixture;
};

}  // namespace

TEST(YearlessDateFormat, TheYearPartGoes) {
    struct TCase {
        const char* Format;
        const char* Yearless;
    };
    // The separator beside the year goes with it, whether the year comes last ("M/d/yy") or first
    // ("yyyy-MM-dd"). "ddMMyyyy" does not become "ddMM": without separators the result is the
    // fixed fallback "d MMM", the same as for an empty format.
    const TCase cases[] = {
        {"M/d/yy", "M/d"},       {"M/d/yyyy", "M/d"},     {"dd.MM.yyyy", "dd.MM"},
        {"yyyy-MM-dd", "MM-dd"}, {"d MMM yyyy", "d MMM"}, {"yy/MM/dd", "MM/dd"},
        {"ddMMyyyy", "d MMM"},   {"", "d MMM"},
    };
    for (const TCase& c : cases) EXPECT_EQ(YearlessDateFormat(c.Format), c.Yearless) << c.Format;
}

TEST(TodaysDate, ComesFromTheProgramsClock) {
    platform::TManualClock clock;
    // The manual clock stands in for the program's clock until the scope ends, so the expected day
    // does not depend on when the test runs.
    platform::TScopedClock scoped(clock);
    SetDay(clock, 2026, 3, 14);
    EXPECT_EQ(TodaysDate(), (TCivilDate{2026, 3, 14}));
}

TEST(PickerDateFormat, TheUsersShortDateWithOrWithoutTheYear) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"en_US", "M/d/yyyy", "M/d"},
        {"en_GB", "dd/MM/yyyy", "dd/MM"},
        {"de_DE", "dd.MM.yyyy", "dd.MM"},
        {"C", "yyyy-MM-dd", "MM-dd"},
    };
    // The argument means "leave out the year": false gives the short date as it is, true the
    // yearless form. The locale is set anew in each pass, before either call, because the format
    // is taken from the user's date settings.
    for (auto [locale, withYear, noYear] : cases) {
        TScopedDateLocale dates(locale);
        EXPECT_EQ(PickerDateFormat(false), withYear) << locale;
        EXPECT_EQ(PickerDateFormat(true), noYear) << locale;
    }
}

TEST_F(DateFramesTest, TheDateListFiltersByTheMonthsShortName) {
    TScopedDateLocale english("C");
    TDateListManager list(Open());
    struct TCase {
        const char* Filter;
        int32_t Count;
        const char* First;
    };
    // The filter is matched without regard to case against the start of "month day". "ma" takes
    // March and May, 31 + 31 = 62 rows, and "may 3" takes May 3, 30 and 31. "*" lists 366 rows, so
    // 29 February is offered for a yearless book, while an empty filter lists nothing instead of
    // everything.
    const TCase cases[] = {
        {"ma", 62, "Mar 1"}, {"MA", 62, "Mar 1"}, {"may 3", 3, "May 3"},
        {"*", 366, "Jan 1"}, {"", 0, ""},         {"xyz", 0, ""},
    };
    for (const TCase& c : cases) {
        list.SetFilter(c.Filter);
        EXPECT_EQ(list.GetCount(), c.Count) << c.Filter;
        if (c.Count > 0) {
            EXPECT_EQ(list.GetItem(0), c.First) << c.Filter;
        }
    }
    list.SetFilter("ma");
    // Rows count from 0, so the last of the 62 is row 61. Asking for one row past the end gives an
    // empty string.
    EXPECT_EQ(list.GetItem(61), "May 31");
    EXPECT_EQ(list.GetItem(62), "");
    // The names are the user's.
    TScopedDateLocale german("de_DE");
    // A second manager is made after the locale changes, so its month names are German. "mä" fits
    // März but not Mai, which leaves 31 rows where "ma" gave 62 in English.
    TDateListManager named(Open());
    named.SetFilter("mä");
    EXPECT_EQ(named.GetCount(), 31);
    EXPECT_EQ(named.GetItem(0), "März 1");
}

TEST_F(DateFramesTest, TwentyNinthFebruaryExistsOnlyInLeapYears) {
    auto reader = Open();
    // Stepping takes a section number, so the known positions are turned into sections first. The
    // result of a step is again compared with a position.
    const int32_t feb28 =
        reader->SectionFromPosition(static_cast<int32_t>(DevotionalPosition(2, 28)));
    const int32_t mar1 =
        reader->SectionFromPosition(static_cast<int32_t>(DevotionalPosition(3, 1)));
    struct TCase {
        int32_t Year;
        bool Feb29;
        uint32_t AfterFeb28;
    };
    // The book has an entry for 29 February in both cases; the year given to TBookDates decides
    // whether it counts. In 2025 a step forward from 28 February lands on 1 March and a step back
    // from 1 March on 28 February. In 2028 both steps land on the 29th.
    const TCase cases[] = {{2025, false, DevotionalPosition(3, 1)},
                           {2028, true, DevotionalPosition(2, 29)}};
    for (const TCase& c : cases) {
        const TBookDates dates(*reader, c.Year);
        EXPECT_TRUE(dates.NoYears());
        TCivilDate first, last;
        ASSERT_TRUE(dates.Range(first, last));
        EXPECT_EQ(first, (TCivilDate{c.Year, 1, 1}));
        EXPECT_EQ(last, (TCivilDate{c.Year, 12, 31}));
        EXPECT_EQ(dates.IsDatedSection(static_cast<int32_t>(DevotionalPosition(2, 29))), c.Feb29);
        EXPECT_EQ(dates.StepDatedSection(feb28, 1), static_cast<int32_t>(c.AfterFeb28)) << c.Year;
        EXPECT_EQ(
            dates.StepDatedSection(mar1, -1),
            static_cast<int32_t>(c.Feb29 ? DevotionalPosition(2, 29) : DevotionalPosition(2, 28)));
    }
    // Past the last day there is nothing: the frame stays.
    const TBookDates dates(*reader, 2025);
    const int32_t dec31 =
        reader->SectionFromPosition(static_cast<int32_t>(DevotionalPosition(12, 31)));
    EXPECT_EQ(dates.StepDatedSection(dec31, 1), -1);
}

TEST_F(DateFramesTest, ABookWithYearsKeepsItsOwnYear) {
    auto reader = Open(2028);
    // 2025 is passed on purpose: the range must still be that of 2028, and 29 February must exist
    // although 2025 is not a leap year.
    const TBookDates dates(*reader, 2025);
    EXPECT_FALSE(dates.NoYears());
    TCivilDate first, last;
    ASSERT_TRUE(dates.Range(first, last));
    EXPECT_EQ(first, (TCivilDate{2028, 1, 1}));
    EXPECT_EQ(last, (TCivilDate{2028, 12, 31}));
    EXPECT_TRUE(dates.IsDatedSection(static_cast<int32_t>(DevotionalPosition(2, 29))));
    EXPECT_EQ(dates.PickedDatePosition({2028, 2, 29}),
              static_cast<int32_t>(DevotionalPosition(2, 29)));
    EXPECT_EQ(dates.PickedDatePosition({2027, 3, 1}), -1);  // a year the book does not cover
    // A book without years takes any year's day.
    const auto yearless = Open();
    // 1999 is neither the year given to TBookDates nor one in the book. With no years in the
    // table, just the month and day are looked up, unlike the refused 2027 date above.
    EXPECT_EQ(TBookDates(*yearless, 2025).PickedDatePosition({1999, 3, 1}),
              static_cast<int32_t>(DevotionalPosition(3, 1)));
}

TEST_F(DateFramesTest, ADayShowsItsReadings) {
    auto reader = Open();
    const TBookDates dates(*reader, 2026);
    const auto morning = static_cast<int32_t>(DevotionalPosition(3, 14));
    // The day has three readings from its first position on, so morning + 1 is the second of them.
    // The date found is still 14 March, and Selected is the index 1 within that day's items, not a
    // position in the book.
    TBookDates::TReadings r = dates.ReadingsAt(morning + 1);
    ASSERT_TRUE(r.Found);
    EXPECT_EQ(r.Date, (TCivilDate{2026, 3, 14}));
    ASSERT_EQ(r.Items.size(), 3u);
    EXPECT_EQ(r.Items[2].Caption, "Evening");
    EXPECT_EQ(r.Selected, 1);
    r = dates.ReadingsAt(static_cast<int32_t>(DevotionalPosition(3, 15)));
    ASSERT_EQ(r.Items.size(), 1u);
    EXPECT_EQ(r.Items[0].Caption, "Reading 3/15");
    EXPECT_EQ(r.Selected, 0);
}

TEST_F(DateFramesTest, TheFrameOpensAtTodayAndARestoredWindowTooWithTheSavedDayInTheHistory) {
    auto reader = Open();
    const TBookDates dates(*reader, 2026);
    const TCivilDate today{2026, 3, 14};
    const auto march14 = static_cast<int32_t>(DevotionalPosition(3, 14));
    const auto january1 = static_cast<int32_t>(DevotionalPosition(1, 1));
    struct TCase {
        const char* What;
        int32_t Base;
        bool First, Restored;
        int32_t Position, History;
    };
    // Base is the position the window was given, -1 for none. Today replaces it on the first
    // opening if there is no base or the window is restored; a restored base on another day then
    // goes to the history. A base already within today, such as march14 + 2, is kept exactly and
    // adds no history. Links and later openings keep their base as well.
    const TCase cases[] = {
        {"no parameters", -1, true, false, march14, -1},
        {"a restored 1 January", january1, true, true, march14, january1},
        {"a restored today", march14 + 2, true, true, march14 + 2, -1},
        {"a link to 1 January", january1, true, false, january1, -1},
        {"restored, not the first time", january1, false, true, january1, -1},
    };
    for (const TCase& c : cases) {
        const TBookDates::TStart s = dates.StartPosition(c.Base, c.First, c.Restored, today);
        EXPECT_EQ(s.Position, c.Position) << c.What;
        EXPECT_EQ(s.HistoryPosition, c.History) << c.What;
    }
    // A day the book lacks: position 1.
    EXPECT_EQ(dates.StartPosition(-1, true, false, {2026, 2, 30}).Position, 1);
}

// With the date table cleared, every lookup must report failure instead of reading a first or last
// entry. The book counts as yearless, the start falls back to position 1 even for a restored
// window, and the day list stays empty for "*" too, although a yearless book with entries gives
// 366 rows.
TEST_F(DateFramesTest, AnEmptyDateTableReadsNoEntry) {
    TBookDesc empty = DevotionalBook();
    empty.Dates.clear();
    auto reader = Fixture.Open(empty, "empty");
    EXPECT_TRUE(BookHasNoYears(*reader));
    const TBookDates dates(*reader, 2026);
    TCivilDate first, last;
    EXPECT_FALSE(dates.Range(first, last));
    EXPECT_FALSE(dates.ReadingsAt(5).Found);
    EXPECT_FALSE(dates.IsDatedSection(5));
    EXPECT_EQ(dates.StepDatedSection(3, 1), -1);
    EXPECT_EQ(dates.PickedDatePosition({2026, 3, 14}), -1);
    EXPECT_EQ(dates.StartPosition(-1, true, true, {2026, 3, 14}).Position, 1);
    TDateListManager list(reader);
    list.SetFilter("*");
    EXPECT_EQ(list.GetCount(), 0);
    list.SetFilter("ma");
    EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace orinthe::test
