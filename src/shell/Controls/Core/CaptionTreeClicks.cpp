/*
 * Names the part of a row that a point lies in, and decides from that part what a finished click
 * does.
 */
#include "shell/Controls/Core/CaptionTreeClicks.h"

namespace orinthe {

// The tests run from left to right, so each needs only its part's right edge. With ItemLeft 40 and
// Indentation 20, x = 19 is indent and 20 to 39 is the button, or indent without children.
TTreeHitPart TreeRowHitPart(const TTreeRowGeometry& row, int32_t x) {
    if (x < row.ItemLeft - row.Indentation) return TTreeHitPart::hpIndent;
    if (x < row.ItemLeft) return row.HasButton ? TTreeHitPart::hpButton : TTreeHitPart::hpIndent;
    if (x < row.LabelLeft) return TTreeHitPart::hpCheck;
    if (x < row.LabelLeft + row.IconWidth) return TTreeHitPart::hpIcon;
    if (x < row.LabelLeft + row.IconWidth + row.CaptionWidth) return TTreeHitPart::hpCaption;
    return TTreeHitPart::hpRight;
}

TTreeClickEffect CaptionTreeClick(bool SameNode, bool LeftButton, TTreeHitPart Part,
                                  bool HasChildren, TTreeClickArea Area) {
    if (!SameNode || !LeftButton || Part == TTreeHitPart::hpNowhere) return {};
    const bool label = Part == TTreeHitPart::hpCaption || Part == TTreeHitPart::hpIcon;
    const bool item = label || Part == TTreeHitPart::hpCheck || Part == TTreeHitPart::hpRight;
    // hpNowhere is already ruled out, so caRow can accept whatever part is left.
    const bool counts = Area == TTreeClickArea::caRow    ? true
                        : Area == TTreeClickArea::caItem ? item
                                                         : label;
    if (!counts) return {};
    return {HasChildren, true};
}

}  // namespace orinthe
