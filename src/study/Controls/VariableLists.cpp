/*
 * Shows rows of differing height in a scroll area, with FGeometry holding the rows, heights,
 * selection and scroll position, while the code here turns Qt events into calls on it and repaints
 * what they changed. The scroll bar counts rows, not pixels: its value is the top row, and
 * UpdateScrollBar writes the geometry back to it with signals blocked, so the two do not call each
 * other in a loop. Measuring, drawing and clicks are left to the owner's callbacks, which get a
 * row's cell with its origin at (0, 0). Exceptions from measuring and drawing are caught and
 * logged, so they do not unwind into Qt.
 */
#include "study/Controls/VariableLists.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <exception>
#include <string>

#include "foundation/Logs/AppLogs.h"

namespace orinthe {

TVariableListBox::TVariableListBox(QWidget* parent) : QAbstractScrollArea(parent) {
    resize(225, 200);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::ClickFocus);
    // Qt does not erase the viewport before painting, so paintEvent must cover every pixel of the
    // area it is asked for.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Moves must arrive without a button held, for the hand cursor and the OnCursorMove reports.
    viewport()->setMouseTracking(true);
    FGeometry.SetMeasure([this](int32_t index) { return Measure(index); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int) {
        // Scroll requests take the focus first, as a click on the list does.
        setFocus(Qt::MouseFocusReason);
    });
    SyncClientSize();
    UpdateScrollBar();
}

TVariableListBox::~TVariableListBox() = default;

QSize TVariableListBox::sizeHint() const {
    return {225, 200};
}

// Measuring, drawing and painting share one flag, so the first failure of any kind silences the
// later ones; otherwise a failing callback would fill the log with each repaint.
void TVariableListBox::LogFailureOnce(const char* what) {
    if (FFailureLogged) return;
    FFailureLogged = true;
    AddAppLog(std::string("Variable list: ") + what);
}

// Called by the geometry for a row whose height it lacks. A handler that throws gives the row the
// height of one text line, so the list stays usable; FMeasureCount counts failed calls too.
int TVariableListBox::Measure(int index) {
    if (!OnMeasureItem) return 0;
    ++FMeasureCount;
    try {
        return OnMeasureItem(font(), index, FGeometry.ClientWidth());
    } catch (const std::exception& e) {
        LogFailureOnce((std::string("measuring a row failed: ") + e.what()).c_str());
    } catch (...) {
        LogFailureOnce("measuring a row failed");
    }
    return fontMetrics().height();
}

void TVariableListBox::SyncClientSize() {
    FGeometry.SetClientSize(viewport()->width(), viewport()->height());
}

void TVariableListBox::UpdateScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    // setValue would otherwise signal the scroll area, which calls scrollContentsBy and from there
    // ApplyTopIndex again.
    const QSignalBlocker block(bar);
    // The last row can become the top row, so the maximum is the last index: 10 rows give 0 to 9.
    // An empty list gives 0 to 0, and its top index of -1 is shown as 0.
    bar->setRange(0, std::max(FGeometry.ItemCount() - 1, 0));
    bar->setSingleStep(1);
    // VisibleCount is 0 when the top row alone is taller than the client; a page must still move
    // by one row.
    bar->setPageStep(std::max(FGeometry.VisibleCount(), 1));
    bar->setValue(std::max(FGeometry.TopIndex(), 0));
}

// Common path for the scroll bar, the wheel and SetTopIndex. Nothing is repainted when the
// geometry reports neither a new top row nor a dropped lead-in.
void TVariableListBox::ApplyTopIndex(int index) {
    if (!FGeometry.SetTopIndex(index)) return;
    UpdateScrollBar();
    viewport()->update();
    // Other rows lie under the mouse now.
    if (viewport()->underMouse()) UpdateCursor(viewport()->mapFromGlobal(QCursor::pos()));
}

void TVariableListBox::SetItemCount(int count) {
    FGeometry.SetItemCount(count);
    // The pressed row may no longer exist, so a drag waiting to start is dropped.
    FDragIndex = -1;
    UpdateScrollBar();
    viewport()->update();
}

