// Bookmark folders: identifiers handed out by the root, change events, look-ups and filing of
// bookmarks, and the folder file of a temporary desktop (missing, read, written, damaged).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/DesktopFixtures.h"
#include "platform/Files.h"
#include "study/Bookmarks/Core/BookmarkDialogRules.h"
#include "study/Bookmarks/Core/BookmarkTrees.h"
#include "study/Bookmarks/Core/TreeNodes.h"
#include "support/StrictXml.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using TEventRecord = std::tuple<std::string, std::string, int32_t>;

// Names are copied into the record when the event arrives. A later rename does not alter earlier
// records, and they stay readable after the node itself is deleted.
void Record(TTreeNode& node, std::vector<TEventRecord>& events) {
    node.SetOnChange([&events](TTreeNode& sender, TTreeNode& changed, int32_t kind) {
        events.emplace_back(sender.Name(), changed.Name(), kind);
    });
}

// One counter at the root numbers the whole tree: the root is 0, Sermons 1 and the grandchild
// Easter 2, which leaves 3 as the next. The expected events show the kinds in use: 0 for a child
// added, 1 for a child removed, 2 for a rename and 3 for the explicit Notify. A parent reports its
// own children only, so Easter's coming and going is told by Sermons and not by the root.
TEST(TreeNodeTest, TheRootHandsOutIdentifiersAndNodesTellOfTheirChanges) {
    TTreeNode root(kBookmarkRootName, nullptr);
    std::vector<TEventRecord> events;
    Record(root, events);
    EXPECT_EQ(root.Id(), 0);
    TTreeNode& sermons = root.AddChild("Sermons");
    Record(sermons, events);
    TTreeNode& easter = sermons.AddChild("Easter");
    EXPECT_EQ(sermons.Id(), 1);
    EXPECT_EQ(easter.Id(), 2);
    EXPECT_EQ(root.NextId(), 3);
    EXPECT_EQ(easter.Parent(), &sermons);
    sermons.Rename("Talks");
    sermons.Notify(kTreeNodeChanged);
    std::unique_ptr<TTreeNode> taken = sermons.RemoveChild(easter);
    ASSERT_NE(taken, nullptr);
    // The node is held by the returned pointer and is no longer a child, so a second removal gives
    // null and adds no event.
    EXPECT_EQ(sermons.RemoveChild(*taken), nullptr);
    // This destroys the node, so the sermons reference must not be used after it. The event still
    // carries the name "Talks".
    root.DeleteChild(sermons);
    EXPECT_EQ(root.ChildCount(), 0);
    EXPECT_THAT(events,
                ElementsAre(TEventRecord{"My Bookmarks", "Sermons", 0},
                            TEventRecord{"Sermons", "Easter", 0}, TEventRecord{"Talks", "Talks", 2},
                            TEventRecord{"Talks", "Talks", 3}, TEventRecord{"Talks", "Easter", 1},
                            TEventRecord{"My Bookmarks", "Talks", 1}));
}

TEST(TreeNodeTest, LookUpsAndFilingFollowTheIdentifiers) {
    TTreeNode root(kBookmarkRootName, nullptr);
    TTreeNode& a = root.AddChild("a");
    TTreeNode& b = a.AddChild("b");
    TTreeNode& c = root.AddChild("c");
    EXPECT_EQ(root.FindById(0), &root);
    EXPECT_EQ(root.FindById(b.Id()), &b);
    EXPECT_EQ(root.FindById(c.Id()), &c);
    // A search covers the node and what lies below it; c is a sibling of a, so it is found from
    // the root but not from here.
    EXPECT_EQ(a.FindById(c.Id()), nullptr);
    EXPECT_EQ(root.FindById(99), nullptr);
    TBookmark first{10, "x", b.Id(), nullptr};
    TBookmark second{20, "y", 0, nullptr};
    TBookmark orphan{30, "z", 99, nullptr};
    // The numbers 2, 0 and 99 lead to b, to the root itself and to no folder at all.
    for (TBookmark* bm : {&first, &second, &orphan}) root.AttachBookmark(bm, bm->Category);
    EXPECT_THAT(b.Bookmarks(), ElementsAre(&first));
    // A bookmark of a lost folder shows under the node it was attached from.
    EXPECT_THAT(root.Bookmarks(), ElementsAre(&second, &orphan));
    // Filing under the root leaves the stored number alone, so the bookmark still names its lost
    // folder.
    EXPECT_EQ(orphan.Category, 99);
    EXPECT_TRUE(a.Bookmarks().empty() && c.Bookmarks().empty());
    EXPECT_EQ(&root.GetChild(1), &c);
}

