/*
 * Puts the connection policy's messages, questions and notices on screen for whichever thread
 * asks. The prompter and busy calls compare the current thread with the object's own and act
 * directly on a match; otherwise a question holds the worker in FWaits, while busy changes are
 * only posted. The notices go through FWaits with one callback that builds the dialog and another
 * that reduces it to an integer. That integer is turned back into the method's return type, so 0
 * has to stand for the answer that changes nothing.
 */
#include "maintenance/Connections/ConnectionUIs.h"

#include <QThread>
#include <QDialog>
#include <QWidget>

#include <memory>

#include "engine/UserPrompts.h"

#include "foundation/Links/ExternalPages.h"
#include "maintenance/Connections/ConnectionDialogs.h"

#include "shell/Dialogs/ProgressDialogs.h"
#include "ui/PostedCalls.h"

namespace orinthe {

TQtConnectionUI::TQtConnectionUI(std::function<void()> openSettings, QWidget* mainWindow)
    : FOpenSettings(std::move(openSettings)), FMainWindow(mainWindow) {}

void TQtConnectionUI::ShowMessage(const std::string& text) {
    if (QThread::currentThread() == thread()) return FPrompter.ShowMessage(text);
    // The worker is held until the box's callback calls done; the number passed carries no meaning
    // here.
    FWaits.Ask(
        [text](TGuiWaits::TDone done) {
            UserPrompter().OpenQuestion(TPromptKind::pkInformation, text, TPromptButtons::pbOK,
                                        TPromptAnswer::paOK,
                                        [done](TPromptAnswer) { done(0); });
        },
        0);
}

bool TQtConnectionUI::Confirm(const std::string& text) {
    if (QThread::currentThread() == thread()) return FPrompter.Confirm(text);
    // Yes travels as 1 and No as 0, so a wait ended by Stop reads as No, the same as the
    // question's default answer.
    return FWaits.Ask(
               [text](TGuiWaits::TDone done) {
                   UserPrompter().OpenQuestion(
                       TPromptKind::pkConfirmation, text, TPromptButtons::pbYesNo,
                       TPromptAnswer::paNo,
                       [done](TPromptAnswer answer) { done(answer == TPromptAnswer::paYes); });
               },
               0) != 0;
}

void TQtConnectionUI::BeginBusy(const std::string& text) {
    // Posted in order from a worker, which does not wait for the box.
    if (QThread::currentThread() == thread()) return FBusy.Push(text);
    // The text is captured by value because the caller's string may be gone when the posted call
    // runs.
    PostCall(this, "BeginBusy", [this, text] { FBusy.Push(text); });
}

void TQtConnectionUI::EndBusy() {
    if (QThread::currentThread() == thread()) return FBusy.Pop();
    PostCall(this, "EndBusy", [this] { FBusy.Pop(); });
}

// A worker waits for the dialog's answer while the GUI thread goes on with its own event loop; a
// stop, or a dialog that never finishes (the program ends), answers 0.

bool TQtConnectionUI::ShowServersOffline(const std::string& message) {
    return FWaits.RunDialog(
               [this, message] { return new TServersOfflineDlg(message, FMainWindow); },
               [](QDialog& dialog, int) {
                   // The dialog's own flag decides, not its finish code, which is ignored.
                   return static_cast<int>(
                       static_cast<TServersOfflineDlg&>(dialog).OptionsClicked());
               },
               0) != 0;
}

void TQtConnectionUI::ShowInternetError(const std::string& message, const std::string& helpPage) {
    FWaits.RunDialog(
        [this, message, helpPage] {
            return new TInternetErrorDlg(
                message, helpPage, [](const std::string& page) { OpenProductPage(page); },
                FMainWindow);
        },
        [](QDialog&, int) { return 0; }, 0);
}

bool TQtConnectionUI::ShowInternetDenied(const std::string& featureText) {
    return FWaits.RunDialog(
               [this, featureText] { return new TInternetDeniedDlg(featureText, FMainWindow); },
               [](QDialog& dialog, int) {
                   return static_cast<int>(static_cast<TInternetDeniedDlg&>(dialog).Configure());
               },
               0) != 0;
}

TConnectionChoice TQtConnectionUI::ShowConnectionRequired(const std::string& reason,
                                                          int32_t intervalDays) {
    // The 0 of a stopped wait casts to TryNextRun, the first enumerator, so reordering
    // TConnectionChoice would change that answer.
    return static_cast<TConnectionChoice>(FWaits.RunDialog(
        [this, reason, intervalDays] {
            return new TConnectionDlg(reason, intervalDays, FMainWindow);
        },
        [](QDialog& dialog, int) {
            return static_cast<int>(static_cast<TConnectionDlg&>(dialog).Choice());
        },
        0));
}

void TQtConnectionUI::OpenConnectionSettings() {
    FWaits.Run([this] {
        // Calling an empty std::function would throw, so without a callback nothing opens.
        if (FOpenSettings) FOpenSettings();
    });
}

bool TQtConnectionUI::MainWindowVisible() {
    // Shared: after a stop the call may still run once this has returned.
    auto visible = std::make_shared<bool>(true);
    // Having no main window counts as visible, and the initial true is the answer when Stop ends
    // the wait before this call runs.
    FWaits.Run([this, visible] { *visible = !FMainWindow || FMainWindow->isVisible(); });
    return *visible;
}

}  // namespace orinthe
