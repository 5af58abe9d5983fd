#include "reading/Links/Core/StrongsMappings.h"

#include <gtest/gtest.h>

#include <set>

namespace orinthe {
namespace {

TEST(StrongsMap, KeepsOnlyPairsOfInstalledBooksAndTheLastValidDefault) {
    const std::set<TBookID> library = {{1, 2}, {1, 3}, {7, 12}, {7, 13}};
    TStrongsMap map;
    map.Load(
        "; which dictionary answers for which Bible\n"
        "\n"
        "1-2 = 7-12\r\n"
        "this line has no equals sign\n"
        "1:3=7:13\n"
        "9-9=7-12\n"  // an absent book on the left
        "1-2=9-9\n"   // and on the right
        "x-2=7-12\n"  // not an identifier
        "1-2=7-\n"    // half of one
        "* = 7-12\n"
        "* = 7-13\n"
        "* = 9-9\n"        // a later default that is not installed replaces nothing
        "1 - 3 = 7 - 12",  // the last line has no line break
        [&](const TBookID& id) { return library.count(id) > 0; });
    const std::vector<TStrongsMap::TPair> pairs = {
        {{1, 2}, {7, 12}}, {{1, 3}, {7, 13}}, {{1, 3}, {7, 12}}};
    EXPECT_EQ(map.Pairs(), pairs);
    ASSERT_TRUE(map.Default());
    EXPECT_EQ(*map.Default(), (TBookID{7, 13}));
}

TEST(StrongsMap, AnEmptyTextGivesNoDefault) {
    TStrongsMap map;
    map.Load("", [](const TBookID&) { return true; });
    EXPECT_TRUE(map.Pairs().empty());
    EXPECT_FALSE(map.Default());
}

}  // namespace
}  // namespace orinthe
