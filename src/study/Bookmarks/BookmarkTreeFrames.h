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

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/Controls/LazyTreeModels.h"
#include "study/Bookmarks/Core/BookmarkTreeRules.h"
#include "study/Trees/Core/TreeStates.h"

class QResizeEvent;
class QTreeView;

namespace orinthe {

class IDesktopSettings;

// An input box that opens with Value and does not wait: Accepted hears the edited text on OK
// (nothing is heard on Cancel).
using TInputAccepted = std::function<void(const std::string& value)>;
using TInputQuery = std::function<void(const std::string& title, const std::string& prompt,
                                       const std::string& value, TInputAccepted accepted)>;
// The input box of the dialogs, window-modal over Parent and opened with open(); the text has no
// length limit. The answer runs through the command guard.
TInputQuery DialogInputQuery(QWidget* parent);

// The desktop's folder tree for a dialog: Opened hears it at once, or, when the file cannot be
// read, after the user agreed (a question opened with open()) to set the file aside and start
// with no folders. After Cancel nothing more happens. Desktop must outlive the question.
void LoadFoldersForDialog(const IDesktopSettings& desktop,
                          std::function<void(std::unique_ptr<TTreeNode> root)> opened);

// The tree model over the folders and their bookmarks; a node is a folder's or a bookmark's
// address.
class TBookmarkTreeModel : public TLazyTreeModel, private ITreeNodes {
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

    // Called with the row of a folder added below a shown folder.
    std::function<void(const QModelIndex& index)> OnFolderAdded;

  private:
    std::vector<void*> Children(void* node) override;
    bool HasChildren(void* node) override;
    QVariant Data(void* node, int column, int role, bool expanded) override;
    int ColumnCount() override;
    QVariant HeaderData(int section, int role) override;
    void Dropped(void* node) override;
    // Makes the node of an entry known (and follows a folder's changes).
    void* Know(const TBookmarkTreeItem& item);
    void Watch(TTreeNode& folder);
    void FolderChanged(TTreeNode& sender, TTreeNode& node, int32_t kind);

    TTreeNode* FRoot = nullptr;
    bool FSorted = false;
    // The entries shown, by their address.
    std::unordered_map<const void*, TBookmarkTreeItem> FItems;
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
    // frame focuses it) and writes the desktop's folder file at once; then Added runs. Nothing
    // happens on Cancel.
    void NewFolder(const TInputQuery& query, const IDesktopSettings& desktop,
                   std::function<void()> added = {});

    // Column 0 as wide as the frame less 10, now and at every resize (the folder pickers).
    void SetNameColumnFillsFrame(bool fills);

    QTreeView* Tree() const { return FTree; }
    TBookmarkTreeModel* Model() const { return FModel; }
    std::function<void()> OnFocusChanged;
    std::function<void()> OnDoubleClick;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FitNameColumn();

    QTreeView* FTree = nullptr;
    TBookmarkTreeModel* FModel = nullptr;
    TTreeState FTreeState;
    bool FNameColumnFills = false;
};

}  // namespace orinthe
