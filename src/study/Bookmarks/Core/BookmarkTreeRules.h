// What the bookmark tree shows of a folder tree: each folder lists its own bookmarks, then its
// sub-folders, in stored order; the manage view sorts them (folders first, then by name without
// regard to case). Cells: a folder shows its name in the first column; a bookmark its name and
// the title of its book's list. A folder's key for the remembered expansion is the path of names
// from the top folder down, each followed by "\" ("My Bookmarks\Sermons\"). The focus rules
// answer which folder, sub-folder or bookmark a focused entry stands for.
//
// Thread-safety: pure functions over a tree the caller holds on the GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "study/Bookmarks/Core/TreeNodes.h"

namespace orinthe {

// One entry of the tree: a folder (Bookmark null) or a bookmark with the folder holding it.
struct TBookmarkTreeItem {
    TTreeNode* Folder = nullptr;
    TBookmark* Bookmark = nullptr;

    bool IsFolder() const { return Folder && !Bookmark; }
    bool IsBookmark() const { return Bookmark != nullptr; }
    friend bool operator==(const TBookmarkTreeItem&, const TBookmarkTreeItem&) = default;
};

enum class TBookmarkNodeKind : uint8_t { nkFolder = 0, nkBookmark = 1 };

struct TNodeInfo {
    std::string Text;
    TBookmarkNodeKind Kind = TBookmarkNodeKind::nkFolder;
};

inline constexpr int32_t kBookmarkNameColumn = 0;
inline constexpr int32_t kBookmarkBookColumn = 1;
inline constexpr const char* kBookmarkFolderKeySeparator = "\\";

// The entries below a folder: unsorted its bookmarks then its sub-folders, stored order;
// sorted folders first, then by name without regard to case (stable among equals).
std::vector<TBookmarkTreeItem> BookmarkTreeChildren(TTreeNode& folder, bool sorted);
// True when a goes before b in the sorted order.
bool BookmarkTreeItemLess(const TBookmarkTreeItem& a, const TBookmarkTreeItem& b);
TNodeInfo GetNodeInfo(const TBookmarkTreeItem& item, int32_t column);
// The folder names from Top down to Folder, each followed by "\"; empty for a folder outside
// Top or for a bookmark.
std::string GetFolderKey(const TBookmarkTreeItem& item, const TTreeNode& top);

// Null entries stand for nothing focused.
TTreeNode* FocusedFolder(TTreeNode& root, const TBookmarkTreeItem* focused);
TTreeNode* FocusedSubfolder(const TTreeNode& root, const TBookmarkTreeItem* focused);
TBookmark* FocusedBookmark(const TBookmarkTreeItem* focused);

}  // namespace orinthe
