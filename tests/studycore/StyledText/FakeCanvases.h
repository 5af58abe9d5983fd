// A fixed-width canvas for styled-text tests: every character is CharWidth pixels wide (twice
// that in bold), a text is as high as the font size, and every DrawText is recorded with the
// state it was drawn in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/Text/Unicode.h"
#include "study/StyledText/Core/MCTextTypes.h"

namespace orinthe::test {

class TFakeCanvas : public IMCCanvas {
  public:
    struct TDrawn {
        int32_t X, Y;
        std::string Text;
        TMCFontStyles Style;
        int32_t Size;
        TMCColor Color, Brush;
    };

    int32_t CharWidth = 1;
    std::vector<TDrawn> Drawn;
    std::vector<TMCRect> Filled;

    std::string FontFace() const override { return FFace; }
    void SetFontFace(const std::string& face) override { FFace = face; }
    TMCFontStyles FontStyle() const override { return FStyle; }
    void SetFontStyle(TMCFontStyles style) override { FStyle = style; }
    int32_t FontSize() const override { return FSize; }
    void SetFontSize(int32_t points) override { FSize = points; }
    TMCColor FontColor() const override { return FColor; }
    void SetFontColor(TMCColor color) override { FColor = color; }
    TMCColor BrushColor() const override { return FBrush; }
    void SetBrushColor(TMCColor color) override { FBrush = color; }

    int32_t TextWidth(std::string_view text) override {
        const auto chars = static_cast<int32_t>(Utf8ToUtf32(text).size());
        return chars * CharWidth * (FStyle.Has(TMCFontStyle::fsBold) ? 2 : 1);
    }
    int32_t TextHeight(std::string_view) override { return FSize; }
    void DrawText(int32_t x, int32_t y, std::string_view text) override {
        Drawn.push_back({x, y, std::string(text), FStyle, FSize, FColor, FBrush});
    }
    void FillRect(const TMCRect& rect) override { Filled.push_back(rect); }

  private:
    std::string FFace = "Sans";
    TMCFontStyles FStyle;
    int32_t FSize = 10;
    TMCColor FColor = TMCColor::FromRgb(0);
    TMCColor FBrush;
};

}  // namespace orinthe::test
