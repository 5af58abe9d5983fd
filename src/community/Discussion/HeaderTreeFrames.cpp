/*
 * Makes the rows of a group's headers as the view asks for them, keeps them in date order while
 * new headers arrive, and turns a resting focus into one selection report. The frame hands a tree
 * to the model, which sorts and follows each node it gives out; after that the nodes' own
 * callbacks insert, repaint or reorder rows. A focus change only starts a timer, and OnSelect is
 * called when it runs out. Nodes are borrowed but carry callbacks into the model, so a tree must
 * be detached before it is freed. A reload is framed by saving the tree state before it and
 * restoring or dropping it afterwards.
 */
#include "community/Discussion/HeaderTreeFrames.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "community/Discussion/Core/HeaderDates.h"
#include "community/Discussion/Core/NewsgroupPages.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "study/Trees/Core/TreeStates.h"
#include "study/Trees/TreeViewWalks.h"
#include "ui/MessageBoxes.h"

namespace orinthe {

namespace {

// The size is passed along, so a zero byte inside the text does not cut it short.
QString Q(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Bold rows: the rule needs the view's expansion, which the model does not know.
class THeaderDelegate : public QStyledItemDelegate {
  public:
    // The view is the delegate's parent as well, so it deletes the delegate; setItemDelegate alone
    // would not take ownership.
    THeaderDelegate(QTreeView* view) : QStyledItemDelegate(view), FView(view) {}

  protected:
    // The base call fills the option from the model first; done the other way round, it could
    // overwrite the bold font.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (HeaderRowIsBold(*FView, index)) {
            option->font.setBold(true);
            // The metrics do not follow a changed font by themselves. With the old ones, the wider
            // bold text would be measured, and shortened, as if it were regular.
            option->fontMetrics = QFontMetrics(option->font);
        }
    }

  private:
    QTreeView* FView;
};

}  // namespace

// The view keeps expansion under the index of the first column. Asked with a From or Date index,
// an open conversation would count as collapsed, and its cells could differ in weight along one
// row. An index without a header is not bold.
bool HeaderRowIsBold(const QTreeView& view, const QModelIndex& index) {
    const THeaderNode* node = THeaderTreeModel::Node(index);
    return node && HeaderIsBold(*node, view.isExpanded(index.siblingAtColumn(0)));
}

// The model -------------------------------------------------------------------------------------

THeaderTreeModel::THeaderTreeModel(QObject* parent) : TLazyTreeModel(parent) {
    // The base model gets its rows and cell values from an ITreeNodes object; here the model
    // itself plays that part, through its private base.
    SetNodes(*this);
}

// The nodes can outlive the model, and their callbacks capture it; left in place, the next added
// header would call into a deleted object.
THeaderTreeModel::~THeaderTreeModel() { Unfollow(); }

// The old tree must still exist here, since Unfollow writes to its nodes. The new root is followed
// at once because Children never gives it out as a row: without that, new conversations would go
// unnoticed.
void THeaderTreeModel::SetRoot(THeaderNode* root) {
    Reset([&] {
        Unfollow();
        FRoot = root;
        if (FRoot) Follow(*FRoot);
    });
}

// Asking twice for the same node is harmless, as the set lets only the first call through. A node
// has one handler for each event, so a second model over the same tree would take the events away
// from the first.
void THeaderTreeModel::Follow(THeaderNode& node) {
    if (!FFollowed.insert(&node).second) return;
    node.OnChildAdded = [this](THeaderNode& parent, THeaderNode& child) {
        HeaderAdded(parent, child);
    };
    node.OnReadChanged = [this](THeaderNode&, THeaderNode& header) { HeaderReadChanged(header); };
}

// Every node in the set is written to, so a header must not be deleted while it is still followed.
void THeaderTreeModel::Unfollow() {
    for (THeaderNode* node : FFollowed) {
        node->OnChildAdded = nullptr;
        node->OnReadChanged = nullptr;
    }
    FFollowed.clear();
}

