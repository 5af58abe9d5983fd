// What the help window knows without a window: the help pages in the order of their contents
// (each page is "<context>.html" in the help folder, the contents "index.html"; every page links
// the contents and its neighbours in this order), the contexts of the windows that have no
// frame of their own to hold one, the window's own history of pages (Back and Forward), and
// where it opens: beside the window that asked for help, never over it while the screen has room.
//
// Thread-safety: pure data and value types; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/Settings/PropertyStreamIntf.h"

namespace orinthe {

// The property of a window or dialog that holds its help context (an int).
inline constexpr const char* kHelpContextProperty = "helpContext";

// Contexts of dialogs and windows that the frames' contexts (1000-1100, in their own layers) do
// not cover.
inline constexpr int32_t kPlanWizardHelpContext = 1095;
inline constexpr int32_t kAddBookmarkHelpContext = 3010;
inline constexpr int32_t kKeysHelpContext = 3300;
inline constexpr int32_t kDesktopsHelpContext = 3400;
inline constexpr int32_t kSpellingHelpContext = 3500;
inline constexpr int32_t kAboutHelpContext = 3600;
inline constexpr int32_t kBackupHelpContext = 4000;
inline constexpr int32_t kRestoreHelpContext = 4010;
inline constexpr int32_t kDownloadsHelpContext = 4100;
inline constexpr int32_t kBookPropertiesHelpContext = 4200;
inline constexpr int32_t kInstallHelpContext = 4300;
inline constexpr int32_t kShopHelpContext = 4400;
inline constexpr int32_t kConnectionHelpContext = 4500;
inline constexpr int32_t kUpdatesHelpContext = 4600;
inline constexpr int32_t kAccountHelpContext = 5000;
inline constexpr int32_t kMessagesHelpContext = 5010;
inline constexpr int32_t kPublishingHelpContext = 5020;
inline constexpr int32_t kCommunityLibraryHelpContext = 5030;

struct THelpPage {
    int32_t Context;
    const char* Title;
};

// Every help page but the contents, in the contents' order.
std::span<const THelpPage> HelpPages();
// The file names (HelpPageName) of the pages before and after the one named in the contents' order
// (the first and the last page have the contents as their outer neighbour); both empty for a name
// that is not in the contents.
struct THelpNeighbours {
    std::string Previous;
    std::string Next;
};
THelpNeighbours HelpNeighbours(const std::string& pageName);

// The pages the window has shown, for Back and Forward. A new page drops the pages ahead.
class THelpHistory {
  public:
    // Shows a page: a page other than the current one goes after it.
    void Visit(const std::string& page);
    bool CanGoBack() const { return FAt > 0; }
    bool CanGoForward() const { return FAt + 1 < FPages.size(); }
    // The page gone to; empty (and nothing moves) when there is none that way.
    std::string GoBack();
    std::string GoForward();
    std::string Current() const { return FPages.empty() ? std::string() : FPages[FAt]; }

  private:
    std::vector<std::string> FPages;
    std::size_t FAt = 0;
};

inline constexpr int32_t kHelpFirstWidth = 760;
inline constexpr int32_t kHelpFirstHeight = 560;
inline constexpr int32_t kHelpMinWidth = 320;
inline constexpr int32_t kHelpMinHeight = 240;
inline constexpr int32_t kHelpGap = 8;

// Where the help window goes (rectangles with half-open edges, frames included).
// - Kept: where it is or was last (empty: never shown); it stays there unless it covers an
//   asking window narrower than three quarters of the screen (a dialog).
// - Asking: the window that asked (empty: none), on Screen (the work area it lies on).
// Else it goes beside Asking on the side with room for its size (kept, or the first size),
// right before left, vertically centred on Asking and on the screen; where neither side has room
// for that width, narrower at the screen's edge on the side with more room, no narrower than
// kHelpMinWidth (over Asking's edge only as far as that width needs). A window three quarters of
// the screen wide or more (the main window) leaves no side: help then goes at the screen's right
// edge over it, at its size. With no asking window it is centred on the screen.
TRect PlaceHelpWindow(const TRect& kept, const TRect& asking, const TRect& screen);

}  // namespace orinthe
