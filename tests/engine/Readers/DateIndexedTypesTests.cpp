// The date text of dated books.
#include "engine/Readers/DateIndexedTypes.h"

#include <gtest/gtest.h>

namespace orinthe {
namespace {

TEST(DateText, MonthAbbreviationDayAndCaption) {
    EXPECT_EQ(DateText(1, 1, ""), "Jan 1");
    EXPECT_EQ(DateText(12, 31, "Evening"), "Dec 31 Evening");
    EXPECT_EQ(DateText(TDateEntryRef{nullptr, 2, 29, 1}, "Leap day"), "Feb 29 Leap day");
    // A damaged month still gives a text.
    EXPECT_EQ(DateText(13, 5, ""), "13 5");
    EXPECT_EQ(MonthAbbreviation(0), "0");
}

}  // namespace
}  // namespace orinthe
