/*
 * Builds, compares and classifies book identifiers by their two numbers; a pseudo-book with Pub 0
 * passes as valid once Book is above 0.
 */
#include "foundation/Books/MorvaUtils.h"

namespace orinthe {

TBookID MakeBookID(int32_t pub, int32_t book) {
    return TBookID{pub, book};
}

bool IsNullBookID(const TBookID& id) {
    return id.Pub == 0 && id.Book == 0;
}

bool IsValidBookID(const TBookID& id) {
    return id.Pub >= 0 && id.Book > 0;
}

bool SameBookID(const TBookID& a, const TBookID& b) {
    return a.Pub == b.Pub && a.Book == b.Book;
}

}  // namespace orinthe
