// The drop-down list of a virtual combo: eight rows of its font, painted from the list manager
// row by row, so that it asks only for the rows it shows and opens at once for any length. A
// drag below or above the list steps the highlight one row every 100 ms.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QTimer>
#include <memory>

#include "shell/Controls/ComboPopups.h"
#include "shell/Controls/Core/ListManagerIntf.h"
#include "shell/Controls/Core/ListViewports.h"

class QScrollBar;

namespace orinthe {

class TVirtualListBox : public TComboPopup {
    Q_OBJECT
  public:
    explicit TVirtualListBox(QWidget* Edit);

    // The highlight and the top row go to the first item.
    void SetListManager(std::shared_ptr<IListManager> Manager);
    void SetItemIndex(int32_t Index);
    void SetTopIndex(int32_t Index);
    void ShowItem(int32_t Index);
    int32_t ItemIndex() const { return View_.ItemIndex(); }
    int32_t TopIndex() const { return View_.TopIndex(); }
    // True while a drag outside the rows steps the highlight.
    bool AutoScrolling() const { return Timer_.isActive(); }

  signals:
    void Clicked();

  protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;

  private:
    QRect RowRect(int32_t Row) const;
    int RowsWidth() const;
    void FitHeight();
    void Scrolled(int32_t Moved);
    void UpdateScrollBar();
    void AutoScroll();

    TListViewport View_;
    std::shared_ptr<IListManager> Manager_;
    QScrollBar* Bar_;
    QTimer Timer_;
    bool Dragging_ = false;
    int LastY_ = 0;
};

}  // namespace orinthe
