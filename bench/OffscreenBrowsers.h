// The browser engine for a benchmark: the offscreen platform and no sandbox unless set, and the
// engine's schemes registered; call before the application object.
#pragma once

#include <QByteArray>

#include "ui/BrowserSchemes.h"

namespace orinthe::bench {

inline void PrepareOffscreenBrowser() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    InitBrowserEngine();
}

}  // namespace orinthe::bench
