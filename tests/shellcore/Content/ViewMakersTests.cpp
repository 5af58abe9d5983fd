#include "shell/Content/Core/ViewMakers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/Logs/AppLogs.h"

namespace orinthe {
namespace {

TEST(ViewMakers, AnEmptySlotLogsAndOpensNothing) {
    InitAppLog();
    TViewMaker<int*(const std::string&)> maker("topic search view");
    EXPECT_FALSE(maker.Available());
    EXPECT_EQ(maker("grace"), nullptr);
    const auto log = GetAppLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "topic search view (not available)"), log.end());

    int made = 0;
    maker.Provide([&](const std::string& topic) {
        made = static_cast<int>(topic.size());
        return &made;
    });
    EXPECT_EQ(maker("grace"), &made);
    EXPECT_EQ(made, 5);
    maker.Provide(nullptr);
    EXPECT_EQ(maker("x"), nullptr);
    FreeAppLog();
}

}  // namespace
}  // namespace orinthe
