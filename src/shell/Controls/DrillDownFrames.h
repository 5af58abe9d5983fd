// The painted grid of the "Select Scripture" picker: the reference chosen so far, the back-up
// link and the cells of books, chapters or verses, over the Qt-free picker model. Sizes follow
// the font in use. The hot cell follows the mouse, or the arrow keys the combo passes on; a cell
// made hot by keys is chosen by ChooseHotCell, and the next grid starts with its first cell hot.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>
#include <memory>

#include "shell/Controls/Core/DrillDownModels.h"

namespace orinthe {

class TDrillDownFrame : public QWidget {
    Q_OBJECT
  public:
    explicit TDrillDownFrame(QWidget* Parent = nullptr);

    void SetReference(TVerseRef Ref);
    TVerseRef Reference() const { return Model_.Reference(); }
    void SetListManager(std::shared_ptr<IListManager> Manager);
    const TDrillDownModel& Model() const { return Model_; }
    void BackUp();
    int32_t HotCell() const { return HotCell_; }
    // True while the hot cell is the keys' (not the mouse's).
    bool KeyCellHot() const { return KeyCell_ && HotCell_ >= 0; }
    void MoveHotCell(TCellMove Move);
    // Chooses the cell the keys made hot; false when there is none.
    bool ChooseHotCell();
    // The box's top-left corner in the frame.
    QPoint BoxOrigin() const { return {6, TitleHeight() + 6}; }
    QSize sizeHint() const override;

  signals:
    void ReferenceChanged();
    void CloseRequested();
    void LayoutChanged();

  protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void changeEvent(QEvent* Event) override;

  private:
    int TitleHeight() const;
    QRect BackUpRect() const;
    QRect CellRect(int32_t Index) const;
    int32_t CellAtPoint(QPoint P) const;
    void SetHotCell(int32_t Cell);
    void Choose(int32_t Cell);
    void ReferenceMoved();
    void UpdateMetrics();

    TDrillDownModel Model_;
    int32_t HotCell_ = -1;
    bool KeyCell_ = false;
};

}  // namespace orinthe
