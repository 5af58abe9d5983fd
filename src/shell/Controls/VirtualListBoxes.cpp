/*
 * Shows the rows of a list manager in a pop-up, asking for the text of a row only when it has to
 * be painted. View_ holds the top row, the selected row and the row arithmetic, while this class
 * turns its answers into pixels. The scroll bar, wheel, drags and callers all change View_ first;
 * Scrolled then moves the picture by the number of rows reported and brings the bar into line.
 * Mouse positions have the border taken off before View_ sees them.
 */
#include "shell/Controls/VirtualListBoxes.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

namespace orinthe {

namespace {
constexpr int kBorder = 2;
}

TVirtualListBox::TVirtualListBox(QWidget* Edit) : TComboPopup(Edit), Bar_(new QScrollBar(this)) {
    resize(225, 200);
    Timer_.setInterval(100);
    connect(&Timer_, &QTimer::timeout, this, &TVirtualListBox::AutoScroll);
    connect(Bar_, &QScrollBar::valueChanged, this,
            [this](int v) { Scrolled(View_.Scroll(TListScroll::lsTrack, v)); });
    FitHeight();
}

void TVirtualListBox::FitHeight() {
    // A row is as high as the font, so the height of the whole list follows from the font and a
    // caller's own height does not last.
    View_.SetItemHeight(QFontMetrics(font()).height());
    resize(width(), View_.ClientHeight() + 2 * kBorder);
    UpdateScrollBar();
}

void TVirtualListBox::changeEvent(QEvent* Event) {
    if (Event->type() == QEvent::FontChange) FitHeight();
    TComboPopup::changeEvent(Event);
}

void TVirtualListBox::resizeEvent(QResizeEvent* Event) {
    TComboPopup::resizeEvent(Event);
    // The test ends the recursion: FitHeight resizes the widget, which can bring another resize
    // event, but by then the height matches.
    if (height() != View_.ClientHeight() + 2 * kBorder) FitHeight();
    const int w = Bar_->sizeHint().width();
    Bar_->setGeometry(width() - kBorder - w, kBorder, w, height() - 2 * kBorder);
}

int TVirtualListBox::RowsWidth() const {
    return width() - 2 * kBorder - Bar_->width();
}

QRect TVirtualListBox::RowRect(int32_t Row) const {
    // With the top row at 10 and rows 16 high, row 12 starts at 2 + (12 - 10) * 16 = 34. The
    // result depends on the current top row, so scroll before asking for a rectangle to repaint.
    return {kBorder, kBorder + (Row - View_.TopIndex()) * View_.ItemHeight(), RowsWidth(),
            View_.ItemHeight()};
}

void TVirtualListBox::UpdateScrollBar() {
    // Without the block, setting the range or value would fire valueChanged and scroll the view
    // again from inside a scroll.
    const QSignalBlocker block(Bar_);
    Bar_->setEnabled(Manager_ != nullptr);
    // The largest value is the top row of the last full page: 100 rows with 10 to a page give 90.
    // A list shorter than a page gives 0.
    Bar_->setRange(0, std::max(0, View_.Count() - View_.PageRows));
    Bar_->setPageStep(View_.ScrollPage());
    Bar_->setValue(std::max(View_.TopIndex(), 0));
}

void TVirtualListBox::SetListManager(std::shared_ptr<IListManager> Manager) {
    Manager_ = std::move(Manager);
    // The row count is taken from the manager here, so a caller hands over the same manager again
    // when its rows have changed. Null leaves an empty list with the bar disabled.
    View_.Reset(Manager_ != nullptr, Manager_ ? Manager_->GetCount() : 0);
    UpdateScrollBar();
    update();
}

void TVirtualListBox::Scrolled(int32_t Moved) {
    if (Moved == 0) return;
    const QRect rows(kBorder, kBorder, RowsWidth(), View_.ClientHeight());
    // Moved is the new top row minus the old one, so going down 3 rows of 16 pixels shifts the
    // picture up by 48. From a full page on, no row stays in sight and all are repainted. The
    // rectangle keeps the border and the bar from moving along.
    if (std::abs(Moved) < View_.PageRows)
        scroll(0, -Moved * View_.ItemHeight(), rows);  // repaints only the uncovered strip
    else
        update(rows);
    UpdateScrollBar();
}

void TVirtualListBox::SetTopIndex(int32_t Index) {
    Scrolled(View_.SetTopIndex(Index));
}

void TVirtualListBox::SetItemIndex(int32_t Index) {
    const int32_t top = View_.TopIndex();
    int32_t old = -1;
    View_.SetItemIndex(Index, &old);
    // Selecting a row may move the top row. The scroll comes first so that both rectangles below
    // are worked out from the new top.
    Scrolled(View_.TopIndex() - top);
    if (old >= 0 && View_.RowVisible(old)) update(RowRect(old));
    if (Index >= 0 && View_.RowVisible(Index)) update(RowRect(Index));
}

void TVirtualListBox::ShowItem(int32_t Index) {
    SetItemIndex(Index);
    // Comes second, so that the requested top row has the last word over any scrolling done by the
    // selection.
    SetTopIndex(Index);
}

void TVirtualListBox::paintEvent(QPaintEvent* Event) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(Event->rect(), pal.color(QPalette::Base));
    p.setPen(pal.color(QPalette::WindowText));
    // Qt draws an outline one pixel past the given width and height, hence the -1 to keep it
    // inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!Manager_ || View_.TopIndex() < 0) return;
    const int32_t count = Manager_->GetCount();
    for (int32_t row = View_.TopIndex(); row < count; ++row) {
        const QRect r = RowRect(row);
        if (r.top() >= kBorder + View_.ClientHeight()) break;
        // Rows outside the damaged area are skipped before GetItem, so a scroll by one row need
        // not fetch the whole page.
        if (!r.intersects(Event->rect())) continue;
        const bool hot = row == View_.ItemIndex();
        p.fillRect(r, pal.color(hot ? QPalette::Highlight : QPalette::Base));
        p.setPen(pal.color(hot ? QPalette::HighlightedText : QPalette::Text));
        p.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   QString::fromStdString(Manager_->GetItem(row)));
    }
}

