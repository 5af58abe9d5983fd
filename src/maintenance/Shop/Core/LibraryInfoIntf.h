// The one question the product catalogue asks of the library: is a book there, and is it the
// user's. Tests answer it with a fake; TLibraryInfo (LibraryInfoImpl) asks the library manager.
//
// Thread-safety: as the implementation; the catalogue calls it on one thread.
#pragma once

#include <cstdint>

namespace orinthe {

// Flags of BookState.
inline constexpr uint8_t lbPresent = 1;  // the book lies in the library
inline constexpr uint8_t lbOwned = 2;    // the book belongs to the user

class ILibraryInfo {
  public:
    virtual ~ILibraryInfo() = default;
    // 0 when the book is not in the library, else its flags.
    virtual uint8_t BookState(int32_t pub, int32_t book) = 0;
};

}  // namespace orinthe
