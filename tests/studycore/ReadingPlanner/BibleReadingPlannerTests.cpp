/*
 * Checks the reading plan manager: how it loads and saves a plan, computes dates, deals chapters
 * to reading days, spreads missed chapters and answers the calendar. The fixture supplies a
 * temporary folder, fake program folders and a stopped clock, so each test chooses what today is.
 * WritePlan makes a plan file straight from a table for a manager to load, while Built takes a new
 * plan through the setters and build steps in the order they depend on each other. Results are
 * compared as book and chapter pairs or as whole XML text.
 */
#include "study/ReadingPlanner/Core/BibleReadingPlanner.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/Logs/AppLogs.h"
#include "foundation/Scripture/BibleUtils.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "support/LocalTimes.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using namespace std::chrono;

TPlanDate Day(int y, unsigned m, unsigned d) {
    return local_days{year{y} / month{m} / day{d}};
}

// One bit for each day of the week, from bit 0 for Sunday to bit 6 for Saturday. 0x3E sets bits 1
// to 5; the 0x2A used further down sets bits 1, 3 and 5, which are Monday, Wednesday and Friday.
constexpr uint8_t kAllDays = 0x7F;
constexpr uint8_t kWeekDays = 0x3E;  // Monday to Friday

struct TChapter {
    int32_t Book;
    int32_t Chapter;
    // Lets whole vectors be compared, so a chapter that is missing, repeated or out of order fails
    // a single check.
    friend bool operator==(const TChapter&, const TChapter&) = default;
};

struct TReadingSpec {
    TPlanDate Date;
    bool Completed;
    std::vector<TChapter> Chapters;
};

bool IsDayIn(uint8_t mask, TPlanDate date) {
    // Moves the day's bit down to bit 0. For a Wednesday, day 3, 0x3E becomes 0x07, and its lowest
    // bit is set.
    return (mask >> WeekDayOf(date)) & 1;
}

std::vector<TChapter> ChaptersOf(const TXMLReadingType& reading) {
    std::vector<TChapter> chapters;
    for (const TXMLBibleLocType& loc : reading.Items())
        chapters.push_back({loc.Book(), loc.Chapter()});
    return chapters;
}

// The chapters are joined in the order of the file and are not sorted, so a comparison also checks
// the order of the readings.
std::vector<TChapter> AllChapters(const TXMLPlanType& plan) {
    std::vector<TChapter> chapters;
    for (const TXMLReadingType& reading : plan.Readings().Items())
        for (const TChapter& c : ChaptersOf(reading)) chapters.push_back(c);
    return chapters;
}

std::vector<TChapter> Unpacked(const std::vector<int32_t>& packed) {
    std::vector<TChapter> chapters;
    for (int32_t p : packed) chapters.push_back({PackedBook(p), PackedChapter(p)});
    return chapters;
}

// A desktop folder, the shipped ranges in the program's Data folder, the C locale's names and a
// clock stopped at noon of a chosen day.
class ReadPlanFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The manager finds the ranges file through these variables, so they have to be set before
        // a test makes one.
        Env.Variables["ORINTHE_HOME"] = Dir.Folder() + "program";
        Env.Variables["ORINTHE_USER_HOME"] = Dir.Folder() + "user";
        Dir.Write(
            "program/Data/BibleRanges.xml",
            platform::ReadWholeFile(std::string(ORINTHE_SOURCE_DATA_DIR) + kBibleRangesFileName));
        SetToday(Day(2008, 3, 5));
    }

    void SetToday(TPlanDate date) {
        const year_month_day ymd{date};
        // At noon, a clock change of an hour cannot move the time into the day before or after.
        Clock.SetNow(test::LocalTime(static_cast<int>(ymd.year()),
                                     static_cast<int>(static_cast<unsigned>(ymd.month())),
                                     static_cast<int>(static_cast<unsigned>(ymd.day())), 12, 0, 0));
    }

    // The constructor loads PlanFile if it is there and throws when the file is damaged. A manager
    // that has loaded a plan writes it back to the same file when it is destroyed, which matters
    // wherever a test reads or replaces the file.
    std::unique_ptr<TReadPlanMgr> Manager() {
        return std::make_unique<TReadPlanMgr>(PlanFile, CDateLocale());
    }

    // Writes a plan file with the given reading days and readings.
    void WritePlan(uint8_t days, const std::vector<TReadingSpec>& readings) {
        TXMLPlanType plan = NewPlanDocument();
        plan.SetPlanType("Test");
        // The plan's dates come from the first and last entries, so the readings must be given in
        // date order. Without readings the plan covers the whole of 2008.
        plan.SetStartDate(readings.empty() ? Day(2008, 1, 1) : readings.front().Date);
        plan.SetEndDate(readings.empty() ? Day(2008, 12, 31) : readings.back().Date);
        for (int32_t d = 0; d < 7; ++d)
            if ((days >> d) & 1) plan.ReadingDays().Add().SetDayValue(d);
        for (const TReadingSpec& spec : readings) {
            TXMLReadingType reading = plan.Readings().Add();
            reading.SetDate(spec.Date);
            reading.SetCompleted(spec.Completed);
            for (const TChapter& c : spec.Chapters) {
                TXMLBibleLocType loc = reading.Add();
                loc.SetBook(c.Book);
                loc.SetChapter(c.Chapter);
            }
        }
        plan.SaveToFile(PlanFile);
    }

    // A new plan made as the wizard makes one.
    std::unique_ptr<TReadPlanMgr> Built(TPlanDate start, uint8_t duration, int32_t weeks,
                                        uint8_t days, uint8_t sectionKind, uint8_t pref,
                                        int32_t rangeIndex) {
        // The order of steps matters: the books are chosen before the chapter lists are made from
        // them, and BuildSchedule needs both the lists and the end date, which itself depends on
        // start, duration and weeks.
        auto manager = Manager();
        manager->NewPlan();
        manager->SetStartDate(start);
        manager->SetDurationKind(duration);
        manager->SetWeeks(weeks);
        for (int32_t d = 0; d < 7; ++d)
            if ((days >> d) & 1) manager->IncludeDay(d);
        manager->SetSectionKind(sectionKind);
        manager->SetReadingPref(pref);
        manager->SetRangeIndex(rangeIndex);
        // For the entire Bible the reading preference decides how the books are split into lists;
        // for a section the range at rangeIndex supplies them.
        if (sectionKind == skEntireBible) manager->SetupBibleBooks();
        if (sectionKind == skSection) manager->AddRangeBooks(rangeIndex);
        manager->BuildChapterLists();
        manager->ComputeEndDate();
        manager->BuildSchedule();
        return manager;
    }

    // Members are destroyed in reverse order, so the scoped objects stop using the fake
    // environment and clock before those go. PlanFile is built from Dir and has to stand after it.
    test::TTempDir Dir;
    platform::TFakeEnvironment Env;
    platform::TScopedEnvironment UseEnv{Env};
    platform::TManualClock Clock;
    platform::TScopedClock UseClock{Clock};
    const std::string PlanFile = Dir.Folder() + kReadingPlanFileName;
};

