/*
 * An application-wide filter records which windows Qt has blocked and, when one of them is
 * activated, posts a call that activates the modal dialog. The record is a property on the object
 * itself, set and cleared by the blocked and unblocked events, so a window blocked before the
 * filter was installed carries no mark. The filter returns false throughout: it watches events and
 * holds none back.
 */
#include "ui/ModalFocus.h"

#include <QApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <memory>

#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

// Marks what Qt blocks (a window a modal dialog leaves free, as the help window, is not).
constexpr const char* kBlockedProperty = "orintheBlockedByModal";

bool Blocked(const QWidget& window) {
    // The mark sits on whichever object received the event, the widget or its QWindow; the handle
    // is null until the native window exists.
    const QWindow* handle = window.windowHandle();
    return window.property(kBlockedProperty).toBool() ||
           (handle && handle->property(kBlockedProperty).toBool());
}

class TModalFocus : public QObject {
  public:
    TModalFocus() { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::WindowBlocked:
            case QEvent::WindowUnblocked:
                watched->setProperty(kBlockedProperty, event->type() == QEvent::WindowBlocked);
                break;
            case QEvent::WindowActivate:
                if (watched->isWidgetType()) HandOn(*static_cast<QWidget*>(watched));
                break;
            default:
                break;
        }
        return false;
    }

  private:
    static void HandOn(QWidget& window) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!window.isWindow() || !modal || modal == &window || !modal->isVisible() ||
            !Blocked(window))
            return;
        // Posted: the manager's own activation ends first, and no activation runs inside it.
        PostCall(modal, "ActivateModal", [modal] {
            // Asked again, as the dialog may have been hidden or activated since the call was
            // posted.
            if (modal->isVisible() && !modal->isActiveWindow()) {
                modal->raise();
                modal->activateWindow();
            }
        });
    }
};

std::unique_ptr<TModalFocus>& Installed() {
    static std::unique_ptr<TModalFocus> installed;
    return installed;
}

}  // namespace

void InstallModalFocus(bool on) {
    // The filter's constructor uses qApp, so the application object must exist by now.
    if (on && !Installed()) Installed() = std::make_unique<TModalFocus>();
    if (!on) Installed().reset();
}

}  // namespace orinthe
