/*
 * Turns mouse and key events on a QTreeView into clicks on nodes. A press stores the node under
 * the mouse in FDown; the release compares it with its own node, asks HitPart which part of the
 * row was hit and lets CaptionTreeClick decide whether to toggle and report. RowGeometry measures
 * a row from the style, the font and the model, and both HitPart and LabelRect rest on it. Mouse
 * moves feed SetHot, whose FHot the delegate reads back while it paints. FDown and FHot are
 * persistent indexes, so they follow their rows when the model changes.
 */
#include "shell/Controls/CaptionTreeViews.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

#include "ui/FocusFrames.h"

namespace orinthe {

namespace {

// The room the item delegate leaves around a row's picture.
constexpr int kIconMargin = 8;
// The room around a caption's text.
constexpr int kCaptionMargin = 4;

}  // namespace

TCaptionTreeView::TCaptionTreeView(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    setUniformRowHeights(true);
    // A click already toggles a folder on release; Qt's own double-click toggle would come on top
    // of it.
    setExpandsOnDoubleClick(false);
    // Without tracking, moves arrive only while a button is down, and SetHot would miss plain
    // hovering.
    setMouseTracking(true);
    setItemDelegate(new TCaptionTreeDelegate(this));
}

TTreeRowGeometry TCaptionTreeView::RowGeometry(const QModelIndex& index) const {
    const QRect item = visualRect(index);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The style places the check box from the item's rectangle and the feature flags, so both are
    // set before it is asked.
    option.rect = item;
    option.features |= QStyleOptionViewItem::HasDisplay;
    if (index.data(Qt::CheckStateRole).isValid())
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect check =
        option.features & QStyleOptionViewItem::HasCheckIndicator
            ? style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this)
            : QRect();
    TTreeRowGeometry row;
    row.ItemLeft = item.left();
    // QRect::right() is the last pixel inside, hence the + 1: a check box ending at 55 puts the
    // label at 56.
    row.LabelLeft = check.isValid() ? check.right() + 1 : item.left();
    row.Indentation = indentation();
    row.HasButton = model() && model()->hasChildren(index) && rootIsDecorated();
    row.IconWidth = index.data(Qt::DecorationRole).isValid() ? iconSize().width() + kIconMargin : 0;
    row.CaptionWidth =
        fontMetrics().horizontalAdvance(index.data(Qt::DisplayRole).toString()) + kCaptionMargin;
    return row;
}

TTreeHitPart TCaptionTreeView::HitPart(const QPoint& at) const {
    const QModelIndex index = indexAt(at);
    if (!index.isValid()) {
        // indexAt finds no node left of a row's item: look the row up by its height.
        const QModelIndex row = indexAt(QPoint(viewport()->width() - 1, at.y()));
        // Below the last row this lookup fails too.
        if (!row.isValid()) return TTreeHitPart::hpNowhere;
        return TreeRowHitPart(RowGeometry(row), at.x());
    }
    return TreeRowHitPart(RowGeometry(index), at.x());
}

QRect TCaptionTreeView::LabelRect(const QModelIndex& index) const {
    const TTreeRowGeometry row = RowGeometry(index);
    const QRect item = visualRect(index);
    // The right edge is inclusive: a label at 56 with 24 for the icon and 60 for the caption ends
    // at 139. A caption wider than its column is cut at the item's edge.
    const int right = std::min(item.right(), row.LabelLeft + row.IconWidth + row.CaptionWidth - 1);
    return QRect(QPoint(row.LabelLeft, item.top()), QPoint(right, item.bottom()));
}

// Gathers typed text while the pauses stay within the keyboard input interval: "b" and then "e"
// looks for "be", but after a longer pause "e" starts a new search.
void TCaptionTreeView::keyboardSearch(const QString& search) {
    if (!model() || search.isEmpty()) return;
    const bool goOn = FTyped.isValid() && FTyped.elapsed() <= QApplication::keyboardInputInterval();
    FSearch = goOn ? FSearch + search : search;
    FTyped.start();
    const QModelIndex top = model()->index(0, 0, rootIndex());
    if (!top.isValid()) return;
    // The recursive match starts at the first top-level row and stops at one hit. It ignores case,
    // as Qt::MatchCaseSensitive is not given.
    const QModelIndexList found =
        model()->match(top, Qt::DisplayRole, FSearch, 1, Qt::MatchStartsWith | Qt::MatchRecursive);
    if (found.isEmpty()) return;
    // The hit may lie in collapsed folders; its ancestors are opened so that the row can be shown.
    for (QModelIndex p = found.front().parent(); p.isValid(); p = p.parent()) expand(p);
    setCurrentIndex(found.front());
    scrollTo(found.front());
}

