// The shell's IUserPrompter: message boxes over the main window (ui/MessageBoxes.h: plain text).
// Every message and question is also written to the application log.
//
// Thread-safety: any thread. A worker's box opens on the GUI thread, which goes on with its own
// event loop, while the worker waits for the answer; Stop (the program's end) answers every such
// wait Cancel at once. Messages that do not wait open one at a time, in the order given. A quit
// asked while a message or question is open or waiting to open waits for it (TQuestionHold).
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "engine/UserPrompts.h"
#include "ui/GuiWaits.h"
#include "ui/PostedCalls.h"

namespace orinthe {

class TMessageBoxPrompter : public IUserPrompter {
  public:
    TMessageBoxPrompter() = default;
    ~TMessageBoxPrompter() override { *FAlive = false; }
    TMessageBoxPrompter(const TMessageBoxPrompter&) = delete;
    TMessageBoxPrompter& operator=(const TMessageBoxPrompter&) = delete;

    // The window the boxes belong to (the main window); none before it exists.
    void SetOwner(QWidget* owner) { FOwner = owner; }
    void ShowMessage(TPromptKind kind, const std::string& text) override;
    void OpenMessage(TPromptKind kind, const std::string& text) override;
    TPromptAnswer Ask(TPromptKind kind, const std::string& text, TPromptButtons buttons,
                      TPromptAnswer defaultAnswer) override;
    // Opens the box with open() (from another thread, on the GUI thread); the answer runs
    // through the command guard.
    void OpenQuestion(TPromptKind kind, const std::string& text, TPromptButtons buttons,
                      TPromptAnswer defaultAnswer,
                      std::function<void(TPromptAnswer)> answer) override;
    // Every worker's wait, running or to come, answers Cancel.
    void Stop() { FWaits.Stop(); }
    // The message box open for OpenMessage, if any (for tests).
    QMessageBox* OpenBox() const { return FOpenBox; }

  private:
    // The active window of ours (a message editor asks over itself), else the main window once
    // it shows: a box of a hidden window would not show either.
    QWidget* BoxParent() const;
    int RunBox(QMessageBox::Icon icon, const std::string& text,
               QMessageBox::StandardButtons buttons);
    void OpenNext();

    QPointer<QWidget> FOwner;
    struct TWaitingMessage {
        QMessageBox::Icon Icon;
        std::string Text;
        std::shared_ptr<TQuestionHold> Hold;
    };
    // GUI thread only.
    std::deque<TWaitingMessage> FWaiting;
    QPointer<QMessageBox> FOpenBox;
    TGuiWaits FWaits;
    // Calls posted to the GUI thread find the prompter gone.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

}  // namespace orinthe
