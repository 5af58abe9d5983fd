// A desktop's window layout and the main window's place, without a widget.
//
// The layout lives in the desktop category "WindowState":
//   WindowCount                 the number of frame windows, most recently active first
//   Window<i>Position           the window's bounds (a rectangle: four keys)
//   Window<i>ContentCount       the number of its tabs
//   Window<i>Content<j>         the content link of tab j (a "BOOK:" or "FILE:" link with its
//                               query parameters sorted)
//   Window<i>Selected           the selected tab
//   Window<i>BarPosition        the window's place on the window bar, from 0 left (a layout
//                               without it keeps the bar in the order of the windows)
// A damaged file cannot make a load run on: the counts are never taken above the keys the
// category holds.
//
// The restore turns each stored tab into a frame: the first tab of a stored window makes the
// window, later ones join it, except a document ("EDIT:"), which opens its own window and takes
// the tabs after it. The windows end stacked as they were saved, the stored first one on top, and
// their buttons stand on the window bar in the order they stood in.
//
// The main window's place is kept in "MainForm" ("FormPos", "FormState"); with none stored it
// opens maximised over seven eighths of the work area, centred.
//
// Thread-safety: pure functions and a driver over interfaces; GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Links/JumpManagers.h"
#include "foundation/Scripture/BibleTypes.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "shell/Content/Core/ContentLinks.h"

