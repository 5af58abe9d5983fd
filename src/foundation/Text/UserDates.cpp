/*
 * Turns wall-clock values into text through ICU formatters built for one locale and kept until the
 * locale name changes. The public functions that read or set the locale take gLock, then go
 * through FormatsLocked, which picks the locale on first use and rebuilds the formatters when its
 * name differs from theirs. Changing the locale just stores a name, so the rebuild waits for the
 * next call that needs a formatter. Moments are first broken down in the local time zone; from
 * there on the fields are treated as zoneless and pass through a GMT calendar.
 */
#include "foundation/Text/UserDates.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <ctime>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/Environment.h"

namespace orinthe {
namespace {

constexpr const char* kPosixLocale = "C";
constexpr const char* kPosixDatePattern = "yyyy-MM-dd";
constexpr const char* kPosixTimePattern = "HH:mm:ss";
// English names for the C locale.
constexpr const char* kPosixNamesLocale = "en_US_POSIX";

std::string ToUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    // Newer CLDR data puts a narrow no-break space before "AM"/"PM"; logs, boxes and pages read
    // better with the blank the desktop shows.
    const std::string narrowSpace = "\u202F";
    // The search resumes one byte on because the three-byte space has shrunk to a one-byte blank
    // at that position.
    for (size_t at = out.find(narrowSpace); at != std::string::npos;
         at = out.find(narrowSpace, at + 1))
        out.replace(at, narrowSpace.size(), " ");
    return out;
}

// A short date pattern with its year as four digits, as desktops show it; "yyyy" also reads
// the same in Qt's date patterns, where a lone "y" means nothing.
icu::UnicodeString WithFullYear(const icu::UnicodeString& pattern) {
    // Runs of one or two "y" grow to four, longer runs stay: "dd.MM.yy" gives "dd.MM.yyyy".
    // Letters between apostrophes are literal text and are copied untouched; a doubled apostrophe
    // flips the flag twice and so leaves it as it was.
    icu::UnicodeString out;
    bool quoted = false;
    for (int32_t i = 0; i < pattern.length();) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'') quoted = !quoted;
        if (!quoted && c == u'y') {
            int32_t run = 0;
            while (i + run < pattern.length() && pattern.charAt(i + run) == u'y') ++run;
            out.append(run <= 2 ? icu::UnicodeString(u"yyyy") : pattern.tempSubString(i, run));
            i += run;
            continue;
        }
        out.append(c);
        ++i;
    }
    return out;
}

