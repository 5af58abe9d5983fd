// The community library's category tree: a QTreeView over a TCLTreeModel of a
// TCommunityLibraryTree that the frame does not own. A tree of one set shows that set's
// categories at the top, a tree of more sets one node per set; captions carry the document
// count when ShowCounts is set. A click on a leaf category selects it and fires
// OnCategoryClick; a click on a set or a category with children opens or closes it. Leaf
// categories are hot (hand cursor, underlined under the mouse); an open node shows the open
// folder image. The expanded nodes are kept in the desktop category "CategoryTree", keyed by
// TreeStateKey.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "shell/Controls/CaptionTreeViews.h"
#include "shell/Controls/LazyTreeModels.h"

class QLabel;

namespace orinthe {

class TCommunityLibraryNode;
class TCommunityLibrarySet;
class TCommunityLibraryTree;

inline constexpr const char* CategoryTreeStateCategory = "CategoryTree";

// The tree model over the category nodes.
class TCLTreeModel : public TLazyTreeModel, private ITreeNodes {
    Q_OBJECT
  public:
    explicit TCLTreeModel(QObject* parent = nullptr);

    void SetTree(TCommunityLibraryTree* tree, bool showCounts);
    static TCommunityLibraryNode* Node(const QModelIndex& index);
    // A category without sub-categories (a set's node never is one).
    static bool IsLeaf(const TCommunityLibraryNode& node);

  private:
    std::vector<void*> Children(void* node) override;
    bool HasChildren(void* node) override;
    QVariant Data(void* node, int column, int role, bool expanded) override;

    std::vector<TCommunityLibraryNode*> FTop;
    bool FShowCounts = true;
};

class TCLTreeFrame : public QWidget {
    Q_OBJECT
  public:
    explicit TCLTreeFrame(QWidget* parent = nullptr);

    // The tree shown (not owned), or none.
    void SetTree(TCommunityLibraryTree* tree);
    bool ShowCounts() const { return FShowCounts; }
    void SetShowCounts(bool show) { FShowCounts = show; }
    QTreeView* Tree() const { return FTree; }
    TCLTreeModel* Model() const { return FModel; }
    QLabel* EmptyLabel() const { return FEmpty; }
    TCommunityLibraryNode* SelectedCategory() const { return FSelected; }
    TCommunityLibrarySet* SelectedSet() const { return FSelectedSet; }
    void LoadTreeState();
    void SaveTreeState();

    std::function<void(TCLTreeFrame& sender)> OnCategoryClick;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TCaptionTreeView* FTree;
    TCLTreeModel* FModel;
    QLabel* FEmpty;
    bool FShowCounts = true;
    TCommunityLibraryNode* FSelected = nullptr;
    TCommunityLibrarySet* FSelectedSet = nullptr;
};

}  // namespace orinthe
