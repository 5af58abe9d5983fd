// Runs a test under a given user date locale ("de_DE", "C") and returns to the environment's
// afterwards.
#pragma once

#include <string>

#include "foundation/Text/UserDates.h"

namespace orinthe::test {

class TScopedDateLocale {
  public:
    explicit TScopedDateLocale(const std::string& locale) { SetUserDateLocale(locale); }
    ~TScopedDateLocale() { LoadUserDateLocale(); }
    TScopedDateLocale(const TScopedDateLocale&) = delete;
    TScopedDateLocale& operator=(const TScopedDateLocale&) = delete;
};

}  // namespace orinthe::test
