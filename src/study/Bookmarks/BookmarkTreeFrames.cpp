/*
 * Supplies what the bookmark dialogs share: a name input box, the loading of folders with a
 * question about a damaged file, and the folder tree with its model. The model uses the addresses
 * of folders and bookmarks as node keys and remembers in FItems what each one stands for. It
 * watches the folders it has handed out, turning their notices into row changes, while the frame
 * keeps focus and expansion in step. Folders and bookmarks belong to the caller, who must call
 * SetRoot(nullptr) before destroying them if the frame lives longer.
 */
#include "study/Bookmarks/BookmarkTreeFrames.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "engine/UserPrompts.h"
#include "foundation/Logs/AppLogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "study/Bookmarks/Core/BookmarkDialogRules.h"
#include "study/Bookmarks/Core/BookmarkTrees.h"
#include "study/Trees/TreeViewWalks.h"
#include "ui/DialogButtons.h"

namespace orinthe {

namespace {

constexpr int kColumnCount = 2;
constexpr int kInputBoxMinWidth = 320;
// The title bar's icon and its three buttons, with the frame's margins.
constexpr int kTitleBarButtonsRoom = 180;

}  // namespace

// Returns a function that opens a box and comes back at once; the text arrives through the
// callback on acceptance. The text is passed on unchecked, even when empty.
TInputQuery DialogInputQuery(QWidget* parent) {
    QPointer<QWidget> owner = parent;
    return [owner](const std::string& title, const std::string& prompt, const std::string& value,
                   TInputAccepted accepted) {
        auto* box = new QDialog(owner);
        box->setObjectName("InputQueryBox");
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowTitle(QString::fromStdString(title));
        // Wide enough for its title beside the title bar's buttons: a window manager shortens
        // a title that does not fit ("Create...Folder").
        QFont titleFont = box->font();
        titleFont.setBold(true);
        // A title 100 pixels wide needs 100 + 180 = 280, so the minimum of 320 holds; one of 200
        // pixels gives 380.
        box->setMinimumWidth(std::max(
            kInputBoxMinWidth,
            QFontMetrics(titleFont).horizontalAdvance(box->windowTitle()) + kTitleBarButtonsRoom));
        auto* label = new QLabel(QString::fromStdString(prompt), box);
        auto* edit = new QLineEdit(box);
        edit->setObjectName("Value");
        // A name longer than QLineEdit's usual 32,767 characters is kept whole.
        edit->setMaxLength(std::numeric_limits<int>::max());
        edit->setText(QString::fromStdString(value));
        edit->selectAll();
        label->setBuddy(edit);
        const TOKCancelButtons buttons = MakeOKCancelButtons(*box);
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addWidget(buttons.Box);
        QObject::connect(buttons.Box, &QDialogButtonBox::accepted, box, &QDialog::accept);
        QObject::connect(box, &QDialog::accepted, box, [box, edit, title, accepted] {
            const std::string text = edit->text().toStdString();
            // The text is already copied and the box hidden before the callback runs, so a message
            // the callback shows does not appear over a box that is done.
            box->hide();
            if (accepted) RunGuarded(title, [&] { accepted(text); });
        });
        // If the owner has gone there is no window to block, and the box blocks the whole
        // application instead.
        box->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
        box->open();
        edit->setFocus();
    };
}

// With a readable file, opened runs before this returns. With a damaged one it runs after the
// user's answer, or not at all on Cancel, so callers must cope with both and keep the desktop
// alive meanwhile.
void LoadFoldersForDialog(const IDesktopSettings& desktop,
                          std::function<void(std::unique_ptr<TTreeNode> root)> opened) {
    std::unique_ptr<TTreeNode> root;
    try {
        root = LoadBookmarkFolders(desktop);
    } catch (const EBookmarkFolderError& e) {
        UserPrompter().OpenQuestion(
            TPromptKind::pkWarning, DamagedFoldersQuestion(e.what()), TPromptButtons::pbOKCancel,
            TPromptAnswer::paCancel,
            [desktop = &desktop, opened = std::move(opened)](TPromptAnswer answer) {
                if (answer != TPromptAnswer::paOK) return;
                // Setting the file aside comes before the second load, which would otherwise meet
                // the same damaged file.
                const std::string aside = SetBookmarkFoldersAside(*desktop);
                AddAppLog("Bookmark folders set aside as " + aside);
                opened(LoadBookmarkFolders(*desktop));
            });
        return;
    }
    // Called outside the try block, so an EBookmarkFolderError raised by the callback itself does
    // not bring up the question.
    opened(std::move(root));
}

TBookmarkTreeModel::TBookmarkTreeModel(QObject* parent) : TLazyTreeModel(parent) {
    SetNodes(*this);
}

// The folders may be gone already; their handlers check that the model still exists.
TBookmarkTreeModel::~TBookmarkTreeModel() = default;

void TBookmarkTreeModel::SetRoot(TTreeNode* root) {
    // The root is swapped from within the base's reset, as part of it, not as a separate change
    // beforehand.
    TLazyTreeModel::Reset([&] { FRoot = root; });
}

void TBookmarkTreeModel::SetSorted(bool sorted) {
    // An unchanged setting skips the reset, which would rebuild the rows for nothing.
    if (FSorted == sorted) return;
    FSorted = sorted;
    Reset();
}

void TBookmarkTreeModel::Reset() {
    SetRoot(FRoot);
}

// Registers an item under the address of its bookmark or folder and returns that address as the
// node. Nodes must pass through here before they are handed out, because Data and Children look
// them up with at(), which throws for an unknown one. Folders are watched from this moment.
void* TBookmarkTreeModel::Know(const TBookmarkTreeItem& item) {
    void* node = item.IsBookmark() ? static_cast<void*>(item.Bookmark) : item.Folder;
    FItems[node] = item;
    if (item.IsFolder()) Watch(*item.Folder);
    return node;
}

void TBookmarkTreeModel::Dropped(void* node) {
    auto it = FItems.find(node);
    if (it == FItems.end()) return;
    // Undoes what Know set up. This touches the folder itself, so the folder must still exist when
    // its node is dropped.
    if (it->second.IsFolder()) it->second.Folder->SetOnChange({});
    FItems.erase(it);
}

void TBookmarkTreeModel::Watch(TTreeNode& folder) {
    QPointer<TBookmarkTreeModel> self = this;
    folder.SetOnChange([self](TTreeNode& sender, TTreeNode& node, int32_t kind) {
        if (self) self->FolderChanged(sender, node, kind);
    });
}

std::vector<void*> TBookmarkTreeModel::Children(void* node) {
    std::vector<void*> children;
    // The null node stands for the invisible top of the tree; its single child is the root folder,
    // or it has none while no root is set.
    if (!node) {
        if (FRoot) children.push_back(Know({FRoot, nullptr}));
        return children;
    }
    const TBookmarkTreeItem& item = FItems.at(node);
    if (!item.IsFolder()) return children;
    for (const TBookmarkTreeItem& child : BookmarkTreeChildren(*item.Folder, FSorted))
        children.push_back(Know(child));
    return children;
}

// Answers from the folder itself without registering children, so a folder can show that it has
// contents before its rows are made.
bool TBookmarkTreeModel::HasChildren(void* node) {
    if (!node) return FRoot != nullptr;
    const TBookmarkTreeItem& item = FItems.at(node);
    if (!item.IsFolder()) return false;
    return item.Folder->ChildCount() > 0 || !item.Folder->Bookmarks().empty();
}

std::optional<TBookmarkTreeItem> TBookmarkTreeModel::ItemOf(const QModelIndex& index) const {
    auto it = FItems.find(TLazyTreeModel::Node(index));
    if (it == FItems.end()) return std::nullopt;
    return it->second;
}

// Collects the folders from the given one up to FRoot, then turns the list round for Reach: for B
// inside A inside the root, the path B, A, root becomes root, A, B. A folder outside this tree
// ends at another top and gives an invalid index.
QModelIndex TBookmarkTreeModel::FolderIndex(const TTreeNode& folder) {
    std::vector<const void*> path;
    for (const TTreeNode* node = &folder; node; node = node->Parent()) {
        path.push_back(node);
        if (node == FRoot) break;
    }
    if (!FRoot || path.back() != FRoot) return {};
    std::reverse(path.begin(), path.end());
    const QModelIndex index = Reach(path);
    // Its bookmarks' rows exist from now on.
    if (index.isValid()) rowCount(index);
    return index;
}

QModelIndex TBookmarkTreeModel::BookmarkIndex(const TBookmark& bookmark) const {
    // Looks up existing rows only: a bookmark in a folder not fetched yet gives an invalid index.
    return IndexOf(&bookmark);
}

void TBookmarkTreeModel::RemoveBookmarkRow(const TBookmark& bookmark) {
    RemoveNode(const_cast<TBookmark*>(&bookmark));
}

// Sender is the watched folder that passes the notice on, node the folder the notice is about. For
// an addition they are parent and new child.
void TBookmarkTreeModel::FolderChanged(TTreeNode& sender, TTreeNode& node, int32_t kind) {
    switch (kind) {
        case kTreeNodeAdded: {
            const QModelIndex parent = IndexOf(&sender);
            // An unfetched parent gets its children in one go, the new folder among them. A
            // fetched one gets a single row, and only if the folder has none yet.
            if (parent.isValid() && !IsFetched(&sender)) {
                // The view may have taken the folder for empty: its rows come as an insert.
                InsertChildren(&sender);
            } else if (parent.isValid() && !IndexOf(&node).isValid()) {
                const TBookmarkTreeItem item{&node, nullptr};
                int32_t row = FetchedCount(&sender);
                // Binary search over rows already in sorted order. With 4 rows and a new folder
                // that belongs before rows 2 and 3: middle 2 lowers row to 2, middle 1 raises low
                // to 2, and the folder goes in at row 2. Unsorted, it goes to the end.
                if (FSorted) {
                    // Behind the last sibling it does not come before.
                    int32_t low = 0;
                    while (low < row) {
                        const int32_t middle = (low + row) / 2;
                        if (BookmarkTreeItemLess(item, FItems.at(ChildAt(&sender, middle))))
                            row = middle;
                        else
                            low = middle + 1;
                    }
                }
                InsertNode(&sender, row, Know(item));
            }
            // Also runs when the parent had no row: FolderIndex fetches the path down to the new
            // folder, so the frame can focus it.
            const QModelIndex index = FolderIndex(node);
            if (index.isValid() && OnFolderAdded) OnFolderAdded(index);
            break;
        }
        case kTreeNodeRemoved:
            RemoveNode(&node);
            break;
        case kTreeNodeRenamed:
            RepaintNode(&node);
            break;
        case kTreeNodeChanged:
            // Sent for a folder whose bookmarks changed, as after a bookmark's rename.
            RepaintChildren(&node);
            break;
        default:
            break;
    }
}

int TBookmarkTreeModel::ColumnCount() {
    return kColumnCount;
}

QVariant TBookmarkTreeModel::Data(void* node, int column, int role, bool expanded) {
    const TBookmarkTreeItem& item = FItems.at(node);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: {
            const std::string text = GetNodeInfo(item, column).Text;
            // An empty text gives an invalid value, so the view shows no empty tooltip.
            if (text.empty()) return {};
            return QString::fromStdString(text);
        }
        case Qt::DecorationRole: {
            if (column != 0) return {};
            QStyle* style = QApplication::style();
            if (item.IsBookmark()) return style->standardIcon(QStyle::SP_FileLinkIcon);
            return style->standardIcon(expanded ? QStyle::SP_DirOpenIcon
                                                : QStyle::SP_DirClosedIcon);
        }
        default:
            return {};
    }
}