namespace orinthe {

class TDesktop;

inline constexpr const char* kWindowCountKey = "WindowCount";
inline constexpr const char* kPositionSuffix = "Position";
inline constexpr const char* kContentCountSuffix = "ContentCount";
inline constexpr const char* kSelectedSuffix = "Selected";
inline constexpr const char* kBarPositionSuffix = "BarPosition";
inline constexpr const char* kFormPosKey = "FormPos";
inline constexpr const char* kFormStateKey = "FormState";
inline constexpr const char* kShowLibraryKey = "ShowLibrary";
inline constexpr const char* kShowToolbarKey = "ShowToolbar";
inline constexpr const char* kShowWindowBarKey = "ShowWindowBar";
inline constexpr const char* kLibraryWidthKey = "LibraryWidth";
inline constexpr const char* kLibraryTabKey = "LibraryTab";
// The library pane's width when the stored one cannot be used.
inline constexpr int32_t kFallbackLibraryWidth = 200;

// "Window<i>" followed by the suffix; "Window<i>Content<j>".
std::string WindowKey(int32_t window, const char* suffix);
std::string ContentKey(int32_t window, int32_t content);

struct TStoredWindow {
    TRect Bounds;
    // Content links in tab order; an empty one is a tab that cannot be saved.
    std::vector<std::string> Links;
    int32_t Selected = 0;
    // Where its button stood on the window bar; -1 for not known.
    int32_t BarPosition = -1;
    bool operator==(const TStoredWindow&) const = default;
};
using TStoredLayout = std::vector<TStoredWindow>;

// Empties the category, then writes the windows in order: the empty links are left out and the
// rest numbered without gaps, the selected index counted among the tabs written.
void WriteWindowLayout(IPropertyCategory& category, const TStoredLayout& layout);
// Reads the windows back, HeldKeys being the number of keys the category holds: neither count
// is taken above it, and all the windows together read at most that many links.
TStoredLayout ReadWindowLayout(IPropertyCategory& category, size_t heldKeys);
// A link as it is stored: a "BOOK:" or "FILE:" link has its query parameters sorted; the other
// kinds (a document's file name may hold "?" and "&") stay as they are.
std::string StoredContentLink(const std::string& link);
// The layout of the desktop's "WindowState" category, read and written as above.
TStoredLayout LoadWindowLayout(TDesktop& desktop);
void SaveWindowLayout(TDesktop& desktop, const TStoredLayout& layout);

// The desktop's "LastContext": the linked windows' location as text with the abbreviated book
// name ("Jn 3:16"); empty for no valid verse. And back: 0 for a text that names none.
std::string LastContextText(TVerseRef location);
TVerseRef LastContextVerse(const std::string& text);

// Restoring -------------------------------------------------------------------------------------

// One tab to make again.
struct TRestoreTab {
    TContentKind Kind = ckNone;
    // ckFile and ckEdit.
    std::string FileName;
    // ckFile and ckBook: the parameters; ckTSK: its one parameter line.
    TParamLines Params;
    // ckBook.
    TLibraryBookPtr Book;
    // ckGroup.
    int32_t GroupID = 0;
};

// Resolves a "BOOK:" body to a library book and its parameters (the link dispatcher).
using TBookLinkResolver =
    std::function<bool(const std::string& body, TLibraryBookPtr& book, TParamLines& params)>;

// The tab a stored link makes; Kind ckNone for a link that restores nothing: an unknown kind, a
// verse list, a comparison, an empty document name, a group link without a valid number, or a
// book the library lacks or holds without a file. A book loses "defbible" and gets "desktop=1".
TRestoreTab PlanRestoreTab(const std::string& link, const TBookLinkResolver& resolveBook);

// The selected index raised to 0 and lowered to the last tab; -1 when there are no tabs.
int32_t ClampSelected(int32_t selected, int32_t tabCount);

// What the restore asks of the window manager. Windows are the target's own numbers.
class IRestoreTarget {
  public:
    virtual ~IRestoreTarget() = default;
    // A new window holding the tab's frame; -1 when the frame could not be made.
    virtual int OpenWindow(const TRestoreTab& tab) = 0;
    // The tab's frame as a new tab of the window; false when it could not be made.
    virtual bool AddTab(int window, const TRestoreTab& tab) = 0;
    virtual int TabCount(int window) = 0;
    virtual void SetBounds(int window, const TRect& bounds) = 0;
    virtual void SelectTab(int window, int tab) = 0;
    virtual void BringToFront(int window) = 0;
    // The windows' buttons on the window bar, left to right.
    virtual void OrderBar(const std::vector<int>& windows) = 0;
};

// Makes the windows of the layout; the windows made, in the order made. A stored window whose
// tabs all failed makes none. Afterwards the windows are brought to the front last made first,
// so the first one made ends on top, and the bar is put in the stored order (a window a document
// split off stands right of the one it came from; windows without a stored place keep the order
// of the layout, after those with one).
std::vector<int> RestoreWindowLayout(const TStoredLayout& layout,
                                     const TBookLinkResolver& resolveBook, IRestoreTarget& target);

// The main window ----------------------------------------------------------------------------

struct TMainPlacement {
    // The normal (not maximised) bounds.
    TRect Normal;
    bool Maximised = false;
    bool operator==(const TMainPlacement&) const = default;
};

// Seven eighths of the work area, centred (integer divisions), maximised.
TMainPlacement FirstStartPlacement(const TRect& workArea);
// "FormPos" and "FormState"; an empty rectangle (no width or no height) is the first start.
TMainPlacement ReadMainPlacement(IPropertyCategory& mainForm, const TRect& workArea);
// "FormState" is 1 only for a maximised window (a minimised one stores 0).
void WriteMainPlacement(IPropertyCategory& mainForm, const TMainPlacement& placement);
// A rectangle that lies on no screen moves onto the primary one (screens[0]): cut to its size
// and centred on it. Any other rectangle, and any with no screens known, stays.
TRect MoveOntoScreens(const TRect& bounds, const std::vector<TRect>& screens);
// How a placement is put on the main window. Before the first show it takes the normal bounds
// and the state it is then shown in, so the window manager sees one request. A shown window is
// changed only where it differs, the state once, never taken out of its state and put back (a
// manager that already maximised the frame would leave the window painted at its old size). A
// window that stays maximised keeps its frame: its new normal bounds wait until it is restored.
struct TPlacementSteps {
    // Bounds set before the state (the window is or is about to be normal).
    bool SetBoundsFirst = false;
    // The one state request; the state to ask for is the placement's.
    bool SetState = false;
    // Bounds set after the state (a maximised window restored to the placement's bounds).
    bool SetBoundsAfter = false;
    // The normal bounds held until the window is next restored.
    bool HoldNormal = false;
    bool operator==(const TPlacementSteps&) const = default;
};
TPlacementSteps PlanMainPlacement(const TMainPlacement& wanted, bool shown, bool maximised,
                                  const TRect& current, const TRect& currentNormal);

// The main window's normal bounds, kept apart from its maximised frame. Some window managers
// (icewm) restore a maximised window to the size it was mapped at, which Qt can make the
// maximised size: the window must then be put back at its own normal bounds. What the window is
// seen at while normal is the user's (moved or sized), unless it covers the work area or is the
// maximised size, which a restore that did nothing leaves.
class TNormalBounds {
  public:
    void SetNormal(const TRect& normal) { FNormal = normal; }
    const TRect& Normal() const { return FNormal; }
    bool HasNormal() const { return FNormal.Right > FNormal.Left && FNormal.Bottom > FNormal.Top; }
    void SetWorkArea(const TRect& area) { FWorkArea = area; }
    // The window was seen maximised at these bounds.
    void SeenMaximised(const TRect& bounds);
    // The window was seen normal (not maximised or minimised) at these bounds.
    void SeenNormal(const TRect& bounds);
    // The window has just left the maximised state and stands at these bounds: true when it is
    // to be put at Normal().
    bool PutBackOnRestore(const TRect& bounds) const;

  private:
    bool IsMaximisedSize(const TRect& bounds) const;
    TRect FNormal;
    TRect FMaximised;
    TRect FWorkArea;
};

// The library pane's width: the stored one, or 200 when it is negative or wider than the form.
int32_t LibraryPaneWidth(int32_t stored, int32_t formWidth);

}  // namespace orinthe
