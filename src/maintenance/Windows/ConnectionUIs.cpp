/*
 * Lets code on any thread show connection prompts: each public call is run on this object's thread
 * through OnGui, which blocks until it returns, so answers can be written straight into the
 * caller's locals. The busy box is shared by nested callers through a counter touched only on that
 * thread.
 */
#include "maintenance/Windows/ConnectionUIs.h"

#include <QMetaObject>
#include <QThread>
#include <QWidget>

#include "shell/Dialogs/ProgressDialogs.h"

namespace orinthe {

TQtConnectionUI::TQtConnectionUI(std::function<void()> openSettings, QWidget* mainWindow)
    : FOpenSettings(std::move(openSettings)), FMainWindow(mainWindow) {}

void TQtConnectionUI::OnGui(const std::function<void()>& call) {
    // A blocking queued call to one's own thread would deadlock, so there the call is made
    // directly.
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
    OnGui([&] {
        // Only the step from 0 to 1 shows the box; a nested BeginBusy raises the count and its
        // text is not shown.
        if (FBusyCount++ > 0) return;
        // A box someone else showed stays theirs to hide.
        FBusyShown = BusyDialog() == nullptr;
        ShowBusyDialog(text);
    });
}

void TQtConnectionUI::EndBusy() {
    OnGui([this] {
        // A surplus EndBusy at 0 is ignored, and going from 2 to 1 keeps the box up for the outer
        // caller.
        if (FBusyCount == 0 || --FBusyCount > 0) return;
        if (FBusyShown) HideBusyDialog();
        FBusyShown = false;
    });
}


bool TQtConnectionUI::ShowServersOffline(const std::string& message) {
    bool options = false;
    OnGui([&] { options = FPrompter.ShowServersOffline(message); });
    return options;
}

void TQtConnectionUI::ShowInternetError(const std::string& message, const std::string& helpPage) {
    OnGui([&] { FPrompter.ShowInternetError(message, helpPage); });
}

bool TQtConnectionUI::ShowInternetDenied(const std::string& featureText) {
    bool configure = false;
    OnGui([&] { configure = FPrompter.ShowInternetDenied(featureText); });
    return configure;
}

TConnectionChoice TQtConnectionUI::ShowConnectionRequired(const std::string& reason,
                                                          int32_t intervalDays) {
    TConnectionChoice choice = TConnectionChoice::TryNextRun;
    OnGui([&] { choice = FPrompter.ShowConnectionRequired(reason, intervalDays); });
    return choice;
}

void TQtConnectionUI::OpenConnectionSettings() {
    OnGui([&] {
        if (FOpenSettings) FOpenSettings();
    });
}

bool TQtConnectionUI::MainWindowVisible() {
    bool visible = true;
    // Without a main window the answer is true.
    OnGui([&] { visible = !FMainWindow || FMainWindow->isVisible(); });
    return visible;
}

}  // namespace orinthe
