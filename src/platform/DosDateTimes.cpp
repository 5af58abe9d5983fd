/*
 * Packs a time into a DOS date-time and back, going through the system's local time in both
 * directions.
 */
#include "platform/DosDateTimes.h"

#include <ctime>

namespace orinthe::platform {

int32_t DateTimeToDosDateTime(TDateTime value) {
    std::time_t t =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(value));
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107) return 0;
    // 15 March 2024 gives 44 << 9 | 3 << 5 | 15 = 0x586F; 13:45:31 gives 0x6DAF below, its seconds
    // stored as 15.
    uint32_t date =
        static_cast<uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    uint32_t time =
        static_cast<uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    return static_cast<int32_t>(date << 16 | time);
}

std::optional<TDateTime> DosDateTimeToDateTime(int32_t value) {
    // Unsigned, so that shifting a negative value (2044 on) brings in no sign bits.
    uint32_t packed = static_cast<uint32_t>(value);
    int day = packed >> 16 & 31, month = packed >> 21 & 15,
        year = static_cast<int>(packed >> 25) + 1980;
    int second = (packed & 31) * 2, minute = packed >> 5 & 63, hour = packed >> 11 & 31;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // Checked here because mktime would quietly turn 31 April into 1 May.
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Lets mktime work out whether summer time applies.
    local.tm_isdst = -1;
    std::time_t t = std::mktime(&local);
    // From 1980 on, -1 can only mean failure.
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(t);
}

}  // namespace orinthe::platform
