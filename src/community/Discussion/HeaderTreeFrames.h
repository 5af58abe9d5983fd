// The header tree of a group window: a QTreeView over a THeaderTreeModel of the group's header
// tree (Subject, From, Date), conversations by their latest message, replies in the order they
// were written, unread rows bold (a collapsed conversation too while a reply is unread), authors
// of "dgcolors.ini" in their colours. The model follows the tree as it grows (OnChildAdded) and
// as read flags change (OnReadChanged); the header the focus rests on for 200 ms is reported
// through OnSelect. Ctrl-click shows "Header Properties".
//
// The model reads the tree on the GUI thread only: whoever changes the tree on another thread
// detaches it first (SetHeaders (0, nullptr)) and shows it again afterwards.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QAbstractItemModel>
#include <QWidget>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "community/Discussion/Core/HeaderNodes.h"
#include "community/Discussion/Core/HeaderTreeRules.h"

class QTimer;
class QTreeView;

namespace orinthe {

class TTreeState;
class TTreeViewWalk;

class THeaderTreeModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    explicit THeaderTreeModel(QObject* parent = nullptr);
    ~THeaderTreeModel() override;

    // The tree shown (not owned), or none; lets go of the old tree's handlers.
    void SetRoot(THeaderNode* root);
    THeaderNode* Root() const { return FRoot; }
    void SetColors(const TAuthorColors* colors) { FColors = colors; }
    bool Descending() const { return FDescending; }
    void SetDescending(bool descending);
    // Every row drawn again (after a change that sent no events).
    void RefreshAll();

    static THeaderNode* Node(const QModelIndex& index);
    QModelIndex IndexOf(const THeaderNode* node, int column = 0) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    // The children of a node in list order, made (and followed) when first asked for.
    std::vector<THeaderNode*>& Order(const THeaderNode* node) const;
    void SortChildren(const THeaderNode* parent, std::vector<THeaderNode*>& children) const;
    void Renumber(const std::vector<THeaderNode*>& children) const;
    void Follow(THeaderNode& node) const;
    void Unfollow();
    void ResortAll();
    void HeaderAdded(THeaderNode& parent, THeaderNode& child);
    void HeaderReadChanged(THeaderNode& header);

    THeaderNode* FRoot = nullptr;
    const TAuthorColors* FColors = nullptr;
    bool FDescending = true;
    mutable std::unordered_map<const THeaderNode*, std::vector<THeaderNode*>> FOrder;
    mutable std::unordered_map<const THeaderNode*, int> FRow;
    mutable std::vector<THeaderNode*> FFollowed;
};

class THeaderTreeFrame : public QWidget {
    Q_OBJECT
  public:
    explicit THeaderTreeFrame(QWidget* parent = nullptr);
    ~THeaderTreeFrame() override;

    // Shows a header tree; (0, nullptr) empties the view.
    void SetHeaders(int32_t groupID, THeaderNode* root);
    void SaveTreeState();
    void RestoreTreeState();
    // Forgets a saved state whose reload will not come (its task was dropped).
    void DropTreeState();
    void LoadAuthorColors();
    // Repaints every row (after a change of many read flags).
    void RefreshAll();

    QTreeView* Tree() const { return FTree; }
    THeaderTreeModel* Model() const { return FModel; }
    QTimer* SelectionTimer() const { return FTimer; }
    const TAuthorColors& AuthorColors() const { return FColors; }
    THeaderNode* LastSelected() const { return FLastSelected; }
    THeaderNode* FocusedHeader() const;
    int32_t GroupID() const { return FGroupID; }
    // The user is dragging a column border: the Subject column is not fitted meanwhile.
    bool DraggingBorder() const { return FBorderDrag; }

    std::function<void(THeaderTreeFrame& sender, THeaderNode& header)> OnSelect;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void TimerExpired();
    void FocusChanged();
    void Expanded(const QModelIndex& index);
    void FitSubjectColumn();
    // Whether x (in the header's viewport) lies on the grip of a section's right border.
    bool OnSectionBorder(int x) const;

    int32_t FGroupID = 0;
    THeaderNode* FLastSelected = nullptr;
    TAuthorColors FColors;
    std::unique_ptr<TTreeState> FTreeState;
    QTreeView* FTree;
    THeaderTreeModel* FModel;
    QTimer* FTimer;
    QModelIndex FPressed;
    bool FExpanding = false;
    bool FHeaderPressed = false;
    bool FBorderDrag = false;
    bool FFitting = false;
};

// Whether the view draws the row of the index in bold.
bool HeaderRowIsBold(const QTreeView& view, const QModelIndex& index);

// The "Header Properties" dialog of a header, opened without a loop of its own.
void ShowHeaderProperties(QWidget* parent, const THeaderNode& header, int32_t groupID);

}  // namespace orinthe
