// The waits of the tests on the GUI thread: each processes events until its condition holds or
// its deadline (support/Deadlines.h) passes, and says which. GUI thread only.
#pragma once

#include <QTest>

#include <utility>

#include "support/Deadlines.h"

namespace orinthe::test {

// Until condition() holds, for at most ms (the default deadline) stretched by the factor.
template <typename Condition>
bool WaitFor(Condition&& condition, int ms = kDeadlineMs) {
    return QTest::qWaitFor(std::forward<Condition>(condition), Deadline(ms));
}

// Until the window is shown on the screen, or active.
inline bool WaitExposed(QWidget* window, int ms = kDeadlineMs) {
    return QTest::qWaitForWindowExposed(window, Deadline(ms));
}
inline bool WaitExposed(QWindow* window, int ms = kDeadlineMs) {
    return QTest::qWaitForWindowExposed(window, Deadline(ms));
}
inline bool WaitActive(QWidget* window, int ms = kDeadlineMs) {
    return QTest::qWaitForWindowActive(window, Deadline(ms));
}
inline bool WaitActive(QWindow* window, int ms = kDeadlineMs) {
    return QTest::qWaitForWindowActive(window, Deadline(ms));
}

}  // namespace orinthe::test
