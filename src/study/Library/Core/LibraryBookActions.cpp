/*
 * Holds one process-wide pointer to the book actions, without owning them; null until set.
 */
#include "study/Library/Core/LibraryBookActions.h"

namespace orinthe {

namespace {
ILibraryBookActions* gActions = nullptr;
}

void SetLibraryBookActions(ILibraryBookActions* actions) { gActions = actions; }

ILibraryBookActions* LibraryBookActions() { return gActions; }

}  // namespace orinthe
