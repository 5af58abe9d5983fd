// The colours of toolbars and image buttons, on the hue, luminance and saturation scale of 0 to
// 240 that the toolbar colours are defined in: the panel tint of the workspace colour, the
// luminance shift and the four colours of an image button.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>

namespace orinthe {

struct TRgb {
    int32_t R = 0;
    int32_t G = 0;
    int32_t B = 0;
    bool operator==(const TRgb&) const = default;
};

struct THls {
    int32_t H = 0;
    int32_t L = 0;
    int32_t S = 0;
    bool operator==(const THls&) const = default;
};

inline constexpr int32_t kHlsMax = 240;
inline constexpr TRgb kPureWhite{255, 255, 255};
inline constexpr TRgb kSkyBlue{166, 202, 240};

// Hue 0..239, luminance and saturation 0..240; a grey has hue 160 (the conventional "undefined").
THls RgbToHls(TRgb colour);
// Luminance and saturation may lie outside 0..240 (a raised luminance reaches 255): each channel
// of the result is clamped to 0..255, so an over-bright colour gives near-white, never a
// wrapped one.
TRgb HlsToRgb(THls colour);

// The workspace colour with luminance L and saturation 90.
TRgb WorkspaceTint(TRgb workspace, int32_t luminance);
// Luminance plus Delta, clamped to 0..255.
TRgb ShiftLuminance(TRgb colour, int32_t delta);

// The colours of an image button on a background Colour. InfoBack is the tooltip background,
// the down colour on pure white.
struct TButtonColours {
    TRgb Hot;      // hovered, up
    TRgb HotDown;  // hovered or resting, down
    TRgb Shadow;
    TRgb Light;
};
TButtonColours ImageButtonColours(TRgb colour, TRgb infoBack);

}  // namespace orinthe
