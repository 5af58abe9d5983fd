// The library pane's decisions over trees of in-memory books: views and the keys the tree state
// keeps across them, pictures, clicks, local menus, checks and what a deletion touches.
#include "study/Library/Core/LibraryPaneRules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orinthe {
namespace {

// Fixture for trees built from books in memory. A test adds its books and sets first, calls Build,
// and then looks nodes up by caption. The nodes belong to View, so a pointer from Find is good
// until the next Build replaces the view.
class LibraryPaneRulesTest : public ::testing::Test {
  protected:
    // Gives the book an id from a publisher number, 5 for library books and -1 for other origins,
    // and a running BookNum, so two books of one test never share an id. With file set to false,
    // FileName stays empty, which the rules take as not installed.
    TLibraryBookPtr Add(const std::string& title, const std::string& category,
                        TBookOrigin origin = TBookOrigin::boLibrary, bool file = true,
                        TBookType type = TBookType::btCommentary) {
        auto book = std::make_shared<TLibraryBook>();
        book->PubNum = origin == TBookOrigin::boLibrary ? 5 : -1;
        book->BookNum = ++FNext;
        book->Title = title;
        book->Category = category;
        book->BookType = type;
        book->Origin = origin;
        if (file) book->FileName = "/lib/" + title + ".mbp";
        Books.Add(book);
        return book;
    }
    // A set of the books, which become its volumes.
    TLibrarySetPtr AddSet(const std::string& name, const std::vector<TLibraryBookPtr>& volumes) {
        auto set = std::make_shared<TLibrarySet>();
        set->LongName = name;
        set->Category = "Sets";
        for (const auto& v : volumes) {
            // Count is read before the set is added, so it is the index the set is about to get: 0
            // for the first set, 1 for the second. Adding the set before this loop would make the
            // volumes point one past their set.
            v->SetIndex = Sets.Count();
            // The set refers to its volumes by id, so a volume's numbers must be final before it
            // is put into a set.
            set->Books.push_back(v->GetBookID());
        }
        Sets.Add(set);
        return set;
    }
    // Replaces the view with a new one over the same lists, in the structure and display of the
    // given mode. Books without a file are switched on because many tests look for nodes of books
    // that are not installed.
    TLibraryViewManager& Build(int32_t mode) {
        View = std::make_unique<TLibraryViewManager>(&Books, TViewNodeFactory{}, &Sets);
        View->SetShowWithoutFile(true);
        View->SetStructure(LibraryView(mode).Structure);
        View->SetDisplay(LibraryView(mode).Display);
        return *View;
    }
    // The first node, in tree order, whose caption is that.
    const TViewNode* Find(const std::string& caption) const {
        const TViewNode* found = nullptr;
        // The walk goes on after a match, so the test of found is what keeps the first node and
        // not the last. The root has no parent and is skipped. Without a match the result is null.
        View->ForEachNode([&](TViewNode& n) {
            if (!found && n.Parent() && View->GetNodeCaption(n) == caption) found = &n;
        });
        return found;
    }
    // Collects, in tree order, the keys of the nodes that are neither root, book nor set. The keys
    // are strings, so they can be compared after the view they came from has been replaced.
    std::vector<std::string> GroupKeys() const {
        std::vector<std::string> keys;
        View->ForEachNode([&](TViewNode& n) {
            if (n.Parent() && !n.IsBookNode() && !n.IsSetNode()) keys.push_back(LibraryNodeKey(n));
        });
        return keys;
    }

