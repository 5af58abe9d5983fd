// The tree of discussion groups in the navigator: a QTreeView over a TGroupTreeModel of the
// shared TNewsgroupNode tree, with the toolbar "DGGroupToolbar" (one window or many, expand,
// collapse, log out, the user's name). A group is drawn bold while it or a group below it has
// unread or unchecked messages, underlined under the mouse; a left click on a group asks for
// its window (OnGroupClick), on a folder opens or closes it; a right click only selects. The
// menu offers "Mark All as Read" for a group shown in a window.
//
// The model follows the nodes' OnChange while it shows them; SetRoot lets go of the old tree's
// handlers first, so a group window that keeps an old node never calls into the frame.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "community/Discussion/Core/NewsgroupNodes.h"
#include "shell/Controls/CaptionTreeViews.h"
#include "shell/Controls/LazyTreeModels.h"

class QLabel;
class QMenu;

namespace orinthe {

class TUIToolbar;

inline constexpr const char* GroupTreeCaption = "Discussion Groups";
inline constexpr const char* CatchUpCaption = "Mark All as Read";

// The tree model over the group nodes.
class TGroupTreeModel : public TLazyTreeModel, private ITreeNodes {
    Q_OBJECT
  public:
    explicit TGroupTreeModel(QObject* parent = nullptr);
    ~TGroupTreeModel() override;

    void SetRoot(std::shared_ptr<TNewsgroupNode> root);
    const std::shared_ptr<TNewsgroupNode>& Root() const { return FRoot; }
    static TNewsgroupNode* Node(const QModelIndex& index);

  private:
    std::vector<void*> Children(void* node) override;
    bool HasChildren(void* node) override;
    QVariant Data(void* node, int column, int role, bool expanded) override;
    QVariant HeaderData(int section, int role) override;
    void Follow(TNewsgroupNode* root, bool follow);
    void NodeChanged(TNewsgroupNode& node);

    std::shared_ptr<TNewsgroupNode> FRoot;
};

class TGroupTreeFrame : public QWidget {
    Q_OBJECT
  public:
    explicit TGroupTreeFrame(QWidget* parent = nullptr);
    ~TGroupTreeFrame() override;

    // The tree shown, or none (null).
    void SetRoot(std::shared_ptr<TNewsgroupNode> root);
    QTreeView* Tree() const { return FTree; }
    TGroupTreeModel* Model() const { return FModel; }
    TUIToolbar* Toolbar() const { return FToolbar; }
    QLabel* EmptyLabel() const { return FEmpty; }
    QMenu* LocalMenu() const { return FMenu; }
    // Fills the menu for the selected node.
    void LocalMenuPopup();
    // A toolbar button by name ("onewinbtn", "multwinbtn", "logoutbtn", "expandbtn",
    // "collapsebtn").
    void ToolbarClick(const std::string& name);

    std::function<void(TNewsgroupNode& group)> OnGroupClick;
    std::function<void(TNewsgroupNode& group)> OnCatchUp;
    // Whether the group is shown in a window (Mark All as Read is offered then).
    std::function<bool(TNewsgroupNode& group)> IsGroupOpen;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static QString NoGroupsCaption();
    void ShowWindowButtons();
    // The column is as wide as its widest text (bold where the node is), at least the view's
    // width; a longer text scrolls sideways rather than being cut.
    void FitGroupColumn();

    TUIToolbar* FToolbar = nullptr;
    TCaptionTreeView* FTree;
    TGroupTreeModel* FModel;
    QLabel* FEmpty;
    QMenu* FMenu;
    // Set while the view expands every folder: it reports each one from inside its layout.
    bool FExpandingAll = false;
};

}  // namespace orinthe
