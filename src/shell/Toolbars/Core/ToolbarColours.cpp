/*
 * Computes toolbar colours in integer arithmetic by converting RGB to hue, luminance and
 * saturation, changing the latter values and converting back. WorkspaceTint keeps just the hue of
 * its input, while ShiftLuminance keeps hue and saturation; ImageButtonColours builds on the
 * shift. Rounding in both directions means a round trip may not return exactly the same colour.
 */
#include "shell/Toolbars/Core/ToolbarColours.h"

#include <algorithm>

namespace orinthe {

namespace {

constexpr int32_t kRgbMax = 255;
constexpr int32_t kUndefinedHue = kHlsMax * 2 / 3;
constexpr int32_t kTintSaturation = 90;

// Gives one channel from its place on the hue circle: rising from n1 to n2 over 0 to 40, n2 up to
// 120, falling back until 160, then n1. The hue is wrapped once, so it may be at most one turn out
// of range; adding kHlsMax / 12 rounds the division by 40.
int32_t HueToRgb(int32_t n1, int32_t n2, int32_t hue) {
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2) return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

int32_t ClampChannel(int32_t value) {
    return std::clamp(value, 0, kRgbMax);
}

}  // namespace

THls RgbToHls(TRgb colour) {
    const int32_t r = colour.R, g = colour.G, b = colour.B;
    const int32_t maxc = std::max({r, g, b});
    const int32_t minc = std::min({r, g, b});
    THls hls;
    hls.L = ((maxc + minc) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    // A grey has no range to divide by, so it must leave before the hue steps below.
    if (maxc == minc) {
        hls.S = 0;
        hls.H = kUndefinedHue;
        return hls;
    }
    const int32_t range = maxc - minc;
    // Neither divisor can be 0 here: the channels differ, so their sum lies above 0 and below 510.
    // Sky blue {166, 202, 240} has L 191 and takes the second branch, giving S 171 and, further
    // down, H 141.
    if (hls.L <= kHlsMax / 2)
        hls.S = (range * kHlsMax + (maxc + minc) / 2) / (maxc + minc);
    else
        hls.S = (range * kHlsMax + (2 * kRgbMax - maxc - minc) / 2) / (2 * kRgbMax - maxc - minc);
    const int32_t rd = ((maxc - r) * (kHlsMax / 6) + range / 2) / range;
    const int32_t gd = ((maxc - g) * (kHlsMax / 6) + range / 2) / range;
    const int32_t bd = ((maxc - b) * (kHlsMax / 6) + range / 2) / range;
    if (r == maxc)
        hls.H = bd - gd;
    else if (g == maxc)
        hls.H = kHlsMax / 3 + rd - bd;
    else
        hls.H = kHlsMax * 2 / 3 + gd - rd;
    // Reds that lean to blue come out negative: {255, 0, 128} gives 20 - 40 = -20, which becomes
    // 220.
    if (hls.H < 0) hls.H += kHlsMax;
    if (hls.H > kHlsMax) hls.H -= kHlsMax;
    return hls;
}

TRgb HlsToRgb(THls colour) {
    const int32_t l = colour.L, s = colour.S;
    if (s == 0) {
        const int32_t v = ClampChannel(l * kRgbMax / kHlsMax);
        return {v, v, v};
    }
    const int32_t m2 = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax
                                        : l + s - (l * s + kHlsMax / 2) / kHlsMax;
    const int32_t m1 = 2 * l - m2;
    auto channel = [&](int32_t hue) {
        return ClampChannel((HueToRgb(m1, m2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax);
    };
    // Red and blue sit a third of the circle, 80, on either side of green. HueToRgb wraps what
    // falls outside 0 to 240.
    return {channel(colour.H + kHlsMax / 3), channel(colour.H), channel(colour.H - kHlsMax / 3)};
}

TRgb WorkspaceTint(TRgb workspace, int32_t luminance) {
    THls hls = RgbToHls(workspace);
    hls.L = luminance;
    // Because the saturation is set, even a grey workspace gets a tint: its hue of 160 with
    // luminance 220 gives {226, 226, 241}.
    hls.S = kTintSaturation;
    return HlsToRgb(hls);
}

TRgb ShiftLuminance(TRgb colour, int32_t delta) {
    THls hls = RgbToHls(colour);
    // The upper bound is 255 although the scale ends at 240; HlsToRgb clamps the channels. White,
    // at 240, stays white when raised by 60 and becomes {191, 191, 191} when lowered by 60.
    hls.L = std::clamp(hls.L + delta, 0, kRgbMax);
    return HlsToRgb(hls);
}

TButtonColours ImageButtonColours(TRgb colour, TRgb infoBack) {
    const bool white = colour == kPureWhite;
    TButtonColours colours;
    // White cannot get any lighter, so its hover colour is derived from sky blue, and its down
    // colour is the tooltip background.
    colours.Hot = ShiftLuminance(white ? kSkyBlue : colour, 30);
    colours.HotDown = white ? infoBack : ShiftLuminance(colour, 20);
    colours.Shadow = ShiftLuminance(colour, -60);
    colours.Light = ShiftLuminance(colour, 60);
    return colours;
}

}  // namespace orinthe
