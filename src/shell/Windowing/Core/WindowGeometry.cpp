/*
 * Turns plain sizes into rectangles and points into hit areas, keeping no state between calls.
 * LayoutFrameWindow makes the rectangles that FrameHitTest reads, and EffectiveHit then reduces a
 * hit to what the window may do with it. ClampToWorkArea corrects requested bounds, while
 * CascadePlace and ArrangeRects choose bounds for new and tiled windows.
 */
#include "shell/Windowing/Core/WindowGeometry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orinthe {

bool RectContains(const TRect& r, int x, int y) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

// The index must be valid, as captionWidths is read unchecked. A tab is its caption plus 10 pixels
// and the next starts one pixel further on, so widths 30 and 50 give tabs from 4 to 44 and from 45
// to 105; x = 44 hits neither.
TRect TabRect(const std::vector<int>& captionWidths, int index, int rackHeight) {
    int left = kTabRackMargin;
    for (int i = 0; i < index; ++i) left += captionWidths[i] + 2 * kTabInnerMargin + 2 + 1;
    const int width = captionWidths[index] + 2 * kTabInnerMargin + 2;
    return {left, 0, left + width, rackHeight - 1};
}

int TabAt(const std::vector<int>& captionWidths, int x, int y, int rackHeight) {
    for (int i = 0; i < static_cast<int>(captionWidths.size()); ++i)
        if (RectContains(TabRect(captionWidths, i, rackHeight), x, y)) return i;
    return -1;
}

TFrameLayout LayoutFrameWindow(int cx, int cy, int captionHeight, int buttonHeight,
                               int borderWidth) {
    TFrameLayout l;
    // Right and Bottom are held at 2 or more, so a tiny window gives an empty rectangle, not an
    // inverted one.
    const TRect outer{2, 2, std::max(2, cx - 2), std::max(2, cy - 2)};
    l.Caption = outer;
    l.Caption.Bottom = std::min(outer.Bottom, outer.Top + captionHeight);
    l.Client = {outer.Left + borderWidth, l.Caption.Bottom + 2, outer.Right - borderWidth,
                outer.Bottom - borderWidth};
    if (l.Client.Right < l.Client.Left) l.Client.Right = l.Client.Left;
    if (l.Client.Bottom < l.Client.Top) l.Client.Bottom = l.Client.Top;
    // With captionHeight and buttonHeight both 18, s is 14. In a window 320 wide Close then spans
    // 302 to 316, Maximise 286 to 300, Minimise 272 to 286 and Help 256 to 270.
    const int s = std::max(0, std::min(buttonHeight, captionHeight - 4));
    const int top = l.Caption.Top + (RectHeight(l.Caption) - s) / 2;
    auto square = [&](int right) { return TRect{right - s, top, right, top + s}; };
    l.Close = square(l.Caption.Right - 2);
    l.Maximise = square(l.Close.Left - 2);
    l.Minimise = square(l.Maximise.Left);
    l.Help = square(l.Minimise.Left - 2);
    return l;
}

THitArea FrameHitTest(const TFrameLayout& layout, const TFrameMetrics& m, int x, int y) {
    const int b = m.BorderWidth, w = m.Width, h = m.Height;
    THitArea edge = THitArea::haNothing;
    if (y <= b || y >= h - 2 * b) {
        const bool top = y <= 2 * b;
        if (x < m.MenuButtonWidth)
            edge = top ? THitArea::haTopLeft : THitArea::haBottomLeft;
        else if (x > w - m.MenuButtonWidth)
            edge = top ? THitArea::haTopRight : THitArea::haBottomRight;
        else
            edge = top ? THitArea::haTop : THitArea::haBottom;
    }
    // Runs second and overwrites the result above, so the side edges win where the bands cross. In
    // a window 190 high with a border of 2 and corners of 18, (1, 10) is top left and (1, 100) is
    // left.
    if (x <= 2 * b || x >= w - 2 * b) {
        const bool left = x <= 2 * b;
        if (y < m.MenuButtonHeight)
            edge = left ? THitArea::haTopLeft : THitArea::haTopRight;
        else if (y > h - m.MenuButtonHeight)
            edge = left ? THitArea::haBottomLeft : THitArea::haBottomRight;
        else
            edge = left ? THitArea::haLeft : THitArea::haRight;
    }
    if (edge != THitArea::haNothing) return edge;
    if (RectContains(layout.Caption, x, y)) {
        if (RectContains(layout.Close, x, y)) return THitArea::haClose;
        if (RectContains(layout.Maximise, x, y)) return THitArea::haMaximise;
        if (RectContains(layout.Minimise, x, y)) return THitArea::haMinimise;
        if (RectContains(layout.Help, x, y)) return THitArea::haHelp;
        return THitArea::haCaption;
    }
    if (RectContains(layout.Client, x, y)) return THitArea::haClient;
    return THitArea::haNothing;
}

bool IsButtonHit(THitArea hit) {
    return hit == THitArea::haClose || hit == THitArea::haMaximise || hit == THitArea::haMinimise ||
           hit == THitArea::haHelp;
}

THitArea EffectiveHit(THitArea hit, bool maximised) {
    if (hit == THitArea::haNothing) return hit;
    if (maximised || IsButtonHit(hit)) return THitArea::haClient;
    return hit;
}

