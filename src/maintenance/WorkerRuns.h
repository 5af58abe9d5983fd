// Work of the maintenance windows run off the GUI thread.
//
// Thread-safety: RunOnWorker is called on the GUI thread; work runs on a thread of its own.
#pragma once

#include <functional>

class QObject;

namespace orinthe {

// Runs work on a thread of its own; what it returns runs on the GUI thread afterwards, unless
// the owner is gone by then. Work must not raise.
void RunOnWorker(QObject* owner, std::function<std::function<void()>()> work);

}  // namespace orinthe