void TVariableListBox::AppendItems(int count, bool checked) {
    if (count <= 0) return;
    FGeometry.AppendItems(count, checked);
    UpdateScrollBar();
    viewport()->update();
}

int TVariableListBox::ItemCount() const {
    return FGeometry.ItemCount();
}

void TVariableListBox::SetTopIndex(int index) {
    ApplyTopIndex(index);
}

int TVariableListBox::TopIndex() const {
    return FGeometry.TopIndex();
}

// Repaints only the old and the new row unless selecting scrolled the list, in which case the
// whole viewport is redrawn. OnSelectionChange comes last, when the geometry and scroll bar
// already agree, and is not called when the selection stays the same.
void TVariableListBox::SetItemIndex(int index) {
    const int top = FGeometry.TopIndex();
    const int leadIn = FGeometry.LeadIn();
    // Done before the change, while the geometry still gives the old selection and its place on
    // screen.
    InvalidateItem(FGeometry.ItemIndex());
    if (!FGeometry.SetItemIndex(index)) return;
    if (FGeometry.TopIndex() != top || FGeometry.LeadIn() != leadIn) {
        UpdateScrollBar();
        viewport()->update();
    } else {
        InvalidateItem(FGeometry.ItemIndex());
    }
    if (OnSelectionChange) OnSelectionChange();
}

int TVariableListBox::ItemIndex() const {
    return FGeometry.ItemIndex();
}

int TVariableListBox::GetItemHeight(int index) {
    return FGeometry.ItemHeight(index);
}

QRect TVariableListBox::ItemRect(int index) {
    const TRowSpan span = FGeometry.ItemRect(index);
    if (span.Empty()) return {};
    return QRect(0, span.Top, FGeometry.ClientWidth(), span.Height());
}

int TVariableListBox::ItemAtPos(QPoint p) {
    return FGeometry.ItemAtPos(p.x(), p.y());
}

int TVariableListBox::VisibleCount() {
    return FGeometry.VisibleCount();
}

bool TVariableListBox::IsVisible(int index, bool partial) {
    return FGeometry.IsVisible(index, partial);
}

void TVariableListBox::MakeVisible(int index) {
    if (!FGeometry.MakeVisible(index)) return;
    UpdateScrollBar();
    viewport()->update();
}

void TVariableListBox::InvalidateItem(int index) {
    // The partial test includes rows cut off at an edge, whose visible part needs repainting too.
    if (index < 0 || !FGeometry.IsVisible(index, true)) return;
    const QRect rect = ItemRect(index);
    if (!rect.isEmpty()) viewport()->update(rect);
}

void TVariableListBox::CheckAll() {
    FGeometry.CheckAll();
    viewport()->update();
}

void TVariableListBox::UncheckAll() {
    FGeometry.UncheckAll();
    viewport()->update();
}

void TVariableListBox::InvertChecks() {
    FGeometry.InvertChecks();
    viewport()->update();
}

bool TVariableListBox::GetChecked(int index) const {
    return FGeometry.GetChecked(index);
}

void TVariableListBox::SetChecked(int index, bool value) {
    if (FGeometry.SetChecked(index, value)) InvalidateItem(index);
}

void TVariableListBox::ResetItemHeights() {
    FGeometry.ResetItemHeights();
    UpdateScrollBar();
    viewport()->update();
}

// The row's cell as the callbacks see it: at the origin and with the full height, even when part
// of the row is cut off. This matches the translated painter in paintEvent.
QRect TVariableListBox::CellOf(int index) {
    const TRowSpan span = FGeometry.ItemRect(index);
    if (span.Empty()) return {};
    return QRect(0, 0, FGeometry.ClientWidth(), span.Height());
}

// Turns a viewport point into one within the cell: y 50 in a row whose top is 36 becomes 14. For a
// row cut off above, the top is negative and the result counts the hidden part.
QPoint TVariableListBox::RowPoint(int index, QPoint p) {
    return p - QPoint(0, FGeometry.ItemRect(index).Top);
}

