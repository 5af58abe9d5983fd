/*
 * Shows messages and questions as Qt message boxes, whichever thread asks. ShowMessage and Ask
 * wait for the answer through RunBox, which runs the box directly on the GUI thread and otherwise
 * waits through FWaits. OpenMessage queues its text in FWaiting, and OpenNext shows the queue box
 * by box; OpenQuestion opens its box and passes the answer to a callback. Code that runs later
 * holds a copy of FAlive and tests it before it uses the prompter.
 */
#include "shell/MainWindow/UserPrompters.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QThread>

#include <memory>

#include "foundation/Logs/AppLogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "ui/MessageBoxes.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

QMessageBox::Icon IconOf(TPromptKind kind) {
    switch (kind) {
        case TPromptKind::pkWarning:
            return QMessageBox::Warning;
        case TPromptKind::pkError:
            return QMessageBox::Critical;
        case TPromptKind::pkConfirmation:
            return QMessageBox::Question;
        default:
            return QMessageBox::Information;
    }
}

QMessageBox::StandardButtons ButtonsOf(TPromptButtons buttons) {
    switch (buttons) {
        case TPromptButtons::pbOKCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case TPromptButtons::pbYesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case TPromptButtons::pbYesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        default:
            return QMessageBox::Ok;
    }
}

TPromptAnswer AnswerOf(int button, TPromptAnswer defaultAnswer) {
    switch (button) {
        case QMessageBox::Ok:
            return TPromptAnswer::paOK;
        case QMessageBox::Yes:
            return TPromptAnswer::paYes;
        case QMessageBox::No:
            return TPromptAnswer::paNo;
        case QMessageBox::Cancel:
            return TPromptAnswer::paCancel;
        default:
            // A box freed together with its parent window makes exec() return 0, which is no
            // button, so the caller gets its default answer.
            return defaultAnswer;
    }
}

bool OnGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// The program does not quit under a box the user has not read: from the moment it is asked for
// (at once on the GUI thread, else once its call gets there) until it is closed.
std::shared_ptr<TQuestionHold> HoldTheQuit() {
    return OnGuiThread() ? std::make_shared<TQuestionHold>() : nullptr;
}

}  // namespace

// Gives no parent until the owner is visible, even if another window is active. An active popup,
// such as an open menu, does not count, and the box then goes over the owner.
QWidget* TMessageBoxPrompter::BoxParent() const {
    QWidget* owner = FOwner.data();
    if (!owner || !owner->isVisible()) return nullptr;
    QWidget* active = QApplication::activeWindow();
    const bool ownWindow = active && active->isVisible() &&
                           (active->windowType() == Qt::Window || active->windowType() == Qt::Dialog);
    return ownWindow ? active : owner;
}

// The button of the box. Off the GUI thread the box opens there (without a loop of its own) and
// this thread waits; a stop, or a box that never closes (the program ends), answers Cancel.
int TMessageBoxPrompter::RunBox(QMessageBox::Icon icon, const std::string& text,
                                QMessageBox::StandardButtons buttons) {
    if (OnGuiThread()) {
        // On the heap: a window freed while the box waits frees the box with it.
        QMessageBox* box = NewMessageBox(icon, "Orinthe", text, buttons, BoxParent());
        return box->exec();
    }
    return FWaits.Ask(
        [this, alive = FAlive, icon, text, buttons](TGuiWaits::TDone done) {
            // BoxParent reads FOwner, so it may be called only while the prompter exists; after
            // that the box opens without a parent.
            QMessageBox* box =
                NewMessageBox(icon, "Orinthe", text, buttons, *alive ? BoxParent() : nullptr);
            QObject::connect(box, &QMessageBox::finished, box, std::move(done));
            box->open();
        },
        QMessageBox::Cancel);
}

void TMessageBoxPrompter::ShowMessage(TPromptKind kind, const std::string& text) {
    AddAppLog("Message: " + text);
    RunBox(IconOf(kind), text, QMessageBox::Ok);
}

void TMessageBoxPrompter::OpenMessage(TPromptKind kind, const std::string& text) {
    AddAppLog("Message: " + text);
    // Without an application there is no event loop to post to, and the message is only logged.
    if (!QCoreApplication::instance()) return;
    PostCall(QCoreApplication::instance(), "OpenMessage",
             [this, alive = FAlive, icon = IconOf(kind), text, hold = HoldTheQuit()] {
                 if (!*alive) return;
                 FWaiting.push_back({icon, text, hold ? hold : HoldTheQuit()});
                 // With A, B and C given in a row, A opens at once while B and C stay in FWaiting;
                 // closing A posts the call that opens B.
                 if (!FOpenBox) OpenNext();
             });
}

void TMessageBoxPrompter::OpenNext() {
    if (FWaiting.empty()) return;
    TWaitingMessage message = std::move(FWaiting.front());
    FWaiting.pop_front();
    QMessageBox* box =
        NewMessageBox(message.Icon, "Orinthe", message.Text, QMessageBox::Ok, BoxParent());
    FOpenBox = box;
    // The hold goes with the box.
    QObject::connect(box, &QMessageBox::finished, box, [this, alive = FAlive, hold = message.Hold] {
        if (!*alive) return;
        FOpenBox = nullptr;
        // The next box opens from the event loop, after the handlers of this box's finished signal
        // have returned.
        PostCall(QCoreApplication::instance(), "OpenNextMessage", [this, alive] {
            if (*alive) OpenNext();
        });
    });
    box->open();
}

TPromptAnswer TMessageBoxPrompter::Ask(TPromptKind kind, const std::string& text,
                                       TPromptButtons buttons, TPromptAnswer defaultAnswer) {
    AddAppLog("Question: " + text);
    // After Stop a waiting worker gets paCancel here, even for a pbYesNo question whose default is
    // paNo.
    return AnswerOf(RunBox(IconOf(kind), text, ButtonsOf(buttons)), defaultAnswer);
}

void TMessageBoxPrompter::OpenQuestion(TPromptKind kind, const std::string& text,
                                       TPromptButtons buttons, TPromptAnswer defaultAnswer,
                                       std::function<void(TPromptAnswer)> answer) {
    AddAppLog("Question: " + text);
    auto open = [this, alive = FAlive, icon = IconOf(kind), text, buttons = ButtonsOf(buttons),
                 defaultAnswer, answer = std::move(answer), hold = HoldTheQuit()] {
        // Unlike a queued message, a question still opens when the prompter is gone, because its
        // callback has to be answered.
        QMessageBox* box =
            NewMessageBox(icon, "Orinthe", text, buttons, *alive ? BoxParent() : nullptr);
        QObject::connect(box, &QMessageBox::finished, box,
                         [defaultAnswer, answer, hold = hold ? hold : HoldTheQuit()](int result) {
                             // The callback runs on the GUI thread, also when a worker asked the
                             // question.
                             RunGuarded("Question",
                                        [&] { answer(AnswerOf(result, defaultAnswer)); });
                         });
        box->open();
    };
    // On the GUI thread the box is open when this returns, but the answer comes later, from the
    // event loop.
    if (OnGuiThread())
        open();
    else if (QCoreApplication* app = QCoreApplication::instance())
        PostCall(app, "OpenQuestion", std::move(open));
}

}  // namespace orinthe
