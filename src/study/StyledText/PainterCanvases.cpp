/*
 * Puts the styled-text canvas on Qt fonts and painters. The base class keeps a font, its metrics
 * and the colours; a setter that changes the font rebuilds the metrics and then calls
 * StateChanged, through which TPainterCanvas passes font and pen on to its painter. Measuring uses
 * the stored metrics alone, so both canvases measure the same way.
 */
#include "study/StyledText/PainterCanvases.h"

#include <QPainter>
#include <QPen>
#include <QString>

namespace orinthe {

namespace {

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QColor ToQColor(TMCColor Color) {
    // No colour becomes an invalid QColor, which FromQColor turns back into no colour.
    if (!Color.Set) return QColor();
    return QColor::fromRgb(static_cast<QRgb>(Color.Rgb));
}

TMCColor FromQColor(const QColor& Color) {
    // A fully transparent colour counts as none; any other transparency is lost, as only the RGB
    // part is kept.
    if (!Color.isValid() || Color.alpha() == 0) return TMCColor::None();
    return TMCColor::FromRgb(Color.rgb() & 0xFFFFFFu);
}

void ApplyFontStyles(QFont& Font, TMCFontStyles Styles) {
    Font.setBold(Styles.Has(TMCFontStyle::fsBold));
    Font.setItalic(Styles.Has(TMCFontStyle::fsItalic));
    Font.setUnderline(Styles.Has(TMCFontStyle::fsUnderline));
    Font.setStrikeOut(Styles.Has(TMCFontStyle::fsStrikeOut));
}

TMCFontStyles FontStylesOf(const QFont& Font) {
    TMCFontStyles styles;
    styles.Set(TMCFontStyle::fsBold, Font.bold());
    styles.Set(TMCFontStyle::fsItalic, Font.italic());
    styles.Set(TMCFontStyle::fsUnderline, Font.underline());
    styles.Set(TMCFontStyle::fsStrikeOut, Font.strikeOut());
    return styles;
}

// TQtCanvasBase --------------------------------------------------------------------------------

TQtCanvasBase::TQtCanvasBase(const QFont& Font, TMCColor FontColor)
    : FFont(Font), FMetrics(Font), FFontColor(FontColor) {}

std::string TQtCanvasBase::FontFace() const {
    return FFont.family().toStdString();
}

void TQtCanvasBase::SetFontFace(const std::string& Face) {
    if (Face.empty() || FFont.family() == Q(Face)) return;
    FFont.setFamily(Q(Face));
    // QFontMetrics does not follow later changes of the font it was made from, so it is rebuilt
    // before StateChanged and before the next measurement.
    FMetrics = QFontMetrics(FFont);
    StateChanged();
}

TMCFontStyles TQtCanvasBase::FontStyle() const {
    return FontStylesOf(FFont);
}

void TQtCanvasBase::SetFontStyle(TMCFontStyles Style) {
    if (FontStylesOf(FFont) == Style) return;
    ApplyFontStyles(FFont, Style);
    FMetrics = QFontMetrics(FFont);
    StateChanged();
}

int32_t TQtCanvasBase::FontSize() const {
    return FFont.pointSize();
}

void TQtCanvasBase::SetFontSize(int32_t Points) {
    // A font sized in pixels reports -1; such a size is kept.
    if (Points <= 0 || FFont.pointSize() == Points) return;
    FFont.setPointSize(Points);
    FMetrics = QFontMetrics(FFont);
    StateChanged();
}

void TQtCanvasBase::SetFontColor(TMCColor Color) {
    // Setting the same colour again leaves the painter alone. Metrics do not depend on colour, so
    // they stay as they are.
    if (FFontColor == Color) return;
    FFontColor = Color;
    StateChanged();
}

int32_t TQtCanvasBase::TextWidth(std::string_view Text) {
    return FMetrics.horizontalAdvance(Q(Text));
}

// The height is that of the font, whatever the text, even an empty one.
int32_t TQtCanvasBase::TextHeight(std::string_view) {
    return FMetrics.height();
}

// TPainterCanvas -------------------------------------------------------------------------------

TPainterCanvas::TPainterCanvas(QPainter& Painter)
    : TQtCanvasBase(Painter.font(), FromQColor(Painter.pen().color())), FPainter(Painter) {}

void TPainterCanvas::StateChanged() {
    FPainter.setFont(Font());
    // Without a colour the painter keeps the pen it has. Nothing here puts the painter's first
    // font and pen back; whoever changed them has to set them again.
    if (FontColor().Set) FPainter.setPen(ToQColor(FontColor()));
}

void TPainterCanvas::DrawText(int32_t X, int32_t Y, std::string_view Text) {
    if (Text.empty()) return;
    const QString text = Q(Text);
    if (BrushColor().Set)
        FPainter.fillRect(QRect(X, Y, Metrics().horizontalAdvance(text), Metrics().height()),
                          ToQColor(BrushColor()));
    // Qt takes the baseline and not the top: with Y at 10 and an ascent of 12 the text is drawn at
    // 22.
    FPainter.drawText(QPoint(X, Y + Metrics().ascent()), text);
}

void TPainterCanvas::FillRect(const TMCRect& Rect) {
    if (!BrushColor().Set) return;
    // QRect includes its second corner, hence the - 1: Left 0 and Right 10 fill columns 0 to 9.
    FPainter.fillRect(QRect(QPoint(Rect.Left, Rect.Top), QPoint(Rect.Right - 1, Rect.Bottom - 1)),
                      ToQColor(BrushColor()));
}

// TFontMetricsCanvas ---------------------------------------------------------------------------

TFontMetricsCanvas::TFontMetricsCanvas(const QFont& Font)
    : TQtCanvasBase(Font, TMCColor::FromRgb(0)) {}

}  // namespace orinthe
