/*
 * Lets a worker thread block until the GUI thread delivers an integer answer. Ask takes a number
 * under the mutex, posts the opening call and sleeps until the map holds an answer for that
 * number, Stop was called or the thread is cancelled. The posted call and the waiting side share
 * the state by shared_ptr, so an answer that comes after the TGuiWaits object has gone still has a
 * place to land. Run and RunDialog skip the wait on the context's own thread, which would
 * otherwise block the loop that has to answer.
 */
#include "ui/GuiWaits.h"

#include <QCoreApplication>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "foundation/Containers/GlobalTypes.h"
#include "platform/HttpTransfers.h"
#include "ui/PostedCalls.h"

namespace orinthe {

struct TGuiWaits::TState {
    std::mutex Mutex;
    std::condition_variable Changed;
    // Set by Stop and cleared nowhere: a stopped object takes no further waits.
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
    // Runs when the last shared copy goes; after an earlier Give it finds FGiven set and changes
    // nothing.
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
    PostCall(context, "GuiWait", [open = std::move(open), answer]() mutable {
        // Moved out of the closure so that this copy goes when the call ends, not when the posted
        // closure is destroyed; after that only copies of Done keep the answer open.
        std::shared_ptr<TAnswerOnce> once = std::move(answer);
        try {
            open([once](int value) { once->Give(value); });
        } catch (...) {
            // The box did not open: the copies go and the worker gets cancel.
        }
    });
    // The worker's own copy would keep the count above zero, and the destructor's cancel could
    // never come while it waits below.
    answer.reset();
    // The thread's own stop (platform::TThreadCancel) ends the wait too.
    std::unique_lock lock(FState->Mutex);
    // Changed is notified by Give and Stop alone; a thread cancel is noticed at the next wake-up,
    // within about 100 ms.
    while (!FState->Stopped && FState->Answers.count(id) == 0 && !platform::ThreadCancelled())
        FState->Changed.wait_for(lock, std::chrono::milliseconds(100));
    // Looked up after a stop as well: an answer already given wins over cancelValue.
    auto found = FState->Answers.find(id);
    if (found == FState->Answers.end()) return cancelValue;
    const int value = found->second;
    FState->Answers.erase(found);
    return value;
}

bool TGuiWaits::OnContextThread() const {
    QObject* context = FContext ? FContext : QCoreApplication::instance();
    return context && QThread::currentThread() == context->thread();
}

void TGuiWaits::Run(const std::function<void()>& call) {
    if (OnContextThread()) {
        call();
        return;
    }
    Ask(
        [call](TDone done) {
            call();
            done(1);
        },
        0);
}

int TGuiWaits::RunDialog(const TMakeDialog& make, const TReadDialog& read, int cancelValue) {
    if (OnContextThread()) {
        // Freed here once read, or by its parent meanwhile (cancel).
        QPointer<QDialog> dialog(make());
        // With the attribute set, exec() would free the dialog before read could look at it.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        const int result = dialog->exec();
        if (!dialog) return cancelValue;
        const std::unique_ptr<QDialog> owned(dialog.data());
        return read(*owned, result);
    }
    return Ask(
        [make, read](TDone done) {
            QDialog* dialog = make();
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // The connection holds a copy of done, so a dialog destroyed without finishing drops
            // it and the worker gets cancelValue.
            QObject::connect(dialog, &QDialog::finished, dialog,
                             [dialog, read, done](int result) { done(read(*dialog, result)); });
            dialog->open();
        },
        cancelValue);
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
