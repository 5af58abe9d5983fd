// What a book page's links and keys mean to its frame, decided without the page: a bookmark
// toggle, an in-page anchor, a link to follow; a key the frame swallows, copies with, highlights
// with, or passes on. Key codes are the Windows virtual-key numbers the frame reads its keys as.
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace orinthe {

enum class TPageLinkKind : uint8_t {
    plNothing,   // cancelled without action
    plBookmark,  // toggle the bookmark at Bookmark
    plAnchor,    // history, then scroll to Anchor and record
    plFollow,    // history, then follow the link
};

struct TPageLink {
    TPageLinkKind Kind = TPageLinkKind::plNothing;
    int32_t Bookmark = 0;
    std::string Anchor;
};

// A link of a book page whose reader's base folder is BaseFolder. Only a bookmark marker the
// frame put into the page toggles a bookmark: a "bkmk:" link of the book's own text does nothing.
TPageLink ClassifyPageLink(const std::string& url, const std::string& baseFolder, bool inMarker);

// Windows key codes the page reacts to.
inline constexpr int32_t kVkShift = 16;
inline constexpr int32_t kVkControl = 17;
inline constexpr int32_t kVkInsert = 45;
inline constexpr int32_t kVkC = 67;
inline constexpr int32_t kVkH = 72;
inline constexpr int32_t kVkF5 = 116;
inline constexpr int32_t kVkF7 = 118;
inline constexpr int32_t kVkF8 = 119;

enum class TPageKeyAction : uint8_t {
    pkSwallow,        // taken, nothing happens (F5)
    pkIgnore,         // a shift key alone: left to the page
    pkCopy,           // the frame's copy
    pkHighlight,      // highlight the selection, then pass the key on
    pkNextHighlight,  // with the "hd" switch
    pkPreviousHighlight,
    pkPassOn,  // HandleKey, then the main window's shortcuts
};

TPageKeyAction ClassifyPageKey(int32_t code, bool ctrl, bool shift, bool hdSwitch);

}  // namespace orinthe
