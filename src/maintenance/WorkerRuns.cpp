#include "maintenance/WorkerRuns.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <thread>

namespace orinthe {

void RunOnWorker(QObject* owner, std::function<std::function<void()>()> work) {
    QPointer<QObject> guard(owner);
    std::thread([guard, work = std::move(work)] {
        std::function<void()> then = work();
        // The program ended while the work ran: nobody is left to go on.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [guard, then = std::move(then)] {
                if (guard && then) then();
            },
            Qt::QueuedConnection);
    }).detach();
}

}  // namespace orinthe