QVariant TBookmarkTreeModel::HeaderData(int section, int role) {
    if (role != Qt::DisplayRole) return {};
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
    // State is saved under keys taken from the entries, not under model indexes, which a reset
    // makes invalid. Without an item or a root the key is empty.
    FTreeState.SetOnGetNodeKey([this](ITreeStateWalk&, TTreeStateNode node) -> std::string {
        std::optional<TBookmarkTreeItem> item = FModel->ItemOf(TTreeViewWalk::Index(node));
        return item && Root() ? GetFolderKey(*item, *Root()) : std::string();
    });
    // Only the view knows what is expanded; the model needs it to pick the open or closed folder
    // icon.
    FModel->IsExpanded = [this](const QModelIndex& index) { return FTree->isExpanded(index); };
    // Must follow setModel, which gives the view a new selection model; a connection to the
    // earlier one would hear nothing.
    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (OnFocusChanged) OnFocusChanged();
    });
    connect(FTree, &QTreeView::doubleClicked, this, [this] {
        if (OnDoubleClick) OnDoubleClick();
    });
    // The new folder may lie inside collapsed ones, so its ancestors are opened before it takes
    // the focus.
    FModel->OnFolderAdded = [this](const QModelIndex& index) {
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) FTree->expand(up);
        FTree->setCurrentIndex(index);
        FTree->scrollTo(index);
    };
}

