/*
 * Checks the two decisions behind a mouse click in a tree: which part of a row lies under a point,
 * and whether a click there toggles a folder, is reported, or does neither. TreeRowHitPart finds
 * the part from the row's geometry, and CaptionTreeClick weighs it against the button, the node
 * and the chosen click area. The areas widen from caption and icon, through the item, to the whole
 * row.
 */
#include "shell/Controls/Core/CaptionTreeClicks.h"

#include <gtest/gtest.h>

namespace orinthe {
namespace {

TEST(CaptionTreeClick, OnlyAPressAndReleaseOnOneCaptionOrIconCounts) {
    using P = TTreeHitPart;
    struct Case {
        const char* name;
        // True when press and release were on the same node; left is true for the left button.
        bool same, left;
        P part;
        bool children;
        bool toggle, report;
    };
    const Case cases[] = {
        {"an entry's caption", true, true, P::hpCaption, false, false, true},
        {"an entry's icon", true, true, P::hpIcon, false, false, true},
        {"a folder's caption toggles and reports", true, true, P::hpCaption, true, true, true},
        {"released on another node", false, true, P::hpCaption, false, false, false},
        {"the right button", true, false, P::hpCaption, true, false, false},
        {"the indent", true, true, P::hpIndent, false, false, false},
        {"a folder's expand button", true, true, P::hpButton, true, false, false},
        {"right of a caption", true, true, P::hpRight, true, false, false},
        {"a check box", true, true, P::hpCheck, false, false, false},
        {"no row", false, true, P::hpNowhere, false, false, false},
    };
    for (const Case& c : cases) {
        // Passing no area selects the narrowest one, where only the caption and the icon count.
        const TTreeClickEffect effect = CaptionTreeClick(c.same, c.left, c.part, c.children);
        EXPECT_EQ(effect.Toggle, c.toggle) << c.name;
        EXPECT_EQ(effect.Report, c.report) << c.name;
    }
}

TEST(CaptionTreeClick, OnTheWholeItemEverythingRightOfTheButtonCounts) {
    using P = TTreeHitPart;
    const std::pair<P, bool> cases[] = {
        {P::hpCaption, true}, {P::hpIcon, true},    {P::hpCheck, true},    {P::hpRight, true},
        {P::hpIndent, false}, {P::hpButton, false}, {P::hpNowhere, false},
    };
    for (const auto& [part, counts] : cases) {
        // The node has no children here, so only Report can vary with the part.
        EXPECT_EQ(CaptionTreeClick(true, true, part, false, TTreeClickArea::caItem).Report, counts)
            << static_cast<int>(part);
        EXPECT_FALSE(CaptionTreeClick(true, false, part, false, TTreeClickArea::caItem).Report);
    }
}

// On the whole row the indentation and the expand button count too; a folder then still toggles.
TEST(CaptionTreeClick, OnTheWholeRowEveryPartOfItCounts) {
    using P = TTreeHitPart;
    const std::pair<P, bool> cases[] = {
        {P::hpIndent, true},  {P::hpButton, true}, {P::hpCheck, true},    {P::hpIcon, true},
        {P::hpCaption, true}, {P::hpRight, true},  {P::hpNowhere, false},
    };
    for (const auto& [part, counts] : cases) {
        SCOPED_TRACE(static_cast<int>(part));
        const TTreeClickEffect folder =
            CaptionTreeClick(true, true, part, true, TTreeClickArea::caRow);
        // For a folder both effects go together: a part that counts toggles and reports, and
        // hpNowhere does neither.
        EXPECT_EQ(folder.Report, counts);
        EXPECT_EQ(folder.Toggle, counts);
        // Even the widest area still needs the same node for press and release, and the left
        // button.
        EXPECT_FALSE(CaptionTreeClick(false, true, part, false, TTreeClickArea::caRow).Report);
        EXPECT_FALSE(CaptionTreeClick(true, false, part, false, TTreeClickArea::caRow).Report);
    }
}

TEST(CaptionTreeClick, APointFallsInTheRowPartUnderIt) {
    // Level 2 at 10 pixels a level: the button in 10..19, a check box 20..35, the icon 36..59,
    // the caption 60..99.
    const TTreeRowGeometry row{20, 36, 10, true, 24, 40};
    // Without a button its strip belongs to the indentation, so x = 15 gives hpIndent.
    TTreeRowGeometry leaf = row;
    leaf.HasButton = false;
    struct Case {
        const TTreeRowGeometry& geometry;
        int32_t x;
        TTreeHitPart part;
    };
    // The points sit on both sides of the borders: each part includes its left edge and excludes
    // its right one, so 59 is still the icon and 60 already the caption.
    const Case cases[] = {
        {row, 0, TTreeHitPart::hpIndent},   {row, 9, TTreeHitPart::hpIndent},
        {row, 10, TTreeHitPart::hpButton},  {leaf, 15, TTreeHitPart::hpIndent},
        {row, 20, TTreeHitPart::hpCheck},   {row, 36, TTreeHitPart::hpIcon},
        {row, 59, TTreeHitPart::hpIcon},    {row, 60, TTreeHitPart::hpCaption},
        {row, 99, TTreeHitPart::hpCaption}, {row, 100, TTreeHitPart::hpRight},
    };
    for (const Case& c : cases) EXPECT_EQ(TreeRowHitPart(c.geometry, c.x), c.part) << "x = " << c.x;
}

}  // namespace
}  // namespace orinthe
