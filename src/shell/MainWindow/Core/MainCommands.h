// What the user can do from the main window, without a window: the one table of the main menu's
// commands (caption, hint, shortcut, place, hidden or dead), the main toolbar's button dispatch,
// and the models the main window turns into popup menus and texts (the default book of a
// category, the category buttons' hints, the desktop menu, the outcome of an update check, where
// Cut, Copy and Paste go). The Qt side (shell/MainWindow/MainMenus) builds actions from the table
// and runs each command through the command guard. Code names a command by a TCommandId, which
// the compiler checks against the table's names.
//
// Thread-safety: GUI thread only (the library manager is).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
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
// The sub-menus of the table.
inline constexpr const char* kTextSizeSubmenu = "Text Si&ze";
inline constexpr const char* kOnTheWebSubmenu = "%s on the &Web";

// The one table of the main menu's commands, in menu order.
// clang-format off
inline constexpr TMainCommand kMainCommands[] = {
    {"PrintAction", "&Print", "Print the contents of the active window", "", TMainMenu::mmFile, nullptr, 0},
    {"PreviewAction", "Print Pre&view...", "Display a print preview of the active window", "", TMainMenu::mmFile, nullptr, 0},
    {kSeparator, "", "", "", TMainMenu::mmFile, nullptr, 0},
    {"NewVerseListAction", "New Verse &List", "Create a new verse list", "", TMainMenu::mmFile, nullptr, cfDead},
    {"OpenVerseListAction", "Open Verse L&ist...", "Open an existing verse list", "", TMainMenu::mmFile, nullptr, cfDead},
    {"ParallelBibleAction", "P&arallel Bible...", "Open a parallel Bible window", "", TMainMenu::mmFile, nullptr, cfDead},
    {kSeparator, "", "", "", TMainMenu::mmFile, nullptr, 0},
    {"NewDocAction", "&New Document", "Create a new document", "Ctrl+N", TMainMenu::mmFile, nullptr, 0},
    {"OpenDocAction", "&Open Document...", "Open an existing document", "Ctrl+O", TMainMenu::mmFile, nullptr, 0},
    {kSeparator, "", "", "", TMainMenu::mmFile, nullptr, 0},
    {"CreateDesktopAction", "&Create Desktop...", "Create a new desktop", "", TMainMenu::mmFile, nullptr, 0},
    {"ManageDesktopsAction", "&Manage Desktops...", "Manage your existing desktops", "", TMainMenu::mmFile, nullptr, 0},
    {"SaveWindowPosAction", "&Save Window Positions", "Save the current positions of open windows", "", TMainMenu::mmFile, nullptr, cfHidden},
    {kSeparator, "", "", "", TMainMenu::mmFile, nullptr, 0},
    {"CloseAllAction", "Clos&e All", "Close all open windows", "Ctrl+Q", TMainMenu::mmFile, nullptr, cfDead},
    {kSeparator, "", "", "", TMainMenu::mmFile, nullptr, 0},
    {"ExitAction", "E&xit", "Exit this program", "Alt+X", TMainMenu::mmFile, nullptr, 0},
    {"GoShortcut", "go", "", "Ctrl+G", TMainMenu::mmFile, nullptr, cfHidden},
    {"CloseShortcut", "close", "", "Ctrl+F4", TMainMenu::mmFile, nullptr, cfHidden},

    {"CutAction", "C&ut", "Remove the selected text and place it on the clipboard", "Ctrl+X", TMainMenu::mmEdit, nullptr, 0},
    {"CopyAction", "&Copy", "Place a copy of the selected text onto the clipboard", "Ctrl+C", TMainMenu::mmEdit, nullptr, 0},
    {"CopyPassageAction", "Copy p&assage", "Copy the selected Bible passage, with formatting", "Ctrl+Shift+C", TMainMenu::mmEdit, nullptr, cfDead},
    {"PasteAction", "&Paste", "Paste the contents of the clipboard into the active document", "Ctrl+V", TMainMenu::mmEdit, nullptr, 0},
    {"CopyToWordAction", "Copy/paste to &word processor", "Copy the selection and paste into an external word processor", "Ctrl+W", TMainMenu::mmEdit, nullptr, cfDead},

    {"ViewLibraryAction", "&Library", "Show/hide the library window", "Ctrl+L", TMainMenu::mmView, nullptr, cfCheckable},
    {"ViewToolbarAction", "&Toolbar", "Show/hide the toolbar", "", TMainMenu::mmView, nullptr, cfCheckable | cfChecked},
    {"ViewWindowBarAction", "&Window Bar", "Show/hide the window bar", "", TMainMenu::mmView, nullptr, cfCheckable | cfChecked},
    {"ShowDawnpageAction", "&Dawnpage Screen", "Show the opening program screen", "", TMainMenu::mmView, nullptr, 0},
    {kSeparator, "", "", "", TMainMenu::mmView, nullptr, 0},
    {"UnlockBooksAction", "&Add-on Books...", "Browse the catalog of available add-on books.", "", TMainMenu::mmView, nullptr, 0},
    {"SpecialOffersAction", "S&pecial Offers...", "View the list of current Special Offers.", "", TMainMenu::mmView, nullptr, 0},
    {kSeparator, "", "", "", TMainMenu::mmView, nullptr, 0},
    {"SearchAction", "&Search...", "Search the library", "Ctrl+F", TMainMenu::mmView, nullptr, 0},
    {"ResultsAction", "Search &Results", "Show the results from your last search", "Ctrl+R", TMainMenu::mmView, nullptr, 0},
    {"SearchTopicsAction", "Search T&opics...", "Search for a topic of interest", "Ctrl+T", TMainMenu::mmView, nullptr, cfHidden},
    {kSeparator, "", "", "", TMainMenu::mmView, nullptr, 0},
    {"ViewBookmarksAction", "&Bookmarks...", "View and edit your bookmarks", "", TMainMenu::mmView, nullptr, 0},
    {"Zoom0Action", "&Smallest", "", "", TMainMenu::mmView, kTextSizeSubmenu, cfCheckable | cfZoomGroup},
    {"Zoom1Action", "S&mall", "", "", TMainMenu::mmView, kTextSizeSubmenu, cfCheckable | cfZoomGroup},
    {"Zoom2Action", "M&edium", "", "", TMainMenu::mmView, kTextSizeSubmenu, cfCheckable | cfZoomGroup | cfChecked},
    {"Zoom3Action", "&Large", "", "", TMainMenu::mmView, kTextSizeSubmenu, cfCheckable | cfZoomGroup},
    {"Zoom4Action", "La&rgest", "", "", TMainMenu::mmView, kTextSizeSubmenu, cfCheckable | cfZoomGroup},
    {kSeparator, "", "", "", TMainMenu::mmView, nullptr, 0},
    {"GoBackAction", "&Go Back", "Go backward in navigation history", "", TMainMenu::mmView, nullptr, 0},
    {"GoForwardAction", "Go &Forward", "Go forward in navigation history", "", TMainMenu::mmView, nullptr, 0},

    {"PreferencesAction", "&Program Settings...", "Set your personal program preferences", "", TMainMenu::mmOptions, nullptr, 0},
    {"DesktopSettingsAction", "&Desktop Settings...", "Edit the settings for your current desktop.", "", TMainMenu::mmOptions, nullptr, 0},
    {"SpellSettingsAction", "&Spelling Settings...", "Configure spell check options", "", TMainMenu::mmOptions, nullptr, 0},
    {kSeparator, "", "", "", TMainMenu::mmOptions, nullptr, 0},
    {"BackupAction", "&Backup...", "Backup your program data files", "", TMainMenu::mmOptions, nullptr, 0},
    {"RestoreAction", "&Restore...", "Restore previously backed up data", "", TMainMenu::mmOptions, nullptr, 0},
    {kSeparator, "", "", "", TMainMenu::mmOptions, nullptr, 0},
    {"LibraryWizardAction", "&Library Optimization Wizard...", "Run the Library Optimization Wizard to remove unused library books.", "", TMainMenu::mmOptions, nullptr, cfHidden},
    {"DownloadsAction", "Res&ume Downloads", "", "", TMainMenu::mmOptions, nullptr, 0},

    {"ArrangeAction", "&Arrange Now", "Arrange all open windows", "F4", TMainMenu::mmWindow, nullptr, 0},
    {kSeparator, "", "", "", TMainMenu::mmWindow, nullptr, 0},
    {"AutoArrangeAction", "A&uto-arrange", "Turn on/off the auto-arrangement of windows", "", TMainMenu::mmWindow, nullptr, cfCheckable},
    {"LinkAction", "&New Windows Open as Linked", "New scripture-based windows will be linked together", "", TMainMenu::mmWindow, nullptr, cfCheckable | cfChecked},

    {"HelpAction", "%s &Help", "Open the %s help file", "F1", TMainMenu::mmHelp, nullptr, cfKeyShown},
    {"VideoHelpAction", "&Video Tutorials...", "Watch video tutorials, designed to make you an expert user quickly", "", TMainMenu::mmHelp, nullptr, 0},
    {kSeparator, "", "", "", TMainMenu::mmHelp, nullptr, 0},
    {"CheckUpdateAction", "Check for &Updates", "Check for program updates over the internet", "", TMainMenu::mmHelp, nullptr, 0},
    {"MainSiteHelpAction", "&Main Web Site", "Visit our web site", "", TMainMenu::mmHelp, kOnTheWebSubmenu, 0},
    {"FAQHelpAction", "&Frequently Asked Questions", "", "", TMainMenu::mmHelp, kOnTheWebSubmenu, cfDead},
    {"TechHelpAction", "&Technical Support", "View the Tech Support page at our web site", "", TMainMenu::mmHelp, kOnTheWebSubmenu, 0},
    {kSeparator, "", "", "", TMainMenu::mmHelp, nullptr, 0},
    {"StudyHelpAction", "How to &Study the Bible", "Get help on study techniques", "", TMainMenu::mmHelp, nullptr, 0},
    {"BuildHelpAction", "How to Build a &Library", "Learn how to expand your library", "", TMainMenu::mmHelp, nullptr, 0},
    {kSeparator, "", "", "", TMainMenu::mmHelp, nullptr, 0},
    {"AboutAction", "&About...", "Show program and version information", "", TMainMenu::mmHelp, nullptr, 0},
    {kSeparator, "", "", "", TMainMenu::mmHelp, nullptr, cfCtrlShown},
    {"DiagnosticsAction", "Run &Diagnostics...", "", "", TMainMenu::mmHelp, nullptr, cfCtrlShown},
    {"ViewLogAction", "View Application L&og...", "", "", TMainMenu::mmHelp, nullptr, cfCtrlShown},
};
// clang-format on

