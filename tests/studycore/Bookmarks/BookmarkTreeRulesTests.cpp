// The bookmark tree's entries, cells, keys and focus, and the dialogs' rules: button states,
// links, clipboard lines, deleting folders and moving bookmarks over real list files in a
// temporary desktop folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Links/LinkUtils.h"
#include "platform/Files.h"
#include "reading/BookReading/Core/BookMarks.h"
#include "study/Bookmarks/Core/BookmarkDialogRules.h"
#include "study/Bookmarks/Core/BookmarkTreeRules.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs the bookmark tree rules against a real list file and a small folder tree held in memory.
// The list owns the bookmarks and each folder node only holds pointers to them, so a test that
// files, moves or deletes a bookmark has to keep both sides in step. The fixture starts with two
// bookmarks filed at the root, category 0. Tests add folders, build tree entries from a folder and
// an optional bookmark, pass them to the rules, and then check the nodes, the list and sometimes
// the file on disk.
class BookmarkRulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both names are added against alphabetical order, so a sorted listing cannot be mistaken
        // for an unsorted one.
        FKjv.Add(10, "second", 0);
        FKjv.Add(20, "First", 0);
        FKjv.SetTitle("King James Version");
        FRoot.AttachBookmark(&Kjv(10), 0);
        FRoot.AttachBookmark(&Kjv(20), 0);
    }
    // Looks the bookmark up again by section on each call, as an index may shift when the list
    // changes. A missing section is reported but does not stop the helper, so pass only sections
    // still filed.
    TBookmark& Kjv(int32_t section) {
        int32_t index = 0;
        EXPECT_TRUE(FKjv.Find(section, index));
        return FKjv.GetItem(index);
    }
    static std::vector<std::string> Names(const std::vector<TBookmarkTreeItem>& items) {
        std::vector<std::string> names;
        for (const TBookmarkTreeItem& item : items) names.push_back(GetNodeInfo(item, 0).Text);
        return names;
    }

    // Declaration order matters: the list needs the folder's path when it is built, and
    // destruction runs in reverse, so the nodes go before the bookmarks they point to and the
    // folder goes last.
    test::TTempDir FDir;
    TBookmarkList FKjv{FDir.Folder(), 1, 7};
    TTreeNode FRoot{kBookmarkRootName, nullptr};
};

TEST_F(BookmarkRulesTest, AFolderListsBookmarksThenFoldersUnsortedAndFoldersFirstSorted) {
    FRoot.AddChild("b");
    FRoot.AddChild("A");
    EXPECT_THAT(Names(BookmarkTreeChildren(FRoot, false)),
                ElementsAre("second", "First", "b", "A"));
    EXPECT_THAT(Names(BookmarkTreeChildren(FRoot, true)), ElementsAre("A", "b", "First", "second"));
}

TEST_F(BookmarkRulesTest, CellsKeysAndFocus) {
    TTreeNode& sermons = FRoot.AddChild("Sermons");
    TTreeNode& easter = sermons.AddChild("Easter");
    // An entry with a null bookmark stands for the folder itself; with a bookmark set it stands
    // for that bookmark inside the folder.
    const TBookmarkTreeItem folder{&sermons, nullptr}, mark{&FRoot, &Kjv(10)};
    const TBookmarkTreeItem top{&FRoot, nullptr};
    EXPECT_EQ(GetNodeInfo(folder, 0).Text, "Sermons");
    EXPECT_EQ(GetNodeInfo(folder, 1).Text, "");
    EXPECT_EQ(GetNodeInfo(folder, 0).Kind, TBookmarkNodeKind::nkFolder);
    EXPECT_EQ(GetNodeInfo(mark, 0).Text, "second");
    EXPECT_EQ(GetNodeInfo(mark, 1).Text, "King James Version");
    EXPECT_EQ(GetNodeInfo(mark, 2).Text, "");
    EXPECT_EQ(GetNodeInfo(mark, 1).Kind, TBookmarkNodeKind::nkBookmark);

    EXPECT_EQ(GetFolderKey(folder, FRoot), "My Bookmarks\\Sermons\\");
    EXPECT_EQ(GetFolderKey({&easter, nullptr}, FRoot), "My Bookmarks\\Sermons\\Easter\\");
    // A key starts at the root passed in, so Easter loses the "My Bookmarks" part when Sermons is
    // the root. An entry outside that root, or a bookmark, has an empty key.
    EXPECT_EQ(GetFolderKey({&easter, nullptr}, sermons), "Sermons\\Easter\\");
    EXPECT_EQ(GetFolderKey(top, sermons), "");
    EXPECT_EQ(GetFolderKey(mark, FRoot), "");

    // entry focused -> folder, sub-folder, bookmark
    struct {
        const TBookmarkTreeItem* Focused;
        TTreeNode* Folder;
        TTreeNode* Subfolder;
        TBookmark* Bookmark;
    } const cases[] = {
        {nullptr, &FRoot, nullptr, nullptr},
        {&top, &FRoot, nullptr, nullptr},
        {&folder, &sermons, &sermons, nullptr},
        {&mark, &FRoot, nullptr, &Kjv(10)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FocusedFolder(FRoot, c.Focused), c.Folder);
        // The root counts as a folder but not as a subfolder, which sets it apart from folders
        // that can be renamed or deleted.
        EXPECT_EQ(FocusedSubfolder(FRoot, c.Focused), c.Subfolder);
        EXPECT_EQ(FocusedBookmark(c.Focused), c.Bookmark);
    }
}

