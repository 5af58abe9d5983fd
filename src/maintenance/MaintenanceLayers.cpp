/*
 * Builds the maintenance layer over the main form, wires its parts together and passes the shell's
 * requests on to them or to free functions. The start-up steps fill the font manager, the
 * endpoints and the download queue one by one, so the font methods test for a manager first.
 * Background work ends before its surroundings go: both StopWork and the destructor join the
 * workers, and the destructor then takes the shared pointers back before it frees what they point
 * to.
 */
#include "maintenance/MaintenanceLayers.h"

#include <QCoreApplication>

#include "engine/Library/LibraryBuilders.h"
#include "foundation/Logs/AppLogs.h"
#include "maintenance/Backups/BackupWizardForms.h"
#include "maintenance/Backups/RestorePrompts.h"
#include "maintenance/Connections/ConnectionUIs.h"
#include "maintenance/Connections/Core/GeneralConnections.h"
#include "maintenance/Fonts/Core/FontManagers.h"
#include "maintenance/Install/BookInstallPromptDlgs.h"
#include "maintenance/Install/Core/BookInstallUtils.h"
#include "maintenance/Install/Core/StartupRecovery.h"
#include "maintenance/Library/Core/DownloadScanners.h"
#include "maintenance/Shop/CatalogUpdateRuns.h"
#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenance/Shop/ShoppingDlgs.h"
#include "maintenance/Shop/SpecialOffersDlgs.h"
#include "maintenance/Updates/Core/InternetUpdates.h"
#include "maintenance/WorkerRuns.h"
#include "platform/HttpTransfers.h"
#include "shell/Dialogs/OptionsDlgs.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "shell/MainWindow/MainForms.h"
#include "ui/GuiWaits.h"
#include "ui/OneInst.h"

