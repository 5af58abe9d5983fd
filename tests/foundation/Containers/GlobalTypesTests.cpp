/*
 * Tests small shared helpers: an exception type, a sorted list of distinct numbers, a string
 * buffer for repeated appends and a stopwatch. The buffer tests follow its capacity as well as its
 * text, because the growth rule is part of what is checked. The stopwatch runs on a manual clock,
 * so its times are exact and no test has to wait. One test uses the application log, which it sets
 * up and frees itself.
 */
#include "foundation/Containers/GlobalTypes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "foundation/Logs/AppLogs.h"
#include "platform/Clock.h"

namespace orinthe {

TEST(EInternalException, CarriesItsMessage) {
    try {
        throw EInternalException("Book out of range");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Book out of range");
    }
}

namespace {

std::vector<int32_t> Numbers(const TNumberList& list) {
    return {list.begin(), list.end()};
}

TEST(TNumberList, KeepsDistinctNumbersAscending) {
    TNumberList list;
    // The second 5 is dropped and the rest are sorted, negative numbers included.
    for (int32_t n : {5, 3, 5, 9, -7, 0}) list.Add(n);
    EXPECT_EQ(Numbers(list), std::vector<int32_t>({-7, 0, 3, 5, 9}));
    EXPECT_TRUE(list.Contains(-7));
    EXPECT_FALSE(list.Contains(4));
    // Removing a number that is not in the list changes nothing.
    list.Remove(4);
    list.Remove(0);
    EXPECT_EQ(Numbers(list), std::vector<int32_t>({-7, 3, 5, 9}));
    EXPECT_EQ(list.Items(1), 3);
    EXPECT_EQ(list.Count(), 4);
}

TEST(TNumberList, FindGivesPositionOrInsertionPlace) {
    TNumberList list;
    for (int32_t n : {5, 3, 9}) list.Add(n);
    struct Case {
        int32_t n;
        bool found;
        int32_t index;
    };
    const Case cases[] = {{4, false, 1}, {10, false, 3}, {2, false, 0},        {3, true, 0},
                          {5, true, 1},  {9, true, 2},   {INT32_MIN, false, 0}};
    for (const Case& c : cases) {
        // Starting from -99 shows that Find writes the index in both cases. With 3, 5, 9 stored, 4
        // belongs at 1 and 10 at 3, the end of the list.
        int32_t index = -99;
        EXPECT_EQ(list.Find(c.n, index), c.found) << c.n;
        EXPECT_EQ(index, c.index) << c.n;
    }
    int32_t index = -99;
    EXPECT_FALSE(TNumberList().Find(1, index));
    EXPECT_EQ(index, 0);
}

TEST(TNumberList, ItemsOutOfRangeRaises) {
    TNumberList list;
    list.Add(1);
    // With one number stored, index 1 is the first one past the end.
    EXPECT_THROW(list.Items(1), std::out_of_range);
    EXPECT_THROW(list.Items(-1), std::out_of_range);
}

TEST(TFastAppendString, GrowsByTheMarginRule) {
    TFastAppendString s(0);
    EXPECT_EQ(s.Capacity(), 0u);
    const std::string a(100, 'a');
    s.AppendStr(a);
    // Growing leaves a margin beyond the needed length: 512 here for 100, then 1024 for 5000, and
    // a quarter for 20000, which gives 25000.
    EXPECT_EQ(s.Capacity(), 612u);
    s.AppendStr(std::string(512, 'b'));  // 612: fits exactly
    EXPECT_EQ(s.Capacity(), 612u);
    s.AppendStr(std::string(5000 - 612, 'c'));
    EXPECT_EQ(s.Capacity(), 6024u);
    s.AppendStr(std::string(20000 - 5000, 'd'));
    EXPECT_EQ(s.Capacity(), 25000u);
    EXPECT_EQ(s.Used(), 20000u);
    const std::string value = s.GetValue();
    EXPECT_EQ(value, a + std::string(512, 'b') + std::string(4388, 'c') + std::string(15000, 'd'));
    // GetValue trims the capacity from 25000 to the 20000 characters in use.
    EXPECT_EQ(s.Capacity(), 20000u);
}

TEST(TFastAppendString, AppendReturnsEndAndGoesOnAfterGetValue) {
    TFastAppendString s(16);
    EXPECT_EQ(s.Capacity(), 16u);
    const std::string text = "<p>Hello</p>";
    const char* end = text.data() + 3;
    // The end pointer is exclusive, so three characters are copied. The returned pointer serves as
    // the start of the next piece.
    EXPECT_EQ(s.Append(text.data(), end), end);
    EXPECT_EQ(s.GetValue(), "<p>");
    EXPECT_EQ(s.Capacity(), 3u);
    s.Append(end, text.data() + text.size());
    s.AppendStr("");
    // GetValue does not empty the buffer: later text follows what was already there, and the full
    // string comes back.
    EXPECT_EQ(s.GetValue(), text);
    // A negative starting size is accepted and gives an empty string.
    EXPECT_EQ(TFastAppendString(-5).GetValue(), "");
}

TEST(TFastAppendString, ReversedPointersOnlyLog) {
    InitAppLog();
    TFastAppendString s;
    s.AppendStr("abc");
    const std::string text = "0123456789";
    const char* start = text.data() + 7;
    const char* end = text.data() + 2;
    // Start lies five characters after end. The call adds nothing to the buffer, writes a log line
    // and still returns end.
    EXPECT_EQ(s.Append(start, end), end);
    EXPECT_EQ(s.GetValue(), "abc");
    const std::vector<std::string> log = GetAppLog();
    // Freed before the assertion, because a failing ASSERT leaves the test at once and would skip
    // this.
    FreeAppLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().rfind("Append(): Start > End: ", 0), 0u) << log.back();
}

TEST(TStopWatch, ReportsSecondsWithThreeDecimals) {
    platform::TManualClock clock;
    // The manual clock must be in place before the watch is created, since the watch starts timing
    // on construction.
    platform::TScopedClock scoped(clock);
    TStopWatch watch;
    clock.Advance(std::chrono::milliseconds(500));
    EXPECT_EQ(watch.Stop(), "0.500 sec.");
    clock.Advance(std::chrono::microseconds(12345678));
    // Time adds up from the start: 0.5 plus 12.345678 is 12.845678 seconds, rounded to 12.846.
    EXPECT_EQ(watch.Stop(), "12.846 sec.");  // Stop does not restart
    watch.Start();
    EXPECT_EQ(watch.Stop(), "0.000 sec.");
    clock.Advance(std::chrono::nanoseconds(1600000));
    // 1.6 milliseconds rounds up to 0.002; cutting off the digits would give 0.001.
    EXPECT_EQ(watch.Stop(), "0.002 sec.");
}

}  // namespace
}  // namespace orinthe
