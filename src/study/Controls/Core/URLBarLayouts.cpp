/*
 * Places captions in a row, works out which pixels belong to items and which to the scroll
 * buttons, and turns mouse steps into scrolling or a URL to open. Layout stores the widths and
 * their total; rectangles and hit tests are then computed on demand from these, the client width
 * and the scroll position. Press records either an item or a tracked button, Move and Tick act on
 * the button, and Release settles both. Changed items need a new Layout before the geometry is
 * right.
 */
#include "study/Controls/Core/URLBarLayouts.h"

#include <algorithm>

namespace orinthe {

void TURLBarLayout::AddItem(const std::string& caption, const std::string& url) {
    FItems.push_back({caption, url, 0});
}

void TURLBarLayout::InsertItem(int32_t index, const std::string& caption, const std::string& url) {
    // A negative index inserts at the front, one past the end appends.
    index = std::clamp(index, 0, ItemCount());
    FItems.insert(FItems.begin() + index, TURLItem{caption, url, 0});
}

void TURLBarLayout::Clear() {
    FItems.clear();
    FScrollable = false;
    FScrollPos = 0;
    FTotalWidth = 0;
    FClickIndex = -1;
    FLeft = {};
    FRight = {};
    FTimerRunning = false;
}

void TURLBarLayout::Layout(int32_t clientWidth, const TMeasure& measure) {
    FClientWidth = std::max(clientWidth, 0);
    FScrollable = false;
    FScrollPos = 0;
    FClickIndex = -1;
    FTotalWidth = 0;
    if (!FItems.empty()) {
        int32_t sum = 0;
        for (TURLItem& item : FItems) {
            item.Width = measure ? std::max(measure(item.Caption), 0) : 0;
            sum += item.Width;
        }
        // Widths 50 and 30 with spacing 6 give 80 + 12 - 1 = 91, so a client of 91 pixels still
        // shows the row without buttons and one of 90 does not.
        FTotalWidth = sum + ItemCount() * FItemSpacing - 1;
        FScrollable = FClientWidth < FTotalWidth;
    }
    SetButtonsEnabled();
}

void TURLBarLayout::Resize(int32_t clientWidth) {
    FClientWidth = std::max(clientWidth, 0);
    // Has to be settled before the clamp below, since MaxScrollPos depends on whether the buttons
    // take their share of the width.
    FScrollable = !FItems.empty() && FClientWidth < FTotalWidth;
    FScrollPos = std::clamp(FScrollPos, 0, MaxScrollPos());
    if (!FScrollable) {
        // The buttons are gone, so a press still tracked on one of them must not go on scrolling.
        FLeft = {};
        FRight = {};
        FTimerRunning = false;
    }
    SetButtonsEnabled();
}

int32_t TURLBarLayout::UsableWidth() const {
    return FClientWidth - (FScrollable ? 2 * FButtonWidth : 0);
}

int32_t TURLBarLayout::MaxScrollPos() const {
    // For a total of 91, a client of 60 and buttons of 16 the usable width is 28 and the last
    // position 63; a row that fits gives 0.
    return std::max(FTotalWidth - UsableWidth(), 0);
}

TURLSpan TURLBarLayout::ItemRect(int32_t index) const {
    if (index < 0 || index >= ItemCount()) return {};
    // The result is not clipped: a scrolled row has items with negative edges or edges under a
    // button, and callers cut them to TextArea.
    int32_t left = FLeftMargin - FScrollPos + (FScrollable ? FButtonWidth : 0);
    for (int32_t i = 0; i < index; ++i) left += FItems[static_cast<size_t>(i)].Width + FItemSpacing;
    return {left, left + FItems[static_cast<size_t>(index)].Width};
}

TURLSpan TURLBarLayout::TextArea() const {
    const int32_t buttons = FScrollable ? FButtonWidth : 0;
    // A bar too narrow for both buttons gives an empty span, not a reversed one: a client of 20
    // with buttons of 16 yields 16 to 16.
    return {buttons, std::max(FClientWidth - buttons, buttons)};
}

TURLSpan TURLBarLayout::ButtonRect(TURLButton button) const {
    if (!FScrollable || button == TURLButton::ubNone) return {};
    if (button == TURLButton::ubLeft) return {0, FButtonWidth};
    return {FClientWidth - FButtonWidth, FClientWidth};
}

int32_t TURLBarLayout::ItemAt(int32_t x) const {
    const TURLSpan area = TextArea();
    for (int32_t i = 0; i < ItemCount(); ++i) {
        TURLSpan r = ItemRect(i);
        if (r.Left >= area.Right) break;
        // Clipping keeps the part of an item that lies under a scroll button from taking that
        // button's clicks. An x in the gap between two items matches neither.
        r.Left = std::max(r.Left, area.Left);
        r.Right = std::min(r.Right, area.Right);
        if (r.Contains(x)) return i;
    }
    return -1;
}

TURLButton TURLBarLayout::ButtonAt(int32_t x) const {
    if (!FScrollable) return TURLButton::ubNone;
    if (ButtonRect(TURLButton::ubLeft).Contains(x)) return TURLButton::ubLeft;
    if (ButtonRect(TURLButton::ubRight).Contains(x)) return TURLButton::ubRight;
    return TURLButton::ubNone;
}

std::vector<int32_t> TURLBarLayout::VisibleItems() const {
    std::vector<int32_t> shown;
    const TURLSpan area = TextArea();
    for (int32_t i = 0; i < ItemCount(); ++i) {
        const TURLSpan r = ItemRect(i);
        if (r.Left >= area.Right) break;
        if (r.Right > area.Left) shown.push_back(i);
    }
    return shown;
}

void TURLBarLayout::SetButtonsEnabled() {
    FLeft.Enabled = FScrollable && FScrollPos > 0;
    FRight.Enabled = FScrollable && FScrollPos < FTotalWidth - UsableWidth();
}

bool TURLBarLayout::Scroll(int32_t d) {
    // Near an end the step is shortened: from 62 with a maximum of 63, a step of 2 stops at 63,
    // and the next one returns false.
    const int32_t pos = std::clamp(FScrollPos + d, 0, MaxScrollPos());
    if (pos == FScrollPos) return false;
    FScrollPos = pos;
    SetButtonsEnabled();
    return true;
}

bool TURLBarLayout::ButtonEnabled(TURLButton button) const {
    // State answers with the right button for anything but ubLeft, so ubNone has to be ruled out
    // first.
    return button != TURLButton::ubNone && State(button).Enabled;
}

bool TURLBarLayout::ButtonPushed(TURLButton button) const {
    return button != TURLButton::ubNone && State(button).Pushed;
}

bool TURLBarLayout::ButtonTracking(TURLButton button) const {
    return button != TURLButton::ubNone && State(button).Tracking;
}

int32_t TURLBarLayout::StepOf(TURLButton button) const {
    return button == TURLButton::ubRight ? FScrollSize : -FScrollSize;
}

void TURLBarLayout::Press(int32_t x) {
    // A plain text item is recorded too; its empty URL is sorted out on release.
    FClickIndex = ItemAt(x);
    if (FClickIndex != -1) return;
    const TURLButton button = ButtonAt(x);
    if (button == TURLButton::ubNone || !State(button).Enabled) return;
    State(button).Tracking = true;
    State(button).Pushed = true;
    // Nothing scrolls yet: the movement comes from Tick while the button is held and from Release.
    FTimerStep = StepOf(button);
    FTimerRunning = true;
}

void TURLBarLayout::Move(int32_t x) {
    const TURLButton over = ButtonAt(x);
    for (TURLButton button : {TURLButton::ubLeft, TURLButton::ubRight}) {
        TButtonState& state = State(button);
        if (!state.Tracking) continue;
        // Dragging off the held button pauses the repeat and coming back resumes it; the step set
        // by Press still applies because tracking stays with that button.
        state.Pushed = over == button;
        FTimerRunning = state.Pushed;
    }
}

std::optional<std::string> TURLBarLayout::Release(int32_t x) {
    FTimerRunning = false;
    std::optional<std::string> url;
    if (FClickIndex == -1) {
        const TURLButton over = ButtonAt(x);
        // A release away from the button ends its tracking too, so that a later press on the
        // other button does not drive this one.
        for (TURLButton button : {TURLButton::ubLeft, TURLButton::ubRight}) {
            TButtonState& state = State(button);
            if (!state.Tracking) continue;
            state.Tracking = false;
            state.Pushed = false;
            // One step on release makes a click shorter than the first timer tick move the row as
            // well.
            if (over == button) Scroll(StepOf(button));
        }
    } else if (ItemAt(x) == FClickIndex) {
        // Reached only when press and release hit the same item, so dragging off a link cancels
        // it.
        const std::string& target = FItems[static_cast<size_t>(FClickIndex)].URL;
        if (!target.empty()) url = target;
    }
    FClickIndex = -1;
    return url;
}

bool TURLBarLayout::Tick() {
    // At the row's end this returns false but the timer flag stays set until the button is left or
    // released.
    return FTimerRunning && Scroll(FTimerStep);
}

}  // namespace orinthe
