#include "ui/ModalFocus.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace orinthe {

namespace {

class TModalFocus : public QObject {
  public:
    TModalFocus() { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowActivate || !watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        QWidget* modal = QApplication::activeModalWidget();
        if (!window->isWindow() || !modal || modal == window || !modal->isVisible() ||
            modal->isAncestorOf(window))
            return false;
        // Posted: the manager's own activation ends first, and no activation runs inside it.
        QTimer::singleShot(0, modal, [dialog = QPointer<QWidget>(modal)] {
            if (dialog && dialog->isVisible() && !dialog->isActiveWindow()) {
                dialog->raise();
                dialog->activateWindow();
            }
        });
        return false;
    }
};

std::unique_ptr<TModalFocus>& Installed() {
    static std::unique_ptr<TModalFocus> installed;
    return installed;
}

}  // namespace

void InstallModalFocus(bool on) {
    if (on && !Installed()) Installed() = std::make_unique<TModalFocus>();
    if (!on) Installed().reset();
}

}  // namespace orinthe
