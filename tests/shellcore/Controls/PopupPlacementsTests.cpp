/*
 * Runs PlacePopupBelow over a table of anchors, popup sizes and free screen areas, to check that
 * the popup goes under its anchor and is held inside the area, whether or not that area starts at
 * 0,0.
 */
#include "shell/Controls/Core/PopupPlacements.h"

#include <gtest/gtest.h>

namespace orinthe {
namespace {

TEST(PopupPlacement, StaysInsideTheAnchorsScreenByItsEdges) {
    struct Case {
        const char* name;
        TRect anchor;
        int32_t w, h;
        TRect available;
        int32_t dx, dy;
        TPopupPoint expected;
    };
    const TRect primary{0, 0, 1920, 1080};
    const TRect right{1920, 0, 3840, 1080};      // right of the primary
    const TRect below{0, 1080, 1920, 2160};      // below it
    // The area is 1048 high, so a popup of 1060 cannot fit: its bottom edge would ask for y = 1080
    // - 1060 = 20, and the top edge then holds it at 32.
    const TRect topPanel{1920, 32, 3840, 1080};  // a panel at the top
    const TRect leftPanel{1984, 0, 3840, 1080};  // a panel at the left
    // At the bottom edge the popup is pushed up, not flipped above the anchor: 1020 + 200 passes
    // 1080, so y becomes 1080 - 200 = 880. The left edge wins over the right one: a width of 2500
    // would start at 1920 - 2500 = -580 and is held at 0.
    const Case cases[] = {
        {"plain", {100, 100, 300, 120}, 450, 200, primary, 0, 0, {100, 120}},
        {"offsets", {100, 100, 300, 120}, 450, 200, primary, -2, 1, {98, 121}},
        {"left edge", {0, 100, 200, 120}, 450, 200, primary, -2, 1, {0, 121}},
        {"right edge", {1800, 100, 1900, 120}, 450, 200, primary, 0, 0, {1470, 120}},
        {"bottom edge", {100, 1000, 300, 1020}, 450, 200, primary, 0, 0, {100, 880}},
        {"second screen", {2000, 100, 2200, 120}, 450, 200, right, 0, 0, {2000, 120}},
        {"second screen right edge", {3700, 100, 3800, 120}, 450, 200, right, 0, 0, {3390, 120}},
        {"second screen bottom", {2000, 1000, 2200, 1020}, 450, 200, right, 0, 0, {2000, 880}},
        {"screen below", {100, 2000, 300, 2020}, 450, 200, below, 0, 0, {100, 1960}},
        {"screen below, top", {100, 1080, 300, 1100}, 450, 200, below, 0, 0, {100, 1100}},
        {"panel at the top", {2000, 0, 2200, 20}, 450, 1060, topPanel, 0, 0, {2000, 32}},
        {"panel at the left", {1950, 100, 2100, 120}, 450, 200, leftPanel, -2, 1, {1984, 121}},
        {"wider than the screen", {100, 100, 300, 120}, 2500, 200, primary, 0, 0, {0, 120}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlacePopupBelow(c.anchor, c.w, c.h, c.available, c.dx, c.dy), c.expected)
            << c.name;
}

}  // namespace
}  // namespace orinthe
