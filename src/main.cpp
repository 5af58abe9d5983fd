// The program body: registers the browser's schemes before the application object exists, makes
// the main window hidden and runs start-up stage 0 in it, then decides whether this process is
// the running instance. A later start hands over to the running one and ends without entering
// the event loop. "--version" and "--help" print and end before any of that.
#include <QApplication>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "community/Library/Core/CLCategories.h"
#include "community/Library/Core/CLibDocCounts.h"
#include "community/Library/CLibContentFrames.h"
#include "community/Documents/EditorContentFrames.h"
#include "community/Discussion/GroupWindows.h"
#include "community/NavigatorPages.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Readers/UnicodeCaches.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Updates/Core/InternetUpdates.h"
#include "maintenance/Connections/Core/URLManagers.h"
#include "maintenance/Install/Core/StartupRecovery.h"
#include "maintenance/Library/Core/DownloadScanners.h"
#include "maintenance/Backups/BackupWizardForms.h"
#include "maintenance/Install/BookInstallPromptDlgs.h"
#include "maintenance/Shop/CatalogUpdateRuns.h"
#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenance/Connections/ConnectionUIs.h"
#include "maintenance/Fonts/FontHosts.h"
#include "maintenance/Library/LibraryBookActionsImpl.h"
#include "maintenance/Install/QtInstallHosts.h"
#include "maintenance/Backups/RestorePrompts.h"
#include "maintenance/Shop/ShoppingDlgs.h"
#include "maintenance/Shop/SpecialOffersDlgs.h"
#include "maintenance/Updates/UpdateChecks.h"
#include "reading/Atlases/AtlasContentFrames.h"
#include "reading/Audio/AudioPlayers.h"
#include "reading/Exports/ExportContainers.h"
#include "reading/Files/FileContentFrames.h"
#include "reading/Frames/BookOpeners.h"
#include "reading/Frames/BookWindows.h"
#include "reading/Frames/Core/ContentSyncing.h"
#include "reading/Frames/DocContentFrames.h"
#include "reading/Frames/TopicContentFrames.h"
#include "reading/Highlighting/HighlightMenus.h"
#include "reading/Links/Core/StrongsMappings.h"
#include "reading/Links/SmartLinks.h"
#include "reading/XRefs/XRefContentFrames.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/Content/ContentMakers.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/Dialogs/OptionsDlgs.h"
#include "shell/MainWindow/Core/HeapMonitors.h"
#include "shell/MainWindow/Core/MainFormHooks.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/MainWindow/URLOpeners.h"
#include "shell/MainWindow/UserPrompters.h"
#include "shell/Startup/Core/ProgramSwitches.h"
#include "shell/Startup/Core/StartupStages.h"
#include "shell/Startup/Core/StartupTraces.h"
#include "study/Bookmarks/BookmarkCommands.h"
#include "study/Library/NavigatorFrames.h"
#include "study/ReadingPlanner/BRPContentFrames.h"
#include "study/Search/SearchCommands.h"
#include "study/Search/SearchResultFrames.h"
#include "study/Search/TopicSearchFrames.h"
#include "study/StudyStartup.h"
#include "study/StyledText/Core/MCGlobals.h"
#include "ui/BrowserSchemes.h"
#include "ui/HintPauses.h"
#include "ui/OneInst.h"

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
    QApplication::setApplicationName("Orinthe");
    QApplication::setQuitOnLastWindowClosed(false);
    SetHintPause(300);

    // "orres:" serves the resource folder's files too (the atlas view's movie player).
    TBrowserResources::SetFolder(GetProgramFolder() + "resources");
    TMessageBoxPrompter prompter;
    SetUserPrompter(&prompter);
    // Web links of books and the program's own web pages open in the user's browser.
    TDesktopURLOpener urlOpener;
    SetURLOpener(&urlOpener);
    TInstanceBus bus(InstanceRuntimeFolder(), InstanceName(GetUserFolder()));

    int result = 0;
    {
        // Downloaded documents join the library under their community categories.
        InstallCommunityCategoryPaths();
        InstallDownloadScanner();
        InitExports();
        ProvideSearchResultsView();
        ProvideTopicSearchView();
        ContentMakers().ReadDownloadBook.Provide(ReadDownloadedDocument);
        StartupTrace("main window");
        TMainForm form(&bus);
        prompter.SetOwner(&form);
        // Each layer fills its own hooks; the form gets them once, all given.
        TMainFormHooks hooks;
        TQtInstallHost installHost(&form, &form);
        InstallLibraryBookActions(&form).SetInstallHost(&installHost);
        InstallBookInstallPrompt(installHost, &form);
        InstallDownloadQueue(form, installHost);
        ProvideStudySteps(form.Stages().Sequencer());
        ProvideHighlightingStep(form.Stages().Sequencer());
        InstallSmartLinks(hooks, form.Stages().Sequencer());
        InstallNavigator(form, hooks, form.Stages().Sequencer());
        TCommunityPageHooks communityHooks = DefaultCommunityPageHooks(form);
        InstallGroupWindows(form, communityHooks);
        InstallCommunityPages(form, hooks, form.Stages().Sequencer(), communityHooks);
        InstallCommunityLibraryView();
        // The community library's document counts are fetched by the update checks.
        SetCommunityCountsStep(UpdateCommunityDocumentCounts);
        form.Stages().Services().RunActivity = [&form](const TActivityCommand& command) {
            if (command.Kind == TActivityKind::akShop || command.Kind == TActivityKind::akProduct) {
                RunGuarded("ShopActivity", [&] { ShowShop(&form, false, command.Product); });
                return;
            }
            if (!RunNavigatorActivity(form, command.Kind))
                AddAppLog("Startup activity " + std::to_string(static_cast<int32_t>(command.Kind)) +
                          " is not available");
        };
        form.Stages().Sequencer().Provide(TStartupStep::ssInitStrongsMap,
                                          [] { CreateStrongsMap(); });
        // The web services' endpoints (the publishing wizard's among them).
        form.Stages().Sequencer().Provide(TStartupStep::ssInitURLs, [] { InitURLs(); });
        ProvideRestoreStep(form.Stages());
        TQtFontHost fontHost(&form);
        InstallFontManager(form, fontHost);
        // What a killed run left half done is mended before the first scan.
        form.Stages().Services().RecoverInstalls = RecoverInterruptedWork;
        // The update check runs on a worker; its notices come to the GUI thread.
        TQtConnectionUI connectionUI([&form] { ShowProgramSettings(&form, 1); }, &form);
        SetConnectionUI(&connectionUI);
        TUpdateCheckRunner updateChecks(&form);
        ProvideUpdateChecks(form, hooks, updateChecks, bus.LockFileName().toStdString());
        InstallShopCommands(form);
        hooks.CatalogVersions = GetCatalogVersions;
        InstallSpecialOffers(form);
        form.SetCommandHandler("BackupAction", [&form] { ShowBackupWizard(&form); });
        InstallSearchCommand(form);
        InstallBookmarkDialogs(form);
        form.SetCommandHandler("RestoreAction", [&form] { ShowRestoreWizard(&form, form); });
        TBookOpener opener;
        InstallBookOpener(form, hooks, opener);
        InstallPlannerView(opener);
        InstallAtlasView(opener);
        InstallFileView();
        InstallBookAudio();
        InstallDocumentView(opener);
        InstallDocumentWindow(form, hooks, opener);
        InstallXRefViews(opener);
        InstallTopicFrame(opener);
        // Book views open through the shell's rules: reuse, Ctrl, the missing book file dialog.
        ContentMakers().Book.Provide(
            [&opener](const TLibraryBookPtr& book, const TParamLines& params) {
                return opener.CreateFrame(book, params).release();
            });
        form.Stages().Services().OpenLibraryBook = [&form](const TLibraryBookPtr& book) {
            form.Opener().OpenLibraryBook(book, {});
        };
        // Every slot set is complete before the window starts: a missing slot names itself.
        bool slotsGiven = true;
        try {
            CheckSlotSets({
                {"the main window's hooks", MissingMainFormHooks(hooks)},
                {"the start-up services", MissingStartupServices(form.Stages().Services())},
                {"the start-up steps", form.Stages().Sequencer().MissingSteps()},
                {"the content makers", MissingContentMakers(ContentMakers())},
            });
            form.SetHooks(std::move(hooks));
        } catch (const std::logic_error& e) {
            std::fputs((std::string(e.what()) + "\n").c_str(), stderr);
            slotsGiven = false;
        }
        if (!slotsGiven || !form.FormCreate())
            result = 1;
        else if (CheckSingleInstance(bus)) {
            StartupTrace("event loop");
            result = QApplication::exec();
        }
        FreeInstalledDownloadQueue(form, installHost);
        SetConnectionUI(nullptr);
        SetDefaultFontNeedsInstall({});
        FreeFontManager();
    }
    FreeAudioPlayer();
    FreeMCGlobals();
    FreeSmartLinkManager();
    FreeStrongsMap();
    FreeURLs();
    FreeTOCCache();
    FreeContentSyncManager();
    FreeBookmarks();
    FreeHighlighting();
    SetURLOpener(nullptr);
    SetUserPrompter(nullptr);
    return result;
}
