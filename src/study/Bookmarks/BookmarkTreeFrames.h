// The bookmark tree frame: a two-column QTreeView ("Bookmark Name", "Book") over a bookmark
// folder tree and the bookmarks filed in it, used by the three bookmark dialogs. The model
// follows the folder tree structurally: a folder's rows are made from the tree when first asked
// for, and the folders' change events become row inserts (a new folder, focused), removals and
// repaints, so an event about a folder never shown is simply nothing to do. Rebuild keeps the
// expanded folders, keyed by their path of names. The dialog owns the folder tree and clears
// the frame's root before it frees the tree.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QAbstractItemModel>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "study/Bookmarks/Core/BookmarkTreeRules.h"
#include "study/Trees/Core/TreeStates.h"

class QTreeView;

namespace orinthe {

class IDesktopSettings;

// An input box: true with the edited Value on OK.
using TInputQuery =
    std::function<bool(const std::string& title, const std::string& prompt, std::string& value)>;
// The input box of the dialogs (QInputDialog), over Parent.
TInputQuery DialogInputQuery(QWidget* parent);

class TBookmarkTreeModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    explicit TBookmarkTreeModel(QObject* parent = nullptr);
    ~TBookmarkTreeModel() override;

    // One top row for Root (null: no rows); every folder shown reports its changes here.
    void SetRoot(TTreeNode* root);
    TTreeNode* Root() const { return FRoot; }
    // Folders first and by name (the manage view), or the stored order.
    void SetSorted(bool sorted);
    // Drops every row and makes them again from the tree.
    void Reset();

    std::optional<TBookmarkTreeItem> ItemOf(const QModelIndex& index) const;
    // The row of a folder below Root, making the rows of its ancestors and its own as needed.
    QModelIndex FolderIndex(const TTreeNode& folder);
    // The row of a bookmark when its folder's rows are made; invalid otherwise.
    QModelIndex BookmarkIndex(const TBookmark& bookmark) const;
    void RemoveBookmarkRow(const TBookmark& bookmark);
    void SetExpanded(const QModelIndex& index, bool expanded);

    // Called with the row of a folder added below a shown folder.
    std::function<void(const QModelIndex& index)> OnFolderAdded;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    struct TRecord {
        TBookmarkTreeItem Item;
        TRecord* Parent = nullptr;
        std::vector<TRecord*> Children;
        bool Fetched = false;
        bool Expanded = false;
    };

    TRecord* Record(const QModelIndex& index) const;
    TRecord* Find(const void* key) const;
    TRecord* MakeRecord(const TBookmarkTreeItem& item, TRecord* parent) const;
    void Fetch(TRecord& record) const;
    QModelIndex IndexOf(const TRecord& record, int column = 0) const;
    int RowOf(const TRecord& record) const;
    void RemoveRecord(TRecord& record);
    void FreeRecords(TRecord& record);
    void Watch(TTreeNode& folder) const;
    void FolderChanged(TTreeNode& sender, TTreeNode& node, int32_t kind);
    void Clear();

    TTreeNode* FRoot = nullptr;
    bool FSorted = false;
    TRecord* FTop = nullptr;
    // Folders and bookmarks by their address; rows are made on demand from const look-ups.
    mutable std::unordered_map<const void*, std::unique_ptr<TRecord>> FRecords;
};

class TBookmarkTreeFrame : public QWidget {
    Q_OBJECT
  public:
    explicit TBookmarkTreeFrame(QWidget* parent = nullptr);
    ~TBookmarkTreeFrame() override;

    void SetRoot(TTreeNode* root);
    TTreeNode* Root() const { return FModel->Root(); }
    // The manage view: folders sorted first, then by name.
    void SetManageSort(bool sorted) { FModel->SetSorted(sorted); }

    std::optional<TBookmarkTreeItem> FocusedItem() const;
    TTreeNode* FocusedFolder() const;
    TTreeNode* FocusedSubfolder() const;
    TBookmark* FocusedBookmark() const;
    // Focuses and selects an entry (a folder or a bookmark whose folder's rows are made).
    void Focus(const TBookmarkTreeItem& item);
    void DeleteBookmarkNode(const TBookmark& bookmark);
    TTreeNode* FindFolderById(int32_t id) const;
    void Rebuild();
    // "Create New Folder": asks for a name and adds the folder below the focused folder (the
    // frame focuses it) and writes the desktop's folder file at once. False when cancelled.
    bool NewFolder(const TInputQuery& query, const IDesktopSettings& desktop);

    QTreeView* Tree() const { return FTree; }
    TBookmarkTreeModel* Model() const { return FModel; }
    std::function<void()> OnFocusChanged;
    std::function<void()> OnDoubleClick;

  private:
    QTreeView* FTree = nullptr;
    TBookmarkTreeModel* FModel = nullptr;
    TTreeState FTreeState;
};

}  // namespace orinthe
