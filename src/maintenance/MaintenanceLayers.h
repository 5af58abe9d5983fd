// The maintenance layer as one object: the install host, the library pane's book actions, the
// font host, the connection UI, the update check's runner, and what the shell gets from this
// layer (IMaintenanceForShell), the library builders' downloads scanner and font check among
// it. It owns what its start-up steps make (the font manager, the web services' endpoints, the
// download queue), freed when it is destroyed, after the shell closed the frame windows: the
// queue first, once the install host's work finished.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "foundation/Containers/Registrations.h"
#include "maintenance/CommunityForMaintenance.h"
#include "maintenance/Connections/Core/URLManagers.h"
#include "maintenance/Downloads/Core/DownloadQueues.h"
#include "maintenance/Fonts/FontHosts.h"
#include "maintenance/Install/QtInstallHosts.h"
#include "maintenance/Library/LibraryBookActionsImpl.h"
#include "maintenance/Updates/UpdateChecks.h"
#include "shell/MainWindow/ShellLayers.h"

namespace orinthe {

class IConnectionUI;
class TMainForm;
class TQtConnectionUI;

// The outside seams of the layer; each one left null is the real one.
struct TMaintenanceOptions {
    IConnectionUI* ConnectionUI = nullptr;  // the connection policy's questions and notices
};

class TMaintenanceLayer : public IMaintenanceForShell {
  public:
    explicit TMaintenanceLayer(TMainForm& form, TMaintenanceOptions options = {});
    ~TMaintenanceLayer() override;
    TMaintenanceLayer(const TMaintenanceLayer&) = delete;
    TMaintenanceLayer& operator=(const TMaintenanceLayer&) = delete;

    // Takes what the community gives, once, before the start-up runs; it outlives the layer's
    // scans and update checks (StopWork ends them first).
    void Connect(ICommunityForMaintenance& community);
    // After the event loop, before any layer goes: the connection notices' waits answer, the
    // update check and the windows' works are stopped and joined.
    void StopWork();

    TQtInstallHost& InstallHost() { return FInstallHost; }
    // The library pane's book actions, which the study tools take.
    TLibraryBookActionsImpl& BookActions() { return FBookActions; }
    TUpdateCheckRunner& UpdateChecks() { return FUpdateChecks; }

    // IMaintenanceForShell
    void InitFontManager() override;
    void InitURLs() override;
    IDownloadQueue* InitDownloadManager() override;
    void RestoreData(const std::vector<std::string>& lines, TRestoreDone done) override;
    void RecoverInstalls(std::function<void()> done) override;
    void AutoCheckForUpdates(bool restarted, TUpdateCheckDone done) override;
    void ShowOffers(bool ask, bool all, TOffersDone done) override;
    void RefreshFontStates() override;
    bool RunActivity(const TActivityCommand& command) override;
    void OfferMissingBooks(const TLibraryBookPtr& book, const TLibraryBookList& missing) override;
    void InstallFonts(const TLibraryBookPtr& book) override;
    void ShowBookProperties(const TLibraryBookPtr& book) override;
    TLibraryBookPtr ReadDownloadBook(const std::string& fileName) override;
    void CheckForUpdates(bool forced, TUpdateDone done) override;
    bool BrandNewsChanged() override;
    std::string BrandNewsPage() override;
    TCatalogVersions CatalogVersions() override;
    void Backup() override;
    void Restore() override;
    void UnlockBooks() override;
    void FillLibraryBuilderOptions(TLibraryBuilderOptions& options) override;

  private:
    TMainForm& FForm;
    // The instance lock file the update's installer waits for (empty: none).
    std::string FLockFile;
    TQtInstallHost FInstallHost;
    TLibraryBookActionsImpl FBookActions;
    TQtFontHost FFontHost;
    std::unique_ptr<TQtConnectionUI> FOwnConnectionUI;
    TUpdateCheckRunner FUpdateChecks;
    ICommunityForMaintenance* FCommunity = nullptr;
    // Made by the start-up steps; the destructor frees them in reverse.
    TRegistered<TURLManager> FURLs;
    std::unique_ptr<TFontManager> FFontManager;
    TProgramDownloadQueue FDownloadQueue;
};

}  // namespace orinthe