// Conversations and replies are sorted differently: the root's children by the latest date within
// each conversation, all deeper ones by comparing the headers themselves. Both sorts are stable,
// so headers that compare equal keep their order in the tree.
void THeaderTreeModel::SortChildren(const THeaderNode* parent,
                                    std::vector<THeaderNode*>& children) const {
    if (parent == FRoot) {
        // The latest date of each conversation once, not per comparison.
        std::vector<std::pair<double, THeaderNode*>> keyed;
        keyed.reserve(children.size());
        for (THeaderNode* child : children) keyed.emplace_back(child->LatestDate(), child);
        // These two stand-alone nodes carry the stored dates into HeaderBefore, so the direction
        // rule stays in one place. A conversation begun on day 10 with a reply on day 30 has the
        // key 30, and with the newest first it goes above one whose key is 20.
        THeaderNode left, right;
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            left.Date = a.first;
            right.Date = b.first;
            return HeaderBefore(left, right, FDescending);
        });
        for (size_t i = 0; i < keyed.size(); ++i) children[i] = keyed[i].second;
        return;
    }
    std::stable_sort(children.begin(), children.end(),
                     [&](const THeaderNode* a, const THeaderNode* b) {
                         return HeaderBefore(*a, *b, FDescending);
                     });
}

// A null node means the top level, and a model without a root has no rows. Each child is followed
// as it is given out, before its own children have been read, which is why HeaderAdded must cope
// with a parent whose rows do not exist yet.
std::vector<void*> THeaderTreeModel::Children(void* node) {
    const THeaderNode* parent = node ? static_cast<THeaderNode*>(node) : FRoot;
    if (!parent) return {};
    std::vector<THeaderNode*> children;
    children.reserve(parent->ChildCount());
    for (size_t i = 0; i < parent->ChildCount(); ++i) {
        THeaderNode* child = parent->GetChild(i);
        children.push_back(child);
        Follow(*child);
    }
    SortChildren(parent, children);
    return {children.begin(), children.end()};
}

// Answers from the count alone, so the view can draw an expand button without any rows being made,
// sorted or followed.
bool THeaderTreeModel::HasChildren(void* node) {
    const THeaderNode* parent = node ? static_cast<THeaderNode*>(node) : FRoot;
    return parent && parent->ChildCount() > 0;
}

THeaderNode* THeaderTreeModel::Node(const QModelIndex& index) {
    return static_cast<THeaderNode*>(TLazyTreeModel::Node(index));
}

// Tries the rows that exist already, then climbs to the root and makes the missing ones. Null, the
// root itself and a node of another tree give an invalid index.
QModelIndex THeaderTreeModel::IndexOf(const THeaderNode* node, int column) const {
    if (!node || node == FRoot || !FRoot) return {};
    if (QModelIndex shown = TLazyTreeModel::IndexOf(node, column); shown.isValid()) return shown;
    // Rows are made as they are asked for: make the ones above (a node of another tree has
    // none).
    std::vector<const void*> path;
    for (const THeaderNode* up = node; up != FRoot; up = up->Parent()) {
        if (!up) return {};
        path.push_back(up);
    }
    // The climb collects from the bottom up, while Reach needs the way down: reply, message,
    // conversation becomes conversation, message, reply.
    std::reverse(path.begin(), path.end());
    const QModelIndex at = Reach(path);
    return at.isValid() ? at.siblingAtColumn(column) : at;
}

QVariant THeaderTreeModel::Data(void* n, int column, int role, bool) {
    const THeaderNode* node = static_cast<THeaderNode*>(n);
    if (role == Qt::DisplayRole) {
        if (column == DateColumn) return Q(HeaderDateText(node->Date));
        return PlainCellText(HeaderCellText(*node, column));
    }
    if (role == Qt::ForegroundRole && FColors) {
        // An author without an entry falls through to the empty value, which leaves the view's
        // usual text colour. QColor::fromRgb ignores the alpha bits, so a stored colour is drawn
        // opaque.
        if (const auto color = FColors->Find(node->From)) return QColor::fromRgb(QRgb(*color));
    }
    return {};
}

