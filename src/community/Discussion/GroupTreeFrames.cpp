/*
 * Shows a tree of group nodes and turns clicks, menu picks and toolbar buttons into callbacks or
 * into changes of the desktop options and the current user. SetRoot hands a tree to the model,
 * which answers the view straight from the nodes and listens to their OnChange to repaint them.
 * The delegate adds what depends on the mouse or on an open folder. The column width is fitted
 * again whenever rows, texts or the view's size change, and the callbacks are tested at the time
 * of use, so they may be set after construction.
 */
#include "community/Discussion/GroupTreeFrames.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <vector>

#include "community/Discussion/Core/NavigatorGroups.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/CurrentUsers.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"

namespace orinthe {

namespace {

constexpr const char* kToolbarName = "DGGroupToolbar";

// A GroupID of 0 marks a folder. The null test lets callers pass the result of Node on without
// checking it.
bool IsGroup(const TNewsgroupNode* node) {
    return node && node->GroupID != 0;
}

// Bold by the node's rule, underlined under the mouse when a group can be opened.
class TGroupTreeDelegate : public QStyledItemDelegate {
  public:
    TGroupTreeDelegate(TGroupTreeFrame& frame) : QStyledItemDelegate(&frame), FFrame(frame) {}

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base class fills the option from the model first; run later, it would overwrite the
        // font and icon set below.
        QStyledItemDelegate::initStyleOption(option, index);
        const TNewsgroupNode* node = TGroupTreeModel::Node(index);
        if (!node) return;
        const bool hot = option->state & QStyle::State_MouseOver;
        // Without an OnGroupClick handler a click opens nothing, so the underline stays away as
        // well.
        if (hot && IsGroup(node) && FFrame.OnGroupClick) option->font.setUnderline(true);
        // The model returns the closed folder picture whatever the state, so the open one is put
        // in here.
        if (!IsGroup(node) && (option->state & QStyle::State_Open))
            option->icon = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    }

  private:
    TGroupTreeFrame& FFrame;
};

}  // namespace

// TGroupTreeModel ------------------------------------------------------------------------------

TGroupTreeModel::TGroupTreeModel(QObject* parent) : TLazyTreeModel(parent) {
    // The model is its own source of nodes: the base class reaches the private ITreeNodes methods
    // through this reference.
    SetNodes(*this);
}

TGroupTreeModel::~TGroupTreeModel() {
    // The tree is shared and may outlive the model, while its handlers capture this model's
    // address; they have to go first.
    Follow(FRoot.get(), false);
}

// Sets or clears the handler on the root and all nodes below it, using a list of pending nodes
// instead of recursion. Only nodes present at the call are reached, so a tree should be complete
// before it is passed to SetRoot.
void TGroupTreeModel::Follow(TNewsgroupNode* root, bool follow) {
    if (!root) return;
    std::vector<TNewsgroupNode*> pending{root};
    while (!pending.empty()) {
        TNewsgroupNode* node = pending.back();
        pending.pop_back();
        if (follow)
            node->OnChange = [this](TNewsgroupNode& changed) { NodeChanged(changed); };
        else
            node->OnChange = nullptr;
        for (size_t k = 0; k < node->ChildCount(); ++k) pending.push_back(node->GetChild(k));
    }
}

void TGroupTreeModel::SetRoot(std::shared_ptr<TNewsgroupNode> root) {
    // The swap happens inside the reset because the view's indexes point at nodes of the old tree.
    // The old handlers are cleared before FRoot is replaced, since that assignment may destroy the
    // old tree; clearing before following also keeps the handlers when the same root is set again.
    Reset([&] {
        Follow(FRoot.get(), false);
        FRoot = std::move(root);
        Follow(FRoot.get(), true);
    });
}

// The walk stops below the root, which has no row of its own. For a group inside two nested
// folders it repaints three nodes: the group and both folders.
void TGroupTreeModel::NodeChanged(TNewsgroupNode& node) {
    // The node and every folder above it may change their bold state.
    for (TNewsgroupNode* n = &node; n && n != FRoot.get(); n = n->Parent()) RepaintNode(n);
}

TNewsgroupNode* TGroupTreeModel::Node(const QModelIndex& index) {
    return static_cast<TNewsgroupNode*>(TLazyTreeModel::Node(index));
}

std::vector<void*> TGroupTreeModel::Children(void* node) {
    // A null node stands for the invisible root, so the top rows are the children of FRoot.
    // Without a tree there are none.
    const TNewsgroupNode* parent = node ? static_cast<TNewsgroupNode*>(node) : FRoot.get();
    std::vector<void*> children;
    for (size_t k = 0; parent && k < parent->ChildCount(); ++k)
        children.push_back(parent->GetChild(k));
    return children;
}

