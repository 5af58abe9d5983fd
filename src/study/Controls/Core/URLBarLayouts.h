// The row of a URL bar: captions (some of them links) laid out side by side from their measured
// widths, the item and scroll-button rectangles, hit tests, smooth scrolling clamped to the
// row's ends, and the press / move / release steps of the scroll buttons and items. The
// auto-repeat timer is a flag with a step that the widget's timer reads; each tick calls Tick.
//
// Coordinates are horizontal pixels of the bar's client area (items span its whole height).
// No Qt: the URL bar widget measures and draws.
//
// Thread-safety: GUI thread only (one bar's row).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orinthe {

struct TURLItem {
    std::string Caption;
    std::string URL;  // empty for plain text
    int32_t Width = 0;
};

// A horizontal extent in client pixels: Left <= x < Right.
struct TURLSpan {
    int32_t Left = 0;
    int32_t Right = 0;
    bool Contains(int32_t x) const { return x >= Left && x < Right; }
    bool operator==(const TURLSpan&) const = default;
};

enum class TURLButton { ubNone, ubLeft, ubRight };

class TURLBarLayout {
  public:
    using TMeasure = std::function<int32_t(const std::string& caption)>;

    static constexpr int32_t DefaultItemSpacing = 6;
    static constexpr int32_t DefaultScrollSize = 2;
    static constexpr int32_t DefaultScrollDelay = 20;
    static constexpr int32_t DefaultLeftMargin = 2;

    // The items change; call Layout afterwards.
    void AddItem(const std::string& caption, const std::string& url);
    void InsertItem(int32_t index, const std::string& caption, const std::string& url);
    void Clear();
    const std::vector<TURLItem>& Items() const { return FItems; }
    int32_t ItemCount() const { return static_cast<int32_t>(FItems.size()); }

    void SetItemSpacing(int32_t spacing) { FItemSpacing = spacing; }
    int32_t ItemSpacing() const { return FItemSpacing; }
    void SetLeftMargin(int32_t margin) { FLeftMargin = margin; }
    int32_t LeftMargin() const { return FLeftMargin; }
    void SetScrollSize(int32_t size) { FScrollSize = size; }
    int32_t ScrollSize() const { return FScrollSize; }
    void SetButtonWidth(int32_t width) { FButtonWidth = width; }
    int32_t ButtonWidth() const { return FButtonWidth; }

    // Measures every caption and lays the row out from its start: not scrolled, nothing
    // pressed.
    void Layout(int32_t clientWidth, const TMeasure& measure);
    // The client width changed: the row keeps its widths and, where it can, its position.
    void Resize(int32_t clientWidth);

    int32_t ClientWidth() const { return FClientWidth; }
    int32_t TotalWidth() const { return FTotalWidth; }
    int32_t ScrollPos() const { return FScrollPos; }
    // The row is wider than the client: the scroll buttons show.
    bool Scrollable() const { return FScrollable; }

    TURLSpan ItemRect(int32_t index) const;
    // Between the scroll buttons (the whole client without them).
    TURLSpan TextArea() const;
    TURLSpan ButtonRect(TURLButton button) const;
    // The item at x, clipped to the text area; -1 for none.
    int32_t ItemAt(int32_t x) const;
    TURLButton ButtonAt(int32_t x) const;
    // The items to draw: those overlapping the text area, in order.
    std::vector<int32_t> VisibleItems() const;

    // Scrolls by d pixels within the row's ends. True when the position changed.
    bool Scroll(int32_t d);
    // The scroll position that shows the row's end.
    int32_t MaxScrollPos() const;

    bool ButtonEnabled(TURLButton button) const;
    bool ButtonPushed(TURLButton button) const;
    bool ButtonTracking(TURLButton button) const;

    // Mouse steps at client x. Release returns the URL to open, if any.
    void Press(int32_t x);
    void Move(int32_t x);
    std::optional<std::string> Release(int32_t x);
    // The auto-repeat timer: whether it runs and its step in pixels.
    bool TimerRunning() const { return FTimerRunning; }
    int32_t TimerStep() const { return FTimerStep; }
    // One timer tick. True when the row moved.
    bool Tick();

    int32_t ClickIndex() const { return FClickIndex; }

  private:
    struct TButtonState {
        bool Tracking = false;
        bool Pushed = false;
        bool Enabled = false;
    };

    TButtonState& State(TURLButton button) { return button == TURLButton::ubLeft ? FLeft : FRight; }
    const TButtonState& State(TURLButton button) const {
        return button == TURLButton::ubLeft ? FLeft : FRight;
    }
    int32_t UsableWidth() const;
    void SetButtonsEnabled();
    int32_t StepOf(TURLButton button) const;

    std::vector<TURLItem> FItems;
    TButtonState FLeft;
    TButtonState FRight;
    int32_t FButtonWidth = 16;
    int32_t FClientWidth = 0;
    int32_t FScrollPos = 0;
    int32_t FTotalWidth = 0;
    int32_t FClickIndex = -1;
    bool FScrollable = false;
    int32_t FItemSpacing = DefaultItemSpacing;
    int32_t FScrollSize = DefaultScrollSize;
    int32_t FLeftMargin = DefaultLeftMargin;
    bool FTimerRunning = false;
    int32_t FTimerStep = 0;
};

}  // namespace orinthe
