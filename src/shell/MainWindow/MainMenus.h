// The main window's menu bar, built from the one command table
// (shell/MainWindow/Core/MainCommands.h): one QAction per command, named like it, with its caption,
// its hint as the status tip and its shortcut (a key the window binds itself, as F1, is only
// shown). A command runs the handler the main window gave it,
// under the command guard; a command without a handler is disabled and says so in its status tip,
// until the part that carries it out gives one. Hidden commands stay in the menus (the
// menu-shortcut search finds them) and keep a live shortcut on the window; dead ones have none.
//
// The rules on opening: the File menu enables print and preview by the active frame, the Options
// menu "Resume Downloads" by the queue, the Help menu shows its diagnostics items while Ctrl is
// held.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <string>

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

    // The action of a command (name without regard to case); null when none.
    QAction* Action(const std::string& name) const;
    // Gives the command its handler and enables it; an empty handler disables it again.
    void SetHandler(const std::string& name, std::function<void()> handler);
    bool HasHandler(const std::string& name) const;
    // Runs the command as its menu item would (nothing when it is disabled).
    void Run(const std::string& name);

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
    void UpdateEnabled(QAction* action);

    QMainWindow& FWindow;
    std::map<std::string, QAction*> FActions;  // by lower-case name
    std::map<std::string, std::function<void()>> FHandlers;
    std::vector<QMenu*> FMenus;
    std::vector<QAction*> FCtrlShown;
};

}  // namespace orinthe
