// How long a test waits for what it checks. A wait ends as soon as its condition holds, so a
// deadline costs only a test that fails: the default is long enough for a 2-core machine running
// five times as many jobs as it has cores, and ORINTHE_TEST_TIMEOUT_SCALE (a factor, 1 unless set)
// stretches every deadline on a machine slower still. A short time a test watches for something
// that must not happen is a window, not a deadline; the factor stretches it too. Any thread.
#pragma once

#include <cstdlib>

namespace orinthe::test {

// ORINTHE_TEST_TIMEOUT_SCALE as a positive factor; 1 when unset or not a positive number.
inline double TimeoutScale() {
    static const double scale = [] {
        const char* text = std::getenv("ORINTHE_TEST_TIMEOUT_SCALE");
        if (!text || !*text) return 1.0;
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        return *end == '\0' && value > 0 && value <= 1000 ? value : 1.0;
    }();
    return scale;
}

// The deadline of a wait that should end at once on a quiet machine, in milliseconds.
inline constexpr int kDeadlineMs = 120000;

// ms stretched by the factor.
inline int Deadline(int ms = kDeadlineMs) {
    return static_cast<int>(ms * TimeoutScale());
}

}  // namespace orinthe::test
