#include "study/Bookmarks/BookmarkTreeFrames.h"

#include <QApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "study/Bookmarks/Core/BookmarkDialogRules.h"
#include "study/Bookmarks/Core/BookmarkTrees.h"
#include "study/Trees/TreeViewWalks.h"

namespace orinthe {

namespace {

constexpr int kColumnCount = 2;

}  // namespace

TInputQuery DialogInputQuery(QWidget* parent) {
    QPointer<QWidget> owner = parent;
    return [owner](const std::string& title, const std::string& prompt, std::string& value) {
        bool ok = false;
        const QString text = QInputDialog::getText(
            owner, QString::fromStdString(title), QString::fromStdString(prompt), QLineEdit::Normal,
            QString::fromStdString(value), &ok);
        if (ok) value = text.toStdString();
        return ok;
    };
}

TBookmarkTreeModel::TBookmarkTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// The folders may be gone already; their handlers check that the model still exists.
TBookmarkTreeModel::~TBookmarkTreeModel() = default;

void TBookmarkTreeModel::SetRoot(TTreeNode* root) {
    beginResetModel();
    Clear();
    FRoot = root;
    if (FRoot) FTop = MakeRecord({FRoot, nullptr}, nullptr);
    endResetModel();
}

void TBookmarkTreeModel::SetSorted(bool sorted) {
    if (FSorted == sorted) return;
    FSorted = sorted;
    Reset();
}

void TBookmarkTreeModel::Reset() {
    SetRoot(FRoot);
}

void TBookmarkTreeModel::Clear() {
    for (auto& [key, record] : FRecords)
        if (record->Item.IsFolder()) record->Item.Folder->SetOnChange({});
    FRecords.clear();
    FTop = nullptr;
}

TBookmarkTreeModel::TRecord* TBookmarkTreeModel::Record(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TRecord*>(index.internalPointer()) : nullptr;
}

TBookmarkTreeModel::TRecord* TBookmarkTreeModel::Find(const void* key) const {
    auto it = FRecords.find(key);
    return it == FRecords.end() ? nullptr : it->second.get();
}

TBookmarkTreeModel::TRecord* TBookmarkTreeModel::MakeRecord(const TBookmarkTreeItem& item,
                                                            TRecord* parent) const {
    auto record = std::make_unique<TRecord>();
    record->Item = item;
    record->Parent = parent;
    TRecord* made = record.get();
    if (item.IsBookmark())
        FRecords[item.Bookmark] = std::move(record);
    else {
        FRecords[item.Folder] = std::move(record);
        Watch(*item.Folder);
    }
    return made;
}

void TBookmarkTreeModel::Watch(TTreeNode& folder) const {
    QPointer<TBookmarkTreeModel> self = const_cast<TBookmarkTreeModel*>(this);
    folder.SetOnChange([self](TTreeNode& sender, TTreeNode& node, int32_t kind) {
        if (self) self->FolderChanged(sender, node, kind);
    });
}

void TBookmarkTreeModel::Fetch(TRecord& record) const {
    if (record.Fetched || !record.Item.IsFolder()) return;
    record.Fetched = true;
    for (const TBookmarkTreeItem& item : BookmarkTreeChildren(*record.Item.Folder, FSorted))
        record.Children.push_back(MakeRecord(item, &record));
}

int TBookmarkTreeModel::RowOf(const TRecord& record) const {
    if (!record.Parent) return 0;
    const auto& siblings = record.Parent->Children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), &record) -
                            siblings.begin());
}

QModelIndex TBookmarkTreeModel::IndexOf(const TRecord& record, int column) const {
    return createIndex(RowOf(record), column, const_cast<TRecord*>(&record));
}

std::optional<TBookmarkTreeItem> TBookmarkTreeModel::ItemOf(const QModelIndex& index) const {
    if (const TRecord* record = Record(index)) return record->Item;
    return std::nullopt;
}

QModelIndex TBookmarkTreeModel::FolderIndex(const TTreeNode& folder) {
    std::vector<const TTreeNode*> path;
    for (const TTreeNode* node = &folder; node; node = node->Parent()) {
        path.push_back(node);
        if (node == FRoot) break;
    }
    if (!FTop || path.back() != FRoot) return {};
    TRecord* record = FTop;
    for (auto it = path.rbegin() + 1; it != path.rend(); ++it) {
        Fetch(*record);
        record = Find(*it);
        if (!record) return {};
    }
    // Its bookmarks' rows exist from now on.
    Fetch(*record);
    return IndexOf(*record);
}

QModelIndex TBookmarkTreeModel::BookmarkIndex(const TBookmark& bookmark) const {
    const TRecord* record = Find(&bookmark);
    return record ? IndexOf(*record) : QModelIndex();
}

void TBookmarkTreeModel::RemoveBookmarkRow(const TBookmark& bookmark) {
    if (TRecord* record = Find(&bookmark)) RemoveRecord(*record);
}

