/*
 * Converts between open windows and their stored form, then plans and carries out the way back.
 * Saving flattens a layout into numbered keys of one category. Loading reads the same keys under
 * limits and leaves doubtful values in place, because the restore step sorts them out: it plans
 * each link as a tab, skips those that plan to nothing and clamps the selection against the tabs
 * really made. The main window functions work on plain rectangles and flags, and return steps for
 * the caller to apply. Rectangles are treated throughout as half open, with Right and Bottom lying
 * outside.
 */
#include "shell/Desktops/Core/WindowLayouts.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "foundation/GlobalUtils.h"
#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/BibleUtils.h"
#include "shell/Desktops/Core/Desktops.h"

namespace orinthe {

namespace {

// Inverted rectangles count as empty too, so callers may subtract the edges of any rectangle that
// passes and get a positive size.
bool IsEmptyRect(const TRect& r) {
    return r.Right <= r.Left || r.Bottom <= r.Top;
}

// Touching edges do not count as overlap: with a.Right = 10 and b.Left = 10 the test is 10 < 10,
// which is false.
bool Intersects(const TRect& a, const TRect& b) {
    return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) &&
           std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

int32_t ClampCount(int32_t stored, size_t limit) {
    // Negative counts must go before the cast, which would turn -1 into a huge size_t and let the
    // limit through as the count. With a limit of 12, a stored 500 gives 12 and a stored -1 gives
    // 0.
    if (stored <= 0) return 0;
    return static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(stored), limit));
}

}  // namespace

std::string WindowKey(int32_t window, const char* suffix) {
    return "Window" + std::to_string(window) + suffix;
}

std::string ContentKey(int32_t window, int32_t content) {
    return WindowKey(window, "") + "Content" + std::to_string(content);
}

std::string StoredContentLink(const std::string& link) {
    const TContentKind kind = ParseContentURL(link).Kind;
    if (kind == ckBook || kind == ckFile) return SortURLParams(link);
    return link;
}

void WriteWindowLayout(IPropertyCategory& category, const TStoredLayout& layout) {
    // Without this, keys of a longer earlier layout would stay behind, and a window with no known
    // bar place would inherit an old BarPosition, since that key is written only when known.
    category.EraseSection();
    category.WriteInteger(kWindowCountKey, static_cast<int32_t>(layout.size()));
    for (size_t w = 0; w < layout.size(); ++w) {
        const TStoredWindow& window = layout[w];
        const auto i = static_cast<int32_t>(w);
        category.WriteRect(WindowKey(i, kPositionSuffix), window.Bounds);
        int32_t written = 0;
        int32_t selected = 0;
        for (size_t t = 0; t < window.Links.size(); ++t) {
            if (window.Links[t].empty()) continue;
            // Ends as the number of written tabs that stood before the selected one. With links A,
            // empty, C and Selected 2, only A raises it, to 1, which is C's new index.
            if (static_cast<int32_t>(t) < window.Selected) selected = written + 1;
            category.WriteString(ContentKey(i, written++), StoredContentLink(window.Links[t]));
        }
        category.WriteInteger(WindowKey(i, kContentCountSuffix), written);
        // If the selected tab was itself left out, the index falls on the next written tab. When
        // none follows it is one too high: A, empty with Selected 1 gives 1, lowered here to 0.
        // The inner max keeps a window without written tabs at 0.
        category.WriteInteger(WindowKey(i, kSelectedSuffix),
                              std::min(selected, std::max(written - 1, 0)));
        if (window.BarPosition >= 0)
            category.WriteInteger(WindowKey(i, kBarPositionSuffix), window.BarPosition);
    }
}

TStoredLayout ReadWindowLayout(IPropertyCategory& category, size_t heldKeys) {
    TStoredLayout layout;
    const int32_t count = ClampCount(category.ReadInteger(kWindowCountKey, 0), heldKeys);
    // One budget shared by all windows. Limiting each window separately would let a damaged file
    // ask for up to heldKeys times heldKeys reads.
    size_t linksLeft = heldKeys;
    for (int32_t i = 0; i < count; ++i) {
        TStoredWindow window;
        window.Bounds = category.ReadRect(WindowKey(i, kPositionSuffix));
        const int32_t contents =
            ClampCount(category.ReadInteger(WindowKey(i, kContentCountSuffix), 0), linksLeft);
        linksLeft -= static_cast<size_t>(contents);
        // A missing key reads as an empty link, which keeps the later tabs at their indexes; the
        // restore skips it.
        for (int32_t j = 0; j < contents; ++j)
            window.Links.push_back(category.ReadString(ContentKey(i, j), ""));
        // Taken as stored, even when out of range, because the number of tabs that can be made
        // again is known only during the restore.
        window.Selected = category.ReadInteger(WindowKey(i, kSelectedSuffix), 0);
        window.BarPosition =
            std::max(category.ReadInteger(WindowKey(i, kBarPositionSuffix), -1), -1);
        layout.push_back(std::move(window));
    }
    return layout;
}

