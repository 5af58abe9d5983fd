#include "community/CommunityLayers.h"

#include "community/Discussion/GroupWindows.h"
#include "community/Documents/EditorContentFrames.h"
#include "community/Library/CLibContentFrames.h"
#include "community/Library/Core/CLCategories.h"
#include "community/Library/Core/CLibDocCounts.h"
#include "foundation/Logs/AppLogs.h"
#include "reading/ReadingLayers.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/MainWindow/MainForms.h"

namespace orinthe {

TCommunityLayer::TCommunityLayer(TMainForm& form, TReadingLayer& reading)
    : FForm(form), FPageHooks(DefaultCommunityPageHooks(form)) {
    FGroupWindows = InstallGroupWindows(form, FPageHooks);
    InstallDocumentWindow(form, reading.Opener());
}

TCommunityLayer::~TCommunityLayer() {
    FreeDocumentWindow();
}

void TCommunityLayer::CreateCommunityPages() {
    FCommunityPage = orinthe::CreateCommunityPages(FForm, FPageHooks);
}

bool TCommunityLayer::RunActivity(const TActivityCommand& command) {
    return RunNavigatorActivity(FForm, command.Kind);
}

TContentFrame* TCommunityLayer::MakeDocumentView(const std::string& fileName) {
    return orinthe::MakeDocumentView(fileName);
}

TContentFrame* TCommunityLayer::MakeDiscussionGroupView(const std::string& group) {
    return MakeGroupView(FGroupWindows, group);
}

TContentFrame* TCommunityLayer::MakeSavedDiscussionGroupView(int32_t groupID) {
    return MakeSavedGroupView(FGroupWindows, groupID);
}

TContentFrame* TCommunityLayer::MakeCommunityCategoryView(int32_t setID, int32_t categoryID,
                                                          const std::string& categoryName) {
    return new TCLibContentFrame(setID, categoryID, categoryName);
}

void TCommunityLayer::ReloadCommunityLibrary() {
    if (FCommunityPage)
        FCommunityPage->RefreshCommunityLibrary();
    else
        AddAppLog("No Community page to reload the community library in");
}

void TCommunityLayer::OpenDocument(const std::string& fileName) {
    FForm.Opener().OpenDocument(fileName);
}

void TCommunityLayer::UpdateDocumentCounts() {
    UpdateCommunityDocumentCounts();
}

std::unique_ptr<IDownloadCategoryPaths> TCommunityLayer::LoadCategoryPaths() {
    return LoadCommunityLibraryTree();
}

}  // namespace orinthe
