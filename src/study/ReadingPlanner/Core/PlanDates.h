// Calendar days of the reading planner: today from the program's clock, the text form of a day
// in "readingplan.xml" (ISO 8601, with the numeric form of the user's locale read as well), and
// the week-day names and date order of the user's locale (those of the C library's C locale for
// the tests' fixed names).
//
// Thread-safety: pure functions apart from reading the clock and the locale; safe from any
// thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace orinthe {

// A local calendar day, without time of day or zone.
using TPlanDate = std::chrono::local_days;

// The week-day names and the numeric date format of a locale.
struct TDateLocale {
    std::array<std::string, 7> ShortDayNames;  // Sunday first
    std::array<std::string, 7> LongDayNames;
    std::string DateFormat;  // strftime's form of a numeric date ("%m/%d/%y")
    int32_t FirstDay = 0;    // the day a week starts on, 0 Sunday
};

// The names and date format of the C locale ("Sun", "Sunday", "%m/%d/%y").
TDateLocale CDateLocale();
// The user's day names and short date (foundation/Text/UserDates), as UTF-8.
TDateLocale UserDateLocale();
// The strftime form of a date pattern in ICU's letters: "dd.MM.yyyy" gives "%d.%m.%Y".
std::string StrftimeDateFormat(std::string_view pattern);

// Today in the local time zone, from the program's clock.
TPlanDate Today();

// 0 for Sunday to 6 for Saturday.
int32_t WeekDayOf(TPlanDate date);
// The number of days in the month (1-12) of the year.
int32_t DaysInMonth(int32_t year, int32_t month);
// A checked day: false when the year is outside 1-9999 or the month or day does not exist.
bool MakePlanDate(int32_t year, int32_t month, int32_t day, TPlanDate& date);

// "2008-01-15".
std::string FormatPlanDate(TPlanDate date);
// ISO 8601 ("2008-01-15"); otherwise three numbers in the order of the locale's DateFormat,
// separated by anything that is not a digit, a two-digit year being read in 1950-2049. False
// when the text is neither or names no real day.
bool ParsePlanDate(std::string_view text, std::string_view localeDateFormat, TPlanDate& date);

}  // namespace orinthe
