/*
 * Pins the exact anchor names and HTML tags built from numbers; an occurrence joins its two
 * numbers with x, as in 12x3.
 */
#include "foundation/Books/MorvaAnchors.h"

#include <gtest/gtest.h>

namespace orinthe {

TEST(MorvaAnchors, UnitAnchor) {
    EXPECT_EQ(MatchAnchorID(0), "fs0");
    EXPECT_EQ(MatchAnchorID(31102), "fs31102");
    EXPECT_EQ(MatchAnchorTag(17), "<a name=\"fssm\" id=\"fs17\"></a>");
}

TEST(MorvaAnchors, OccurrenceAnchor) {
    EXPECT_EQ(OccurrenceAnchorName(12, 3), "12x3");
    EXPECT_EQ(OccurrenceAnchorTag(99999, 999), "<a id=fssa name=99999x999></a>");
}

}  // namespace orinthe