    // The view is given pointers to both lists. They are declared before it, so they are destroyed
    // after it.
    TLibraryBookList Books;
    TLibrarySetList Sets;
    std::unique_ptr<TLibraryViewManager> View;
    int32_t FNext = 0;
};

TEST_F(LibraryPaneRulesTest, ViewsAndKeys) {
    EXPECT_STREQ(LibraryView(0).Caption, "Category, Title");
    EXPECT_STREQ(LibraryView(1).Caption, "Author, Title");
    EXPECT_STREQ(LibraryView(2).Caption, "Title, Author");
    // A mode outside 0 to 2 falls back to 0; 3 is the first value past the end and -1 the first
    // below the start.
    EXPECT_EQ(ValidViewMode(3), 0);
    EXPECT_EQ(ValidViewMode(-1), 0);
    EXPECT_EQ(ValidViewMode(2), 2);

    // The backslash in a category nests groups, so this book creates both "Commentaries" and "Old"
    // below it. The sermon has no category and creates just the group of its origin.
    Add("Matthew Henry", "Commentaries\\Old");
    Add("Sermon", "", TBookOrigin::boMyDocument);
    auto v1 = Add("Vol 1", "Sets");
    auto v2 = Add("Vol 2", "Sets");
    AddSet("Keil and Delitzsch", {v1, v2});

    Build(0);
    EXPECT_EQ(GroupKeys(), (std::vector<std::string>{"My Library", "My Library\\Commentaries",
                                                     "My Library\\Commentaries\\Old",
                                                     "My Library\\Sets", "My Documents"}));
    EXPECT_EQ(LibraryNodeKey(*Find("Keil and Delitzsch")), "My Library\\Sets\\Keil and Delitzsch");
    // A book node adds an empty part.
    EXPECT_EQ(LibraryNodeKey(*Find("Matthew Henry")), "My Library\\Commentaries\\Old\\");

    // Both author views group by origin only: their groups have the same keys.
    Build(1);
    // Has to be taken before Build(2), which destroys the tree of the author view.
    const std::vector<std::string> authorTitle = GroupKeys();
    Build(2);
    EXPECT_EQ(GroupKeys(), authorTitle);
    EXPECT_EQ(authorTitle, (std::vector<std::string>{"My Library", "My Documents"}));
}

TEST_F(LibraryPaneRulesTest, PicturesByNodeKind) {
    auto book = Add("Book", "");
    auto missing = Add("Missing", "", TBookOrigin::boLibrary, false);
    auto list = Add("List", "", TBookOrigin::boVerseList);
    auto download = Add("Page", "", TBookOrigin::boDownload);
    auto document = Add("Doc", "", TBookOrigin::boMyDocument);
    auto v1 = Add("Vol 1", "Sets");
    // The missing file keeps the set open as a list of volumes. If both volumes were installed,
    // the set would be a single node and the lookups of "Vol 1" and "Vol 2" below would find
    // nothing.
    auto v2 = Add("Vol 2", "Sets", TBookOrigin::boLibrary, false);
    AddSet("Partly installed", {v1, v2});
    auto w1 = Add("W 1", "Sets");
    AddSet("Installed", {w1});
    Build(0);
    // For a group the second argument chooses between the closed and the open picture. The table
    // below passes false throughout, since it holds book, volume and set nodes.
    EXPECT_EQ(LibraryNodeImage(*Find("My Library"), false, Books), liGroupClosed);
    EXPECT_EQ(LibraryNodeImage(*Find("My Library"), true, Books), liGroupOpen);
    const std::vector<std::pair<std::string, TLibraryImage>> cases = {
        {"Book", liBook},          {"Missing", liNotInstalled},
        {"List", liVerseList},     {"Page", liDownload},
        {"Doc", liDocument},       {"Vol 1", liVolume},
        {"Vol 2", liNotInstalled}, {"Partly installed", liNotInstalled},
        {"Installed", liBook},
    };
    for (const auto& [caption, image] : cases) {
        const TViewNode* node = Find(caption);
        // Stops the test before the dereference below when a caption has no node.
        ASSERT_NE(node, nullptr) << caption;
        EXPECT_EQ(LibraryNodeImage(*node, false, Books), image) << caption;
    }
}

// Covers three kinds of set (all, some and no volumes installed), first for the book a click
// stands for, then for the action under different handlers.
TEST_F(LibraryPaneRulesTest, ClicksOnSetsBooksAndGroups) {
    auto a1 = Add("All 1", "Sets", TBookOrigin::boLibrary, false);
    auto a2 = Add("All 2", "Sets");
    auto a3 = Add("All 3", "Sets");
    AddSet("Installed set", {a1, a2, a3});
    // Now every volume of the first set is installed: one node.
    a1->FileName = "/lib/All 1.mbp";
    auto p1 = Add("Part 1", "Sets", TBookOrigin::boLibrary, false);
    auto p2 = Add("Part 2", "Sets");
    AddSet("Partial set", {p1, p2});
    auto none = Add("None 1", "Sets", TBookOrigin::boLibrary, false);
    AddSet("Uninstalled set", {none});
    auto book = Add("Loose", "");
    Build(0);

    const TViewNode* installed = Find("Installed set");
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->ChildCount(), 0);
    // A set with a missing volume lists its volumes; its click goes to the first installed one.
    const TViewNode* partial = Find("Partial set");
    ASSERT_EQ(partial->ChildCount(), 2);
    EXPECT_EQ(ClickedBook(*partial, Books), p2);
    // With no volume installed there is nothing better to choose, so the click still yields a
    // book, here the set's single volume, and not null.
    EXPECT_EQ(ClickedBook(*Find("Uninstalled set"), Books), none);
    // The file goes away after the tree was built, and the set node stays a leaf. ClickedBook
    // looks at the books as they are now and returns the first volume with a file, which is a1.
    a2->FileName.clear();
    a1->FileName = "/lib/All 1.mbp";
    EXPECT_EQ(ClickedBook(*installed, Books), a1);

