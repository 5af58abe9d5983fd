// The main window's switchboard. Content frames, dialogs and services that need something of the
// shell call the one IShell (Shell()) instead of the window: each message of the main window is
// a method. Sent messages run at once and return their answer; posted ones are queued and run
// later on the GUI thread with an empty call stack, in the order they were posted. Each message
// keeps its name as a TShellMessage for logs.
//
// The same module holds the key-to-menu search behind the menu-shortcut message.
//
// Thread-safety: GUI thread only. SetShell is called once by the main window (or by a test).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

class TContentFrame;
class TFrameWindow;
class TLibraryBookList;

enum class TShellMessage : uint16_t {
    smStartupStage1,
    smStartupStage2,
    smStartupChecks,
    smSearchProgressStart,
    smSearchProgressStep,
    smSearchProgressEnd,
    smLoadDesktop,
    smDesktopSettingsChanged,
    smMenuShortcut,
    smShowSearchResults,
    smSearch,
    smConnectionSettings,
    smBackForward,
    smStatusText,
    smRestartForRestore,
    smIsBookShown,
    smCloseBookTabs,
    smOfferMissingBooks,
    smPromptDownloadedBooks,
    smRescanLibrary,
    smReloadCommunityLibrary,
    smWindowOpened,
    smOpenTopicSearch,
    smCollectShownBooks,
    smOtherTabShowsType,
    smCheckForUpdates,
};

// The enumeration name ("smLoadDesktop"), for logs; "sm$<hex>" for a value not in the table.
std::string ShellMessageName(TShellMessage message);

// A key with its shift state, as the menu-shortcut message carries it. Key codes are Qt's key
// codes.
enum TShiftFlag : uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
struct TKeyShift {
    int32_t Key = 0;
    uint8_t Shift = 0;  // TShiftFlag bits
    bool operator==(const TKeyShift&) const = default;
};

// The shift keys alone, which never reach a menu.
inline constexpr int32_t kKeyShift = 0x01000020;
inline constexpr int32_t kKeyControl = 0x01000021;

class IShell {
  public:
    virtual ~IShell() = default;

    // Posted: start-up stages 1 and 2, the desktop load.
    virtual void PostStartupStage1() = 0;
    virtual void PostStartupStage2() = 0;
    // The update check and the offers, after the first desktop load.
    virtual void PostStartupChecks() = 0;
    virtual void PostLoadDesktop() = 0;

    // Sent: search progress. Start with the number of steps (range 0 to steps - 1), each step
    // with its text, the end hides the bar.
    virtual void SearchProgressStart(int32_t steps) = 0;
    virtual void SearchProgressStep(int32_t step, const std::string& text) = 0;
    virtual void SearchProgressEnd() = 0;

    // Sent: the desktop settings changed.
    virtual void DesktopSettingsChanged() = 0;
    // Sent: runs the main-menu command with that shortcut; true when one took the key.
    virtual bool MenuShortcut(const TKeyShift& key) = 0;
    // Sent: shows the search results view.
    virtual void ShowSearchResults() = 0;
    // Posted: the "Search..." command.
    virtual void PostSearch() = 0;
    // Posted: "Program Settings" at the connection page.
    virtual void PostConnectionSettings() = 0;
    // Sent: whether the active frame can go back and forward.
    virtual void SetBackForward(bool canGoBack, bool canGoForward) = 0;
    // Sent: the status bar's hint panel shows the text.
    virtual void ShowStatusText(const std::string& text) = 0;
    // Posted: the restart after a restore.
    virtual void PostRestartForRestore() = 0;
    // Sent: a frame window shows that library book.
    virtual bool IsBookShown(TBookID id) = 0;
    // Sent: closes every tab that shows exactly that book (each frame closing as on any close),
    // so that its files can be replaced.
    virtual void CloseBookTabs(TBookID id) = 0;
    // Posted: offers the installation of listed books without a file.
    virtual void PostOfferMissingBooks() = 0;
    // Posted: asks about downloaded books waiting for installation.
    virtual void PostPromptDownloadedBooks() = 0;
    // Sent and posted: rescans the library with force, refreshes, and tells the other running
    // instances.
    virtual void RescanAndRefresh() = 0;
    virtual void PostRescanAndRefresh() = 0;
    // Posted: the community library tree is reloaded.
    virtual void PostReloadCommunityLibrary() = 0;
    // Posted: a frame window was just opened (ignored when it is gone or no longer on top).
    virtual void PostWindowOpened(TFrameWindow* window) = 0;
    // Sent: a topic search window for the topic.
    virtual void OpenTopicSearch(const std::string& topic) = 0;
    // Sent: appends every library book with a file shown in any tab, once per tab.
    virtual void CollectShownBooks(TLibraryBookList& list) = 0;
    // Sent: the book of every tab of every frame window whose identifier is valid (publisher 0
    // or more, book above 0), in window order (the top window first) and tab order, duplicates
    // kept; books the library does not hold included.
    virtual std::vector<TBookID> CollectOpenBooks() = 0;
    // Sent: another tab shows a library book of the asking frame's book type.
    virtual bool OtherTabShowsType(TContentFrame* frame) = 0;
    // Posted: the "Check for Updates" command.
    virtual void PostCheckForUpdates() = 0;
};

// The shell in use; raises EInternalException when none is set.
IShell& Shell();
bool HasShell();
// Sets the shell (nullptr clears it). The caller keeps ownership.
void SetShell(IShell* shell);

// Main-menu shortcut search -------------------------------------------------------------------

// A menu item: its shortcut (none when Key is 0) and its sub-items. Id is the caller's.
struct TMenuItemInfo {
    int32_t Id = -1;
    TKeyShift ShortCut;
    std::vector<TMenuItemInfo> Items;
};

// The Id of the first item whose shortcut equals the key, walking the top-level items in order
// and each item's tree depth first, the item before its children; -1 when none matches. Shift or
// Ctrl alone, and key 0, never match.
int32_t FindMenuShortcut(const std::vector<TMenuItemInfo>& menu, const TKeyShift& key);

}  // namespace orinthe
