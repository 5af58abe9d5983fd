#include "community/Discussion/Core/HeaderDates.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

#include "foundation/Text/UserDates.h"

namespace orinthe {

namespace {

// 30 December 1899 in ICU's milliseconds since 1 January 1970.
constexpr double kEpochMillis = -25569.0 * 86400000.0;
// About the years 1 to 9999: past those the value is no date a header carries.
constexpr double kLimitDays = 3'000'000.0;

}  // namespace

TWallClock WallClockOf(double Date) {
    if (!std::isfinite(Date) || std::fabs(Date) > kLimitDays) return {};
    UErrorCode status = U_ZERO_ERROR;
    // GMT keeps no daylight saving: the fields are the stored wall clock.
    icu::GregorianCalendar calendar(icu::TimeZone::getGMT()->clone(), status);
    if (U_FAILURE(status)) return {};
    // Proleptic Gregorian throughout, as the stored day numbers are.
    calendar.setGregorianChange(-1e300, status);
    const double seconds = std::round(Date * 86400.0);
    calendar.setTime(kEpochMillis + seconds * 1000.0, status);
    TWallClock parts;
    parts.Year = calendar.get(UCAL_EXTENDED_YEAR, status);
    parts.Month = calendar.get(UCAL_MONTH, status) + 1;
    parts.Day = calendar.get(UCAL_DATE, status);
    parts.Hour = calendar.get(UCAL_HOUR_OF_DAY, status);
    parts.Minute = calendar.get(UCAL_MINUTE, status);
    parts.Second = calendar.get(UCAL_SECOND, status);
    if (U_FAILURE(status)) return {};
    return parts;
}

std::string HeaderDateText(double Date) {
    const TWallClock when = WallClockOf(Date);
    return FormatDateTimeC(
        TCivilDateTime{when.Year, when.Month, when.Day, when.Hour, when.Minute, when.Second});
}

}  // namespace orinthe
