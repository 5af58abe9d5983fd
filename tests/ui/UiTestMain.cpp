// The test program of the Qt layers: the browser engine needs its schemes registered before the
// application object, and an application object before any view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <string>

#if !defined(ORINTHE_NO_PROMPT_CHECK)
#include "engine/PromptChecks.h"
#endif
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
// The type check cannot resolve the classes of some of Qt's own libraries, and takes the events
// delivered to their objects for calls on a wrong type.
#define ORINTHE_NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))
#else
#define ORINTHE_NO_VPTR_CHECK
#endif

namespace {

// Counts the posted calls and timers running on the GUI thread: a box that waits for the user
// from one of them (a callback, a continuation) is named, as a failure of the test in the
// programs built with ORINTHE_POSTED_BOXES_FAIL.
class TPostedCallWatch : public QObject {
  public:
    ORINTHE_NO_VPTR_CHECK bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MetaCall && event->type() != QEvent::Timer) return false;
        if (QThread::currentThread() != thread()) return false;
        ++FDepth;
        // Delivered here, so that the depth spans the call.
        watched->event(event);
        --FDepth;
        return true;
    }
    bool InPostedCall() const { return FDepth > 0; }

  private:
    int FDepth = 0;
};

}  // namespace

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
#if defined(ORINTHE_NO_PROMPT_CHECK)
    return RUN_ALL_TESTS();
#else
    TPostedCallWatch watch;
    app.installEventFilter(&watch);
    orinthe::SetWaitingPromptCheck([&watch](const std::string& text) {
        if (!watch.InPostedCall() || QThread::currentThread() != watch.thread()) return;
#if defined(ORINTHE_POSTED_BOXES_FAIL)
        ADD_FAILURE() << "A box waits for the user inside a posted call: " << text;
#else
        std::fprintf(stderr, "[ POSTED BOX ] a box waits for the user inside a posted call: %s\n",
                     text.c_str());
#endif
    });
    const int result = RUN_ALL_TESTS();
    orinthe::SetWaitingPromptCheck(nullptr);
    app.removeEventFilter(&watch);
    return result;
#endif
}
