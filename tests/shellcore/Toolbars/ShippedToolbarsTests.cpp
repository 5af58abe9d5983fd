// The toolbar definitions and the picture map that ship with the program.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/GlobalUtils.h"
#include "shell/Toolbars/Core/PictureMaps.h"
#include "shell/Toolbars/Core/ToolbarDefinitions.h"

namespace orinthe {
namespace {

// ORINTHE_SOURCE_DATA_DIR must end in a slash, because "resources/" is joined to it with nothing
// between.
const std::string kResources = std::string(ORINTHE_SOURCE_DATA_DIR) + "resources/";

// The toolbars, and the items of each, that the program addresses by name.
const std::vector<std::pair<const char*, std::vector<const char*>>> kNamedToolbars = {
    {"MainToolbar",
     {"BackBtn", "ForwardBtn", "DesktopsBtn", "LibraryBtn", "BibleBtn", "CommentaryBtn",
      "DictionaryBtn", "WordStudyBtn", "TopicsBtn", "MapsBtn", "SearchBtn", "ResultsBtn",
      "TopicSrchBtn", "EditorBtn", "BookmarksBtn", "ArrangeBtn", "HomeBtn"}},
    {"StdLibraryToolbar", {"optionsbtn", "expandbtn", "collapsebtn", "refreshbtn"}},
    {"SrchDlgLibraryToolbar",
     {"optionsbtn", "expandbtn", "collapsebtn", "selectactivebtn", "selectallbtn"}},
    {"BibleToolbar",
     {"Navigator", "ModeBtn", "RedBtn", "StrongsBtn", "XRefsBtn", "SyncBtn", "BookmarkBtn",
      "SelectBookBtn"}},
    {"CommToolbar", {"Navigator", "SyncBtn", "BookmarkBtn", "SelectBookBtn"}},
    {"LitToolbar", {"BookmarkBtn", "SelectBookBtn"}},
    {"WordToolbar", {"Navigator", "SubCombo", "PreComboSpacer", "BookmarkBtn", "SelectBookBtn"}},
    {"DateToolbar", {"DateNavigator", "SubCombo", "BookmarkBtn", "SelectBookBtn"}},
    {"TopicToolbar", {"Navigator"}},
    {"XRefToolbar", {"Navigator", "SyncBtn", "GrabHandle"}},
    {"XRefPaneToolbar", {"reflabel", "optionsbtn", "tearoffbtn"}},
    // Every editor has its file menu: the editor loads its file commands when its toolbar has
    // a "filebtn".
    {"WordProcToolbar",
     {"filebtn", "boldbtn", "italicsbtn", "underlinebtn", "leftbtn", "centerbtn", "rightbtn",
      "numberbtn", "bulletbtn", "outdentbtn", "indentbtn", "undobtn", "redobtn"}},
    {"NotesToolbar",
     {"filebtn", "boldbtn", "italicsbtn", "underlinebtn", "leftbtn", "centerbtn", "rightbtn",
      "numberbtn", "bulletbtn", "outdentbtn", "indentbtn", "undobtn", "redobtn"}},
    {"MessageToolbar",
     {"filebtn", "postbtn", "boldbtn", "italicsbtn", "underlinebtn", "leftbtn", "centerbtn",
      "rightbtn", "numberbtn", "bulletbtn", "outdentbtn", "indentbtn", "undobtn", "redobtn"}},
    {"DiscussionToolbar", {}},
    {"DGGroupToolbar", {"UsernameLabel", "onewinbtn", "multwinbtn"}},
    {"SearchResultsToolbar",
     {"exportbtn", "searchbtn", "checkallbtn", "checknonebtn", "invertbtn", "copybtn", "printbtn"}},
};

// These names also stand in the MainToolbar list above, which only asks that they exist. The arrow
// test asks more of them, so a button renamed in the definitions has to be changed in both lists.
const char* const kCategoryButtons[] = {"BibleBtn",     "CommentaryBtn", "DictionaryBtn",
                                        "WordStudyBtn", "TopicsBtn",     "MapsBtn"};

// gtest builds a fresh fixture for each test, so both files are read again every time and no test
// sees another's copy. A definitions file that can't be read throws while the members are
// initialised, which fails the test before its body runs.
class ShippedToolbars : public ::testing::Test {
  protected:
    TXMLResourcesType Doc = LoadToolbarDefinitions(kResources + kToolbarsFileName);
    std::vector<TPictureEntry> Map =
        ReadPictureMap(LoadFileString(kResources + kPictureMapFileName), kPictureMapFileName);
};

// Returns the first item whose name matches without regard to case, or nullptr. The pointer leads
// into toolbar.Contents, so it is good only while that toolbar lives and its list stays unchanged.
const TXMLItemType* FindItemDef(const TXMLToolbarType& toolbar, std::string_view name) {
    for (const auto& item : toolbar.Contents)
        if (SameTextNoCase(item.Name, name)) return &item;
    return nullptr;
}

// The check runs one way: a listed name must be defined, but a toolbar may hold more items than
// are listed. An empty list, as for DiscussionToolbar, asks only that the toolbar exists.
TEST_F(ShippedToolbars, DefineEveryNameTheProgramAsksFor) {
    for (const auto& [name, items] : kNamedToolbars) {
        const TXMLToolbarType* toolbar = FindToolbarDef(Doc, name);
        // A fatal check, since the lines below dereference the pointer.
        ASSERT_NE(toolbar, nullptr) << name;
        // The lookup ignores case, so this comparison adds that the toolbar's name is spelled
        // exactly as listed. Item names are held only to a match without case.
        EXPECT_EQ(toolbar->Name, name);
        for (const char* item : items)
            EXPECT_NE(FindItemDef(*toolbar, item), nullptr) << name << "." << item;
    }
    for (const char* set : {"WPFileCommands", "HighlightingPens"})
        EXPECT_NE(FindCommandSetDef(Doc, set), nullptr) << set;
    for (const char* cmd : {"newcmd", "opencmd", "savecmd", "saveascmd"}) {
        bool found = false;
        for (const auto& c : FindCommandSetDef(Doc, "WPFileCommands")->Commands)
            found = found || SameTextNoCase(c.Name, cmd);
        EXPECT_TRUE(found) << cmd;
    }
    // Twelve pens and the eraser.
    EXPECT_EQ(FindCommandSetDef(Doc, "HighlightingPens")->Commands.size(), 13u);
}

TEST_F(ShippedToolbars, CategoryButtonsHaveTheirArrow) {
    const TXMLToolbarType* main = FindToolbarDef(Doc, "MainToolbar");
    for (const char* name : kCategoryButtons) {
        const TXMLItemType* item = FindItemDef(*main, name);
        ASSERT_NE(item, nullptr) << name;
        // The kind is compared after the lookup, not as text, so "imagebutton" and "ImageButton"
        // both pass.
        EXPECT_EQ(FindItemKind(item->Kind), TItemKind::ikImageButton) << name;
        EXPECT_TRUE(item->IsMenu) << name;
    }
}

// Names are compared in lower case because the lookups ignore case and return the first match: of
// "One" and "one", the second could not be reached by name.
TEST_F(ShippedToolbars, NamesAreUniqueKindsKnownAndPicturesMapped) {
    std::set<std::string> toolbars, sets;
    for (const auto& toolbar : Doc.Toolbars) {
        EXPECT_TRUE(toolbars.insert(LowerCaseAsciiText(toolbar.Name)).second) << toolbar.Name;
        EXPECT_GT(toolbar.Height, 0) << toolbar.Name;
        // Made anew for each toolbar, so "BookmarkBtn" may appear in several toolbars but only
        // once in each.
        std::set<std::string> names;
        for (const auto& item : toolbar.Contents) {
            const std::string where = toolbar.Name + "." + item.Name;
            EXPECT_FALSE(item.Name.empty()) << toolbar.Name;
            EXPECT_TRUE(names.insert(LowerCaseAsciiText(item.Name)).second) << where;
            EXPECT_TRUE(FindItemKind(item.Kind).has_value()) << where << ": " << item.Kind;
            for (const std::string& picture : {item.Image, item.DisabledImage}) {
                // A picture is optional, but one that is named must be in the map.
                if (picture.empty()) continue;
                EXPECT_NE(FindPicture(Map, picture), nullptr) << where << ": " << picture;
            }
        }
    }
    // Sets have their own name list, so a command set may share its name with a toolbar.
    for (const auto& set : Doc.CommandSets) {
        EXPECT_TRUE(sets.insert(LowerCaseAsciiText(set.Name)).second) << set.Name;
        for (const auto& command : set.Commands) {
            if (command.Image.empty()) continue;
            EXPECT_NE(FindPicture(Map, command.Image), nullptr) << set.Name << "." << command.Name;
        }
    }
    // The loops above check only pictures that the definitions mention. This one must be in the
    // map whether or not an item uses it.
    EXPECT_NE(FindPicture(Map, "ToolbarChevron"), nullptr);
}

}  // namespace
}  // namespace orinthe
