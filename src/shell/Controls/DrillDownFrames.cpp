/*
 * Paints the picker's grid and turns mouse and key moves into calls on the model, which holds the
 * reference and lays out the cells. A choice or a back-up changes the model first; ReferenceMoved
 * then renews the hot cell and the size, and emits LayoutChanged before ReferenceChanged, so the
 * window around it fits by the time listeners hear of the new reference. Mouse and keys share one
 * hot cell, and KeyCell_ tells which of them set it.
 */
#include "shell/Controls/DrillDownFrames.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace orinthe {

namespace {

TDrillDownMetrics MetricsOf(const QFont& Font) {
    const QFontMetrics fm(Font);
    // The metrics are captured by value, so the measuring function outlives this call. It stays
    // tied to this font; UpdateMetrics makes a new one when the font changes.
    return {[fm](const std::string& s) {
                return static_cast<int32_t>(fm.horizontalAdvance(QString::fromStdString(s)));
            },
            static_cast<int32_t>(fm.height())};
}

}  // namespace

TDrillDownFrame::TDrillDownFrame(QWidget* Parent) : QWidget(Parent), Model_(MetricsOf(font())) {
    setMouseTracking(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    resize(sizeHint());
}

void TDrillDownFrame::SetListManager(std::shared_ptr<IListManager> Manager) {
    Model_.SetListManager(std::move(Manager));
}

int TDrillDownFrame::TitleHeight() const {
    return QFontMetrics(font()).height() + 4;
}

QSize TDrillDownFrame::sizeHint() const {
    // The 12 pixels are the 6-pixel margin of BoxOrigin on both sides of the box.
    return {Model_.BoxWidth() + 12, TitleHeight() + Model_.BoxHeight() + 12};
}

QRect TDrillDownFrame::BackUpRect() const {
    QFont f = font();
    f.setUnderline(true);
    const int w = QFontMetrics(f).horizontalAdvance(QString::fromStdString(Model_.BackUpText()));
    // The right edge stays at BoxWidth() + 3 whatever the text: a link 60 wide over a box of 200
    // starts at 143. Painting and hit tests share this rectangle.
    return {Model_.BoxWidth() + 4 - 5 - w + 4, 2, w, TitleHeight() - 2};
}

QRect TDrillDownFrame::CellRect(int32_t Index) const {
    const TRect r = Model_.CellRect(Index);
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top).translated(BoxOrigin());
}

int32_t TDrillDownFrame::CellAtPoint(QPoint P) const {
    const QPoint b = P - BoxOrigin();
    if (b.x() >= Model_.BoxWidth()) return -1;
    return Model_.CellAt(b.x(), b.y());
}

void TDrillDownFrame::UpdateMetrics() {
    // The model must have the new sizes first, as sizeHint is computed from them.
    Model_.SetMetrics(MetricsOf(font()));
    resize(sizeHint());
    emit LayoutChanged();
    update();
}

void TDrillDownFrame::changeEvent(QEvent* Event) {
    if (Event->type() == QEvent::FontChange) UpdateMetrics();
    QWidget::changeEvent(Event);
}

void TDrillDownFrame::SetReference(TVerseRef Ref) {
    Model_.SetReference(Ref);
    ReferenceMoved();
}

// The model has moved already: setting its reference again would take an implied chapter as
// chosen (a one-chapter book would read "Jude 1" and never back up to the books).
void TDrillDownFrame::ReferenceMoved() {
    // The old index counted the previous grid's cells, so it can't be kept. With the keys in use a
    // first cell is made hot at once; otherwise none is until the mouse moves.
    HotCell_ = KeyCell_ ? Model_.MoveCell(-1, TCellMove::cmDown) : -1;
    resize(sizeHint());
    emit LayoutChanged();
    update();
    emit ReferenceChanged();
}

void TDrillDownFrame::BackUp() {
    // When the model doesn't back up, the owner is asked to close the picker and no move is
    // reported.
    if (!Model_.BackUp()) {
        emit CloseRequested();
        return;
    }
    ReferenceMoved();
}

