#include "ui/PostedCalls.h"

#include <QMetaObject>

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

}  // namespace orinthe
