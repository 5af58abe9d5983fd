/*
 * Checks that CallViewMaker runs a maker on a layer that exists, and for a null layer returns null
 * and logs the view's name as not available.
 */
#include "shell/Content/Core/ViewMakers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/Logs/AppLogs.h"

namespace orinthe {
namespace {

struct TTopicLayer {
    int Made = 0;
    int* Make(const std::string& topic) {
        Made = static_cast<int>(topic.size());
        return &Made;
    }
};

TEST(ViewMakers, AMissingLayerLogsAndOpensNothing) {
    InitAppLog();
    const auto make = [](TTopicLayer& layer) { return layer.Make("grace"); };
    TTopicLayer* none = nullptr;
    EXPECT_EQ(CallViewMaker(none, "topic search view", make), nullptr);
    // A copy of the log, so its size can be compared after the second call.
    const auto log = GetAppLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "topic search view (not available)"), log.end());

    TTopicLayer layer;
    // The maker's own pointer comes back unchanged, and Made holds 5, the length of "grace".
    EXPECT_EQ(CallViewMaker(&layer, "topic search view", make), &layer.Made);
    EXPECT_EQ(layer.Made, 5);
    EXPECT_EQ(GetAppLog().size(), log.size()) << "a layer that is there writes no line";
    FreeAppLog();
}

}  // namespace
}  // namespace orinthe
