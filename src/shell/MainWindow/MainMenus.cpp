/*
 * Turns the rows of the command table into menus and actions in one pass, then keeps each action's
 * enabled state in step with its handler. Actions and handlers sit in two vectors indexed by table
 * row, so a command's row is the link between them. A click, a shortcut or Run all end in the
 * action's triggered signal, which looks up the row's handler at that moment and runs it guarded.
 * Print, preview, downloads and the Ctrl items are settled again each time their menu opens,
 * through callbacks that may be unset.
 */
#include "shell/MainWindow/MainMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <span>
#include <stdexcept>
#include <string>

#include "shell/MainWindow/Core/CommandGuards.h"

namespace orinthe {

namespace {
constexpr const char* kNotAvailableTip = " (not available yet)";
}

TMainMenus::TMainMenus(QMainWindow& window) : QObject(&window), FWindow(window) {
    // Asks for the keys' state at the moment of the call, not the state left by the last event
    // handled. Being a public field, it can be replaced after construction.
    CtrlHeld = [] {
        return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
    };
    QMenuBar* bar = window.menuBar();
    std::map<TMainMenu, QMenu*> menus;
    std::map<std::string, QMenu*> submenus;
    QActionGroup* zoom = nullptr;
    const std::span<const TMainCommand> table = MainCommandTable();
    // Both vectors get their full size before the loop, since UpdateEnabled reads the row's
    // handler during it. A separator's entry stays null.
    FActions.assign(table.size(), nullptr);
    FHandlers.resize(table.size());
    for (size_t row = 0; row < table.size(); ++row) {
        const TMainCommand& c = table[row];
        // The first row naming a menu creates it, so table order decides the order in the bar and
        // the index that Menu takes.
        QMenu*& menu = menus[c.Menu];
        if (!menu) {
            menu = bar->addMenu(QString::fromUtf8(
                MainMenuCaption(c.Menu).data(), static_cast<int>(MainMenuCaption(c.Menu).size())));
            FMenus.push_back(menu);
        }
        QMenu* target = menu;
        if (c.Submenu) {
            // Keyed by the submenu's name over the whole table: later rows with the same name join
            // the submenu under the menu where it was first made.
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
            // An action group is exclusive by default, so checking one zoom command unchecks the
            // previous one.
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
                // Forwards to the command's own action, so the key reaches the same handler and
                // guard as the menu item.
                connect(live, &QAction::triggered, action, [action] { action->trigger(); });
            }
        } else {
            action->setShortcut(key);
        }
        if (c.Flags & cfCtrlShown) {
            action->setVisible(false);
            FCtrlShown.push_back(action);
        }
        // Captures the row, not the handler, so a handler set after construction is found. A
        // checkable action has already flipped its check when this runs.
        connect(action, &QAction::triggered, this, [this, row] {
            if (!FHandlers[row]) return;
            // A copy: the handler may give the command another one.
            const std::function<void()> handler = FHandlers[row];
            RunGuarded(MainCommandTable()[row].Name, handler);
        });
        FActions[row] = action;
        UpdateEnabled(row);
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

QAction* TMainMenus::Action(TCommandId command) const {
    return FActions[command.Row()];
}

void TMainMenus::SetHandler(TCommandId command, std::function<void()> handler) {
    // Replacing a handler takes two calls, first an empty one and then the new one. The throw
    // comes before the assignment, so the old handler stays in place.
    if (handler && FHandlers[command.Row()])
        throw std::logic_error(std::string("The command ") + command.Name() +
                               " has its handler already");
    FHandlers[command.Row()] = std::move(handler);
    UpdateEnabled(command.Row());
}

bool TMainMenus::HasHandler(TCommandId command) const {
    return static_cast<bool>(FHandlers[command.Row()]);
}

void TMainMenus::Run(TCommandId command) {
    if (QAction* action = Action(command); action->isEnabled()) action->trigger();
}

void TMainMenus::UpdateEnabled(size_t row) {
    const TMainCommand& command = MainCommandTable()[row];
    // Dead commands stay disabled even when given a handler.
    if (command.Flags & cfDead) return;
    const bool handled = static_cast<bool>(FHandlers[row]);
    FActions[row]->setEnabled(handled);
    const QString hint = QString::fromStdString(CommandHint(command));
    FActions[row]->setStatusTip(handled ? hint : hint + kNotAvailableTip);
}

void TMainMenus::FileMenuShowing() {
    // An unset callback counts as no. UpdateEnabled looks at the handler alone, so this answer
    // holds only until the command's handler is next set.
    const bool print = CanPrint && CanPrint();
    for (TCommandId command : {TCommandId("PrintAction"), TCommandId("PreviewAction")})
        Action(command)->setEnabled(print && HasHandler(command));
}

void TMainMenus::OptionsMenuShowing() {
    Action("DownloadsAction")
        ->setEnabled(HasHandler("DownloadsAction") && HasDownloads && HasDownloads());
}

void TMainMenus::HelpMenuShowing() {
    // Read once per opening: pressing or releasing Ctrl while the menu is open changes nothing
    // until it opens again.
    const bool ctrl = CtrlHeld && CtrlHeld();
    for (QAction* a : FCtrlShown) a->setVisible(ctrl);
}

}  // namespace orinthe
