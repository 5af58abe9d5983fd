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
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, then = std::move(then)] {
                if (guard && then) then();
            },
            Qt::QueuedConnection);
    }).detach();
}

}  // namespace orinthe
