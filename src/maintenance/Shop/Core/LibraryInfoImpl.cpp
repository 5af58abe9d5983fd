/*
 * Looks each book up in the library manager anew; no answer is cached.
 */
#include "maintenance/Shop/Core/LibraryInfoImpl.h"

#include "engine/Library/LibraryManagers.h"

namespace orinthe {

uint8_t TLibraryInfo::BookState(int32_t pub, int32_t book) {
    return FManager.Books().FindBook(pub, book) ? lbPresent | lbOwned : 0;
}

}  // namespace orinthe
