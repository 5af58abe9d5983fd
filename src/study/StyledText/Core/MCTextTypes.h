// The types of styled text: colours, font styles, the named text style of "mcstyles.ini", and
// the canvas that styled text is measured and drawn on. The canvas is our own small interface
// so that wrapping and measuring run without a display: the study layer puts it over a QPainter
// or a QFont (study/StyledText/PainterCanvases.h); tests use a fixed-width fake.
//
// Thread-safety: plain value types; a canvas is used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Containers/EnumSets.h"

namespace orinthe {

// A colour as 0xRRGGBB, or no colour at all (a brush that paints nothing).
struct TMCColor {
    uint32_t Rgb = 0;
    bool Set = false;

    static constexpr TMCColor FromRgb(uint32_t rgb) { return TMCColor{rgb & 0xFFFFFFu, true}; }
    static constexpr TMCColor None() { return TMCColor{}; }
    constexpr bool operator==(const TMCColor&) const = default;
};

enum class TMCFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TMCFontStyles = TEnumSet<TMCFontStyle, 0x0F>;

// Which fields of a style are set.
inline constexpr uint32_t mcfFontFace = 1;
inline constexpr uint32_t mcfFontStyle = 2;
inline constexpr uint32_t mcfFontSize = 4;
inline constexpr uint32_t mcfForeColor = 8;
inline constexpr uint32_t mcfBackColor = 16;

// A named text style; also a saved canvas state (the style name and what the canvas had).
struct TMCTextStyle {
    std::string Name;  // compared without regard to case
    uint32_t Flags = 0;
    std::string FontFace;
    TMCFontStyles FontStyle;
    int32_t FontSize = 0;  // points
    TMCColor ForeColor;
    TMCColor BackColor;
};

struct TMCRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
};

// A surface with a current font, text colour and brush. Texts are UTF-8. Implementations never
// raise.
class IMCCanvas {
  public:
    virtual ~IMCCanvas() = default;

    virtual std::string FontFace() const = 0;
    virtual void SetFontFace(const std::string& Face) = 0;
    virtual TMCFontStyles FontStyle() const = 0;
    virtual void SetFontStyle(TMCFontStyles Style) = 0;
    virtual int32_t FontSize() const = 0;
    virtual void SetFontSize(int32_t Points) = 0;
    virtual TMCColor FontColor() const = 0;
    virtual void SetFontColor(TMCColor Color) = 0;
    // No colour: text is drawn without a background.
    virtual TMCColor BrushColor() const = 0;
    virtual void SetBrushColor(TMCColor Color) = 0;

    // Width and height in pixels of the text in the current font.
    virtual int32_t TextWidth(std::string_view Text) = 0;
    virtual int32_t TextHeight(std::string_view Text) = 0;
    // Draws the text with its top-left corner at (X, Y) in the current font and colour, its
    // background filled with the brush when one is set.
    virtual void DrawText(int32_t X, int32_t Y, std::string_view Text) = 0;
    // Fills the rectangle with the brush (nothing without one).
    virtual void FillRect(const TMCRect& Rect) = 0;
};

}  // namespace orinthe