QVariant THeaderTreeModel::HeaderData(int section, int role) {
    if (role != Qt::DisplayRole) return {};
    static const char* const captions[] = {"Subject", "From", "Date"};
    // Checked before the captions are indexed; their order must match the column numbers.
    if (section < 0 || section >= HeaderColumnCount) return {};
    return QString::fromLatin1(captions[section]);
}

void THeaderTreeModel::SetDescending(bool descending) {
    if (descending == FDescending) return;
    // Stored before the relayout, because SortChildren reads the direction from this field.
    FDescending = descending;
    Relayout();
}

void THeaderTreeModel::RefreshAll() {
    if (FRoot) RepaintAll();
}

// Works in two steps: the child gets its row under the parent, then the conversation around it is
// checked for a new place. Under a parent not yet read no row is inserted, since Children will
// find the child in the tree later.
void THeaderTreeModel::HeaderAdded(THeaderNode& parent, THeaderNode& child) {
    const void* above = Key(&parent);
    if (!IsFetched(above)) {
        // Not shown yet: the rows are made when it opens; its button may appear now.
        RepaintNode(above);
    } else {
        // Behind the last sibling it does not come before.
        int32_t low = 0, high = FetchedCount(above);
        // A binary search, which relies on the siblings being in HeaderBefore order already. With
        // four siblings and a child that belongs before row 2, middle 2 sets high to 2, middle 1
        // sets low to 2, and the child goes in at row 2. A child equal to a sibling lands behind
        // it.
        while (low < high) {
            const int32_t middle = (low + high) / 2;
            const auto* sibling = static_cast<const THeaderNode*>(ChildAt(above, middle));
            if (HeaderBefore(child, *sibling, FDescending))
                high = middle;
            else
                low = middle + 1;
        }
        // A null key is the top level, so a new conversation takes the same path as a reply. The
        // child is followed here because the rows of this parent have been read already and
        // Children did not give it out.
        InsertNode(const_cast<void*>(above), low, &child);
        Follow(child);
    }
    // A new conversation was put in its place by the search and has no row above it to update.
    if (&parent == FRoot) return;
    // A new reply can lift its conversation.
    const THeaderNode* top = &parent;
    while (top->Parent() && top->Parent() != FRoot) top = top->Parent();
    // The base version is named on purpose: it only looks up a row that exists, whereas this
    // class's own IndexOf would make the missing ones.
    const QModelIndex row = TLazyTreeModel::IndexOf(top);
    if (row.isValid()) {
        // The first and the last conversation lack one neighbour; the null tests below leave that
        // side out.
        const auto* before = static_cast<const THeaderNode*>(ChildAt(nullptr, row.row() - 1));
        const auto* after = static_cast<const THeaderNode*>(ChildAt(nullptr, row.row() + 1));
        const bool early = before && HeaderBefore(*top, *before, FDescending);
        const bool late = after && HeaderBefore(*after, *top, FDescending);
        // The rest of the list was in order before, so comparing with the two neighbours is
        // enough. The relayout is spared when the conversation still fits between them, for
        // instance when it is at the top already.
        if (early || late) Relayout();
    }
    // An unread reply can turn each collapsed row above it bold, so all of them are drawn again up
    // to the conversation.
    for (const THeaderNode* up = &parent; up && up != FRoot; up = up->Parent()) RepaintNode(up);
}

void THeaderTreeModel::HeaderReadChanged(THeaderNode& header) {
    // The row and its conversation above it (a collapsed one is bold while a reply is unread).
    for (const THeaderNode* up = &header; up && up != FRoot; up = up->Parent()) RepaintNode(up);
}

// The frame ------------------------------------------------------------------------------------

