/*
 * Reads and writes calendar days as text and supplies the day names and numeric date order of a
 * locale. Locale data comes either from the C library's time category or from the user's settings,
 * and both end in a strftime-style format, so one parser can serve either. Parsing cuts the text
 * into three digit runs, takes their order from the ISO shape or else from that format, and passes
 * the numbers to one range and calendar check. No state is kept between calls; the current day
 * depends on the program's clock.
 */
#include "study/ReadingPlanner/Core/PlanDates.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <vector>

#include "foundation/GlobalUtils.h"
#include "foundation/Text/Unicode.h"
#include "foundation/Text/UserDates.h"
#include "platform/Clock.h"

namespace orinthe {

namespace {

using namespace std::chrono;

// Index 0 is Sunday, matching the numbers of WeekDayOf, so the order of these entries must not
// change.
constexpr std::array<nl_item, 7> kShortDayItems = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4,
                                                   ABDAY_5, ABDAY_6, ABDAY_7};
constexpr std::array<nl_item, 7> kLongDayItems = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};

std::string LocaleText(nl_item item, locale_t locale) {
    const char* text = nl_langinfo_l(item, locale);
    const std::string value = text ? text : "";
    // Bytes that are not valid UTF-8 are taken as Windows-1252, so the names come out as UTF-8 in
    // either case.
    return IsValidUtf8(value) ? value : Windows1252ToUtf8(value);
}

TDateLocale DateLocaleOf(locale_t locale) {
    TDateLocale result;
    for (size_t i = 0; i < 7; ++i) {
        result.ShortDayNames[i] = LocaleText(kShortDayItems[i], locale);
        result.LongDayNames[i] = LocaleText(kLongDayItems[i], locale);
    }
    result.DateFormat = LocaleText(D_FMT, locale);
    return result;
}

TDateLocale LoadDateLocale(const char* name) {
    locale_t locale = newlocale(LC_TIME_MASK, name, static_cast<locale_t>(0));
    // A locale that cannot be created gives empty names and an empty date format; with that format
    // ParsePlanDate accepts ISO dates only.
    if (locale == static_cast<locale_t>(0)) return {};
    TDateLocale result = DateLocaleOf(locale);
    // The texts were copied into strings above; pointers from nl_langinfo_l may not be used once
    // the locale is freed.
    freelocale(locale);
    return result;
}

bool IsDigitChar(char c) {
    return c >= '0' && c <= '9';
}

// The runs of digits of the text (at most 9 digits each, so they fit).
bool DigitRuns(std::string_view text, std::vector<std::string_view>& runs) {
    size_t i = 0;
    while (i < text.size()) {
        if (!IsDigitChar(text[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && IsDigitChar(text[i])) ++i;
        // Nine digits reach at most 999,999,999, which RunValue can build in an int32_t without
        // overflow.
        if (i - start > 9) return false;
        // The runs are views into the caller's text, which must outlive them.
        runs.push_back(text.substr(start, i - start));
    }
    return true;
}

int32_t RunValue(std::string_view run) {
    int32_t value = 0;
    for (char c : run) value = value * 10 + (c - '0');
    return value;
}

// 'd', 'm' and 'y' in the order the strftime format writes them; empty when it does not name
// all three once.
std::string FieldOrder(std::string_view format) {
    std::string order;
    for (size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        // Stepping past the character after the percent sign also consumes "%%", so the d in "%%d"
        // is not mistaken for a day field.
        char c = format[++i];
        // Skips modifiers and padding flags, so "%-d" and "%Od" both count as a day.
        while ((c == 'E' || c == 'O' || c == '-' || c == '_' || c == '0') && i + 1 < format.size())
            c = format[++i];
        switch (c) {
            case 'd':
            case 'e':
                order += 'd';
                break;
            case 'm':
                order += 'm';
                break;
            case 'y':
            case 'Y':
            case 'C':
                // Century and year together, as in "%C%y", count as one year field.
                if (order.find('y') == std::string::npos) order += 'y';
                break;
            case 'D':
                order += "mdy";
                break;
            case 'F':
                order += "ymd";
                break;
            default:
                break;
        }
    }
    if (order.size() != 3 || order.find('d') == std::string::npos ||
        order.find('m') == std::string::npos || order.find('y') == std::string::npos)
        return {};
    return order;
}

bool IsIsoForm(std::string_view text) {
    if (text.size() < 8 || text.size() > 10) return false;
    // Without any dash, first is npos and first + 1 wraps to 0; the second search is then harmless
    // and the test below rejects the text.
    const size_t first = text.find('-');
    const size_t second = text.find('-', first + 1);
    if (first != 4 || second == std::string_view::npos) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != first && i != second && !IsDigitChar(text[i])) return false;
    // One-digit months and days pass too: "2008-1-5" has its dashes at 4 and 6, giving lengths 1
    // and 1.
    const size_t monthLength = second - first - 1;
    const size_t dayLength = text.size() - second - 1;
    return monthLength >= 1 && monthLength <= 2 && dayLength >= 1 && dayLength <= 2;
}

}  // namespace

