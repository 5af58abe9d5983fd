// Posted calls: the Qt form of a posted window message. A call posted to a receiver runs later on
// the receiver's thread, from the event loop with an empty call stack, in posting order; it is
// dropped when the receiver is destroyed first. Nothing here processes events.
//
// Thread-safety: PostCall may be called from any thread; the call runs on the receiver's.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

namespace orinthe {

// Posts Call to Receiver. Name says what the call is, for the log of a call that fails.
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
