/*
 * Finds index mapping by a run-time cast, so a list manager needn't support it.
 */
#include "shell/Controls/Core/ListManagerIntf.h"

namespace orinthe {

int32_t MapListIndex(IListManager& Manager, int32_t Index) {
    if (auto* map = dynamic_cast<IListIndexMap*>(&Manager)) return map->MapIndex(Index);
    return Index;
}

}  // namespace orinthe
