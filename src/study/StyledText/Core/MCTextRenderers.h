// Wraps styled text to a width, measures it and draws it on a canvas. Lines break at blanks and
// line ends only; a word wider than the whole width stays whole on a line of its own (and a
// line is finished for wrapping only when it holds a word, so such a word gets no empty line
// above it). Tags are kept inside the lines and switch styles while measuring and drawing. Words
// are measured and drawn with their character references decoded ("&lt;" draws "<").
//
// Errors: measuring and drawing raise nothing but the style manager's "Unbalanced style stack"
// (a closing tag of the default style with nothing left open); callers that paint catch it.
//
// Thread-safety: GUI thread; one measure or draw at a time per renderer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "study/StyledText/Core/MCParsers.h"
#include "study/StyledText/Core/MCStyleManagers.h"
#include "study/StyledText/Core/MCTextTypes.h"

namespace orinthe {

struct TMCLine {
    std::string Text;  // tags kept
    int32_t Height = 0;
};

class TMCTextRenderer {
  public:
    explicit TMCTextRenderer(TMCStyleManager& StyleManager);

    // Wraps Text into Lines and answers the sum of their heights. The caller has pushed the
    // styles the text starts with (normally PushDefault) and clears the stack afterwards.
    int32_t Measure(std::string_view Text, IMCCanvas& Canvas, int32_t MinFirstLineHeight,
                    int32_t FirstLineIndent, int32_t Width);
    // Clears the stack, pushes the default style, measures Text for the rectangle's width and
    // draws the lines from its top-left corner; finally the canvas gets its own state back and
    // the stack is cleared. Nothing is clipped at the rectangle's bottom.
    void DrawEx(std::string_view Text, IMCCanvas& Canvas, int32_t MinFirstLineHeight,
                int32_t FirstLineIndent, const TMCRect& Rect);
    void Draw(std::string_view Text, IMCCanvas& Canvas, const TMCRect& Rect) {
        DrawEx(Text, Canvas, 0, 0, Rect);
    }

    // A tag is a token of at least 3 characters from "<" to ">"; Closing after "</".
    static bool ParseTag(std::string_view Token, std::string& Name, bool& Closing);

    const std::vector<TMCLine>& Lines() const { return FLines; }

  private:
    void AddToken(std::string_view Token, bool TrailingSpace);
    void FinishLine();
    // The line may break at the blank that is about to be appended.
    void MarkBreak(int32_t WidthAfterBlank);
    void DrawLine(const TMCLine& Line, int32_t X, int32_t Y);

    TMCStyleManager& FStyleManager;
    std::vector<TMCLine> FLines;
    TMCParser FParser;
    IMCCanvas* FCanvas = nullptr;
    int32_t FWidth = 0;
    int32_t FFirstLineIndent = 0;
    int32_t FMinFirstLineHeight = 0;
    int32_t FLineWidth = 0;
    int32_t FLineHeight = 0;
    bool FPendingSpace = false;
    // The line being built grows as needed.
    std::string FLineBuffer;
    bool FLineHasWord = false;
    // The last blank of the line after a word (npos: none), and the width and height of what
    // follows it, so that a word glued to a tag moves to the next line whole.
    std::size_t FBreakPos = std::string::npos;
    int32_t FWidthSinceBreak = 0;
    int32_t FHeightSinceBreak = 0;
};

}  // namespace orinthe
