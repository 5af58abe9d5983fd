// The views the shell opens but does not make: the reading views, study tools, maintenance and
// community layers make them (the book view is the book opener's). The shell layer hands the
// main window's content opener one set over the layers it was connected to; each call goes to
// its layer, and without that layer (or before the layers are connected) it logs and opens
// nothing (shell/Content/Core/ViewMakers.h). Makers raise what their loading raises; the caller
// decides what the user sees.
//
// Thread-safety: set at start-up, called on the GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Library/LibraryBooks.h"
#include "engine/Links/JumpManagers.h"
#include "shell/Content/Core/FramePlacements.h"

namespace orinthe {

class ICommunityForShell;
class IMaintenanceForShell;
class IReadingForShell;
class IStudyForShell;
class TContentFrame;

class TContentMakers {
  public:
    // Null layers are not available.
    TContentMakers() = default;
    TContentMakers(IReadingForShell* reading, IStudyForShell* study,
                   IMaintenanceForShell* maintenance, ICommunityForShell* community);

    // The content frame of a library book, loaded; null for a kind without a frame.
    TContentFrame* Book(const TLibraryBookPtr& book, const TParamLines& params) const;
    TContentFrame* File(const std::string& fileName, const TParamLines& params) const;
    TContentFrame* TSK(const TParamLines& params) const;
    // An empty name starts a new document.
    TContentFrame* Document(const std::string& fileName) const;
    TContentFrame* TopicSearch(const std::string& topic) const;
    TContentFrame* SearchResults() const;
    TContentFrame* DiscussionGroup(const std::string& group) const;
    // The view of a group window kept in a desktop, by group number; it may wait for the log-in.
    TContentFrame* SavedDiscussionGroup(int32_t groupID) const;
    // The community library's page of a category of a set (a category below 0: all of them).
    TContentFrame* CommunityCategory(int32_t setID, int32_t categoryID,
                                     const std::string& categoryName) const;
    void PlayAudio(const TLibraryBookPtr& book, const TParamLines& params) const;
    // The "Install Missing Books" prompt for the clicked book (may be null) and the books.
    void OfferMissingBooks(const TLibraryBookPtr& book, const TLibraryBookList& missing) const;
    void InstallFonts(const TLibraryBookPtr& book) const;
    // The book properties dialog of a library book.
    void BookProperties(const TLibraryBookPtr& book) const;
    TLibraryBookPtr ReadDownloadBook(const std::string& fileName) const;
    // Unlinks a new Bible or scripture view from the linked windows.
    void Unlink(TContentFrame* frame) const;
    // Hides and empties the cross-reference pane of a Bible view (the library is rebuilt).
    void ClearCrossReferences(TContentFrame* frame) const;
    // What a frame shows, for the placement rules (the reading views say; without them,
    // DescribeByLibrary).
    TTabView Describe(TContentFrame* frame) const;

  private:
    IReadingForShell* FReading = nullptr;
    IStudyForShell* FStudy = nullptr;
    IMaintenanceForShell* FMaintenance = nullptr;
    ICommunityForShell* FCommunity = nullptr;
};

// A frame showing a book of the library folder is a book view (a Bible view for a Bible), any
// other tvOther.
TTabView DescribeByLibrary(TContentFrame* frame);

}  // namespace orinthe
