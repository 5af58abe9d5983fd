/*
 * Checks that the message given to `EInternalException` comes back from `what()` when it is caught
 * as `std::exception`.
 */
#include "foundation/GlobalTypes.h"

#include <gtest/gtest.h>

namespace orinthe {

TEST(EInternalException, CarriesItsMessage) {
    try {
        throw EInternalException("Book out of range");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Book out of range");
    }
}

}  // namespace orinthe
