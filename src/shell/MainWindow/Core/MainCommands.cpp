/*
 * Keeps the rules of the main window's menus, toolbar and edit commands apart from its widgets.
 * Commands are found by name in one table, and their captions and hints get the product name
 * filled in when asked for. Toolbar and edit requests come in as names, tags and focus flags and
 * leave as a decision for the caller to carry out. The hint and the opening of a category share a
 * fallback: without a default book, the last Bible stands in, but only in the Bibles category.
 */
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

}  // namespace

// The "&" marks the letter that opens the menu from the keyboard. mmNone gives an empty caption.
std::string_view MainMenuCaption(TMainMenu menu) {
    switch (menu) {
        case TMainMenu::mmFile:
            return "&File";
        case TMainMenu::mmEdit:
            return "&Edit";
        case TMainMenu::mmView:
            return "&View";
        case TMainMenu::mmOptions:
            return "&Options";
        case TMainMenu::mmWindow:
            return "&Window";
        case TMainMenu::mmHelp:
            return "&Help";
        case TMainMenu::mmNone:
            break;
    }
    return {};
}

std::span<const TMainCommand> MainCommandTable() {
    return kMainCommands;
}

std::optional<TCommandId> FindCommandId(std::string_view name) {
    // Refused before the search, so that a separator row is never taken for a command.
    if (name == kSeparator) return std::nullopt;
    for (size_t row = 0; row < std::size(kMainCommands); ++row)
        if (SameTextNoCase(kMainCommands[row].Name, name)) return TCommandId(TCommandId::TRow{row});
    return std::nullopt;
}

const TMainCommand* FindMainCommand(std::string_view name) {
    const std::optional<TCommandId> id = FindCommandId(name);
    return id ? &id->Command() : nullptr;
}

std::string WithProductName(std::string_view text) {
    return FormatText(text, kProductName);
}

std::string SubmenuCaption(std::string_view submenu) {
    // The web sub-menu names the maker, the others the program.
    return FormatText(submenu, submenu == kOnTheWebSubmenu ? kMakerName : kProductName);
}

std::string SubmenuHint(std::string_view submenu) {
    return submenu == kTextSizeSubmenu ? "Adjust the default text size" : "";
}

std::string CommandCaption(const TMainCommand& command) {
    return WithProductName(command.Caption);
}

std::string CommandHint(const TMainCommand& command) {
    return WithProductName(command.Hint);
}

// Context 120 gives "120.html"; zero and negative numbers lead to the index page.
std::string HelpPageName(int32_t contextId) {
    return contextId <= 0 ? std::string("index.html") : std::to_string(contextId) + ".html";
}

bool CanPrint(bool hasActiveFrame, uint32_t frameCapabilities) {
    return hasActiveFrame && (frameCapabilities & kCanPrintCapability) != 0;
}

// Names are tried before the tag, so a button known by name never opens a category even with a tag
// of 0 or more. An unknown name with tag 3 gives taCategoryBook with 3; with a negative tag it
// gives a default-made result.
TToolbarDispatch DispatchMainToolbarButton(std::string_view buttonName, int32_t tag) {
    struct TButtonCommand {
        const char* Button;
        TCommandId Command;
    };
    // A constexpr table, so the command names become TCommandId values while compiling. The size
    // is written out: a further row needs the 9 raised.
    static constexpr std::array<TButtonCommand, 9> kButtons{{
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

// The order of the tests is the rule: a text box with the focus wins over the frame and the
// browser. Cut is not sent to the frame and falls through to the browser test, which takes it only
// in an editor. In a browser that is no editor, outside the active frame, Copy gives etBrowser and
// Cut etNone.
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
    // Bibles get two entries ahead of the books: the last-used choice, checked while no default is
    // set, and one without text.
    if (IsBiblesCategory(category)) {
        entries.push_back({kLastUsedTranslation, {}, defaultBook == TBookID{}, false, true});
        entries.push_back({{}, {}, false, true, false});
    }
    TLibraryBookList books;
    library.GetBooksInCategory(category, books);
    library.CollapseSetVolumes(books);
    TBookNameList names;
    FillBookNameList(library, books, names);
    // The default may be a volume of a set whose entry carries another volume's id, so for such a
    // default any book of the same set is checked; otherwise the ids must be equal.
    const bool defaultIsVolume = library.IndexOfSetOfBook(defaultBook) >= 0;
    for (const auto& [name, book] : names) {
        // Names without a book, and books without a file, are left out.
        if (!book || book->FileName.empty()) continue;
        const TBookID id = book->GetBookID();
        const bool checked =
            defaultIsVolume ? library.InSameSet(defaultBook, id) : id == defaultBook;
        // A single "&" in a menu text would be taken as the mnemonic mark, so "Law & Life" goes in
        // as "Law && Life".
        entries.push_back({DoubleAmpersands(name), id, checked, false, false});
    }
    return entries;
}

// A disabled category returns first, without the arrow's line. The text for no default book stays
// when there is no library or the id is not found in it, and the arrow's line is still added then.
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

// An empty id as the result means there is no book to open.
TBookID CategoryBookToOpen(const std::string& category, TBookID defaultBook, TBookID lastBible) {
    if (defaultBook != TBookID{}) return defaultBook;
    return IsBiblesCategory(category) ? lastBible : TBookID{};
}

std::vector<TDesktopMenuEntry> BuildDesktopMenu(std::vector<std::string> names,
                                                const std::string& currentName) {
    // The list came by value, so it can be sorted and emptied here without touching the caller's.
    // Names that differ only in case keep their given order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return CompareTextNoCase(a, b) < 0;
    });
    std::vector<TDesktopMenuEntry> entries;
    entries.reserve(names.size());
    for (std::string& name : names) {
        // Compared before the move in the next statement, which takes the text out of name.
        const bool current = SameTextNoCase(name, currentName);
        entries.push_back({std::move(name), current});
    }
    return entries;
}

TUpdateOutcome InterpretUpdateResult(uint8_t result, bool brandNewsChanged, bool offersOn) {
    TUpdateOutcome outcome;
    // An update that was installed overrides the other bits: the program is to close, so nothing
    // else is set.
    if (result & urUpdated) {
        outcome.CloseProgram = true;
        return outcome;
    }
    outcome.ShowNews = (result & urNews) && brandNewsChanged;
    outcome.ShowOffers = (result & urCatalog) && offersOn;
    // Any one of the three bits prevents it: urNews with urIncomplete can show news but does not
    // say the program is current, while a result of 0 says just that.
    outcome.SayCurrent = (result & (urDeclined | urIncomplete | urNotChecked)) == 0;
    return outcome;
}

}  // namespace orinthe
