/*
 * Checks the packing of local times into 32 bits and back. The high half holds years since 1980,
 * month and day, the low half hours, minutes and halved seconds.
 */
#include "platform/DosDateTimes.h"

#include <ctime>

#include <gtest/gtest.h>

#include "support/LocalTimes.h"

namespace orinthe::platform {
namespace {

using test::LocalTime;

TEST(DosDateTimes, PacksLocalDateAndTime) {
    EXPECT_EQ(DateTimeToDosDateTime(LocalTime(1980, 1, 1, 0, 0, 0)), kFirstDosDateTime);
    EXPECT_EQ(DateTimeToDosDateTime(LocalTime(2024, 2, 29, 23, 59, 59)),
              (44 << 9 | 2 << 5 | 29) << 16 | (23 << 11 | 59 << 5 | 29));
    EXPECT_EQ(DosDateTimeToDateTime(kFirstDosDateTime), LocalTime(1980, 1, 1, 0, 0, 0));
    // Seconds are stored in steps of two, so 5 is packed as 2 and reads back as 4.
    EXPECT_EQ(DosDateTimeToDateTime(DateTimeToDosDateTime(LocalTime(2001, 9, 8, 7, 6, 5))),
              LocalTime(2001, 9, 8, 7, 6, 4));
}

TEST(DosDateTimes, YearsFrom2044ComeOutNegativeAndReadBack) {
    // 2050 is year 70, and 70 << 9 is 35840, which sets the top bit of the date half and so the
    // sign.
    int32_t packed = DateTimeToDosDateTime(LocalTime(2050, 6, 1, 12, 0, 0));
    EXPECT_LT(packed, 0);
    EXPECT_EQ(DosDateTimeToDateTime(packed), LocalTime(2050, 6, 1, 12, 0, 0));
}

TEST(DosDateTimes, OutOfRangeAndInvalidValues) {
    EXPECT_EQ(DateTimeToDosDateTime(LocalTime(1979, 12, 31, 12, 0, 0)), 0);
    // In order: month and day zero, a zero date half, month 13, 30 February, hour 24, and every
    // bit set.
    const int32_t invalid[] = {0,
                               12345,
                               (0 << 9 | 13 << 5 | 1) << 16,
                               (0 << 9 | 2 << 5 | 30) << 16,
                               (1 << 9 | 1 << 5 | 1) << 16 | 24 << 11,
                               -1};
    for (int32_t v : invalid) EXPECT_EQ(DosDateTimeToDateTime(v), std::nullopt) << v;
    EXPECT_NE(DosDateTimeToDateTime((20 << 9 | 2 << 5 | 29) << 16), std::nullopt);  // 2000 is leap
}

}  // namespace
}  // namespace orinthe::platform