TBookmarkTreeFrame::~TBookmarkTreeFrame() = default;

void TBookmarkTreeFrame::SetNameColumnFillsFrame(bool fills) {
    FNameColumnFills = fills;
    // Stretching is switched off first, as the name column is now sized by hand.
    FTree->header()->setStretchLastSection(!fills);
    FitNameColumn();
}

void TBookmarkTreeFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitNameColumn();
}

void TBookmarkTreeFrame::FitNameColumn() {
    // A frame 345 wide gives a column of 335; below 10 the width stops at 0 instead of turning
    // negative.
    if (FNameColumnFills) FTree->header()->resizeSection(0, std::max(width() - 10, 0));
}

void TBookmarkTreeFrame::SetRoot(TTreeNode* root) {
    FModel->SetRoot(root);
    // Only the root's own row is opened; deeper folders start closed.
    if (root) FTree->expand(FModel->index(0, 0));
}

std::optional<TBookmarkTreeItem> TBookmarkTreeFrame::FocusedItem() const {
    return FModel->ItemOf(FTree->currentIndex());
}

TTreeNode* TBookmarkTreeFrame::FocusedFolder() const {
    if (!Root()) return nullptr;
    std::optional<TBookmarkTreeItem> item = FocusedItem();
    // The namespace is needed: the member of the same name hides the free function. The item
    // pointer is valid for this call only.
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
        // The bookmark's row may not exist yet. Asking for its folder's index fetches that
        // folder's rows, after which the second lookup can succeed.
        FModel->FolderIndex(*item.Folder);
        index = FModel->BookmarkIndex(*item.Bookmark);
    }
    if (!index.isValid()) return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) FTree->expand(up);
    FTree->setCurrentIndex(index);
}

