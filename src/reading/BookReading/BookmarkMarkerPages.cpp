/*
 * Puts bookmark pictures into a loaded page and keeps them in step with a bookmark list. An
 * insertion first removes the old markers, then asks the view for its anchor ids, and builds and
 * places the new markers when the answer arrives. Because that answer can come late, a generation
 * counter and a lifetime token decide whether it still counts. Clicks come in through HandleLink,
 * which changes the list; the list then calls BookmarkListChanged, which swaps the one picture.
 */
#include "reading/BookReading/BookmarkMarkerPages.h"

#include <QFile>

#include <charconv>
#include <optional>
#include <vector>

#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "ui/BrowserPageState.h"
#include "ui/BrowserSchemes.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

// Every marker, whatever the case of its class.
constexpr const char* kMarkerSelector = "a[class~=\"bkmk\" i]";

void AddPicture(const char* name) {
    QFile file(QStringLiteral(":/orinthe/reading/BookReading/%1.svg").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        throw EInternalException(std::string("BookmarkMarkerPages: the picture ") + name +
                                 " is missing");
    TBrowserResources::Add(name, file.readAll(), "image/svg+xml");
}

}  // namespace

void RegisterBookmarkPictures() {
    AddPicture(kBookmarkOnImage);
    AddPicture(kBookmarkOffImage);
}

// The whole rest of the id must be a number that fits: "fs120" gives 120, while "fs", "fs12a" and
// "fs-5" give none.
std::optional<int32_t> UnitAnchorPosition(const std::string& id) {
    if (id.size() < 3 || id[0] != 'f' || id[1] != 's') return std::nullopt;
    int32_t position = 0;
    const char* end = id.data() + id.size();
    const auto [at, ec] = std::from_chars(id.data() + 2, end, position);
    if (ec != std::errc() || at != end || position < 0) return std::nullopt;
    return position;
}

TBookmarkMarkerPage::TBookmarkMarkerPage(TBrowserView& view) : FView(view) {
    // The static runs the registration once for all pages; if a picture is missing the exception
    // leaves it unset, and the next page made tries again.
    static const bool registered = (RegisterBookmarkPictures(), true);
    (void)registered;
}

TBookmarkMarkerPage::~TBookmarkMarkerPage() {
    // The list is shared and may outlive this page, and it holds a plain pointer to its listener.
    if (FBookmarks) FBookmarks->OnChange().Remove(this);
}

void TBookmarkMarkerPage::SetBookmarkList(TBookmarkListPtr list) {
    if (list == FBookmarks) return;
    if (FBookmarks) FBookmarks->OnChange().Remove(this);
    FBookmarks = std::move(list);
    if (FBookmarks) FBookmarks->OnChange().Add(this);
}

void TBookmarkMarkerPage::SetMarkersVisible(bool visible, TCountCallback done) {
    if (visible != FShowMarkers) {
        // Set before the markers are touched, as BookmarkListChanged ignores changes while this is
        // false.
        FShowMarkers = visible;
        if (visible)
            InsertBookmarkMarkers(std::move(done));
        else
            RemoveBookmarkMarkers(std::move(done));
    } else if (done) {
        FView.WhenReady([done = std::move(done)](bool) { done(0); });
    }
    if (OnUpdateToggleButtons) OnUpdateToggleButtons();
}

void TBookmarkMarkerPage::InsertBookmarkMarkers(TCountCallback done) {
    RemoveBookmarkMarkers();
    // Without a list (its file did not load) the page shows no markers.
    if (!FBookmarks) {
        if (done) FView.WhenReady([done = std::move(done)](bool) { done(0); });
        return;
    }
    std::weak_ptr<int> life = FLife;
    // Taken after RemoveBookmarkMarkers has raised the counter; taken before it, this insertion
    // would count as outdated.
    const uint64_t generation = FGeneration;
    FView.GetAnchorIds(
        [this, life, generation, done = std::move(done)](const std::vector<std::string>& ids) {
            // Must come first, since the next test reads a member. With the object gone, done is
            // not called either.
            if (life.expired()) return;
            if (generation != FGeneration) {
                if (done) done(0);
                return;
            }
            std::vector<int32_t> positions;
            positions.reserve(ids.size());
            for (const std::string& id : ids)
                if (const std::optional<int32_t> p = UnitAnchorPosition(id))
                    positions.push_back(*p);
            std::vector<TPageMarker> markers;
            markers.reserve(positions.size());
            for (TBookmarkMarker& m : BookmarkMarkers(positions, FBookmarks.get(), ToListPosition))
                markers.push_back(
                    {std::move(m.AnchorId), std::move(m.Html), TMarkerPlace::mpIntoContent, ""});
            if (markers.empty()) {
                if (done) done(0);
                return;
            }
            FView.InsertMarkers(markers, done);
        });
}

void TBookmarkMarkerPage::RemoveBookmarkMarkers(TCountCallback done) {
    // Raised for removals too: if the markers are switched off while anchor ids are awaited, the
    // late answer finds a newer number and places nothing.
    ++FGeneration;
    FView.RemoveElements(kMarkerSelector, false, std::move(done));
}

void TBookmarkMarkerPage::BookmarkListChanged(TBookmarkList& /*list*/, int32_t section,
                                              bool deleted) {
    if (!FShowMarkers) return;
    // The list reports its own position, so it is mapped back to the page's before the picture is
    // looked up.
    const TBookmarkImageChange change =
        BookmarkImageChange(FromListPosition ? FromListPosition(section) : section, deleted);
    FView.SetElementAttribute(TBrowserView::IdSelector(change.ImageId), "src", change.Source);
}

bool TBookmarkMarkerPage::HandleLink(const std::string& url, IBookReader& reader,
                                     IAddBookmarkDialog& dialog) {
    const std::optional<int32_t> position = ParseBookmarkLink(url);
    if (!position) return false;
    // A marker link holds a page position, while the list and the reader use list positions.
    ToggleBookmarkAt(ToListPosition ? ToListPosition(*position) : *position, reader, dialog);
    return true;
}

void TBookmarkMarkerPage::ToggleBookmarkAt(int32_t position, IBookReader& reader,
                                           IAddBookmarkDialog& dialog) {
    // HandleLink still returns true in this case, so the link counts as handled.
    if (!FView.LoadSucceeded() || !FBookmarks) return;
    try {
        // Qualified because the member of the same name hides the free function.
        orinthe::ToggleBookmarkAt(FBookmarks, reader, position, dialog);
    } catch (const EBookmarkFileError& e) {
        UserPrompter().ShowMessage(TPromptKind::pkError, e.what());
    }
}

}  // namespace orinthe
