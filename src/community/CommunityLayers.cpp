/*
 * Joins the navigator's trees, the shell and the maintenance layer to the community's windows,
 * mostly by passing a request to a free function along with the member it needs. The constructor
 * makes the group and document windows; the pages come later through CreateCommunityPages, so
 * FCommunityPage is null until then. The destructor joins background work, unhooks the trees and
 * then releases the document windows.
 */
#include "community/CommunityLayers.h"

#include "community/Accounts/Core/DGServerStatus.h"
#include "community/Discussion/GroupTreeFrames.h"
#include "community/Discussion/GroupWindows.h"
#include "community/Documents/EditorContentFrames.h"
#include "community/Library/CLTreeFrames.h"
#include "community/Library/CLibContentFrames.h"
#include "community/Library/Core/CLCategories.h"
#include "community/Library/Core/CLibDocCounts.h"
#include "community/Tasks/Core/CommunityTasks.h"
#include "community/Tasks/QtCommunityHosts.h"
#include "foundation/Logs/AppLogs.h"
#include "reading/ReadingLayers.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/MainWindow/MainForms.h"

namespace orinthe {

TCommunityLayer::TCommunityLayer(TMainForm& form, TReadingLayer& reading)
    : FForm(form), FCategoryRunner(std::make_unique<TCommunityTaskRunner>(GuiPoster(&form))) {
    // The group windows, the document windows and the later pages all work with this one
    // FServerState.
    FGroupWindows = InstallGroupWindows(form, &FServerState);
    FDocumentWindows = std::make_unique<TDocumentWindows>(form, reading.Opener(), FServerState);
}

TCommunityLayer::~TCommunityLayer() {
    // Works of closed windows end before what they reach goes.
    JoinLeftCommunityWork();
    // The pages live on with the main window; their trees no longer reach the layer.
    if (TDiscussPage* discuss = DiscussPage(FForm)) {
        // Left set, these handlers would call into a destroyed layer at the next click.
        discuss->GroupTree()->OnGroupClick = nullptr;
        discuss->GroupTree()->OnCatchUp = nullptr;
        discuss->GroupTree()->IsGroupOpen = nullptr;
    }
    // The QPointer is null when the page was never made or has already been deleted, and there is
    // nothing to unhook then.
    if (FCommunityPage) FCommunityPage->TreeFrame()->OnCategoryClick = nullptr;
    FDocumentWindows.reset();
}

void TCommunityLayer::CreateCommunityPages() {
    LoadCommunityDocumentCounts(FDocumentCounts);
    // The orinthe:: prefix is needed: the plain name would find this member, which takes no
    // arguments. *this converts to ICommunityPageHost only because the call is made inside the
    // class, as that base is private.
    FCommunityPage = orinthe::CreateCommunityPages(FForm, *this, &FServerState);
}

void TCommunityLayer::GroupClick(TNewsgroupNode& group) {
    ClickGroup(FGroupWindows, group);
}

void TCommunityLayer::CatchUp(TNewsgroupNode& group) {
    CatchUpGroup(FGroupWindows, group);
}

bool TCommunityLayer::IsGroupOpen(TNewsgroupNode& group) {
    return orinthe::IsGroupOpen(FGroupWindows, group);
}

void TCommunityLayer::CategoryClick(TCLTreeFrame& frame) {
    OpenClickedCategory(FForm, *FCategoryRunner, frame);
}

// Only the command's kind is used; the result is handed back unchanged.
bool TCommunityLayer::RunActivity(const TActivityCommand& command) {
    return RunNavigatorActivity(FForm, command.Kind);
}

TContentFrame* TCommunityLayer::MakeDocumentView(const std::string& fileName) {
    // FDocumentWindows is set in the constructor and released only in the destructor, so it needs
    // no null test here.
    return orinthe::MakeDocumentView(*FDocumentWindows, fileName);
}

TContentFrame* TCommunityLayer::MakeDiscussionGroupView(const std::string& group) {
    return MakeGroupView(FGroupWindows, group);
}

TContentFrame* TCommunityLayer::MakeSavedDiscussionGroupView(int32_t groupID) {
    return MakeSavedGroupView(FGroupWindows, groupID);
}

TContentFrame* TCommunityLayer::MakeCommunityCategoryView(int32_t setID, int32_t categoryID,
                                                          const std::string& categoryName) {
    // The layer keeps no pointer to the new frame; it is in the caller's hands from here.
    return new TCLibContentFrame(setID, categoryID, categoryName);
}

void TCommunityLayer::ReloadCommunityLibrary() {
    // Without a page the request is logged and dropped, not kept for a page made later.
    if (FCommunityPage)
        FCommunityPage->RefreshCommunityLibrary();
    else
        AddAppLog("No Community page to reload the community library in");
}

void TCommunityLayer::OpenDocument(const std::string& fileName) {
    FForm.Opener().OpenDocument(fileName);
}

void TCommunityLayer::UpdateDocumentCounts() {
    // Works on the same counts that CreateCommunityPages loaded.
    UpdateCommunityDocumentCounts(FDocumentCounts);
}

std::unique_ptr<IDownloadCategoryPaths> TCommunityLayer::LoadCategoryPaths() {
    // The caller owns the result, and no Community page is needed to get it.
    return LoadCommunityLibraryTree();
}

}  // namespace orinthe