void TBookmarkTreeModel::RemoveRecord(TRecord& record) {
    TRecord* parent = record.Parent;
    if (!parent) return;
    const int row = RowOf(record);
    beginRemoveRows(IndexOf(*parent), row, row);
    parent->Children.erase(parent->Children.begin() + row);
    endRemoveRows();
    FreeRecords(record);
}

void TBookmarkTreeModel::FreeRecords(TRecord& top) {
    std::vector<TRecord*> pending{&top};
    std::vector<const void*> keys;
    while (!pending.empty()) {
        TRecord* record = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), record->Children.begin(), record->Children.end());
        if (record->Item.IsBookmark())
            keys.push_back(record->Item.Bookmark);
        else {
            record->Item.Folder->SetOnChange({});
            keys.push_back(record->Item.Folder);
        }
    }
    for (const void* key : keys) FRecords.erase(key);
}

void TBookmarkTreeModel::SetExpanded(const QModelIndex& index, bool expanded) {
    TRecord* record = Record(index);
    if (!record || record->Expanded == expanded) return;
    record->Expanded = expanded;
    const QModelIndex cell = IndexOf(*record);
    emit dataChanged(cell, cell, {Qt::DecorationRole});
}

void TBookmarkTreeModel::FolderChanged(TTreeNode& sender, TTreeNode& node, int32_t kind) {
    switch (kind) {
        case kTreeNodeAdded: {
            TRecord* parent = Find(&sender);
            if (parent && !parent->Fetched) {
                // The view may have taken the folder for empty: its rows come as an insert.
                const int count = static_cast<int>(sender.Bookmarks().size()) + sender.ChildCount();
                beginInsertRows(IndexOf(*parent), 0, count - 1);
                Fetch(*parent);
                endInsertRows();
            } else if (parent && !Find(&node)) {
                const TBookmarkTreeItem item{&node, nullptr};
                auto& children = parent->Children;
                auto at = FSorted ? std::upper_bound(children.begin(), children.end(), item,
                                                     [](const TBookmarkTreeItem& a, TRecord* b) {
                                                         return BookmarkTreeItemLess(a, b->Item);
                                                     })
                                  : children.end();
                const int row = static_cast<int>(at - children.begin());
                beginInsertRows(IndexOf(*parent), row, row);
                children.insert(children.begin() + row, MakeRecord(item, parent));
                endInsertRows();
            }
            const QModelIndex index = FolderIndex(node);
            if (index.isValid() && OnFolderAdded) OnFolderAdded(index);
            break;
        }
        case kTreeNodeRemoved:
            if (TRecord* record = Find(&node)) RemoveRecord(*record);
            break;
        case kTreeNodeRenamed:
            if (TRecord* record = Find(&node))
                emit dataChanged(IndexOf(*record), IndexOf(*record, kColumnCount - 1));
            break;
        case kTreeNodeChanged:
            if (TRecord* record = Find(&node); record && !record->Children.empty())
                emit dataChanged(IndexOf(*record->Children.front()),
                                 IndexOf(*record->Children.back(), kColumnCount - 1));
            break;
        default:
            break;
    }
}

QModelIndex TBookmarkTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= kColumnCount) return {};
    if (!parent.isValid()) return row == 0 && FTop ? createIndex(0, column, FTop) : QModelIndex();
    TRecord* record = Record(parent);
    Fetch(*record);
    if (row >= static_cast<int>(record->Children.size())) return {};
    return createIndex(row, column, record->Children[static_cast<size_t>(row)]);
}

QModelIndex TBookmarkTreeModel::parent(const QModelIndex& child) const {
    const TRecord* record = Record(child);
    return record && record->Parent ? IndexOf(*record->Parent) : QModelIndex();
}

int TBookmarkTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return FTop ? 1 : 0;
    if (parent.column() > 0) return 0;
    TRecord* record = Record(parent);
    Fetch(*record);
    return static_cast<int>(record->Children.size());
}

int TBookmarkTreeModel::columnCount(const QModelIndex&) const {
    return kColumnCount;
}

bool TBookmarkTreeModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) return FTop != nullptr;
    if (parent.column() > 0) return false;
    const TRecord* record = Record(parent);
    if (!record->Item.IsFolder()) return false;
    if (record->Fetched) return !record->Children.empty();
    const TTreeNode& folder = *record->Item.Folder;
    return folder.ChildCount() > 0 || !folder.Bookmarks().empty();
}

QVariant TBookmarkTreeModel::data(const QModelIndex& index, int role) const {
    const TRecord* record = Record(index);
    if (!record) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: {
            const std::string text = GetNodeInfo(record->Item, index.column()).Text;
            if (text.empty()) return {};
            return QString::fromStdString(text);
        }
        case Qt::DecorationRole: {
            if (index.column() != 0) return {};
            QStyle* style = QApplication::style();
            if (record->Item.IsBookmark()) return style->standardIcon(QStyle::SP_FileLinkIcon);
            return style->standardIcon(record->Expanded ? QStyle::SP_DirOpenIcon
                                                        : QStyle::SP_DirClosedIcon);
        }
        default:
            return {};
    }
}

