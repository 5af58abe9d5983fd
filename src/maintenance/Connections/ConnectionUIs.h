// The connection policy's UI on Qt, callable from the worker that does a feature's network work:
// every call from another thread runs on the GUI thread while the worker waits; a call from the
// GUI thread runs at once. The four notices are the dialogs of ConnectionDialogs, opened without
// a nested event loop: the worker waits for the answer while the GUI thread runs on (a caller on
// the GUI thread itself gets the dialog modally). Messages go to the prompter, the busy text is the
// shell's busy box (counted: a nested Begin/End pair, such as the server test inside a feature's
// own busy step, leaves the outer box up), and "Configure..." opens the program settings at the
// connection page.
//
// Thread-safety: made on the GUI thread; its IConnectionUI calls come from any thread. A worker
// waits only through its waits (ui/GuiWaits.h): after Stop the GUI thread may join it.
#pragma once

#include <QObject>

#include <functional>
#include <string>

#include "maintenance/Connections/Core/GeneralConnections.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "ui/GuiWaits.h"

class QWidget;

namespace orinthe {

class TQtConnectionUI : public QObject, public IConnectionUI {
    Q_OBJECT
  public:
    // OpenSettings shows the connection settings and returns when they close.
    explicit TQtConnectionUI(std::function<void()> openSettings, QWidget* mainWindow = nullptr);

    void ShowMessage(const std::string& text) override;
    bool Confirm(const std::string& text) override;
    void BeginBusy(const std::string& text) override;
    void EndBusy() override;
    bool ShowServersOffline(const std::string& message) override;
    void ShowInternetError(const std::string& message, const std::string& helpPage) override;
    bool ShowInternetDenied(const std::string& featureText) override;
    TConnectionChoice ShowConnectionRequired(const std::string& reason,
                                             int32_t intervalDays) override;
    void OpenConnectionSettings() override;
    bool MainWindowVisible() override;
    // Every worker's wait, running or to come, answers at once (the program's end).
    void Stop() { FWaits.Stop(); }

  private:
    std::function<void()> FOpenSettings;
    QWidget* FMainWindow;
    TPrompterConnectionUI FPrompter;
    // GUI thread only.
    TBusyTokens FBusy;
    TGuiWaits FWaits{this};
};

}  // namespace orinthe
