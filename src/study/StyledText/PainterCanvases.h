// The styled-text canvas on Qt: TPainterCanvas draws through a QPainter (its font and pen are the
// canvas font and text colour; the brush colour is kept here and fills behind drawn text), and
// TFontMetricsCanvas only measures, over a QFont of its own, for layout outside paint events.
//
// Thread-safety: GUI thread.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>

#include "study/StyledText/Core/MCTextTypes.h"

class QPainter;

namespace orinthe {

QColor ToQColor(TMCColor Color);
TMCColor FromQColor(const QColor& Color);
void ApplyFontStyles(QFont& Font, TMCFontStyles Styles);
TMCFontStyles FontStylesOf(const QFont& Font);

// Shared state of both canvases: a font and the two colours.
class TQtCanvasBase : public IMCCanvas {
  public:
    std::string FontFace() const override;
    void SetFontFace(const std::string& Face) override;
    TMCFontStyles FontStyle() const override;
    void SetFontStyle(TMCFontStyles Style) override;
    int32_t FontSize() const override;
    void SetFontSize(int32_t Points) override;
    TMCColor FontColor() const override { return FFontColor; }
    void SetFontColor(TMCColor Color) override;
    TMCColor BrushColor() const override { return FBrushColor; }
    void SetBrushColor(TMCColor Color) override { FBrushColor = Color; }

    int32_t TextWidth(std::string_view Text) override;
    int32_t TextHeight(std::string_view Text) override;

  protected:
    TQtCanvasBase(const QFont& Font, TMCColor FontColor);
    const QFont& Font() const { return FFont; }
    const QFontMetrics& Metrics() const { return FMetrics; }
    // Called after the font or the text colour changed.
    virtual void StateChanged() {}

  private:
    QFont FFont;
    QFontMetrics FMetrics;
    TMCColor FFontColor;
    TMCColor FBrushColor;
};

class TPainterCanvas : public TQtCanvasBase {
  public:
    // Starts from the painter's font and pen colour, without a brush.
    explicit TPainterCanvas(QPainter& Painter);

    void DrawText(int32_t X, int32_t Y, std::string_view Text) override;
    void FillRect(const TMCRect& Rect) override;

  protected:
    void StateChanged() override;

  private:
    QPainter& FPainter;
};

class TFontMetricsCanvas : public TQtCanvasBase {
  public:
    explicit TFontMetricsCanvas(const QFont& Font);

    void DrawText(int32_t, int32_t, std::string_view) override {}
    void FillRect(const TMCRect&) override {}
};

}  // namespace orinthe
