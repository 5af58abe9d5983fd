/*
 * Calls just one of the two callbacks, so no frame is asked about a close that is not being
 * attempted.
 */
#include "shell/Content/Core/TabStacks.h"

namespace orinthe {

TCloseAction CloseButtonAction(int frameCount, bool shift, const std::function<bool()>& canCloseAll,
                               const std::function<bool()>& canCloseCurrent) {
    if (shift || frameCount < 2)
        return canCloseAll() ? TCloseAction::caCloseWindow : TCloseAction::caNothing;
    return canCloseCurrent() ? TCloseAction::caCloseTab : TCloseAction::caNothing;
}

}  // namespace orinthe
