#include "maintenance/Connections/ConnectionUIs.h"

#include <QMetaObject>
#include <QThread>
#include <QWidget>

#include <future>
#include <memory>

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
    QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

void TQtConnectionUI::ShowMessage(const std::string& text) {
    OnGui([&] { FPrompter.ShowMessage(text); });
}

bool TQtConnectionUI::Confirm(const std::string& text) {
    bool yes = false;
    OnGui([&] { yes = FPrompter.Confirm(text); });
    return yes;
}

void TQtConnectionUI::BeginBusy(const std::string& text) {
    // On the GUI thread, so the box is up (or gone) when the call returns.
    OnGui([&] { FBusy.Push(text); });
}

void TQtConnectionUI::EndBusy() {
    OnGui([this] { FBusy.Pop(); });
}

int TQtConnectionUI::RunDialog(const std::function<QDialog*(QWidget* parent)>& make,
                               const std::function<int(QDialog& dialog)>& read) {
    if (QThread::currentThread() == thread()) {
        const std::unique_ptr<QDialog> dialog(make(FMainWindow));
        dialog->exec();
        return read(*dialog);
    }
    // The worker waits for the answer; the GUI thread goes on with its own event loop. A dialog
    // that never finishes (the program ends) breaks the promise, which ends the wait.
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> future = answer->get_future();
    QMetaObject::invokeMethod(
        this,
        [this, make, read, answer] {
            QDialog* dialog = nullptr;
            try {
                dialog = make(FMainWindow);
            } catch (...) {
                answer->set_exception(std::current_exception());
                return;
            }
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            connect(dialog, &QDialog::finished, dialog,
                    [dialog, read, answer] { answer->set_value(read(*dialog)); });
            dialog->open();
        },
        Qt::QueuedConnection);
    return future.get();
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