// The formatters of one locale, fixed at construction. Format changes the shared calendar, so an
// object must be used by one thread at a time; gLock provides that.
class TFormats {
  public:
    explicit TFormats(const std::string& locale) : FName(locale) {
        UErrorCode status = U_ZERO_ERROR;
        const bool posix = locale == kPosixLocale;
        const icu::Locale icuLocale(posix ? kPosixNamesLocale : locale.c_str());
        icu::UnicodeString datePattern(kPosixDatePattern);
        icu::UnicodeString timePattern(kPosixTimePattern);
        if (!posix) {
            std::unique_ptr<icu::DateFormat> date(
                icu::DateFormat::createDateInstance(icu::DateFormat::kShort, icuLocale));
            std::unique_ptr<icu::DateFormat> time(
                icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, icuLocale));
            // The factories promise just a DateFormat, and a pattern can be read from a
            // SimpleDateFormat alone. On null or another class the numeric pattern set above stays
            // in force.
            auto* simpleDate = dynamic_cast<icu::SimpleDateFormat*>(date.get());
            auto* simpleTime = dynamic_cast<icu::SimpleDateFormat*>(time.get());
            if (simpleDate) simpleDate->toPattern(datePattern);
            if (simpleTime) simpleTime->toPattern(timePattern);
            datePattern = WithFullYear(datePattern);
        }
        FDatePattern = ToUtf8(datePattern);
        // One status runs through all these constructors: ICU calls do nothing once it holds a
        // failure, so the single check at the end covers them all.
        FDate = std::make_unique<icu::SimpleDateFormat>(datePattern, icuLocale, status);
        FTime = std::make_unique<icu::SimpleDateFormat>(timePattern, icuLocale, status);
        FSymbols = std::make_unique<icu::DateFormatSymbols>(icuLocale, status);
        // GMT has no daylight saving to move a wall-clock time; proleptic Gregorian dates
        // throughout, as the program keeps them.
        FCalendar = std::make_unique<icu::GregorianCalendar>(
            icu::TimeZone::getGMT()->clone(), icuLocale, status);
        // Moves the Julian changeover before any usable date; by default ICU would read days
        // before 15 October 1582 in the Julian calendar.
        if (U_SUCCESS(status)) FCalendar->setGregorianChange(-1e300, status);
        FOk = U_SUCCESS(status);
        if (FOk) {
            // setCalendar stores a copy, so the zone and the changeover must be set before this.
            // Without it the formatters would use the default time zone and shift the hours.
            FDate->setCalendar(*FCalendar);
            FTime->setCalendar(*FCalendar);
        }
    }

    const std::string& Name() const { return FName; }
    const std::string& DatePattern() const { return FDatePattern; }

    std::string Format(bool date, const TCivilDateTime& when) {
        if (!FOk) return "";
        UErrorCode status = U_ZERO_ERROR;
        // Clearing also resets the milliseconds and fields left from the previous call. ICU months
        // count from 0, so March goes in as 2.
        FCalendar->clear();
        FCalendar->set(when.Year, when.Month - 1, when.Day, when.Hour, when.Minute, when.Second);
        const UDate moment = FCalendar->getTime(status);
        if (U_FAILURE(status)) return "";
        icu::UnicodeString text;
        (date ? FDate : FTime)->format(moment, text);
        return ToUtf8(text);
    }

    std::string Month(int32_t month, bool abbreviated, bool standalone) {
        if (!FOk || month < 1 || month > 12) return "";
        int32_t count = 0;
        // The array belongs to FSymbols and must not be freed. Month 3 reads names[2].
        const icu::UnicodeString* names = FSymbols->getMonths(
            count,
            standalone ? icu::DateFormatSymbols::STANDALONE : icu::DateFormatSymbols::FORMAT,
            abbreviated ? icu::DateFormatSymbols::ABBREVIATED : icu::DateFormatSymbols::WIDE);
        return month <= count ? ToUtf8(names[month - 1]) : "";
    }

    std::string Day(int32_t weekDay, bool abbreviated) {
        if (!FOk || weekDay < 0 || weekDay > 6) return "";
        int32_t count = 0;
        // ICU counts from 1 (Sunday); slot 0 is empty.
        const icu::UnicodeString* names = FSymbols->getWeekdays(
            count, icu::DateFormatSymbols::FORMAT,
            abbreviated ? icu::DateFormatSymbols::ABBREVIATED : icu::DateFormatSymbols::WIDE);
        // With the usual count of 8, Saturday (6) reads slot 7, the last one.
        return weekDay + 1 < count ? ToUtf8(names[weekDay + 1]) : "";
    }

    int32_t FirstDay() const {
        if (!FOk) return 0;
        UErrorCode status = U_ZERO_ERROR;
        const UCalendarDaysOfWeek first = FCalendar->getFirstDayOfWeek(status);
        // ICU's Sunday is 1 and Monday 2: (1 + 6) % 7 gives 0, (2 + 6) % 7 gives 1. A failure
        // falls back to Sunday.
        return U_SUCCESS(status) ? (static_cast<int32_t>(first) + 6) % 7 : 0;
    }

  private:
    std::string FName;
    std::string FDatePattern;
    std::unique_ptr<icu::SimpleDateFormat> FDate;
    std::unique_ptr<icu::SimpleDateFormat> FTime;
    std::unique_ptr<icu::DateFormatSymbols> FSymbols;
    std::unique_ptr<icu::GregorianCalendar> FCalendar;
    // While false, texts come back empty and the first day is Sunday; the date pattern is still
    // returned.
    bool FOk = false;
};

// Guards gLocale and gFormats. It is not recursive, so a function holding it must not call another
// one that locks.
std::mutex gLock;
std::optional<std::string> gLocale;
std::unique_ptr<TFormats> gFormats;

// The locale when ICU has date formats for its language; else "C", rather than ICU's own
// fallback to a default locale.
std::string KnownLocale(const std::string& name) {
    if (name == kPosixLocale) return name;
    const std::string language = icu::Locale(name.c_str()).getLanguage();
    int32_t count = 0;
    const icu::Locale* available = icu::DateFormat::getAvailableLocales(count);
    // Just the language has to match, and the full name is returned: "de_XX" stays "de_XX" as long
    // as ICU lists some German locale.
    for (int32_t i = 0; i < count; ++i)
        if (!language.empty() && language == available[i].getLanguage()) return name;
    return kPosixLocale;
}