TStoredLayout LoadWindowLayout(TDesktop& desktop) {
    // The keys are counted before reading, as this number is the ceiling for both counts in the
    // file.
    const size_t held = desktop.CategoryValues(kWindowStateCategory).size();
    return ReadWindowLayout(*desktop.OpenCategory(kWindowStateCategory), held);
}

void SaveWindowLayout(TDesktop& desktop, const TStoredLayout& layout) {
    WriteWindowLayout(*desktop.OpenCategory(kWindowStateCategory), layout);
}

std::string LastContextText(TVerseRef location) {
    const int32_t book = VerseRefBook(location);
    if (location > 0xFFFFFF || book < 1 || book > 84) return {};
    return VerseRefToText(location, 2, false);
}

TVerseRef LastContextVerse(const std::string& text) {
    if (text.empty()) return 0;
    const TVerseRef verse = ParseVerseRef(text);
    // Validity is decided by converting back, so text is accepted only if LastContextText would
    // also write the verse it names. Both directions thus share one set of limits.
    return LastContextText(verse).empty() ? 0 : verse;
}

TRestoreTab PlanRestoreTab(const std::string& link, const TBookLinkResolver& resolveBook) {
    // Kind stays ckNone until a case has passed its checks, so leaving the switch early is how a
    // link is refused. Callers must look at Kind before the other fields; a refused group link,
    // for one, may still have set GroupID.
    TRestoreTab tab;
    const TURLInfo info = ParseContentURL(link);
    switch (info.Kind) {
        case ckFile: {
            TFileContent content = ReadFileContentBody(info.Text);
            if (content.FileName.empty()) break;
            tab.Kind = ckFile;
            tab.FileName = std::move(content.FileName);
            tab.Params = std::move(content.Params);
            break;
        }
        case ckBook: {
            TLibraryBookPtr book;
            TParamLines params;
            // An empty resolver is tested first because calling an empty std::function throws.
            if (!resolveBook || !resolveBook(info.Text, book, params)) break;
            if (!book || book->FileName.empty()) break;
            RemoveParam(params, kDefBibleParam);
            SetParam(params, kDesktopParam, "1");
            tab.Kind = ckBook;
            tab.Book = std::move(book);
            tab.Params = std::move(params);
            break;
        }
        case ckTSK:
            tab.Kind = ckTSK;
            tab.Params = ReadTSKContentBody(info.Text);
            break;
        case ckEdit:
            if (info.Text.empty()) break;
            tab.Kind = ckEdit;
            tab.FileName = info.Text;
            break;
        case ckGroup:
            tab.GroupID = ReadGroupContentBody(info.Text);
            if (tab.GroupID > 0) tab.Kind = ckGroup;
            break;
        case ckVList:
        case ckCompare:
        case ckNone:
            break;
    }
    return tab;
}

int32_t ClampSelected(int32_t selected, int32_t tabCount) {
    // Needed before the clamp, whose result is undefined when the upper bound, here -1, is below
    // the lower one.
    if (tabCount <= 0) return -1;
    return std::clamp(selected, 0, tabCount - 1);
}

std::vector<int> RestoreWindowLayout(const TStoredLayout& layout,
                                     const TBookLinkResolver& resolveBook, IRestoreTarget& target) {
    std::vector<int> made;
    // Per window made: its stored bar place (unknown ones last, in layout order) and its rank.
    struct TBarPlace {
        int64_t Place;
        size_t Made;
        int Window;
    };
    std::vector<TBarPlace> bar;
    for (size_t w = 0; w < layout.size(); ++w) {
        const TStoredWindow& stored = layout[w];
        // Computed in 64 bits because INT32_MAX + w would overflow an int32_t. The third window (w
        // = 2) without a stored place gets 2147483649, beyond any stored place.
        const int64_t place = stored.BarPosition >= 0
                                  ? stored.BarPosition
                                  : static_cast<int64_t>(INT32_MAX) + static_cast<int64_t>(w);
        int current = -1;
        for (const std::string& link : stored.Links) {
            if (link.empty()) continue;
            const TRestoreTab tab = PlanRestoreTab(link, resolveBook);
            if (tab.Kind == ckNone) continue;
            // A document that cannot be opened leaves current as it was, so the following tabs
            // join the window before it, or open one if there is none.
            if (current < 0 || tab.Kind == ckEdit) {
                const int window = target.OpenWindow(tab);
                if (window < 0) continue;
                current = window;
                bar.push_back({place, made.size(), window});
                made.push_back(window);
            } else {
                target.AddTab(current, tab);
            }
        }
        if (current < 0) continue;
        if (!IsEmptyRect(stored.Bounds)) target.SetBounds(current, stored.Bounds);
        // The target is asked for the count because AddTab may have failed for some tabs.
        const int32_t selected = ClampSelected(stored.Selected, target.TabCount(current));
        if (selected >= 0) target.SelectTab(current, selected);
    }
    for (auto it = made.rbegin(); it != made.rend(); ++it) target.BringToFront(*it);
    std::stable_sort(bar.begin(), bar.end(), [](const TBarPlace& a, const TBarPlace& b) {
        // Windows split from one stored window share a Place, so the order of making decides
        // between them.
        return a.Place != b.Place ? a.Place < b.Place : a.Made < b.Made;
    });
    std::vector<int> order;
    for (const TBarPlace& b : bar) order.push_back(b.Window);
    if (!order.empty()) target.OrderBar(order);
    return made;
}

