// An owner-measured, owner-drawn list whose rows have different heights: the owner measures a
// row when it first shows and draws it on demand, so lists of thousands of multi-line rows
// scroll without building anything in advance. Each row carries a check mark the owner shows;
// the owner may declare hot spots inside a row (a check box, a link) that show the hand cursor
// and are clicked apart from the row. The vertical scroll bar moves by whole rows.
//
// Every callback gets the row as a cell at (0, 0): drawing, hot spots, drags and cursor moves
// use row coordinates. Measuring and drawing never let an exception out: a failure is logged
// once and the row keeps a default height or stays blank.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>

#include <functional>

#include "study/Controls/Core/VariableListGeometry.h"

class QFont;
class QKeyEvent;
class QPainter;

namespace orinthe {

class TVariableListBox : public QAbstractScrollArea {
    Q_OBJECT

  public:
    explicit TVariableListBox(QWidget* parent = nullptr);
    ~TVariableListBox() override;

    // Count rows, none measured or checked, scrolled to the top. A selection past the new end
    // is dropped.
    void SetItemCount(int count);
    // Rows added after the last; the rows there stay as they are.
    void AppendItems(int count, bool checked);
    int ItemCount() const;
    void SetTopIndex(int index);
    int TopIndex() const;
    // Selects a row (-1 for none), scrolls it into view and reports the change.
    void SetItemIndex(int index);
    int ItemIndex() const;
    int GetItemHeight(int index);
    // In viewport coordinates; empty when the row does not show.
    QRect ItemRect(int index);
    int ItemAtPos(QPoint p);
    int VisibleCount();
    bool IsVisible(int index, bool partial);
    void MakeVisible(int index);
    void InvalidateItem(int index);
    void CheckAll();
    void UncheckAll();
    void InvertChecks();
    bool GetChecked(int index) const;
    void SetChecked(int index, bool value);
    void ResetItemHeights();

    // The row height for the cell width.
    std::function<int(const QFont& font, int index, int cellWidth)> OnMeasureItem;
    std::function<void(QPainter& painter, int index, const QRect& cell, bool selected)> OnDrawItem;
    // 0 = no hot spot at p.
    std::function<int(int index, const QRect& cell, const QPoint& p)> OnCheckHotSpot;
    std::function<void(int index, int hotSpot)> OnHotSpotClick;
    std::function<void(int index)> OnItemClick;
    std::function<void()> OnSelectionChange;
    // True lets a left press on the row start a drag once the mouse moves far enough.
    std::function<bool(int index, const QRect& cell, const QPoint& p)> OnAllowDrag;
    // The drag from the row begins: the owner starts it.
    std::function<void(int index)> OnStartDrag;
    // The mouse is over the row at p; (-1, -1) when it left the row. Leaving the list reports
    // index -1 with an empty cell.
    std::function<void(int index, const QRect& cell, const QPoint& p)> OnCursorMove;
    // Before the list's own keys; true = handled.
    std::function<bool(QKeyEvent*)> OnKeyDown;

    // How many rows have been measured since creation (for checks that no unseen row is).
    int MeasureCount() const { return FMeasureCount; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    QSize sizeHint() const override;

  private:
    int Measure(int index);
    void SyncClientSize();
    void UpdateScrollBar();
    void ApplyTopIndex(int index);
    QRect CellOf(int index);
    QPoint RowPoint(int index, QPoint p);
    int HotSpotAt(QPoint p);
    void UpdateCursor(QPoint p);
    void LogFailureOnce(const char* what);

    TVariableListGeometry FGeometry;
    int FMeasureCount = 0;
    int FWheelRemainder = 0;
    int FDragIndex = -1;
    QPoint FDragStart;
    bool FFailureLogged = false;
};

}  // namespace orinthe
