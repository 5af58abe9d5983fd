// Helpers on book identifiers. Pure functions; safe from any thread.
#pragma once

#include <cstdint>

#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

TBookID MakeBookID(int32_t pub, int32_t book);
// Both numbers 0.
bool IsNullBookID(const TBookID& id);
// A publisher's book: Pub >= 0 and Book > 0. User documents (Pub -1) are never valid here.
bool IsValidBookID(const TBookID& id);
bool SameBookID(const TBookID& a, const TBookID& b);

}  // namespace orinthe
