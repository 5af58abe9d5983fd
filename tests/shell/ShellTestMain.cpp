// The test program of the shell: an application object for the widgets and the process tests'
// event loops, on the offscreen platform unless another is set, with the browser engine's
// schemes registered for the frames that hold page views.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstring>

#include "ui/BrowserSchemes.h"

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer: the browser engine frees some of its objects with a sized delete of
// another type and keeps process-wide state to the end, as do fontconfig and udev; only those
// libraries are let off.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\nleak:libudev.so\n";
}
#endif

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
