/*
 * Passes each request of the shell to the layer that can serve it. Four borrowed layer pointers
 * are the whole state; a method picks one and hands CallViewMaker the layer, a label and a lambda
 * that makes the actual call, then returns the result as it comes. Describe is the exception: it
 * tests the reading layer itself and falls back on DescribeByLibrary, which judges a frame by its
 * book alone.
 */
#include "shell/Content/ContentMakers.h"

#include "engine/Library/LibraryManagers.h"
#include "foundation/Books/MorvaUtils.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Content/Core/ViewMakers.h"
#include "shell/MainWindow/ShellLayers.h"

namespace orinthe {

// The layers are stored as plain pointers and not owned: they must outlive this set and every copy
// of it. A null one is kept as it is and dealt with at each call.
TContentMakers::TContentMakers(IReadingForShell* reading, IStudyForShell* study,
                               IMaintenanceForShell* maintenance, ICommunityForShell* community)
    : FReading(reading), FStudy(study), FMaintenance(maintenance), FCommunity(community) {}

TContentFrame* TContentMakers::Book(const TLibraryBookPtr& book, const TParamLines& params) const {
    // Capturing by reference works because the lambda's result is returned from here, so it runs
    // while the arguments still exist.
    return CallViewMaker(FReading, "book view",
                         [&](IReadingForShell& r) { return r.MakeBookView(book, params); });
}

TContentFrame* TContentMakers::File(const std::string& fileName, const TParamLines& params) const {
    return CallViewMaker(FReading, "file view",
                         [&](IReadingForShell& r) { return r.MakeFileView(fileName, params); });
}

TContentFrame* TContentMakers::TSK(const TParamLines& params) const {
    return CallViewMaker(FReading, "TSK view",
                         [&](IReadingForShell& r) { return r.MakeTSKView(params); });
}

TContentFrame* TContentMakers::Document(const std::string& fileName) const {
    // Documents come from the community layer, although plain files go to the reading layer.
    return CallViewMaker(FCommunity, "document editor",
                         [&](ICommunityForShell& c) { return c.MakeDocumentView(fileName); });
}

TContentFrame* TContentMakers::TopicSearch(const std::string& topic) const {
    return CallViewMaker(FStudy, "topic search view",
                         [&](IStudyForShell& s) { return s.MakeTopicSearchView(topic); });
}

TContentFrame* TContentMakers::SearchResults() const {
    return CallViewMaker(FStudy, "search results view",
                         [](IStudyForShell& s) { return s.MakeSearchResultsView(); });
}

TContentFrame* TContentMakers::DiscussionGroup(const std::string& group) const {
    return CallViewMaker(FCommunity, "discussion group view",
                         [&](ICommunityForShell& c) { return c.MakeDiscussionGroupView(group); });
}

TContentFrame* TContentMakers::SavedDiscussionGroup(int32_t groupID) const {
    return CallViewMaker(FCommunity, "saved discussion group view", [&](ICommunityForShell& c) {
        // Looks the group up by number, where DiscussionGroup goes by name.
        return c.MakeSavedDiscussionGroupView(groupID);
    });
}

TContentFrame* TContentMakers::CommunityCategory(int32_t setID, int32_t categoryID,
                                                 const std::string& categoryName) const {
    return CallViewMaker(FCommunity, "community library view", [&](ICommunityForShell& c) {
        return c.MakeCommunityCategoryView(setID, categoryID, categoryName);
    });
}

void TContentMakers::PlayAudio(const TLibraryBookPtr& book, const TParamLines& params) const {
    // This lambda returns nothing. CallViewMaker therefore has to keep working for void as well as
    // for frame and book pointers.
    CallViewMaker(FReading, "book audio", [&](IReadingForShell& r) { r.PlayAudio(book, params); });
}

void TContentMakers::OfferMissingBooks(const TLibraryBookPtr& book,
                                       const TLibraryBookList& missing) const {
    CallViewMaker(FMaintenance, "missing books offer",
                  [&](IMaintenanceForShell& m) { m.OfferMissingBooks(book, missing); });
}

void TContentMakers::InstallFonts(const TLibraryBookPtr& book) const {
    CallViewMaker(FMaintenance, "font installation",
                  [&](IMaintenanceForShell& m) { m.InstallFonts(book); });
}

void TContentMakers::BookProperties(const TLibraryBookPtr& book) const {
    CallViewMaker(FMaintenance, "book properties",
                  [&](IMaintenanceForShell& m) { m.ShowBookProperties(book); });
}

TLibraryBookPtr TContentMakers::ReadDownloadBook(const std::string& fileName) const {
    // The one maker whose result is a book and not a frame; the content opener installs it as the
    // library's OnReadDownloadBook handler.
    return CallViewMaker(FMaintenance, "download scanner",
                         [&](IMaintenanceForShell& m) { return m.ReadDownloadBook(fileName); });
}

void TContentMakers::Unlink(TContentFrame* frame) const {
    CallViewMaker(FReading, "window linking", [&](IReadingForShell& r) { r.Unlink(frame); });
}

void TContentMakers::ClearCrossReferences(TContentFrame* frame) const {
    CallViewMaker(FReading, "cross-reference pane",
                  [&](IReadingForShell& r) { r.ClearCrossReferences(frame); });
}

TTabView TContentMakers::Describe(TContentFrame* frame) const {
    // CallViewMaker is bypassed because a missing layer still has an answer here. Both branches
    // must cope with whatever frame the window list passes.
    return FReading ? FReading->DescribeView(frame) : DescribeByLibrary(frame);
}

TTabView DescribeByLibrary(TContentFrame* frame) {
    const TLibraryManager* library = LibraryManager();
    // The order matters: the frame is tested before its BookID is read, and a null ID is turned
    // away before the lookup.
    if (!library || !frame || IsNullBookID(frame->BookID)) return TTabView::tvOther;
    const TLibraryBookPtr book = library->Books().FindByID(frame->BookID);
    // A book of another origin counts as tvOther even when it is a Bible, so the type is looked at
    // only after the origin.
    if (!book || book->Origin != TBookOrigin::boLibrary) return TTabView::tvOther;
    return book->BookType == TBookType::btBible ? TTabView::tvBible : TTabView::tvBook;
}

}  // namespace orinthe
