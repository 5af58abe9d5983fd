// The keyboard's way to a control's own menu: Shift+F10 and the Menu key open it as a right click
// at the control's current place does. Qt on X gives the Menu key a context-menu event at the
// widget's own corner (or the pointer) and Shift+F10 none at all; here both become one keyboard
// context-menu event for the focus widget: an item view gets it on its viewport at its current
// item (as a right click there arrives), a widget with a handler of its own (a page, which asks
// for its caret or selection first) runs that, any other widget gets it at its caret or centre.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

class QPoint;
class QWidget;

namespace orinthe {

// From now on (until switched off) Shift+F10 and the Menu key open the focus widget's menu.
void InstallKeyboardMenus(bool on);

// Opens the widget's menu as the keys do (the widget, or the item view it belongs to).
void OpenKeyboardMenu(QWidget& widget);

// Sends the widget a keyboard context-menu event at that point of its own, which the keys'
// filter lets through (a handler that hands the keys' menu on to a part of its widget).
void SendKeyboardMenuEvent(QWidget& widget, const QPoint& at);

// The widget opens its keyboard menu itself (until it is destroyed); empty to drop it.
void SetKeyboardMenuHandler(QWidget& widget, std::function<void()> open);

}  // namespace orinthe
