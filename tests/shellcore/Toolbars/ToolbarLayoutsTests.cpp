/*
 * Checks the pixel arithmetic that places toolbar items and decides what goes behind the chevron.
 * ArrangeToolbarItems orders the items by Left, packs them from 0 and hides those that don't fit,
 * reporting its results in the order the items were given. ArrangeChevronPanel does a similar job
 * for a row of panel buttons but steps back less far. The remaining tests cover button sizes and
 * the wrapping of hint text, where a callback measures the text.
 */
#include "shell/Toolbars/Core/ToolbarLayouts.h"

#include <gtest/gtest.h>

#include "shell/Toolbars/Core/ToolbarDefinitions.h"

namespace orinthe {
namespace {

// The layout takes the kind as a plain number, which lets a case below pass -1 for a control of no
// listed class.
constexpr int32_t kSpacerRow = static_cast<int32_t>(TItemKind::ikSpacer);
constexpr int32_t kButtonRow = static_cast<int32_t>(TItemKind::ikImageButton);
constexpr int32_t kComboRow = static_cast<int32_t>(TItemKind::ikVirtualCombo);

// The left given here settles only the order, as the layout works out the final position itself. A
// left of -1 marks an item that stays hidden.
TLayoutItem Button(int32_t left, int32_t width = 22) {
    return {kButtonRow, left, width, 2, 20, true, 0};
}
TLayoutItem Combo(int32_t left, int32_t width) {
    return {kComboRow, left, width, 3, 18, false, 0};
}
// A blank is laid out as the shape class it shares with the spacer.
TLayoutItem Blank(int32_t left, int32_t width) {
    return {kSpacerRow, left, width, 4, 16, false, 0};
}

using V = TItemVisibility;

// Items must end by Width - 4, and a combo takes two pixels more than its width: 22 + 100 + 2 =
// 124 fits in 128 but not in 127. Once something is hidden the chevron stands at Width - 28, and
// earlier items that reach past it are hidden too. At width 69 the third button ends at 66, beyond
// 65; the chevron goes to 41, so the second, ending at 44, is hidden as well, while the first ends
// at 22 and stays.
TEST(ToolbarLayout, FitsHidesAndPlacesTheChevron) {
    struct Case {
        const char* name;
        std::vector<TLayoutItem> items;
        int32_t width;
        std::vector<int32_t> lefts;
        std::vector<TItemVisibility> visibility;
        std::vector<size_t> hidden;
        int32_t chevronLeft;  // -1: no chevron
    } cases[] = {
        {"all fit", {Button(0), Button(22), Button(44)}, 200, {0, 22, 44},
         {V::ivShown, V::ivShown, V::ivShown}, {}, -1},
        {"exactly Width - 4", {Button(0), Combo(22, 100)}, 128, {0, 22},
         {V::ivShown, V::ivShown}, {}, -1},
        {"one pixel more hides the last", {Button(0), Combo(22, 100)}, 127, {0, 22},
         {V::ivShown, V::ivHidden}, {1}, 99},
        {"walk back over what reaches under the chevron", {Button(0), Button(22), Button(44)}, 69,
         {0, 22, 44}, {V::ivShown, V::ivHidden, V::ivHidden}, {1, 2}, 41},
        {"walk back stops at the first", {Button(0), Button(22)}, 47, {0, 22},
         {V::ivHidden, V::ivHidden}, {0, 1}, 19},
        {"the first does not fit", {Button(0), Button(22)}, 20, {0, 22},
         {V::ivHidden, V::ivHidden}, {0, 1}, -8},
        {"sorted by Left, not by order given", {Button(50), Button(10), Button(0)}, 200,
         {44, 22, 0}, {V::ivShown, V::ivShown, V::ivShown}, {}, -1},
        {"equal Lefts keep the order given", {Button(5), Button(5), Button(0)}, 200, {22, 44, 0},
         {V::ivShown, V::ivShown, V::ivShown}, {}, -1},
        {"an item hidden for good stays out", {Button(0), Button(-1), Button(44)}, 1000,
         {0, -1, 22}, {V::ivShown, V::ivHidden, V::ivShown}, {}, -1},
        {"a blank keeps two pixels on both sides", {Button(0), Blank(22, 6), Button(30)}, 200,
         {0, 24, 32}, {V::ivShown, V::ivShown, V::ivShown}, {}, -1},
        {"a control of no listed class is passed over",
         {Button(0), {-1, 5, 40, 0, 10, false, 0}, Button(22)}, 200, {0, 5, 22},
         {V::ivShown, V::ivUntouched, V::ivShown}, {}, -1},
    };
    for (const auto& c : cases) {
        const TToolbarLayout layout = ArrangeToolbarItems(c.items, c.width);
        EXPECT_EQ(layout.Left, c.lefts) << c.name;
        EXPECT_EQ(layout.Visibility, c.visibility) << c.name;
        EXPECT_EQ(layout.Hidden, c.hidden) << c.name;
        // The chevron's Left can be negative, -8 at width 20, so hidden items also count as a sign
        // that it must show.
        EXPECT_EQ(layout.ChevronShown, c.chevronLeft != -1 || !c.hidden.empty()) << c.name;
        if (layout.ChevronShown) {
            EXPECT_EQ(layout.ChevronLeft, c.chevronLeft) << c.name;
        }
    }
}

// The order comes from Left, not from the order in which items were made. With 163 against 162,
// "SubCombo" follows the date control: the handle ends at 10, the date goes to 12 and the combo to
// 12 + 120 + 2 = 134. Left is reported in the order given, so 134 comes second.
TEST(ToolbarLayout, MovedItemFollowsTheOther) {
    // "SubCombo" was made first; moving it after "DateNavigator" gives it that Left + 1.
    const TLayoutItem grab{static_cast<int32_t>(TItemKind::ikGrabHandle), 0, 10, 0, 26, false, 0};
    const TLayoutItem date{static_cast<int32_t>(TItemKind::ikDatePicker), 12 + 150, 120, 4, 18,
                           false, 0};
    TLayoutItem sub{static_cast<int32_t>(TItemKind::ikComboBox), 12, 150, 4, 18, false, 0};
    sub.Left = date.Left + 1;
    const auto layout = ArrangeToolbarItems({grab, sub, date}, 400);
    EXPECT_EQ(layout.Left, (std::vector<int32_t>{0, 12 + 122, 12}));
}

// A caption width above 0 replaces the button's own 22, and the next button moves along to 50.
TEST(ToolbarLayout, CaptionedButtonsTakeTheirCaptionWidth) {
    TLayoutItem captioned = Button(0);
    captioned.CaptionWidth = 50;
    const auto layout = ArrangeToolbarItems({captioned, Button(22)}, 200);
    EXPECT_EQ(layout.Width[0], 50);
    EXPECT_EQ(layout.Left[1], 50);
}

// ChevronModel is an index into the items as given: the button at Left 0 comes third, hence 2.
// Without an image button it is -1.
TEST(ToolbarLayout, ChevronTakesTheFirstImageButtonInLeftOrder) {
    const auto layout =
        ArrangeToolbarItems({Combo(100, 200), Button(50), Button(0), Combo(300, 50)}, 120);
    EXPECT_EQ(layout.ChevronModel, 2);
    EXPECT_EQ(ArrangeToolbarItems({Combo(0, 300)}, 100).ChevronModel, -1);
}

// Buttons must end within the width less the border on both sides, and the chevron stands at width
// - 24. At most one further button is hidden to make room for it: in the narrow row the chevron is
// at 21 and the second button ends at 22, yet only the third and fourth are hidden.
TEST(ChevronPanel, ArrangesWithOneStepBack) {
    const std::vector<TPanelButton> wide = {{0, 22}, {22, 22}, {44, 22}, {66, 22}};
    const std::vector<TPanelButton> narrow = {{36, 10}, {0, 10}, {12, 10}, {24, 10}};
    struct Case {
        const char* name;
        const std::vector<TPanelButton>& buttons;
        int32_t width, border;
        size_t firstHidden;  // position in left order
        int32_t chevronLeft; // -1: none
    } cases[] = {
        {"all fit", wide, 88, 0, 4, -1},
        {"all fit inside the border", wide, 90, 1, 4, -1},
        {"one pixel short hides the last and the one before", wide, 87, 0, 2, 63},
        {"the border counts", wide, 89, 1, 2, 65},
        {"only one step back", narrow, 45, 0, 2, 21},
        {"the first does not fit", wide, 10, 0, 0, -14},
    };
    for (const auto& c : cases) {
        const TPanelArrangement a = ArrangeChevronPanel(c.buttons, c.width, c.border);
        EXPECT_EQ(a.FirstHidden, c.firstHidden) << c.name;
        EXPECT_EQ(a.ChevronShown, c.chevronLeft != -1) << c.name;
        if (a.ChevronShown) {
            EXPECT_EQ(a.ChevronLeft, c.chevronLeft) << c.name;
        }
    }
    // Order lists the indexes by left position, so the button at 36, given first, comes last.
    EXPECT_EQ(ArrangeChevronPanel(narrow, 100, 0).Order, (std::vector<size_t>{1, 2, 3, 0}));
}

// A picture gets 6 pixels more in width and 4 in height, no picture gives 24 by 24, and a menu
// arrow adds 8 to the width. With a caption the arrow adds 11 instead, 59 against 48; with the
// first argument false, the last one comes back as the width.
TEST(ImageButtonSize, AdjustSizeAndCaptionWidth) {
    struct Case {
        bool picture;
        int32_t w, h;
        bool menu;
        TButtonSize size;
    } cases[] = {
        {false, 0, 0, false, {24, 24}},
        {false, 0, 0, true, {32, 24}},
        {true, 16, 16, false, {22, 20}},
        {true, 16, 16, true, {30, 20}},
        {true, 32, 24, false, {38, 28}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdjustButtonSize(c.picture, c.w, c.h, c.menu), c.size)
            << c.w << "x" << c.h << (c.menu ? " menu" : "");
    EXPECT_EQ(CaptionButtonWidth(true, 40, true, 24), 59);
    EXPECT_EQ(CaptionButtonWidth(true, 40, false, 24), 48);
    EXPECT_EQ(CaptionButtonWidth(false, 40, true, 33), 33);
}

}  // namespace
}  // namespace orinthe

namespace orinthe {
namespace {

// A line may fill the width exactly: "one two" is 70 pixels and fits in 70. A word wider than the
// limit gets a line of its own and is not split, and breaks already in the text stay, even at its
// end.
TEST(HintText, WrapsAtSpacesWithinTheWidth) {
    // Every character is 10 pixels wide.
    const auto width = [](std::string_view s) { return static_cast<int32_t>(s.size()) * 10; };
    struct Case {
        const char* text;
        int32_t max;
        const char* wrapped;
    } cases[] = {
        {"", 100, ""},
        {"short", 100, "short"},
        {"one two three", 70, "one two\nthree"},
        {"one two three", 130, "one two three"},
        {"a verylongword b", 50, "a\nverylongword\nb"},
        {"first line\nsecond one here", 100, "first line\nsecond one\nhere"},
        {"ends with break\n", 200, "ends with break\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(WrapHintText(c.text, c.max, width), c.wrapped) << c.text;
}

}  // namespace
}  // namespace orinthe
