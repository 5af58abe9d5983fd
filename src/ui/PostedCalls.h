// Posted calls: the Qt form of a posted window message, and the one way to hand work to the GUI
// thread (or to any object's thread) for later. The contract of PostCall, which the shell's
// guarded form (PostGuarded, shell/MainWindow/GuardedPosts.h) keeps too:
// - Thread: the call runs on the receiver's thread (a widget's: the GUI thread), whichever thread
//   posted it.
// - When: later, from the receiver's event loop with an empty call stack, never inside the post.
//   Nothing here processes events or waits; a worker that must wait for the GUI thread uses
//   TGuiWaits (ui/GuiWaits.h).
// - Order: the calls one thread posts run in posting order, across receivers of one thread, and
//   in order with Qt's other queued calls from that thread (QTimer::singleShot(0), queued
//   signals).
// - Receiver gone: a call posted to a receiver destroyed before it runs is dropped (the call and
//   what it holds are freed, not run); a null receiver drops it at once.
// - Exceptions: none crosses the event loop. PostCall writes one to the log (for calls that
//   guard themselves, or cannot fail in a way the user must see); PostGuarded runs the call
//   through the command guard, which shows it to the user.
//
// Thread-safety: PostCall and PostGuarded may be called from any thread.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

namespace orinthe {

// Posts Call to Receiver as above. Name says what the call is, for the log of a call that fails.
void PostCall(QObject* receiver, std::string name, std::function<void()> call);

// Work that must end before the program quits (a document the page is still handing over for
// writing, an installation on a worker): the program quits once no hold is left, or after
// kQuitHoldMs at the latest. Holds are taken and released on the GUI thread.
class TQuitHold {
  public:
    TQuitHold();
    ~TQuitHold();
    TQuitHold(const TQuitHold&) = delete;
    TQuitHold& operator=(const TQuitHold&) = delete;
};
inline constexpr int kQuitHoldMs = 10000;
// A question the user is still to answer (a box of a save): the program quits only once it is
// answered, however long that takes; the time limit of the holds ends no question.
class TQuestionHold {
  public:
    TQuestionHold();
    ~TQuestionHold();
    TQuestionHold(const TQuestionHold&) = delete;
    TQuestionHold& operator=(const TQuestionHold&) = delete;
};
// Quits the application from the event loop, once the holds are gone.
void QuitWhenReleased();
int32_t QuitHolds();
// The program was asked to quit: held work stops at its next step. Any thread.
bool QuitAsked();
// Posts the call to the receiver once no hold is left (at once when there is none), or after
// kQuitHoldMs at the latest: work that reads what the holders are writing.
void PostWhenReleased(QObject* receiver, std::string name, std::function<void()> call);

}  // namespace orinthe