    // The three flags say whether the pane has a book click handler, a volume click handler and
    // check boxes. Book is the expected target and is null for actions that concern the node and
    // not a book.
    struct Case {
        const char* Node;
        bool BookClick, VolumeClick, CheckBoxes;
        TClickAction Action;
        TLibraryBookPtr Book;
    };
    // A book click handler wins over the check boxes, which win over doing nothing. A volume below
    // its set node follows neither: without a volume handler "Part 2" gives caNone even though
    // check boxes are on. A group expands or collapses whatever the flags are.
    const std::vector<Case> cases = {
        {"Installed set", true, true, false, TClickAction::caBookClick, a1},
        {"Loose", true, false, false, TClickAction::caBookClick, book},
        // The search dialog: no OnBookClick, check boxes.
        {"Loose", false, false, true, TClickAction::caToggleCheck, nullptr},
        {"Installed set", false, false, true, TClickAction::caToggleCheck, nullptr},
        {"Loose", false, false, false, TClickAction::caNone, nullptr},
        // A volume under its set node goes to OnVolumeClick, and nowhere without it.
        {"Part 2", true, true, false, TClickAction::caVolumeClick, p2},
        {"Part 1", true, true, false, TClickAction::caVolumeClick, p1},
        {"Part 2", true, false, true, TClickAction::caNone, nullptr},
        {"My Library", true, true, true, TClickAction::caToggleExpand, nullptr},
    };
    for (const Case& c : cases) {
        const TViewNode* node = Find(c.Node);
        ASSERT_NE(node, nullptr) << c.Node;
        const TClickTarget t =
            LibraryClickTarget(*node, Books, c.BookClick, c.VolumeClick, c.CheckBoxes);
        EXPECT_EQ(t.Action, c.Action) << c.Node;
        EXPECT_EQ(t.Book, c.Book) << c.Node;
    }
}