// Dates ------------------------------------------------------------------------------------------

TEST_F(ReadPlanFixture, ComputeEndDateTable) {
    struct Case {
        TPlanDate start;
        uint8_t kind;
        int32_t weeks;
        TPlanDate end;
    };
    // The period is added to the start, a day the month lacks becomes its last day, and one day is
    // taken off. From 31 August 2014, six months give 28 February 2015 and so end on 27 February;
    // a year later the leap day makes it 28 February. Two weeks from 25 December 2015 are 14 days
    // with the start included, ending on 7 January.
    const Case cases[] = {
        {Day(2008, 2, 29), dkOneYear, 1, Day(2009, 2, 27)},
        {Day(2007, 3, 1), dkOneYear, 1, Day(2008, 2, 29)},
        {Day(2007, 1, 1), dkOneYear, 1, Day(2007, 12, 31)},
        {Day(2008, 2, 29), dkTwoYears, 1, Day(2010, 2, 27)},
        {Day(2006, 3, 1), dkTwoYears, 1, Day(2008, 2, 29)},
        {Day(2014, 8, 31), dkSixMonths, 1, Day(2015, 2, 27)},
        {Day(2015, 8, 31), dkSixMonths, 1, Day(2016, 2, 28)},
        {Day(2008, 3, 15), dkSixMonths, 1, Day(2008, 9, 14)},
        {Day(2008, 6, 30), dkSixMonths, 1, Day(2008, 12, 29)},
        {Day(2008, 7, 1), dkSixMonths, 1, Day(2008, 12, 31)},
        {Day(2015, 12, 25), dkWeeks, 2, Day(2016, 1, 7)},
        {Day(2008, 2, 25), dkWeeks, 1, Day(2008, 3, 2)},
        {Day(2008, 1, 1), dkWeeks, 52, Day(2008, 12, 29)},
    };
    auto manager = Manager();
    for (const Case& c : cases) {
        // One manager serves all rows, so each row sets start, kind and weeks anew. The weeks
        // count only for dkWeeks.
        manager->SetStartDate(c.start);
        manager->SetDurationKind(c.kind);
        manager->SetWeeks(c.weeks);
        manager->ComputeEndDate();
        EXPECT_EQ(manager->EndDate(), c.end) << FormatPlanDate(c.start) << " kind " << int(c.kind);
    }
    // The setter takes an unknown kind without complaint; the error comes when the end date is
    // computed from it.
    manager->SetDurationKind(9);
    EXPECT_THROW(manager->ComputeEndDate(), EInternalException);
}

TEST_F(ReadPlanFixture, CountReadingDaysCountsTheChosenWeekDays) {
    auto manager = Manager();
    manager->SetStartDate(Day(2015, 2, 1));
    // February 2015 begins on a Sunday and has 28 days, so each day of the week falls in it four
    // times: five chosen days give 20, six give 24.
    manager->SetEndDate(Day(2015, 2, 28));
    EXPECT_EQ(manager->CountReadingDays(), 0);
    for (int32_t d = 1; d <= 5; ++d) manager->IncludeDay(d);
    EXPECT_EQ(manager->CountReadingDays(), 20);
    manager->IncludeDay(0);
    manager->IncludeDay(9);  // ignored
    // 0x3F has bits 0 to 5 set, so day 9 left no mark in the mask.
    EXPECT_EQ(manager->ReadingDays(), 0x3F);
    EXPECT_EQ(manager->CountReadingDays(), 24);
    manager->ExcludeDay(1);
    EXPECT_EQ(manager->CountReadingDays(), 20);
    // The end now lies before the start, and the count is 0 and not negative.
    manager->SetEndDate(Day(2015, 1, 31));
    EXPECT_EQ(manager->CountReadingDays(), 0);
}

// Schedules --------------------------------------------------------------------------------------

struct ScheduleCase {
    const char* what;
    uint8_t sectionKind;
    uint8_t pref;
    int32_t rangeIndex;
    uint8_t days;
    uint8_t duration;
    // Used only with dkWeeks; the other rows pass 1.
    int32_t weeks;
};

