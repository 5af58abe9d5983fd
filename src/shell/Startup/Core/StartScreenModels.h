// The start screen's decisions, without a window: what a link on a start page asks the program to
// do, and the stepping between the start pages of several brands.
//
// Links go by their href as written, never by the address resolved against the page, so a "!"
// in a folder of the page's own path is no command.
//
// Thread-safety: any thread; the objects are not shared.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orinthe {

inline constexpr const char* kStartScreenDefaultCommand = "read";
inline constexpr const char* kStartScreenUpdateCommand = "update";

// The command of a link: "shop" for an href holding "javascript" and "AboutBrowse", else the
// text after the first "!"; nullopt when the link is followed in the screen.
std::optional<std::string> StartScreenLinkCommand(const std::string& href);

// The pages the arrows step through.
class TStartPageStepper {
  public:
    // Index is clamped into the pages.
    TStartPageStepper(int32_t pageCount, int32_t index);
    int32_t Index() const { return FIndex; }
    bool ArrowsShown() const { return FCount > 1; }
    bool PreviousVisible() const { return ArrowsShown() && FIndex > 0; }
    bool NextVisible() const { return ArrowsShown() && FIndex < FCount - 1; }
    // True when it moved (nothing at either end).
    bool Previous();
    bool Next();
    // The page to start at next time: the page shown when the user stepped, else -1.
    int32_t ResultIndex() const { return FChanged ? FIndex : -1; }

  private:
    int32_t FCount;
    int32_t FIndex;
    bool FChanged = false;
};

}  // namespace orinthe