TRect ClampToWorkArea(const TRect& current, const TRect& requested, const TRect& area) {
    TRect r = requested;
    // The far edge is handled first and the near edge last, so a window larger than the area
    // starts at areaLo and is cut at areaHi. In an area from 0 to 100 with curLo 10, a request for
    // 80 to 110 becomes 70 to 100, 10 to 110 becomes 10 to 100, and -20 to 30 becomes 0 to 50.
    auto axis = [](int curLo, int& lo, int& hi, int areaLo, int areaHi) {
        if (hi > areaHi) {
            if (lo != curLo) {
                const int size = hi - lo;
                hi = areaHi;
                lo = areaHi - size;
            } else {
                hi = areaHi;
            }
        }
        if (lo < areaLo) {
            hi += areaLo - lo;
            lo = areaLo;
            hi = std::min(hi, areaHi);
        }
    };
    axis(current.Left, r.Left, r.Right, area.Left, area.Right);
    axis(current.Top, r.Top, r.Bottom, area.Top, area.Bottom);
    return r;
}

int WindowButtonWidth(int barWidth, int count) {
    if (count <= 0) return 0;
    // Each button has a gap of 4 before it: five on a bar of 640 get (640 - 20) / 5 = 124, while
    // two would get 316 and are held at 150.
    return std::clamp((barWidth - 4 * count) / count, 0, kWindowButtonMaxWidth);
}

std::vector<TRect> WindowButtonRects(int barWidth, int barHeight, int count) {
    std::vector<TRect> rects;
    const int w = WindowButtonWidth(barWidth, count);
    const int h = std::max(0, barHeight - 4);
    for (int i = 0, x = 4; i < count; ++i, x += w + 4) rects.push_back({x, 3, x + w, 3 + h});
    return rects;
}

TRect CascadePlace(int areaWidth, int areaHeight, const std::vector<TRect>& existing) {
    const int w = areaWidth - areaWidth / 5;
    const int h = areaHeight - areaHeight / 5;
    int c = kCascadeLeft, s = 0, x = kCascadeLeft, y = kCascadeTop;
    auto taken = [&] {
        return std::any_of(existing.begin(), existing.end(),
                           [&](const TRect& r) { return r.Left == x && r.Top == y; });
    };
    while (taken()) {
        y += kCascadeStep;
        x += kCascadeStep;
        // The diagonal has reached the bottom, so the next one starts at the top, one step further
        // right. In an area 600 high h is 480, which leaves six places, y = 4 to 104, on each
        // diagonal.
        if (h + y > areaHeight) {
            y = kCascadeTop;
            c += kCascadeStep;
            x = c;
            if (w + x > areaWidth) {
                // No start column is left in this pass. The next pass shifts its columns by 10 to
                // fall between the earlier ones; s grows each time, so the search ends once even
                // the first column does not fit.
                s += 10;
                c = s + 2;
                x = c;
                if (w + c > areaWidth) return {0, 0, w, h};
            }
        }
    }
    return {x, y, x + w, y + h};
}

std::vector<TRect> ArrangeRects(int count, int areaWidth, int areaHeight, bool orientation) {
    const int W = areaWidth, H = areaHeight;
    std::vector<TRect> rects;
    if (count <= 0) return rects;
    if (count == 2) {
        if (orientation) return {{0, 0, W, H / 2}, {0, H / 2, W, H}};
        return {{0, 0, W / 2, H}, {W / 2, 0, W, H}};
    }
    if (count == 3) {
        if (orientation) return {{0, 0, W, H / 2}, {0, H / 2, W / 2, H}, {W / 2, H / 2, W, H}};
        return {{0, 0, W / 2, H}, {W / 2, 0, W, H / 2}, {W / 2, H / 2, W, H}};
    }
    // Starts from the largest square grid; whole extra rows go to all columns and the remainder to
    // the last one. Seven windows give cols 2 and rest 3, then rows 3 and rest 1, so the columns
    // hold 3 and 4.
    const int cols = static_cast<int>(std::sqrt(static_cast<double>(count)) + 1e-9);
    int rows = cols, rest = count - cols * cols;
    if (rest >= cols) {
        rows += rest / cols;
        rest %= cols;
    }
    const int cw = W / cols;
    for (int col = 0; col < cols; ++col) {
        const bool lastCol = col == cols - 1;
        const int k = lastCol ? rows + rest : rows;
        // The last column and last row run to W and H, which takes up the pixels lost in the
        // divisions.
        const int left = cw * col, right = lastCol ? W : cw * (col + 1);
        const int rh = H / k;
        for (int row = 0; row < k; ++row)
            rects.push_back({left, rh * row, right, row == k - 1 ? H : rh * (row + 1)});
    }
    return rects;
}

std::vector<int> ArrangeOrder(const std::vector<TRect>& bounds) {
    std::vector<int> order(bounds.size());
    std::iota(order.begin(), order.end(), 0);
    // The result holds indexes into bounds. The sort is stable, so windows with the same corner
    // keep their input order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (bounds[a].Left != bounds[b].Left) return bounds[a].Left < bounds[b].Left;
        return bounds[a].Top < bounds[b].Top;
    });
    return order;
}

}  // namespace orinthe
