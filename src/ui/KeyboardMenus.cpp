/*
 * An application-wide event filter catches Shift+F10 and keyboard context-menu events and passes
 * both to OpenKeyboardMenu. That tries in turn a handler on the widget or its parents, the item
 * view the widget belongs to, and the widget's caret or centre. The last two end in a context-menu
 * event sent from here, which the Sending flag lets through; without the flag the filter would
 * catch it again and recurse.
 */
#include "ui/KeyboardMenus.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace orinthe {

namespace {

constexpr const char* kHandlerName = "orinthe_keyboardMenuHandler";

// A widget's own keyboard menu, kept as its child so that it goes with it.
class TMenuHandler : public QObject {
  public:
    TMenuHandler(QWidget& owner, std::function<void()> open)
        : QObject(&owner), Open(std::move(open)) {
        setObjectName(kHandlerName);
    }
    std::function<void()> Open;
};

TMenuHandler* HandlerOf(const QWidget& widget) {
    // Direct children only, so that a handler set on a child widget is not taken for this widget's
    // own.
    return widget.findChild<TMenuHandler*>(kHandlerName, Qt::FindDirectChildrenOnly);
}

// The events sent from here pass the filter.
bool& Sending() {
    static bool sending = false;
    return sending;
}

void SendMenuEvent(QWidget& target, const QPoint& at) {
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target.mapToGlobal(at));
    // sendEvent delivers before it returns, so the flag covers the delivery and whatever runs
    // inside it.
    Sending() = true;
    QApplication::sendEvent(&target, &event);
    Sending() = false;
}

// The item view a widget is, or is the viewport of.
QAbstractItemView* ViewOf(QWidget& widget) {
    if (auto* view = qobject_cast<QAbstractItemView*>(&widget)) return view;
    if (auto* view = qobject_cast<QAbstractItemView*>(widget.parentWidget()))
        if (view->viewport() == &widget) return view;
    return nullptr;
}

void OpenViewMenu(QAbstractItemView& view) {
    QModelIndex index = view.currentIndex();
    // Without a current item the first row stands in; a view with no rows keeps the point (4, 4).
    if (!index.isValid() && view.model() && view.model()->rowCount(view.rootIndex()) > 0)
        index = view.model()->index(0, 0, view.rootIndex());
    QWidget& viewport = *view.viewport();
    QPoint at(4, 4);
    if (index.isValid()) {
        // Scrolled first, since visualRect gives the place in the viewport as it stands now.
        view.scrollTo(index);
        // With the item's left edge at 0, a visible width of 200 puts the menu at x 16, a width of
        // 20 at x 10.
        const QRect item = view.visualRect(index).intersected(viewport.rect());
        // On the item's caption, not past its end.
        if (!item.isEmpty()) at = QPoint(item.left() + std::min(item.width() / 2, 16), item.center().y());
    }
    SendMenuEvent(viewport, at);
}

class TKeyboardMenus : public QObject {
  public:
    TKeyboardMenus() : QObject(qApp) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter sees every object's events on this thread, windows and timers too, so the
        // type is checked before the cast.
        if (Sending() || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The modifiers must match exactly: Ctrl+Shift+F10 passes on untouched.
            if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier) return false;
            if (widget != QApplication::focusWidget() || QApplication::activePopupWidget())
                return false;
            OpenKeyboardMenu(*widget);
            return true;
        }
        if (event->type() == QEvent::ContextMenu &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
            OpenKeyboardMenu(*widget);
            return true;
        }
        return false;
    }
};

QPointer<TKeyboardMenus>& Installed() {
    // Becomes null by itself when qApp, the filter's parent, frees it.
    static QPointer<TKeyboardMenus> installed;
    return installed;
}

}  // namespace

void OpenKeyboardMenu(QWidget& widget) {
    // The walk ends after the window itself, so a dialog does not run a handler of its parent
    // window.
    for (QWidget* w = &widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (TMenuHandler* handler = HandlerOf(*w); handler && handler->Open) {
            handler->Open();
            return;
        }
    if (QAbstractItemView* view = ViewOf(widget)) {
        OpenViewMenu(*view);
        return;
    }
    // A caret outside the widget's visible rectangle, or none at all, falls back to the centre.
    const QRect caret = widget.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    SendMenuEvent(widget, caret.isValid() && widget.rect().contains(caret.center())
                              ? caret.center()
                              : widget.rect().center());
}

void SendKeyboardMenuEvent(QWidget& widget, const QPoint& at) {
    SendMenuEvent(widget, at);
}

void SetKeyboardMenuHandler(QWidget& widget, std::function<void()> open) {
    // Deleting null does nothing, so this serves a first handler, a replacement and a removal
    // alike.
    delete HandlerOf(widget);
    if (open) new TMenuHandler(widget, std::move(open));
}

void InstallKeyboardMenus(bool on) {
    if (on && !Installed() && qApp) Installed() = new TKeyboardMenus;
    if (!on) delete Installed().data();
}

}  // namespace orinthe
