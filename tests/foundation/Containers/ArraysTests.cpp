/*
 * Exercises an array of fixed-size items, both through the typed TRecordArray and through the raw
 * TBaseArray. Add finds a place with the compare function and applies the duplicate rule, while
 * Append and Insert put items where the caller says. Keys and Records turn an array into plain
 * vectors for comparison, and ExpectArrayError checks the exact error text. Later tests cover what
 * happens to items when the block grows, when items are released and when the array is moved.
 */
#include "foundation/Containers/Arrays.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

// Key takes part in comparisons and Tag does not, so Tag tells apart records that the array
// considers equal.
struct TKeyed {
    int32_t Key;
    int32_t Tag;
};

int CompareKeys(const TKeyed& a, const TKeyed& b) {
    return CompareIntegers(&a.Key, &b.Key);
}

std::vector<int32_t> Keys(const TRecordArray<TKeyed>& a) {
    std::vector<int32_t> keys;
    for (const TKeyed& r : a) keys.push_back(r.Key);
    return keys;
}

std::vector<std::pair<int32_t, int32_t>> Records(const TRecordArray<TKeyed>& a) {
    std::vector<std::pair<int32_t, int32_t>> records;
    for (const TKeyed& r : a) records.emplace_back(r.Key, r.Tag);
    return records;
}

// Other exception types are not caught here and fail the test by leaving it. A missing exception
// is recorded as a failure, and the calling test goes on.
void ExpectArrayError(const std::function<void()>& f, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no EArrayError, expected \"" << message << "\"";
    } catch (const EArrayError& e) {
        EXPECT_EQ(e.what(), message);
    }
}

// The extreme values rule out comparing by subtraction: INT32_MIN minus 7 does not fit in 32 bits.
TEST(CompareIntegers, ComparesLeadingSignedIntegers) {
    const int32_t values[] = {-5, 0, 7, INT32_MIN, INT32_MAX};
    for (int32_t a : values) {
        for (int32_t b : values) {
            EXPECT_EQ(CompareIntegers(&a, &b), a < b ? -1 : (a > b ? 1 : 0)) << a << " " << b;
        }
    }
}

// The step depends on the present capacity. The cases up to 8 add 4, those from 9 to 65 add 16,
// and 100 adds a quarter of itself, 25. At 65 a quarter is also 16, so the steps join smoothly
// there.
TEST(TBaseArray, GrowStepsByCapacity) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 4},   {4, 8},   {8, 12},   {9, 25},
                                                 {64, 80}, {65, 81}, {100, 125}};
    for (auto [from, to] : cases) {
        TBaseArray a(from, 4);
        a.Grow();
        EXPECT_EQ(a.Capacity(), to) << from;
    }
}

// Add returns false for an equal item and leaves the stored one in place, which the unchanged Tag
// of 0 shows. Middle and last items are tried separately because the accepting mode below treats
// them differently.
TEST(TBaseArray, AddPlacesByCompareAndIgnoresDuplicates) {
    TRecordArray<TKeyed> a(0, CompareKeys);
    EXPECT_TRUE(a.Add({3, 0}));
    EXPECT_TRUE(a.Add({1, 0}));
    EXPECT_TRUE(a.Add({2, 0}));
    EXPECT_EQ(Keys(a), std::vector<int32_t>({1, 2, 3}));
    EXPECT_FALSE(a.Add({2, 1}));  // equal to a middle item
    EXPECT_FALSE(a.Add({3, 1}));  // equal to the last item
    EXPECT_EQ(Records(a), (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 0}, {3, 0}}));
}

TEST(TBaseArray, AddRaisesOnDuplicatesInErrorMode) {
    TRecordArray<TKeyed> a(0, CompareKeys, TDuplicates::dupError);
    for (int32_t k : {3, 1, 2}) a.Add({k, 0});
    ExpectArrayError([&] { a.Add({2, 1}); }, "Duplicate item in array");
    ExpectArrayError([&] { a.Add({3, 1}); }, "Duplicate item in array");
    // A refused Add must raise before it changes the array, so three items remain.
    EXPECT_EQ(a.Count(), 3);
}

