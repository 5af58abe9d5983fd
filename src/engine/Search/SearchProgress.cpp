/*
 * Keeps a plain, unowned pointer to the one installed progress sink, null until one is set.
 */
#include "engine/Search/SearchProgress.h"

namespace orinthe {
namespace {

ISearchProgress* gSearchProgress = nullptr;

}  // namespace

ISearchProgress* SearchProgress() {
    return gSearchProgress;
}

void SetSearchProgress(ISearchProgress* progress) {
    gSearchProgress = progress;
}

}  // namespace orinthe
