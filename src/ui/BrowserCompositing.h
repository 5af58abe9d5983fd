// How browser views reach the screen. Where the machine's OpenGL is itself a software rasterizer
// (Mesa's llvmpipe on a machine without a GPU, in a virtual machine or a virtual X server), the
// scene graph composites in software: WebEngine then paints into a plain image and the windows
// stay raster windows. That saves the OpenGL start (the driver loaded, shaders compiled on the
// CPU), the main window's switch to OpenGL and every later full-window OpenGL repaint. A real
// GPU keeps OpenGL compositing. Qt's own variables (QT_QUICK_BACKEND, QMLSCENE_DEVICE,
// QSG_RHI_BACKEND) still decide where the user set them.
//
// Qt makes the application's shared OpenGL context with the application, which loads the driver
// (a tenth of a second with llvmpipe). On X11 and Wayland that context is held back until the
// choice: an X server without direct rendering (no DRI2, DRI3 or NV-GLX: Xvfb, Xvnc) or
// LIBGL_ALWAYS_SOFTWARE can only give software OpenGL, and then no OpenGL is loaded at all;
// elsewhere the context is made and its renderer read.
//
// Thread-safety: HoldOpenGLShareContext before the QApplication exists, the rest on the GUI
// thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace orinthe {

enum class TBrowserCompositing { bcUnchosen, bcOpenGL, bcSoftware };

// Whether an OpenGL renderer string ("llvmpipe (LLVM 15.0.6, 256 bits)") names a rasterizer that
// runs on the CPU.
bool IsSoftwareRenderer(std::string_view renderer);

// The choice for a renderer string, given whether the user set one of Qt's own variables: none
// when the user chose or no OpenGL works (WebEngine then decides as it always does).
TBrowserCompositing CompositingFor(const std::string& renderer, bool userChose);

// Whether the user set one of Qt's own variables for the scene graph.
bool UserChoseRenderer();

// The extensions of an X server that decide where its clients' OpenGL renders.
struct TX11Rendering {
    bool Dri3 = false;
    bool Dri2 = false;
    bool NvGlx = false;
};

// Whether OpenGL on such a server can only run in software: without direct rendering Mesa falls
// back to its software rasterizer, as it does everywhere with LIBGL_ALWAYS_SOFTWARE.
bool X11OpenGLIsSoftware(const TX11Rendering& server, bool alwaysSoftware);

// Where the platform Qt will take (QT_QPA_PLATFORM, else the session's display) is X11 or
// Wayland and the user set none of Qt's variables: puts an unmade context in Qt's slot for the
// shared one, so that neither Qt nor WebEngine makes theirs with the application.
void HoldOpenGLShareContext();

// The renderer string of the application's shared OpenGL context; "" when there is none or it
// cannot be made current (the offscreen platform).
std::string SharedOpenGLRenderer();

// The rendering extensions of the application's X server; none on another platform.
std::optional<TX11Rendering> X11ServerRendering();

// Makes the choice once (later calls return the first answer); where OpenGL may composite, the
// held-back shared context is made first, as Qt would have made it. BrowserProfile calls it
// before the engine starts.
TBrowserCompositing ChooseBrowserCompositing();
// The same for a given answer of the X server (none off X11).
TBrowserCompositing ChooseBrowserCompositingAs(const std::optional<TX11Rendering>& server);

// Before a window's first show: where browser views will composite through the scene graph's
// accelerated path (OpenGL), the window's native window is made for it from the start. Otherwise
// Qt remakes the shown window when its first browser view arrives, and the window manager maps a
// new window that has lost its state (maximised). Makes the choice above; no effect on a window
// already shown or where views composite in software.
void PrepareWindowForBrowserViews(QWidget& window);

}  // namespace orinthe
