// The main window's commands without a window: the table, the toolbar dispatch, the edit routing,
// and the models of the category, desktop and update menus and messages.
#include "shell/MainWindow/Core/MainCommands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bookwriter/LibraryWriter.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/LibraryFixtures.h"

namespace orinthe {
namespace {

using ::testing::ElementsAre;

// insert().second is false for a value already in the set, so a duplicate name or shortcut fails
// at its second appearance and is printed. Commands with an empty shortcut are left out, since
// many may share that.
TEST(MainCommandTable, NamesAreUniqueAndShortcutsBelongToOneCommand) {
    std::set<std::string> names, shortcuts;
    for (const TMainCommand& c : MainCommandTable()) {
        // Separators are rows of the same table with one common name, so they'd break the
        // uniqueness check. The std::string makes this a comparison of text, not of pointers.
        if (std::string(c.Name) == kSeparator) continue;
        EXPECT_TRUE(names.insert(c.Name).second) << c.Name;
        if (*c.Shortcut) {
            EXPECT_TRUE(shortcuts.insert(c.Shortcut).second) << c.Shortcut;
        }
    }
    // Hidden but live, hidden and dead, Ctrl-shown.
    struct Case {
        const char* name;
        uint16_t flags;
    } cases[] = {
        {"SearchTopicsAction", cfHidden}, {"CloseAllAction", cfDead},
        {"CopyToWordAction", cfDead},     {"DiagnosticsAction", cfCtrlShown},
        {"ViewLogAction", cfCtrlShown},   {"SaveWindowPosAction", cfHidden},
    };
    for (const Case& c : cases) {
        const TMainCommand* command = FindMainCommand(c.name);
        // Stops before the null pointer would be read in the next line. It also covers the lookup
        // of SearchTopicsAction after the loop, as that name is among the cases.
        ASSERT_NE(command, nullptr) << c.name;
        EXPECT_TRUE(command->Flags & c.flags) << c.name;
    }
    // The lookup ignores case, and the caption keeps the "&" that marks its access key.
    EXPECT_EQ(CommandCaption(*FindMainCommand("helpaction")), "Orinthe &Help");
    EXPECT_EQ(std::string(FindMainCommand("SearchTopicsAction")->Shortcut), "Ctrl+T");
}

TEST(MainCommandTable, PrintNeedsAFrameThatCanPrint) {
    // Both conditions are needed: the capability bit without a frame isn't enough, and neither is
    // a frame whose bits, here 1 | 4, lack it.
    EXPECT_FALSE(CanPrint(false, kCanPrintCapability));
    EXPECT_FALSE(CanPrint(true, 1 | 4));
    EXPECT_TRUE(CanPrint(true, 1 | kCanPrintCapability));
}

// A known name decides first, in any case, as "searchbtn" and "BACKBTN" show. Of the other names,
// those with tag 0 or 5 open a category's book, and one with tag -1 does nothing. Tag 0 is
// therefore a real category, not a sign for none.
TEST(MainToolbar, ButtonsDispatchByNameWithoutCaseThenByTag) {
    struct Case {
        const char* name;
        int32_t tag;
        TToolbarAction action;
        // Set just for taCommand; the other actions have to come back without a command.
        std::optional<TCommandId> command;
    } cases[] = {
        {"LibraryBtn", -1, TToolbarAction::taCommand, TCommandId("ViewLibraryAction")},
        {"searchbtn", -1, TToolbarAction::taCommand, TCommandId("SearchAction")},
        {"ResultsBtn", -1, TToolbarAction::taCommand, TCommandId("ResultsAction")},
        {"EditorBtn", -1, TToolbarAction::taCommand, TCommandId("NewDocAction")},
        {"BookmarksBtn", -1, TToolbarAction::taCommand, TCommandId("ViewBookmarksAction")},
        {"BACKBTN", -1, TToolbarAction::taCommand, TCommandId("GoBackAction")},
        {"ForwardBtn", -1, TToolbarAction::taCommand, TCommandId("GoForwardAction")},
        {"ArrangeBtn", -1, TToolbarAction::taCommand, TCommandId("ArrangeAction")},
        {"HomeBtn", -1, TToolbarAction::taCommand, TCommandId("ShowDawnpageAction")},
        {"TopicSrchBtn", -1, TToolbarAction::taTopicSearch, {}},
        {"DesktopsBtn", -1, TToolbarAction::taDesktopMenu, {}},
        {"BibleBtn", 0, TToolbarAction::taCategoryBook, {}},
        {"MapsBtn", 5, TToolbarAction::taCategoryBook, {}},
        {"SomethingElse", -1, TToolbarAction::taNone, {}},
    };
    for (const Case& c : cases) {
        const TToolbarDispatch d = DispatchMainToolbarButton(c.name, c.tag);
        EXPECT_EQ(d.Action, c.action) << c.name;
        EXPECT_EQ(d.Command, c.command) << c.name;
        if (c.action == TToolbarAction::taCommand) {
            ASSERT_TRUE(d.Command) << c.name;
            // Ties the dispatch to the command table: renaming a command in one place alone makes
            // this lookup return null.
            EXPECT_NE(FindMainCommand(d.Command->Name()), nullptr);
        }
    }
}

// The order of precedence is a focused text box, then the active frame if it holds the focus, then
// a browser. An active frame alone isn't enough: with the focus elsewhere, paste goes nowhere. A
// frame takes copy and paste but not cut, and a browser outside a frame takes cut and paste only
// when it is an editor.
TEST(EditRouting, TheFocusedTextBoxTakesTheKeysBeforeTheActiveFrame) {
    using C = TEditCommand;
    using T = TEditTarget;
    TEditFocus filterBox{.HasActiveFrame = true, .FocusIsTextBox = true};
    TEditFocus inFrame{.HasActiveFrame = true, .FocusInActiveFrame = true, .FocusIsBrowser = true};
    TEditFocus editor{.FocusIsBrowser = true, .FocusIsEditor = true};
    TEditFocus browserNoFrame{.FocusIsBrowser = true};
    TEditFocus elsewhere{.HasActiveFrame = true};
    struct Case {
        TEditFocus focus;
        C command;
        T target;
    } cases[] = {
        {filterBox, C::ecPaste, T::etFocusedWidget},
        {filterBox, C::ecCopy, T::etFocusedWidget},
        {inFrame, C::ecPaste, T::etFrame},
        {inFrame, C::ecCopy, T::etFrame},
        {inFrame, C::ecCut, T::etNone},
        {editor, C::ecCut, T::etBrowser},
        {editor, C::ecPaste, T::etBrowser},
        {browserNoFrame, C::ecCopy, T::etBrowser},
        {browserNoFrame, C::ecPaste, T::etNone},
        {elsewhere, C::ecPaste, T::etNone},
    };
    // The cases have no names, so a failure prints the index of its row.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(RouteEditCommand(cases[i].command, cases[i].focus), cases[i].target) << i;
}

// A library of two Bibles ("A & B" and "Zeta"), a two-volume Bible set and a commentary.
class CategoryMenus : public ::testing::Test {
  protected:
    // The books and the set must be on disk before Rebuild, which makes the library from the
    // fixture's folders. The set joins volumes {20, 1} and {20, 2}, so the tests can tell a set's
    // single entry from those of its books.
    void SetUp() override {
        Add("ab", 10, 1, "A & B", "Bibles");
        Add("zeta", 10, 2, "Zeta", "Bibles");
        Add("vol1", 20, 1, "Volume One", "Bibles");
        Add("vol2", 20, 2, "Volume Two", "Bibles");
        Add("comm", 30, 1, "A Commentary", "Commentaries");
        F.AddSet("two.set", {{20, 1}, {20, 2}}, "TwoV", "Middle Set");
        Manager = std::make_unique<TLibraryManager>(
            std::make_shared<test::TFixedPathSupplier>(F.Folders()));
        TLibraryBuilderOptions options;
        options.UKLocale = false;
        // The cache file goes into the fixture's own folder, so tests don't share one.
        options.CacheFileName = F.Dir.Folder() + "librarycache.dat";
        TLibraryBuilder builder(options);
        Manager->Rebuild(&builder, true);
    }
    // The book type follows from the category: "Bibles" gives a Bible, and any other text gives a
    // commentary.
    void Add(const std::string& folder, int32_t pub, int32_t book, const std::string& title,
             const std::string& category) {
        TBookPropertiesDesc p;
        p.Pub = pub;
        p.Book = book;
        p.Title = title;
        p.BookType = category == "Bibles" ? "btBible" : "btCommentary";
        p.Category = category;
        F.AddBook(folder, p);
    }
    // Flattens a menu into strings that can be compared at once: "-" is a separator and a leading
    // "*" a checked entry, so a checked Zeta becomes "*Zeta".
    std::vector<std::string> Captions(const std::vector<TBookMenuEntry>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries)
            out.push_back(e.Separator ? "-" : (e.Checked ? "*" : "") + e.Caption);
        return out;
    }

