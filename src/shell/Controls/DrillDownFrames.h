// The painted grid of the "Select Scripture" picker: the reference chosen so far, the back-up
// link and the cells of books, chapters or verses, over the Qt-free picker model. Sizes follow
// the font in use.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>
#include <memory>

#include "shell/Core/DrillDownModels.h"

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
    void changeEvent(QEvent* Event) override;

  private:
    int TitleHeight() const;
    QRect BackUpRect() const;
    QRect CellRect(int32_t Index) const;
    int32_t CellAtPoint(QPoint P) const;
    void SetHotCell(int32_t Cell);
    void UpdateMetrics();

    TDrillDownModel Model_;
    int32_t HotCell_ = -1;
};

}  // namespace orinthe
