#include "study/Library/LibraryTreeModels.h"

#include <QApplication>
#include <QFont>
#include <QStyle>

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

const TLibraryBookList& EmptyBooks() {
    static const TLibraryBookList empty;
    return empty;
}

}  // namespace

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

TLibraryTreeModel::TLibraryTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

TLibraryTreeModel::~TLibraryTreeModel() = default;

void TLibraryTreeModel::Bind(TLibraryManager* library, bool showBuiltIn, TBookTypes types,
                             TBookOrigins origins) {
    beginResetModel();
    FChecks.Clear();
    FKeptChecks = {};
    FLibrary = library;
    // The books and sets come with the first Rebuild: the filter setters below rebuild at once,
    // so they run over an empty model.
    FView = std::make_unique<TLibraryViewManager>(nullptr, TViewNodeFactory{}, nullptr);
    FView->SetShowBuiltIn(showBuiltIn);
    FView->SetTypeFilter(types);
    FView->SetOriginFilter(origins);
    FView->SetShowWithoutFile(true);
    FView->ClearTree();
    endResetModel();
}

void TLibraryTreeModel::Rebuild(const TLibraryView& view) {
    if (!FView) return;
    const TCheckedLeaves checked =
        FView->Root().ChildCount() > 0 ? CheckedLeaves(FView->Root(), FChecks) : FKeptChecks;
    FKeptChecks = {};
    beginResetModel();
    FChecks.Clear();
    if (FLibrary) {
        FView->SetBooks(FLibrary->Books());
        FView->SetSets(&FLibrary->Sets());
    }
    FView->SetShowWithoutFile(true);
    FView->SetStructure(view.Structure);
    FView->SetDisplay(view.Display);
    CheckLeaves(FView->Root(), checked, FChecks);
    endResetModel();
}

void TLibraryTreeModel::Clear() {
    if (!FView) return;
    if (FView->Root().ChildCount() > 0) FKeptChecks = CheckedLeaves(FView->Root(), FChecks);
    beginResetModel();
    FChecks.Clear();
    FView->ClearTree();
    endResetModel();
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
    return index.isValid() ? static_cast<TViewNode*>(index.internalPointer()) : nullptr;
}

TViewNode* TLibraryTreeModel::NodeOrRoot(const QModelIndex& index) const {
    if (index.isValid()) return Node(index);
    return FView ? &FView->Root() : nullptr;
}

QModelIndex TLibraryTreeModel::IndexOf(const TViewNode& node) const {
    if (!node.Parent()) return {};
    return createIndex(node.Row(), 0, const_cast<TViewNode*>(&node));
}

QModelIndex TLibraryTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const TViewNode* node = NodeOrRoot(parent);
    if (!node || column != 0 || row < 0 || row >= node->ChildCount()) return {};
    return createIndex(row, 0, node->GetChild(row));
}

QModelIndex TLibraryTreeModel::parent(const QModelIndex& child) const {
    const TViewNode* node = Node(child);
    if (!node || !node->Parent()) return {};
    return IndexOf(*node->Parent());
}

int TLibraryTreeModel::rowCount(const QModelIndex& parent) const {
    const TViewNode* node = NodeOrRoot(parent);
    return node ? node->ChildCount() : 0;
}

int TLibraryTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant TLibraryTreeModel::data(const QModelIndex& index, int role) const {
    const TViewNode* node = Node(index);
    if (!node || !FView) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return QString::fromStdString(FView->GetNodeCaption(*node));
        case Qt::DecorationRole:
            return LibraryTreeIcon(
                LibraryNodeImage(*node, IsExpanded && IsExpanded(index), LibraryBooks()));
        case Qt::CheckStateRole:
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

bool TLibraryTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const TViewNode* node = Node(index);
    if (!node || role != Qt::CheckStateRole || !FCheckBoxes) return false;
    SetNodeChecked(*node, value.toInt() != Qt::Unchecked);
    return true;
}

void TLibraryTreeModel::AnnounceCheck(const TViewNode& node) {
    const QModelIndex at = IndexOf(node);
    emit dataChanged(at, at, {Qt::CheckStateRole});
}

void TLibraryTreeModel::SetNodeChecked(const TViewNode& node, bool checked) {
    FChecks.SetChecked(node, checked, [this](const TViewNode& n) { AnnounceCheck(n); });
    emit CheckChanged();
}

void TLibraryTreeModel::UncheckAll() {
    FKeptChecks = {};
    if (!FChecks.IsEmpty()) {
        FChecks.Clear();
        if (rowCount() > 0) {
            // One announcement for the whole tree: the view repaints what it shows.
            beginResetModel();
            endResetModel();
        }
    }
    emit CheckChanged();
}

Qt::ItemFlags TLibraryTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (FCheckBoxes) {
        flags |= Qt::ItemIsUserCheckable;
        if (Node(index)->ChildCount() > 0) flags |= Qt::ItemIsAutoTristate;
    }
    return flags;
}

}  // namespace orinthe