TEST_F(ReadPlanFixture, SchedulesDealEveryChapterOnceInOrderAndEvenly) {
    const ScheduleCase cases[] = {
        {"Bible, book order, every day, one year", skEntireBible, rpBookOrder, 0, kAllDays,
         dkOneYear, 1},
        {"Bible, book order, week days, two years", skEntireBible, rpBookOrder, 0, kWeekDays,
         dkTwoYears, 1},
        {"Bible, mixed, every day, one year", skEntireBible, rpMixed, 0, kAllDays, dkOneYear, 1},
        {"Bible, mixed, Sundays, six months", skEntireBible, rpMixed, 0, 0x01, dkSixMonths, 1},
        {"Gospels, three days, 13 weeks", skSection, rpBookOrder, 10, 0x2A, dkWeeks, 13},
        {"Gospels, every day, two years", skSection, rpBookOrder, 10, kAllDays, dkTwoYears, 1},
        {"Psalms and Proverbs, week days, 3 weeks", skSection, rpBookOrder, 6, kWeekDays, dkWeeks,
         3},
        {"Revelation, one day, one week", skSection, rpBookOrder, 15, 0x10, dkWeeks, 1},
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto manager = Built(Day(2008, 1, 1), c.duration, c.weeks, c.days, c.sectionKind, c.pref,
                             c.rangeIndex);
        const TXMLPlanType& plan = *manager->Plan();
        EXPECT_EQ(plan.PlanType(), manager->RangeManager().GetRange(c.rangeIndex).Name);
        // The number of days that can take a reading, which is the divisor of the chapter rate
        // below.
        const int32_t slots = manager->CountReadingDays();
        const size_t n1 = manager->Chapters1().size();
        // Both streams, each in order, every chapter once; in a reading the first stream's
        // chapters come first.
        std::vector<int32_t> seen1, seen2;
        for (const TXMLReadingType& reading : plan.Readings().Items()) {
            EXPECT_TRUE(IsDayIn(c.days, reading.Date())) << FormatPlanDate(reading.Date());
            EXPECT_FALSE(reading.Completed());
            bool inSecond = false;
            for (const TXMLBibleLocType& loc : reading.Items()) {
                const int32_t packed = PackChapter(loc.Book(), loc.Chapter());
                // Books2 is filled only in mixed order. In book order every chapter therefore
                // belongs to the first stream.
                const bool second = manager->Books2().Contains(loc.Book());
                // Once a chapter of the second stream was seen in a reading, one of the first must
                // not follow.
                EXPECT_FALSE(inSecond && !second) << "first-stream chapter after the second's";
                inSecond = second;
                (second ? seen2 : seen1).push_back(packed);
            }
        }
        // Comparing the lists in full shows that no chapter is lost, repeated or moved.
        EXPECT_EQ(seen1, manager->Chapters1());
        EXPECT_EQ(seen2, manager->Chapters2());
        // Each reading of the first stream holds the whole or the next number of chapters of
        // its rate; only the last may hold a remainder more.
        const auto items = plan.Readings().Items();
        // The whole Bible has 1189 chapters, and 2008 has 366 days: the rate is about 3.25, so a
        // reading holds 3 or 4 chapters.
        const float rate1 = static_cast<float>(n1) / static_cast<float>(slots);
        // The last reading is left out because it may take the remainder. Writing i + 1 also keeps
        // an empty list from wrapping the unsigned size.
        for (size_t i = 0; i + 1 < items.size(); ++i) {
            int32_t first = 0;
            for (const TXMLBibleLocType& loc : items[i].Items())
                if (!manager->Books2().Contains(loc.Book())) ++first;
            if (rate1 >= 1) {
                EXPECT_GE(first, static_cast<int32_t>(rate1)) << i;
                EXPECT_LE(first, static_cast<int32_t>(rate1) + 1) << i;
            } else {
                // With less than one chapter a day, a reading holds one at most, and some days
                // hold none.
                EXPECT_LE(first, 1) << i;
            }
        }
        // There can be fewer readings than reading days, as a day without a chapter gets no
        // reading: the 89 chapters of the Gospels over two years leave most days free.
        EXPECT_LE(items.size(), static_cast<size_t>(slots));
        EXPECT_EQ(seen1.size() + seen2.size(), n1 + manager->Chapters2().size());
    }
}

TEST_F(ReadPlanFixture, WholeBibleOnWeekDaysOfAYearGivesFourOrFiveChaptersADay) {
    // 2007 starts on a Monday and has 261 week days.
    auto manager = Built(Day(2007, 1, 1), dkOneYear, 1, kWeekDays, skEntireBible, rpBookOrder, 0);
    // 365 days are 52 weeks and one day. That extra day is again a Monday, so there are 52 times 5
    // plus 1 week days.
    ASSERT_EQ(manager->CountReadingDays(), 261);
    ASSERT_EQ(manager->Chapters1().size(), 1189u);
    const auto readings = manager->Plan()->Readings().Items();
    ASSERT_EQ(readings.size(), 261u);
    // 1189 chapters on 261 days are about 4.56 a day, hence 4 or 5. The last reading is checked on
    // its own because it takes what rounding left.
    for (size_t i = 0; i + 1 < readings.size(); ++i) {
        EXPECT_GE(readings[i].Count(), 4) << i;
        EXPECT_LE(readings[i].Count(), 5) << i;
    }
    EXPECT_EQ(AllChapters(*manager->Plan()), Unpacked(manager->Chapters1()));
    const TXMLReadingType last = readings.back();
    EXPECT_EQ(last.Date(), Day(2007, 12, 31));
    const TXMLBibleLocType lastLoc = last.BibleLoc(last.Count() - 1);
    EXPECT_EQ(lastLoc.Book(), 66);
    EXPECT_EQ(lastLoc.Chapter(), 22);
    // The chapter the rounding left over is the one written with a start verse.
    EXPECT_TRUE(lastLoc.Node().attribute("StartVerse"));
    EXPECT_FALSE(last.BibleLoc(0).Node().attribute("StartVerse"));
}