// Walks down from the first row that shows, draws those that meet the clip, and fills whatever
// lies below the last one with the base colour.
void TVariableListBox::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect clip = event->rect();
    const QColor base = palette().color(QPalette::Base);
    int clearFrom = clip.top();
    try {
        const int width = FGeometry.ClientWidth();
        const int height = FGeometry.ClientHeight();
        // The row before the top one may show its lower part above it.
        const int first = std::max(FGeometry.FirstShown(), 0);
        // With a lead-in of 12 and a height of 30 the row before the top one starts at -18, shows
        // its last 12 pixels, and leaves the top row to start at 12.
        int top =
            first < FGeometry.TopIndex() ? FGeometry.LeadIn() - FGeometry.ItemHeight(first) : 0;
        for (int i = first; i < FGeometry.ItemCount(); ++i) {
            // Rows below the area to paint are neither measured nor drawn.
            if (top >= height || top > clip.bottom()) break;
            const int rowHeight = FGeometry.ItemHeight(i);
            const QRect row(0, top, width, rowHeight);
            top += rowHeight;
            if (!row.intersects(clip)) continue;
            painter.save();
            // Set before the translation, since both rectangles are in viewport coordinates. It
            // keeps a handler from drawing over neighbouring rows.
            painter.setClipRect(row.intersected(clip));
            painter.translate(0, row.top());
            painter.setFont(font());
            const QRect cell(0, 0, width, rowHeight);
            painter.fillRect(cell, base);
            if (OnDrawItem) {
                try {
                    OnDrawItem(painter, i, cell, i == FGeometry.ItemIndex());
                } catch (const std::exception& e) {
                    LogFailureOnce((std::string("drawing a row failed: ") + e.what()).c_str());
                } catch (...) {
                    LogFailureOnce("drawing a row failed");
                }
            }
            // Also undoes the pen, font or transform that the handler left behind, including after
            // an exception.
            painter.restore();
            // Tracks the first pixel below the drawn rows. If the clip ends at 99 and the last row
            // at 69, this is 70 and the final fill covers 30 pixels.
            clearFrom = std::max(clearFrom, row.bottom() + 1);
        }
    } catch (...) {
        LogFailureOnce("painting failed");
    }
    if (clearFrom <= clip.bottom())
        painter.fillRect(QRect(clip.left(), clearFrom, clip.width(), clip.bottom() - clearFrom + 1),
                         base);
}

void TVariableListBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    const int oldWidth = FGeometry.ClientWidth();
    SyncClientSize();
    // Row heights follow the width only.
    if (FGeometry.ClientWidth() != oldWidth) FGeometry.ResetItemHeights();
    UpdateScrollBar();
    viewport()->update();
}

void TVariableListBox::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) ResetItemHeights();
}

// The pixel distances are ignored: the contents move by whole rows, so the bar's value is taken as
// the new top row.
void TVariableListBox::scrollContentsBy(int, int) {
    ApplyTopIndex(verticalScrollBar()->value());
}

int TVariableListBox::HotSpotAt(QPoint p) {
    if (!OnCheckHotSpot) return 0;
    const int row = FGeometry.ItemAtPos(p.x(), p.y());
    if (row < 0) return 0;
    return OnCheckHotSpot(row, CellOf(row), RowPoint(row, p));
}