bool TGroupTreeModel::HasChildren(void* node) {
    const TNewsgroupNode* parent = node ? static_cast<TNewsgroupNode*>(node) : FRoot.get();
    return parent && parent->ChildCount() > 0;
}

QVariant TGroupTreeModel::Data(void* n, int, int role, bool) {
    const TNewsgroupNode* node = static_cast<TNewsgroupNode*>(n);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return QString::fromStdString(node->GetDisplayText());
        case Qt::FontRole: {
            QFont font;
            font.setBold(node->IsBold());
            return font;
        }
        case Qt::DecorationRole:
            return QApplication::style()->standardIcon(IsGroup(node) ? QStyle::SP_FileIcon
                                                                     : QStyle::SP_DirClosedIcon);
        default:
            return {};
    }
}

QVariant TGroupTreeModel::HeaderData(int section, int role) {
    if (section == 0 && role == Qt::DisplayRole) return QString(GroupTreeCaption);
    return {};
}

// TGroupTreeFrame ------------------------------------------------------------------------------

TGroupTreeFrame::TGroupTreeFrame(QWidget* parent) : QWidget(parent) {
    setObjectName("GroupTreeFrame");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // FToolbar stays null when there is no toolbar manager; the frame then works without one,
    // which is why its uses are tested.
    if (TToolbarManager* manager = ToolbarManager())
        FToolbar = manager->CreateToolbar(kToolbarName, this);
    if (FToolbar) {
        layout->addWidget(FToolbar);
        FToolbar->OnButtonClick = [this](TImageButton* button) {
            const std::string name = button->Name();
            RunGuarded("GroupToolbarClick", [this, name] { ToolbarClick(name); });
        };
    }
    FModel = new TGroupTreeModel(this);
    FTree = new TCaptionTreeView(this);
    FTree->setObjectName("GroupTree");
    FTree->setModel(FModel);
    FTree->setItemDelegate(new TGroupTreeDelegate(*this));
    FTree->setHeaderHidden(false);
    FTree->setUniformRowHeights(false);
    // On the caption or picture: the expand button left of it toggles by itself.
    FTree->SetClickArea(TTreeClickArea::caItem);
    // The click handler below opens and closes folders itself; a second toggle by the view would
    // undo the first.
    FTree->SetTogglesFolders(false);
    FTree->IsHot = [](const QModelIndex& index) { return IsGroup(TGroupTreeModel::Node(index)); };
    FTree->OnEntryClick = [this](const QModelIndex& index) {
        TNewsgroupNode* node = TGroupTreeModel::Node(index);
        if (IsGroup(node)) {
            if (OnGroupClick) RunGuarded("GroupClick", [this, node] { OnGroupClick(*node); });
        } else if (node && node->ChildCount() > 0) {
            FTree->setExpanded(index, !FTree->isExpanded(index));
        }
    };
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    FTree->header()->setSectionsClickable(false);
    FTree->header()->setStretchLastSection(false);
    FTree->viewport()->installEventFilter(this);
    // Resizing the column inside the view's own layout leaves its rows half built: folders
    // drawn closed that a click no longer collapses.
    connect(FTree, &QTreeView::expanded, this, [this] {
        if (!FExpandingAll) FitGroupColumn();
    });
    connect(FTree, &QTreeView::collapsed, this, [this] { FitGroupColumn(); });
    // A node that turns bold needs more room for the same text, so repaints fit the column too.
    connect(FModel, &QAbstractItemModel::dataChanged, this, [this] { FitGroupColumn(); });
    connect(FModel, &QAbstractItemModel::rowsInserted, this, [this] { FitGroupColumn(); });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { FitGroupColumn(); });
    layout->addWidget(FTree, 1);
    FEmpty = new QLabel(NoGroupsCaption(), FTree);
    FEmpty->setObjectName("EmptyLabel");
    FEmpty->setWordWrap(true);
    // The label lies over the tree, which still has to receive the clicks made there.
    FEmpty->setAttribute(Qt::WA_TransparentForMouseEvents);
    FEmpty->hide();
    FMenu = new QMenu(this);
    connect(FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu is rebuilt for every request, because the selection and the open windows may
        // have changed since the last one. An empty menu is not shown.
        LocalMenuPopup();
        if (!FMenu->isEmpty()) FMenu->popup(FTree->viewport()->mapToGlobal(at));
    });
    ShowWindowButtons();
}

