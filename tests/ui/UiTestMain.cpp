// The test program of the Qt layers: the browser engine needs its schemes registered before the
// application object, and an application object before any view.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstring>

#include "ui/BrowserSchemes.h"

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer: the browser engine frees some of its objects with a sized delete of
// another type and keeps process-wide state to the end, as do fontconfig, udev and the media
// backend's PulseAudio client (made once, with the first player); only those libraries are let
// off.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\nleak:libudev.so\n"
           "leak:libpulse.so\n";
}
#endif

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