TEST_F(ReadPlanFixture, HalfAChapterADayAlternatesStartingWithOne) {
    // The New Testament's 260 chapters over 104 weeks of week days: 520 reading days.
    auto manager = Built(Day(2007, 1, 1), dkWeeks, 104, kWeekDays, skSection, rpBookOrder, 2);
    ASSERT_EQ(manager->CountReadingDays(), 520);
    ASSERT_EQ(manager->Chapters1().size(), 260u);
    const auto readings = manager->Plan()->Readings().Items();
    // 260 chapters on 520 days are half a chapter a day. Days that get none are not written, so
    // there is one reading for each chapter.
    ASSERT_EQ(readings.size(), 260u);
    // The week days are listed here without the manager's help, so its choice of dates is checked
    // against a separate count.
    std::vector<TPlanDate> readingDays;
    for (TPlanDate d = manager->StartDate(); d <= manager->EndDate(); d += days(1))
        if (WeekDayOf(d) >= 1 && WeekDayOf(d) <= 5) readingDays.push_back(d);
    for (size_t i = 0; i < readings.size(); ++i) {
        // Every second reading day is used, starting with the first: reading 0 is on Monday 1
        // January, reading 1 on Wednesday and reading 2 on Friday.
        EXPECT_EQ(readings[i].Date(), readingDays[2 * i]) << i;
        EXPECT_EQ(readings[i].Count(), 1) << i;
    }
    EXPECT_EQ(AllChapters(*manager->Plan()), Unpacked(manager->Chapters1()));
}

TEST_F(ReadPlanFixture, MixedOrderWhenTheSecondStreamRunsOutFirst) {
    // 260 New Testament chapters on 365 days: the second stream's rule takes a chapter on
    // every day its carry is not above one, so it ends before the first stream.
    auto manager = Built(Day(2007, 1, 1), dkOneYear, 1, kAllDays, skEntireBible, rpMixed, 0);
    const auto readings = manager->Plan()->Readings().Items();
    size_t lastWithSecond = 0;
    for (size_t i = 0; i < readings.size(); ++i) {
        const auto chapters = ChaptersOf(readings[i]);
        ASSERT_FALSE(chapters.empty());
        // The first stream holds books 1 to 39 and comes first within a reading, so its presence
        // shows at the front and that of the second stream at the back.
        EXPECT_LE(chapters.front().Book, 39) << i;
        if (chapters.back().Book >= 40) lastWithSecond = i;
    }
    // At least one reading must follow the last one with a New Testament chapter, or the second
    // stream would not have ended first.
    EXPECT_LT(lastWithSecond + 1, readings.size());
    const auto chapters = AllChapters(*manager->Plan());
    EXPECT_EQ(chapters.size(), 1189u);
    // Book 39, chapter 4 is the end of the first stream, and so of the whole plan once the second
    // has run out.
    EXPECT_EQ(chapters.back(), (TChapter{39, 4}));
}

TEST_F(ReadPlanFixture, NoReadingDayBetweenTheDatesFailsAndKeepsThePlan) {
    auto manager = Built(Day(2008, 1, 1), dkWeeks, 1, kAllDays, skSection, rpBookOrder, 15);
    const std::string before = manager->Plan()->XML();
    // Day 0 is excluded here and again in the loop. A second exclusion must leave the day out; if
    // it put the day back, BuildSchedule would find a reading day and not fail.
    manager->ExcludeDay(0);
    for (int32_t d = 0; d < 7; ++d) manager->ExcludeDay(d);
    EXPECT_THROW(manager->BuildSchedule(), EReadingPlanError);
    manager->IncludeDay(1);
    // No weeks put the end date one day before the start, so there is no reading day although
    // Monday is chosen.
    manager->SetWeeks(0);
    manager->ComputeEndDate();
    EXPECT_THROW(manager->BuildSchedule(), EReadingPlanError);
    // Neither failure may leave a half-built schedule behind, so the XML must equal the text taken
    // before both.
    EXPECT_EQ(manager->Plan()->XML(), before);
}

TEST_F(ReadPlanFixture, EntireBibleWithoutItsRangesFails) {
    // Removed before the manager is made, so its range list is empty from the start.
    std::filesystem::remove(Dir.Path() / "program/Data/BibleRanges.xml");
    auto manager = Manager();
    EXPECT_EQ(manager->RangeManager().Count(), 0);
    manager->NewPlan();
    EXPECT_THROW(manager->SetupBibleBooks(), EReadingPlanError);
    // The failure must come before any book is added. AddRangeBooks then fails differently,
    // because index 0 lies outside an empty list.
    EXPECT_EQ(manager->Books1().Count(), 0);
    EXPECT_THROW(manager->AddRangeBooks(0), EInternalException);
}

