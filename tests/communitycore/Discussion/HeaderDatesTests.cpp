/*
 * Checks that a header date, a count of days since 30 December 1899 with the time as a fraction,
 * is shown exactly as stored. LocalDate builds such values without any time zone, ZoneScope
 * switches the zone of the process, and WallClockOf and HeaderDateText must give the same answer
 * in each zone. The zone and the date locale are process-wide state, so both are set through scope
 * objects that put them back.
 */
#include "community/Discussion/Core/HeaderDates.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <tuple>

#include "support/UserDateLocales.h"

namespace orinthe::test {

namespace {

// A local date-time as headers keep it, built the way the header download builds it.
double LocalDate(int y, unsigned m, unsigned d, int h, int mi, int s) {
    using namespace std::chrono;
    // Calendar days only, no zone: 15 July 2024 4:03:00 is day 45488 plus 14580/86400, which makes
    // 45488.16875.
    const auto days = (sys_days(year(y) / month(m) / day(d)) - sys_days(year(1899) / December / 30)).count();
    return static_cast<double>(days) + (h * 3600.0 + mi * 60.0 + s) / 86400.0;
}

// Runs the program's zone as TZ names it, for the C library and for ICU's default.
class ZoneScope {
  public:
    explicit ZoneScope(const char* zone) {
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("TZ")) FOld = old, FHadOld = true;
        setenv("TZ", zone, 1);
        tzset();
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
    }
    // TZ goes back first, since tzset and ICU's host zone detection both read it.
    ~ZoneScope() {
        if (FHadOld) setenv("TZ", FOld.c_str(), 1); else unsetenv("TZ");
        tzset();
        icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
    }

  private:
    std::string FOld;
    // Tells a TZ that was unset from one that was set but empty.
    bool FHadOld = false;
};

}  // namespace

TEST(HeaderDates, WallClockIsTheStoredTimeInEveryZoneAndSeason) {
    struct TCase {
        int Year;
        unsigned Month, Day;
        int Hour, Minute, Second;
    };
    const TCase cases[] = {
        {2024, 1, 15, 4, 3, 0},     // winter
        {2024, 7, 15, 4, 3, 0},     // summer: was shown an hour late
        {2024, 3, 31, 2, 30, 0},    // in Amsterdam's spring-forward gap
        {2024, 10, 27, 2, 30, 59},  // in its autumn repeat
        {1999, 12, 31, 23, 59, 59},
        {2000, 2, 29, 12, 0, 1},
    };
    for (const char* zone : {"Europe/Amsterdam", "America/New_York", "UTC", "Asia/Kolkata"}) {
        // Ends with each pass of the loop, so the old zone is back before the next one is set.
        ZoneScope scope(zone);
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + std::to_string(c.Year) + "-" +
                         std::to_string(c.Month) + "-" + std::to_string(c.Day));
            const TWallClock expected{c.Year, static_cast<int32_t>(c.Month),
                                      static_cast<int32_t>(c.Day), c.Hour, c.Minute, c.Second};
            EXPECT_EQ(WallClockOf(LocalDate(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second)),
                      expected);
        }
    }
}

TEST(HeaderDates, RoundsToTheNearestSecond) {
    // 4:03:00 stored a hair below the second read "04:02:59" when truncated.
    const double exact = LocalDate(2024, 7, 15, 4, 3, 0);
    // 1e-9 of a day is 86.4 microseconds, far less than half a second, so rounding returns to
    // 4:03:00.
    EXPECT_EQ(WallClockOf(exact - 1e-9).Second, 0);
    EXPECT_EQ(WallClockOf(exact - 1e-9).Minute, 3);
    // Half a second before midnight rounds into the next day.
    const TWallClock next = WallClockOf(LocalDate(2024, 12, 31, 23, 59, 59) + 0.6 / 86400.0);
    EXPECT_EQ(next, (TWallClock{2025, 1, 1, 0, 0, 0}));
}

// Converting NaN or a number as large as 1e300 to an integer is undefined in C++, so such values
// must be caught before that; they give the same default clock as 0.
TEST(HeaderDates, ZeroAndNonsenseGiveTheEpoch) {
    EXPECT_EQ(WallClockOf(0), TWallClock{});
    EXPECT_EQ(WallClockOf(1e300), TWallClock{});
    EXPECT_EQ(WallClockOf(std::nan("")), TWallClock{});
}

// A time of exactly midnight shows the date alone. The year 1500 lies before day 0: its value is
// -146094 plus 0.54, so the day has to be found by rounding down and not towards zero.
TEST(HeaderDates, TheListShowsTheUsersFormatWhateverTheZone) {
    const std::tuple<const char*, double, const char*> cases[] = {
        {"en_US", LocalDate(2024, 3, 31, 2, 30, 0), "3/31/2024 2:30:00 AM"},
        {"en_GB", LocalDate(2024, 3, 31, 2, 30, 0), "31/03/2024 02:30:00"},
        {"de_DE", LocalDate(2024, 3, 31, 2, 30, 0), "31.03.2024 02:30:00"},
        {"de_DE", LocalDate(2024, 3, 31, 0, 0, 0), "31.03.2024"},
        {"C", LocalDate(1500, 1, 2, 13, 0, 1), "1500-01-02 13:00:01"},
    };
    for (const char* zone : {"Europe/Amsterdam", "America/New_York"}) {
        ZoneScope scope(zone);
        for (auto [locale, date, text] : cases) {
            TScopedDateLocale dates(locale);
            EXPECT_EQ(HeaderDateText(date), text) << zone << " " << locale;
        }
    }
}

}  // namespace orinthe::test
