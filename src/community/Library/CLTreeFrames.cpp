/*
 * Turns the borrowed category tree into rows, icons and a selection. The frame's SetTree drops the
 * old selection and hands the tree to the model, which keeps raw node pointers and reads captions
 * and children from the nodes on request. A click goes through OnEntryClick into FSelected and
 * FSelectedSet, then to OnCategoryClick, whose handler reads them back from the sender. The tree
 * must therefore outlive its display: set another tree or null before destroying it. LoadTreeState
 * works on the rows present, so it belongs after SetTree.
 */
#include "community/Library/CLTreeFrames.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include "community/Library/Core/CLCategories.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "study/Trees/TreeViewWalks.h"
#include "study/Trees/Core/TreeStates.h"

namespace orinthe {

// TCLTreeModel ---------------------------------------------------------------------------------

TCLTreeModel::TCLTreeModel(QObject* parent) : TLazyTreeModel(parent) {
    // The model is its own node source: the base class asks Children, HasChildren and Data here
    // through the private ITreeNodes base.
    SetNodes(*this);
}

void TCLTreeModel::SetTree(TCommunityLibraryTree* tree, bool showCounts) {
    Reset([&] {
        FTop.clear();
        FShowCounts = showCounts;
        // Null or a tree of no sets leaves FTop empty, so the model has no rows. With two sets
        // there are two rows, however many categories each holds.
        if (tree && tree->SetCount() == 1) {
            TCommunityLibraryNode& root = tree->GetSet(0).Root();
            for (int32_t k = 0; k < root.ChildCount(); ++k) FTop.push_back(root.GetChild(k));
        } else if (tree) {
            for (int32_t k = 0; k < tree->SetCount(); ++k) FTop.push_back(&tree->GetSet(k).Root());
        }
    });
}

TCommunityLibraryNode* TCLTreeModel::Node(const QModelIndex& index) {
    return static_cast<TCommunityLibraryNode*>(TLazyTreeModel::Node(index));
}

std::vector<void*> TCLTreeModel::Children(void* node) {
    // The null node stands for the invisible root above the top rows.
    if (!node) return {FTop.begin(), FTop.end()};
    const auto* parent = static_cast<TCommunityLibraryNode*>(node);
    std::vector<void*> children;
    for (int32_t k = 0; k < parent->ChildCount(); ++k) children.push_back(parent->GetChild(k));
    return children;
}

bool TCLTreeModel::HasChildren(void* node) {
    return node ? static_cast<TCommunityLibraryNode*>(node)->ChildCount() > 0 : !FTop.empty();
}

bool TCLTreeModel::IsLeaf(const TCommunityLibraryNode& node) {
    // The parent test keeps a set without categories, which has no children either, from passing
    // as a clickable link.
    return node.Parent() && node.ChildCount() == 0;
}

QVariant TCLTreeModel::Data(void* n, int, int role, bool expanded) {
    const auto* node = static_cast<TCommunityLibraryNode*>(n);
    if (role == Qt::DisplayRole) {
        // A set's node is its root, named like the set.
        QString text = QString::fromStdString(node->Name());
        // A category "Maps" with 12 documents reads "Maps (12)"; with 0 it reads just "Maps".
        if (node->Parent() && FShowCounts && node->Count() > 0)
            text += QString(" (%1)").arg(node->Count());
        return text;
    }
    if (role == Qt::DecorationRole) {
        const QStyle::StandardPixmap image = IsLeaf(*node) ? QStyle::SP_FileIcon
                                             : expanded    ? QStyle::SP_DirOpenIcon
                                                           : QStyle::SP_DirClosedIcon;
        return QApplication::style()->standardIcon(image);
    }
    return {};
}

// TCLTreeFrame ---------------------------------------------------------------------------------

TCLTreeFrame::TCLTreeFrame(QWidget* parent) : QWidget(parent) {
    setObjectName("CLTreeFrame");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FModel = new TCLTreeModel(this);
    FTree = new TCaptionTreeView(this);
    FTree->setObjectName("CategoryTree");
    FTree->setModel(FModel);
    FModel->IsExpanded = [this](const QModelIndex& index) { return FTree->isExpanded(index); };
    FTree->setUniformRowHeights(false);
    FTree->SetClickArea(TTreeClickArea::caItem);
    // The click handler below opens and closes folders itself; a second toggle by the view would
    // undo it.
    FTree->SetTogglesFolders(false);
    // Leaf categories are the links: the hand cursor and the underline.
    FTree->IsHot = [](const QModelIndex& index) {
        const TCommunityLibraryNode* node = TCLTreeModel::Node(index);
        return node && TCLTreeModel::IsLeaf(*node);
    };
    FTree->OnEntryClick = [this](const QModelIndex& index) {
        TCommunityLibraryNode* node = TCLTreeModel::Node(index);
        // A set without categories also takes this branch, for want of a parent. Only a set's node
        // leaves a selected set here; a category with children clears both fields.
        if (node->ChildCount() > 0 || !node->Parent()) {
            FSelected = nullptr;
            FSelectedSet = node->Parent() ? nullptr : node->Set();
            FTree->setExpanded(index, !FTree->isExpanded(index));
        } else {
            FSelected = node;
            FSelectedSet = node->Set();
        }
        // Fires for folders too, after the fields are set, so a handler tells a leaf by
        // SelectedCategory() not being null.
        if (OnCategoryClick) RunGuarded("CategoryClick", [this] { OnCategoryClick(*this); });
    };
    // The empty label lies in no layout, so eventFilter resizes it along with the viewport.
    FTree->viewport()->installEventFilter(this);
    layout->addWidget(FTree, 1);
    FEmpty = new QLabel(QString::fromUtf8(NoCommunityCategoriesText), FTree);
    FEmpty->setObjectName("EmptyLabel");
    FEmpty->setWordWrap(true);
    FEmpty->setAttribute(Qt::WA_TransparentForMouseEvents);
    FEmpty->hide();
}

void TCLTreeFrame::SetTree(TCommunityLibraryTree* tree) {
    // Both pointers lead into the old tree. FShowCounts is passed on only here, so SetShowCounts
    // takes effect at the next SetTree.
    FSelected = nullptr;
    FSelectedSet = nullptr;
    FModel->SetTree(tree, FShowCounts);
    FEmpty->setGeometry(FTree->rect().adjusted(2, 2, -2, -2));
    // Null shows a blank view without the message; only a given tree with no rows brings it up.
    FEmpty->setVisible(tree && FModel->rowCount() == 0);
}

namespace {

// Loading and saving share this key function, so a state saved from one tree finds its nodes in a
// rebuilt one, where the pointers differ.
TTreeState CategoryTreeState() {
    TTreeState state;
    state.SetOnGetNodeKey([](ITreeStateWalk&, TTreeStateNode node) {
        const TCommunityLibraryNode* category = TCLTreeModel::Node(TTreeViewWalk::Index(node));
        return category ? category->TreeStateKey() : std::string();
    });
    return state;
}

}  // namespace

void TCLTreeFrame::LoadTreeState() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return;
    TTreeState state = CategoryTreeState();
    state.LoadFromCategory(*desktop->OpenCategory(CategoryTreeStateCategory));
    TTreeViewWalk walk(*FTree);
    state.RestoreTree(walk);
}

void TCLTreeFrame::SaveTreeState() {
    TDesktop* desktop = CurrentDesktop();
    // Saving a tree without rows would replace the expansion kept earlier with nothing.
    if (!desktop || FModel->rowCount() == 0) return;
    TTreeState state = CategoryTreeState();
    TTreeViewWalk walk(*FTree);
    state.SaveTree(walk);
    state.SaveToCategory(*desktop->OpenCategory(CategoryTreeStateCategory));
}

bool TCLTreeFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FTree->viewport()) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Resize) FEmpty->setGeometry(FTree->rect().adjusted(2, 2, -2, -2));
    return QWidget::eventFilter(watched, event);
}

}  // namespace orinthe
