// Dates and times as the user reads them: the short date, the long time, the "c" form (the date,
// then the time unless it is exactly midnight) and the names of months and week days, in the
// user's own format. The format is that of the environment's locale, as the desktop's own
// programs take it: LC_ALL, else LC_TIME, else LANG; "C", "POSIX", nothing or a language ICU
// does not know give numeric ISO-like dates ("2024-03-05", "14:07:09") and English names. ICU's
// data gives the forms, so no system locale needs to be installed.
//
// Only texts a person reads use this module; files the program reads back keep their own stable
// forms. The locale is read once, on first use; LoadUserDateLocale reads it again (tests).
// Every function is safe to call from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace orinthe {

// A date and time on the wall clock, without a zone.
struct TCivilDateTime {
    int32_t Year = 1970;
    int32_t Month = 1;  // 1 to 12
    int32_t Day = 1;
    int32_t Hour = 0;
    int32_t Minute = 0;
    int32_t Second = 0;
    bool operator==(const TCivilDateTime&) const = default;
};

// The wall-clock time of a moment in the local time zone, and whether the moment falls exactly
// on a midnight (a fraction of a second counts).
TCivilDateTime LocalCivilTime(std::chrono::system_clock::time_point time);
bool IsExactMidnight(std::chrono::system_clock::time_point time);

// Reads the locale from the environment now (LC_ALL, LC_TIME, LANG) and returns its ICU name
// ("de_DE", or "C" for the numeric forms).
std::string LoadUserDateLocale();
// The locale in use, read on first use.
std::string UserDateLocaleName();
// Uses an ICU locale name ("en_GB", "C") until the next LoadUserDateLocale; for tests.
void SetUserDateLocale(const std::string& locale);
// The ICU name of a POSIX locale text: "de_DE.UTF-8@euro" gives "de_DE"; "C", "POSIX", "C.UTF-8"
// and empty give "C".
std::string DateLocaleFromPosix(const std::string& posixName);

// The user's short date with a four-digit year ("3/5/2024", "05/03/2024", "05.03.2024").
std::string FormatShortDate(const TCivilDateTime& when);
std::string FormatShortDate(std::chrono::year_month_day date);
// The long time, with seconds ("2:07:09 PM", "14:07:09").
std::string FormatLongTime(const TCivilDateTime& when);
// The short date, a blank and the long time.
std::string FormatShortDateLongTime(const TCivilDateTime& when);
// The format "c": the short date, and the long time after a blank unless the time is 00:00:00.
std::string FormatDateTimeC(const TCivilDateTime& when);
// The same for a moment in local time; a moment that is not exactly midnight keeps its time.
std::string FormatDateTimeC(std::chrono::system_clock::time_point time);
std::string FormatShortDateLongTime(std::chrono::system_clock::time_point time);

// The short date's pattern in the letters of ICU and Qt ("M/d/yyyy", "dd.MM.yyyy").
std::string ShortDatePattern();

// The name of a month (1 to 12) and of a week day (0 Sunday to 6 Saturday). Standalone names
// are those shown alone (a calendar's title); the others go inside a date ("5 März"). Empty for
// a number outside the range.
std::string MonthName(int32_t month, bool abbreviated, bool standalone = false);
std::string DayName(int32_t weekDay, bool abbreviated);
// The day a week starts on in the user's calendar (0 Sunday, 1 Monday, ...); Sunday for "C".
int32_t FirstDayOfWeek();

}  // namespace orinthe
