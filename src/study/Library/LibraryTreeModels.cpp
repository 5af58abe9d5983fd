/*
 * Feeds a Qt tree view from the nodes of a library view manager, adding icons, bold titles and
 * check boxes. Binding makes an empty view with its filters set; rows come only with the rebuild
 * that follows, which hands over books and sets and applies the grouping and display. Binding,
 * rebuilding and clearing run inside a model reset, because the indexes given to Qt lead to node
 * pointers that these steps replace. Checks hang on nodes too, so they are turned into a list of
 * checked leaves before the old nodes go and are applied to the new ones afterwards.
 */
#include "study/Library/LibraryTreeModels.h"

#include <QApplication>
#include <QFont>
#include <QStyle>

#include <algorithm>
#include <map>

#include "shell/Toolbars/Core/ToolbarDefinitions.h"
#include "shell/Toolbars/ToolbarManagers.h"

namespace orinthe {

namespace {

struct TTreePicture {
    TLibraryImage Image;
    const char* Name;
    QStyle::StandardPixmap Fallback;
};

// An image without a row here ends up with an empty icon, so a new image needs a row of its own.
constexpr TTreePicture kTreePictures[] = {
    {liGroupClosed, "TreeClosed", QStyle::SP_DirClosedIcon},
    {liGroupOpen, "TreeOpen", QStyle::SP_DirOpenIcon},
    {liDocument, "TreeDocument", QStyle::SP_FileIcon},
    {liBook, "TreeBook", QStyle::SP_FileIcon},
    {liDownload, "TreeDownload", QStyle::SP_FileLinkIcon},
    {liNotInstalled, "TreeNotInstalled", QStyle::SP_ArrowDown},
    {liVolume, "TreeVolume", QStyle::SP_FileIcon},
    {liVerseList, "TreeVerseList", QStyle::SP_FileDialogDetailedView},
};

// The list is static because LibraryBooks returns a reference, which must stay valid after the
// call when no library is bound.
const TLibraryBookList& EmptyBooks() {
    static const TLibraryBookList empty;
    return empty;
}

}  // namespace

// Tries the cache, then the resource picture, then the style's icon. Once a toolbar manager exists
// the result is kept whichever way it was found, so a fallback icon is cached as well and a later
// change of style does not reach it.
QIcon LibraryTreeIcon(TLibraryImage image) {
    static std::map<int32_t, QIcon> cache;
    if (auto it = cache.find(image); it != cache.end()) return it->second;
    QIcon icon;
    for (const TTreePicture& p : kTreePictures) {
        if (p.Image != image) continue;
        if (TToolbarManager* manager = ToolbarManager()) {
            try {
                icon = QIcon(manager->Pictures().LoadPicture(p.Name));
            } catch (const EToolbarDefinitionError&) {
                // An older resource folder: the style's picture stands in.
            }
        }
        if (icon.isNull()) icon = QApplication::style()->standardIcon(p.Fallback);
        break;
    }
    // Only pictures of the resource folder are kept: a test without it asks again.
    if (ToolbarManager()) cache.emplace(image, icon);
    return icon;
}

// The model is its own source of nodes: the base class asks back through the ITreeNodes methods
// overridden below.
TLibraryTreeModel::TLibraryTreeModel(QObject* parent) : TLazyTreeModel(parent) {
    SetNodes(*this);
}

TLibraryTreeModel::~TLibraryTreeModel() = default;

// Kept checks are dropped along with the current ones, so ticks from the former library cannot
// return in the new one at the next Rebuild.
void TLibraryTreeModel::Bind(TLibraryManager* library, bool showBuiltIn, TBookTypes types,
                             TBookOrigins origins) {
    Reset([&] {
        FChecks.Clear();
        FKeptChecks = {};
        FLibrary = library;
        // The books and sets come with the first Rebuild: the filter setters below rebuild at
        // once, so they run over an empty model.
        FView = std::make_unique<TLibraryViewManager>(nullptr, TViewNodeFactory{}, nullptr);
        FView->SetShowBuiltIn(showBuiltIn);
        FView->SetTypeFilter(types);
        FView->SetOriginFilter(origins);
        FView->SetShowWithoutFile(true);
        FView->ClearTree();
    });
}

void TLibraryTreeModel::Rebuild(const TLibraryView& view) {
    if (!FView) return;
    // Read before the reset, while the old nodes still exist. After Clear the root has no
    // children, so the checks put aside there are used; on a plain view change the live tree is
    // read instead.
    const TCheckedLeaves checked =
        FView->Root().ChildCount() > 0 ? CheckedLeaves(FView->Root(), FChecks) : FKeptChecks;
    FKeptChecks = {};
    Reset([&] {
        FChecks.Clear();
        if (FLibrary) {
            FView->SetBooks(FLibrary->Books());
            FView->SetSets(&FLibrary->Sets());
        }
        FView->SetShowWithoutFile(true);
        FView->SetStructure(view.Structure);
        FView->SetDisplay(view.Display);
        // Must follow the setters above, since the checks attach to the nodes of the finished
        // tree.
        CheckLeaves(FView->Root(), checked, FChecks);
    });
}

void TLibraryTreeModel::Clear() {
    if (!FView) return;
    // A second Clear on an already empty tree skips this; otherwise it would overwrite the checks
    // kept by the first one with nothing.
    if (FView->Root().ChildCount() > 0) FKeptChecks = CheckedLeaves(FView->Root(), FChecks);
    Reset([&] {
        FChecks.Clear();
        FView->ClearTree();
    });
}

void TLibraryTreeModel::SetShowBuiltIn(bool show) {
    if (FView) FView->SetShowBuiltIn(show);
}

void TLibraryTreeModel::SetTypeFilter(TBookTypes types) {
    if (FView) FView->SetTypeFilter(types);
}

void TLibraryTreeModel::SetOriginFilter(TBookOrigins origins) {
    if (FView) FView->SetOriginFilter(origins);
}

const TLibraryBookList& TLibraryTreeModel::LibraryBooks() const {
    return FLibrary ? FLibrary->Books() : EmptyBooks();
}

TViewNode* TLibraryTreeModel::Node(const QModelIndex& index) {
    return static_cast<TViewNode*>(TLazyTreeModel::Node(index));
}

// Climbs from the node and leaves out the root, the one node without a parent. A book inside one
// group gives {book, group}, reversed to {group, book} so that Reach can go down from the top. The
// root itself gives an empty path and therefore the invalid index.
QModelIndex TLibraryTreeModel::IndexOf(const TViewNode& node) const {
    std::vector<const void*> path;
    for (const TViewNode* up = &node; up->Parent(); up = up->Parent()) path.push_back(up);
    std::reverse(path.begin(), path.end());
    return path.empty() ? QModelIndex() : Reach(path);
}

// Null stands for the invisible root in calls from the base model. The result is null only while
// nothing was ever bound, which the callers must check.
TViewNode* TLibraryTreeModel::NodeOrRoot(void* node) const {
    if (node) return static_cast<TViewNode*>(node);
    return FView ? &FView->Root() : nullptr;
}

std::vector<void*> TLibraryTreeModel::Children(void* node) {
    const TViewNode* parent = NodeOrRoot(node);
    std::vector<void*> children;
    for (int32_t k = 0; parent && k < parent->ChildCount(); ++k)
        children.push_back(parent->GetChild(k));
    return children;
}

bool TLibraryTreeModel::HasChildren(void* node) {
    const TViewNode* parent = NodeOrRoot(node);
    return parent && parent->ChildCount() > 0;
}

QVariant TLibraryTreeModel::Data(void* n, int, int role, bool expanded) {
    const TViewNode* node = static_cast<TViewNode*>(n);
    if (!FView) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return QString::fromStdString(FView->GetNodeCaption(*node));
        case Qt::DecorationRole:
            return LibraryTreeIcon(LibraryNodeImage(*node, expanded, LibraryBooks()));
        case Qt::CheckStateRole:
            // An invalid value makes the view draw no box at all, whereas Qt::Unchecked would draw
            // an empty one.
            if (!FCheckBoxes) return {};
            switch (FChecks.State(*node)) {
                case TCheckState::csChecked:
                    return Qt::Checked;
                case TCheckState::csPartly:
                    return Qt::PartiallyChecked;
                case TCheckState::csUnchecked:
                    return Qt::Unchecked;
            }
            return {};
        case Qt::FontRole:
            if (node->IsBookNode() && IsBold && IsBold(*node->Book)) {
                QFont font;
                font.setBold(true);
                return font;
            }
            return {};
        default:
            return {};
    }
}

