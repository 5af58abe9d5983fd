/*
 * Maps folders and bookmarks to the entries, cell texts and expansion keys of the tree, and
 * resolves a focused entry to a folder or bookmark. An entry of a bookmark also carries its
 * folder, so the code tests for a bookmark before treating Folder as the entry itself. Nothing
 * here changes the tree; the entries hold plain pointers into it and last only as long as it does.
 */
#include "study/Bookmarks/Core/BookmarkTreeRules.h"

#include <algorithm>

#include "foundation/GlobalUtils.h"
#include "reading/BookReading/Core/BookMarks.h"

namespace orinthe {

namespace {

const std::string& ItemName(const TBookmarkTreeItem& item) {
    return item.IsBookmark() ? item.Bookmark->Name : item.Folder->Name();
}

}  // namespace

std::vector<TBookmarkTreeItem> BookmarkTreeChildren(TTreeNode& folder, bool sorted) {
    std::vector<TBookmarkTreeItem> items;
    items.reserve(folder.Bookmarks().size() + static_cast<size_t>(folder.ChildCount()));
    for (TBookmark* bookmark : folder.Bookmarks()) items.push_back({&folder, bookmark});
    for (int32_t i = 0; i < folder.ChildCount(); ++i)
        items.push_back({&folder.GetChild(i), nullptr});
    // Names differing only in case, such as "Notes" and "notes", compare as equal, so the stable
    // sort keeps their stored order.
    if (sorted) std::stable_sort(items.begin(), items.end(), BookmarkTreeItemLess);
    return items;
}

bool BookmarkTreeItemLess(const TBookmarkTreeItem& a, const TBookmarkTreeItem& b) {
    // Settles mixed pairs only; two folders or two bookmarks go on to the name comparison.
    if (a.IsFolder() != b.IsFolder()) return a.IsFolder();
    return CompareTextNoCase(ItemName(a), ItemName(b)) < 0;
}

TNodeInfo GetNodeInfo(const TBookmarkTreeItem& item, int32_t column) {
    TNodeInfo info;
    if (item.IsBookmark()) {
        info.Kind = TBookmarkNodeKind::nkBookmark;
        if (column == kBookmarkNameColumn)
            info.Text = item.Bookmark->Name;
        else if (column == kBookmarkBookColumn && item.Bookmark->Owner)
            info.Text = item.Bookmark->Owner->Title();
    } else if (item.Folder && column == kBookmarkNameColumn) {
        // Folders leave the book column empty, as does a bookmark without an owning list.
        info.Text = item.Folder->Name();
    }
    return info;
}

std::string GetFolderKey(const TBookmarkTreeItem& item, const TTreeNode& top) {
    if (!item.IsFolder()) return {};
    std::vector<const TTreeNode*> path;
    // Climbs from the folder to Top, so the path is collected backwards and joined in reverse
    // below. It holds at least the folder itself, which makes back() valid. If the climb ends at a
    // parentless folder other than Top, the key is empty.
    for (const TTreeNode* node = item.Folder; node; node = node->Parent()) {
        path.push_back(node);
        if (node == &top) break;
    }
    if (path.back() != &top) return {};
    std::string key;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        key += (*it)->Name() + kBookmarkFolderKeySeparator;
    return key;
}

TTreeNode* FocusedFolder(TTreeNode& root, const TBookmarkTreeItem* focused) {
    // A focused bookmark answers with the folder holding it; nothing focused answers with the
    // root.
    return focused && focused->Folder ? focused->Folder : &root;
}

TTreeNode* FocusedSubfolder(const TTreeNode& root, const TBookmarkTreeItem* focused) {
    if (!focused || !focused->IsFolder() || focused->Folder == &root) return nullptr;
    return focused->Folder;
}

TBookmark* FocusedBookmark(const TBookmarkTreeItem* focused) {
    return focused ? focused->Bookmark : nullptr;
}

}  // namespace orinthe
