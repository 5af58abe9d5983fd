#include "ui/GuiWaits.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "foundation/Containers/GlobalTypes.h"
#include "platform/HttpTransfers.h"

namespace orinthe {

struct TGuiWaits::TState {
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Stopped = false;
    uint64_t Next = 0;
    std::map<uint64_t, int> Answers;
};

namespace {

// The answer of one Ask, given once: by Done, or by the last copy going (cancel).
class TAnswerOnce {
  public:
    TAnswerOnce(std::shared_ptr<TGuiWaits::TState> state, uint64_t id, int cancelValue)
        : FState(std::move(state)), FId(id), FCancel(cancelValue) {}
    ~TAnswerOnce() { Give(FCancel); }
    TAnswerOnce(const TAnswerOnce&) = delete;
    TAnswerOnce& operator=(const TAnswerOnce&) = delete;

    void Give(int answer) {
        {
            std::lock_guard lock(FState->Mutex);
            if (FGiven) return;
            FGiven = true;
            FState->Answers.emplace(FId, answer);
        }
        FState->Changed.notify_all();
    }

  private:
    std::shared_ptr<TGuiWaits::TState> FState;
    uint64_t FId;
    int FCancel;
    bool FGiven = false;
};

}  // namespace

TGuiWaits::TGuiWaits(QObject* context) : FContext(context), FState(std::make_shared<TState>()) {}

TGuiWaits::~TGuiWaits() {
    Stop();
}

int TGuiWaits::Ask(TOpen open, int cancelValue) {
    QObject* context = FContext ? FContext : QCoreApplication::instance();
    if (context && QThread::currentThread() == context->thread())
        throw EInternalException("GuiWaits: a box waited for on the GUI thread");
    uint64_t id = 0;
    {
        std::lock_guard lock(FState->Mutex);
        if (FState->Stopped || !context) return cancelValue;
        id = ++FState->Next;
    }
    auto answer = std::make_shared<TAnswerOnce>(FState, id, cancelValue);
    QMetaObject::invokeMethod(
        context,
        [open = std::move(open), answer]() mutable {
            std::shared_ptr<TAnswerOnce> once = std::move(answer);
            try {
                open([once](int value) { once->Give(value); });
            } catch (...) {
                // The box did not open: the copies go and the worker gets cancel.
            }
        },
        Qt::QueuedConnection);
    answer.reset();
    // The thread's own stop (platform::TThreadCancel) ends the wait too.
    std::unique_lock lock(FState->Mutex);
    while (!FState->Stopped && FState->Answers.count(id) == 0 && !platform::ThreadCancelled())
        FState->Changed.wait_for(lock, std::chrono::milliseconds(100));
    auto found = FState->Answers.find(id);
    if (found == FState->Answers.end()) return cancelValue;
    const int value = found->second;
    FState->Answers.erase(found);
    return value;
}

void TGuiWaits::Stop() {
    {
        std::lock_guard lock(FState->Mutex);
        FState->Stopped = true;
    }
    FState->Changed.notify_all();
}

bool TGuiWaits::Stopped() const {
    std::lock_guard lock(FState->Mutex);
    return FState->Stopped;
}

TGuiWaits& ProgramGuiWaits() {
    static TGuiWaits waits;
    return waits;
}

}  // namespace orinthe
