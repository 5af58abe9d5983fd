// Whether a file the program wrote is XML that a strict reader takes: one XML declaration, at
// its very start, and no complaint from xmllint where it is installed (the program's own loader
// is lenient and would read a second declaration). Used from test threads only.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace orinthe::test {

::testing::AssertionResult IsStrictXml(const std::string& fileName);

}  // namespace orinthe::test
