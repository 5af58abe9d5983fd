// Geometry of the windowing layer, free of any widget: the tab rack's tab rectangles, the layout
// and hit test of a frame window, the work-area clamp, the window bar's buttons, the cascade that
// places a new window and the tiling of Arrange. The widgets only feed sizes in and paint what
// comes out, so every rule here is tested headless.
//
// Thread-safety: pure functions; any thread.
#pragma once

#include <vector>

#include "foundation/Settings/PropertyStreamIntf.h"

namespace orinthe {

// Rectangles are half-open: a point is inside when Left <= x < Right and Top <= y < Bottom.
bool RectContains(const TRect& r, int x, int y);
inline int RectWidth(const TRect& r) {
    return r.Right - r.Left;
}
inline int RectHeight(const TRect& r) {
    return r.Bottom - r.Top;
}

// ---- tab rack ----
inline constexpr int kTabRackHeight = 20;
inline constexpr int kTabRackMargin = 4;
inline constexpr int kTabInnerMargin = 4;

// Tab Index of a rack whose captions are CaptionWidths pixels wide (measured bold).
TRect TabRect(const std::vector<int>& captionWidths, int index, int rackHeight = kTabRackHeight);
// The tab under (x, y), -1 outside every tab.
int TabAt(const std::vector<int>& captionWidths, int x, int y, int rackHeight = kTabRackHeight);

// ---- frame window ----
inline constexpr int kFrameBorderWidth = 2;
inline constexpr int kFrameInitialWidth = 320;
inline constexpr int kFrameInitialHeight = 190;

struct TFrameLayout {
    TRect Caption;
    TRect Client;
    TRect Help;
    TRect Minimise;
    TRect Maximise;  // maximise, or restore while maximised
    TRect Close;
};

// Layout of a window of size (cx, cy); buttonHeight is the platform's small caption button.
TFrameLayout LayoutFrameWindow(int cx, int cy, int captionHeight, int buttonHeight,
                               int borderWidth = kFrameBorderWidth);

enum class THitArea {
    haNothing,
    haTop,
    haBottom,
    haLeft,
    haRight,
    haTopLeft,
    haTopRight,
    haBottomLeft,
    haBottomRight,
    haClose,
    haMaximise,
    haMinimise,
    haHelp,
    haCaption,
    haClient
};

struct TFrameMetrics {
    int Width = 0;
    int Height = 0;
    int BorderWidth = kFrameBorderWidth;
    int MenuButtonWidth = 0;   // corners reach this far along a horizontal edge
    int MenuButtonHeight = 0;  // and this far along a vertical one
};

// What lies under (x, y) in window coordinates.
THitArea FrameHitTest(const TFrameLayout& layout, const TFrameMetrics& metrics, int x, int y);
// What the window does with a hit: buttons are handled as client presses, and a maximised window
// can be neither moved nor sized, so everything but nothing is client there.
THitArea EffectiveHit(THitArea hit, bool maximised);
bool IsButtonHit(THitArea hit);

// Bounds of a window asked to go from Current to Requested inside Area: pushed back at the left
// and top edges; past the right or bottom edge moved back inside when that side's position
// changed, cut at the edge when only the size changed.
TRect ClampToWorkArea(const TRect& current, const TRect& requested, const TRect& area);

// ---- window bar ----
inline constexpr int kWindowBarHeight = 25;
inline constexpr int kWindowButtonMaxWidth = 150;

// Width of each of Count buttons on a bar BarWidth wide: 0 when there are none, never below 0.
int WindowButtonWidth(int barWidth, int count);
std::vector<TRect> WindowButtonRects(int barWidth, int barHeight, int count);

// ---- window manager ----
inline constexpr int kCascadeLeft = 2;
inline constexpr int kCascadeTop = 4;
inline constexpr int kCascadeStep = 20;

// Bounds of a new window in a work area of W by H, avoiding the top-left corners of Existing
// (only Left and Top of those are read); (0, 0) when no cascade place is free.
TRect CascadePlace(int areaWidth, int areaHeight, const std::vector<TRect>& existing);

// Tiles Count windows (already in their arrange order) over a work area of W by H. Orientation
// true puts two windows one above the other.
std::vector<TRect> ArrangeRects(int count, int areaWidth, int areaHeight, bool orientation);

// The arrange order of windows with these bounds: furthest left first, then highest.
std::vector<int> ArrangeOrder(const std::vector<TRect>& bounds);

}  // namespace orinthe
