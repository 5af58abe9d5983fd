// The main window's menu bar, built from the one command table
// (shell/MainWindow/Core/MainCommands.h): one QAction per command, named like it, with its caption,
// its hint as the status tip and its shortcut (a key the window binds itself, as F1, is only
// shown). Code names a command by its TCommandId. A command runs the one handler the main window
// gave it, under the command guard; a command without a handler is disabled and says so in its
// status tip, until the part that carries it out gives one. Hidden commands stay in the menus (the
// menu-shortcut search finds them) and keep a live shortcut on the window; dead ones have none.
//
// The rules on opening: the File menu enables print and preview by the active frame, the Options
// menu "Resume Downloads" by the queue, the Help menu shows its diagnostics items while Ctrl is
// held.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QObject>

#include <cstddef>
#include <functional>
#include <vector>

#include "shell/MainWindow/Core/MainCommands.h"

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace orinthe {

class TMainMenus : public QObject {
    Q_OBJECT

  public:
    // Builds the menus into the window's menu bar.
    explicit TMainMenus(QMainWindow& window);

    // The action of a command.
    QAction* Action(TCommandId command) const;
    // Gives the command its one handler and enables it; an empty handler disables it again. A
    // second handler while one is set is a fault (std::logic_error): one part carries out a
    // command.
    void SetHandler(TCommandId command, std::function<void()> handler);
    bool HasHandler(TCommandId command) const;
    // Runs the command as its menu item would (nothing when it is disabled).
    void Run(TCommandId command);

    // Asked when the File menu opens: whether the active frame can print.
    std::function<bool()> CanPrint;
    // Asked when the Options menu opens: whether downloads are waiting.
    std::function<bool()> HasDownloads;
    // The keyboard state the Help menu reads; the application's by default.
    std::function<bool()> CtrlHeld;

    QMenu* Menu(int index) const;

  private:
    void FileMenuShowing();
    void OptionsMenuShowing();
    void HelpMenuShowing();
    void UpdateEnabled(size_t row);

    QMainWindow& FWindow;
    // By the row of the table (no action for a separator).
    std::vector<QAction*> FActions;
    std::vector<std::function<void()>> FHandlers;
    std::vector<QMenu*> FMenus;
    std::vector<QAction*> FCtrlShown;
};

}  // namespace orinthe
