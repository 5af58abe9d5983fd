/*
 * Checks the tree a view manager builds from a book list and a set list. Tests fill the two lists,
 * then compare the tree as indented text, one line for each node below the root. Grouping levels,
 * captions, filters and the treatment of sets are covered this way. The last test works on a
 * manager directly, to watch which nodes are created and of what class.
 */
#include "engine/Library/LibraryViewManagers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orinthe {
namespace {

class LibraryViewManagerTest : public ::testing::Test {
  protected:
    // A number of 0 means the next free one, counted from 1; any other, such as -100, is used as
    // given. The file name is filled in, so a test clears it to get a book without a file. The
    // list shares the returned object, so later changes to it show in the next Build.
    TLibraryBookPtr Add(const std::string& title, const std::string& category,
                        TBookType type = TBookType::btCommentary, int32_t num = 0) {
        auto book = std::make_shared<TLibraryBook>();
        book->PubNum = 5;
        book->BookNum = num ? num : ++FNext;
        book->Title = title;
        book->Category = category;
        book->BookType = type;
        book->FileName = "/lib/" + title + ".mbp";
        FBooks.Add(book);
        return book;
    }
    // Makes a new manager on each call, so a second Build in a test sees changes to the books and
    // filters. Setup runs first, so its filters are in place when the structure is set.
    std::string Build(TStructureArray levels, TDisplayArray display = {TViewDisplay::vdTitle}) {
        TLibraryViewManager manager(&FBooks, {}, &FSets);
        Setup(manager);
        manager.SetStructure(std::move(levels));
        manager.SetDisplay(std::move(display));
        std::string out;
        Dump(manager, manager.Root(), 0, out);
        return out;
    }
    // The root has depth 0 and prints nothing. Its children start at the margin, and a node at
    // depth 3 is indented by 4 blanks.
    void Dump(TLibraryViewManager& m, TViewNode& node, int depth, std::string& out) {
        if (depth > 0) out += std::string(2 * (depth - 1), ' ') + m.GetNodeCaption(node) + "\n";
        for (int32_t i = 0; i < node.ChildCount(); ++i) Dump(m, *node.GetChild(i), depth + 1, out);
    }

