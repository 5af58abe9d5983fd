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

#include <QWidget>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "community/Discussion/Core/HeaderNodes.h"
#include "community/Discussion/Core/HeaderTreeRules.h"
#include "shell/Controls/CaptionTreeViews.h"
#include "shell/Controls/LazyTreeModels.h"

class QTimer;
class QTreeView;

namespace orinthe {

class TTreeState;
class TTreeViewWalk;

// The tree model over the header nodes; the children of a node are sorted when first read.
class THeaderTreeModel : public TLazyTreeModel, private ITreeNodes {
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
    // The row of a header of the tree shown, making the rows above it as needed.
    QModelIndex IndexOf(const THeaderNode* node, int column = 0) const;

  private:
    std::vector<void*> Children(void* node) override;
    bool HasChildren(void* node) override;
    QVariant Data(void* node, int column, int role, bool expanded) override;
    int ColumnCount() override { return HeaderColumnCount; }
    QVariant HeaderData(int section, int role) override;
    // The model's key of a node: the root is the top.
    const void* Key(const THeaderNode* node) const { return node == FRoot ? nullptr : node; }
    void SortChildren(const THeaderNode* parent, std::vector<THeaderNode*>& children) const;
    void Follow(THeaderNode& node);
    void Unfollow();
    void HeaderAdded(THeaderNode& parent, THeaderNode& child);
    void HeaderReadChanged(THeaderNode& header);

    THeaderNode* FRoot = nullptr;
    const TAuthorColors* FColors = nullptr;
    bool FDescending = true;
    std::unordered_set<THeaderNode*> FFollowed;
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
    TCaptionTreeView* FTree;
    THeaderTreeModel* FModel;
    QTimer* FTimer;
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