bool TLibraryTreeModel::SetChecked(void* node, bool checked) {
    if (!FCheckBoxes) return false;
    ApplyCheck(*static_cast<TViewNode*>(node), checked);
    return true;
}

// The signal comes after the update, so a listener that reads the checks sees the new state.
void TLibraryTreeModel::ApplyCheck(const TViewNode& node, bool checked) {
    FChecks.SetChecked(node, checked);
    emit CheckChanged();
}

void TLibraryTreeModel::SetNodeChecked(const TViewNode& node, bool checked) {
    if (!FCheckBoxes) {
        // No row shows a check.
        ApplyCheck(node, checked);
        return;
    }
    // The rows down to the node are made, so that the checks that change are repainted.
    IndexOf(node);
    // The base class method is named outright because the override in this class changes the
    // checks without announcing any rows to the view.
    TLazyTreeModel::SetChecked(const_cast<TViewNode*>(&node), checked);
}

void TLibraryTreeModel::UncheckAll() {
    // Without this, unchecking between Clear and Rebuild would be undone when the kept checks are
    // applied.
    FKeptChecks = {};
    if (!FChecks.IsEmpty()) {
        FChecks.Clear();
        // One announcement for the whole tree: the view repaints what it shows.
        if (rowCount() > 0) Reset();
    }
    // Sent even when nothing was checked before.
    emit CheckChanged();
}

Qt::ItemFlags TLibraryTreeModel::Flags(void* node, int) {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (FCheckBoxes) {
        flags |= Qt::ItemIsUserCheckable;
        if (static_cast<TViewNode*>(node)->ChildCount() > 0) flags |= Qt::ItemIsAutoTristate;
    }
    return flags;
}

}  // namespace orinthe
