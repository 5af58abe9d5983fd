// What the user can do from the main window, without a window: the one table of the main menu's
// commands (caption, hint, shortcut, place, hidden or dead), the main toolbar's button dispatch,
// and the models the main window turns into popup menus and texts (the default book of a
// category, the category buttons' hints, the desktop menu, the outcome of an update check, where
// Cut, Copy and Paste go). The Qt side (shell/MainWindow/MainMenus) builds actions from the table
// and runs each command through the command guard.
//
// Thread-safety: GUI thread only (the library manager is).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

class TLibraryManager;

enum class TMainMenu : uint8_t { mmFile, mmEdit, mmView, mmOptions, mmWindow, mmHelp, mmNone };

enum TCommandFlag : uint16_t {
    cfHidden = 1,  // not shown; still runs through its shortcut
    cfDead = 2,    // not shown and does nothing, also through its shortcut
    cfCheckable = 4,
    cfChecked = 8,     // checked at first
    cfCtrlShown = 16,  // shown only while Ctrl is held when the menu opens
    cfZoomGroup = 32,  // one of the exclusive text sizes
    cfKeyShown = 64,   // the menu shows the shortcut; the window binds the key itself
};

// One row of the menu table. A row whose Name is "-" is a separator; Submenu names the sub-menu
// the row belongs to (created at its first row). Shortcut is in Qt's portable text form.
struct TMainCommand {
    const char* Name;
    const char* Caption;
    const char* Hint;
    const char* Shortcut;
    TMainMenu Menu;
    const char* Submenu;
    uint16_t Flags;
};

inline constexpr const char* kSeparator = "-";

// Captions of the menus in menu order.
std::string_view MainMenuCaption(TMainMenu menu);
// The rows in menu order.
std::span<const TMainCommand> MainCommandTable();
// The row of the command named Name (without regard to case); null when none.
const TMainCommand* FindMainCommand(std::string_view name);
// The caption with "%s" replaced by the product name.
std::string CommandCaption(const TMainCommand& command);
std::string CommandHint(const TMainCommand& command);
// The first "%s" of Text replaced by the product name.
std::string WithProductName(std::string_view text);
// A sub-menu's caption: "%s on the Web" with the maker's name (Tolvane), any other "%s" with the
// program's.
std::string SubmenuCaption(std::string_view submenu);
// The status tip of a sub-menu; empty when it has none.
std::string SubmenuHint(std::string_view submenu);

// The page of a help context in the help folder: "index.html" for the contents (0), else the
// number followed by ".html".
std::string HelpPageName(int32_t contextId);

// Print and preview are enabled exactly when there is an active frame that can print.
inline constexpr uint32_t kCanPrintCapability = 2;
bool CanPrint(bool hasActiveFrame, uint32_t frameCapabilities);

// The main toolbar --------------------------------------------------------------------------

enum class TToolbarAction : uint8_t {
    taNone,          // a button the main toolbar does not dispatch
    taCommand,       // run the menu command Command
    taTopicSearch,   // the topic search with an empty topic
    taDesktopMenu,   // the desktop popup menu
    taCategoryBook,  // the default book of category Tag
};

struct TToolbarDispatch {
    TToolbarAction Action = TToolbarAction::taNone;
    std::string Command;
    int32_t Tag = -1;
};

// What a click on the main toolbar's button does; names compare without regard to case.
TToolbarDispatch DispatchMainToolbarButton(std::string_view buttonName, int32_t tag);

// Cut, Copy and Paste --------------------------------------------------------------------------

enum class TEditCommand : uint8_t { ecCut, ecCopy, ecPaste };
enum class TEditTarget : uint8_t {
    etFrame,          // the active content frame
    etBrowser,        // the document command of the focused browser view
    etFocusedWidget,  // the focused text box's own cut, copy or paste
    etNone,
};

struct TEditFocus {
    bool HasActiveFrame = false;
    bool FocusInActiveFrame = false;
    bool FocusIsBrowser = false;
    bool FocusIsEditor = false;  // a browser view named "Editor"
    bool FocusIsTextBox = false;
};

// The focus decides: the active frame gets the command only when the focus is inside it, so a
// paste into a filter box never lands in a document.
TEditTarget RouteEditCommand(TEditCommand command, const TEditFocus& focus);

// The default book of a category ----------------------------------------------------------------

struct TBookMenuEntry {
    std::string Caption;  // "&" doubled; empty for a separator
    TBookID Book;         // null for "Last Used Translation" and separators
    bool Checked = false;
    bool Separator = false;
    bool LastUsed = false;
};

inline constexpr const char* kLastUsedTranslation = "Last Used Translation";

// The entries of the drop-down of the category's button: for "Bibles" first "Last Used
// Translation" (checked without a default) and a separator; then every installed book of the
// category with a set listed once (its first volume, under the set's name), sorted, checked when
// it is the default or, for a default that is a set volume, a book of the same set.
std::vector<TBookMenuEntry> BuildSelectBookMenu(const TLibraryManager& library,
                                                const std::string& category, TBookID defaultBook);

inline constexpr const char* kNoBooksInCategory = "There are no books in this category.";
inline constexpr const char* kNoDefaultBook = "No default book chosen.";
inline constexpr const char* kClickToOpen = "Click to open ";
inline constexpr const char* kSelectDefaultHint = "(Click the down-arrow to select a default book)";
inline constexpr const char* kNoBookChosenMessage =
    "No book chosen for this category yet. Click the down-arrow next to the button you just "
    "clicked to select a default book.";

// The hint of an enabled or disabled category button. LastBible is asked for "Bibles" without a
// default.
std::string CategoryHintText(const TLibraryManager* library, const std::string& category,
                             bool enabled, bool hasArrow, TBookID defaultBook, TBookID lastBible);

// What a click on a category button opens: the default book, else for "Bibles" the last Bible;
// null (0,0) when there is nothing to open (the caller shows kNoBookChosenMessage unless the
// category is "Bibles").
TBookID CategoryBookToOpen(const std::string& category, TBookID defaultBook, TBookID lastBible);
bool IsBiblesCategory(std::string_view category);

// The desktop menu --------------------------------------------------------------------------------

struct TDesktopMenuEntry {
    std::string Name;
    bool Checked = false;
};

// The desktops sorted (without regard to case), the current one checked without regard to case.
std::vector<TDesktopMenuEntry> BuildDesktopMenu(std::vector<std::string> names,
                                                const std::string& currentName);

// Check for updates ----------------------------------------------------------------------------

// Result bits of the update check.
enum TUpdateResultBit : uint8_t {
    urUpdated = 1,
    urNews = 2,
    urCatalog = 4,
    urDeclined = 0x10,
    urIncomplete = 0x20,
    urNotChecked = 0x40,  // no check could run (no connection allowed or reached)
};

struct TUpdateOutcome {
    bool CloseProgram = false;
    bool ShowNews = false;
    bool ShowOffers = false;
    bool SayCurrent = false;
};

inline constexpr const char* kMostCurrentVersion = "You have the most current version of Orinthe.";

// "You have the most current version" only after a check that ran and was neither declined nor
// cut short.
TUpdateOutcome InterpretUpdateResult(uint8_t result, bool brandNewsChanged, bool offersOn);

}  // namespace orinthe
