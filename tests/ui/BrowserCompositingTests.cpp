/*
 * Checks how the way of compositing browser pages is chosen, and that a page really appears under
 * that choice. Tables cover the pure decisions: renderer name, user's choice and X server
 * abilities. The last two tests run against a live X server, make the choice before creating any
 * window, then load a page with red words and look for them in a grab of the screen. The choice
 * affects the whole process, so its order before the first view matters.
 */
#include "ui/BrowserCompositing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QPixmap>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "ui/BrowserView.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

// Matching ignores case and finds a name inside another, as in the zink row. "LLVM" alone must not
// match: the AMD row names it and is still hardware. An empty name is not software.
TEST(BrowserCompositing, SoftwareRenderersAreKnownByTheirNames) {
    struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"LLVMPIPE", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"Gallium 0.4 on SWR", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {"GDI Generic", true},
        {"Microsoft Basic Render Driver", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSoftwareRenderer(c.renderer), c.software) << c.renderer;
}

// The flag for the user's choice wins over the renderer: the same llvmpipe name gives bcSoftware
// without it and bcUnchosen with it. An empty name gives bcUnchosen too, and not bcOpenGL,
// although it does not count as software.
TEST(BrowserCompositing, TheUsersChoiceAndAMissingOpenGLLeaveItToTheEngine) {
    EXPECT_EQ(CompositingFor("llvmpipe (LLVM 15.0.6, 256 bits)", false),
              TBrowserCompositing::bcSoftware);
    EXPECT_EQ(CompositingFor("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false),
              TBrowserCompositing::bcOpenGL);
    EXPECT_EQ(CompositingFor("llvmpipe (LLVM 15.0.6, 256 bits)", true),
              TBrowserCompositing::bcUnchosen);
    EXPECT_EQ(CompositingFor("", false), TBrowserCompositing::bcUnchosen);
}

// One ability of the three is enough to leave the question open, so each is tried alone. The last
// row shows that alwaysSoftware decides even when the server has abilities.
TEST(BrowserCompositing, OnlyAnXServerWithoutDirectRenderingIsSoftwareForSure) {
    struct {
        TX11Rendering server;
        bool alwaysSoftware;
        bool software;
    } cases[] = {
        {{false, false, false}, false, true},  // Xvfb, Xvnc
        {{true, false, false}, false, false},  // Mesa with a GPU
        {{false, true, false}, false, false},  // an older driver
        {{false, false, true}, false, false},  // NVIDIA's own driver
        {{true, true, false}, true, true},     // LIBGL_ALWAYS_SOFTWARE
    };
    for (const auto& c : cases)
        EXPECT_EQ(X11OpenGLIsSoftware(c.server, c.alwaysSoftware), c.software)
            << c.server.Dri3 << c.server.Dri2 << c.server.NvGlx << c.alwaysSoftware;
}

int RedPixels(const QImage& image) {
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits take nearly pure red only: (255, 0, 0) counts, while a glyph's edge
            // blended half with white, about (255, 128, 128), does not.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
        }
    return red;
}

// Linux lists the files mapped into the process here, so a loaded driver shows up by the ending of
// its library's name.
bool OpenGLDriverLoaded() {
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("_dri.so");
}

// A view inside a window of widgets, its red words looked for on the screen.
void ExpectAViewDrawsItsPage(QWidget& window) {
    window.setGeometry(40, 40, 640, 480);
    auto* layout = new QVBoxLayout(&window);
    auto* view = new TBrowserView(&window);
    layout->addWidget(view);
    window.show();
    view->LoadHtml(
        "<html><body><p style=\"color:#ff0000;font-size:28pt\">For God so loved the "
        "world</p></body></html>",
        QUrl("file:///tmp/"), TPageTrust::ptContent);
    // A ready view has not necessarily been painted on the screen yet, hence the second wait for
    // the pixels.
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return view->IsReady(); }));
    QScreen* screen = window.screen();
    ASSERT_NE(screen, nullptr);
    int red = 0;
    // Window 0 means the whole screen, so the grab shows what the server displays and not what the
    // widget would paint if asked. The last count is kept outside the lambda for the failure
    // message.
    const bool drawn = orinthe::test::WaitFor(
        [&] {
            red = RedPixels(screen->grabWindow(0).toImage());
            return red > 100;
        });
    EXPECT_TRUE(drawn) << "the page's red words never reached the screen (" << red << " pixels)";
}

// On a real X server (BrowserCompositing.UnderXvfb), as the program starts: the choice follows
// the server, and the page is drawn. Composited in software, no OpenGL driver is loaded and the
// window stays a raster window, never switched to OpenGL.
TEST(BrowserCompositing, AViewDrawsItsPageAsTheServerAllows) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
    const std::optional<TX11Rendering> server = X11ServerRendering();
    ASSERT_TRUE(server.has_value());
    // Comes before any window, because Qt Quick takes its scene graph backend when the first scene
    // is set up and ignores later changes.
    const TBrowserCompositing choice = ChooseBrowserCompositing();
    // The outcome is fixed only when the user chose nothing and the server has no direct
    // rendering. In other cases just the drawing is checked.
    if (!UserChoseRenderer() && X11OpenGLIsSoftware(*server, false)) {
        EXPECT_EQ(choice, TBrowserCompositing::bcSoftware);
        EXPECT_EQ(QQuickWindow::sceneGraphBackend(), "software");
    }
    QWidget window;
    ExpectAViewDrawsItsPage(window);
    // Looked at after the page is drawn, since embedding a Qt Quick view is what could turn the
    // top-level window into an OpenGL one or load a driver.
    if (choice == TBrowserCompositing::bcSoftware) {
        EXPECT_EQ(window.windowHandle()->surfaceType(), QSurface::RasterSurface);
        EXPECT_FALSE(OpenGLDriverLoaded());
    }
}

// As on a machine whose X server renders directly (BrowserCompositing.DirectRenderingUnderXvfb,
// a process of its own): the held-back shared context is made as Qt makes it, its renderer
// decides, and the page is drawn.
TEST(BrowserCompositing, AServerWithDirectRenderingHasTheSharedContextMade) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
    if (UserChoseRenderer()) GTEST_SKIP() << "Qt's own variables choose";
    // Stands in for the real server's answer with the abilities the table above lists for Mesa
    // with a GPU, so this path runs under Xvfb too.
    const TBrowserCompositing choice =
        ChooseBrowserCompositingAs(TX11Rendering{true, false, false});
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->isValid());
    // An empty name would make CompositingFor answer bcUnchosen, so it is ruled out before the
    // choice is compared.
    const std::string renderer = SharedOpenGLRenderer();
    EXPECT_FALSE(renderer.empty());
    EXPECT_EQ(choice, CompositingFor(renderer, false)) << renderer;
    QWidget window;
    ExpectAViewDrawsItsPage(window);
}

}  // namespace
}  // namespace orinthe