TGroupTreeFrame::~TGroupTreeFrame() {
    // Detaches from the nodes while the frame's members still exist. The model is a child object
    // and would otherwise let go only during the base destructor, after those members are gone.
    FModel->SetRoot(nullptr);
}

QString TGroupTreeFrame::NoGroupsCaption() {
    return QString::fromUtf8(NoGroupsText);
}

void TGroupTreeFrame::ShowWindowButtons() {
    if (!FToolbar) return;
    const TDesktop* desktop = CurrentDesktop();
    // Without a desktop the setting counts as one shared window, the same default that a click on
    // a group uses.
    const bool reuse = desktop ? desktop->Options().ReuseDGWindows : true;
    // The two buttons mirror one option, so exactly one of them is down.
    FToolbar->SetButtonState("onewinbtn", reuse ? bsDown : bsUp);
    FToolbar->SetButtonState("multwinbtn", reuse ? bsUp : bsDown);
    const TCurrentUser* user = CurrentUser();
    FToolbar->SetLabelText("UsernameLabel", user ? user->ScreenName() : std::string());
}

void TGroupTreeFrame::SetRoot(std::shared_ptr<TNewsgroupNode> root) {
    ShowWindowButtons();
    // Must be read before root is moved away below. A null root is not empty: the label appears
    // only for a list that is there and holds nothing.
    const bool empty = root && root->ChildCount() == 0;
    FModel->SetRoot(std::move(root));
    // The label is in no layout and is placed by hand, 2 pixels inside the tree and below the
    // header. With a tree of 200 by 100 and a header 20 high it starts at 2, 22 and measures 196
    // by 76.
    FEmpty->setGeometry(FTree->rect().adjusted(2, 2 + FTree->header()->height(), -2, -2));
    FEmpty->setVisible(empty);
    FitGroupColumn();
}

void TGroupTreeFrame::FitGroupColumn() {
    // Measuring the contents first lets the column shrink again after a wide text has gone. In a
    // viewport 200 wide, a text width of 120 is raised to 200, while 260 stays and scrolls.
    FTree->resizeColumnToContents(0);
    if (FTree->columnWidth(0) < FTree->viewport()->width())
        FTree->header()->resizeSection(0, FTree->viewport()->width());
}

void TGroupTreeFrame::LocalMenuPopup() {
    FMenu->clear();
    TNewsgroupNode* node = TGroupTreeModel::Node(FTree->currentIndex());
    // The menu stays empty for a folder, without a selection, when a handler is missing, or when
    // the group has no window. The last case matters because messages are marked through the open
    // window.
    if (!IsGroup(node) || !OnCatchUp || !IsGroupOpen || !IsGroupOpen(*node)) return;
    QAction* action = FMenu->addAction(CatchUpCaption);
    action->setObjectName("CatchUpAction");
    // The tree stays alive while the action may still fire.
    connect(action, &QAction::triggered, this, [this, root = FModel->Root(), node] {
        RunGuarded("CatchUpAction", [this, node] { OnCatchUp(*node); });
    });
}

void TGroupTreeFrame::ToolbarClick(const std::string& name) {
    if (name == "onewinbtn" || name == "multwinbtn") {
        if (TDesktop* desktop = CurrentDesktop()) {
            desktop->Options().ReuseDGWindows = name == "onewinbtn";
            desktop->SaveSettings();
        }
        // Runs without a desktop too, so that the pair of buttons shows the setting in force and
        // not merely the last click.
        ShowWindowButtons();
    } else if (name == "logoutbtn") {
        // A negative user ID means nobody is logged in, which is how the group windows test it; 0
        // is the guest.
        if (TCurrentUser* user = CurrentUser()) user->SetUser(-1, "");
    } else if (name == "expandbtn") {
        // Each opened folder reports itself during expandAll, and the expanded handler skips its
        // fit while this flag is set. One fit afterwards covers them all.
        FExpandingAll = true;
        FTree->expandAll();
        FExpandingAll = false;
        FitGroupColumn();
    } else if (name == "collapsebtn") {
        FTree->collapseAll();
    }
}

bool TGroupTreeFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FTree->viewport()) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Resize) {
        // The viewport changes size with the tree, so its resize event is the moment to move the
        // label and refit the column.
        FEmpty->setGeometry(FTree->rect().adjusted(2, 2 + FTree->header()->height(), -2, -2));
        FitGroupColumn();
    }
    // The event is passed on even after it was handled here, because the view needs its own resize
    // as well.
    return QWidget::eventFilter(watched, event);
}

}  // namespace orinthe