TEST_F(BookmarkRulesTest, ButtonStatesFollowTheFocusedEntry) {
    TTreeNode& sermons = FRoot.AddChild("Sermons");
    const TBookmarkTreeItem top{&FRoot, nullptr}, folder{&sermons, nullptr};
    const TBookmarkTreeItem mark{&FRoot, &Kjv(10)};
    struct {
        const TBookmarkTreeItem* Focused;
        TManageButtonStates States;  // GoTo, Move, Copy, Rename, Delete
    } const cases[] = {
        {nullptr, {false, false, false, false, false}},
        {&top, {false, false, true, false, false}},
        {&folder, {false, false, true, true, true}},
        {&mark, {true, true, true, true, true}},
    };
    for (const auto& c : cases) EXPECT_EQ(ManageButtonStates(FRoot, c.Focused), c.States);
}

TEST_F(BookmarkRulesTest, CopyTakesAFoldersOwnBookmarksWithNamesEscaped) {
    TBookmarkList notes(FDir.Folder(), 2, 3);
    notes.Add(5, "<b>Bold</b> & more", 0);
    notes.Add(6, "deeper", 0);
    TTreeNode& folder = FRoot.AddChild("Sermons");
    folder.AttachBookmark(&notes.GetItem(0), folder.Id());
    // "deeper" sits one level down and must stay out of the copy, which is why two bookmarks are
    // expected and not three.
    folder.AddChild("Inner").AttachBookmark(&notes.GetItem(1), folder.Id() + 1);
    folder.AttachBookmark(&Kjv(20), folder.Id());

    const TBookmarkTreeItem focused{&folder, nullptr};
    std::vector<TBookmark*> copied = CopySelection(FRoot, &focused);
    ASSERT_EQ(copied.size(), 2u);
    TBookmarkClipboard lines = BookmarkClipboardLines(copied);
    // In the HTML both link and name are escaped, since the link itself contains ampersands. The
    // plain text keeps names raw and separates them with CR LF.
    EXPECT_EQ(lines.Html, "<a href=\"" + EscapeHTML(BookmarkLink(notes.GetItem(0))) +
                              "\">&lt;b&gt;Bold&lt;/b&gt; &amp; more</a><br /><a href=\"" +
                              EscapeHTML(BookmarkLink(Kjv(20))) + "\">First</a>");
    EXPECT_EQ(lines.Text, "<b>Bold</b> & more\r\nFirst");
    EXPECT_THAT(BookmarkLink(notes.GetItem(0)), HasSubstr("pub=2&book=3&sec=5"));
    const TBookmarkTreeItem top{&FRoot, nullptr};
    // Two bookmarks hang on the root, yet focusing its entry copies none.
    EXPECT_TRUE(CopySelection(FRoot, &top).empty());
}