    test::TLibraryFixture F;
    // Declared after the fixture, so it is destroyed before the fixture whose folders it was built
    // from.
    std::unique_ptr<TLibraryManager> Manager;
};

// With no default, the last-used entry is checked; that entry and its separator appear for Bibles
// but not for Commentaries. Captions are sorted, the category is matched in any case, and "A & B"
// becomes "A && B" because a single "&" in a menu would mark an access key. A category without
// books gives an empty menu.
TEST_F(CategoryMenus, TheDefaultBookMenuListsASetOnceAndChecksTheDefault) {
    struct Case {
        const char* category;
        TBookID defaultBook;
        std::vector<std::string> captions;
    } cases[] = {
        {"Bibles", {}, {"*Last Used Translation", "-", "A && B", "Middle Set", "Zeta"}},
        {"Bibles", {10, 2}, {"Last Used Translation", "-", "A && B", "Middle Set", "*Zeta"}},
        // A default that is the second volume checks the set's one entry.
        {"bibles", {20, 2}, {"Last Used Translation", "-", "A && B", "*Middle Set", "Zeta"}},
        {"Commentaries", {}, {"A Commentary"}},
        {"Topics", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Captions(BuildSelectBookMenu(*Manager, c.category, c.defaultBook)), c.captions)
            << c.category;
    const auto entries = BuildSelectBookMenu(*Manager, "Bibles", {});
    EXPECT_TRUE(entries[0].LastUsed);
    // Index 3 follows the last-used entry, the separator and "A && B". The set's entry carries its
    // first volume, whichever volume is the default.
    EXPECT_EQ(entries[3].Book, (TBookID{20, 1}));
}

TEST_F(CategoryMenus, CategoryHints) {
    // The second line of a hint, expected only for a button that has an arrow and a book to open.
    const std::string arrow = std::string("\n") + kSelectDefaultHint;
    // A disabled button says there are no books even though a default is given. Bibles fall back
    // to the last Bible when no default is set, while Commentaries don't. A default that the
    // library doesn't hold, {99, 9}, gives the no-default hint and not the last Bible.
    struct Case {
        const char* category;
        bool enabled, hasArrow;
        TBookID defaultBook, lastBible;
        std::string hint;
    } cases[] = {
        {"Commentaries", false, true, {30, 1}, {}, kNoBooksInCategory},
        {"Commentaries", true, false, {}, {10, 1}, kNoDefaultBook},
        {"Commentaries", true, true, {30, 1}, {}, "Click to open A Commentary" + arrow},
        {"Bibles", true, false, {}, {10, 2}, "Click to open Zeta"},
        {"Bibles", true, false, {20, 2}, {10, 2}, "Click to open Middle Set"},
        {"Bibles", true, false, {99, 9}, {10, 2}, kNoDefaultBook},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CategoryHintText(Manager.get(), c.category, c.enabled, c.hasArrow, c.defaultBook,
                                   c.lastBible),
                  c.hint)
            << c.category;
    EXPECT_EQ(CategoryBookToOpen("Bibles", {}, {10, 2}), (TBookID{10, 2}));
    EXPECT_EQ(CategoryBookToOpen("Topics", {}, {10, 2}), TBookID{});
    // No library is passed in, so a default is returned as it stands, though no book {5, 5} was
    // added.
    EXPECT_EQ(CategoryBookToOpen("Topics", {5, 5}, {10, 2}), (TBookID{5, 5}));
}

TEST(DesktopMenu, SortedWithTheCurrentCheckedInAnyCase) {
    // The sort ignores case: by plain character codes "My Desktop" would come before "alpha". The
    // checked entry keeps the spelling from the list, not that of the current name.
    const auto entries = BuildDesktopMenu({"zeta", "My Desktop", "alpha"}, "MY DESKTOP");
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back((e.Checked ? "*" : "") + e.Name);
    EXPECT_THAT(out, ElementsAre("alpha", "*My Desktop", "zeta"));
}

// Result 0, news and a catalog all mean that the check ran and the program is current. An update
// closes the program instead, and a declined, incomplete or unmade check mustn't claim that it is
// current.
TEST(UpdateResult, MostCurrentOnlyAfterACheckThatRan) {
    struct Case {
        uint8_t result;
        bool close, news, offers, current;
    } cases[] = {
        {0, false, false, false, true},
        {urUpdated, true, false, false, false},
        {urNews, false, true, false, true},
        {urCatalog, false, false, true, true},
        {urDeclined, false, false, false, false},
        {urIncomplete, false, false, false, false},
        {urNotChecked, false, false, false, false},
    };
    for (const Case& c : cases) {
        const TUpdateOutcome o = InterpretUpdateResult(c.result, true, true);
        // The result is a uint8_t, which a stream would print as a character, hence the int.
        EXPECT_EQ(o.CloseProgram, c.close) << int(c.result);
        EXPECT_EQ(o.ShowNews, c.news) << int(c.result);
        EXPECT_EQ(o.ShowOffers, c.offers) << int(c.result);
        EXPECT_EQ(o.SayCurrent, c.current) << int(c.result);
    }
    // The second argument permits news and the third offers. With its own argument false, each is
    // suppressed although the result reports it.
    EXPECT_FALSE(InterpretUpdateResult(urNews, false, true).ShowNews);
    EXPECT_FALSE(InterpretUpdateResult(urCatalog, true, false).ShowOffers);
}

}  // namespace
}  // namespace orinthe
