/*
 * Wraps tagged text into lines and draws them, with the style manager switching the canvas at each
 * tag. Measure feeds the text to the parser, whose callbacks AddToken and FinishLine build the
 * lines from the running width, height and pending blank. DrawEx measures first, winds the styles
 * back to where the text began and then has DrawLine replay the tags line by line. Lines have to
 * be drawn in order, since a style opened in one line stays in force in the next.
 */
#include "study/StyledText/MCTextRenderers.h"

#include <algorithm>

#include "reading/Core/HTMLTokenizers.h"

namespace orinthe {

namespace {

constexpr std::string_view kHeightSample = "A";

}  // namespace

TMCTextRenderer::TMCTextRenderer(TMCStyleManager& StyleManager) : FStyleManager(StyleManager) {
    // The callbacks hold this object's address, so a copied or moved renderer would still feed the
    // old one.
    FParser.OnToken = [this](std::string_view token, bool trailingSpace) {
        AddToken(token, trailingSpace);
    };
    FParser.OnNewLine = [this] { FinishLine(); };
}

// For "</b>" the name starts at 2 and is 4 - 1 - 2 = 1 character long, "b". Name and Closing keep
// their old values when the token is too short or lacks the brackets.
bool TMCTextRenderer::ParseTag(std::string_view Token, std::string& Name, bool& Closing) {
    if (Token.size() < 3 || Token.front() != '<' || Token.back() != '>') return false;
    Closing = Token[1] == '/';
    const std::size_t start = Closing ? 2 : 1;
    Name.assign(Token.substr(start, Token.size() - 1 - start));
    return true;
}

int32_t TMCTextRenderer::Measure(std::string_view Text, IMCCanvas& Canvas,
                                 int32_t MinFirstLineHeight, int32_t FirstLineIndent,
                                 int32_t Width) {
    // All line state is reset before Parse, because its callbacks read these fields and an earlier
    // call may have ended in an exception halfway through a line.
    FLines.clear();
    FCanvas = &Canvas;
    FWidth = Width;
    FFirstLineIndent = FirstLineIndent;
    FMinFirstLineHeight = MinFirstLineHeight;
    FLineBuffer.clear();
    FLineWidth = 0;
    FLineHeight = 0;
    FPendingSpace = false;
    FLineHasWord = false;
    FParser.Parse(Text);
    // The last line has no line end to finish it. One that holds nothing but tags is kept as well,
    // with height 0, so that drawing sees its tags.
    if (!FLineBuffer.empty()) FinishLine();
    int32_t height = 0;
    for (const TMCLine& line : FLines) height += line.Height;
    return height;
}

void TMCTextRenderer::AddToken(std::string_view Token, bool TrailingSpace) {
    IMCCanvas& canvas = *FCanvas;
    std::string name;
    bool closing = false;
    if (ParseTag(Token, name, closing)) {
        // The blank is added before the tag switches styles, so it is measured in the style it
        // stands in and drawn in that style too. The tag itself adds no width.
        if (FPendingSpace) {
            FLineBuffer += ' ';
            FLineWidth += FStyleManager.SpaceWidth();
        }
        FLineBuffer += Token;
        if (closing)
            FStyleManager.PopStyle(name, canvas);
        else
            FStyleManager.PushStyle(name, canvas);
    } else {
        const bool firstLine = FLines.empty();
        // An empty token gets this height too, although it does not count as a word.
        FLineHeight = std::max(FLineHeight, canvas.TextHeight(kHeightSample));
        if (firstLine && FMinFirstLineHeight != 0)
            FLineHeight = std::max(FLineHeight, FMinFirstLineHeight);
        std::string piece = FPendingSpace ? " " : "";
        piece += Token;
        // With a width of 100 and an indent of 20 the first line has 80 left: at a line width of
        // 50 a piece of 30 still fits, one of 31 wraps.
        const int32_t available = FWidth - (firstLine ? FFirstLineIndent : 0);
        std::string shown = DecodeHTMLText(piece);
        int32_t width = canvas.TextWidth(shown);
        FLineHeight = std::max(FLineHeight, canvas.TextHeight(shown));
        // Only a line that holds a word is finished: a word too wide for an empty line stays.
        if (FLineHasWord && available < FLineWidth + width) {
            FinishLine();
            // The piece is measured again without its blank, which is dropped at the break.
            piece.assign(Token);
            width = canvas.TextWidth(DecodeHTMLText(piece));
            FLineHeight = canvas.TextHeight(kHeightSample);
        }
        FLineWidth += width;
        FLineBuffer += piece;
        FLineHasWord = FLineHasWord || !Token.empty();
    }
    // Set last, because FinishLine above clears it. The blank is only remembered here and is
    // written with whatever token follows.
    FPendingSpace = TrailingSpace;
}

void TMCTextRenderer::FinishLine() {
    FLines.push_back(TMCLine{FLineBuffer, FLineHeight});
    FLineBuffer.clear();
    FLineWidth = 0;
    FLineHeight = 0;
    FPendingSpace = false;
    FLineHasWord = false;
}

void TMCTextRenderer::DrawEx(std::string_view Text, IMCCanvas& Canvas, int32_t MinFirstLineHeight,
                             int32_t FirstLineIndent, const TMCRect& Rect) {
    FStyleManager.ClearStack();
    try {
        FStyleManager.PushDefault(Canvas);
        // Unwinding stops at this depth, so the default style stays pushed for the drawing pass.
        const std::size_t base = FStyleManager.StackDepth();
        Measure(Text, Canvas, MinFirstLineHeight, FirstLineIndent, Rect.Width());
        // Drawing walks the tags again from the state the text starts in.
        FStyleManager.RestoreTo(base, Canvas);
        FCanvas = &Canvas;
        int32_t y = Rect.Top;
        for (std::size_t i = 0; i < FLines.size(); ++i) {
            DrawLine(FLines[i], Rect.Left + (i == 0 ? FirstLineIndent : 0), y);
            y += FLines[i].Height;
        }
    } catch (...) {
        // RestoreTo comes before ClearStack, which is given no canvas and so cannot put the canvas
        // back.
        FStyleManager.RestoreTo(0, Canvas);
        FStyleManager.ClearStack();
        throw;
    }
    FStyleManager.RestoreTo(0, Canvas);
    FStyleManager.ClearStack();
}

void TMCTextRenderer::DrawLine(const TMCLine& Line, int32_t X, int32_t Y) {
    IMCCanvas& canvas = *FCanvas;
    const std::string_view text = Line.Text;
    std::size_t pos = 0;
    std::string name;
    bool closing = false;
    while (pos < text.size()) {
        std::size_t end;
        if (text[pos] == '<') {
            const std::size_t gt = text.find('>', pos + 1);
            // A "<" with no ">" after it ends the drawing of this line.
            if (gt == std::string_view::npos) return;
            end = gt + 1;
            const std::string_view tag = text.substr(pos, end - pos);
            if (ParseTag(tag, name, closing)) {
                if (closing)
                    FStyleManager.PopStyle(name, canvas);
                else
                    FStyleManager.PushStyle(name, canvas);
                pos = end;
                continue;
            }
        } else {
            end = std::min(text.find('<', pos), text.size());
        }
        // A run reaches up to the next tag and is drawn in one style; its width then moves X to
        // where the next run starts.
        const std::string shown = DecodeHTMLText(text.substr(pos, end - pos));
        canvas.DrawText(X, Y, shown);
        X += canvas.TextWidth(shown);
        pos = end;
    }
}

}  // namespace orinthe
