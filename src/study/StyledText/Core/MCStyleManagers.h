// The named text styles of "mcstyles.ini" and the stack of canvas states they replace. A tag of
// styled text pushes its style (the canvas state before is saved under the style's name) and its
// closing tag restores that state.
//
// Thread-safety: GUI thread (one manager for the program, see MCGlobals.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "study/StyledText/Core/MCTextTypes.h"

namespace orinthe {

inline constexpr std::string_view kMCDefaultStyle = "normal";

class TMCStyleManager {
  public:
    // Loads the file; EInternalException "<file> does not exist." when it is missing.
    explicit TMCStyleManager(const std::string& FileName);
    // Styles given directly (tests, built-in looks).
    explicit TMCStyleManager(std::vector<TMCTextStyle> Styles);

    // Replaces the styles with the sections of the file, in section order.
    void LoadFromFile(const std::string& FileName);
    // The first style of that name (without regard to case); nullptr when none.
    const TMCTextStyle* FindStyle(std::string_view Name) const;
    const std::vector<TMCTextStyle>& Styles() const { return FStyles; }
    // The names of the list that no style has.
    std::vector<std::string> MissingStyles(const std::vector<std::string>& Names) const;

    // A known style: saves the canvas state under Name and applies the style. An unknown name
    // changes nothing and pushes nothing.
    void PushStyle(std::string_view Name, IMCCanvas& Canvas);
    // EInternalException "Unbalanced style stack: <Name>" on an empty stack. When the innermost
    // saved state has that name: restores it, pops it and answers true; otherwise false.
    bool PopStyle(std::string_view Name, IMCCanvas& Canvas);
    void PushDefault(IMCCanvas& Canvas) { PushStyle(FDefaultStyle, Canvas); }
    bool PopDefault(IMCCanvas& Canvas) { return PopStyle(FDefaultStyle, Canvas); }
    // Discards every saved state without restoring anything.
    void ClearStack() { FStack.clear(); }
    // Restores and pops saved states until Depth are left.
    void RestoreTo(std::size_t Depth, IMCCanvas& Canvas);
    std::size_t StackDepth() const { return FStack.size(); }
    // The width of a blank in the canvas font as the last push or pop left it.
    int32_t SpaceWidth() const { return FSpaceWidth; }
    const std::string& DefaultStyle() const { return FDefaultStyle; }
    // The style PushDefault and the renderer's drawing start with.
    void SetDefaultStyle(std::string_view Name) { FDefaultStyle = std::string(Name); }
    // The file the styles came from (empty for styles given directly).
    const std::string& FileName() const { return FFileName; }

  private:
    void Restore(const TMCTextStyle& Saved, IMCCanvas& Canvas);

    std::vector<TMCTextStyle> FStyles;
    std::vector<TMCTextStyle> FStack;
    int32_t FSpaceWidth = 0;
    std::string FDefaultStyle{kMCDefaultStyle};
    std::string FFileName;
};

}  // namespace orinthe