QVariant TBookmarkTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? QStringLiteral("Bookmark Name") : QStringLiteral("Book");
}

TBookmarkTreeFrame::TBookmarkTreeFrame(QWidget* parent)
    : QWidget(parent), FTree(new QTreeView(this)), FModel(new TBookmarkTreeModel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FTree);
    FTree->setObjectName("Tree");
    FTree->setModel(FModel);
    FTree->setUniformRowHeights(true);
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTree->setExpandsOnDoubleClick(true);
    FTree->header()->resizeSection(0, 160);
    FTree->header()->setStretchLastSection(true);
    FTreeState.SetOnGetNodeKey([this](ITreeStateWalk&, TTreeStateNode node) -> std::string {
        std::optional<TBookmarkTreeItem> item = FModel->ItemOf(TTreeViewWalk::Index(node));
        return item && Root() ? GetFolderKey(*item, *Root()) : std::string();
    });
    connect(FTree, &QTreeView::expanded, FModel,
            [this](const QModelIndex& index) { FModel->SetExpanded(index, true); });
    connect(FTree, &QTreeView::collapsed, FModel,
            [this](const QModelIndex& index) { FModel->SetExpanded(index, false); });
    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (OnFocusChanged) OnFocusChanged();
    });
    connect(FTree, &QTreeView::doubleClicked, this, [this] {
        if (OnDoubleClick) OnDoubleClick();
    });
    FModel->OnFolderAdded = [this](const QModelIndex& index) {
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) FTree->expand(up);
        FTree->setCurrentIndex(index);
        FTree->scrollTo(index);
    };
}

TBookmarkTreeFrame::~TBookmarkTreeFrame() = default;

void TBookmarkTreeFrame::SetRoot(TTreeNode* root) {
    FModel->SetRoot(root);
    if (root) FTree->expand(FModel->index(0, 0));
}

std::optional<TBookmarkTreeItem> TBookmarkTreeFrame::FocusedItem() const {
    return FModel->ItemOf(FTree->currentIndex());
}

TTreeNode* TBookmarkTreeFrame::FocusedFolder() const {
    if (!Root()) return nullptr;
    std::optional<TBookmarkTreeItem> item = FocusedItem();
    return orinthe::FocusedFolder(*Root(), item ? &*item : nullptr);
}

TTreeNode* TBookmarkTreeFrame::FocusedSubfolder() const {
    if (!Root()) return nullptr;
    std::optional<TBookmarkTreeItem> item = FocusedItem();
    return orinthe::FocusedSubfolder(*Root(), item ? &*item : nullptr);
}

TBookmark* TBookmarkTreeFrame::FocusedBookmark() const {
    std::optional<TBookmarkTreeItem> item = FocusedItem();
    return orinthe::FocusedBookmark(item ? &*item : nullptr);
}

void TBookmarkTreeFrame::Focus(const TBookmarkTreeItem& item) {
    QModelIndex index = item.IsBookmark() ? FModel->BookmarkIndex(*item.Bookmark)
                                          : FModel->FolderIndex(*item.Folder);
    if (!index.isValid() && item.IsBookmark()) {
        FModel->FolderIndex(*item.Folder);
        index = FModel->BookmarkIndex(*item.Bookmark);
    }
    if (!index.isValid()) return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) FTree->expand(up);
    FTree->setCurrentIndex(index);
}

void TBookmarkTreeFrame::DeleteBookmarkNode(const TBookmark& bookmark) {
    FModel->RemoveBookmarkRow(bookmark);
}

TTreeNode* TBookmarkTreeFrame::FindFolderById(int32_t id) const {
    return Root() ? Root()->FindById(id) : nullptr;
}

void TBookmarkTreeFrame::Rebuild() {
    TTreeViewWalk walk(*FTree);
    FTreeState.SaveTree(walk);
    struct TRestore {
        TTreeState& State;
        TTreeViewWalk& Walk;
        ~TRestore() { State.RestoreTree(Walk); }
    } restore{FTreeState, walk};
    FModel->Reset();
}

bool TBookmarkTreeFrame::NewFolder(const TInputQuery& query, const IDesktopSettings& desktop) {
    TTreeNode* folder = FocusedFolder();
    if (!folder) return false;
    std::string name = kNewFolderDefault;
    if (!query(kNewFolderTitle, kNewFolderPrompt, name)) return false;
    TTreeNode& added = folder->AddChild(name);
    try {
        SaveBookmarkFolders(*Root(), desktop);
    } catch (...) {
        folder->DeleteChild(added);
        throw;
    }
    return true;
}

}  // namespace orinthe