void TBookmarkTreeFrame::DeleteBookmarkNode(const TBookmark& bookmark) {
    // Takes out the row only; the bookmark and its file are not touched.
    FModel->RemoveBookmarkRow(bookmark);
}

TTreeNode* TBookmarkTreeFrame::FindFolderById(int32_t id) const {
    return Root() ? Root()->FindById(id) : nullptr;
}

void TBookmarkTreeFrame::Rebuild() {
    TTreeViewWalk walk(*FTree);
    FTreeState.SaveTree(walk);
    // Restores the expansion from a destructor, so it happens even when the reset throws. Being
    // declared after walk, it is destroyed first, while the walk it refers to still exists.
    struct TRestore {
        TTreeState& State;
        TTreeViewWalk& Walk;
        ~TRestore() { State.RestoreTree(Walk); }
    } restore{FTreeState, walk};
    FModel->Reset();
}

// Does nothing without a focused folder. Otherwise it asks for a name, adds the folder and saves;
// the desktop is kept by address until the answer and must live that long.
void TBookmarkTreeFrame::NewFolder(const TInputQuery& query, const IDesktopSettings& desktop,
                                   std::function<void()> added) {
    if (!FocusedFolder()) return;
    QPointer<TBookmarkTreeFrame> self = this;
    query(kNewFolderTitle, kNewFolderPrompt, kNewFolderDefault,
          [self, desktop = &desktop, added = std::move(added)](const std::string& name) {
              // The frame may have been destroyed while the box was open.
              if (!self) return;
              // The focus of now: the box was modal over the tree.
              TTreeNode* folder = self->FocusedFolder();
              if (!folder) return;
              TTreeNode& child = folder->AddChild(name);
              try {
                  SaveBookmarkFolders(*self->Root(), *desktop);
              } catch (...) {
                  // A failed save takes the new folder out again, so tree and file stay alike. The
                  // error goes on to the caller, and added is not called.
                  folder->DeleteChild(child);
                  throw;
              }
              if (added) added();
          });
}

}  // namespace orinthe
