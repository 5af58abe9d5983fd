/*
 * Answers three questions for the help window: which pages lie next to a page, which pages were
 * shown, and where the window goes. The table's order is the contents' order, so neighbours are
 * read from adjacent rows. The history is a list with a current index; a visit cuts and extends
 * the list, while Back and Forward move only the index. Placement is plain arithmetic on
 * rectangles, each return being tried only after the better places before it were ruled out.
 */
#include "shell/Dialogs/Core/HelpPages.h"

#include <algorithm>
#include <array>

#include "shell/MainWindow/Core/MainCommands.h"

namespace orinthe {

namespace {

// Moving a row changes the previous and next page of the rows around it, and the array size has to
// follow the number of rows.
constexpr std::array<THelpPage, 30> kPages{{
    {kKeysHelpContext, "Keys of the main window"},
    {1000, "The Bible window"},
    {1010, "The commentary window"},
    {1040, "The book window"},
    {1050, "The topic window"},
    {1080, "The cross-reference window"},
    {1100, "The file and picture window"},
    {1060, "The document window"},
    {3200, "Searching the library"},
    {3000, "Bookmarks"},
    {kAddBookmarkHelpContext, "Adding a bookmark"},
    {1090, "The reading planner"},
    {kPlanWizardHelpContext, "Making a reading plan"},
    {kDesktopsHelpContext, "Desktops"},
    {3100, "Program settings"},
    {kSpellingHelpContext, "Spelling"},
    {kBookPropertiesHelpContext, "Book properties"},
    {kInstallHelpContext, "Installing books"},
    {kShopHelpContext, "The shop"},
    {kDownloadsHelpContext, "Downloads"},
    {kConnectionHelpContext, "The Internet connection"},
    {kUpdatesHelpContext, "Program updates"},
    {kBackupHelpContext, "Backing up your data"},
    {kRestoreHelpContext, "Restoring a backup"},
    {kAccountHelpContext, "Your community account"},
    {1070, "The discussion group window"},
    {kMessagesHelpContext, "Writing a message"},
    {kPublishingHelpContext, "Publishing a document"},
    {kCommunityLibraryHelpContext, "The community library"},
    {kAboutHelpContext, "About, support and diagnostics"},
}};

}  // namespace

std::span<const THelpPage> HelpPages() {
    return kPages;
}

THelpNeighbours HelpNeighbours(const std::string& pageName) {
    // Compares against the file name built for each row, so a name must match HelpPageName's form
    // exactly to be found.
    const auto at = std::find_if(kPages.begin(), kPages.end(), [&](const THelpPage& page) {
        return HelpPageName(page.Context) == pageName;
    });
    if (at == kPages.end()) return {};
    // HelpPageName(0) stands for the contents. The end tests keep at - 1 and at + 1 inside the
    // table.
    return {at == kPages.begin() ? HelpPageName(0) : HelpPageName((at - 1)->Context),
            at + 1 == kPages.end() ? HelpPageName(0) : HelpPageName((at + 1)->Context)};
}

void THelpHistory::Visit(const std::string& page) {
    // Visiting the current page again changes nothing, so the pages ahead survive it.
    if (!FPages.empty() && FPages[FAt] == page) return;
    // With pages A, B, C and FAt 0, a visit to D leaves A, D and FAt 1. On an empty list this
    // resize would add a blank page, hence the test.
    if (!FPages.empty()) FPages.resize(FAt + 1);
    FPages.push_back(page);
    FAt = FPages.size() - 1;
}

std::string THelpHistory::GoBack() {
    // FAt is unsigned, so a step below 0 would wrap round.
    if (!CanGoBack()) return {};
    return FPages[--FAt];
}

std::string THelpHistory::GoForward() {
    if (!CanGoForward()) return {};
    return FPages[++FAt];
}

namespace {

int32_t Width(const TRect& r) {
    return r.Right - r.Left;
}
int32_t Height(const TRect& r) {
    return r.Bottom - r.Top;
}
bool IsEmpty(const TRect& r) {
    return Width(r) <= 0 || Height(r) <= 0;
}
// Edges are half-open: rectangles that merely touch do not overlap.
bool Overlap(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

TRect At(int32_t left, int32_t top, int32_t width, int32_t height) {
    return {left, top, left + width, top + height};
}

}  // namespace

TRect PlaceHelpWindow(const TRect& kept, const TRect& asking, const TRect& screen) {
    const bool hasAsking = !IsEmpty(asking);
    // Help lies over a window as wide as the screen wherever it goes.
    const bool screenWide = 4 * Width(asking) >= 3 * Width(screen);
    if (!IsEmpty(kept) && !(hasAsking && !screenWide && Overlap(kept, asking))) return kept;
    const int32_t height =
        std::min(IsEmpty(kept) ? kHelpFirstHeight : Height(kept), Height(screen));
    const int32_t width = std::min(IsEmpty(kept) ? kHelpFirstWidth : Width(kept), Width(screen));
    if (!hasAsking)
        return At(screen.Left + (Width(screen) - width) / 2,
                  screen.Top + (Height(screen) - height) / 2, width, height);
    // The height was cut to the screen's, so the clamp's upper bound cannot fall below its lower
    // one.
    const int32_t top =
        std::clamp(asking.Top + (Height(asking) - height) / 2, screen.Top, screen.Bottom - height);
    // The free width on each side after the gap; negative when Asking comes closer to the edge
    // than the gap.
    const int32_t right = screen.Right - asking.Right - kHelpGap;
    const int32_t left = asking.Left - kHelpGap - screen.Left;
    if (right >= width) return At(asking.Right + kHelpGap, top, width, height);
    if (left >= width) return At(asking.Left - kHelpGap - width, top, width, height);
    if (screenWide) return At(screen.Right - width, top, width, height);
    // Narrower beside it; past its edge only as far as the least width needs.
    const int32_t narrow = std::min(width, std::max({right, left, kHelpMinWidth}));
    // On a screen 1920 wide with Asking from 700 to 1220, both sides have 692, less than 760, so
    // help takes 692 from 1228. With Asking from 250 to 1670 both have 242, so it takes 320 from
    // 1600 and covers 70 of Asking.
    if (right >= left) return At(screen.Right - narrow, top, narrow, height);
    return At(screen.Left, top, narrow, height);
}

}  // namespace orinthe