TEST_F(ReadPlanFixture, BookListsFromRanges) {
    auto manager = Manager();
    manager->SetReadingPref(rpMixed);
    manager->SetupBibleBooks();
    // Mixed order puts books 1 to 39 in the first list and starts the second at book 40, the first
    // of the New Testament.
    EXPECT_EQ(manager->Books1().Count(), 39);
    EXPECT_EQ(manager->Books2().Items(0), 40);
    // Emptied so that the counts below show the next set-up alone.
    manager->ClearBooks();
    manager->SetReadingPref(7);  // treated as book order
    manager->SetupBibleBooks();
    EXPECT_EQ(manager->Books1().Count(), 66);
    EXPECT_EQ(manager->Books2().Count(), 0);
    // Book 70 lies outside the 66 of the entire Bible, so removing the Bible's books must leave it
    // alone.
    manager->AddBook(70);
    manager->RemoveWholeBibleBooks();
    ASSERT_EQ(manager->Books1().Count(), 1);
    EXPECT_EQ(manager->Books1().Items(0), 70);
}

// Catch up ---------------------------------------------------------------------------------------

std::vector<TReadingSpec> ThirteenDays(int32_t chaptersPerDay) {
    // Fourteen readings, 1 to 14 March, of which the first is completed. The chapters of book 1
    // run on from day to day: with two a day, 2 March holds chapters 3 and 4 and 14 March holds 27
    // and 28.
    std::vector<TReadingSpec> readings;
    int32_t chapter = 1;
    for (unsigned d = 1; d <= 14; ++d) {
        TReadingSpec spec{Day(2008, 3, d), d == 1, {}};
        for (int32_t i = 0; i < chaptersPerDay; ++i) spec.Chapters.push_back({1, chapter++});
        readings.push_back(spec);
    }
    return readings;
}

TEST_F(ReadPlanFixture, CatchUpSpreadsMissedChaptersOverTheDaysLeft) {
    // Read on 1 March; missed 2 to 4 March; ten readings from today, 5 March, on.
    WritePlan(kAllDays, ThirteenDays(2));
    auto manager = Manager();
    manager->CatchUp();
    const auto readings = manager->Plan()->Readings().Items();
    // The completed reading stays, the three missed days go, and ten readings remain from 5 to 14
    // March.
    ASSERT_EQ(readings.size(), 11u);
    EXPECT_EQ(ChaptersOf(readings[0]), (std::vector<TChapter>{{1, 1}, {1, 2}}));
    EXPECT_TRUE(readings[0].Completed());
    std::vector<TChapter> spread;
    for (size_t i = 1; i < readings.size(); ++i) {
        // Index 1 is 5 March, so the day is the index plus 4.
        EXPECT_EQ(readings[i].Date(), Day(2008, 3, 4 + static_cast<unsigned>(i)));
        EXPECT_FALSE(readings[i].Completed());
        EXPECT_GE(readings[i].Count(), 2);
        // 26 chapters on 10 days are 2.6 a day, so 2 or 3 each. The bound of 4 leaves room for a
        // remainder on the last day.
        EXPECT_LE(readings[i].Count(), 4);
        for (const TXMLBibleLocType& loc : readings[i].Items()) {
            // WritePlan sets no start verse, so the attribute shows that catch-up wrote these
            // entries anew.
            EXPECT_TRUE(loc.Node().attribute("StartVerse"));
            spread.push_back({loc.Book(), loc.Chapter()});
        }
    }
    std::vector<TChapter> expected;
    // Chapters 1 and 2 were read on 1 March; the missed ones come first, followed by those that
    // were still ahead.
    for (int32_t c = 3; c <= 28; ++c) expected.push_back({1, c});
    EXPECT_EQ(spread, expected);
    EXPECT_EQ(readings[1].Count(), 2);  // 26 chapters on 10 days: 2, 3, 2, 3, 3, ...
    EXPECT_EQ(readings[2].Count(), 3);
}

TEST_F(ReadPlanFixture, CatchUpTwiceEqualsOnce) {
    WritePlan(kAllDays, ThirteenDays(3));
    auto manager = Manager();
    manager->CatchUp();
    const std::string once = manager->Plan()->XML();
    // Nothing before today is unread by now, so the second run has to deal the same chapters to
    // the same ten days and arrive at the same text.
    manager->CatchUp();
    EXPECT_EQ(manager->Plan()->XML(), once);
}

TEST_F(ReadPlanFixture, CatchUpKeepsCompletedReadingsAndFillsReadingDaysBetween) {
    // Readings on Mondays only, though every week day is a reading day; the one of 10 March is
    // done. Today is Monday 3 March.
    SetToday(Day(2008, 3, 3));
    WritePlan(kWeekDays, {{Day(2008, 2, 25), false, {{40, 1}, {40, 2}}},
                          {Day(2008, 3, 3), false, {{40, 3}}},
                          {Day(2008, 3, 10), true, {{40, 4}, {40, 5}}},
                          {Day(2008, 3, 17), false, {{40, 6}, {40, 7}, {40, 8}}}});
    auto manager = Manager();
    manager->CatchUp();
    const auto readings = manager->Plan()->Readings().Items();
    // 3 March, 4 to 7 March, 10 March (done), 11 to 14 March, 17 March.
    ASSERT_EQ(readings.size(), 11u);
    std::vector<TPlanDate> dates;
    for (const auto& r : readings) dates.push_back(r.Date());
    EXPECT_EQ(dates, (std::vector<TPlanDate>{Day(2008, 3, 3), Day(2008, 3, 4), Day(2008, 3, 5),
                                             Day(2008, 3, 6), Day(2008, 3, 7), Day(2008, 3, 10),
                                             Day(2008, 3, 11), Day(2008, 3, 12), Day(2008, 3, 13),
                                             Day(2008, 3, 14), Day(2008, 3, 17)}));
    EXPECT_TRUE(readings[5].Completed());
    EXPECT_EQ(ChaptersOf(readings[5]), (std::vector<TChapter>{{40, 4}, {40, 5}}));
    // The chapters of the completed reading are left out, so the open ones go from 3 straight to 6
    // and must still be in their old order.
    std::vector<TChapter> open;
    for (const auto& r : readings)
        if (!r.Completed())
            for (const TChapter& c : ChaptersOf(r)) open.push_back(c);
    EXPECT_EQ(open, (std::vector<TChapter>{{40, 1}, {40, 2}, {40, 3}, {40, 6}, {40, 7}, {40, 8}}));
    // The day look-ups follow the changed plan: days made, days dropped.
    EXPECT_FALSE(manager->HasReading(Day(2008, 2, 25)));
    EXPECT_TRUE(manager->HasReading(Day(2008, 3, 12)));
    EXPECT_TRUE(manager->IsDayCompleted(Day(2008, 3, 10)));
    // The last reading may be one of the empty ones and then has no text. Otherwise its chapters
    // are one run of a single book and give one line.
    EXPECT_EQ(manager->GetDayReadingText(Day(2008, 3, 17)).size(),
              ChaptersOf(readings[10]).empty() ? 0u : 1u);
}

