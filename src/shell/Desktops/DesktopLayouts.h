// The main window's half that keeps a desktop's state: the close query (every frame window,
// then every other top-level form that can refuse), the main window's place, the window layout
// saved into and restored from the desktop (shell/Desktops/Core/WindowLayouts.h), and the restart
// after a restore of backed-up data (shell/Startup/Core/RestoreRestarts.h).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/Core/WindowLayouts.h"
#include "shell/Startup/Core/RestoreRestarts.h"

class QMainWindow;
class QObject;
class QWidget;

namespace orinthe {

class IReadingForShell;
class TContentOpener;
class TFrameWindow;
class TWindowManager;

// A top-level form that may refuse to close (unsaved text): asked by the close query.
class ICloseQuery {
  public:
    virtual ~ICloseQuery() = default;
    // May ask the user; false keeps the program open.
    virtual bool CloseQuery() = 0;
};

// A window that asks at the close query with a box opened by open() refuses until the answer
// comes. The close that met that refusal (the quit, or the restart after a restore) waits for it:
// WaitForCloseAnswer names the main window whose close is asked again, WaitForCloseAnswers any
// close with what goes on and what a refusal does (both posted to Context). The asking window
// then calls GoOnWithQuit when the answer lets it close (true tells the caller a waiting close
// closes it) or DropQuit when it keeps it. ForgetCloseWait drops the wait without a refusal.
void WaitForCloseAnswer(QWidget* mainWindow);
void WaitForCloseAnswers(QObject* context, std::function<void()> goOn,
                         std::function<void()> refused = {});
bool GoOnWithQuit();
void DropQuit();
void ForgetCloseWait();

// The available rectangles of the screens, the primary one first: where a window may be put back.
std::vector<TRect> AvailableScreens();

// What the main window gives its layout: its bars, its navigator pane and the end of the program.
class IDesktopLayoutHost {
  public:
    virtual ~IDesktopLayoutHost() = default;
    // The window bar, whose visibility the layout keeps; null when there is none.
    virtual QWidget* WindowBarWidget() const = 0;
    // Whether the main toolbar is shown ("&Toolbar" checked).
    virtual bool ToolbarShown() const = 0;
    // The navigator pane's part of "BookReading" ("ShowLibrary", "LibraryWidth" and what the
    // pane keeps): read at the end of LoadWindowPosition, written by SaveWindowPosition; while
    // there is no pane "ShowLibrary" keeps its stored value.
    virtual bool HasNavigator() const = 0;
    virtual void LoadNavigator(IPropertyCategory& reading) = 0;
    virtual void SaveNavigator(IPropertyCategory& reading) = 0;
    // Ends the program (the restart succeeded).
    virtual void Terminate() = 0;
    // Starts a program detached; the error text, empty on success.
    virtual std::string StartDetached(const TRestartCommand& command);
};

class TDesktopLayout : public IRestartHost {
  public:
    // Without a host (null) the layout keeps the stored values of the bars and the navigator,
    // starts programs itself and does not end the program.
    TDesktopLayout(QMainWindow& form, TWindowManager& windows, TContentOpener& opener,
                   IDesktopLayoutHost* host);

    // The reading views keep the linked windows' location and word in the desktop's options
    // ("LastContext", "LastStrongs") as the layout is saved, and take them back, without
    // notifying anybody, before a layout is restored; without them (null) the options stay.
    void SetReading(IReadingForShell* reading) { FReading = reading; }

    // Asks every frame window (most recently active first), then every other visible form that
    // implements ICloseQuery; on consent saves the main window's place and the window layout.
    bool FormCloseQuery();
    bool AskToClose();

    // The current desktop's "MainForm" and "BookReading" values, and the window layout.
    void LoadWindowPosition();
    void SaveWindowPosition();
    void SaveWindowLayout();
    void RestoreWindowLayout();
    // Every default book of the desktop that the library does not hold with a file becomes the
    // null identifier.
    void ValidateDefaultBooks();
    // The desktop's saved queries into the program's query list.
    void LoadQueries();
    // SaveWindowPosition, SaveWindowLayout, then the saved queries.
    void SaveDesktopState();

    // The restart after a restore (the message the restore wizard posts).
    TRestartResult RestartForRestore();

    // IRestartHost
    bool CloseQuery() override { return AskToClose(); }
    void WaitForCloseAnswers(std::function<void()> goOn, std::function<void()> refused) override;
    void DeleteRestoreFile() override;
    std::string StartDetached(const TRestartCommand& command) override;
    void Terminate() override;

  private:
    TStoredLayout CollectLayout() const;
    void ApplyPlacement(const TMainPlacement& placement);
    void WatchNormalBounds();
    void WatchStartMaximised(QSize normal);

    QMainWindow& FForm;
    TWindowManager& FWindows;
    TContentOpener& FOpener;
    IDesktopLayoutHost* FHost;
    IReadingForShell* FReading = nullptr;
    // The main window's normal bounds, apart from its maximised frame.
    TNormalBounds FNormal;
    QPointer<QObject> FNormalWatch;
    QPointer<QObject> FStartMaximisedWatch;
};

// "restore.dat" where the start-up reads it.
std::string RestoreFileName();

}  // namespace orinthe
