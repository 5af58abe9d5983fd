/*
 * Turns the focused tree entry into button states, links, clipboard lines and questions, and
 * carries out the folder side of deleting and moving bookmarks. Deletes and moves of a filed
 * bookmark go through DetachAndChange, which fixes the order: row first, folder entry second, list
 * change last. A failing list change undoes the folder entry and passes the exception on. The
 * walks over the folder tree use an explicit stack instead of recursion.
 */
#include "study/Bookmarks/Core/BookmarkDialogRules.h"

#include "foundation/Links/LinkUtils.h"
#include "reading/BookReading/Core/BookMarks.h"

namespace orinthe {

TManageButtonStates ManageButtonStates(const TTreeNode& root, const TBookmarkTreeItem* focused) {
    TManageButtonStates states;
    if (!focused) return states;
    states.GoTo = focused->IsBookmark();
    states.Move = states.GoTo;
    states.Copy = true;
    // Only the top folder is refused, compared by address; a bookmark filed directly in it can
    // still be renamed and deleted.
    states.Rename = !(focused->IsFolder() && focused->Folder == &root);
    states.Delete = states.Rename;
    return states;
}

std::string BookmarkLink(const TBookmark& bookmark) {
    // A bookmark without an owning list still yields a link, built from a default book identifier.
    TBookID id = bookmark.Owner ? bookmark.Owner->BookID() : TBookID{};
    return CreateExtendedBookURL(id.Pub, id.Book,
                                 {{kBookmarkSectionParam, int64_t{bookmark.Section}}});
}

TBookmarkClipboard BookmarkClipboardLines(const std::vector<TBookmark*>& bookmarks) {
    TBookmarkClipboard lines;
    for (size_t i = 0; i < bookmarks.size(); ++i) {
        if (i > 0) {
            lines.Html += "<br />";
            lines.Text += "\r\n";
        }
        const TBookmark& bookmark = *bookmarks[i];
        // The link is escaped as well as the name because it sits inside a quoted attribute. The
        // plain text takes the name unescaped.
        lines.Html += "<a href=\"" + EscapeHTML(BookmarkLink(bookmark)) + "\">" +
                      EscapeHTML(bookmark.Name) + "</a>";
        lines.Text += bookmark.Name;
    }
    return lines;
}

std::vector<TBookmark*> CopySelection(const TTreeNode& root, const TBookmarkTreeItem* focused) {
    std::vector<TBookmark*> selection;
    // At most one of the two steps adds something: a sub-folder entry has no Bookmark, and a
    // bookmark entry is no folder. Bookmarks in deeper folders are not taken.
    if (const TTreeNode* folder = FocusedSubfolder(root, focused)) selection = folder->Bookmarks();
    if (TBookmark* bookmark = FocusedBookmark(focused)) selection.push_back(bookmark);
    return selection;
}

std::vector<TBookmark*> FolderBookmarks(const TTreeNode& folder) {
    std::vector<TBookmark*> bookmarks;
    std::vector<const TTreeNode*> pending{&folder};
    while (!pending.empty()) {
        const TTreeNode* node = pending.back();
        pending.pop_back();
        bookmarks.insert(bookmarks.end(), node->Bookmarks().begin(), node->Bookmarks().end());
        // Pushed last first, so the first child is popped first. With children A and B, and A1
        // below A, the order is folder, A, A1, B.
        for (int32_t i = node->ChildCount() - 1; i >= 0; --i) pending.push_back(&node->GetChild(i));
    }
    return bookmarks;
}

std::string DeleteQuestion(const TBookmarkTreeItem& item) {
    const bool folder = item.IsFolder();
    const std::string& name = folder ? item.Folder->Name() : item.Bookmark->Name;
    return "Are you sure you want to delete " + name + "? " + (folder ? kDeleteFolderNote : "");
}

namespace {

// Finds the folder by comparing addresses, without reading the bookmark or relying on its
// Category. Returns null when no folder from Top down lists it.
TTreeNode* FolderHolding(TTreeNode& top, const TBookmark& bookmark) {
    std::vector<TTreeNode*> pending{&top};
    while (!pending.empty()) {
        TTreeNode* node = pending.back();
        pending.pop_back();
        for (const TBookmark* filed : node->Bookmarks())
            if (filed == &bookmark) return node;
        for (int32_t i = 0; i < node->ChildCount(); ++i) pending.push_back(&node->GetChild(i));
    }
    return nullptr;
}

// Drops the row and the folder entry, then lets Change free or rewrite the bookmark; when
// Change raises, the bookmark is filed in its folder again.
template <typename TChange>
void DetachAndChange(TTreeNode& folder, TBookmark& bookmark, const TRemoveBookmarkRow& removeRow,
                     TChange change) {
    if (removeRow) removeRow(bookmark);
    // The entry goes before the change because a delete may free the bookmark, and the folder must
    // not be left pointing at it. On failure the entry is filed again under the same folder's
    // identifier; the row is not made again here.
    folder.DetachBookmark(&bookmark);
    try {
        change();
    } catch (...) {
        folder.AttachBookmark(&bookmark, folder.Id());
        throw;
    }
}

}  // namespace

void DeleteFiledBookmark(TTreeNode& folder, TBookmark& bookmark,
                         const TRemoveBookmarkRow& removeRow) {
    // Read before detaching and captured by value. With no owning list, the bookmark just leaves
    // its folder.
    TBookmarkList* list = bookmark.Owner;
    DetachAndChange(folder, bookmark, removeRow, [list, &bookmark] {
        if (list) list->DeleteBookmark(bookmark);
    });
}

void DeleteFolderBookmarks(TTreeNode& folder, const TRemoveBookmarkRow& removeRow) {
    // FolderBookmarks returns its own vector, so detaching entries during the loop does not
    // disturb it. The vector does not say which folder holds each bookmark, hence the search. An
    // exception ends the loop, and the bookmarks deleted before it stay deleted.
    for (TBookmark* bookmark : FolderBookmarks(folder))
        if (TTreeNode* holder = FolderHolding(folder, *bookmark))
            DeleteFiledBookmark(*holder, *bookmark, removeRow);
}

TMoveResult MoveBookmark(TTreeNode& root, TBookmark& bookmark, int32_t folderId,
                         const TRemoveBookmarkRow& removeRow) {
    TTreeNode* target = root.FindById(folderId);
    if (!target) return TMoveResult::mrNoFolder;
    // Decided by the bookmark's Category, not by which folder lists it. Both early returns come
    // before anything is touched.
    if (bookmark.Category == folderId) return TMoveResult::mrAlreadyThere;
    TTreeNode* holder = FolderHolding(root, bookmark);
    const int32_t oldCategory = bookmark.Category;
    auto change = [&] {
        bookmark.Category = folderId;
        try {
            if (bookmark.Owner) bookmark.Owner->SaveToFile();
        } catch (...) {
            // Restored before the exception reaches DetachAndChange, so the bookmark is filed
            // again with its old number. Moving from 3 to 5 with a failed save leaves Category at
            // 3 and the entry in the old folder.
            bookmark.Category = oldCategory;
            throw;
        }
    };
    if (holder)
        DetachAndChange(*holder, bookmark, removeRow, change);
    else
        change();
    // Reached only after the change succeeded, so a failed save never leaves the bookmark listed
    // in the target.
    target->AttachBookmark(&bookmark, folderId);
    return TMoveResult::mrMoved;
}

}  // namespace orinthe
