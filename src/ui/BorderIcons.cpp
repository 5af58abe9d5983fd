#include "ui/BorderIcons.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <array>
#include <cstdlib>
#include <cstring>

namespace orinthe {

namespace {

// The Motif window-manager hints: the window may only be moved, and has a border and no title
// bar (so no buttons on any manager).
constexpr uint32_t kMwmHintsFunctions = 1;
constexpr uint32_t kMwmHintsDecorations = 2;
constexpr uint32_t kMwmFuncMove = 4;
constexpr uint32_t kMwmDecorBorder = 2;

bool OnX() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void AskForBorderOnly(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    constexpr const char* kName = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(kName)), kName), nullptr);
    if (!atom) return;
    const std::array<uint32_t, 5> hints{kMwmHintsFunctions | kMwmHintsDecorations, kMwmFuncMove,
                                        kMwmDecorBorder, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window.winId()), atom->atom, atom->atom, 32,
                        static_cast<uint32_t>(hints.size()), hints.data());
    std::free(atom);
    xcb_flush(connection);
}

// The window's caption in a strip along its top, drawn as the active title bar; a drag on it
// hands the move to the window manager.
class TOwnCaption : public QLabel {
  public:
    explicit TOwnCaption(QWidget& window) : QLabel(&window) {
        setObjectName(kOwnCaptionName);
        setAlignment(Qt::AlignCenter);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, colours.color(QPalette::Active, QPalette::Highlight));
        colours.setColor(QPalette::WindowText,
                         colours.color(QPalette::Active, QPalette::HighlightedText));
        setPalette(colours);
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
        setFocusPolicy(Qt::NoFocus);
    }
    int Height() const { return fontMetrics().height() + 8; }
    void Follow(QWidget& window) {
        setText(window.windowTitle());
        setGeometry(0, 0, window.width(), Height());
        raise();
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        QWindow* handle = window()->windowHandle();
        if (event->button() == Qt::LeftButton && handle && handle->startSystemMove())
            event->accept();
        else
            QLabel::mousePressEvent(event);
    }
};

// Writes the hints each time the window shows, before the window manager maps it, and keeps the
// caption strip over the window's top.
class TNoBorderIcons : public QObject {
  public:
    explicit TNoBorderIcons(QWidget& window) : QObject(&window), FCaption(new TOwnCaption(window)) {
        QMargins margins = window.contentsMargins();
        margins.setTop(margins.top() + FCaption->Height());
        window.setContentsMargins(margins);
        window.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent()) return false;
        auto& window = *static_cast<QWidget*>(watched);
        switch (event->type()) {
            case QEvent::Show:
                // The strip takes the place of the manager's title bar, not of a size the window
                // was given (a size Qt fitted to the layout holds the strip already).
                if (!FGrown && window.testAttribute(Qt::WA_Resized))
                    window.resize(window.width(), window.height() + FCaption->Height());
                FGrown = true;
                AskForBorderOnly(window);
                FCaption->Follow(window);
                break;
            case QEvent::Resize:
            case QEvent::WindowTitleChange:
            case QEvent::ChildAdded:
                FCaption->Follow(window);
                break;
            default:
                break;
        }
        return false;
    }

  private:
    TOwnCaption* FCaption;
    bool FGrown = false;
};

}  // namespace

void SetNoBorderIcons(QWidget& window) {
    window.setWindowFlags(window.windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (OnX() && !window.findChild<TNoBorderIcons*>(QString(), Qt::FindDirectChildrenOnly))
        new TNoBorderIcons(window);
}

}  // namespace orinthe
