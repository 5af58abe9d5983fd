#include "shell/MainWindow/ShellLayers.h"

#include <QApplication>

#include "engine/UserPrompts.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "shell/Content/ContentMakers.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/MainWindow/URLOpeners.h"
#include "shell/MainWindow/UserPrompters.h"
#include "shell/Startup/Core/StartupTraces.h"
#include "ui/BrowserSchemes.h"
#include "ui/OneInst.h"

namespace orinthe {

namespace {

// The work of a keyed start-up step; null for the main window's own steps and for a layer not
// given. A key added to TStartupStep without a case here does not compile (-Wswitch).
std::function<void()> LayerStep(TStartupStep key, TStartupServices& services,
                                IReadingForShell* reading, IStudyForShell* study,
                                IMaintenanceForShell* maintenance, ICommunityForShell* community) {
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
            return [maintenance, &services] {
                services.DownloadQueue = maintenance->InitDownloadManager();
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

void ConnectServices(TStartupServices& services, IMaintenanceForShell* maintenance,
                     ICommunityForShell* community) {
    if (maintenance) {
        IMaintenanceForShell& m = *maintenance;
        services.RestoreData = [&m](const std::vector<std::string>& lines, TRestoreDone done) {
            m.RestoreData(lines, std::move(done));
        };
        services.RecoverInstalls = [&m] { m.RecoverInstalls(); };
        services.AutoCheckForUpdates = [&m](bool restarted, TUpdateCheckDone done) {
            m.AutoCheckForUpdates(restarted, std::move(done));
        };
        services.ShowOffers = [&m](bool ask, bool all, IMaintenanceForShell::TOffersDone done) {
            m.ShowOffers(ask, all, std::move(done));
        };
        services.RefreshFontStates = [&m] { m.RefreshFontStates(); };
    }
    services.RunActivity = [maintenance, community](const TActivityCommand& command) {
        if (maintenance && maintenance->RunActivity(command)) return;
        if (community && community->RunActivity(command)) return;
        AddAppLog("Startup activity " + std::to_string(static_cast<int32_t>(command.Kind)) +
                  " is not available");
    };
}

void ConnectMakers(TContentMakers& makers, IReadingForShell* reading, IStudyForShell* study,
                   IMaintenanceForShell* maintenance, ICommunityForShell* community) {
    if (reading) {
        IReadingForShell& r = *reading;
        makers.Book.Provide([&r](const TLibraryBookPtr& book, const TParamLines& params) {
            return r.MakeBookView(book, params);
        });
        makers.File.Provide([&r](const std::string& fileName, const TParamLines& params) {
            return r.MakeFileView(fileName, params);
        });
        makers.TSK.Provide([&r](const TParamLines& params) { return r.MakeTSKView(params); });
        makers.PlayAudio.Provide([&r](const TLibraryBookPtr& book, const TParamLines& params) {
            r.PlayAudio(book, params);
        });
        makers.Unlink.Provide([&r](TContentFrame* frame) { r.Unlink(frame); });
        makers.ClearCrossReferences.Provide(
            [&r](TContentFrame* frame) { r.ClearCrossReferences(frame); });
    }
    if (study) {
        IStudyForShell& s = *study;
        makers.TopicSearch.Provide(
            [&s](const std::string& topic) { return s.MakeTopicSearchView(topic); });
        makers.SearchResults.Provide([&s] { return s.MakeSearchResultsView(); });
    }
    if (maintenance) {
        IMaintenanceForShell& m = *maintenance;
        makers.OfferMissingBooks.Provide(
            [&m](const TLibraryBookPtr& book, const TLibraryBookList& missing) {
                m.OfferMissingBooks(book, missing);
            });
        makers.InstallFonts.Provide([&m](const TLibraryBookPtr& book) { m.InstallFonts(book); });
        makers.BookProperties.Provide(
            [&m](const TLibraryBookPtr& book) { m.ShowBookProperties(book); });
        makers.ReadDownloadBook.Provide(
            [&m](const std::string& fileName) { return m.ReadDownloadBook(fileName); });
    }
    if (community) {
        ICommunityForShell& c = *community;
        makers.Document.Provide(
            [&c](const std::string& fileName) { return c.MakeDocumentView(fileName); });
        makers.DiscussionGroup.Provide(
            [&c](const std::string& group) { return c.MakeDiscussionGroupView(group); });
        makers.SavedDiscussionGroup.Provide(
            [&c](int32_t groupID) { return c.MakeSavedDiscussionGroupView(groupID); });
        makers.CommunityCategory.Provide(
            [&c](int32_t setID, int32_t categoryID, const std::string& name) {
                return c.MakeCommunityCategoryView(setID, categoryID, name);
            });
    }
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

void ConnectLayers(TMainForm& form, IReadingForShell* reading, IStudyForShell* study,
                   IMaintenanceForShell* maintenance, ICommunityForShell* community) {
    form.ConnectLayers(reading, study, maintenance, community);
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
}

void DisconnectLayers() {
    ContentMakers() = TContentMakers();
}

void TShellLayer::Connect(IReadingForShell& reading, IStudyForShell& study,
                          IMaintenanceForShell& maintenance, ICommunityForShell& community) {
    ConnectLayers(*FForm, &reading, &study, &maintenance, &community);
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
