/*
 * Queues a call already wrapped in the guard, so RunGuarded starts when the call runs, not when it
 * is posted.
 */
#include "shell/MainWindow/GuardedPosts.h"

#include <utility>

#include "shell/MainWindow/Core/CommandGuards.h"
#include "ui/PostedCalls.h"

namespace orinthe {

void PostGuarded(QObject* receiver, std::string name, std::function<void()> call) {
    PostCall(receiver, name, [name, call = std::move(call)] { RunGuarded(name, call); });
}

}  // namespace orinthe