THeaderTreeFrame::THeaderTreeFrame(QWidget* parent)
    : QWidget(parent), FTree(new TCaptionTreeView(this)), FModel(new THeaderTreeModel(this)),
      FTimer(new QTimer(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FTree);
    FTree->setObjectName("HeaderTree");
    // Comes before the selection model is used below: setModel gives the view a new one, and a
    // connection to the earlier one would never fire.
    FTree->setModel(FModel);
    FTree->setItemDelegate(new THeaderDelegate(FTree));
    FTree->setHeaderHidden(false);
    FTree->setMouseTracking(false);
    FTree->setExpandsOnDoubleClick(true);
    FTree->SetClickArea(TTreeClickArea::caRow);
    FTree->SetTogglesFolders(false);
    FTree->OnEntryClick = [this](const QModelIndex& index) {
        // A plain click needs nothing here, as it moves the current row and so reaches
        // FocusChanged through the selection model.
        if (!(FTree->ClickModifiers() & Qt::ControlModifier)) return;
        if (const THeaderNode* header = THeaderTreeModel::Node(index))
            RunGuarded("HeaderProperties", [&] { ShowHeaderProperties(this, *header, FGroupID); });
    };
    FTree->setIndentation(10);
    FTree->setRootIsDecorated(true);
    // The view measures one row and takes its height for all, which keeps large groups quick but
    // requires every row to be equally high.
    FTree->setUniformRowHeights(true);
    FTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FTree->setAllColumnsShowFocus(true);
    FTree->header()->setSectionsMovable(true);
    // Spare width goes to the Subject column through FitSubjectColumn; a stretched last section
    // would compete for it.
    FTree->header()->setStretchLastSection(false);
    FTree->header()->resizeSection(SubjectColumn, 256);
    FTree->header()->resizeSection(FromColumn, 170);
    FTree->header()->resizeSection(DateColumn, 170);
    FTree->header()->setSortIndicatorShown(true);
    // Matches the model's initial direction, so the first click on Date turns both to ascending.
    FTree->header()->setSortIndicator(DateColumn, Qt::DescendingOrder);
    FTree->header()->setSectionsClickable(true);
    // The header is a scroll area, so its mouse events arrive at the viewport and not at the
    // header widget.
    FTree->header()->viewport()->installEventFilter(this);
    // A section resized under a pressed header button is the user's drag.
    connect(FTree->header(), &QHeaderView::sectionResized, this, [this] {
        // FFitting leaves out the frame's own resizing; otherwise fitting the Subject column under
        // a pressed button would count as a drag and stop further fitting.
        if (FHeaderPressed && !FFitting) FBorderDrag = true;
    });
    // The model keeps a pointer to this member, so LoadAuthorColors changes what it reads without
    // another SetColors.
    FModel->SetColors(&FColors);
    FTimer->setInterval(SelectionDelayMs);
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, [this] { RunGuarded("HeaderTimer", [this] { TimerExpired(); }); });
    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { FocusChanged(); });
    connect(FTree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        RunGuarded("HeaderTreeExpanded", [this, index] { Expanded(index); });
    });
    connect(FTree->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        // Qt moves the sort arrow to whichever section was clicked. Only the date is sorted by, so
        // a click on Subject or From puts the arrow back with the direction unchanged.
        if (section != DateColumn) {
            FTree->header()->setSortIndicator(DateColumn, FModel->Descending() ? Qt::DescendingOrder
                                                                               : Qt::AscendingOrder);
            return;
        }
        FModel->SetDescending(!FModel->Descending());
        FTree->header()->setSortIndicator(
            DateColumn, FModel->Descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    LoadAuthorColors();
}

// The model is a child widget's object and is deleted by the base destructor, after FColors and
// the other members are gone. Emptying it now detaches the nodes while everything it points to
// still exists.
THeaderTreeFrame::~THeaderTreeFrame() { FModel->SetRoot(nullptr); }

void THeaderTreeFrame::LoadAuthorColors() { FColors.Load(); }

void THeaderTreeFrame::SetHeaders(int32_t groupID, THeaderNode* root) {
    FGroupID = groupID;
    // The remembered header and a running timer belong to the old tree, so both are cleared before
    // the swap. The first header to rest in the new tree is therefore reported even if it is the
    // same message.
    FLastSelected = nullptr;
    FTimer->stop();
    FModel->SetRoot(root);
}

void THeaderTreeFrame::RefreshAll() { FModel->RefreshAll(); }

THeaderNode* THeaderTreeFrame::FocusedHeader() const {
    return THeaderTreeModel::Node(FTree->currentIndex());
}

void THeaderTreeFrame::FocusChanged() {
    // Starting a running timer begins its wait again: passing three rows at 50 ms each reports
    // only the third, 200 ms after it was reached. Going back to the header last reported does not
    // stop a running timer, so TimerExpired compares once more.
    if (FocusedHeader() != FLastSelected) FTimer->start();
}

void THeaderTreeFrame::TimerExpired() {
    FTimer->stop();
    THeaderNode* header = FocusedHeader();
    // A header without a positive message number is not reported and does not replace the last
    // one.
    if (!header || header == FLastSelected || header->MessageID <= 0) return;
    // Noted before the call, so a focus event raised by the handler does not report the same
    // header again.
    FLastSelected = header;
    if (OnSelect) OnSelect(*this, *header);
}

// Opening a conversation opens all its replies, then scrolls by the rule in ExpandScrollTarget.
// Opening a single reply does nothing more. FExpanding keeps out signals raised by the expansion
// itself and by RestoreTreeState.
void THeaderTreeFrame::Expanded(const QModelIndex& index) {
    if (FExpanding || index.parent().isValid()) return;
    FExpanding = true;
    FTree->expandRecursively(index);
    FExpanding = false;
    std::vector<TExpandRow> rows;
    std::vector<QModelIndex> indexes;
    // Walks the visible rows of this conversation, noting height and unread state. With two
    // replies and another conversation below, three rows are gathered before the walk ends.
    for (QModelIndex at = index; at.isValid();) {
        const THeaderNode* node = THeaderTreeModel::Node(at);
        rows.push_back({FTree->visualRect(at).height(), node && !node->Read()});
        indexes.push_back(at);
        const QModelIndex next = FTree->indexBelow(at);
        // Stop at the next conversation.
        QModelIndex top = next;
        while (top.isValid() && top.parent().isValid()) top = top.parent();
        if (!next.isValid() || top != index) break;
        at = next;
    }
    // The rows and indexes grow together, so target.Row picks the matching entry in the second
    // list.
    const TExpandTarget target = ExpandScrollTarget(rows, FTree->viewport()->height());
    if (target.Kind == TExpandScroll::esConversationTop)
        FTree->scrollTo(index, QAbstractItemView::PositionAtTop);
    else
        FTree->scrollTo(indexes[target.Row], QAbstractItemView::EnsureVisible);
}

// One state is held at a time: each save must be followed by a restore or a drop before the next.
// Rows are remembered by a key made from the header, since a reload may replace the node objects.
void THeaderTreeFrame::SaveTreeState() {
    if (FTreeState) throw std::logic_error("HeaderTreeFrames: the tree state is held already");
    FTreeState = std::make_unique<TTreeState>();
    FTreeState->SetOnGetNodeKey([](ITreeStateWalk&, TTreeStateNode node) {
        const THeaderNode* header = THeaderTreeModel::Node(TTreeViewWalk::Index(node));
        return header ? HeaderTreeKey(*header) : std::string();
    });
    TTreeViewWalk walk(*FTree);
    FTreeState->SaveTree(walk);
}

void THeaderTreeFrame::RestoreTreeState() {
    if (!FTreeState) throw std::logic_error("HeaderTreeFrames: no tree state is held");
    // Taken out of the member first, so the frame is ready for another save whatever happens
    // during the restore.
    std::unique_ptr<TTreeState> state = std::move(FTreeState);
    TTreeViewWalk walk(*FTree);
    // Without the flag, each conversation opened by the restore would also open all its replies
    // and scroll the view.
    FExpanding = true;
    state->RestoreTree(walk);
    FExpanding = false;
    // The focus comes back on the remembered header, without reporting it again.
    const std::string focused = state->FocusedKey();
    if (focused.empty()) return;
    walk.WalkNodes(false, [&](TTreeStateNode node) {
        const QModelIndex& index = TTreeViewWalk::Index(node);
        const THeaderNode* header = THeaderTreeModel::Node(index);
        if (!header || HeaderTreeKey(*header) != focused) return true;
        // Set before the current row moves, so FocusChanged sees the header as already reported.
        // The timer is stopped too, for a focus change that started it during the reload. If no
        // row has the key, the focus stays where it is.
        FLastSelected = const_cast<THeaderNode*>(header);
        FTree->setCurrentIndex(index);
        FTimer->stop();
        return false;
    });
}

// A state left behind would make the next SaveTreeState throw.
void THeaderTreeFrame::DropTreeState() { FTreeState.reset(); }

void THeaderTreeFrame::FitSubjectColumn() {
    QHeaderView* header = FTree->header();
    const int scrollBar = FTree->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    FFitting = true;
    // A visible scroll bar is added back to the viewport's width, so the total does not depend on
    // it: 583 with a bar of 17 and 600 without one both give 600.
    header->resizeSection(SubjectColumn,
                          SubjectColumnWidth(FTree->viewport()->width() + (FTree->verticalScrollBar()->isVisible() ? scrollBar : 0),
                                             header->sectionSize(FromColumn),
                                             header->sectionSize(DateColumn), scrollBar,
                                             header->sectionSize(SubjectColumn)));
    FFitting = false;
}

void THeaderTreeFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A release the header never saw (a popup took the mouse) ends the drag too.
    if (FBorderDrag && !(QApplication::mouseButtons() & Qt::LeftButton))
        FHeaderPressed = FBorderDrag = false;
    // During a drag the user's width stands; the next resize after the button is released fits the
    // column again.
    if (!FBorderDrag) FitSubjectColumn();
}

