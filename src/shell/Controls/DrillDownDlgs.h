// The borderless "Select Scripture" window: the combo's pop-up holding the picker grid.
//
// Thread-safety: GUI thread only.
#pragma once

#include "shell/Controls/ComboPopups.h"
#include "shell/Controls/DrillDownFrames.h"

namespace orinthe {

class TDrillDownWindow : public TComboPopup {
    Q_OBJECT
  public:
    explicit TDrillDownWindow(QWidget* Edit);
    TDrillDownFrame* Frame() const { return Frame_; }

  protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

  private:
    void FitFrame();

    TDrillDownFrame* Frame_;
};

}  // namespace orinthe