    TLibraryBookList FBooks;
    TLibrarySetList FSets;
    // Does nothing by default. Once a test replaces it, it applies to later calls of Build in that
    // test.
    std::function<void(TLibraryViewManager&)> Setup = [](TLibraryViewManager&) {};
    int32_t FNext = 0;
};

const TStructureArray kOriginCategory = {TViewStructure::vsOrigin, TViewStructure::vsCategory};

// Group names match without regard to case: "reference" joins the "Reference" group that Zeta made
// first. Within a group the books come before the subgroups, so Alpha and Mid precede
// Dictionaries.
TEST_F(LibraryViewManagerTest, GroupsByOriginAndCategoryPathAndSortsBooksFirst) {
    Add("Zeta", "Reference\\Dictionaries");
    Add("Alpha", "reference");
    Add("Mid", "My Library\\Reference");  // the origin group is not repeated
    Add("Lex", "Greek/Hebrew Lexicons");    // "/" is part of a caption
    auto doc = Add("Sermon", "talks\\2024");
    doc->Origin = TBookOrigin::boMyDocument;
    EXPECT_EQ(Build(kOriginCategory),
              "My Library\n"
              "  Greek/Hebrew Lexicons\n"
              "    Lex\n"
              "  Reference\n"
              "    Alpha\n"
              "    Mid\n"
              "    Dictionaries\n"
              "      Zeta\n"
              "My Documents\n"
              "  talks\n"
              "    2024\n"
              "      Sermon\n");
    // The root's own children keep the order they were made in.
    EXPECT_EQ(Build({}), "Zeta\nAlpha\nMid\nLex\nSermon\n");
}

TEST_F(LibraryViewManagerTest, CaptionsJoinTheChosenParts) {
    Add("Lone", "");
    auto two = Add("Two", "");
    two->AddAuthor("Smith", "A");
    two->AddAuthor("Jones", "B");
    // An empty part shows as a single blank, which with the separator " - " gives the two blanks
    // after "Lone -". Several authors are joined by "and", last names only.
    EXPECT_EQ(Build({}, {TViewDisplay::vdTitle, TViewDisplay::vdAuthor}),
              "Lone -  \nTwo - Smith and Jones\n");
}

TEST_F(LibraryViewManagerTest, SetsAreOneLeafUnlessAVolumeHasNoFile) {
    auto v1 = Add("Vol 1", "Sets");
    auto v2 = Add("Vol 2", "Sets");
    // The position of the set in FSets, so Big Set has to be the first one added.
    v1->SetIndex = v2->SetIndex = 0;
    auto set = std::make_shared<TLibrarySet>();
    set->LongName = "Big Set";
    set->Category = "Sets";
    // ID 9-9 belongs to no book in the list. That does not open the set into its volumes, and a
    // set made up of such IDs alone is not shown.
    set->Books = {v2->GetBookID(), TBookID{9, 9}, v1->GetBookID()};
    FSets.Add(set);
    auto empty = std::make_shared<TLibrarySet>();
    empty->LongName = "Absent";
    empty->Books = {TBookID{9, 9}};
    FSets.Add(empty);
    EXPECT_EQ(Build({TViewStructure::vsCategory}), "Sets\n  Big Set\n");

    // Now a volume is in the list but has no file, so the set becomes a group. Its volumes follow
    // the order of the set, Vol 2 first, and the one without a file is included.
    v1->FileName.clear();
    EXPECT_EQ(Build({TViewStructure::vsCategory}), "Sets\n  Big Set\n    Vol 2\n    Vol 1\n");

    // Both volumes are commentaries, so nothing passes; the set and its category group go with
    // them.
    Setup = [](TLibraryViewManager& m) { m.SetTypeFilter({TBookType::btBible}); };
    EXPECT_EQ(Build({TViewStructure::vsCategory}), "");
}

TEST_F(LibraryViewManagerTest, FiltersAndBuiltInBooks) {
    Add("Bible", "", TBookType::btBible);
    Add("Planner", "", TBookType::btLiterature, -100);
    Add("Missing", "")->FileName.clear();
    EXPECT_EQ(Build({}), "Bible\n");
    Setup = [](TLibraryViewManager& m) {
        m.SetShowBuiltIn(true);
        m.SetShowWithoutFile(true);
    };
    EXPECT_EQ(Build({}), "Bible\nPlanner\nMissing\n");
    // Replaces the earlier Setup, and the new manager is back at its defaults for the other two
    // switches. The books are not documents, so the tree is empty.
    Setup = [](TLibraryViewManager& m) { m.SetOriginFilter({TBookOrigin::boMyDocument}); };
    EXPECT_EQ(Build({}), "");
}

TEST_F(LibraryViewManagerTest, NodeClassMakesEveryNodeAndCreatedFiresForBooksSetsAndRoot) {
    struct TTagged : TViewNode {};
    Add("A", "Cat");
    TLibraryViewManager manager(
        &FBooks, [] { return std::make_unique<TTagged>(); }, &FSets);
    std::vector<std::string> created;
    // Has to be assigned before SetStructure, which builds the nodes. A node without a book is
    // logged as "root".
    manager.OnNodeCreated = [&](TLibraryViewManager&, TViewNode& node) {
        created.push_back(node.Book ? node.Book->Title : "root");
    };
    manager.SetStructure(kOriginCategory);
    EXPECT_EQ(created, (std::vector<std::string>{"root", "A"}));
    int32_t nodes = 0;
    manager.ForEachNode([&](TViewNode& node) {
        EXPECT_NE(dynamic_cast<TTagged*>(&node), nullptr);
        ++nodes;
    });
    // Root, My Library, Cat and A. The two group nodes exist but were not reported above.
    EXPECT_EQ(nodes, 4);
}

}  // namespace
}  // namespace orinthe
