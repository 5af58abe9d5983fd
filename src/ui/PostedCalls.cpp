/*
 * Hands calls to Qt's event loop and keeps some of them, and the program's quit, waiting while
 * counted holds exist. Constructors and destructors of the holds move two counters. When the last
 * quit hold goes, the waiting calls are posted and then, if a quit was asked for, the quit itself.
 * A question hold blocks the quit alone, even past the time limit.
 */
#include "ui/PostedCalls.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include <exception>

#include "foundation/Logs/AppLogs.h"

namespace orinthe {

void PostCall(QObject* receiver, std::string name, std::function<void()> call) {
    if (!receiver) return;
    QMetaObject::invokeMethod(
        receiver,
        [name = std::move(name), call = std::move(call)] {
            // No exception may cross the event loop; callers guard their own commands.
            try {
                call();
            } catch (const std::exception& e) {
                AddAppLog("Posted call " + name + " failed: " + e.what());
            }
        },
        Qt::QueuedConnection);
}

namespace {
int32_t gQuitHolds = 0;
std::atomic<bool> gQuitAsked{false};
int32_t gQuestionHolds = 0;
// The holds' time ran out while a question was open.
bool gLimitPassed = false;

struct TWaitingCall {
    QPointer<QObject> Receiver;
    std::string Name;
    std::function<void()> Call;
};
std::vector<std::shared_ptr<TWaitingCall>>& Waiting() {
    static std::vector<std::shared_ptr<TWaitingCall>> waiting;
    return waiting;
}
// Reached from the release of the last hold and from the call's own timer. Whichever comes second
// finds the entry gone and returns, so the call is posted once.
void RunWaiting(const std::shared_ptr<TWaitingCall>& w) {
    auto& list = Waiting();
    const auto it = std::find(list.begin(), list.end(), w);
    if (it == list.end()) return;
    list.erase(it);
    PostCall(w->Receiver, w->Name, w->Call);
}

void QuitNow() {
    if (gQuestionHolds > 0) return;
    PostCall(qApp, "Quit", [] { QCoreApplication::quit(); });
}
}  // namespace

TQuitHold::TQuitHold() {
    ++gQuitHolds;
}

TQuitHold::~TQuitHold() {
    if (--gQuitHolds != 0) return;
    // Walks a copy, since RunWaiting erases from the list. Posting these before the quit lets
    // calls for receivers on this thread run ahead of it.
    for (const auto& w : std::vector(Waiting())) RunWaiting(w);
    if (gQuitAsked) QuitNow();
}

TQuestionHold::TQuestionHold() {
    ++gQuestionHolds;
}

TQuestionHold::~TQuestionHold() {
    // While a quit hold is left and the limit has not passed, the quit is left to that hold's
    // release or to the timer.
    if (--gQuestionHolds == 0 && gQuitAsked && (gQuitHolds == 0 || gLimitPassed)) QuitNow();
}

void PostWhenReleased(QObject* receiver, std::string name, std::function<void()> call) {
    if (gQuitHolds == 0) {
        PostCall(receiver, std::move(name), std::move(call));
        return;
    }
    auto w = std::make_shared<TWaitingCall>(TWaitingCall{receiver, std::move(name), std::move(call)});
    Waiting().push_back(w);
    QTimer::singleShot(kQuitHoldMs, qApp, [w] { RunWaiting(w); });
}

bool QuitAsked() {
    return gQuitAsked.load();
}

int32_t QuitHolds() {
    return gQuitHolds;
}

void QuitWhenReleased() {
    gQuitAsked = true;
    if (gQuitHolds == 0) {
        QuitNow();
        return;
    }
    AddAppLog("Quitting once " + std::to_string(gQuitHolds) + " piece(s) of work have ended");
    QTimer::singleShot(kQuitHoldMs, qApp, [] {
        gLimitPassed = true;
        QuitNow();
    });
}

}  // namespace orinthe
