// The community as one object: the group windows over the main window, the navigator's
// "Discuss" and "Community" pages its start-up step makes (the layer answers their trees), the
// document windows in the book opener, the run's discussion server state and document counts,
// and what the shell (ICommunityForShell) and the maintenance layer (ICommunityForMaintenance:
// the community library's categories for downloaded documents and its document counts fetched
// by the update checks) get from the community.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>

#include <memory>

#include "community/Accounts/Core/DGServerStatus.h"
#include "community/Library/Core/CLibDocCounts.h"
#include "community/NavigatorPages.h"
#include "maintenance/MaintenanceLayers.h"
#include "shell/MainWindow/ShellLayers.h"

namespace orinthe {

class TCommunityPage;
class TCommunityTaskRunner;
class TDocumentWindows;
class TGroupWindows;
class TMainForm;
class TReadingLayer;

class TCommunityLayer : public ICommunityForShell,
                        public ICommunityForMaintenance,
                        private ICommunityPageHost {
  public:
    TCommunityLayer(TMainForm& form, TReadingLayer& reading);
    ~TCommunityLayer() override;
    TCommunityLayer(const TCommunityLayer&) = delete;
    TCommunityLayer& operator=(const TCommunityLayer&) = delete;

    // ICommunityForShell
    void CreateCommunityPages() override;
    bool RunActivity(const TActivityCommand& command) override;
    TContentFrame* MakeDocumentView(const std::string& fileName) override;
    TContentFrame* MakeDiscussionGroupView(const std::string& group) override;
    TContentFrame* MakeSavedDiscussionGroupView(int32_t groupID) override;
    TContentFrame* MakeCommunityCategoryView(int32_t setID, int32_t categoryID,
                                             const std::string& categoryName) override;
    void ReloadCommunityLibrary() override;
    void OpenDocument(const std::string& fileName) override;

    // ICommunityForMaintenance
    void UpdateDocumentCounts() override;
    std::unique_ptr<IDownloadCategoryPaths> LoadCategoryPaths() override;

  private:
    // ICommunityPageHost
    void GroupClick(TNewsgroupNode& group) override;
    void CatchUp(TNewsgroupNode& group) override;
    bool IsGroupOpen(TNewsgroupNode& group) override;
    void CategoryClick(TCLTreeFrame& frame) override;

    TMainForm& FForm;
    TDiscussionServerState FServerState;
    TCommunityDocumentCounts FDocumentCounts;
    // The connection checks of category clicks.
    std::unique_ptr<TCommunityTaskRunner> FCategoryRunner;
    // A child of the main window, which outlives the layer.
    TGroupWindows* FGroupWindows = nullptr;
    std::unique_ptr<TDocumentWindows> FDocumentWindows;
    QPointer<TCommunityPage> FCommunityPage;
};

}  // namespace orinthe
