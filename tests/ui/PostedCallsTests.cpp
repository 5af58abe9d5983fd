// Posted calls that wait for the writes under way (quit holds): they run once the last hold is
// gone, at once without one, and never for a receiver that is gone.
#include "ui/PostedCalls.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>

#include <memory>
#include <vector>

namespace orinthe {
namespace {

TEST(PostedCallsTest, ACallWaitsForTheWritesUnderWay) {
    QObject receiver;
    std::vector<int> ran;
    PostWhenReleased(&receiver, "now", [&] { ran.push_back(1); });
    QTest::qWait(20);
    EXPECT_EQ(ran, std::vector<int>{1});

    auto hold = std::make_unique<TQuitHold>();
    PostWhenReleased(&receiver, "later", [&] { ran.push_back(2); });
    auto gone = std::make_unique<QObject>();
    PostWhenReleased(gone.get(), "gone", [&] { ran.push_back(3); });
    gone.reset();
    QTest::qWait(20);
    EXPECT_EQ(ran, std::vector<int>{1});
    hold.reset();
    QTest::qWait(20);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace orinthe
