// The rules of the bookmark dialogs apart from their widgets: which buttons of "Manage and Use
// Bookmarks" a focused entry enables, the link that opens a bookmark, the lines a Copy puts on
// the clipboard, and the folder changes of Delete and Move. Every change that frees or moves a
// bookmark first lets the caller drop the bookmark's row (RemoveRow) and takes the bookmark out
// of its folder, so nothing shown points at a freed bookmark; a list file that cannot be written
// puts that bookmark back into its folder and raises EBookmarkFileError, the ones not reached yet
// stay as they were.
//
// Thread-safety: GUI thread only, like the folder tree and the bookmark lists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "study/Bookmarks/Core/BookmarkTreeRules.h"

namespace orinthe {

inline constexpr int32_t kBookmarkDialogHelpContext = 3000;
inline constexpr const char* kNewFolderTitle = "Create New Folder";
inline constexpr const char* kNewFolderPrompt = "Enter the new folder name:";
inline constexpr const char* kNewFolderDefault = "New Folder";
inline constexpr const char* kRenameFolderTitle = "Rename Folder";
inline constexpr const char* kRenameBookmarkTitle = "Rename Bookmark";
inline constexpr const char* kRenamePrompt = "Enter a new name for this item:";
inline constexpr const char* kDeleteFolderNote =
    "Deleting a folder will delete all the bookmarks contained within the folder.";
inline constexpr const char* kAlreadyInFolderMessage =
    "The bookmark is already in the folder you selected.";
inline constexpr const char* kNoBookmarksMessage =
    "You can use the following window to organize or jump to your bookmarks. To create a  "
    "bookmark, open a book and click the book window's Bookmark button.";
inline constexpr const char* kBookmarkSectionParam = "sec";

struct TManageButtonStates {
    bool GoTo = false;  // also the default button then
    bool Move = false;
    bool Copy = false;
    bool Rename = false;
    bool Delete = false;
    friend bool operator==(const TManageButtonStates&, const TManageButtonStates&) = default;
};

// Focused null: nothing focused.
TManageButtonStates ManageButtonStates(const TTreeNode& root, const TBookmarkTreeItem* focused);

// The book link of the bookmark's book with "sec" = its position.
std::string BookmarkLink(const TBookmark& bookmark);

struct TBookmarkClipboard {
    std::string Html;  // one link per bookmark, joined by "<br />"; names escaped
    std::string Text;  // one name per line, joined by CR LF
};
TBookmarkClipboard BookmarkClipboardLines(const std::vector<TBookmark*>& bookmarks);

// What Copy takes: the focused sub-folder's own bookmarks (none for the root) and the focused
// bookmark.
std::vector<TBookmark*> CopySelection(const TTreeNode& root, const TBookmarkTreeItem* focused);

// The bookmarks filed in the folder and, at any depth, its sub-folders; the folder's own first.
std::vector<TBookmark*> FolderBookmarks(const TTreeNode& folder);

// The question of Delete for the focused entry.
std::string DeleteQuestion(const TBookmarkTreeItem& item);

using TRemoveBookmarkRow = std::function<void(TBookmark& bookmark)>;

// Deletes every bookmark of FolderBookmarks from its book's list, one at a time, each after
// its row and folder entry are gone. The folder itself stays for the caller to remove.
void DeleteFolderBookmarks(TTreeNode& folder, const TRemoveBookmarkRow& removeRow);
// Deletes one bookmark filed in Folder, as above.
void DeleteFiledBookmark(TTreeNode& folder, TBookmark& bookmark,
                         const TRemoveBookmarkRow& removeRow);

enum class TMoveResult { mrMoved, mrAlreadyThere, mrNoFolder };
// Files the bookmark in the folder with the identifier: its row and old folder entry go, its
// Category changes and its list is written, and the new folder holds it. The folder it is
// already in, or a folder the tree does not have, changes nothing.
TMoveResult MoveBookmark(TTreeNode& root, TBookmark& bookmark, int32_t folderId,
                         const TRemoveBookmarkRow& removeRow);

}  // namespace orinthe
