/*
 * Checks the two canvases that styled text is measured and drawn on. The first test compares the
 * metrics canvas with QFontMetrics for the same font, then changes style and size. The second
 * sends tagged text through a style manager and renderer onto a QImage and judges the result by
 * counting pixels, so it does not depend on exact glyph shapes.
 */
#include "study/StyledText/PainterCanvases.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "study/StyledText/Core/MCStyleManagers.h"
#include "study/StyledText/Core/MCTextRenderers.h"

namespace orinthe::test {

namespace {

TEST(PainterCanvas, MeasuresLikeTheFontAndFollowsTheStyle) {
    QFont font;
    font.setPointSize(10);
    TFontMetricsCanvas canvas(font);
    EXPECT_EQ(canvas.TextWidth("Hello"), QFontMetrics(font).horizontalAdvance("Hello"));
    EXPECT_EQ(canvas.TextHeight("A"), QFontMetrics(font).height());
    const int32_t plain = canvas.TextWidth("Wide words");
    canvas.SetFontStyle(TMCFontStyles{TMCFontStyle::fsBold});
    canvas.SetFontSize(20);
    EXPECT_GT(canvas.TextWidth("Wide words"), plain);
    EXPECT_EQ(canvas.FontSize(), 20);
    EXPECT_TRUE(canvas.FontStyle().Has(TMCFontStyle::fsBold));
}

TEST(PainterCanvas, DrawsStyledTextWithItsBackground) {
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        QFont font;
        font.setPointSize(12);
        painter.setFont(font);
        TPainterCanvas canvas(painter);
        TMCTextStyle hit;
        hit.Name = "sh";
        hit.Flags = mcfFontStyle | mcfBackColor;
        hit.FontStyle = TMCFontStyles{TMCFontStyle::fsBold};
        hit.BackColor = TMCColor::FromRgb(0xFFFF00);
        TMCStyleManager styles(std::vector<TMCTextStyle>{hit});
        TMCTextRenderer renderer(styles);
        renderer.Draw("x <sh>begotten</sh>", canvas, {0, 0, 200, 60});
        // The canvas gives the painter its font back.
        EXPECT_FALSE(painter.font().bold());
    }
    int yellow = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p == qRgb(255, 255, 0)) ++yellow;
            // Pure yellow has a qGray of (255*11 + 255*16) / 32 = 215, so the background is not
            // counted as dark; only the text can fall below 100.
            if (qGray(p) < 100) ++dark;
        }
    EXPECT_GT(yellow, 20);
    EXPECT_GT(dark, 5);
}

}  // namespace

}  // namespace orinthe::test