TEST_F(ReadPlanFixture, CatchUpWithNoSlotLeftLeavesTheFileAsItWas) {
    {
        auto manager = Built(Day(2008, 1, 1), dkWeeks, 2, kAllDays, skSection, rpBookOrder, 10);
        // A newly built plan does not count as loaded, so it reaches the file through this call
        // and not through the destructor.
        manager->Save(PlanFile);
    }
    const std::string saved = platform::ReadWholeFile(PlanFile);
    // The two weeks ended on 14 January, so no reading day is left from today on.
    SetToday(Day(2008, 6, 1));
    auto manager = Manager();
    ASSERT_TRUE(manager->Loaded());
    manager->ComputeStatistics();
    // Shows that there are missed chapters, so it is the lack of days that stops the catch-up and
    // not the lack of work.
    EXPECT_GT(manager->Statistics().PastUnreadChapters, 0);
    manager->CatchUp();
    EXPECT_EQ(manager->Plan()->Readings().Count(), 14);
    manager->ClosePlan();
    // Compared after closing, so anything that closing might write would show as a difference.
    EXPECT_EQ(platform::ReadWholeFile(PlanFile), saved);
}

TEST_F(ReadPlanFixture, CatchUpWithNothingOpenChangesNothing) {
    // One completed reading lies before today and one after it, so the plan has no open chapter on
    // either side.
    WritePlan(kAllDays, {{Day(2008, 3, 1), true, {{1, 1}}}, {Day(2008, 3, 9), true, {{1, 2}}}});
    auto manager = Manager();
    const std::string before = manager->Plan()->XML();
    manager->CatchUp();
    EXPECT_EQ(manager->Plan()->XML(), before);
}

// The calendar's questions -----------------------------------------------------------------------

TEST_F(ReadPlanFixture, DayReadingTextGroupsRunsOfOneBook) {
    WritePlan(kAllDays, {{Day(2008, 3, 1), false, {{1, 1}, {1, 2}, {1, 3}, {2, 1}}},
                         {Day(2008, 3, 2), false, {{1, 50}, {1, 49}}},
                         {Day(2008, 3, 3), false, {{1, 2}, {1, 2}, {1, 3}}},
                         {Day(2008, 3, 4), false, {}},
                         {Day(2008, 3, 6), true, {{43, 21}, {44, 1}, {44, 2}}}});
    auto manager = Manager();
    const std::string gen = GetBibleName(1, 1);
    EXPECT_EQ(manager->GetDayReadingText(Day(2008, 3, 1)),
              (std::vector<std::string>{gen + " 1-3", GetBibleName(2, 1) + " 1"}));
    // Only rising chapters form a run, so 50 followed by 49 gives two entries.
    EXPECT_EQ(manager->GetDayReadingText(Day(2008, 3, 2)),
              (std::vector<std::string>{gen + " 50", gen + " 49"}));
    // A repeated chapter starts a new run: 2, 2, 3 becomes "2" and "2-3", and the repeat stays
    // visible.
    EXPECT_EQ(manager->GetDayReadingText(Day(2008, 3, 3)),
              (std::vector<std::string>{gen + " 2", gen + " 2-3"}));
    // A reading without chapters and a day without a reading give the same empty answer.
    EXPECT_TRUE(manager->GetDayReadingText(Day(2008, 3, 4)).empty());
    EXPECT_TRUE(manager->GetDayReadingText(Day(2008, 3, 5)).empty());
    // A change of book ends the run, so chapter 21 of book 43 stands apart from chapters 1 and 2
    // of book 44.
    EXPECT_EQ(
        manager->GetDayReadingText(Day(2008, 3, 6)),
        (std::vector<std::string>{GetBibleName(43, 1) + " 21", GetBibleName(44, 1) + " 1-2"}));
    EXPECT_EQ(gen, "Gen");
}

