/*
 * Checks the colour arithmetic behind the toolbars: conversion between RGB and hue, luminance and
 * saturation on a scale of 0 to 240, and the tints and button colours built on it. Shifted colours
 * are mostly judged by converting them back and reading the luminance, with a small tolerance
 * because each conversion rounds to whole numbers.
 */
#include "shell/Toolbars/Core/ToolbarColours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace orinthe {
namespace {

bool InByteRange(TRgb c) {
    return c.R >= 0 && c.R <= 255 && c.G >= 0 && c.G <= 255 && c.B >= 0 && c.B <= 255;
}

// The scale has 241 luminance steps for 256 greys, so some greys must share one. Both 127 and 128
// give 120, and 120 converts back to 127; 128 is therefore only held to within 1.
TEST(ToolbarColours, HlsOnTheScaleOf240) {
    struct Case {
        TRgb rgb;
        THls hls;
        bool back;  // the conversion back gives the colour again
    } cases[] = {
        {{255, 255, 255}, {160, 240, 0}, true}, {{0, 0, 0}, {160, 0, 0}, true},
        {{127, 127, 127}, {160, 120, 0}, true}, {{128, 128, 128}, {160, 120, 0}, false},
        {{255, 0, 0}, {0, 120, 240}, true},     {{0, 255, 0}, {80, 120, 240}, true},
        {{0, 0, 255}, {160, 120, 240}, true},   {{166, 202, 240}, {141, 191, 171}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RgbToHls(c.rgb), c.hls) << c.rgb.R << "," << c.rgb.G << "," << c.rgb.B;
        if (c.back)
            EXPECT_EQ(HlsToRgb(c.hls), c.rgb) << c.rgb.R << "," << c.rgb.G << "," << c.rgb.B;
        else
            EXPECT_LE(std::abs(HlsToRgb(c.hls).G - c.rgb.G), 1);
    }
}

TEST(ToolbarColours, LuminanceAboveTheScaleGivesNearWhiteNeverAWrappedColour) {
    const TRgb workspace{128, 128, 160};
    const TRgb tint = WorkspaceTint(workspace, 220);
    EXPECT_NEAR(RgbToHls(tint).L, 220, 1);
    // A hover over the tint reaches 250, the light edge 280 (held at 255).
    for (int32_t delta : {20, 30, 60}) {
        const TRgb shifted = ShiftLuminance(tint, delta);
        EXPECT_TRUE(InByteRange(shifted)) << delta;
        EXPECT_GE(std::min({shifted.R, shifted.G, shifted.B}), 235) << delta;
    }
    // From 240 upwards the result must stay near white whatever the hue and saturation.
    for (int32_t l : {240, 241, 250, 255, 300}) {
        const TRgb c = HlsToRgb({40, l, 90});
        EXPECT_TRUE(InByteRange(c)) << l;
        EXPECT_GE(std::min({c.R, c.G, c.B}), 250) << l;
    }
    EXPECT_EQ(WorkspaceTint(workspace, 240), kPureWhite);
    EXPECT_EQ(ShiftLuminance(kPureWhite, 30), kPureWhite);
    // A grey of 10 has a luminance of about 9, so taking off 60 must stop at black.
    EXPECT_EQ(ShiftLuminance({10, 10, 10}, -60), (TRgb{0, 0, 0}));
}

TEST(ToolbarColours, ButtonColoursOnWhiteAndOnATint) {
    const TRgb infoBack{255, 255, 225};
    const TButtonColours white = ImageButtonColours(kPureWhite, infoBack);
    EXPECT_EQ(white.Hot, ShiftLuminance(kSkyBlue, 30));
    EXPECT_EQ(white.Hot, (TRgb{220, 234, 250}));
    EXPECT_EQ(white.HotDown, infoBack);
    EXPECT_EQ(white.Light, kPureWhite);
    EXPECT_EQ(RgbToHls(white.Shadow).L, 180);

    // Measured from the tint's 200: Hot is 30 lighter, HotDown 20 lighter and Shadow 60 darker.
    // Light goes past the top of the scale, so it reads back as about 240, the luminance of white.
    const TRgb tint = WorkspaceTint({128, 128, 160}, 200);
    const TButtonColours tinted = ImageButtonColours(tint, infoBack);
    EXPECT_NEAR(RgbToHls(tinted.Hot).L, 230, 2);
    EXPECT_NEAR(RgbToHls(tinted.HotDown).L, 220, 2);
    EXPECT_NEAR(RgbToHls(tinted.Shadow).L, 140, 2);
    EXPECT_NEAR(RgbToHls(tinted.Light).L, 240, 2);
}

}  // namespace
}  // namespace orinthe