// The place of an accepted duplicate depends on which item it equals. With keys 1, 2, 3 present,
// {2, 1} goes in front of {2, 0} and {2, 2} then goes in front of both, but {3, 1} follows {3, 0}
// because it equals the last item.
TEST(TBaseArray, AddAcceptingDuplicatesPutsNewBeforeFoundOrAtEnd) {
    TRecordArray<TKeyed> a(0, CompareKeys, TDuplicates::dupAccept);
    for (int32_t k : {3, 1, 2}) a.Add({k, 0});
    EXPECT_TRUE(a.Add({2, 1}));  // found by the search: before the present one
    EXPECT_TRUE(a.Add({3, 1}));  // equal to the last: at the end
    EXPECT_TRUE(a.Add({2, 2}));
    EXPECT_EQ(Records(a), (std::vector<std::pair<int32_t, int32_t>>{
                              {1, 0}, {2, 2}, {2, 1}, {2, 0}, {3, 0}, {3, 1}}));
    int32_t index = -1;
    EXPECT_TRUE(a.Find({2, 9}, index));
    EXPECT_EQ(index, 1);  // the first of the equal items
    EXPECT_TRUE(a.Find({3, 9}, index));
    EXPECT_EQ(index, 4);
}

// When the key is absent, index receives the place that keeps the order: 15 belongs at 1, between
// 10 and 20, and 45 at 4, which equals Count.
TEST(TBaseArray, FindGivesInsertionPlaceWhenAbsent) {
    TRecordArray<TKeyed> a(0, CompareKeys);
    for (int32_t k : {10, 20, 30, 40}) a.Add({k, 0});
    const std::pair<int32_t, int32_t> cases[] = {{5, 0}, {15, 1}, {35, 3}, {45, 4}};
    for (auto [key, place] : cases) {
        int32_t index = -1;
        EXPECT_FALSE(a.Find({key, 0}, index));
        EXPECT_EQ(index, place) << key;
    }
    int32_t index = -1;
    EXPECT_TRUE(a.Find({30, 0}, index));
    EXPECT_EQ(index, 2);
}

// Append keeps arrival order, here 5 then 1, and so could break the order of an array marked as
// sorted.
TEST(TBaseArray, AppendIsRefusedOnSortedArray) {
    TRecordArray<TKeyed> a(0, CompareKeys);
    a.Append({5, 0});
    a.Append({1, 0});
    EXPECT_EQ(Keys(a), std::vector<int32_t>({5, 1}));
    a.SetSorted(true);
    ExpectArrayError([&] { a.Append({7, 0}); }, "Appending on a sorted array");
}

TEST(TBaseArray, IndexOfSearchesLinearlyUnlessSorted) {
    TRecordArray<TKeyed> a(0, CompareKeys);
    a.Append({5, 0});
    a.Append({7, 0});
    a.Append({6, 0});
    EXPECT_EQ(a.IndexOf({7, 0}), 1);
    EXPECT_EQ(a.IndexOf({6, 0}), 2);
    EXPECT_EQ(a.IndexOf({9, 0}), -1);
    TRecordArray<TKeyed> sorted(0, CompareKeys);
    // Add has put the keys in the order 5, 6, 7, so 7 is now at 2, where the appended array had it
    // at 1.
    for (int32_t k : {5, 7, 6}) sorted.Add({k, 0});
    sorted.SetSorted(true);
    EXPECT_EQ(sorted.IndexOf({7, 0}), 2);
    EXPECT_EQ(sorted.IndexOf({9, 0}), -1);
}

