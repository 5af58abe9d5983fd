// Finding the window a worker asked the GUI thread to open: waits (running the event loop) until
// a visible top-level widget of the class is there.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include "support/Waits.h"

namespace orinthe::test {

// The visible top-level widget of that class, or null when none appears within five seconds.
template <typename T>
T* OpenTopLevel() {
    T* found = nullptr;
    const bool shown = orinthe::test::WaitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<T*>(widget); w && w->isVisible()) found = w;
        return found != nullptr;
    });
    return shown ? found : nullptr;
}

}  // namespace orinthe::test
