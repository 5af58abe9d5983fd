// The views the shell opens but does not make: the reading views, study tools, maintenance and
// community layers fill these slots when they are built (the book slot is the book opener). An
// empty slot logs and opens nothing (shell/Content/Core/ViewMakers.h). Makers raise what their
// loading raises; the caller decides what the user sees.
//
// Thread-safety: filled at start-up, called on the GUI thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Library/LibraryBooks.h"
#include "engine/Links/JumpManagers.h"
#include "shell/Content/Core/FramePlacements.h"
#include "shell/Content/Core/ViewMakers.h"

namespace orinthe {

class TContentFrame;

struct TContentMakers {
    // The content frame of a library book, loaded; null for a kind without a frame.
    TViewMaker<TContentFrame*(const TLibraryBookPtr& book, const TParamLines& params)> Book{
        "book view"};
    TViewMaker<TContentFrame*(const std::string& fileName, const TParamLines& params)> File{
        "file view"};
    TViewMaker<TContentFrame*(const TParamLines& params)> TSK{"TSK view"};
    // An empty name starts a new document.
    TViewMaker<TContentFrame*(const std::string& fileName)> Document{"document editor"};
    TViewMaker<TContentFrame*(const std::string& topic)> TopicSearch{"topic search view"};
    TViewMaker<TContentFrame*()> SearchResults{"search results view"};
    TViewMaker<TContentFrame*(const std::string& group)> DiscussionGroup{"discussion group view"};
    // The view of a group window kept in a desktop, by group number; it may wait for the log-in.
    TViewMaker<TContentFrame*(int32_t groupID)> SavedDiscussionGroup{"saved discussion group view"};
    // The community library's page of a category of a set (a category below 0: all of them).
    TViewMaker<TContentFrame*(int32_t setID, int32_t categoryID, const std::string& categoryName)>
        CommunityCategory{"community library view"};
    TViewMaker<void(const TLibraryBookPtr& book, const TParamLines& params)> PlayAudio{
        "book audio"};
    // The "Install Missing Books" prompt for the clicked book (may be null) and the books.
    TViewMaker<void(const TLibraryBookPtr& book, const TLibraryBookList& missing)>
        OfferMissingBooks{"missing books offer"};
    TViewMaker<void(const TLibraryBookPtr& book)> InstallFonts{"font installation"};
    // The book properties dialog of a library book.
    TViewMaker<void(const TLibraryBookPtr& book)> BookProperties{"book properties"};
    TViewMaker<TLibraryBookPtr(const std::string& fileName)> ReadDownloadBook{"download scanner"};
    // Unlinks a new Bible or scripture view from the linked windows.
    TViewMaker<void(TContentFrame* frame)> Unlink{"window linking"};
    // Hides and empties the cross-reference pane of a Bible view (the library is rebuilt).
    TViewMaker<void(TContentFrame* frame)> ClearCrossReferences{"cross-reference pane"};

    // What a frame shows, for the placement rules; without it a frame showing a book of the
    // library folder is a book view (a Bible view for a Bible), any other tvOther.
    std::function<TTabView(TContentFrame* frame)> Describe;
};

// The program's one set of slots.
TContentMakers& ContentMakers();

}  // namespace orinthe