QItemSelectionModel::SelectionFlags TCaptionTreeView::selectionCommand(const QModelIndex& index,
                                                                       const QEvent* event) const {
    // Where a click chooses nothing, the keys still move a selection the user can see.
    const bool key = event && event->type() == QEvent::KeyPress;
    // NoUpdate leaves the selection as it is. A null event counts as no key press.
    if (ShowsSelection && !ShowsSelection() && !key) return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}

void TCaptionTreeView::mousePressEvent(QMouseEvent* event) {
    QTreeView::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    // A press of another button clears FDown, so its release cannot complete a click begun with
    // the left one.
    FDown = event->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(at))
                                              : QPersistentModelIndex();
}

void TCaptionTreeView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const bool same = index.isValid() && FDown.isValid() &&
                      index.siblingAtColumn(0) == QModelIndex(FDown).siblingAtColumn(0);
    // Cleared before the callbacks run, so a release that had no press of its own finds no node to
    // match.
    FDown = QPersistentModelIndex();
    // For an invalid index this asks about the root, but then same is false and the click has no
    // effect.
    const bool hasChildren = model() && model()->hasChildren(index);
    const TTreeClickEffect effect = CaptionTreeClick(same, event->button() == Qt::LeftButton,
                                                     HitPart(at), hasChildren, FClickArea);
    // Stored before OnEntryClick, whose handler may read ClickModifiers().
    FClickModifiers = event->modifiers();
    if (effect.Toggle && FTogglesFolders) setExpanded(index, !isExpanded(index));
    if (effect.Report && OnEntryClick) OnEntryClick(index);
}

void TCaptionTreeView::mouseMoveEvent(QMouseEvent* event) {
    QTreeView::mouseMoveEvent(event);
    SetHot(indexAt(event->position().toPoint()));
}

void TCaptionTreeView::leaveEvent(QEvent* event) {
    QTreeView::leaveEvent(event);
    SetHot(QModelIndex());
}

void TCaptionTreeView::SetHot(const QModelIndex& index) {
    const bool link = index.isValid() && IsHot && IsHot(index);
    // Set before the early return below, because IsHot may change its answer while the mouse stays
    // on one node.
    viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const QModelIndex old = FHot;
    if (old == index) return;
    // FHot changes before OnHotChange, so the handler sees the new node in HotIndex(). Both rows
    // are repainted to move the underline.
    FHot = index;
    if (old.isValid()) viewport()->update(visualRect(old));
    if (index.isValid()) viewport()->update(visualRect(index));
    if (OnHotChange) OnHotChange(index);
}

void TCaptionTreeView::keyPressEvent(QKeyEvent* event) {
    // OnKey comes first and can take any key, Enter included.
    if (OnKey && OnKey(event)) return;
    // Enter on a node is a click on its caption.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && OnEntryClick &&
        currentIndex().isValid()) {
        FClickModifiers = event->modifiers();
        OnEntryClick(currentIndex());
        return;
    }
    QTreeView::keyPressEvent(event);
}

TCaptionTreeDelegate::TCaptionTreeDelegate(TCaptionTreeView* tree)
    : QStyledItemDelegate(tree), FTree(tree) {}

void TCaptionTreeDelegate::initStyleOption(QStyleOptionViewItem* option,
                                           const QModelIndex& index) const {
    // The base class fills in the font, so the underline has to be added after it.
    QStyledItemDelegate::initStyleOption(option, index);
    if (index == FTree->HotIndex() && FTree->IsHot && FTree->IsHot(index))
        option->font.setUnderline(true);
}

void TCaptionTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // The item is painted first, so its background cannot cover the focus frame.
    QStyledItemDelegate::paint(painter, option, index);
    // The style's own focus frame is faint or missing (Fusion): the current node shows one.
    if ((option.state & QStyle::State_HasFocus) && FTree->hasFocus())
        DrawFocusFrame(*painter, option.rect, option.palette);
}

}  // namespace orinthe