TEST_F(LibraryPaneRulesTest, LocalMenuPerNodeKindAndAccess) {
    Add("Book", "");
    Add("Missing", "", TBookOrigin::boLibrary, false);
    Add("Cross", "", TBookOrigin::boLibrary, true, TBookType::btCrossReference);
    Add("List", "", TBookOrigin::boVerseList);
    Add("Page", "", TBookOrigin::boDownload);
    Add("Doc", "", TBookOrigin::boMyDocument);
    auto v1 = Add("Vol 1", "Sets");
    AddSet("Set", {v1});
    Build(0);
    using M = TLocalMenuItem;
    using Items = std::vector<M>;
    // The lists are compared element by element, so the order of the commands is part of what is
    // checked.
    const Items updateProps = {M::lmUpdate, M::lmProperties};
    const Items deleteProps = {M::lmDelete, M::lmProperties};
    struct Case {
        const char* Node;
        TLibraryAccess Access;
        Items Expected;
    };
    // Access matters for library books: read-only and disc both remove Update and leave
    // Properties. A cross-reference book has no Properties, so without write access its menu is
    // empty, as it is for a book with no file. "Doc" keeps Delete under read-only access because
    // it does not come from the library.
    const std::vector<Case> cases = {
        {"Book", laWritable, updateProps},      {"Book", laReadOnly, {M::lmProperties}},
        {"Book", laDisc, {M::lmProperties}},    {"Missing", laWritable, {}},
        {"Cross", laWritable, {M::lmUpdate}},   {"Cross", laReadOnly, {}},
        {"List", laWritable, deleteProps},      {"Page", laWritable, deleteProps},
        {"Doc", laReadOnly, deleteProps},       {"Set", laWritable, updateProps},
        {"Set", laReadOnly, {M::lmProperties}}, {"My Library", laWritable, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LibraryLocalMenu(Find(c.Node), c.Access), c.Expected) << c.Node;
    // No node means no menu, so a caller may pass null for a click beside the tree.
    EXPECT_TRUE(LibraryLocalMenu(nullptr, laWritable).empty());
    // Without the installed commands only "Delete" is left.
    EXPECT_EQ(LibraryLocalMenu(Find("Page"), laWritable, false), Items{M::lmDelete});
    EXPECT_TRUE(LibraryLocalMenu(Find("Book"), laWritable, false).empty());
    EXPECT_STREQ(LocalMenuCaption(M::lmUpdate), "Update book ...");
}

// Properties needs a volume with a file, while Update takes the set's volumes whether installed or
// not. Both have to cope with an id in the set that no book has.
TEST_F(LibraryPaneRulesTest, PropertiesAndUpdateOfASet) {
    auto v1 = Add("Vol 1", "Sets", TBookOrigin::boLibrary, false);
    auto v2 = Add("Vol 2", "Sets");
    auto set = AddSet("Set", {v1, v2});
    set->Books.push_back(TBookID{9, 9});  // a volume the library lacks
    Build(0);
    const TViewNode* node = Find("Set");
    EXPECT_EQ(PropertiesBook(*node, Books), v2);
    // v1 is included although it has no file, and the id {9, 9} is skipped without leaving a null
    // entry in the list.
    EXPECT_EQ(UpdateBooks(*node, Books), (std::vector<TLibraryBookPtr>{v1, v2}));
    v2->FileName.clear();
    // Unlike ClickedBook, which falls back to a volume that is not installed, PropertiesBook
    // returns null when no volume has a file. The tree was not rebuilt, so the answer comes from
    // the book's present state.
    EXPECT_EQ(PropertiesBook(*node, Books), nullptr);
}

TEST_F(LibraryPaneRulesTest, ChecksFollowSubtreesAndAncestors) {
    auto a = Add("A", "Group");
    auto b = Add("B", "Group");
    auto c = Add("C", "Other");
    Build(0);
    TLibraryChecks checks;
    std::vector<std::string> changed;
    auto record = [&](const TViewNode& n) { changed.push_back(View->GetNodeCaption(n)); };
    // Checking a leaf reports the leaf first and then its ancestors from the inside out. B is not
    // reported, as its own state did not change.
    checks.SetChecked(*Find("A"), true, record);
    EXPECT_EQ(checks.State(*Find("Group")), TCheckState::csPartly);
    EXPECT_EQ(checks.State(*Find("My Library")), TCheckState::csPartly);
    EXPECT_EQ(changed, (std::vector<std::string>{"A", "Group", "My Library"}));
    // Both books of "Group" are now checked, which makes the group checked, but C below "Other" is
    // not, so the library stays partly checked.
    checks.SetChecked(*Find("B"), true);
    EXPECT_EQ(checks.State(*Find("Group")), TCheckState::csChecked);
    EXPECT_EQ(checks.State(*Find("My Library")), TCheckState::csPartly);
    // A group checks and unchecks everything below it.
    checks.SetChecked(*Find("My Library"), true);
    EXPECT_EQ(checks.State(*Find("C")), TCheckState::csChecked);
    TLibraryBookList list;
    CollectCheckedBooks(View->Root(), checks, Books, list);
    EXPECT_EQ(list.Items(), (std::vector<TLibraryBookPtr>{a, b, c}));
    // Clears A and B with the group. C keeps its check, so the library goes from checked to partly
    // checked and not to unchecked.
    checks.SetChecked(*Find("Group"), false);
    EXPECT_EQ(checks.State(*Find("A")), TCheckState::csUnchecked);
    EXPECT_EQ(checks.State(*Find("My Library")), TCheckState::csPartly);

    // The checks of leaves survive a rebuild in another view.
    const TCheckedLeaves leaves = CheckedLeaves(View->Root(), checks);
    // The leaves were collected while the old tree still existed. The new tree has new nodes, so
    // it gets a fresh TLibraryChecks, filled from those leaves.
    Build(2);
    TLibraryChecks again;
    CheckLeaves(View->Root(), leaves, again);
    // In this display the caption goes on after the title with a separator, even though the
    // fixture gives its books no author. Looking for plain "C" would find no node here.
    EXPECT_EQ(again.State(*Find("C -  ")), TCheckState::csChecked);
    EXPECT_EQ(again.State(*Find("A -  ")), TCheckState::csUnchecked);
}

TEST_F(LibraryPaneRulesTest, CheckedBooksOfSetsAndBuiltIns) {
    auto v1 = Add("Vol 1", "Sets");
    auto v2 = Add("Vol 2", "Sets");
    AddSet("Whole", {v1, v2});
    auto p1 = Add("Part 1", "Sets", TBookOrigin::boLibrary, false);
    auto p2 = Add("Part 2", "Sets");
    AddSet("Partial", {p1, p2});
    auto planner = Add("Planner", "Devotionals");
    // Changed before the view is built, since the number is part of the book's id and decides how
    // the book is treated when the checks are collected.
    planner->BookNum = -100;
    // Set up by hand in the same mode 0, because the view must also show built-in books, an option
    // that Build does not switch on.
    View = std::make_unique<TLibraryViewManager>(&Books, TViewNodeFactory{}, &Sets);
    View->SetShowWithoutFile(true);
    View->SetShowBuiltIn(true);
    View->SetStructure(LibraryView(0).Structure);
    View->SetDisplay(LibraryView(0).Display);
    TLibraryChecks checks;
    checks.SetChecked(*Find("My Library"), true);
    TLibraryBookList list;
    CollectCheckedBooks(View->Root(), checks, Books, list);
    // In tree order: the expanded set its checked volume nodes, the leaf set its volumes; the
    // planner (a negative book number) nothing.
    EXPECT_EQ(list.Items(), (std::vector<TLibraryBookPtr>{p1, p2, v1, v2}));
}

TEST_F(LibraryPaneRulesTest, CheckNodeAndSelectActive) {
    auto a = Add("A", "");
    auto b = Add("B", "");
    auto c = Add("C", "");
    auto v1 = Add("Vol 1", "Sets");
    auto v2 = Add("Vol 2", "Sets");
    AddSet("Whole", {v1, v2});
    Build(0);
    EXPECT_EQ(FindCheckNode(View->Root(), b->GetBookID()), Find("B"));
    // A volume of a leaf set finds the set node.
    EXPECT_EQ(FindCheckNode(View->Root(), v2->GetBookID()), Find("Whole"));
    // An id that belongs to no node gives null, so callers have to test the result.
    EXPECT_EQ(FindCheckNode(View->Root(), TBookID{77, 1}), nullptr);

    // The ids are deliberately not in tree order. Without multiple selection the first of them, c,
    // is chosen; with it the whole list comes back in the order given, unsorted.
    const std::vector<TBookID> active = {c->GetBookID(), a->GetBookID(), b->GetBookID()};
    EXPECT_EQ(BooksToSelect(active, false), std::vector<TBookID>{c->GetBookID()});
    EXPECT_EQ(BooksToSelect(active, true), active);
    EXPECT_TRUE(BooksToSelect({}, true).empty());
}

// Maps a folder index to a fixed path. Indexes 1 and 3 share "/docs/", so documents and verse
// lists end up in one folder, and an index outside 0 to 3 gives an empty path instead of reading
// past the array.
class TFolders : public IPathSupplier {
  public:
    std::string GetPath(int32_t index) override {
        const char* folders[] = {"/lib/", "/docs/", "/downloads/", "/docs/"};
        return index >= 0 && index < 4 ? folders[index] : "";
    }
};

TEST_F(LibraryPaneRulesTest, DeletionTouchesTheCompanionsAndTheOriginsFolder) {
    auto doc = Add("Sermon", "", TBookOrigin::boMyDocument);
    // Replaces the ".mbp" name that Add made up. The companions are formed by appending to the
    // full name, so ".htm" stays in them. No such files are created here; the names follow from
    // FileName alone.
    doc->FileName = "/docs/Sermon.htm";
    EXPECT_EQ(DeleteCompanions(*doc),
              (std::vector<std::string>{"/docs/Sermon.htm.idx", "/docs/Sermon.htm.xrf"}));
    EXPECT_TRUE(CanDeleteBook(*doc));
    EXPECT_FALSE(CanDeleteBook(*Add("Book", "")));

    TLibraryManager library(std::make_shared<TFolders>());
    EXPECT_EQ(SyncFolderFor(TBookOrigin::boVerseList, library), "/docs/");
    EXPECT_EQ(SyncFolderFor(TBookOrigin::boMyDocument, library), "/docs/");
    EXPECT_EQ(SyncFolderFor(TBookOrigin::boDownload, library), "/downloads/");
    // Library books have no folder to synchronise, so the answer is empty although the supplier
    // does know "/lib/".
    EXPECT_EQ(SyncFolderFor(TBookOrigin::boLibrary, library), "");
    // Verse lists and documents share a folder, so the extension has to tell them apart: ".vrs" is
    // admitted for the one and refused for the other. The comparison ignores case, as ".VRS"
    // shows.
    EXPECT_TRUE(SyncFileAdmitted(TBookOrigin::boVerseList, "/docs/a.VRS"));
    EXPECT_FALSE(SyncFileAdmitted(TBookOrigin::boVerseList, "/docs/a.htm"));
    EXPECT_TRUE(SyncFileAdmitted(TBookOrigin::boDownload, "/d/a.html"));
    EXPECT_FALSE(SyncFileAdmitted(TBookOrigin::boMyDocument, "/docs/a.vrs"));
}

}  // namespace
}  // namespace orinthe
