// The program body: registers the browser's schemes before the application object exists, makes
// the five layers (the shell's main window hidden) and connects them, runs start-up stage 0, then
// decides whether this process is the running instance. A later start hands over to the running one and ends without entering
// the event loop. "--version" and "--help" print and end before any of that.
#include <QApplication>

#include <cstdio>

#include "community/CommunityLayers.h"
#include "foundation/Settings/CommandLines.h"
#include "maintenance/MaintenanceLayers.h"
#include "reading/ReadingLayers.h"
#include "shell/MainWindow/Core/HeapMonitors.h"
#include "shell/MainWindow/ShellLayers.h"
#include "shell/Startup/Core/ProgramSwitches.h"
#include "shell/Startup/Core/StartupTraces.h"
#include "study/StudyLayers.h"
#include "ui/BrowserSchemes.h"
#include "ui/HintPauses.h"

int main(int argc, char** argv) {
    using namespace orinthe;
    SetCommandLine(argc, argv);
    // Answered before any window, setting or log exists.
    switch (FindInfoRequest(GetCommandLineParams())) {
        case TInfoRequest::irVersion:
            std::fputs((VersionLine() + "\n").c_str(), stdout);
            return 0;
        case TInfoRequest::irHelp:
            std::fputs(UsageText().c_str(), stdout);
            return 0;
        case TInfoRequest::irNone:
            break;
    }
    // Counted from here on, before the first window or setting.
    SetHeapMonitorOn(HeapMonitorSwitch(GetCommandLineParams()));
    InitBrowserEngine();
    StartupTrace("main");
    QApplication app(argc, argv);
    StartupTrace("application");
    // Ends after the layers below, before the application: no browser page outlives its profile.
    struct TBrowserEngineEnd {
        ~TBrowserEngineEnd() { ReleaseBrowserProfile(); }
    } browserEngineEnd;
    QApplication::setApplicationName("Orinthe");
    QApplication::setQuitOnLastWindowClosed(false);
    SetHintPause(300);

    // Each layer is built over the ones below it and destroyed in reverse.
    TShellLayer shell;
    TReadingLayer reading(shell.Form());
    TStudyLayer study(shell.Form(), reading);
    TMaintenanceLayer maintenance(shell.Form());
    TCommunityLayer community(shell.Form(), reading);
    reading.Connect(study);
    study.Connect(maintenance.BookActions());
    maintenance.Connect(community);
    shell.Connect(reading, study, maintenance, community);
    const int code = shell.Run();
    // Work still running ends while every layer it may reach still stands.
    maintenance.StopWork();
    return code;
}