TEST_F(ReadPlanFixture, CalendarQuestionsNeedALoadedPlan) {
    auto manager = Manager();
    EXPECT_FALSE(manager->Loaded());
    EXPECT_FALSE(manager->HasReading(Day(2008, 3, 1)));
    // Without a plan the answer is true, so a caller cannot take it as proof that a plan has a
    // weekend day.
    EXPECT_TRUE(manager->HasWeekendDay());
    EXPECT_EQ(manager->GetReadingDaysText(), "");
    // A manager without a plan has nothing to write back and must not create the file.
    manager.reset();
    EXPECT_FALSE(std::filesystem::exists(PlanFile));

    WritePlan(kWeekDays, {{Day(2008, 3, 3), true, {{1, 1}}}, {Day(2008, 3, 4), false, {{1, 2}}}});
    manager = Manager();
    EXPECT_TRUE(manager->HasReading(Day(2008, 3, 3)));
    EXPECT_FALSE(manager->HasReading(Day(2008, 3, 5)));
    EXPECT_TRUE(manager->IsDayCompleted(Day(2008, 3, 3)));
    EXPECT_FALSE(manager->IsDayCompleted(Day(2008, 3, 4)));
    // 5 March is a chosen week day but has no reading, so it counts neither as a day with a
    // reading nor as a completed one.
    EXPECT_FALSE(manager->IsDayCompleted(Day(2008, 3, 5)));
    EXPECT_FALSE(manager->HasWeekendDay());
    EXPECT_EQ(manager->GetReadingDaysText(), "Monday, Tuesday, Wednesday, Thursday, Friday");
}

TEST_F(ReadPlanFixture, ReadingDaysTextUsesShortNamesForAWholeWeek) {
    WritePlan(kAllDays, {});
    auto manager = Manager();
    EXPECT_TRUE(manager->HasWeekendDay());
    EXPECT_EQ(manager->GetReadingDaysText(), "Sun, Mon, Tue, Wed, Thu, Fri, Sat");
    TDateLocale names = CDateLocale();
    // A short name that differs from the default would show up below if fewer than seven days used
    // the short names.
    names.ShortDayNames[0] = "So";
    // 0x41 sets bits 0 and 6, Sunday and Saturday.
    WritePlan(0x41, {});
    // The new manager reads the file before the assignment destroys the old one, which then writes
    // its own plan back over it. With the old one destroyed first, the new plan would be lost.
    manager = std::make_unique<TReadPlanMgr>(PlanFile, names);
    EXPECT_TRUE(manager->HasWeekendDay());
    EXPECT_EQ(manager->GetReadingDaysText(), "Sunday, Saturday");
}

TEST_F(ReadPlanFixture, StatisticsOfAFixturePlan) {
    // Today is 5 March.
    WritePlan(kAllDays, {{Day(2008, 3, 1), true, {{1, 1}, {1, 2}}},
                         {Day(2008, 3, 2), false, {{1, 3}, {2, 1}}},
                         {Day(2008, 3, 4), true, {{2, 2}}},
                         {Day(2008, 3, 5), false, {{2, 3}}},
                         {Day(2008, 3, 6), false, {{3, 1}, {1, 4}}}});
    auto manager = Manager();
    manager->ComputeStatistics();
    const TPlanStatistics& s = manager->Statistics();
    // 2 + 2 + 1 + 1 + 2 chapters; the completed readings of 1 and 4 March hold 2 + 1 of them.
    EXPECT_EQ(s.TotalChapters, 8);
    EXPECT_EQ(s.CompletedChapters, 3);
    EXPECT_EQ(s.CompletedReadings, 2);
    // Counts the readings dated before today, 1, 2 and 4 March, and not the four calendar days
    // that have passed.
    EXPECT_EQ(s.ElapsedDays, 3);
    EXPECT_EQ(s.PastUnreadReadings, 1);
    // Both chapters belong to 2 March. Today's reading is not completed either but does not count
    // as missed.
    EXPECT_EQ(s.PastUnreadChapters, 2);
    // Book 1 turns up again in the last reading and is still listed once.
    EXPECT_EQ(s.BookNames, (std::vector<std::string>{GetBibleName(1, 0), GetBibleName(2, 0),
                                                     GetBibleName(3, 0)}));
    EXPECT_EQ(s.BookCountText, "3");
    EXPECT_EQ(s.ReadingCountText, "5");
    ASSERT_EQ(s.BooksRead.Count(), 1);
    // Book 1 is listed as read although its chapters 3 and 4 are in readings not yet completed.
    EXPECT_EQ(s.BooksRead.Items(0), 1);
    ASSERT_EQ(s.BooksToGo.Count(), 2);
    EXPECT_EQ(s.BooksToGo.Items(1), 3);

    manager->ClosePlan();
    // Computing without a plan has to clear the earlier figures, so a closed plan's numbers do not
    // stay on show.
    manager->ComputeStatistics();
    EXPECT_EQ(manager->Statistics().TotalChapters, 0);
    EXPECT_TRUE(manager->Statistics().BookNames.empty());
}

// Load, save, close and delete -------------------------------------------------------------------

TEST_F(ReadPlanFixture, AHeldPlanIsWrittenBackWhenTheManagerGoes) {
    WritePlan(kAllDays, {{Day(2008, 3, 1), false, {{1, 1}}}});
    {
        auto manager = Manager();
        // The reading found is a handle on the manager's own document, so the change is in memory
        // only. No Save follows; the end of the block writes it.
        manager->FindReading(Day(2008, 3, 1))->SetCompleted(true);
    }
    EXPECT_TRUE(Manager()->IsDayCompleted(Day(2008, 3, 1)));
}

