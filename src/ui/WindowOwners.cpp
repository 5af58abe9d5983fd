#include "ui/WindowOwners.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace orinthe {

namespace {

// Windows the window manager owns by themselves: menus, pop-ups, hints, splash screens and our
// own floating tool windows (which keep on top by their own flags).
bool OwnedByType(const QWidget& widget) {
    const Qt::WindowType type = widget.windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

class TWindowOwners : public QObject {
  public:
    explicit TWindowOwners(QWidget* mainWindow) : QObject(qApp), FMain(mainWindow) {
        qApp->installEventFilter(this);
    }
    QWidget* Main() const { return FMain.data(); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Show comes before the native window is mapped: what is set here is what the manager
        // sees first.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow()) Own(*widget);
        }
        return false;
    }

  private:
    void Own(QWidget& window) {
        QWidget* main = FMain.data();
        if (!main || &window == main || !OwnedByType(window)) return;
        QWindow* handle = window.windowHandle();
        if (!handle) return;
        const QWidget* parent = window.parentWidget();
        const QWidget* owner = parent ? parent->window() : nullptr;
        const bool ownerShown = owner && owner->isVisible();
        if (!main->isVisible()) {
            // The start-up's questions before the main window shows: Qt put a dialog of a hidden
            // window at that window's place (the screen's corner).
            if (window.windowType() == Qt::Dialog && owner && !ownerShown)
                CentreOnScreen(window, owner->screen());
            return;
        }
        if (!ownerShown || !handle->transientParent()) {
            handle->setTransientParent(ownerShown && owner->windowHandle() ? owner->windowHandle()
                                                                           : main->windowHandle());
            // Qt placed a dialog without a shown owner on the screen's middle or at its corner.
            if (window.windowType() == Qt::Dialog && !ownerShown) CentreOverOwner(window, *main);
        }
    }

    QPointer<QWidget> FMain;
};

QPointer<TWindowOwners>& Installed() {
    static QPointer<TWindowOwners> installed;
    return installed;
}

}  // namespace

void InstallWindowOwners(QWidget* mainWindow) {
    delete Installed().data();
    if (mainWindow && qApp) Installed() = new TWindowOwners(mainWindow);
}

QWidget* OwnerWindow(QWidget* near) {
    if (near && near->window()->isVisible()) return near->window();
    QWidget* main = Installed() ? Installed()->Main() : nullptr;
    return main && main->isVisible() ? main : nullptr;
}

namespace {

// Moves the window's frame to be centred on `centre`, kept on the screen's free area.
void CentreAt(QWidget& window, const QPoint& centre, const QScreen* screen) {
    // move() places the frame's corner; before the first show the frame is the window's size.
    QRect frame(window.pos(), window.frameGeometry().size().expandedTo(window.size()));
    frame.moveCenter(centre);
    if (screen) {
        const QRect area = screen->availableGeometry();
        frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width())));
        frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height())));
    }
    window.move(frame.topLeft());
}

}  // namespace

void CentreOverOwner(QWidget& window, const QWidget& owner) {
    CentreAt(window, owner.frameGeometry().center(), owner.screen());
}

void CentreOnScreen(QWidget& window, const QScreen* screen) {
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) CentreAt(window, screen->availableGeometry().center(), screen);
}

}  // namespace orinthe
