// The arithmetic of toolbars and button panels, without widgets: the left-to-right layout of a
// toolbar's items with the chevron that collects those that do not fit, the arrangement of a
// button panel under a chevron manager, and the sizes of image buttons. Text widths come in as
// numbers.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orinthe {

inline constexpr int32_t kChevronWidth = 20;

// One child control of a toolbar as the layout sees it.
struct TLayoutItem {
    int32_t KindRow = -1;  // the first kind-table row whose control class it is; -1 none
    int32_t Left = 0;      // below 0: hidden for good
    int32_t Width = 0;
    int32_t Top = 0;
    int32_t Height = 0;
    bool ImageButton = false;
    int32_t CaptionWidth = 0;  // above 0: a captioned image button takes this width
};

enum class TItemVisibility { ivUntouched, ivShown, ivHidden };

struct TToolbarLayout {
    // Per item, in the order given.
    std::vector<int32_t> Left;
    std::vector<int32_t> Width;
    std::vector<TItemVisibility> Visibility;
    // The items hidden for lack of room, left to right (indices into the items).
    std::vector<size_t> Hidden;
    bool ChevronShown = false;
    int32_t ChevronLeft = 0;
    // The first image button in left order, whose top and height the chevron takes; -1 none.
    int32_t ChevronModel = -1;
};

// Lays out the items of a toolbar Width wide. Items with equal Lefts keep the order given.
TToolbarLayout ArrangeToolbarItems(const std::vector<TLayoutItem>& items, int32_t width,
                                   int32_t chevronWidth = kChevronWidth);

// A button of a panel under a chevron manager.
struct TPanelButton {
    int32_t Left = 0;
    int32_t Width = 0;
};

struct TPanelArrangement {
    // Sorted by Left: the order of the buttons (indices into the buttons given).
    std::vector<size_t> Order;
    // The position in Order of the first hidden button; Order.size() when all fit.
    size_t FirstHidden = 0;
    bool ChevronShown = false;
    int32_t ChevronLeft = 0;
};

// The panel's buttons keep their places: the first that reaches past the panel's inner width
// and every one after it are hidden, with the one just before when it reaches into the
// chevron's room (one step back).
TPanelArrangement ArrangeChevronPanel(const std::vector<TPanelButton>& buttons, int32_t width,
                                      int32_t borderWidth, int32_t chevronWidth = kChevronWidth);

// The size of an auto-sized image button: 24 x 24; with a picture its size plus 6 by 4; a menu
// button 8 wider.
struct TButtonSize {
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const TButtonSize&) const = default;
};
TButtonSize AdjustButtonSize(bool hasPicture, int32_t pictureWidth, int32_t pictureHeight,
                             bool menuButton);
// The width a captioned button needs for a text TextWidth wide; CurrentWidth without caption.
int32_t CaptionButtonWidth(bool hasCaption, int32_t textWidth, bool menuButton,
                           int32_t currentWidth);

// The text broken at spaces into lines no wider than MaxWidth (a word wider than that stands on
// a line of its own); line breaks in the text stay.
std::string WrapHintText(std::string_view text, int32_t maxWidth,
                         const std::function<int32_t(std::string_view)>& textWidth);

}  // namespace orinthe