namespace orinthe {

TMaintenanceLayer::TMaintenanceLayer(TMainForm& form, TMaintenanceOptions options)
    : FForm(form),
      FLockFile(form.Bus() ? form.Bus()->LockFileName() : std::string()),
      FInstallHost(&form, &form),
      FBookActions(&form),
      FFontHost(&form),
      FUpdateChecks(&form) {
    FBookActions.SetInstallHost(&FInstallHost);
    // The update check runs on a worker; its notices come to the GUI thread.
    IConnectionUI* connectionUI = options.ConnectionUI;
    // An own connection UI is made only when the options bring none. SetConnectionUI gets a bare
    // pointer either way, so the object must stay alive until the destructor sets that pointer to
    // null.
    if (!connectionUI) {
        FOwnConnectionUI =
            std::make_unique<TQtConnectionUI>([&form] { ShowProgramSettings(&form, 1); }, &form);
        connectionUI = FOwnConnectionUI.get();
    }
    SetConnectionUI(connectionUI);
}

// The join comes last because it blocks the calling thread. A worker still busy with a transfer,
// or waiting for an answer from the GUI thread, would hold it up, so transfers are cancelled and
// the waits stopped first.
void TMaintenanceLayer::StopWork() {
    platform::CancelAllTransfers();
    if (FOwnConnectionUI) FOwnConnectionUI->Stop();
    ProgramGuiWaits().Stop();
    FUpdateChecks.Stop();
    JoinWorkerRuns();
}

// Repeats the stops of the connection UI, the update check and the workers, so that they are
// joined here also when StopWork was not called. Only then are the community pointers cleared,
// which running work may still read.
TMaintenanceLayer::~TMaintenanceLayer() {
    if (FOwnConnectionUI) FOwnConnectionUI->Stop();
    FUpdateChecks.Stop();
    JoinWorkerRuns();
    FUpdateChecks.SetCommunity(nullptr);
    FCommunity = nullptr;
    // The install host is detached and the book actions lose their pointer before the queue is
    // freed, so neither is left with a manager that is gone.
    DetachInstalledDownloadQueue(FForm, FInstallHost);
    FBookActions.SetDownloadManager(nullptr);
    FDownloadQueue.Free();
    // The own connection UI is a member and dies after this body, so the global pointer to it is
    // cleared here.
    SetConnectionUI(nullptr);
    FFontManager.reset();
    FURLs.Reset();
}

void TMaintenanceLayer::Connect(ICommunityForMaintenance& community) {
    // Downloaded documents join the library under their community categories.
    FCommunity = &community;
    FUpdateChecks.SetCommunity(&community);
}

void TMaintenanceLayer::InitFontManager() {
    InitProgramFontManager(FFontManager, FFontHost);
}

void TMaintenanceLayer::InitURLs() {
    // The web services' endpoints (the publishing wizard's among them).
    FURLs.Emplace();
}

IDownloadQueue* TMaintenanceLayer::InitDownloadManager() {
    // Init must come before Manager() is asked for, since the book actions take the manager it
    // sets up. Until this step ran, they have no Internet route.
    TManagerDownloadQueue& queue = FDownloadQueue.Init(FInstallHost);
    FBookActions.SetDownloadManager(FDownloadQueue.Manager());
    return &queue;
}

void TMaintenanceLayer::RestoreData(const std::vector<std::string>& lines, TRestoreDone done) {
    StartPendingRestore(lines, std::move(done));
}

void TMaintenanceLayer::RecoverInstalls(std::function<void()> done) {
    // What a killed run left half done is mended before the first scan, off the GUI thread, so
    // that the event loop draws the busy box meanwhile.
    RunOnWorker(&FForm, [done = std::move(done)]() -> std::function<void()> {
        // Set by the callback when there is something to mend, then copied into the closing step.
        // With nothing to mend no box is posted and HideBusyDialog is not called.
        bool shown = false;
        try {
            RecoverInterruptedWork([&shown] {
                shown = true;
                PostGuarded(QCoreApplication::instance(), "ShowBusyDialog",
                            [] { ShowBusyDialog(kFinishingInstallText); });
            });
        } catch (const std::exception& e) {
            // A failed recovery is logged and goes no further, so the closing step is still
            // returned and done can run.
            AddAppLog(std::string("Recovering interrupted work: ") + e.what());
        }
        return [done, shown] {
            if (shown) HideBusyDialog();
            done();
        };
    });
}

void TMaintenanceLayer::AutoCheckForUpdates(bool restarted, TUpdateCheckDone done) {
    StartAutoUpdateCheck(FUpdateChecks, FLockFile, restarted, std::move(done));
}

void TMaintenanceLayer::ShowOffers(bool ask, bool all, TOffersDone done) {
    ShowSpecialOffersDialog(&FForm, ask, all, std::move(done));
}

void TMaintenanceLayer::RefreshFontStates() {
    if (FFontManager) FFontManager->RefreshFontStates();
}

// Answers whether the activity was taken, not whether the shop showed anything: akShop and
// akProduct give true, other kinds give false and stay with the caller.
bool TMaintenanceLayer::RunActivity(const TActivityCommand& command) {
    if (command.Kind != TActivityKind::akShop && command.Kind != TActivityKind::akProduct)
        return false;
    RunGuarded("ShopActivity", [&] { ShowShop(&FForm, false, command.Product); });
    return true;
}

void TMaintenanceLayer::OfferMissingBooks(const TLibraryBookPtr& book,
                                          const TLibraryBookList& missing) {
    PromptInstallMissingBooks(book, missing, FInstallHost, &FForm, FDownloadQueue.Manager());
}

void TMaintenanceLayer::InstallFonts(const TLibraryBookPtr& book) {
    // Nothing happens before InitFontManager, for a null book or for a book without fonts.
    if (FFontManager && book && book->Fonts) FFontManager->InstallFonts(*book->Fonts);
}

void TMaintenanceLayer::ShowBookProperties(const TLibraryBookPtr& book) {
    if (book) FBookActions.ShowBookProperties(*book);
}

TLibraryBookPtr TMaintenanceLayer::ReadDownloadBook(const std::string& fileName) {
    return ReadDownloadedDocument(fileName, FCommunity);
}

void TMaintenanceLayer::CheckForUpdates(bool forced, TUpdateDone done) {
    StartUpdateCheck(FUpdateChecks, FLockFile, forced, std::move(done));
}

bool TMaintenanceLayer::BrandNewsChanged() {
    return ActiveBrandNewsArrived();
}

std::string TMaintenanceLayer::BrandNewsPage() {
    return ActiveBrandNewsPage();
}

TCatalogVersions TMaintenanceLayer::CatalogVersions() {
    return GetCatalogVersions();
}

void TMaintenanceLayer::Backup() {
    ShowBackupWizard(&FForm);
}

void TMaintenanceLayer::Restore() {
    ShowRestoreWizard(&FForm, FForm);
}

void TMaintenanceLayer::UnlockBooks() {
    RunUnlockBooks(&FForm);
}

void TMaintenanceLayer::FillLibraryBuilderOptions(TLibraryBuilderOptions& options) {
    // The community is copied as it stands now, so Connect has to come before this call; a later
    // one would not reach the scanners made here.
    options.MakeDownloadScanner = [community = FCommunity](const std::string& folder) {
        return std::make_unique<TDownloadScanner>(folder, community);
    };
    // Unlike the community, the font manager is looked up at each call through this. Before it
    // exists no font counts as needing installation, and the options must not be used once the
    // layer is gone.
    options.FontNeedsInstall = [this](const std::string& font) {
        return FFontManager && FFontManager->FontNeedsInstall(font);
    };
}

}  // namespace orinthe
