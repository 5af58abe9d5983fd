// Bookmark markers in the page of a book window. With the toolbar button "BookmarkBtn" down the
// window shows a small picture at each unit anchor of its page that is followed by content:
// filled where the book's bookmark list holds the position, empty elsewhere; a click on one
// ("bkmk://" and the position) deletes that bookmark or asks for a new one there. The markers
// go into the loaded page, never into the book text, and follow the list's changes (from any
// window of the book) while the page is shown. BookmarkMarkers.h has the rules; this module puts
// them into a browser view.
//
// The book frame owns one TBookmarkMarkerPage over its view and calls: SetBookmarkList when it
// shows a book (SetBookID), InsertBookmarkMarkers from its page fix-ups when a page has loaded,
// SetMarkersVisible from the button, HandleLink from its link handler. The pictures are the
// program's own, served as "orres:BkMkOn" and "orres:BkMkOff".
//
// Thread-safety: GUI thread only. The object never outlives its view.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "reading/BookReading/Core/BookMarks.h"
#include "reading/BookReading/Core/BookmarkMarkers.h"

namespace orinthe {

class IBookReader;
class TBrowserView;

// Makes the marker pictures known to the "orres:" scheme (once is enough; again does no harm).
void RegisterBookmarkPictures();

class TBookmarkMarkerPage : public IBookmarkListListener {
  public:
    using TCountCallback = std::function<void(int32_t count)>;

    explicit TBookmarkMarkerPage(TBrowserView& view);
    ~TBookmarkMarkerPage() override;
    TBookmarkMarkerPage(const TBookmarkMarkerPage&) = delete;
    TBookmarkMarkerPage& operator=(const TBookmarkMarkerPage&) = delete;

    // The list of the book shown (null: none); the page follows its changes and no longer the
    // previous list's.
    void SetBookmarkList(TBookmarkListPtr list);
    const TBookmarkListPtr& Bookmarks() const { return FBookmarks; }

    bool ShowMarkers() const { return FShowMarkers; }
    // A change inserts or removes the markers (done gets how many); UpdateToggleButtons runs in
    // every case.
    void SetMarkersVisible(bool visible, TCountCallback done = {});
    // Runs when the markers are switched (the button's state follows ShowMarkers).
    std::function<void()> OnUpdateToggleButtons;
    // For a set shown a volume at a time: the list's (set-wide) position of a page position, and
    // the page position of a list position. Unset, both are the same.
    std::function<int32_t(int32_t pagePosition)> ToListPosition;
    std::function<int32_t(int32_t listPosition)> FromListPosition;

    // Puts the markers into the loaded page, after taking out any there; done gets the number
    // placed. Without a loaded page, or without a list, none are placed.
    void InsertBookmarkMarkers(TCountCallback done = {});
    // Takes the markers out of the page; done gets the number taken out.
    void RemoveBookmarkMarkers(TCountCallback done = {});

    // The list changed: the marker at the position (when the page has one) shows the new state.
    void BookmarkListChanged(TBookmarkList& list, int32_t section, bool deleted) override;

    // The action of a marker link ("bkmk://" + page position): deletes the bookmark at its
    // position, or asks the dialog (proposing a caption, in the root folder) for a new one. True
    // when the link was a marker link. A bookmark file that cannot be written is reported to the
    // user; nothing is lost.
    bool HandleLink(const std::string& url, IBookReader& reader, IAddBookmarkDialog& dialog);
    // The same for a list position; the reader reads list positions.
    void ToggleBookmarkAt(int32_t position, IBookReader& reader, IAddBookmarkDialog& dialog);

  private:
    TBrowserView& FView;
    TBookmarkListPtr FBookmarks;
    bool FShowMarkers = false;
    // Counts the insertions and removals asked for: an insertion whose anchors arrive after a
    // later one was asked for is dropped, so a page never gets two sets.
    uint64_t FGeneration = 0;
    // Answers of the page that come after the object is gone are dropped.
    std::shared_ptr<int> FLife = std::make_shared<int>(0);
};

// The position of a unit anchor's id ("fs" + position); none for another id.
std::optional<int32_t> UnitAnchorPosition(const std::string& id);

}  // namespace orinthe