TMainPlacement FirstStartPlacement(const TRect& workArea) {
    const int32_t width = workArea.Right - workArea.Left;
    const int32_t height = workArea.Bottom - workArea.Top;
    // For a work area of 0,0 to 1920,1080, w is 240 and h is 135. Left is 120 and top 67, which
    // gives a rectangle ending at 1800,1012.
    const int32_t w = width / 8;
    const int32_t h = height / 8;
    const int32_t left = workArea.Left + w / 2;
    const int32_t top = workArea.Top + h / 2;
    return {TRect{left, top, left + width - w, top + height - h}, true};
}

TMainPlacement ReadMainPlacement(IPropertyCategory& mainForm, const TRect& workArea) {
    TMainPlacement placement;
    placement.Normal = mainForm.ReadRect(kFormPosKey);
    placement.Maximised = mainForm.ReadInteger(kFormStateKey, 0) == 1;
    // The stored state is dropped together with the empty rectangle, so the first start is
    // maximised whatever FormState says.
    if (IsEmptyRect(placement.Normal)) return FirstStartPlacement(workArea);
    return placement;
}

void WriteMainPlacement(IPropertyCategory& mainForm, const TMainPlacement& placement) {
    mainForm.WriteRect(kFormPosKey, placement.Normal);
    mainForm.WriteInteger(kFormStateKey, placement.Maximised ? 1 : 0);
}

TRect MoveOntoScreens(const TRect& bounds, const std::vector<TRect>& screens) {
    if (screens.empty() || IsEmptyRect(bounds)) return bounds;
    for (const TRect& screen : screens)
        if (Intersects(bounds, screen)) return bounds;
    const TRect& primary = screens.front();
    const int32_t width = std::min(bounds.Right - bounds.Left, primary.Right - primary.Left);
    const int32_t height = std::min(bounds.Bottom - bounds.Top, primary.Bottom - primary.Top);
    const int32_t left = primary.Left + (primary.Right - primary.Left - width) / 2;
    const int32_t top = primary.Top + (primary.Bottom - primary.Top - height) / 2;
    return {left, top, left + width, top + height};
}

TPlacementSteps PlanMainPlacement(const TMainPlacement& wanted, bool shown, bool maximised,
                                  const TRect& current, const TRect& currentNormal) {
    TPlacementSteps steps;
    if (!shown) {
        steps.SetBoundsFirst = true;
        steps.SetState = true;
    } else if (!maximised) {
        // Bounds go first even when the window is about to be maximised, since afterwards they
        // would act on the maximised frame.
        steps.SetBoundsFirst = !(current == wanted.Normal);
        steps.SetState = wanted.Maximised;
    } else if (!wanted.Maximised) {
        steps.SetState = true;
        steps.SetBoundsAfter = true;
    } else {
        // Compares with currentNormal, as current is the maximised frame here and would differ
        // from the normal bounds even when nothing has changed.
        steps.HoldNormal = !(currentNormal == wanted.Normal);
    }
    return steps;
}

// Compares sizes only, so a maximised-size window that has shifted is still recognised. The
// emptiness tests matter: an unset work area of zero size would otherwise match every window.
bool TNormalBounds::IsMaximisedSize(const TRect& bounds) const {
    const int32_t width = bounds.Right - bounds.Left;
    const int32_t height = bounds.Bottom - bounds.Top;
    if (!IsEmptyRect(FMaximised) && width == FMaximised.Right - FMaximised.Left &&
        height == FMaximised.Bottom - FMaximised.Top)
        return true;
    return !IsEmptyRect(FWorkArea) && width >= FWorkArea.Right - FWorkArea.Left &&
           height >= FWorkArea.Bottom - FWorkArea.Top;
}

void TNormalBounds::SeenMaximised(const TRect& bounds) {
    if (!IsEmptyRect(bounds)) FMaximised = bounds;
}

void TNormalBounds::SeenNormal(const TRect& bounds) {
    // A refused rectangle leaves the earlier normal bounds in force, which is what
    // PutBackOnRestore later relies on.
    if (IsEmptyRect(bounds) || IsMaximisedSize(bounds)) return;
    FNormal = bounds;
}

bool TNormalBounds::PutBackOnRestore(const TRect& bounds) const {
    // A difference in position alone is enough. With no normal bounds known there is nothing to go
    // back to, so the answer is false.
    return !IsEmptyRect(FNormal) && !(bounds == FNormal);
}

int32_t LibraryPaneWidth(int32_t stored, int32_t formWidth) {
    // Both ends are allowed: for a form 1000 wide, 0 and 1000 are kept and 1001 gives the
    // fallback.
    if (stored < 0 || stored > formWidth) return kFallbackLibraryWidth;
    return stored;
}

}  // namespace orinthe