TEST_F(ReadPlanFixture, TheWizardsManagerSavesOnceAndThePlanReadsBack) {
    auto manager = Built(Day(2008, 1, 7), dkWeeks, 4, 0x2A, skSection, rpBookOrder, 10);
    EXPECT_FALSE(manager->Loaded());
    manager->Save(PlanFile);
    const std::string saved = platform::ReadWholeFile(PlanFile);
    const std::vector<TChapter> chapters = AllChapters(*manager->Plan());
    manager.reset();
    // Destroying the builder must leave the file as Save wrote it, since that plan was not loaded
    // from it.
    EXPECT_EQ(platform::ReadWholeFile(PlanFile), saved);

    manager = Manager();
    ASSERT_TRUE(manager->Loaded());
    EXPECT_EQ(manager->StartDate(), Day(2008, 1, 7));
    // Four weeks are 28 days with the start included: 7 January plus 27 days is 3 February.
    EXPECT_EQ(manager->EndDate(), Day(2008, 2, 3));
    EXPECT_EQ(manager->ReadingDays(), 0x2A);
    EXPECT_EQ(AllChapters(*manager->Plan()), chapters);
    EXPECT_EQ(manager->GetReadingDaysText(), "Monday, Wednesday, Friday");

    manager->ClosePlan();
    EXPECT_FALSE(manager->Loaded());
    EXPECT_EQ(manager->Plan(), nullptr);
    EXPECT_FALSE(manager->HasReading(Day(2008, 1, 7)));
    // Closing also puts the settings back to where a new manager has them, with one week and no
    // reading days.
    EXPECT_EQ(manager->Weeks(), 1);
    EXPECT_EQ(manager->ReadingDays(), 0);
    EXPECT_EQ(platform::ReadWholeFile(PlanFile), saved);
}

TEST_F(ReadPlanFixture, NewPlanStartsTodayAfterWritingTheOldOneBack) {
    WritePlan(kAllDays, {{Day(2008, 3, 1), false, {{1, 1}}}});
    auto manager = Manager();
    manager->FindReading(Day(2008, 3, 1))->SetCompleted(true);
    // The old plan is written back before it is replaced. Otherwise the completion set on the line
    // above would be lost.
    manager->NewPlan();
    EXPECT_FALSE(manager->Loaded());
    EXPECT_EQ(manager->StartDate(), Day(2008, 3, 5));
    EXPECT_EQ(manager->ReadingDays(), 0);
    // Read by a second manager straight from the file, because the first now holds the new plan.
    EXPECT_TRUE(TReadPlanMgr(PlanFile, CDateLocale()).IsDayCompleted(Day(2008, 3, 1)));
}

TEST_F(ReadPlanFixture, DeletePlanRemovesTheFile) {
    WritePlan(kAllDays, {{Day(2008, 3, 1), false, {{1, 1}}}});
    auto manager = Manager();
    manager->DeletePlan();
    EXPECT_FALSE(manager->Loaded());
    EXPECT_FALSE(std::filesystem::exists(PlanFile));
    // The destructor writes back a loaded plan, so deleting must also let go of the plan or the
    // file would reappear here.
    manager.reset();
    EXPECT_FALSE(std::filesystem::exists(PlanFile));
}

TEST_F(ReadPlanFixture, ADamagedPlanIsReportedAndNeverWrittenOver) {
    // The XML is well-formed; the fault is book 0, so the values are checked on loading as well as
    // the syntax.
    const std::string damaged =
        "<Plan PlanType=\"x\" StartDate=\"2008-01-01\" EndDate=\"2008-12-31\"><Readings>"
        "<Reading Date=\"2008-01-01\" Completed=\"False\"><BibleLoc Book=\"0\" Chapter=\"1\"/>"
        "</Reading></Readings></Plan>";
    Dir.Write(kReadingPlanFileName, damaged);
    try {
        Manager();
        ADD_FAILURE() << "no error";
    } catch (const EPlanFileError& e) {
        EXPECT_NE(std::string(e.what()).find(PlanFile), std::string::npos) << e.what();
    }
    // The constructor threw, so no destructor ran and nothing could write over the damaged file.
    EXPECT_EQ(Dir.Read(kReadingPlanFileName), damaged);

    // A second load that fails keeps the plan already held.
    WritePlan(kAllDays, {{Day(2008, 3, 1), false, {{1, 1}}}});
    auto manager = Manager();
    const std::string other = Dir.Write("other.xml", "<Plan");
    // The failed load must not touch the plan in memory, which the next check still finds.
    EXPECT_THROW(manager->Load(other), EPlanFileError);
    EXPECT_TRUE(manager->HasReading(Day(2008, 3, 1)));
}

TEST_F(ReadPlanFixture, AFailedSaveFromTheDestructorIsLogged) {
    // A folder of its own, so it can be removed below without taking the fixture's other files
    // along.
    const std::string folder = Dir.Folder() + "desktop/";
    Dir.Write("desktop/readingplan.xml",
              "<Plan PlanType=\"x\" StartDate=\"2008-01-01\" EndDate=\"2008-12-31\"/>");
    InitAppLog();
    {
        TReadPlanMgr manager(folder + kReadingPlanFileName, CDateLocale());
        ASSERT_TRUE(manager.Loaded());
        // With its folder gone, the write-back at the end of this block fails. A destructor must
        // not let an exception out, as that would end the program, so the log is the only place to
        // see it.
        std::filesystem::remove_all(folder);
    }
    bool logged = false;
    for (const std::string& line : GetAppLog())
        logged = logged || line.find("could not be saved") != std::string::npos;
    EXPECT_TRUE(logged);
    FreeAppLog();
    // This manager has no plan, either loaded or new, and saving then is an internal error rather
    // than an empty file.
    EXPECT_THROW(TReadPlanMgr(folder, CDateLocale()).Save(folder + "x.xml"), EInternalException);
}

}  // namespace
}  // namespace orinthe