TEST_F(BookmarkRulesTest, DeletingAFolderDropsEachRowBeforeItsBookmarkIsFreed) {
    TBookmarkList other(FDir.Folder(), 2, 3);
    other.Add(5, "inner", 0);
    TTreeNode& folder = FRoot.AddChild("Sermons");
    TTreeNode& inner = folder.AddChild("Inner");
    folder.AttachBookmark(&Kjv(10), folder.Id());
    // Detaching from the root leaves the bookmark on one node only; otherwise the root would keep
    // a pointer to it after the delete frees it.
    FRoot.DetachBookmark(&Kjv(10));
    inner.AttachBookmark(&other.GetItem(0), inner.Id());

    std::vector<std::string> rows;
    DeleteFolderBookmarks(folder, [&](TBookmark& bookmark) {
        // Still alive and still filed when its row goes.
        EXPECT_TRUE(bookmark.Owner->Contains(bookmark.Section));
        // The name is copied because the bookmark does not outlive the deletion.
        rows.push_back(bookmark.Name);
    });
    // A folder's own bookmarks go before those of its subfolders.
    EXPECT_THAT(rows, ElementsAre("second", "inner"));
    EXPECT_TRUE(folder.Bookmarks().empty());
    EXPECT_TRUE(inner.Bookmarks().empty());
    EXPECT_FALSE(FKjv.Contains(10));
    EXPECT_TRUE(FKjv.Contains(20));
    // Its only bookmark is gone, so the list's file is removed too. The other list still holds
    // section 20.
    EXPECT_FALSE(std::filesystem::exists(other.FileName()));
}

TEST_F(BookmarkRulesTest, AFileThatCannotBeWrittenKeepsItsBookmarkFiled) {
    TTreeNode& folder = FRoot.AddChild("Sermons");
    // A folder where the file should be: it can be neither replaced nor deleted.
    platform::RemoveFile(FKjv.FileName());
    // The file had to go first, as a directory cannot be created over it. The nested "x" keeps the
    // directory from being empty, so a plain delete fails as well.
    std::filesystem::create_directories(FKjv.FileName() + "/x");
    EXPECT_THROW(DeleteFolderBookmarks(FRoot, {}), EBookmarkFileError);
    EXPECT_EQ(FRoot.Bookmarks().size(), 2u);
    EXPECT_EQ(FKjv.Count(), 2);
    EXPECT_THROW(MoveBookmark(FRoot, Kjv(10), folder.Id(), {}), EBookmarkFileError);
    // After the failed write the bookmark is still in category 0, matching the node it hangs on.
    EXPECT_EQ(Kjv(10).Category, 0);
    EXPECT_EQ(FRoot.Bookmarks().size(), 2u);
    EXPECT_TRUE(folder.Bookmarks().empty());
}

TEST_F(BookmarkRulesTest, MovingFilesTheBookmarkInTheChosenFolderOnly) {
    TTreeNode& folder = FRoot.AddChild("Sermons");
    int rows = 0;
    auto removeRow = [&rows](TBookmark&) { ++rows; };
    EXPECT_EQ(MoveBookmark(FRoot, Kjv(10), 0, removeRow), TMoveResult::mrAlreadyThere);
    // No folder has id 99. Like a move to the current folder, this returns before any row is
    // removed.
    EXPECT_EQ(MoveBookmark(FRoot, Kjv(10), 99, removeRow), TMoveResult::mrNoFolder);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(MoveBookmark(FRoot, Kjv(10), folder.Id(), removeRow), TMoveResult::mrMoved);
    EXPECT_EQ(rows, 1);
    EXPECT_THAT(folder.Bookmarks(), ElementsAre(&Kjv(10)));
    EXPECT_THAT(FRoot.Bookmarks(), ElementsAre(&Kjv(20)));
    // A second list over the same file shows that the new category was saved, not just changed in
    // memory. Section 10 is the lower one and was added first, so it is item 0.
    TBookmarkList reread(FDir.Folder(), 1, 7);
    EXPECT_EQ(reread.GetItem(0).Category, folder.Id());
}

TEST(BookmarkDialogTexts, DeleteQuestions) {
    TTreeNode root(kBookmarkRootName, nullptr);
    TTreeNode& folder = root.AddChild("Sermons");
    TBookmark mark{1, "Ge 1:1 - Creation", 0, nullptr};
    EXPECT_EQ(DeleteQuestion({&folder, nullptr}),
              "Are you sure you want to delete Sermons? Deleting a folder will delete all the "
              "bookmarks contained within the folder.");
    // The space after the question mark is part of the expected text; for a folder the warning
    // follows it.
    EXPECT_EQ(DeleteQuestion({&root, &mark}),
              "Are you sure you want to delete Ge 1:1 - Creation? ");
}

}  // namespace
}  // namespace orinthe
