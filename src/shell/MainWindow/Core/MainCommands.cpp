#include "shell/MainWindow/Core/MainCommands.h"

#include <algorithm>
#include <array>

#include "engine/Library/LibraryManagers.h"
#include "engine/Library/SetUtils.h"
#include "foundation/GlobalUtils.h"
#include "shell/Desktops/Core/Desktops.h"

namespace orinthe {

namespace {

constexpr const char* kProductName = "Orinthe";
constexpr const char* kMakerName = "Tolvane";
constexpr const char* kTextSize = "Text Si&ze";
constexpr const char* kOnTheWeb = "%s on the &Web";

using M = TMainMenu;

// clang-format off
constexpr TMainCommand kCommands[] = {
    {"PrintAction", "&Print", "Print the contents of the active window", "", M::mmFile, nullptr, 0},
    {"PreviewAction", "Print Pre&view...", "Display a print preview of the active window", "", M::mmFile, nullptr, 0},
    {kSeparator, "", "", "", M::mmFile, nullptr, 0},
    {"NewVerseListAction", "New Verse &List", "Create a new verse list", "", M::mmFile, nullptr, cfDead},
    {"OpenVerseListAction", "Open Verse L&ist...", "Open an existing verse list", "", M::mmFile, nullptr, cfDead},
    {"ParallelBibleAction", "P&arallel Bible...", "Open a parallel Bible window", "", M::mmFile, nullptr, cfDead},
    {kSeparator, "", "", "", M::mmFile, nullptr, 0},
    {"NewDocAction", "&New Document", "Create a new document", "Ctrl+N", M::mmFile, nullptr, 0},
    {"OpenDocAction", "&Open Document...", "Open an existing document", "Ctrl+O", M::mmFile, nullptr, 0},
    {kSeparator, "", "", "", M::mmFile, nullptr, 0},
    {"CreateDesktopAction", "&Create Desktop...", "Create a new desktop", "", M::mmFile, nullptr, 0},
    {"ManageDesktopsAction", "&Manage Desktops...", "Manage your existing desktops", "", M::mmFile, nullptr, 0},
    {"SaveWindowPosAction", "&Save Window Positions", "Save the current positions of open windows", "", M::mmFile, nullptr, cfHidden},
    {kSeparator, "", "", "", M::mmFile, nullptr, 0},
    {"CloseAllAction", "Clos&e All", "Close all open windows", "Ctrl+Q", M::mmFile, nullptr, cfDead},
    {kSeparator, "", "", "", M::mmFile, nullptr, 0},
    {"ExitAction", "E&xit", "Exit this program", "Alt+X", M::mmFile, nullptr, 0},
    {"GoShortcut", "go", "", "Ctrl+G", M::mmFile, nullptr, cfHidden},
    {"CloseShortcut", "close", "", "Ctrl+F4", M::mmFile, nullptr, cfHidden},

    {"CutAction", "C&ut", "Remove the selected text and place it on the clipboard", "Ctrl+X", M::mmEdit, nullptr, 0},
    {"CopyAction", "&Copy", "Place a copy of the selected text onto the clipboard", "Ctrl+C", M::mmEdit, nullptr, 0},
    {"CopyPassageAction", "Copy p&assage", "Copy the selected Bible passage, with formatting", "Ctrl+Shift+C", M::mmEdit, nullptr, cfDead},
    {"PasteAction", "&Paste", "Paste the contents of the clipboard into the active document", "Ctrl+V", M::mmEdit, nullptr, 0},
    {"CopyToWordAction", "Copy/paste to &word processor", "Copy the selection and paste into an external word processor", "Ctrl+W", M::mmEdit, nullptr, cfDead},

    {"ViewLibraryAction", "&Library", "Show/hide the library window", "Ctrl+L", M::mmView, nullptr, cfCheckable},
    {"ViewToolbarAction", "&Toolbar", "Show/hide the toolbar", "", M::mmView, nullptr, cfCheckable | cfChecked},
    {"ViewWindowBarAction", "&Window Bar", "Show/hide the window bar", "", M::mmView, nullptr, cfCheckable | cfChecked},
    {"ShowDawnpageAction", "&Dawnpage Screen", "Show the opening program screen", "", M::mmView, nullptr, 0},
    {kSeparator, "", "", "", M::mmView, nullptr, 0},
    {"UnlockBooksAction", "&Add-on Books...", "Browse the catalog of available add-on books.", "", M::mmView, nullptr, 0},
    {"SpecialOffersAction", "S&pecial Offers...", "View the list of current Special Offers.", "", M::mmView, nullptr, 0},
    {kSeparator, "", "", "", M::mmView, nullptr, 0},
    {"SearchAction", "&Search...", "Search the library", "Ctrl+F", M::mmView, nullptr, 0},
    {"ResultsAction", "Search &Results", "Show the results from your last search", "Ctrl+R", M::mmView, nullptr, 0},
    {"SearchTopicsAction", "Search T&opics...", "Search for a topic of interest", "Ctrl+T", M::mmView, nullptr, cfHidden},
    {kSeparator, "", "", "", M::mmView, nullptr, 0},
    {"ViewBookmarksAction", "&Bookmarks...", "View and edit your bookmarks", "", M::mmView, nullptr, 0},
    {"Zoom0Action", "&Smallest", "", "", M::mmView, kTextSize, cfCheckable | cfZoomGroup},
    {"Zoom1Action", "S&mall", "", "", M::mmView, kTextSize, cfCheckable | cfZoomGroup},
    {"Zoom2Action", "M&edium", "", "", M::mmView, kTextSize, cfCheckable | cfZoomGroup | cfChecked},
    {"Zoom3Action", "&Large", "", "", M::mmView, kTextSize, cfCheckable | cfZoomGroup},
    {"Zoom4Action", "La&rgest", "", "", M::mmView, kTextSize, cfCheckable | cfZoomGroup},
    {kSeparator, "", "", "", M::mmView, nullptr, 0},
    {"GoBackAction", "&Go Back", "Go backward in navigation history", "", M::mmView, nullptr, 0},
    {"GoForwardAction", "Go &Forward", "Go forward in navigation history", "", M::mmView, nullptr, 0},

    {"PreferencesAction", "&Program Settings...", "Set your personal program preferences", "", M::mmOptions, nullptr, 0},
    {"DesktopSettingsAction", "&Desktop Settings...", "Edit the settings for your current desktop.", "", M::mmOptions, nullptr, 0},
    {"SpellSettingsAction", "&Spelling Settings...", "Configure spell check options", "", M::mmOptions, nullptr, 0},
    {kSeparator, "", "", "", M::mmOptions, nullptr, 0},
    {"BackupAction", "&Backup...", "Backup your program data files", "", M::mmOptions, nullptr, 0},
    {"RestoreAction", "&Restore...", "Restore previously backed up data", "", M::mmOptions, nullptr, 0},
    {kSeparator, "", "", "", M::mmOptions, nullptr, 0},
    {"LibraryWizardAction", "&Library Optimization Wizard...", "Run the Library Optimization Wizard to remove unused library books.", "", M::mmOptions, nullptr, cfHidden},
    {"DownloadsAction", "Res&ume Downloads", "", "", M::mmOptions, nullptr, 0},

    {"ArrangeAction", "&Arrange Now", "Arrange all open windows", "F4", M::mmWindow, nullptr, 0},
    {kSeparator, "", "", "", M::mmWindow, nullptr, 0},
    {"AutoArrangeAction", "A&uto-arrange", "Turn on/off the auto-arrangement of windows", "", M::mmWindow, nullptr, cfCheckable},
    {"LinkAction", "&New Windows Open as Linked", "New scripture-based windows will be linked together", "", M::mmWindow, nullptr, cfCheckable | cfChecked},

    {"HelpAction", "%s &Help", "Open the %s help file", "F1", M::mmHelp, nullptr, cfKeyShown},
    {"VideoHelpAction", "&Video Tutorials...", "Watch video tutorials, designed to make you an expert user quickly", "", M::mmHelp, nullptr, 0},
    {kSeparator, "", "", "", M::mmHelp, nullptr, 0},
    {"CheckUpdateAction", "Check for &Updates", "Check for program updates over the internet", "", M::mmHelp, nullptr, 0},
    {"MainSiteHelpAction", "&Main Web Site", "Visit our web site", "", M::mmHelp, kOnTheWeb, 0},
    {"FAQHelpAction", "&Frequently Asked Questions", "", "", M::mmHelp, kOnTheWeb, cfDead},
    {"TechHelpAction", "&Technical Support", "View the Tech Support page at our web site", "", M::mmHelp, kOnTheWeb, 0},
    {kSeparator, "", "", "", M::mmHelp, nullptr, 0},
    {"StudyHelpAction", "How to &Study the Bible", "Get help on study techniques", "", M::mmHelp, nullptr, 0},
    {"BuildHelpAction", "How to Build a &Library", "Learn how to expand your library", "", M::mmHelp, nullptr, 0},
    {kSeparator, "", "", "", M::mmHelp, nullptr, 0},
    {"AboutAction", "&About...", "Show program and version information", "", M::mmHelp, nullptr, 0},
    {kSeparator, "", "", "", M::mmHelp, nullptr, cfCtrlShown},
    {"DiagnosticsAction", "Run &Diagnostics...", "", "", M::mmHelp, nullptr, cfCtrlShown},
    {"ViewLogAction", "View Application L&og...", "", "", M::mmHelp, nullptr, cfCtrlShown},
};
// clang-format on

}  // namespace

std::string_view MainMenuCaption(TMainMenu menu) {
    switch (menu) {
        case M::mmFile:
            return "&File";
        case M::mmEdit:
            return "&Edit";
        case M::mmView:
            return "&View";
        case M::mmOptions:
            return "&Options";
        case M::mmWindow:
            return "&Window";
        case M::mmHelp:
            return "&Help";
        case M::mmNone:
            break;
    }
    return {};
}

std::span<const TMainCommand> MainCommandTable() {
    return kCommands;
}

const TMainCommand* FindMainCommand(std::string_view name) {
    for (const TMainCommand& c : kCommands)
        if (name != kSeparator && SameTextNoCase(c.Name, name)) return &c;
    return nullptr;
}

std::string WithProductName(std::string_view text) {
    return FormatText(text, kProductName);
}

std::string SubmenuCaption(std::string_view submenu) {
    // The web sub-menu names the maker, the others the program.
    return FormatText(submenu, submenu == kOnTheWeb ? kMakerName : kProductName);
}

std::string SubmenuHint(std::string_view submenu) {
    return submenu == kTextSize ? "Adjust the default text size" : "";
}

std::string CommandCaption(const TMainCommand& command) {
    return WithProductName(command.Caption);
}

std::string CommandHint(const TMainCommand& command) {
    return WithProductName(command.Hint);
}

std::string HelpPageName(int32_t contextId) {
    return contextId <= 0 ? std::string("index.html") : std::to_string(contextId) + ".html";
}

bool CanPrint(bool hasActiveFrame, uint32_t frameCapabilities) {
    return hasActiveFrame && (frameCapabilities & kCanPrintCapability) != 0;
}

TToolbarDispatch DispatchMainToolbarButton(std::string_view buttonName, int32_t tag) {
    static constexpr std::array<std::pair<const char*, const char*>, 9> kButtons{{
        {"LibraryBtn", "ViewLibraryAction"},
        {"SearchBtn", "SearchAction"},
        {"ResultsBtn", "ResultsAction"},
        {"EditorBtn", "NewDocAction"},
        {"BookmarksBtn", "ViewBookmarksAction"},
        {"BackBtn", "GoBackAction"},
        {"ForwardBtn", "GoForwardAction"},
        {"ArrangeBtn", "ArrangeAction"},
        {"HomeBtn", "ShowDawnpageAction"},
    }};
    for (const auto& [button, command] : kButtons)
        if (SameTextNoCase(buttonName, button)) return {TToolbarAction::taCommand, command, tag};
    if (SameTextNoCase(buttonName, "TopicSrchBtn")) return {TToolbarAction::taTopicSearch, {}, tag};
    if (SameTextNoCase(buttonName, "DesktopsBtn")) return {TToolbarAction::taDesktopMenu, {}, tag};
    if (tag >= 0) return {TToolbarAction::taCategoryBook, {}, tag};
    return {};
}

TEditTarget RouteEditCommand(TEditCommand command, const TEditFocus& focus) {
    if (focus.FocusIsTextBox) return TEditTarget::etFocusedWidget;
    if (focus.HasActiveFrame && focus.FocusInActiveFrame && command != TEditCommand::ecCut)
        return TEditTarget::etFrame;
    if (focus.FocusIsBrowser && (focus.FocusIsEditor || command == TEditCommand::ecCopy))
        return TEditTarget::etBrowser;
    return TEditTarget::etNone;
}

bool IsBiblesCategory(std::string_view category) {
    return SameTextNoCase(category, kBiblesCategory);
}

std::vector<TBookMenuEntry> BuildSelectBookMenu(const TLibraryManager& library,
                                                const std::string& category, TBookID defaultBook) {
    std::vector<TBookMenuEntry> entries;
    if (IsBiblesCategory(category)) {
        entries.push_back({kLastUsedTranslation, {}, defaultBook == TBookID{}, false, true});
        entries.push_back({{}, {}, false, true, false});
    }
    TLibraryBookList books;
    library.GetBooksInCategory(category, books);
    library.CollapseSetVolumes(books);
    TBookNameList names;
    FillBookNameList(library, books, names);
    const bool defaultIsVolume = library.IndexOfSetOfBook(defaultBook) >= 0;
    for (const auto& [name, book] : names) {
        if (!book || book->FileName.empty()) continue;
        const TBookID id = book->GetBookID();
        const bool checked =
            defaultIsVolume ? library.InSameSet(defaultBook, id) : id == defaultBook;
        entries.push_back({DoubleAmpersands(name), id, checked, false, false});
    }
    return entries;
}

std::string CategoryHintText(const TLibraryManager* library, const std::string& category,
                             bool enabled, bool hasArrow, TBookID defaultBook, TBookID lastBible) {
    if (!enabled) return kNoBooksInCategory;
    std::string hint = kNoDefaultBook;
    TBookID named = defaultBook;
    if (named == TBookID{} && IsBiblesCategory(category)) named = lastBible;
    if (library && named != TBookID{})
        if (TLibraryBookPtr book = library->Books().FindByID(named))
            hint = kClickToOpen + library->GetBookTitle(*book, true);
    if (hasArrow) hint += std::string("\n") + kSelectDefaultHint;
    return hint;
}

TBookID CategoryBookToOpen(const std::string& category, TBookID defaultBook, TBookID lastBible) {
    if (defaultBook != TBookID{}) return defaultBook;
    return IsBiblesCategory(category) ? lastBible : TBookID{};
}

std::vector<TDesktopMenuEntry> BuildDesktopMenu(std::vector<std::string> names,
                                                const std::string& currentName) {
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return CompareTextNoCase(a, b) < 0;
    });
    std::vector<TDesktopMenuEntry> entries;
    entries.reserve(names.size());
    for (std::string& name : names) {
        const bool current = SameTextNoCase(name, currentName);
        entries.push_back({std::move(name), current});
    }
    return entries;
}

TUpdateOutcome InterpretUpdateResult(uint8_t result, bool brandNewsChanged, bool offersOn) {
    TUpdateOutcome outcome;
    if (result & urUpdated) {
        outcome.CloseProgram = true;
        return outcome;
    }
    outcome.ShowNews = (result & urNews) && brandNewsChanged;
    outcome.ShowOffers = (result & urCatalog) && offersOn;
    outcome.SayCurrent = (result & (urDeclined | urIncomplete | urNotChecked)) == 0;
    return outcome;
}

}  // namespace orinthe
