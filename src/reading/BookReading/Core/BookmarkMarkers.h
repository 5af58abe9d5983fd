// The rules of the bookmark markers of book pages, apart from the page itself. With the toolbar
// button "BookmarkBtn" down, a book window puts a small picture into the page at each unit
// anchor that is followed by content: filled where the book's bookmark list holds that position,
// empty elsewhere. A click on one ("bkmk://" and the position) deletes the bookmark there, or
// proposes a caption and asks the "Add Bookmark" dialog for a new one. The frame places the
// markers through the browser view (into the content after each anchor) and swaps one picture
// when the list changes; these functions decide what goes where.
//
// A marker is one A element, class "bkmk", href "bkmk://" + position, holding one IMG:
//   <a class="bkmk" href="bkmk://1234"><img src="orres:BkMkOn" border="0" width="18" height="14"
//   id="bkmk1234"></a>
//
// Thread-safety: pure functions, apart from ToggleBookmarkAt (GUI thread, like the list).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Readers/ReaderIntf.h"
#include "reading/BookReading/Core/BookMarks.h"

namespace orinthe {

inline constexpr const char* kBookmarkButtonName = "BookmarkBtn";
inline constexpr const char* kBookmarkMarkerClass = "bkmk";
inline constexpr const char* kBookmarkLinkPrefix = "bkmk://";
// The pictures, served by the "orres:" scheme.
inline constexpr const char* kBookmarkOnImage = "BkMkOn";
inline constexpr const char* kBookmarkOffImage = "BkMkOff";

std::string BookmarkImageUrl(bool filled);
// "bkmk" + position: the id of a marker's picture.
std::string BookmarkImageId(int32_t position);
std::string BookmarkLink(int32_t position);
// The position of a "bkmk://" link (scheme without regard to case, a trailing "/" allowed);
// none for any other text.
std::optional<int32_t> ParseBookmarkLink(std::string_view url);
std::string BookmarkMarkerHtml(int32_t position, bool filled);

// The marker wanted at one unit anchor of the page.
struct TBookmarkMarker {
    int32_t Position = 0;
    std::string AnchorId;  // the unit anchor's id, "fs" + position
    std::string Html;
    bool Filled = false;

    friend bool operator==(const TBookmarkMarker&, const TBookmarkMarker&) = default;
};

// One marker per anchor position, in the order given; each filled exactly when the list holds
// its position (no list: all empty). Whether an anchor finds content to hold its marker is the
// page's affair and changes no other marker. ToListPosition, when given, turns a page position
// into the list's (a volume of a set shows volume positions; the list keeps set-wide ones).
std::vector<TBookmarkMarker> BookmarkMarkers(
    std::span<const int32_t> anchorPositions, const TBookmarkList* list,
    const std::function<int32_t(int32_t)>& toListPosition = {});

// The picture to change when a list reports a change at a position.
struct TBookmarkImageChange {
    std::string ImageId;
    std::string Source;
};
TBookmarkImageChange BookmarkImageChange(int32_t position, bool deleted);

// The caption of the contents entry at or before a position; empty when the book has none.
std::string ContentsCaptionAt(IBookReader& reader, int32_t position);

// The caption proposed for a new bookmark: the name of the contents entry at or before the
// position (empty when none); in a Bible or commentary whose position lies in a verse, the verse
// range abbreviated ("Ge 1:1"), " - ", and that name.
std::string ProposeBookmarkCaption(IBookReader& reader, int32_t position);

// The "Add Bookmark" dialog as the toggle sees it: shown with a proposed caption and folder, it
// answers once the user closed it.
class IAddBookmarkDialog {
  public:
    using TDone = std::function<void(bool ok, const std::string& name, int32_t folder)>;
    virtual ~IAddBookmarkDialog() = default;
    virtual void ExecuteAddBookmarkDialog(const std::string& caption, int32_t folder,
                                          TDone done) = 0;
};

// Stands in for the dialog: accepts the proposed caption in the proposed folder.
class TAcceptingAddBookmarkDialog : public IAddBookmarkDialog {
  public:
    void ExecuteAddBookmarkDialog(const std::string& caption, int32_t folder, TDone done) override;
};

// The action of a marker: deletes the bookmark at the position, or asks the dialog (with the
// proposed caption, root folder) and adds the bookmark it accepts. The list's change event
// updates the picture. Raises EBookmarkFileError when the file cannot be written (from the
// dialog's answer for an addition) or the dialog cannot open over the folders.
void ToggleBookmarkAt(const TBookmarkListPtr& list, IBookReader& reader, int32_t position,
                      IAddBookmarkDialog& dialog);

}  // namespace orinthe