TDateLocale CDateLocale() {
    return LoadDateLocale("C");
}

TDateLocale UserDateLocale() {
    TDateLocale result;
    for (int32_t day = 0; day < 7; ++day) {
        result.ShortDayNames[static_cast<size_t>(day)] = DayName(day, true);
        result.LongDayNames[static_cast<size_t>(day)] = DayName(day, false);
    }
    result.DateFormat = StrftimeDateFormat(ShortDatePattern());
    result.FirstDay = FirstDayOfWeek();
    return result;
}

std::string StrftimeDateFormat(std::string_view pattern) {
    std::string format;
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'') {
            const size_t end = pattern.find('\'', i + 1);
            const std::string_view quoted = pattern.substr(
                i + 1, (end == std::string_view::npos ? pattern.size() : end) - i - 1);
            // Two apostrophes in a row stand for a literal one. An unclosed quote runs to the end
            // of the pattern.
            if (quoted.empty()) format += '\'';
            for (const char q : quoted) format += q == '%' ? "%%" : std::string(1, q);
            i = end == std::string_view::npos ? pattern.size() : end + 1;
            continue;
        }
        // A run of one letter becomes a single field whatever its length: "d" and "dd" both give
        // "%d", "yy" and "yyyy" both give "%Y". Percent signs are doubled so that strftime and
        // FieldOrder see them as literals.
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        if (c == 'd')
            format += "%d";
        else if (c == 'M')
            format += "%m";
        else if (c == 'y')
            format += "%Y";
        else if (c == '%')
            format += std::string(run * 2, '%');
        else
            format.append(run, c);
        i += run;
    }
    return format;
}

TPlanDate Today() {
    // floor rounds toward the past, so a time before 1970 also stays on its own day, where a
    // truncating cast would move it to the next.
    return floor<days>(UTCToLocalTime(platform::Clock().Now()));
}

int32_t WeekDayOf(TPlanDate date) {
    return static_cast<int32_t>(weekday(date).c_encoding());
}

int32_t DaysInMonth(int32_t year, int32_t month) {
    const auto last = std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                      std::chrono::last;
    return static_cast<int32_t>(static_cast<unsigned>(last.day()));
}

bool MakePlanDate(int32_t year, int32_t month, int32_t day, TPlanDate& date) {
    // The bounds come before the casts because chrono's month and day types hold only small
    // unsigned values. ok() then rejects days the month lacks, such as 29 February 2007. The
    // output date is written only on success.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    const year_month_day ymd{std::chrono::year{year},
                             std::chrono::month(static_cast<unsigned>(month)),
                             std::chrono::day(static_cast<unsigned>(day))};
    if (!ymd.ok()) return false;
    date = local_days{ymd};
    return true;
}

std::string FormatPlanDate(TPlanDate date) {
    const year_month_day ymd{date};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

bool ParsePlanDate(std::string_view text, std::string_view localeDateFormat, TPlanDate& date) {
    text = TrimSpacesAndTabs(text);
    std::vector<std::string_view> runs;
    if (text.size() > 64 || !DigitRuns(text, runs) || runs.size() != 3) return false;
    // The ISO shape is tested first, so dates written by FormatPlanDate read back the same under
    // any locale. With "%m/%d/%y" the order is "mdy", and "1/15/08" becomes 2008-01-15.
    std::string order = IsIsoForm(text) ? std::string("ymd") : FieldOrder(localeDateFormat);
    if (order.empty()) return false;
    int32_t year = 0, month = 0, day = 0;
    for (size_t i = 0; i < 3; ++i) {
        const int32_t value = RunValue(runs[i]);
        if (order[i] == 'd') day = value;
        if (order[i] == 'm') month = value;
        if (order[i] == 'y') {
            // The number of digits decides, not the value: "49" gives 2049 and "50" gives 1950,
            // while "0049" stays year 49.
            if (runs[i].size() <= 2)
                year = value < 50 ? 2000 + value : 1900 + value;
            else
                year = value;
        }
    }
    return MakePlanDate(year, month, day, date);
}

}  // namespace orinthe
