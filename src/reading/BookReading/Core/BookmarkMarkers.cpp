/*
 * Builds the link, picture id and HTML of page markers, reads a clicked link back into its
 * position, and toggles the bookmark there. The position ties the steps together:
 * BookmarkMarkerHtml writes it into the link and the picture id, ParseBookmarkLink recovers it,
 * and BookmarkImageChange rebuilds the same id so one picture can be swapped in place.
 * ToggleBookmarkAt touches only the list and the dialog and returns no markup.
 */
#include "reading/BookReading/Core/BookmarkMarkers.h"

#include <charconv>

#include "foundation/Books/MorvaAnchors.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Scripture/BibleUtils.h"

namespace orinthe {

std::string BookmarkImageUrl(bool filled) {
    return std::string("orres:") + (filled ? kBookmarkOnImage : kBookmarkOffImage);
}

std::string BookmarkImageId(int32_t position) {
    return "bkmk" + std::to_string(position);
}

std::string BookmarkLink(int32_t position) {
    return kBookmarkLinkPrefix + std::to_string(position);
}

std::optional<int32_t> ParseBookmarkLink(std::string_view url) {
    const std::string_view prefix = kBookmarkLinkPrefix;
    // A link that is just the prefix fails here, and the size check also keeps url[i] in range in
    // the loop below.
    if (url.size() <= prefix.size()) return std::nullopt;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = url[i];
        // Only the link's letters are folded, so kBookmarkLinkPrefix has to stay in lower case to
        // match at all.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != prefix[i]) return std::nullopt;
    }
    std::string_view digits = url.substr(prefix.size());
    // Exactly one slash is dropped: "1234/" becomes "1234", while "1234//" keeps one and fails the
    // end check below.
    if (!digits.empty() && digits.back() == '/') digits.remove_suffix(1);
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    int32_t position = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), position);
    // Parsing stops without error at the first non-digit, so "12ab" is caught only by comparing
    // the end pointer; a number above 2147483647 is caught by the error code.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return position;
}

std::string BookmarkMarkerHtml(int32_t position, bool filled) {
    return std::string("<a class=\"") + kBookmarkMarkerClass + "\" href=\"" +
           BookmarkLink(position) + "\"><img src=\"" + BookmarkImageUrl(filled) +
           "\" border=\"0\" width=\"18\" height=\"14\" id=\"" + BookmarkImageId(position) +
           "\"></a>";
}

std::vector<TBookmarkMarker> BookmarkMarkers(
    std::span<const int32_t> anchorPositions, const TBookmarkList* list,
    const std::function<int32_t(int32_t)>& toListPosition) {
    std::vector<TBookmarkMarker> markers;
    markers.reserve(anchorPositions.size());
    for (const int32_t position : anchorPositions) {
        // The conversion serves this lookup only. The link, picture id and anchor id keep the page
        // position, whereas ToggleBookmarkAt converts nothing and needs a position in the list's
        // own numbering.
        const bool filled =
            list && list->Contains(toListPosition ? toListPosition(position) : position);
        markers.push_back(
            {position, MatchAnchorID(position), BookmarkMarkerHtml(position, filled), filled});
    }
    return markers;
}

TBookmarkImageChange BookmarkImageChange(int32_t position, bool deleted) {
    return {BookmarkImageId(position), BookmarkImageUrl(!deleted)};
}

std::string ContentsCaptionAt(IBookReader& reader, int32_t position) {
    const std::shared_ptr<ITOCReader> toc = reader.GetTOCReader();
    if (!toc || toc->GetCount() <= 0) return {};
    const int32_t entry = toc->FindByPosition(position, true);
    return entry >= 0 && entry < toc->GetCount() ? toc->GetCaption(entry) : std::string();
}

std::string ProposeBookmarkCaption(IBookReader& reader, int32_t position) {
    std::string caption = ContentsCaptionAt(reader, position);
    const auto type = static_cast<TBookType>(reader.GetBookType());
    IScriptureReader* verses = reader.Feature<IScriptureReader>();
    if ((type == TBookType::btBible || type == TBookType::btCommentary) && verses) {
        int32_t at = position;
        TVerseRange range = verses->PositionToLocation(at, false);
        if (!IsInvalidVerseRef(range.Start)) {
            // A Stop that is neither 0 nor valid is reset to 0, so a bad end does not cost the
            // caption its valid start verse.
            if (range.Stop != 0 && IsInvalidVerseRef(range.Stop)) range.Stop = 0;
            caption = RangeToText(range, 2, false) + " - " + caption;
        }
    }
    return caption;
}

void TAcceptingAddBookmarkDialog::ExecuteAddBookmarkDialog(const std::string& caption,
                                                           int32_t folder, TDone done) {
    // The answer arrives before this call returns, so ToggleBookmarkAt has already added the
    // bookmark when it comes back.
    if (done) done(true, caption, folder);
}

void ToggleBookmarkAt(const TBookmarkListPtr& list, IBookReader& reader, int32_t position,
                      IAddBookmarkDialog& dialog) {
    if (!list) return;
    if (list->Contains(position)) {
        list->Delete(position);
        return;
    }
    // The callback holds its own copies of list and position because a dialog may answer after
    // this function has returned; the reader is used only for the caption, before that.
    dialog.ExecuteAddBookmarkDialog(
        ProposeBookmarkCaption(reader, position), 0,
        [list, position](bool ok, const std::string& name, int32_t folder) {
            if (ok) list->Add(position, name, folder);
        });
}

}  // namespace orinthe
