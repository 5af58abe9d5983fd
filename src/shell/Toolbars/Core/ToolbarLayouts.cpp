/*
 * Works out toolbar and panel layouts from plain numbers, without touching a control.
 * ArrangeToolbarItems packs items from the left and moves them, while ArrangeChevronPanel leaves
 * buttons in place and finds where to cut. Both sort indices instead of the input, so their
 * results refer to positions in the caller's list. The remaining functions compute button sizes
 * and wrap hint text with a measuring function from the caller.
 */
#include "shell/Toolbars/Core/ToolbarLayouts.h"

#include <algorithm>
#include <numeric>

#include "shell/Toolbars/Core/ToolbarDefinitions.h"

namespace orinthe {

namespace {

constexpr int32_t kLayoutEndRoom = 4;
// In a toolbar this is the gap right of the chevron. In a panel it serves only the overlap test;
// the gap there is kPanelChevronRoom.
constexpr int32_t kChevronRoom = 8;
constexpr int32_t kPanelChevronRoom = 4;

}  // namespace

TToolbarLayout ArrangeToolbarItems(const std::vector<TLayoutItem>& items, int32_t width,
                                   int32_t chevronWidth) {
    TToolbarLayout layout;
    const size_t n = items.size();
    layout.Visibility.assign(n, TItemVisibility::ivUntouched);
    layout.Left.resize(n);
    layout.Width.resize(n);
    std::vector<size_t> collected;
    for (size_t i = 0; i < n; ++i) {
        layout.Left[i] = items[i].Left;
        layout.Width[i] = items[i].Width;
        // A negative Left takes the item out of the layout: it is hidden, uses no room and does
        // not appear in layout.Hidden.
        if (items[i].Left < 0)
            layout.Visibility[i] = TItemVisibility::ivHidden;
        else
            collected.push_back(i);
    }
    std::stable_sort(collected.begin(), collected.end(),
                     [&](size_t a, size_t b) { return items[a].Left < items[b].Left; });

    const int32_t limit = width - kLayoutEndRoom;
    int32_t sum = 0;
    size_t misfit = collected.size();
    for (size_t k = 0; k < collected.size(); ++k) {
        const size_t i = collected[k];
        const TLayoutItem& item = items[i];
        // An item without a known kind takes no room and keeps its place, but it can still end up
        // in Hidden when it stands beyond the cut.
        if (item.KindRow < 0 || item.KindRow >= kItemKindCount) continue;
        const TItemKindRow& row = ItemKindRow(static_cast<TItemKind>(item.KindRow));
        sum += row.LeftMargin;
        layout.Left[i] = sum;
        if (item.ImageButton && item.CaptionWidth > 0) layout.Width[i] = item.CaptionWidth;
        // An image button of width 24 followed by a combo box of width 100 gives Left 0 and 24 and
        // a sum of 126, right margin included. With the end room of 4, both fit from a width of
        // 130 on.
        sum += layout.Width[i] + row.RightMargin;
        layout.Visibility[i] = TItemVisibility::ivShown;
        if (sum > limit) {
            misfit = k;
            break;
        }
    }
    if (misfit == collected.size()) return layout;

    // Everything after the first misfit is hidden too, even an item narrow enough to fit, so the
    // menu continues the toolbar's order.
    layout.Hidden.assign(collected.begin() + static_cast<std::ptrdiff_t>(misfit), collected.end());
    const int32_t chevronRoom = width - kChevronRoom - chevronWidth;
    // Walks back from the misfit and hides items that reach the chevron's place. With width 200
    // and a chevron of 20 the limit is 172: an item ending at 172 goes, one ending at 171 stays
    // and ends the walk. Testing k before lowering it keeps the unsigned index from wrapping at 0.
    for (size_t k = misfit; k-- > 0;) {
        const size_t i = collected[k];
        if (layout.Left[i] + layout.Width[i] < chevronRoom) break;
        // Inserting at the front keeps Hidden in left-to-right order.
        layout.Hidden.insert(layout.Hidden.begin(), i);
    }
    for (size_t i : layout.Hidden) layout.Visibility[i] = TItemVisibility::ivHidden;
    layout.ChevronShown = true;
    layout.ChevronLeft = width - chevronWidth - kChevronRoom;
    // Takes the leftmost image button, whether shown or hidden; without one, ChevronModel keeps
    // its initial value.
    for (size_t i : collected)
        if (items[i].ImageButton) {
            layout.ChevronModel = static_cast<int32_t>(i);
            break;
        }
    return layout;
}

TPanelArrangement ArrangeChevronPanel(const std::vector<TPanelButton>& buttons, int32_t width,
                                      int32_t borderWidth, int32_t chevronWidth) {
    TPanelArrangement arrangement;
    arrangement.Order.resize(buttons.size());
    std::iota(arrangement.Order.begin(), arrangement.Order.end(), size_t{0});
    std::stable_sort(arrangement.Order.begin(), arrangement.Order.end(),
                     [&](size_t a, size_t b) { return buttons[a].Left < buttons[b].Left; });
    // With width 200 and a border of 1, a button ending at 198 still fits and one ending at 199
    // does not.
    const int32_t inner = width - 2 * borderWidth;
    size_t first = 0;
    while (first < arrangement.Order.size()) {
        const TPanelButton& b = buttons[arrangement.Order[first]];
        if (b.Left + b.Width > inner) break;
        ++first;
    }
    arrangement.FirstHidden = first;
    if (first == arrangement.Order.size()) return arrangement;
    if (first > 0) {
        const TPanelButton& before = buttons[arrangement.Order[first - 1]];
        // The chevron appears only now that something is hidden, so the last fitting button may
        // have to give way. With width 200 and a chevron of 20 it does so when it ends beyond 172,
        // and the chevron stands at 176.
        if (before.Left + before.Width > width - chevronWidth - kChevronRoom)
            arrangement.FirstHidden = first - 1;
    }
    arrangement.ChevronShown = true;
    arrangement.ChevronLeft = width - chevronWidth - kPanelChevronRoom;
    return arrangement;
}

// A 16 by 16 picture gives 22 by 20, or 30 by 20 for a menu button. Without a picture the sizes
// are 24 by 24 and 32 by 24.
TButtonSize AdjustButtonSize(bool hasPicture, int32_t pictureWidth, int32_t pictureHeight,
                             bool menuButton) {
    TButtonSize size{24, 24};
    if (hasPicture) size = {pictureWidth + 6, pictureHeight + 4};
    if (menuButton) size.Width += 8;
    return size;
}

int32_t CaptionButtonWidth(bool hasCaption, int32_t textWidth, bool menuButton,
                           int32_t currentWidth) {
    if (!hasCaption) return currentWidth;
    // A text 50 wide gives 58, or 69 for a menu button.
    return textWidth + (menuButton ? 19 : 8);
}

std::string WrapHintText(std::string_view text, int32_t maxWidth,
                         const std::function<int32_t(std::string_view)>& textWidth) {
    std::string result;
    size_t start = 0;
    // The "<=" gives the empty paragraph after a final line break its own pass; start then moves
    // past the end and the loop stops.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        size_t pos = 0;
        while (pos < paragraph.size()) {
            const size_t space = std::min(paragraph.find(' ', pos), paragraph.size());
            const std::string_view word = paragraph.substr(pos, space - pos);
            const std::string longer =
                line.empty() ? std::string(word) : line + " " + std::string(word);
            // A line is broken only when it already holds a word, so a single word wider than
            // maxWidth stands uncut on its own line. At one unit per character and a maximum of
            // 10, "alpha beta gamma" becomes "alpha beta" and "gamma", as exactly 10 still fits.
            if (!line.empty() && textWidth(longer) > maxWidth) {
                result += line + "\n";
                line = word;
            } else {
                line = longer;
            }
            pos = space + 1;
        }
        result += line;
        if (end < text.size()) result += "\n";
        start = end + 1;
    }
    return result;
}

}  // namespace orinthe