TEST(TBaseArray, IndexErrorsNameTheIndex) {
    TRecordArray<TKeyed> a(0, CompareKeys);
    for (int32_t k : {1, 2, 3}) a.Add({k, 0});
    ExpectArrayError([&] { a.SetCount(-1); }, "Array index out of range : -1");
    // One above MaxItems is 134217728, so the largest permitted count is 134217727.
    ExpectArrayError([&] { a.SetCount(TBaseArray::MaxItems + 1); },
                     "Array index out of range : 134217728");
    // The capacity may not fall below the three items held.
    ExpectArrayError([&] { a.SetCapacity(2); }, "Array index out of range : 2");
    // Place 4 would leave a gap after three items.
    ExpectArrayError([&] { a.Insert(4, TKeyed{9, 0}); }, "Array index out of range : 4");
    ExpectArrayError([&] { a.Insert(-1, TKeyed{9, 0}); }, "Array index out of range : -1");
    ExpectArrayError([&] { a.Delete(-1); }, "Array index out of range : -1");
    ExpectArrayError([&] { a.ItemAddress(4); }, "Array index out of range : 4");
    ExpectArrayError([&] { a.Items(3); }, "Array index out of range : 3");
    EXPECT_EQ(a.ItemAddress(3), a.end());  // just past the last item
    // None of the refused calls above may have changed the items.
    EXPECT_EQ(Keys(a), std::vector<int32_t>({1, 2, 3}));
}

TEST(TBaseArray, DeleteAtCountRaisesIndexError) {
    TRecordArray<TKeyed> a(0, CompareKeys);
    for (int32_t k : {1, 2, 3}) a.Add({k, 0});
    // Count is a legal argument for ItemAddress but not for Delete, since no item is there.
    ExpectArrayError([&] { a.Delete(3); }, "Array index out of range : 3");
    EXPECT_EQ(Keys(a), std::vector<int32_t>({1, 2, 3}));
    a.Delete(1);
    EXPECT_EQ(Keys(a), std::vector<int32_t>({1, 3}));
    a.Delete(1);
    a.Delete(0);
    EXPECT_EQ(a.Count(), 0);
    ExpectArrayError([&] { a.Delete(0); }, "Array index out of range : 0");
}

TEST(TBaseArray, SetCountZeroFillsAndGrowsCapacity) {
    TRecordArray<TKeyed> a(2, CompareKeys);
    a.Append({7, 7});
    a.SetCount(5);
    // SetCount raises the capacity to exactly the count asked for, without spare room. Lowering
    // the count later keeps that capacity, and Clear gives it up.
    EXPECT_EQ(a.Capacity(), 5);
    EXPECT_EQ(Records(a),
              (std::vector<std::pair<int32_t, int32_t>>{{7, 7}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    a.SetCount(1);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a.Capacity(), 5);
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 0);
}

TEST(TBaseArray, InsertGrowsAndKeepsItemsIntact) {
    TRecordArray<int32_t> a;
    a.SetCompare(CompareIntegers);
    // Inserting near the middle moves about half of the items each time, so shifting and growing
    // are both tested. The vector below repeats the same inserts as a reference.
    for (int32_t i = 0; i < 100; ++i) a.Insert(i / 2, i);
    EXPECT_GE(a.Capacity(), 100);
    std::vector<int32_t> got(a.begin(), a.end());
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < 100; ++i) expected.insert(expected.begin() + i / 2, i);
    EXPECT_EQ(got, expected);
}

TEST(TBaseArray, InsertOfOwnItemSurvivesGrowth) {
    TRecordArray<int32_t> a(4);
    for (int32_t i = 1; i <= 4; ++i) a.Append(i);
    // The array must be full here, or the insert would not grow the block and the test would miss
    // its point.
    ASSERT_EQ(a.Count(), a.Capacity());
    a.Insert(0, a.Items(3));  // the reference points into the block that growing replaces
    EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()), std::vector<int32_t>({4, 1, 2, 3, 4}));
}