void TVariableListBox::UpdateCursor(QPoint p) {
    if (OnCheckHotSpot && HotSpotAt(p) != 0)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

// Selects the row under any button, then settles on one action. The owner is asked about a drag
// only when no hot spot was hit, and about a hot spot only when OnHotSpotClick is set, so that
// call needs no test of its own.
void TVariableListBox::mousePressEvent(QMouseEvent* event) {
    QAbstractScrollArea::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    event->accept();
    FDragIndex = -1;
    const QPoint p = event->position().toPoint();
    const int row = FGeometry.ItemCount() > 0 ? FGeometry.ItemAtPos(p.x(), p.y()) : -1;
    if (row < 0) return;
    // The point within the row as it was pressed: selecting may scroll the row.
    const QRect cell = CellOf(row);
    const QPoint at = RowPoint(row, p);
    SetItemIndex(row);
    const bool left = event->button() == Qt::LeftButton;
    const int hotSpot =
        left && OnCheckHotSpot && OnHotSpotClick ? OnCheckHotSpot(row, cell, at) : 0;
    const bool drag = left && hotSpot == 0 && OnAllowDrag && OnAllowDrag(row, cell, at);
    switch (ListPressAction(true, left, hotSpot, drag)) {
        case TListPressAction::paHotSpot:
            OnHotSpotClick(row, hotSpot);
            break;
        case TListPressAction::paDrag:
            // Only remembers the press; mouseMoveEvent starts the drag once the pointer has moved
            // far enough.
            FDragIndex = row;
            FDragStart = p;
            break;
        case TListPressAction::paItemClick:
            if (OnItemClick) OnItemClick(row);
            break;
        case TListPressAction::paNone:
            break;
    }
}

void TVariableListBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (FDragIndex >= 0 && (event->buttons() & Qt::LeftButton) &&
        (p - FDragStart).manhattanLength() >= QApplication::startDragDistance()) {
        const int index = FDragIndex;
        // Cleared before the callback, so that one press starts at most one drag even if more
        // moves arrive while the handler runs.
        FDragIndex = -1;
        if (OnStartDrag) OnStartDrag(index);
    }
    if (OnCursorMove) {
        for (const TListCursorReport& report : FGeometry.CursorMove(p.x(), p.y())) {
            if (report.Left)
                OnCursorMove(report.Index, CellOf(report.Index), QPoint(-1, -1));
            else
                OnCursorMove(report.Index, CellOf(report.Index), RowPoint(report.Index, p));
        }
    }
    UpdateCursor(p);
    event->accept();
}

void TVariableListBox::mouseReleaseEvent(QMouseEvent* event) {
    FDragIndex = -1;
    QAbstractScrollArea::mouseReleaseEvent(event);
    event->accept();
}

// Leave is handled here because it goes to the viewport, not to the list. Row -1 tells the owner
// that the mouse is over no row.
bool TVariableListBox::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) {
        FGeometry.CursorLeave();
        if (OnCursorMove) OnCursorMove(-1, QRect(), QPoint(-1, -1));
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TVariableListBox::wheelEvent(QWheelEvent* event) {
    // One row per notch; fine-grained wheels add up to whole notches.
    FWheelRemainder += event->angleDelta().y();
    // The division drops the fraction and the remainder keeps it: with 120 per notch, three deltas
    // of 50 add up to 150, scroll one row and leave 30. Negative sums work the same way downwards.
    const int notches = FWheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    FWheelRemainder -= notches * QWheelEvent::DefaultDeltasPerStep;
    for (int i = 0; i < std::abs(notches); ++i)
        ApplyTopIndex(FGeometry.ScrollTarget(notches > 0 ? TListScrollRequest::lsLineUp
                                                         : TListScrollRequest::lsLineDown));
    event->accept();
}

// The owner's OnKeyDown comes first and can consume the key. Enter clicks the selected row, while
// the other keys handled here move the selection.
void TVariableListBox::keyPressEvent(QKeyEvent* event) {
    if (OnKeyDown && OnKeyDown(event)) {
        event->accept();
        return;
    }
    TListKey key;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key = TListKey::lkEnter;
            break;
        case Qt::Key_PageUp:
            key = TListKey::lkPageUp;
            break;
        case Qt::Key_PageDown:
            key = TListKey::lkPageDown;
            break;
        case Qt::Key_Home:
            key = TListKey::lkHome;
            break;
        case Qt::Key_End:
            key = TListKey::lkEnd;
            break;
        case Qt::Key_Up:
            key = TListKey::lkUp;
            break;
        case Qt::Key_Down:
            key = TListKey::lkDown;
            break;
        default:
            // Passes over the scroll area's own key handling, so keys not listed above do not
            // scroll.
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
    const int target = FGeometry.KeyTarget(key);
    // No rows, or Enter without a selection; the key still counts as handled.
    if (target < 0) return;
    if (key == TListKey::lkEnter) {
        if (OnItemClick) OnItemClick(target);
        return;
    }
    SetItemIndex(target);
    // A key on the selected row still brings it into view.
    MakeVisible(target);
}

}  // namespace orinthe
