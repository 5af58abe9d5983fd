// DOS file date-times: the packed 32-bit local date and time (date in the high word, time in
// the low word, two-second steps) that settings and several file formats store. Pure functions
// over the system's time zone; safe from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace orinthe::platform {

using TDateTime = std::chrono::system_clock::time_point;

// The packed local date-time; 0 for a time before 1980 or after 2107. Odd seconds round down.
// Dates from 2044 on have the top bit set and come out negative.
int32_t DateTimeToDosDateTime(TDateTime value);
// The time a packed value stands for; nullopt when its fields are no valid date and time.
std::optional<TDateTime> DosDateTimeToDateTime(int32_t value);

// The packed form of 1 January 1980, 00:00, the first DOS date.
constexpr int32_t kFirstDosDateTime = (1 << 5 | 1) << 16;

}  // namespace orinthe::platform
