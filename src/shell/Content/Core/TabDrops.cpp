/*
 * Rules out a dead drag first, then judges the target; a source's only frame may still move into
 * another window, just not to bare area.
 */
#include "shell/Content/Core/TabDrops.h"

namespace orinthe {

TTabDropAction DecideTabDrop(const TTabDropQuery& query) {
    if (!query.Live || query.SourceFrames < 1) return TTabDropAction::tdRefuse;
    if (query.OverWindow)
        return query.SameContainer || query.TargetClosing ? TTabDropAction::tdRefuse
                                                          : TTabDropAction::tdMoveHere;
    return query.SourceFrames >= 2 ? TTabDropAction::tdNewWindow : TTabDropAction::tdRefuse;
}

}  // namespace orinthe
