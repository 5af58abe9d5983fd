#include "ui/BorderIcons.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <cstring>

namespace orinthe {

namespace {

// The Motif window-manager hints. Asked for no button at all, Qt allows every function, and a
// window manager that reads the functions but not the decorations (openbox) shows a button for
// each: the window says it may only be moved.
constexpr uint32_t kMwmHintsFunctions = 1;
constexpr uint32_t kMwmHintsDecorations = 2;
constexpr uint32_t kMwmFuncMove = 4;
constexpr uint32_t kMwmDecorBorder = 2;
constexpr uint32_t kMwmDecorTitle = 8;

void AllowMovingOnly(QWidget& window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    constexpr const char* kName = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(kName)), kName), nullptr);
    if (!atom) return;
    const std::array<uint32_t, 5> hints{kMwmHintsFunctions | kMwmHintsDecorations, kMwmFuncMove,
                                        kMwmDecorBorder | kMwmDecorTitle, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window.winId()), atom->atom, atom->atom, 32,
                        static_cast<uint32_t>(hints.size()), hints.data());
    std::free(atom);
    xcb_flush(connection);
}

// Writes the hints each time the window shows, before the window manager maps it.
class TMovingOnly : public QObject {
  public:
    explicit TMovingOnly(QWidget& window) : QObject(&window) { window.installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent())
            AllowMovingOnly(*static_cast<QWidget*>(watched));
        return false;
    }
};

}  // namespace

void SetNoBorderIcons(QWidget& window) {
    window.setWindowFlags(window.windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (!window.findChild<TMovingOnly*>(QString(), Qt::FindDirectChildrenOnly))
        new TMovingOnly(window);
}

}  // namespace orinthe
