#include "maintenance/Connections/ConnectionUIs.h"

#include <QMetaObject>
#include <QThread>
#include <QDialog>
#include <QWidget>

#include <memory>

#include "engine/UserPrompts.h"

#include "foundation/Links/ExternalPages.h"
#include "maintenance/Connections/ConnectionDialogs.h"

#include "shell/Dialogs/ProgressDialogs.h"

namespace orinthe {

TQtConnectionUI::TQtConnectionUI(std::function<void()> openSettings, QWidget* mainWindow)
    : FOpenSettings(std::move(openSettings)), FMainWindow(mainWindow) {}

void TQtConnectionUI::OnGui(const std::function<void()>& call) {
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    FWaits.Ask(
        [call](TGuiWaits::TDone done) {
            call();
            done(0);
        },
        0);
}

void TQtConnectionUI::ShowMessage(const std::string& text) {
    if (QThread::currentThread() == thread()) return FPrompter.ShowMessage(text);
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
    QMetaObject::invokeMethod(this, [this, text] { FBusy.Push(text); }, Qt::QueuedConnection);
}

void TQtConnectionUI::EndBusy() {
    if (QThread::currentThread() == thread()) return FBusy.Pop();
    QMetaObject::invokeMethod(this, [this] { FBusy.Pop(); }, Qt::QueuedConnection);
}

int TQtConnectionUI::RunDialog(const std::function<QDialog*(QWidget* parent)>& make,
                               const std::function<int(QDialog& dialog)>& read) {
    if (QThread::currentThread() == thread()) {
        const std::unique_ptr<QDialog> dialog(make(FMainWindow));
        dialog->exec();
        return read(*dialog);
    }
    // The worker waits for the answer; the GUI thread goes on with its own event loop. A stop,
    // or a dialog that never finishes (the program ends), answers 0.
    return FWaits.Ask(
        [this, make, read](TGuiWaits::TDone done) {
            QDialog* dialog = make(FMainWindow);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            connect(dialog, &QDialog::finished, dialog,
                    [dialog, read, done] { done(read(*dialog)); });
            dialog->open();
        },
        0);
}

bool TQtConnectionUI::ShowServersOffline(const std::string& message) {
    return RunDialog(
               [&message](QWidget* parent) { return new TServersOfflineDlg(message, parent); },
               [](QDialog& dialog) {
                   return static_cast<int>(
                       static_cast<TServersOfflineDlg&>(dialog).OptionsClicked());
               }) != 0;
}

void TQtConnectionUI::ShowInternetError(const std::string& message, const std::string& helpPage) {
    RunDialog(
        [&message, &helpPage](QWidget* parent) {
            return new TInternetErrorDlg(
                message, helpPage, [](const std::string& page) { OpenProductPage(page); }, parent);
        },
        [](QDialog&) { return 0; });
}

bool TQtConnectionUI::ShowInternetDenied(const std::string& featureText) {
    return RunDialog(
               [&featureText](QWidget* parent) {
                   return new TInternetDeniedDlg(featureText, parent);
               },
               [](QDialog& dialog) {
                   return static_cast<int>(static_cast<TInternetDeniedDlg&>(dialog).Configure());
               }) != 0;
}

TConnectionChoice TQtConnectionUI::ShowConnectionRequired(const std::string& reason,
                                                          int32_t intervalDays) {
    return static_cast<TConnectionChoice>(RunDialog(
        [&reason, intervalDays](QWidget* parent) {
            return new TConnectionDlg(reason, intervalDays, parent);
        },
        [](QDialog& dialog) {
            return static_cast<int>(static_cast<TConnectionDlg&>(dialog).Choice());
        }));
}

void TQtConnectionUI::OpenConnectionSettings() {
    OnGui([&] {
        if (FOpenSettings) FOpenSettings();
    });
}

bool TQtConnectionUI::MainWindowVisible() {
    bool visible = true;
    OnGui([&] { visible = !FMainWindow || FMainWindow->isVisible(); });
    return visible;
}

}  // namespace orinthe