// The error names index 2, the place the third item would have taken, and the two stored items and
// the capacity stay as they were.
TEST(TBaseArray, FullArrayWithoutAutoGrowRefusesInsert) {
    TRecordArray<int32_t> a(2);
    a.SetAutoGrow(false);
    a.Append(1);
    a.Append(2);
    ExpectArrayError([&] { a.Append(3); }, "Array index out of range : 2");
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(a.Capacity(), 2);
}

TEST(TBaseArray, AddWithoutCompareFunctionRaises) {
    TRecordArray<int32_t> a;
    a.Add(1);  // an empty array compares nothing
    EXPECT_THROW(a.Add(2), EInternalException);
    EXPECT_THROW(a.IndexOf(1), EInternalException);
}

// An item is nine bytes, of which the compare function reads just the leading integer, so the item
// starting with 2 sorts before the one starting with 5. Checking the ninth byte shows that items
// are copied whole. An item size of zero is refused.
TEST(TBaseArray, RawItemsOfAnySize) {
    TBaseArray a(0, 9);
    a.SetCompare(CompareIntegers);
    const uint8_t item[9] = {5, 0, 0, 0, 1, 2, 3, 4, 9};
    const uint8_t other[9] = {2, 0, 0, 0, 0, 0, 0, 0, 8};
    EXPECT_TRUE(a.Add(item));
    EXPECT_TRUE(a.Add(other));
    EXPECT_EQ(static_cast<const uint8_t*>(a.ItemAddress(1))[8], 9);
    EXPECT_EQ(static_cast<const uint8_t*>(a.ItemAddress(0))[8], 8);
    EXPECT_THROW(TBaseArray(0, 0), EInternalException);
}

// Records that count what the array released.
class TReleasingArray : public TRecordArray<int32_t> {
  public:
    explicit TReleasingArray(std::vector<std::string>& log) : FLog(log) {}
    // Clear has to run here, because once this destructor has finished, virtual calls from the
    // base no longer reach this class's ReleaseItems.
    ~TReleasingArray() override { Clear(); }

  protected:
    // Reads the items through Items, which raises for an index at or beyond Count, so the array
    // must call this while the items are still in place and counted.
    void ReleaseItems(int32_t index, int32_t count) override {
        for (int32_t i = index; i < index + count; ++i) {
            FLog.push_back(std::to_string(Items(i)));
        }
    }

  private:
    std::vector<std::string>& FLog;
};

TEST(TBaseArray, ReleasesOnlyItemsThatGo) {
    std::vector<std::string> released;
    {
        TReleasingArray a(released);
        for (int32_t i = 1; i <= 4; ++i) a.Append(i * 10);
        a.Insert(1, 15);  // moves items; releases none of them
        a.Insert(5, 50);
        EXPECT_TRUE(released.empty());
        a.Delete(2);
        EXPECT_EQ(released, std::vector<std::string>({"20"}));
        EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()),
                  std::vector<int32_t>({10, 15, 30, 40, 50}));
    }
    // Leaving the scope releases the five remaining items in index order; 20 is not released a
    // second time.
    EXPECT_EQ(released, std::vector<std::string>({"20", "10", "15", "30", "40", "50"}));
}

TEST(TBaseArray, MovedArrayTakesItsItems) {
    TRecordArray<TKeyed> a(0, CompareKeys);
    for (int32_t k : {2, 1}) a.Add({k, 0});
    TRecordArray<TKeyed> b = std::move(a);
    EXPECT_EQ(Keys(b), std::vector<int32_t>({1, 2}));
    // The array moved from is left empty, and the new one has the compare function too, as the Add
    // below needs it to place 0 first.
    EXPECT_EQ(a.Count(), 0);
    EXPECT_TRUE(b.Add({0, 0}));
    std::vector<TRecordArray<TKeyed>> tables;
    tables.push_back(std::move(b));
    // A second element may make the vector reallocate and move the first table, whose items must
    // survive.
    tables.emplace_back(0, CompareKeys);
    EXPECT_EQ(Keys(tables[0]), std::vector<int32_t>({0, 1, 2}));
}

}  // namespace
}  // namespace orinthe