// A recursive walk would take a stack frame for each of the 200,000 levels and could exhaust the
// stack. The root is 0 and each AddChild takes the next number, so the deepest node has the
// identifier 200,000.
TEST(TreeNodeTest, AVeryDeepTreeIsSearchedAndFreedWithoutRecursion) {
    auto root = std::make_unique<TTreeNode>(kBookmarkRootName, nullptr);
    TTreeNode* node = root.get();
    for (int i = 0; i < 200'000; ++i) node = &node->AddChild("f");
    EXPECT_EQ(root->FindById(200'000), node);
    // Freed here explicitly, so that the destruction of the deep chain is plainly part of what is
    // tested.
    root.reset();
}

// Gives each test a temporary folder and a desktop that reads and writes there. FDir has to be
// declared before FDesktop, because members are initialised in that order and the desktop takes
// its folder from it.
class BookmarkTreesTest : public ::testing::Test {
  protected:
    test::TTempDir FDir;
    test::TFolderDesktop FDesktop{FDir.Folder()};
};

// A missing file is no error: the load gives a root without children, and numbering starts at 1.
TEST_F(BookmarkTreesTest, WithoutAFileTheTreeIsTheRootAlone) {
    auto root = LoadBookmarkFolders(FDesktop);
    EXPECT_EQ(root->Name(), "My Bookmarks");
    EXPECT_EQ(root->ChildCount(), 0);
    EXPECT_EQ(root->AddChild("first").Id(), 1);
}

// The next number is the highest stored one plus one, here 7 + 1 = 8, whatever the order or count
// of the folders. Folder 3 may lie below folder 7, since a parent has to come earlier in the file
// but need not have the smaller number.
TEST_F(BookmarkTreesTest, NewFoldersGetIdentifiersAboveEveryStoredOne) {
    FDir.Write("bookmarktrees.xml",
               "<bookmarktree><folder id=\"7\" name=\"b\" parentid=\"0\"/>"
               "<folder id=\"3\" name=\"a\" parentid=\"7\"/></bookmarktree>");
    auto root = LoadBookmarkFolders(FDesktop);
    EXPECT_EQ(root->NextId(), 8);
    EXPECT_EQ(root->FindById(3)->Parent()->Name(), "b");
    EXPECT_EQ(root->AddChild("new").Id(), 8);
}

// Writing in pre-order puts each parent ahead of its children, which the loader needs to find a
// folder's parent while reading.
TEST_F(BookmarkTreesTest, ThreeLevelsRoundTripInPreOrder) {
    TTreeNode root(kBookmarkRootName, nullptr);
    TTreeNode& sermons = root.AddChild("Sermons & \"talks\"");
    sermons.AddChild("Easter").AddChild("1999");
    sermons.AddChild("Advent");
    root.AddChild("Études");
    SaveBookmarkFolders(root, FDesktop);
    const std::string text = FDir.Read("bookmarktrees.xml");
    EXPECT_THAT(text, HasSubstr("<folder id=\"1\" name=\"Sermons &amp; &quot;talks&quot;\" "
                                "parentid=\"0\" />"));
    // 1999 lies a level deeper than Advent but belongs to the earlier branch, so level-by-level
    // writing would fail here.
    EXPECT_LT(text.find("1999"), text.find("Advent"));
    EXPECT_TRUE(test::IsStrictXml(FDir.Folder() + "bookmarktrees.xml"));

    auto loaded = LoadBookmarkFolders(FDesktop);
    std::vector<std::tuple<int32_t, std::string, int32_t>> folders;
    // An explicit stack walks the loaded tree in pre-order without recursion.
    std::vector<const TTreeNode*> pending{loaded.get()};
    while (!pending.empty()) {
        const TTreeNode* n = pending.back();
        pending.pop_back();
        if (n->Parent()) folders.emplace_back(n->Id(), n->Name(), n->Parent()->Id());
        // Children are pushed last to first, so the first child is popped next and the order of
        // the file is kept.
        for (int32_t i = n->ChildCount() - 1; i >= 0; --i) pending.push_back(&n->GetChild(i));
    }
    EXPECT_THAT(folders, ElementsAre(std::tuple(1, "Sermons & \"talks\"", 0),
                                     std::tuple(2, "Easter", 1), std::tuple(3, "1999", 2),
                                     std::tuple(4, "Advent", 1), std::tuple(5, "Études", 0)));
    EXPECT_EQ(loaded->NextId(), 6);
}

// A tree without folders still writes a file, which must load again as no folders rather than
// count as damaged.
TEST_F(BookmarkTreesTest, AnEmptyTreeWritesAnEmptyRoot) {
    TTreeNode root(kBookmarkRootName, nullptr);
    SaveBookmarkFolders(root, FDesktop);
    EXPECT_THAT(FDir.Read("bookmarktrees.xml"), HasSubstr("<bookmarktree />"));
    EXPECT_EQ(LoadBookmarkFolders(FDesktop)->ChildCount(), 0);
}

// Each case pairs a file's text with a fragment the error must contain. The first shows that order
// matters: the parent 5 is in the file, but after the child that names it, so it is not found.
TEST_F(BookmarkTreesTest, DamagedFilesRaiseAnErrorNamingThem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<bookmarktree><folder id=\"2\" name=\"Late child\" parentid=\"5\"/>"
         "<folder id=\"5\" name=\"parent\" parentid=\"0\"/></bookmarktree>",
         "Could not find parent for folder Late child"},
        {"<bookmarktree><folder id=\"x\" name=\"f\" parentid=\"0\"/></bookmarktree>", "\"id\""},
        // No identifier is left above it for a new folder.
        {"<bookmarktree><folder id=\"2147483647\" name=\"f\" parentid=\"0\"/></bookmarktree>",
         "\"id\""},
        {"<bookmarktree><folder id=\"1\" name=\"f\"/></bookmarktree>", "\"parentid\""},
        {"<bookmarks/>", "bookmarktree"},
        {"<bookmarktree><folder", "well-formed"},
        // One number, two folders: a move to Twin would file into Sermons.
        {"<bookmarktree><folder id=\"1\" name=\"Sermons\" parentid=\"0\"/>"
         "<folder id=\"1\" name=\"Twin\" parentid=\"0\"/></bookmarktree>",
         "the folders Sermons and Twin have the same \"id\" 1"},
        {"<bookmarktree><folder id=\"0\" name=\"Zero\" parentid=\"0\"/></bookmarktree>",
         "the folders My Bookmarks and Zero have the same \"id\" 0"},
        {"<bookmarktree><folder id=\"-2\" name=\"f\" parentid=\"0\"/></bookmarktree>", "\"id\""},
        // A fuzzer's find: folder 4 twice, the second below folder 3.
        {"codingTF-8\"?>\n<bookmarktree>\n"
         "  <folder id=\"3\" jame=\"Se\" name=\"Easterrmonons\" parentid=\"0\"/>\n"
         "  <folder id=\"7\" name=\"Easter\" parentid=\"3\"/>\n"
         "  <folder id=\"4\" name=\"s\" parentid=\"0\"/>\n"
         "  <folder id=\"4\" name=\"Easter\" parentid=\"3\"/>\n"
         "  <folder id=\"9\" name=\"A<bookmarktree>dvens\" parentid=\"4\"/>\n"
         "</bookmarktree>\n",
         "the folders s and Easter have the same \"id\" 4"},
    };
    for (const auto& [text, problem] : cases) {
        const std::string file = FDir.Write("bookmarktrees.xml", text);
        try {
            LoadBookmarkFolders(FDesktop);
            // Reached only if the load did not throw; the failure is recorded and the remaining
            // cases still run.
            ADD_FAILURE() << text;
        } catch (const EBookmarkFolderError& e) {
            EXPECT_THAT(e.what(), HasSubstr(file));
            EXPECT_THAT(e.what(), HasSubstr(problem));
        }
        // A refused load must leave the file as it was, so the user's folders can still be
        // recovered from it.
        EXPECT_EQ(FDir.Read("bookmarktrees.xml"), text);
    }
}

// Follows the recovery from end to end: the load fails, the error becomes a question, the file is
// set aside, and the next load starts with the root alone. The bookmarks name folders 1 and 5, so
// both go under the root and the next new folder is number 6.
TEST_F(BookmarkTreesTest, ADamagedFileSetAsideLeavesTheBookmarksUnderTheRoot) {
    const std::string damaged =
        "<bookmarktree><folder id=\"1\" name=\"Sermons\" parentid=\"0\"/>"
        "<folder id=\"1\" name=\"Twin\" parentid=\"0\"/></bookmarktree>";
    FDir.Write(kBookmarkFoldersFile, damaged);
    TBookmarkList kjv(FDir.Folder(), 5, 1);
    kjv.Add(10, "In Sermons", 1);
    kjv.Add(20, "In Five", 5);
    std::string question;
    try {
        LoadBookmarkFolders(FDesktop);
        ADD_FAILURE() << "no error";
    } catch (const EBookmarkFolderError& e) {
        question = DamagedFoldersQuestion(e.what());
    }
    EXPECT_THAT(question, HasSubstr("Twin"));
    EXPECT_THAT(question, HasSubstr("Set it aside as \"bookmarktrees.xml.damaged\" and start "
                                    "with no folders? Your bookmarks are kept."));

    EXPECT_EQ(SetBookmarkFoldersAside(FDesktop), FDir.Folder() + "bookmarktrees.xml.damaged");
    EXPECT_EQ(FDir.Read("bookmarktrees.xml.damaged"), damaged);
    auto root = LoadBookmarkFolders(FDesktop);
    for (int32_t i = 0; i < kjv.Count(); ++i)
        root->AttachBookmark(&kjv.GetItem(i), kjv.GetItem(i).Category);
    EXPECT_EQ(root->Bookmarks().size(), 2u);
    // Above every number the bookmarks still name.
    EXPECT_EQ(root->AddChild("New").Id(), 6);
    // A second set-aside writes over none.
    FDir.Write(kBookmarkFoldersFile, damaged + " ");
    // The first copy's name is taken, so a number is added to the new one and the earlier copy
    // keeps its text.
    EXPECT_EQ(SetBookmarkFoldersAside(FDesktop), FDir.Folder() + "bookmarktrees.xml.damaged2");
    EXPECT_EQ(FDir.Read("bookmarktrees.xml.damaged"), damaged);
    // Nothing to set aside is an error naming the file.
    try {
        // The previous call moved the folder file away, so this one finds none and must throw.
        SetBookmarkFoldersAside(FDesktop);
        ADD_FAILURE() << "no error";
    } catch (const EBookmarkFolderError& e) {
        EXPECT_THAT(e.what(), HasSubstr(FDir.Folder() + kBookmarkFoldersFile));
    }
}

// Each folder i names i - 1 as its parent, which makes a single chain 50,000 deep below the root.
// Loading and saving must both cope with that depth, and the next number stays 50,001 through the
// round trip.
TEST_F(BookmarkTreesTest, AFileOfManyNestedFoldersLoadsAndSaves) {
    std::string text = "<bookmarktree>";
    for (int i = 1; i <= 50'000; ++i)
        text += "<folder id=\"" + std::to_string(i) + "\" name=\"f\" parentid=\"" +
                std::to_string(i - 1) + "\"/>";
    FDir.Write("bookmarktrees.xml", text + "</bookmarktree>");
    auto root = LoadBookmarkFolders(FDesktop);
    EXPECT_EQ(root->NextId(), 50'001);
    SaveBookmarkFolders(*root, FDesktop);
    EXPECT_EQ(LoadBookmarkFolders(FDesktop)->NextId(), 50'001);
}

// Folders and bookmarks the program wrote, then a file deleted or two files joined by hand.
class BookmarksAndTheirFilesTest : public BookmarkTreesTest {
  protected:
    // Sermons gets number 1 and Easter 2, the categories the bookmarks below use. The lists write
    // 5-1.bkm and 5-2.bkm, named after their two numbers, and both hold a bookmark at position 20,
    // so joining them gives a duplicate position. The tree and lists are local, so the tests start
    // from the files alone.
    BookmarksAndTheirFilesTest() {
        TTreeNode root(kBookmarkRootName, nullptr);
        root.AddChild("Sermons").AddChild("Easter");
        SaveBookmarkFolders(root, FDesktop);
        TBookmarkList kjv(FDir.Folder(), 5, 1);
        kjv.Add(10, "Root mark", 0);
        kjv.Add(20, "Easter text", 2);
        TBookmarkList web(FDir.Folder(), 5, 2);
        web.Add(20, "Sermon text", 1);
    }
    // The bookmark lines of 5-2.bkm pasted into 5-1.bkm, 5-2.bkm removed.
    void JoinFiles() {
        const std::string other = FDir.Read("5-2.bkm");
        // The space after the word keeps the search from stopping at the opening "<bookmarks" tag.
        const size_t from = other.find("<bookmark ");
        const size_t to = other.find("</bookmarks>");
        std::string joined = FDir.Read("5-1.bkm");
        // Inserted just before the closing tag, so the pasted bookmark follows those already in
        // the file.
        joined.insert(joined.find("</bookmarks>"), other.substr(from, to - from));
        FDir.Write("5-1.bkm", joined);
        ASSERT_TRUE(platform::RemoveFile(FDir.Folder() + "5-2.bkm"));
    }
    std::vector<std::string> Names(const TBookmarkList& list) const {
        std::vector<std::string> names;
        for (int32_t i = 0; i < list.Count(); ++i) names.push_back(list.GetItem(i).Name);
        return names;
    }
};

TEST_F(BookmarksAndTheirFilesTest, AFolderFileDeletedLeavesItsBookmarksUnderTheRoot) {
    ASSERT_TRUE(platform::RemoveFile(FDir.Folder() + kBookmarkFoldersFile));
    auto root = LoadBookmarkFolders(FDesktop);
    TBookmarkList kjv(FDir.Folder(), 5, 1);
    for (int32_t i = 0; i < kjv.Count(); ++i)
        root->AttachBookmark(&kjv.GetItem(i), kjv.GetItem(i).Category);
    EXPECT_EQ(root->Bookmarks().size(), 2u);
    // A new folder does not take the number the lost folders' bookmarks still name.
    EXPECT_EQ(root->AddChild("New").Id(), 3);
    kjv.Add(30, "later", 0);
    // Adding a bookmark writes the list's file again, and the bookmark shown under the root must
    // still be stored with its old folder number 2.
    EXPECT_THAT(FDir.Read("5-1.bkm"), HasSubstr("name=\"Easter text\" category=\"2\""));
}

TEST_F(BookmarksAndTheirFilesTest, TwoFilesJoinedKeepEveryBookmarkThroughTheNextWrite) {
    JoinFiles();
    TBookmarkList joined(FDir.Folder(), 5, 1);
    EXPECT_THAT(Names(joined), ElementsAre("Root mark", "Easter text", "Sermon text"));
    // Add refuses a position already in use, so two bookmarks at 20 can come from a joined file
    // but not from here.
    EXPECT_FALSE(joined.Add(20, "third", 0));
    EXPECT_TRUE(joined.Add(30, "later", 0));
    EXPECT_THAT(Names(TBookmarkList(FDir.Folder(), 5, 1)),
                ElementsAre("Root mark", "Easter text", "Sermon text", "later"));
    // Each position is one marker.
    ASSERT_TRUE(joined.Seek(20));
    // Two bookmarks stand at 20, yet the walk gives 20 once and then goes on to 30.
    EXPECT_EQ(joined.Next(), 20);
    EXPECT_EQ(joined.Next(), 30);
}

// "Easter text" and "Sermon text" share position 20 but are filed in folders 2 and 1. Deleting
// through the Sermons folder must remove the very bookmark filed there; going by position alone
// could take "Easter text", which comes first in the list.
TEST_F(BookmarksAndTheirFilesTest, DeletingOneOfTwoAtAPositionDeletesTheOneShown) {
    JoinFiles();
    auto root = LoadBookmarkFolders(FDesktop);
    TBookmarkList joined(FDir.Folder(), 5, 1);
    for (int32_t i = 0; i < joined.Count(); ++i)
        root->AttachBookmark(&joined.GetItem(i), joined.GetItem(i).Category);
    TTreeNode& sermons = *root->FindById(1);
    ASSERT_EQ(sermons.Bookmarks().size(), 1u);
    DeleteFiledBookmark(sermons, *sermons.Bookmarks().front(), {});
    EXPECT_THAT(Names(joined), ElementsAre("Root mark", "Easter text"));
    // A list read afresh from the folder shows that the deletion reached the file and not just the
    // list in memory.
    EXPECT_THAT(Names(TBookmarkList(FDir.Folder(), 5, 1)), ElementsAre("Root mark", "Easter text"));
}

}  // namespace
}  // namespace orinthe
