// The test program of the ui layer: the browser engine needs its schemes registered before the
// application object, and an application object before any view.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstring>

#include "ui/BrowserSchemes.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at build time) needs no display and no engine.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    orinthe::InitBrowserEngine();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