bool THeaderTreeFrame::OnSectionBorder(int x) const {
    const QHeaderView* header = FTree->header();
    const int grip = header->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, header);
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section)) continue;
        // The position already includes horizontal scrolling. With a border at 256 and a grip of
        // 4, x from 252 to 260 counts, so a press just inside the next section belongs to this
        // border as well.
        const int right = header->sectionViewportPosition(section) + header->sectionSize(section);
        if (std::abs(x - right) <= grip) return true;
    }
    return false;
}

// Only watches: the events are passed on, so the header still sorts, moves and resizes its
// sections.
bool THeaderTreeFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FTree->header()->viewport()) {
        // The second press of a quick pair arrives as a double-click event, not as a press.
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                // Noted away from a border too, so that a section resized later in the same press
                // is still taken for a drag.
                FHeaderPressed = true;
                FBorderDrag = OnSectionBorder(mouse->position().toPoint().x());
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                FHeaderPressed = FBorderDrag = false;
        }
        return QWidget::eventFilter(watched, event);
    }
    return QWidget::eventFilter(watched, event);
}

// Header Properties ----------------------------------------------------------------------------

void ShowHeaderProperties(QWidget* parent, const THeaderNode& header, int32_t groupID) {
    // The values are copied into the widgets, so the header may go away while the dialog is open;
    // closing the dialog deletes it.
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName("HeaderPropDlg");
    dialog->setWindowTitle("Header Properties");
    dialog->resize(350, 182);
    auto* form = new QFormLayout(dialog);
    const auto add = [&](const char* caption, const char* name, int32_t value) {
        auto* label = new QLabel(QString::number(value), dialog);
        label->setObjectName(name);
        form->addRow(caption, label);
    };
    add("Group ID", "GroupID", groupID);
    add("ConversationID:", "ConversationID", header.ConversationID);
    add("MessageID:", "MessageID", header.MessageID);
    add("ParentID:", "ParentID", header.ParentID);
    add("PostID:", "PostID", header.PostID);
    // A read-only field instead of a label, so the address can be selected and copied.
    auto* link = new QLineEdit(Q(MessageFileURL(groupID, header.ConversationID, header.MessageID)),
                               dialog);
    link->setObjectName("MsgLink");
    link->setReadOnly(true);
    link->setFrame(false);
    form->addRow("URL", link);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("OKButton");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    form->addRow(buttons);
    // Returns at once, so code after the call runs while the dialog is still showing.
    dialog->open();
}

}  // namespace orinthe