void TVirtualListBox::mousePressEvent(QMouseEvent* Event) {
    if (PressedOutside(Event)) return;
    const QPoint at = Event->position().toPoint() - QPoint(kBorder, kBorder);
    const int32_t row = View_.RowAt(at.x(), at.y(), RowsWidth());
    if (row < 0) return;
    Dragging_ = true;
    SetItemIndex(row);
}

void TVirtualListBox::mouseMoveEvent(QMouseEvent* Event) {
    if (!Dragging_) return;
    const QPoint at = Event->position().toPoint() - QPoint(kBorder, kBorder);
    // Kept for the timer, since a mouse held still outside the rows sends no more move events.
    LastY_ = at.y();
    const int32_t row = View_.RowAt(at.x(), at.y(), RowsWidth());
    if (row >= 0) {
        SetItemIndex(row);
    } else if (at.x() >= 0 && at.x() < RowsWidth() && !Timer_.isActive()) {
        // The first step is taken at once; the timer then repeats it every 100 milliseconds until
        // the drag ends or View_ has no further step to make.
        AutoScroll();
        Timer_.start();
    }
}

void TVirtualListBox::AutoScroll() {
    if (!Dragging_) {
        Timer_.stop();
        return;
    }
    const int32_t top = View_.TopIndex();
    const int32_t old = View_.ItemIndex();
    if (!View_.AutoScrollStep(LastY_)) {
        Timer_.stop();
        return;
    }
    Scrolled(View_.TopIndex() - top);
    if (old >= 0 && View_.RowVisible(old)) update(RowRect(old));
    if (View_.RowVisible(View_.ItemIndex())) update(RowRect(View_.ItemIndex()));
}

void TVirtualListBox::mouseReleaseEvent(QMouseEvent* Event) {
    const bool was = Dragging_;
    Dragging_ = false;
    Timer_.stop();
    const QPoint at = Event->position().toPoint() - QPoint(kBorder, kBorder);
    // A choice needs both the press and the release on a row. Letting go outside the rows keeps
    // the selection but emits nothing. The drag is already over by now, so a receiver may hide the
    // list.
    if (was && View_.RowAt(at.x(), at.y(), RowsWidth()) >= 0) emit Clicked();
}

void TVirtualListBox::wheelEvent(QWheelEvent* Event) {
    // Qt reports 120 for one notch of a common wheel, positive when turned away from the user. A
    // delta of 240 scrolls up two lines.
    const int steps = Event->angleDelta().y() / 120;
    for (int i = 0; i < std::abs(steps); ++i)
        Scrolled(View_.Scroll(steps > 0 ? TListScroll::lsLineUp : TListScroll::lsLineDown));
}

}  // namespace orinthe
