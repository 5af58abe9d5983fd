#include "shell/MainWindow/ShellLayers.h"

#include <QApplication>

#include "engine/UserPrompts.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "shell/Content/ContentMakers.h"
#include "shell/Desktops/DesktopLayouts.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/MainWindow/URLOpeners.h"
#include "shell/MainWindow/UserPrompters.h"
#include "shell/Startup/Core/StartupTraces.h"
#include "ui/BrowserSchemes.h"
#include "ui/OneInst.h"

namespace orinthe {

namespace {

// The work of a keyed start-up step; null for the main window's own steps. A key added to
// TStartupStep without a case here does not compile (-Wswitch).
std::function<void()> LayerStep(TStartupStep key, TStartupServices& services,
                                IReadingForShell& reading, IStudyForShell& study,
                                IMaintenanceForShell& maintenance, ICommunityForShell& community) {
    switch (key) {
        case TStartupStep::ssInitFontManager:
            return [&maintenance] { maintenance.InitFontManager(); };
        case TStartupStep::ssInitURLs:
            return [&maintenance] { maintenance.InitURLs(); };
        case TStartupStep::ssInitDownloadManager:
            return [&maintenance, &services] {
                services.DownloadQueue = maintenance.InitDownloadManager();
            };
        case TStartupStep::ssInitBookmarks:
            return [&study] { study.InitBookmarks(); };
        case TStartupStep::ssCreateNavigator:
            return [&study] { study.CreateNavigator(); };
        case TStartupStep::ssInitSmartLinks:
            return [&reading] { reading.InitSmartLinks(); };
        case TStartupStep::ssInitStrongsMap:
            return [&reading] { reading.InitStrongsMap(); };
        case TStartupStep::ssInitHighlighting:
            return [&reading] { reading.InitHighlighting(); };
        case TStartupStep::ssCreateCommunityPages:
            return [&community] { community.CreateCommunityPages(); };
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

void ConnectServices(TStartupServices& services, IMaintenanceForShell& maintenance,
                     ICommunityForShell& community) {
    services.RestoreData = [&maintenance](const std::vector<std::string>& lines,
                                          TRestoreDone done) {
        maintenance.RestoreData(lines, std::move(done));
    };
    services.RecoverInstalls = [&maintenance] { maintenance.RecoverInstalls(); };
    services.AutoCheckForUpdates = [&maintenance](bool restarted, TUpdateCheckDone done) {
        maintenance.AutoCheckForUpdates(restarted, std::move(done));
    };
    services.ShowOffers = [&maintenance](bool ask, bool all,
                                         IMaintenanceForShell::TOffersDone done) {
        maintenance.ShowOffers(ask, all, std::move(done));
    };
    services.RefreshFontStates = [&maintenance] { maintenance.RefreshFontStates(); };
    services.RunActivity = [&maintenance, &community](const TActivityCommand& command) {
        if (maintenance.RunActivity(command) || community.RunActivity(command)) return;
        AddAppLog("Startup activity " + std::to_string(static_cast<int32_t>(command.Kind)) +
                  " is not available");
    };
}

void ConnectMakers(TContentMakers& makers, IReadingForShell& reading, IStudyForShell& study,
                   IMaintenanceForShell& maintenance, ICommunityForShell& community) {
    makers.Book.Provide([&reading](const TLibraryBookPtr& book, const TParamLines& params) {
        return reading.MakeBookView(book, params);
    });
    makers.File.Provide([&reading](const std::string& fileName, const TParamLines& params) {
        return reading.MakeFileView(fileName, params);
    });
    makers.TSK.Provide([&reading](const TParamLines& params) { return reading.MakeTSKView(params); });
    makers.PlayAudio.Provide([&reading](const TLibraryBookPtr& book, const TParamLines& params) {
        reading.PlayAudio(book, params);
    });
    makers.Unlink.Provide([&reading](TContentFrame* frame) { reading.Unlink(frame); });
    makers.ClearCrossReferences.Provide(
        [&reading](TContentFrame* frame) { reading.ClearCrossReferences(frame); });
    makers.TopicSearch.Provide(
        [&study](const std::string& topic) { return study.MakeTopicSearchView(topic); });
    makers.SearchResults.Provide([&study] { return study.MakeSearchResultsView(); });
    makers.OfferMissingBooks.Provide(
        [&maintenance](const TLibraryBookPtr& book, const TLibraryBookList& missing) {
            maintenance.OfferMissingBooks(book, missing);
        });
    makers.InstallFonts.Provide(
        [&maintenance](const TLibraryBookPtr& book) { maintenance.InstallFonts(book); });
    makers.BookProperties.Provide(
        [&maintenance](const TLibraryBookPtr& book) { maintenance.ShowBookProperties(book); });
    makers.Document.Provide(
        [&community](const std::string& fileName) { return community.MakeDocumentView(fileName); });
    makers.DiscussionGroup.Provide([&community](const std::string& group) {
        return community.MakeDiscussionGroupView(group);
    });
    makers.SavedDiscussionGroup.Provide(
        [&community](int32_t groupID) { return community.MakeSavedDiscussionGroupView(groupID); });
    makers.CommunityCategory.Provide(
        [&community](int32_t setID, int32_t categoryID, const std::string& name) {
            return community.MakeCommunityCategoryView(setID, categoryID, name);
        });
    makers.ReadDownloadBook.Provide([&maintenance](const std::string& fileName) {
        return maintenance.ReadDownloadBook(fileName);
    });
}

TMainFormHooks FormHooks(IReadingForShell& reading, IStudyForShell& study,
                         IMaintenanceForShell& maintenance, ICommunityForShell& community) {
    TMainFormHooks hooks;
    hooks.OnLoadDesktop = [&reading] { reading.DesktopLoaded(); };
    hooks.OnLinkNewWindows = [&reading](bool linked) { reading.LinkNewWindows(linked); };
    hooks.OnApplyDefaultBible = [&reading](TBookID bible, bool paragraphMode) {
        reading.ApplyDefaultBible(bible, paragraphMode);
    };
    hooks.UpdateChecker = [&maintenance](bool forced, std::function<void(uint8_t)> done) {
        maintenance.CheckForUpdates(forced, std::move(done));
    };
    hooks.OnBrandNewsChanged = [&maintenance] { return maintenance.BrandNewsChanged(); };
    hooks.OnBrandNewsPage = [&maintenance] { return maintenance.BrandNewsPage(); };
    hooks.OnSaveNavigator = [&study](IPropertyCategory& category) { study.SaveNavigator(category); };
    hooks.OnLoadNavigator = [&study](IPropertyCategory& category) { study.LoadNavigator(category); };
    hooks.OnReloadCommunityLibrary = [&community] { community.ReloadCommunityLibrary(); };
    hooks.DocumentOpener = [&community](const std::string& fileName) {
        community.OpenDocument(fileName);
    };
    hooks.CatalogVersions = [&maintenance] { return maintenance.CatalogVersions(); };
    return hooks;
}

}  // namespace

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
                                                 InstanceName(GetUserFolder()));
        FBusUsed = FOwnBus.get();
    }
    StartupTrace("main window");
    FForm = std::make_unique<TMainForm>(FBusUsed);
    if (FOwnPrompter) FOwnPrompter->SetOwner(FForm.get());
}

