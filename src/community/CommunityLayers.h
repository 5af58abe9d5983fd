// The community as one object: the group windows over the main window, the navigator's
// "Discuss" and "Community" pages its start-up step makes, the document window's frame kind in
// the book opener, and what the shell (ICommunityForShell) and the maintenance layer
// (ICommunityForMaintenance: the community library's categories for downloaded documents and
// its document counts fetched by the update checks) get from the community.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>

#include "community/NavigatorPages.h"
#include "maintenance/MaintenanceLayers.h"
#include "shell/MainWindow/ShellLayers.h"

namespace orinthe {

class TCommunityPage;
class TGroupWindows;
class TMainForm;
class TReadingLayer;

class TCommunityLayer : public ICommunityForShell, public ICommunityForMaintenance {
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
    TMainForm& FForm;
    TCommunityPageHooks FPageHooks;
    // A child of the main window, which outlives the layer.
    TGroupWindows* FGroupWindows = nullptr;
    QPointer<TCommunityPage> FCommunityPage;
};

}  // namespace orinthe
