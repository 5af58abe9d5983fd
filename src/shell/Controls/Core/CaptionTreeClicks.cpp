#include "shell/Controls/Core/CaptionTreeClicks.h"

namespace orinthe {

TTreeHitPart TreeRowHitPart(const TTreeRowGeometry& row, int32_t x) {
    if (x < row.ItemLeft - row.Indentation) return TTreeHitPart::hpIndent;
    if (x < row.ItemLeft) return row.HasButton ? TTreeHitPart::hpButton : TTreeHitPart::hpIndent;
    if (x < row.LabelLeft) return TTreeHitPart::hpCheck;
    if (x < row.LabelLeft + row.IconWidth) return TTreeHitPart::hpIcon;
    if (x < row.LabelLeft + row.IconWidth + row.CaptionWidth) return TTreeHitPart::hpCaption;
    return TTreeHitPart::hpRight;
}

TTreeClickEffect CaptionTreeClick(bool SameNode, bool LeftButton, TTreeHitPart Part,
                                  bool HasChildren) {
    if (!SameNode || !LeftButton) return {};
    if (Part != TTreeHitPart::hpCaption && Part != TTreeHitPart::hpIcon) return {};
    return {HasChildren, true};
}

}  // namespace orinthe
