#include "maintenance/WorkerRuns.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

// The works started and not yet joined; finished ones are joined as new ones start.
struct TWorkerRuns {
    // Never joined before the process ends (a test's works): the process takes them.
    ~TWorkerRuns() {
        for (auto& run : Threads) run.first.detach();
    }
    std::mutex Mutex;
    std::list<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> Threads;
    // Raised by every join: what the works joined return is dropped.
    std::atomic<uint64_t> Joins{0};
};

TWorkerRuns& Runs() {
    static TWorkerRuns runs;
    return runs;
}

void JoinFinished(TWorkerRuns& runs) {
    for (auto it = runs.Threads.begin(); it != runs.Threads.end();) {
        if (!it->second->load()) {
            ++it;
            continue;
        }
        it->first.join();
        it = runs.Threads.erase(it);
    }
}

}  // namespace

void JoinWorkerRuns() {
    TWorkerRuns& runs = Runs();
    runs.Joins.fetch_add(1);
    std::list<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> threads;
    {
        std::lock_guard lock(runs.Mutex);
        threads.swap(runs.Threads);
    }
    for (auto& [thread, done] : threads) thread.join();
}

void RunOnWorker(QObject* owner, std::function<std::function<void()>()> work) {
    QPointer<QObject> guard(owner);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    TWorkerRuns& runs = Runs();
    const uint64_t joins = runs.Joins.load();
    std::lock_guard lock(runs.Mutex);
    JoinFinished(runs);
    runs.Threads.emplace_back(std::thread([guard, finished, joins, work = std::move(work)] {
        struct TFinished {
            std::atomic<bool>& Flag;
            ~TFinished() { Flag.store(true); }
        } mark{*finished};
        std::function<void()> then = work();
        // The program ended while the work ran: nobody is left to go on.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        PostCall(app, "WorkerDone", [guard, joins, then = std::move(then)] {
            if (guard && then && Runs().Joins.load() == joins) then();
        });
    }), finished);
}

}  // namespace orinthe
