// A worker that waits for the user: the one way for work off the GUI thread to show a box or a
// dialog and wait for its answer. Ask posts Open to the GUI thread, where it shows its box with
// open() (never a loop of its own) and hands the answer to Done; the worker waits meanwhile. A
// stop (Stop, by the owner before it joins its worker, or the worker thread's own stop,
// platform::TThreadCancel) answers every running and later Ask with its cancel value at once,
// and so does the end: a posted call that never runs, or a box freed
// without an answer (its Done dropped), answers cancel too. Nothing waits forever and no wait
// ends with an exception. Run and RunDialog are the two waits callers on either thread share:
// on the GUI thread itself they run at once, on a worker they are an Ask. Open is posted with
// PostCall (ui/PostedCalls.h), in order with the worker's other posted calls.
//
// Thread-safety: Ask on a worker, never on the GUI thread; Run, RunDialog and Stop from any
// thread; Open and Done run on the GUI thread. The context must outlive the worker (its owner
// stops and joins first).
#pragma once

#include <functional>
#include <memory>

class QDialog;
class QObject;

namespace orinthe {

class TGuiWaits {
  public:
    using TDone = std::function<void(int answer)>;
    using TOpen = std::function<void(TDone done)>;

    // Open runs on context's thread (the GUI thread); none: the application object's.
    explicit TGuiWaits(QObject* context = nullptr);
    ~TGuiWaits();
    TGuiWaits(const TGuiWaits&) = delete;
    TGuiWaits& operator=(const TGuiWaits&) = delete;

    // Waits for the answer Open's box gives; cancelValue after a stop or at the end.
    int Ask(TOpen open, int cancelValue);
    // Runs Call on the GUI thread and returns once it has run: at once on the GUI thread; from a
    // worker as an Ask, which a stop (or Call's exception, dropped) ends without waiting more.
    // Call is copied and may still run after a stop: what it captures must outlive it.
    void Run(const std::function<void()>& call);
    // Opens the dialog Make builds and answers what Read takes from it (the dialog and its
    // result) once it has finished; the dialog is freed after that. From a worker it opens with
    // open() and a stop answers cancelValue; a caller on the GUI thread itself waits in its
    // exec() (cancelValue when its parent frees it meanwhile). Make and Read are copied: what
    // they capture must outlive the dialog, not only the wait.
    using TMakeDialog = std::function<QDialog*()>;
    using TReadDialog = std::function<int(QDialog& dialog, int result)>;
    int RunDialog(const TMakeDialog& make, const TReadDialog& read, int cancelValue);
    // Every wait, running or to come, answers its cancel value.
    void Stop();
    bool Stopped() const;

    // What the waits and their posted calls share.
    struct TState;

  private:
    bool OnContextThread() const;

    QObject* FContext;
    std::shared_ptr<TState> FState;
};

// The program's waits over the application object, for workers that have no owner of their own
// to stop them; the program's end stops them.
TGuiWaits& ProgramGuiWaits();

}  // namespace orinthe
