#include "ui/PostedCalls.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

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
bool gQuitAsked = false;

void QuitNow() {
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
}  // namespace

TQuitHold::TQuitHold() {
    ++gQuitHolds;
}

TQuitHold::~TQuitHold() {
    if (--gQuitHolds == 0 && gQuitAsked) QuitNow();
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
    AddAppLog("Quitting once " + std::to_string(gQuitHolds) + " document(s) are written");
    QTimer::singleShot(kQuitHoldMs, qApp, [] { QuitNow(); });
}

}  // namespace orinthe
