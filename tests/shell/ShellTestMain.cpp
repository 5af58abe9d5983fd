// The test program of the shell: an application object for the widgets and the process tests'
// event loops, on the offscreen platform unless another is set, with the browser engine's
// schemes registered for the frames that hold page views.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstring>

#include "ui/BrowserSchemes.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    orinthe::InitBrowserEngine();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
