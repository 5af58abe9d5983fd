#include "engine/Index/IDXUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

using TRecords = std::vector<std::pair<int32_t, uint16_t>>;

TOccurrenceList MakeList(TBookID book, const TRecords& records) {
    TOccurrenceList list(book);
    for (auto [position, word] : records) list.AddOccurrence(position, word, kOccHit);
    return list;
}

TRecords Read(std::string_view text) {
    TOccurrenceList list;
    TextToOccurrenceList(text, list);
    TRecords records;
    for (const TOccurrence& occ : list) {
        EXPECT_EQ(occ.Kind, kOccHit);
        EXPECT_EQ(occ.Index, 0);
        records.emplace_back(occ.Position, occ.Word);
    }
    return records;
}

TEST(IDXUtils, OneHitWithTwoWords) {
    TOccurrenceList list = MakeList({1, 2}, {{100, 3}, {100, 7}});
    std::vector<THitOccurrences> hits{{{1, 2}, 5, &list}};
    int32_t index = 0;
    EXPECT_EQ(OccurrenceListsToText(hits, index), "2Bk11ADAH");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Read("2Bk11ADAH"), (TRecords{{100, 3}, {100, 7}}));
}

TEST(IDXUtils, RunOfHitsInOneSectionAndBook) {
    TOccurrenceList a = MakeList({1, 2}, {{10, 1}});
    TOccurrenceList b = MakeList({1, 2}, {{20, 0}, {20, 4}});
    TOccurrenceList c = MakeList({1, 2}, {{4000, 300}});
    TOccurrenceList d = MakeList({1, 3}, {{30, 2}});
    TOccurrenceList e = MakeList({1, 2}, {{40, 2}});
    // a and b share section 1; c is section 2; d another book; e section 1 again, but not a
    // neighbour of a and b.
    std::vector<THitOccurrences> hits{
        {{1, 2}, 1, &a}, {{1, 2}, 1, &b}, {{1, 2}, 2, &c}, {{1, 3}, 2, &d}, {{1, 2}, 1, &e}};

    int32_t index = 1;  // from the middle of the run
    std::string text = OccurrenceListsToText(hits, index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(Read(text), (TRecords{{10, 1}, {20, 0}, {20, 4}}));

    text = OccurrenceListsToText(hits, index);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(text, "2$g12AEs");  // 4000 in two digits; steps of one digit, words of two
    EXPECT_EQ(Read(text), (TRecords{{4000, 300}}));

    index = 4;
    EXPECT_EQ(Read(OccurrenceListsToText(hits, index)), (TRecords{{40, 2}}));
    EXPECT_EQ(index, 5);
}

TEST(IDXUtils, HitsOutOfOrderStillReadBackRight) {
    // Each step is coded in d unsigned digits, so records are written in ascending order.
    TOccurrenceList later = MakeList({1, 2}, {{900, 1}});
    TOccurrenceList earlier = MakeList({1, 2}, {{100, 0}, {900, 1}});
    std::vector<THitOccurrences> hits{{{1, 2}, 1, &later}, {{1, 2}, 1, &earlier}};
    int32_t index = 0;
    EXPECT_EQ(Read(OccurrenceListsToText(hits, index)), (TRecords{{100, 0}, {900, 1}}));
}

TEST(IDXUtils, LargeValuesRoundTrip) {
    TOccurrenceList list = MakeList({1, 2}, {{0, 0}, {INT32_MAX - 5, 65535}, {INT32_MAX, 1}});
    std::vector<THitOccurrences> hits{{{1, 2}, 1, &list}};
    int32_t index = 0;
    std::string text = OccurrenceListsToText(hits, index);
    EXPECT_EQ(Read(text), (TRecords{{0, 0}, {INT32_MAX - 5, 65535}, {INT32_MAX, 1}}));
}

TEST(IDXUtils, EmptyRunAndBadIndex) {
    TOccurrenceList empty({1, 2});
    std::vector<THitOccurrences> hits{{{1, 2}, 1, &empty}};
    int32_t index = 0;
    EXPECT_EQ(OccurrenceListsToText(hits, index), "");
    EXPECT_EQ(index, 1);
    EXPECT_THROW(OccurrenceListsToText(hits, index), EInternalException);
    index = -1;
    EXPECT_THROW(OccurrenceListsToText(hits, index), EInternalException);
    std::vector<THitOccurrences> none{{{1, 2}, 1, nullptr}};
    index = 0;
    EXPECT_THROW(OccurrenceListsToText(none, index), EInternalException);
}

TEST(IDXUtils, DamagedTextsAddNothing) {
    const char* damaged[] = {
        "0A11",          // D = 0
        "7AAAAAAA11",    // D = 7
        "x",             // not a digit
        "2B",            // P cut short
        "2Bk",           // d and w missing
        "2Bk1",          // w missing
        "2Bk00AA",       // d = w = 0 would never end
        "2Bk11ADA",      // the last record is cut short
        "2Bk23AAAA",     // a record of 5 characters cut to 4
        "6//////11AA",   // P above 2^31 - 1
        "6B/////21//A",  // position steps beyond 2^31 - 1
        "1A13A///",      // word number 262143
    };
    for (const char* text : damaged) {
        TOccurrenceList list;
        list.AddOccurrence(7, 1, kOccHit);
        EXPECT_THROW(TextToOccurrenceList(text, list), EInternalException) << text;
        EXPECT_EQ(list.GetCount(), 1) << text;
    }
    EXPECT_EQ(Read(""), TRecords{});
    // Digits outside the alphabet count 0.
    EXPECT_EQ(Read("2B#11A#"), (TRecords{{64, 0}}));
}

}  // namespace
}  // namespace orinthe