void TDrillDownFrame::paintEvent(QPaintEvent* Event) {
    QPainter p(this);
    const QPalette& pal = palette();
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(pal.color(QPalette::Text));
    p.drawText(QRect(5, 2, width() - 10, TitleHeight() - 2), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(Model_.DisplayText()));
    QFont link = font();
    link.setUnderline(true);
    p.setFont(link);
    p.setPen(pal.color(QPalette::Link));
    p.drawText(BackUpRect(), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(Model_.BackUpText()));

    const QRect box(BoxOrigin(), QSize(Model_.BoxWidth(), Model_.BoxHeight()));
    p.setPen(pal.color(QPalette::WindowText));
    // With a one-pixel pen drawRect puts its right and bottom lines at left + width and top +
    // height, so 1 there balances -2 here and leaves a one-pixel gap all round.
    p.drawRect(box.adjusted(-2, -2, 1, 1));
    p.fillRect(box, pal.color(QPalette::Button));
    p.setFont(font());
    const auto& cells = Model_.Cells();
    for (int32_t i = 0; i < static_cast<int32_t>(cells.size()); ++i) {
        const QRect r = CellRect(i);
        // SetHotCell repaints just the old and the new cell, so the others can be skipped on such
        // a paint.
        if (!r.intersects(Event->rect())) continue;
        const bool hot = i == HotCell_;
        p.fillRect(r, pal.color(hot ? QPalette::Highlight : QPalette::Base));
        p.setPen(pal.color(hot ? QPalette::HighlightedText : QPalette::Text));
        p.drawText(r.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   QString::fromStdString(cells[static_cast<size_t>(i)]));
    }
}

void TDrillDownFrame::SetHotCell(int32_t Cell) {
    if (Cell == HotCell_) return;
    if (HotCell_ >= 0) update(CellRect(HotCell_));
    HotCell_ = Cell;
    if (HotCell_ >= 0) update(CellRect(HotCell_));
}

void TDrillDownFrame::MoveHotCell(TCellMove Move) {
    KeyCell_ = true;
    // The move starts from the cell hot now, even if the mouse made it hot.
    SetHotCell(Model_.MoveCell(HotCell_, Move));
}

bool TDrillDownFrame::ChooseHotCell() {
    // A cell the mouse made hot isn't taken, so a resting pointer doesn't decide what a key
    // chooses.
    if (!KeyCellHot()) return false;
    Choose(HotCell_);
    return true;
}

void TDrillDownFrame::Choose(int32_t Cell) {
    if (Cell >= 0 && Model_.ChooseCell(Cell)) ReferenceMoved();
}

void TDrillDownFrame::hideEvent(QHideEvent*) {
    // The next showing starts afresh, with no hot cell left from the keys.
    KeyCell_ = false;
    HotCell_ = -1;
}

void TDrillDownFrame::mouseMoveEvent(QMouseEvent* Event) {
    KeyCell_ = false;
    SetHotCell(CellAtPoint(Event->position().toPoint()));
    setCursor(BackUpRect().contains(Event->position().toPoint()) ? Qt::PointingHandCursor
                                                                 : Qt::ArrowCursor);
}

void TDrillDownFrame::leaveEvent(QEvent*) {
    // A cell made hot by the keys stays when the pointer leaves.
    if (!KeyCell_) SetHotCell(-1);
}

void TDrillDownFrame::mousePressEvent(QMouseEvent* Event) {
    if (Event->button() != Qt::LeftButton) return;
    const QPoint pos = Event->position().toPoint();
    if (BackUpRect().contains(pos)) {
        BackUp();
        return;
    }
    // Cleared before Choose, because ReferenceMoved reads it to decide whether the next grid
    // starts with a hot cell.
    KeyCell_ = false;
    Choose(CellAtPoint(pos));
}

}  // namespace orinthe
