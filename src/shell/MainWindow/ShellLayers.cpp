#include "shell/MainWindow/ShellLayers.h"

#include <QApplication>

#include <cstdio>

#include "engine/UserPrompts.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/HttpTransfers.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/MainWindow/URLOpeners.h"
#include "shell/MainWindow/UserPrompters.h"
#include "shell/Startup/Core/StartupTraces.h"
#include "ui/BrowserSchemes.h"
#include "ui/GuiWaits.h"
#include "ui/OneInst.h"

namespace orinthe {

namespace {

// The work of a keyed start-up step; null for the main window's own steps and for a layer not
// given. A key added to TStartupStep without a case here does not compile (-Wswitch).
std::function<void()> LayerStep(TStartupStep key, TStartupStages& stages, IReadingForShell* reading,
                                IStudyForShell* study, IMaintenanceForShell* maintenance,
                                ICommunityForShell* community) {
    const auto call = [](auto* layer, auto method) -> std::function<void()> {
        if (!layer) return nullptr;
        return [layer, method] { (layer->*method)(); };
    };
    switch (key) {
        case TStartupStep::ssInitFontManager:
            return call(maintenance, &IMaintenanceForShell::InitFontManager);
        case TStartupStep::ssInitURLs:
            return call(maintenance, &IMaintenanceForShell::InitURLs);
        case TStartupStep::ssInitDownloadManager:
            if (!maintenance) return nullptr;
            return [maintenance, &stages] {
                stages.SetDownloadQueue(maintenance->InitDownloadManager());
            };
        case TStartupStep::ssInitBookmarks:
            return call(study, &IStudyForShell::InitBookmarks);
        case TStartupStep::ssCreateNavigator:
            return call(study, &IStudyForShell::CreateNavigator);
        case TStartupStep::ssInitSmartLinks:
            return call(reading, &IReadingForShell::InitSmartLinks);
        case TStartupStep::ssInitStrongsMap:
            return call(reading, &IReadingForShell::InitStrongsMap);
        case TStartupStep::ssInitHighlighting:
            return call(reading, &IReadingForShell::InitHighlighting);
        case TStartupStep::ssCreateCommunityPages:
            return call(community, &ICommunityForShell::CreateCommunityPages);
        case TStartupStep::ssInitToolbarManager:
        case TStartupStep::ssInitToolBars:
        case TStartupStep::ssCreateMainToolbar:
        case TStartupStep::ssApplyDesktopView:
        case TStartupStep::ssLoadDesktopSettings:
        case TStartupStep::ssTextSize:
            return nullptr;
    }
    return nullptr;
}

}  // namespace

TTabView IReadingForShell::DescribeView(TContentFrame* frame) {
    return DescribeByLibrary(frame);
}

TShellLayer::TShellLayer(TShellOptions options) {
    // "orres:" serves the resource folder's files too (the atlas view's movie player).
    TBrowserResources::SetFolder(GetProgramFolder() + "resources");
    IUserPrompter* prompter = options.Prompter;
    if (!prompter) {
        FOwnPrompter = std::make_unique<TMessageBoxPrompter>();
        prompter = FOwnPrompter.get();
    }
    SetUserPrompter(prompter);
    // Web links of books and the program's own web pages open in the user's browser.
    IURLOpener* urlOpener = options.URLOpener;
    if (!urlOpener) {
        FOwnURLOpener = std::make_unique<TDesktopURLOpener>();
        urlOpener = FOwnURLOpener.get();
    }
    SetURLOpener(urlOpener);
    FBusUsed = options.Bus;
    if (!FBusUsed) {
        FOwnBus = std::make_unique<TInstanceBus>(InstanceRuntimeFolder(),
                                                 InstanceName(GetUserFolder()),
                                                 InstanceLockFile(GetUserFolder()));
        FBusUsed = FOwnBus.get();
    }
    StartupTrace("main window");
    FForm = std::make_unique<TMainForm>(FBusUsed);
    if (FOwnPrompter) FOwnPrompter->SetOwner(FForm.get());
}

TShellLayer::~TShellLayer() {
    FForm.reset();
    SetURLOpener(nullptr);
    SetUserPrompter(nullptr);
}

void ConnectLayers(TMainForm& form, IReadingForShell* reading, IStudyForShell* study,
                   IMaintenanceForShell* maintenance, ICommunityForShell* community) {
    form.ConnectLayers(reading, study, maintenance, community);
    TStartupSequencer& steps = form.Stages().Sequencer();
    std::vector<TStartupStep> keys;
    for (const TStartupSequencer::TStep& step : steps.Steps())
        if (step.Key) keys.push_back(*step.Key);
    for (TStartupStep key : keys)
        if (auto run = LayerStep(key, form.Stages(), reading, study, maintenance, community))
            steps.Provide(key, std::move(run));
}

void TShellLayer::Connect(IReadingForShell& reading, IStudyForShell& study,
                          IMaintenanceForShell& maintenance, ICommunityForShell& community) {
    ConnectLayers(*FForm, &reading, &study, &maintenance, &community);
    FForm->Opener().SetMakers(TContentMakers(&reading, &study, &maintenance, &community));
}

int TShellLayer::Run() {
    // The user folder's lock comes before stage 0, so a later start of the folder changes none
    // of its files (its start-up log, a pending restore). A later start hands over and ends.
    if (!FBusUsed->TryLock()) {
        int result = 0;
        if (!FBusUsed->SignalRunningInstance()) {
            const std::string message = AlreadyRunningMessage(GetUserFolder());
            std::fprintf(stderr, "orinthe: %s\n", message.c_str());
            AppendLogLine(message);
            UserPrompter().ShowMessage(TPromptKind::pkError, message);
            result = 1;
        }
        Shutdown();
        return result;
    }
    // Reached from here on: a later start waits for no stage of this one.
    FBusUsed->ServeInstance();
    int result = 1;
    const TStartupStages& stages = FForm->Stages();
    if (FForm->FormCreate()) {
        FBusUsed->Listen();
        StartupTrace("event loop");
        result = QApplication::exec();
    } else if (!stages.Terminating()) {
        // The failed stage's box is open: the program ends once the user has closed it.
        QApplication::exec();
    }
    if (stages.Failed()) result = 1;
    // Work still running stops: its transfers end and its waits for the user answer Cancel.
    platform::CancelAllTransfers();
    if (FOwnPrompter) FOwnPrompter->Stop();
    ProgramGuiWaits().Stop();
    Shutdown();
    return result;
}

void TShellLayer::Shutdown() {
    FForm->CloseContent();
}

}  // namespace orinthe