// Named in the error a misspelt command name gives.
inline void NoCommandOfThatNameInTheMainMenuTable() {}

// A command of the table, named as the table spells it: TCommandId("SearchAction"). A name that
// is no command of the table does not compile. A name read at run time goes through
// FindCommandId.
class TCommandId {
  public:
    // Implicit, so that a command is named by its table name where an id is asked for.
    consteval TCommandId(const char* name) : FRow(RowOf(name)) {}

    // The command's row in the table.
    constexpr size_t Row() const { return FRow; }
    constexpr const TMainCommand& Command() const { return kMainCommands[FRow]; }
    constexpr const char* Name() const { return Command().Name; }
    friend constexpr bool operator==(TCommandId, TCommandId) = default;

  private:
    friend std::optional<TCommandId> FindCommandId(std::string_view name);
    struct TRow {
        size_t Row;
    };
    constexpr explicit TCommandId(TRow row) : FRow(row.Row) {}

    static consteval size_t RowOf(std::string_view name) {
        for (size_t row = 0; row < std::size(kMainCommands); ++row)
            if (name != kSeparator && name == kMainCommands[row].Name) return row;
        NoCommandOfThatNameInTheMainMenuTable();
        return 0;
    }

    size_t FRow;
};

// The text sizes' commands, smallest first.
inline constexpr TCommandId kZoomCommands[] = {"Zoom0Action", "Zoom1Action", "Zoom2Action",
                                               "Zoom3Action", "Zoom4Action"};

// Captions of the menus in menu order.
std::string_view MainMenuCaption(TMainMenu menu);
// The rows in menu order.
std::span<const TMainCommand> MainCommandTable();
// The command named Name (without regard to case); none when the table has no such command.
std::optional<TCommandId> FindCommandId(std::string_view name);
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
    std::optional<TCommandId> Command;  // with taCommand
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
