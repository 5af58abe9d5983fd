/*
 * Keeps the one shell pointer that the program's parts reach through Shell, turns message values
 * into names for logs, and searches a menu tree for a key. SetShell stores the pointer, HasShell
 * tests it and Shell dereferences it, so code that may run before the shell is set or after it is
 * cleared asks HasShell first. The name lookup and the menu search use none of that state and work
 * without a shell.
 */
#include "shell/MainWindow/Core/ShellMessages.h"

#include <cstdio>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

namespace {

IShell* gShell = nullptr;

struct TMessageName {
    TShellMessage Message;
    const char* Name;
};

// Rows are matched by value, so their order is free. A message added to the enumeration without a
// row here is logged as its number.
constexpr TMessageName kMessageNames[] = {
    {TShellMessage::smStartupStage1, "smStartupStage1"},
    {TShellMessage::smStartupStage2, "smStartupStage2"},
    {TShellMessage::smStartupChecks, "smStartupChecks"},
    {TShellMessage::smSearchProgressStart, "smSearchProgressStart"},
    {TShellMessage::smSearchProgressStep, "smSearchProgressStep"},
    {TShellMessage::smSearchProgressEnd, "smSearchProgressEnd"},
    {TShellMessage::smLoadDesktop, "smLoadDesktop"},
    {TShellMessage::smDesktopSettingsChanged, "smDesktopSettingsChanged"},
    {TShellMessage::smMenuShortcut, "smMenuShortcut"},
    {TShellMessage::smShowSearchResults, "smShowSearchResults"},
    {TShellMessage::smSearch, "smSearch"},
    {TShellMessage::smConnectionSettings, "smConnectionSettings"},
    {TShellMessage::smBackForward, "smBackForward"},
    {TShellMessage::smStatusText, "smStatusText"},
    {TShellMessage::smRestartForRestore, "smRestartForRestore"},
    {TShellMessage::smIsBookShown, "smIsBookShown"},
    {TShellMessage::smCloseBookTabs, "smCloseBookTabs"},
    {TShellMessage::smOfferMissingBooks, "smOfferMissingBooks"},
    {TShellMessage::smPromptDownloadedBooks, "smPromptDownloadedBooks"},
    {TShellMessage::smRescanLibrary, "smRescanLibrary"},
    {TShellMessage::smReloadCommunityLibrary, "smReloadCommunityLibrary"},
    {TShellMessage::smWindowOpened, "smWindowOpened"},
    {TShellMessage::smOpenTopicSearch, "smOpenTopicSearch"},
    {TShellMessage::smCollectShownBooks, "smCollectShownBooks"},
    {TShellMessage::smOtherTabShowsType, "smOtherTabShowsType"},
    {TShellMessage::smCheckForUpdates, "smCheckForUpdates"},
};

// Looks at the key code alone: Ctrl pressed while Shift is held still counts as a bare shift key.
bool IsShiftKeyAlone(int32_t key) {
    return key == kKeyShift || key == kKeyControl;
}

int32_t FindInItems(const std::vector<TMenuItemInfo>& items, const TKeyShift& key) {
    for (const auto& item : items) {
        // Key and shift bits must both be equal: Ctrl alone (4) does not match an item with
        // Ctrl+Shift (5). An item with Key 0 is passed over, but its sub-items are still searched.
        if (item.ShortCut.Key != 0 && item.ShortCut == key) return item.Id;
        const int32_t found = FindInItems(item.Items, key);
        // Ids have to be 0 or more. A nested match with the default Id -1 reads as no match, and
        // the walk goes on with the next sibling.
        if (found >= 0) return found;
    }
    return -1;
}

}  // namespace

std::string ShellMessageName(TShellMessage message) {
    for (const auto& entry : kMessageNames)
        if (entry.Message == message) return entry.Name;
    // The value has 16 bits, so the text is at most "sm$FFFF" and fits with its terminator. 26,
    // the first value after the last message, gives "sm$1A".
    char text[16];
    std::snprintf(text, sizeof text, "sm$%X", static_cast<unsigned>(message));
    return text;
}

IShell& Shell() {
    if (!gShell) throw EInternalException("ShellMessages: no shell");
    return *gShell;
}

bool HasShell() {
    return gShell != nullptr;
}

void SetShell(IShell* shell) {
    gShell = shell;
}

int32_t FindMenuShortcut(const std::vector<TMenuItemInfo>& menu, const TKeyShift& key) {
    if (key.Key == 0 || IsShiftKeyAlone(key.Key)) return -1;
    return FindInItems(menu, key);
}

}  // namespace orinthe
