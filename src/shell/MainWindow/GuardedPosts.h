// The guarded posted call: PostCall's contract (ui/PostedCalls.h: the receiver's thread, later,
// in posting order, dropped when the receiver is gone), with the call run through the command
// guard (RunGuarded), so that its failure is shown to the user as a command's is.
//
// Thread-safety: any thread may post; the receiver lives on the GUI thread (the guard's).
#pragma once

#include <functional>
#include <string>

class QObject;

namespace orinthe {

// Posts Call to Receiver; Name names it for the guard's box and the crash report.
void PostGuarded(QObject* receiver, std::string name, std::function<void()> call);

}  // namespace orinthe
