// The wall-clock parts of a header's date. Headers keep the local date-time as days since
// 30 December 1899 with the time as the fraction: the parts are read off that value as it stands,
// in a zone without daylight saving, to the nearest second, so neither the zone the program runs
// in nor the season moves them.
//
// Thread-safety: plain functions, safe from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace orinthe {

struct TWallClock {
    int32_t Year = 1899;
    int32_t Month = 12;  // 1-12
    int32_t Day = 30;
    int32_t Hour = 0;
    int32_t Minute = 0;
    int32_t Second = 0;

    friend bool operator==(const TWallClock&, const TWallClock&) = default;
};

// The parts of a local date-time; a value out of the calendar's range gives the epoch.
TWallClock WallClockOf(double Date);
// A header's date as the header list shows it: the user's format "c" of its wall clock (the
// short date, and the long time unless it is midnight).
std::string HeaderDateText(double Date);

}  // namespace orinthe
