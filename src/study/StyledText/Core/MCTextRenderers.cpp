/*
 * Breaks styled text into lines that fit a width and draws them. Measure runs the parser, whose
 * callbacks AddToken and FinishLine fill FLines with raw text, tags included; DrawEx measures
 * first and then has DrawLine walk the same tags again. Both passes change the canvas through the
 * style manager's stack, so they must start from the same state. The line buffer, pending blank
 * and break position are shared by these methods and reset by Measure.
 */
#include "study/StyledText/Core/MCTextRenderers.h"

#include <algorithm>

#include "reading/Pages/Core/HTMLTokenizers.h"

namespace orinthe {

namespace {

constexpr std::string_view kHeightSample = "A";

}  // namespace

TMCTextRenderer::TMCTextRenderer(TMCStyleManager& StyleManager) : FStyleManager(StyleManager) {
    FParser.OnToken = [this](std::string_view token, bool trailingSpace) {
        AddToken(token, trailingSpace);
    };
    FParser.OnNewLine = [this] { FinishLine(); };
}

// Answers false for "<>" and for a tag without its ">", which are then handled as words. "</sh>"
// has 5 characters: the name starts at 2 and is 5 - 1 - 2 = 2 long, "sh".
bool TMCTextRenderer::ParseTag(std::string_view Token, std::string& Name, bool& Closing) {
    if (Token.size() < 3 || Token.front() != '<' || Token.back() != '>') return false;
    Closing = Token[1] == '/';
    const std::size_t start = Closing ? 2 : 1;
    Name.assign(Token.substr(start, Token.size() - 1 - start));
    return true;
}

// Answers the summed height of the lines, 0 for empty text. It pushes no default style, so a
// closing tag on an empty stack raises, and tags left open stay in force on the canvas afterwards.
int32_t TMCTextRenderer::Measure(std::string_view Text, IMCCanvas& Canvas,
                                 int32_t MinFirstLineHeight, int32_t FirstLineIndent,
                                 int32_t Width) {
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
    FBreakPos = std::string::npos;
    FParser.Parse(Text);
    // Text that ends in a line end has its last line finished already, so no empty one is added.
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
        if (FPendingSpace) {
            // The break is marked before the blank is appended, so a word after the tag can still
            // move to the next line together with its tag.
            if (FLineHasWord) MarkBreak(0);
            FLineBuffer += ' ';
            FLineWidth += FStyleManager.SpaceWidth();
        }
        FLineBuffer += Token;
        if (closing)
            FStyleManager.PopStyle(name, canvas);
        else
            FStyleManager.PushStyle(name, canvas);
        FPendingSpace = TrailingSpace;
        return;
    }
    const bool firstLine = FLines.empty();
    const int32_t letterHeight = canvas.TextHeight(kHeightSample);
    // A blank before the word: the line may break there.
    bool afterBlank = FPendingSpace;
    std::string piece = afterBlank ? " " : "";
    piece += Token;
    const int32_t available = FWidth - (firstLine ? FFirstLineIndent : 0);
    // Widths come from the decoded text, as DrawLine shows it, while the buffer keeps the raw text
    // for the second pass.
    int32_t width = canvas.TextWidth(DecodeHTMLText(piece));
    int32_t wordHeight = std::max(letterHeight, canvas.TextHeight(DecodeHTMLText(Token)));
    // Only a line that holds a word is finished: a word too wide for an empty line stays.
    if (FLineHasWord && available < FLineWidth + width) {
        // The blank at the break is dropped, so the new line starts with the bare word.
        if (afterBlank) {
            FinishLine();
            piece.assign(Token);
            width = canvas.TextWidth(DecodeHTMLText(piece));
            wordHeight = letterHeight;
            afterBlank = false;
        } else if (FBreakPos != std::string::npos) {
            // The piece goes on a word without a blank between ("hit</sh>,"): the whole word
            // moves to the next line from the last blank.
            std::string rest = FLineBuffer.substr(FBreakPos + 1);
            // With 10 per character and a width of 65, "a <sh>bcde</sh>," has reached 60 when the
            // comma makes it 70. The break is at 1, so "a" is finished and "<sh>bcde</sh>" starts
            // the next line at width 40; the comma brings it to 50.
            const int32_t restWidth = FWidthSinceBreak;
            wordHeight = std::max(wordHeight, FHeightSinceBreak);
            FLineBuffer.resize(FBreakPos);
            FinishLine();
            FLineBuffer = std::move(rest);
            FLineWidth = restWidth;
            FLineHasWord = true;
        }
    }
    if (afterBlank && FLineHasWord) {
        // Width includes the leading blank, which would not move to the next line, so it is taken
        // off.
        MarkBreak(width - canvas.TextWidth(" "));
        FHeightSinceBreak = wordHeight;
    } else if (FBreakPos != std::string::npos) {
        // The piece joins the text after the last blank and would move with it.
        FWidthSinceBreak += width;
        FHeightSinceBreak = std::max(FHeightSinceBreak, wordHeight);
    }
    FLineHeight = std::max(FLineHeight, wordHeight);
    // The first line is at least the minimum high.
    if (FLines.empty() && FMinFirstLineHeight != 0)
        FLineHeight = std::max(FLineHeight, FMinFirstLineHeight);
    FLineWidth += width;
    FLineBuffer += piece;
    FLineHasWord = FLineHasWord || !Token.empty();
    FPendingSpace = TrailingSpace;
}

// Must be called before the blank is appended: the stored position is the blank's own, and the
// text to move starts one past it.
void TMCTextRenderer::MarkBreak(int32_t WidthAfterBlank) {
    FBreakPos = FLineBuffer.size();
    FWidthSinceBreak = WidthAfterBlank;
    FHeightSinceBreak = 0;
}

// Also the parser's line-end callback. A pending blank is dropped, but the style stack is left
// alone, so open tags carry over to the next line.
void TMCTextRenderer::FinishLine() {
    FLines.push_back(TMCLine{FLineBuffer, FLineHeight});
    FLineBuffer.clear();
    FLineWidth = 0;
    FLineHeight = 0;
    FPendingSpace = false;
    FLineHasWord = false;
    FBreakPos = std::string::npos;
}

// Starts from an empty stack with the default style pushed, and returns the canvas to its earlier
// state on both the normal and the throwing path.
void TMCTextRenderer::DrawEx(std::string_view Text, IMCCanvas& Canvas, int32_t MinFirstLineHeight,
                             int32_t FirstLineIndent, const TMCRect& Rect) {
    FStyleManager.ClearStack();
    try {
        FStyleManager.PushDefault(Canvas);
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
        FStyleManager.RestoreTo(0, Canvas);
        FStyleManager.ClearStack();
        throw;
    }
    FStyleManager.RestoreTo(0, Canvas);
    FStyleManager.ClearStack();
}

// Does not reset the styles: each line goes on from the state the line before left, so lines must
// be drawn in order from the first.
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
            // Plain text runs to the next "<" or the end of the line and is drawn in one call,
            // blanks included.
            end = std::min(text.find('<', pos), text.size());
        }
        const std::string shown = DecodeHTMLText(text.substr(pos, end - pos));
        canvas.DrawText(X, Y, shown);
        X += canvas.TextWidth(shown);
        pos = end;
    }
}

}  // namespace orinthe