TShellLayer::~TShellLayer() {
    DisconnectLayers();
    FForm.reset();
    SetURLOpener(nullptr);
    SetUserPrompter(nullptr);
}

void ConnectLayers(TMainForm& form, IReadingForShell& reading, IStudyForShell& study,
                   IMaintenanceForShell& maintenance, ICommunityForShell& community) {
    TStartupSequencer& steps = form.Stages().Sequencer();
    TStartupServices& services = form.Stages().Services();
    std::vector<TStartupStep> keys;
    for (const TStartupSequencer::TStep& step : steps.Steps())
        if (step.Key) keys.push_back(*step.Key);
    for (TStartupStep key : keys)
        if (auto run = LayerStep(key, services, reading, study, maintenance, community))
            steps.Provide(key, std::move(run));
    ConnectServices(services, maintenance, community);
    ConnectMakers(ContentMakers(), reading, study, maintenance, community);
    form.Layout().StoreSyncState = [&reading](TDesktopOptions& options) {
        reading.StoreSyncState(options);
    };
    form.Layout().RestoreSyncState = [&reading](const TDesktopOptions& options) {
        reading.RestoreSyncState(options);
    };
    form.SetCommandHandler("SearchAction", [&study] { study.Search(); });
    form.SetCommandHandler("ViewBookmarksAction", [&study] { study.ViewBookmarks(); });
    form.SetCommandHandler("BackupAction", [&maintenance] { maintenance.Backup(); });
    form.SetCommandHandler("RestoreAction", [&maintenance] { maintenance.Restore(); });
    form.SetCommandHandler("UnlockBooksAction", [&maintenance] { maintenance.UnlockBooks(); });
    form.SetHooks(FormHooks(reading, study, maintenance, community));
}

void DisconnectLayers() {
    ContentMakers() = TContentMakers();
}

void TShellLayer::Connect(IReadingForShell& reading, IStudyForShell& study,
                          IMaintenanceForShell& maintenance, ICommunityForShell& community) {
    ConnectLayers(*FForm, reading, study, maintenance, community);
}

int TShellLayer::Run() {
    int result = 0;
    if (!FForm->FormCreate())
        result = 1;
    else if (CheckSingleInstance(*FBusUsed)) {
        StartupTrace("event loop");
        result = QApplication::exec();
    }
    Shutdown();
    return result;
}

void TShellLayer::Shutdown() {
    FForm->CloseContent();
}

}  // namespace orinthe
