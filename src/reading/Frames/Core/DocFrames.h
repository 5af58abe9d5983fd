// The rules of the document frame, which shows a downloaded HTML document read-only: its
// caption, the element a "sec" parameter names, and what a change of the window's parameters
// asks for ("hl" the hits to mark, "sec" a section, "idview" an element by id or name).
//
// Pure functions and a value type; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Links/JumpManagers.h"

namespace orinthe {

inline constexpr const char* DocHitStartMarkup =
    "<span id=fssh style=\"background-color:#A6CAF0;color:black\">";
inline constexpr const char* DocHitEndMarkup = "</span>";

// The title without anything up to its last "\", ":" or "/" (the file-name part of a path).
std::string DocumentCaption(std::string_view title);

// "fsxf" followed by the number when sec is a decimal integer of 0 or more; empty otherwise.
std::string SectionElementName(std::string_view sec);

// What the frame does for its parameters.
struct TDocParamsPlan {
    bool Reload = false;                // the hits changed: read the document again
    std::vector<std::string> Elements;  // to scroll to, in order
};

// The hits the page shows, against the parameters.
class TDocHitState {
  public:
    // A load reads the hits of the parameters; the page will show them.
    std::string StartLoad(const TParamLines& params);
    // "sec" scrolls to its section; "idview" applies the hits, then scrolls to its element.
    // Other hits than the page shows, none included, read the document again.
    TDocParamsPlan ApplyParams(const TParamLines& params);
    const std::string& HitText() const { return FHitText; }

  private:
    std::string FHitText;
};

}  // namespace orinthe
