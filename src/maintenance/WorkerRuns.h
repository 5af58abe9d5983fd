// Work of the maintenance windows run off the GUI thread.
//
// Thread-safety: RunOnWorker and JoinWorkerRuns are called on the GUI thread; work runs on a
// thread of its own.
#pragma once

#include <functional>

class QObject;

namespace orinthe {

// Runs work on a thread of its own; what it returns runs on the GUI thread afterwards, unless
// the owner is gone by then. Work must not raise.
void RunOnWorker(QObject* owner, std::function<std::function<void()>()> work);
// Waits for every work still running (the program's end, once transfers and waits for the user
// were stopped, before what the works reach is freed). What they return no longer runs.
void JoinWorkerRuns();

}  // namespace orinthe
