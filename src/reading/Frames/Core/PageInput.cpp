/*
 * Sorts a page's link or key into an action through a chain of tests in which the first match
 * returns, so the order of the tests is part of the rules. A link is tried as a bookmark marker,
 * then as an in-page anchor, and what is left is followed. The result depends on the arguments
 * alone; carrying it out is the caller's part.
 */
#include "reading/Frames/Core/PageInput.h"

#include <charconv>
#include <filesystem>

#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"

namespace orinthe {

namespace {

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Whether the link text before "#" names the folder.
bool NamesFolder(const std::string& before, const std::string& folder) {
    if (folder.empty()) return false;
    std::string path = before;
    if (StartsNoCase(before, 0, "file:")) path = CrackLinkURL(before).Path;
    return WithoutTrailingSlash(path) == WithoutTrailingSlash(folder);
}

}  // namespace

TPageLink ClassifyPageLink(const std::string& url, const std::string& baseFolder, bool inMarker) {
    TPageLink link;
    if (StartsNoCase(url, 0, "bkmk:")) {
        if (!inMarker) return link;
        std::string rest = url.substr(5);
        while (rest.compare(0, 1, "/") == 0) rest.erase(0, 1);
        if (!rest.empty() && rest.back() == '/') rest.pop_back();
        // Position 0, the book's first unit, has its marker too.
        int32_t n = -1;
        auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
        // The number must use up the whole text: "12x", an empty text or an overflowing number
        // gives -1, and the link stays plNothing.
        if (error != std::errc() || end != rest.data() + rest.size()) n = -1;
        if (n >= 0) {
            link.Kind = TPageLinkKind::plBookmark;
            link.Bookmark = n;
        }
        return link;
    }
    if (const size_t hash = url.find('#'); hash != std::string::npos) {
        if (hash == 0 || NamesFolder(url.substr(0, hash), baseFolder))
            link.Anchor = URLDecode(url.substr(hash + 1));
        // A bare "#" leaves the anchor empty and is followed like any other link.
        if (!link.Anchor.empty()) {
            link.Kind = TPageLinkKind::plAnchor;
            return link;
        }
    }
    link.Kind = TPageLinkKind::plFollow;
    return link;
}

TPageKeyAction ClassifyPageKey(int32_t code, bool ctrl, bool shift, bool hdSwitch) {
    if (code == kVkF5) return TPageKeyAction::pkSwallow;
    if (code == kVkShift || code == kVkControl) return TPageKeyAction::pkIgnore;
    // Adding 32 gives the lower-case letter (67 + 32 = 99), so either code matches.
    if (ctrl && !shift && (code == kVkInsert || code == kVkC || code == kVkC + 32))
        return TPageKeyAction::pkCopy;
    if (ctrl && (code == kVkH || code == kVkH + 32)) return TPageKeyAction::pkHighlight;
    if (hdSwitch && ctrl && code == kVkF8) return TPageKeyAction::pkNextHighlight;
    if (hdSwitch && ctrl && code == kVkF7) return TPageKeyAction::pkPreviousHighlight;
    return TPageKeyAction::pkPassOn;
}

}  // namespace orinthe
