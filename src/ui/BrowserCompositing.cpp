#include "ui/BrowserCompositing.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QScreen>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"

// Qt's own slot for the context every OpenGL widget and WebEngine share (exported by QtGui; Qt
// makes one with the application unless the slot is filled).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace orinthe {

namespace {

// The unmade context in Qt's slot, made only where OpenGL may composite.
QOpenGLContext*& HeldShareContext() {
    static QOpenGLContext* held = nullptr;
    return held;
}

bool AlwaysSoftware() {
    const QByteArray value = qgetenv("LIBGL_ALWAYS_SOFTWARE");
    return !value.isEmpty() && value != "0" && value.toLower() != "false";
}

void FreeHeldShareContext() {
    QOpenGLContext*& held = HeldShareContext();
    if (!held) return;
    if (qt_gl_global_share_context() == held) qt_gl_set_global_share_context(nullptr);
    delete held;
    held = nullptr;
}

// On X11 Qt loads its OpenGL integration, and with it the driver, on the first question about
// OpenGL (WebEngine asks one as it starts): with software compositing it loads none.
void LeaveOpenGLUnloaded() {
    if (QGuiApplication::platformName() != "xcb") return;
    const QByteArray name = "QT_XCB_GL_INTEGRATION";
    const bool had = qEnvironmentVariableIsSet(name.constData());
    const QByteArray before = qgetenv(name.constData());
    qputenv(name.constData(), "none");
    // The question makes Qt settle its integration now, while the variable says none.
    QOpenGLContext::supportsThreadedOpenGL();
    if (had)
        qputenv(name.constData(), before);
    else
        qunsetenv(name.constData());
}

// What Qt does with the application, done now.
void MakeHeldShareContext() {
    QOpenGLContext* held = HeldShareContext();
    if (!held || held->isValid()) return;
    held->setScreen(QGuiApplication::primaryScreen());
    held->setFormat(QSurfaceFormat::defaultFormat());
    held->create();
}

}  // namespace

bool IsSoftwareRenderer(std::string_view renderer) {
    static constexpr std::array<std::string_view, 8> kSoftware = {
        "llvmpipe", "softpipe",    "software rasterizer", "swiftshader",
        "on swr",   "gdi generic", "basic render driver", "software renderer"};
    const std::string lower = LowerCaseAsciiText(renderer);
    for (std::string_view name : kSoftware)
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

TBrowserCompositing CompositingFor(const std::string& renderer, bool userChose) {
    if (userChose || renderer.empty()) return TBrowserCompositing::bcUnchosen;
    return IsSoftwareRenderer(renderer) ? TBrowserCompositing::bcSoftware
                                        : TBrowserCompositing::bcOpenGL;
}

bool UserChoseRenderer() {
    for (const char* name : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND"})
        if (!qEnvironmentVariableIsEmpty(name)) return true;
    return false;
}

bool X11OpenGLIsSoftware(const TX11Rendering& server, bool alwaysSoftware) {
    return alwaysSoftware || !(server.Dri3 || server.Dri2 || server.NvGlx);
}

void HoldOpenGLShareContext() {
    if (HeldShareContext() || UserChoseRenderer()) return;
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const bool held = platform.isEmpty()               ? x11 || wayland
                      : platform.startsWith("xcb")     ? x11
                      : platform.startsWith("wayland") ? wayland
                                                       : false;
    if (!held) return;
    HeldShareContext() = new QOpenGLContext;
    qt_gl_set_global_share_context(HeldShareContext());
    // Before the application's platform goes (WebEngine's own clean-up runs first).
    qAddPostRoutine(FreeHeldShareContext);
}

std::string SharedOpenGLRenderer() {
    // The context every view shares; asking it costs no context of its own.
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid()) return {};
    QOffscreenSurface surface;
    surface.setFormat(shared->format());
    surface.create();
    if (!surface.isValid() || !shared->makeCurrent(&surface)) return {};
    const auto* text = reinterpret_cast<const char*>(shared->functions()->glGetString(GL_RENDERER));
    std::string renderer = text ? text : "";
    shared->doneCurrent();
    return renderer;
}

std::optional<TX11Rendering> X11ServerRendering() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return std::nullopt;
    // One round trip: the questions go out together.
    const std::array<const char*, 3> names = {"DRI3", "DRI2", "NV-GLX"};
    std::array<xcb_query_extension_cookie_t, 3> cookies{};
    for (size_t i = 0; i < names.size(); ++i)
        cookies[i] =
            xcb_query_extension(connection, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    std::array<bool, 3> present{};
    for (size_t i = 0; i < names.size(); ++i) {
        xcb_query_extension_reply_t* reply =
            xcb_query_extension_reply(connection, cookies[i], nullptr);
        present[i] = reply && reply->present;
        std::free(reply);
    }
    return TX11Rendering{present[0], present[1], present[2]};
}

TBrowserCompositing ChooseBrowserCompositing() {
    return ChooseBrowserCompositingAs(X11ServerRendering());
}

TBrowserCompositing ChooseBrowserCompositingAs(const std::optional<TX11Rendering>& x11) {
    static const TBrowserCompositing choice = [&x11] {
        const bool userChose = UserChoseRenderer();
        std::string renderer;
        TBrowserCompositing made = TBrowserCompositing::bcUnchosen;
        if (HeldShareContext() && x11 && X11OpenGLIsSoftware(*x11, AlwaysSoftware())) {
            renderer = "no direct rendering on the X server";
            made = TBrowserCompositing::bcSoftware;
            LeaveOpenGLUnloaded();
        } else {
            MakeHeldShareContext();
            if (!userChose) renderer = SharedOpenGLRenderer();
            made = CompositingFor(renderer, userChose);
        }
        if (made == TBrowserCompositing::bcSoftware) {
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
            AddAppLog("OpenGL runs in software (" + renderer +
                      "): browser views are composited in software");
        } else if (made == TBrowserCompositing::bcOpenGL) {
            AddAppLog("OpenGL renderer: " + renderer);
        }
        return made;
    }();
    return choice;
}

namespace {
constexpr const char* kSurfaceStand = "BrowserSurface";
}  // namespace

void PrepareWindowForBrowserViews(QWidget& window) {
    if (!window.isWindow() || window.isVisible() ||
        window.findChild<QQuickWidget*>(kSurfaceStand, Qt::FindDirectChildrenOnly))
        return;
    ChooseBrowserCompositing();
    if (QQuickWindow::graphicsApi() == QSGRendererInterface::Software) return;
    // A browser view is a scene-graph widget; one that never shows gives the window the surface
    // the views need (Qt remakes a native window made already, here while it is still hidden).
    auto* stand = new QQuickWidget(&window);
    stand->setObjectName(kSurfaceStand);
    stand->setAttribute(Qt::WA_DontShowOnScreen);
    stand->hide();
}

}  // namespace orinthe