std::string LocaleFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const std::string value = platform::GetEnv(name);
        // The first variable that is not empty decides, even when its language is unknown and the
        // result is "C"; later ones are then not consulted.
        if (!value.empty()) return KnownLocale(DateLocaleFromPosix(value));
    }
    return kPosixLocale;
}

// The formatters of the current locale; gLock held.
TFormats& FormatsLocked() {
    if (!gLocale) gLocale = LocaleFromEnvironment();
    // A rebuild destroys the old object, so the returned reference must not be used after gLock is
    // released.
    if (!gFormats || gFormats->Name() != *gLocale) gFormats = std::make_unique<TFormats>(*gLocale);
    return *gFormats;
}

}  // namespace

TCivilDateTime LocalCivilTime(std::chrono::system_clock::time_point time) {
    // Rounds down, also before 1970: half a second before the epoch becomes -1, not 0, and so
    // stays in the previous day in UTC.
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::floor<std::chrono::seconds>(time));
    std::tm local{};
    localtime_r(&t, &local);
    // tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

bool IsExactMidnight(std::chrono::system_clock::time_point time) {
    const TCivilDateTime when = LocalCivilTime(time);
    // The remainder catches fractions that the broken-down time has lost: 00:00:00.25 is not
    // midnight.
    return when.Hour == 0 && when.Minute == 0 && when.Second == 0 &&
           time.time_since_epoch() % std::chrono::seconds(1) == std::chrono::seconds(0);
}

std::string DateLocaleFromPosix(const std::string& posixName) {
    // With neither "." nor "@" present, find_first_of gives npos and substr keeps the whole name.
    std::string name = posixName.substr(0, posixName.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return kPosixLocale;
    return name;
}

std::string LoadUserDateLocale() {
    std::lock_guard lock(gLock);
    gLocale = LocaleFromEnvironment();
    return *gLocale;
}

void SetUserDateLocale(const std::string& locale) {
    std::lock_guard lock(gLock);
    gLocale = KnownLocale(DateLocaleFromPosix(locale));
}

std::string UserDateLocaleName() {
    std::lock_guard lock(gLock);
    return FormatsLocked().Name();
}

std::string FormatShortDate(const TCivilDateTime& when) {
    std::lock_guard lock(gLock);
    return FormatsLocked().Format(true, when);
}

std::string FormatShortDate(std::chrono::year_month_day date) {
    return FormatShortDate(TCivilDateTime{static_cast<int32_t>(date.year()),
                                          static_cast<int32_t>(static_cast<unsigned>(date.month())),
                                          static_cast<int32_t>(static_cast<unsigned>(date.day()))});
}

std::string FormatLongTime(const TCivilDateTime& when) {
    std::lock_guard lock(gLock);
    return FormatsLocked().Format(false, when);
}

std::string FormatShortDateLongTime(const TCivilDateTime& when) {
    // Takes no lock of its own, since both calls lock gLock themselves and holding it here would
    // deadlock.
    return FormatShortDate(when) + " " + FormatLongTime(when);
}

std::string FormatDateTimeC(const TCivilDateTime& when) {
    if (when.Hour == 0 && when.Minute == 0 && when.Second == 0) return FormatShortDate(when);
    return FormatShortDateLongTime(when);
}

std::string FormatDateTimeC(std::chrono::system_clock::time_point time) {
    const TCivilDateTime when = LocalCivilTime(time);
    // Tests the moment rather than its fields: half a second past midnight still shows its time,
    // which the overload for TCivilDateTime would drop.
    return IsExactMidnight(time) ? FormatShortDate(when) : FormatShortDateLongTime(when);
}

std::string FormatShortDateLongTime(std::chrono::system_clock::time_point time) {
    return FormatShortDateLongTime(LocalCivilTime(time));
}

std::string ShortDatePattern() {
    std::lock_guard lock(gLock);
    return FormatsLocked().DatePattern();
}

std::string MonthName(int32_t month, bool abbreviated, bool standalone) {
    std::lock_guard lock(gLock);
    return FormatsLocked().Month(month, abbreviated, standalone);
}

std::string DayName(int32_t weekDay, bool abbreviated) {
    std::lock_guard lock(gLock);
    return FormatsLocked().Day(weekDay, abbreviated);
}

int32_t FirstDayOfWeek() {
    std::lock_guard lock(gLock);
    return FormatsLocked().FirstDay();
}

}  // namespace orinthe
