#include "shell/MainWindow/MainMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <vector>

#include "foundation/GlobalUtils.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/MainCommands.h"

namespace orinthe {

namespace {
constexpr const char* kNotAvailableTip = " (not available yet)";
}

TMainMenus::TMainMenus(QMainWindow& window) : QObject(&window), FWindow(window) {
    CtrlHeld = [] {
        return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
    };
    QMenuBar* bar = window.menuBar();
    std::map<TMainMenu, QMenu*> menus;
    std::map<std::string, QMenu*> submenus;
    QActionGroup* zoom = nullptr;
    for (const TMainCommand& c : MainCommandTable()) {
        QMenu*& menu = menus[c.Menu];
        if (!menu) {
            menu = bar->addMenu(QString::fromUtf8(
                MainMenuCaption(c.Menu).data(), static_cast<int>(MainMenuCaption(c.Menu).size())));
            FMenus.push_back(menu);
        }
        QMenu* target = menu;
        if (c.Submenu) {
            QMenu*& sub = submenus[c.Submenu];
            if (!sub) {
                sub = menu->addMenu(QString::fromStdString(SubmenuCaption(c.Submenu)));
                sub->menuAction()->setStatusTip(QString::fromStdString(SubmenuHint(c.Submenu)));
            }
            target = sub;
        }
        if (std::string(c.Name) == kSeparator) {
            QAction* separator = target->addSeparator();
            if (c.Flags & cfCtrlShown) FCtrlShown.push_back(separator);
            continue;
        }
        auto* action = new QAction(QString::fromStdString(CommandCaption(c)), &window);
        action->setObjectName(c.Name);
        action->setStatusTip(QString::fromStdString(CommandHint(c)));
        if (c.Flags & cfCheckable) {
            action->setCheckable(true);
            action->setChecked(c.Flags & cfChecked);
        }
        if (c.Flags & cfZoomGroup) {
            if (!zoom) zoom = new QActionGroup(this);
            zoom->addAction(action);
        }
        target->addAction(action);
        const QKeySequence key(QString::fromLatin1(c.Shortcut));
        if (c.Flags & cfKeyShown) {
            // The menu shows what follows the tab as the item's shortcut.
            action->setText(action->text() + '\t' + key.toString(QKeySequence::NativeText));
        } else if (c.Flags & cfDead) {
            action->setVisible(false);
            action->setEnabled(false);
        } else if (c.Flags & cfHidden) {
            // An invisible action takes no keys: a window action carries the shortcut.
            action->setVisible(false);
            action->setShortcut(key);
            if (!key.isEmpty()) {
                auto* live = new QAction(action->text(), &window);
                live->setObjectName(QString(c.Name) + "Key");
                live->setShortcut(key);
                live->setShortcutContext(Qt::WindowShortcut);
                window.addAction(live);
                connect(live, &QAction::triggered, action, [action] { action->trigger(); });
            }
        } else {
            action->setShortcut(key);
        }
        if (c.Flags & cfCtrlShown) {
            action->setVisible(false);
            FCtrlShown.push_back(action);
        }
        const std::string name = c.Name;
        connect(action, &QAction::triggered, this, [this, name] {
            auto it = FHandlers.find(LowerCaseAsciiText(name));
            if (it == FHandlers.end() || !it->second) return;
            const auto handler = it->second;
            RunGuarded(name, handler);
        });
        FActions[LowerCaseAsciiText(name)] = action;
        UpdateEnabled(action);
    }
    if (!FMenus.empty()) {
        connect(menus[TMainMenu::mmFile], &QMenu::aboutToShow, this, &TMainMenus::FileMenuShowing);
        connect(menus[TMainMenu::mmOptions], &QMenu::aboutToShow, this,
                &TMainMenus::OptionsMenuShowing);
        connect(menus[TMainMenu::mmHelp], &QMenu::aboutToShow, this, &TMainMenus::HelpMenuShowing);
    }
}

QMenu* TMainMenus::Menu(int index) const {
    return index >= 0 && index < static_cast<int>(FMenus.size())
               ? FMenus[static_cast<size_t>(index)]
               : nullptr;
}

QAction* TMainMenus::Action(const std::string& name) const {
    auto it = FActions.find(LowerCaseAsciiText(name));
    return it == FActions.end() ? nullptr : it->second;
}

void TMainMenus::SetHandler(const std::string& name, std::function<void()> handler) {
    FHandlers[LowerCaseAsciiText(name)] = std::move(handler);
    if (QAction* action = Action(name)) UpdateEnabled(action);
}

bool TMainMenus::HasHandler(const std::string& name) const {
    auto it = FHandlers.find(LowerCaseAsciiText(name));
    return it != FHandlers.end() && it->second;
}

void TMainMenus::Run(const std::string& name) {
    if (QAction* action = Action(name); action && action->isEnabled()) action->trigger();
}

void TMainMenus::UpdateEnabled(QAction* action) {
    const std::string name = action->objectName().toStdString();
    const TMainCommand* command = FindMainCommand(name);
    if (!command || (command->Flags & cfDead)) return;
    const bool handled = HasHandler(name);
    action->setEnabled(handled);
    const QString hint = QString::fromStdString(CommandHint(*command));
    action->setStatusTip(handled ? hint : hint + kNotAvailableTip);
}

void TMainMenus::FileMenuShowing() {
    const bool print = CanPrint && CanPrint();
    for (const char* name : {"PrintAction", "PreviewAction"})
        if (QAction* a = Action(name)) a->setEnabled(print && HasHandler(name));
}

void TMainMenus::OptionsMenuShowing() {
    if (QAction* a = Action("DownloadsAction"))
        a->setEnabled(HasHandler("DownloadsAction") && HasDownloads && HasDownloads());
}

void TMainMenus::HelpMenuShowing() {
    const bool ctrl = CtrlHeld && CtrlHeld();
    for (QAction* a : FCtrlShown) a->setVisible(ctrl);
}

}  // namespace orinthe
