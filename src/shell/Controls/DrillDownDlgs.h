// The borderless "Select Scripture" window: a pop-up holding the picker grid. It forwards the
// keys typed while it shows to its edit box (Escape hides it), so typing goes on; a click
// elsewhere closes it, a click in the edit box leaves it open, and a click on the combo's drop
// button closes it without opening it again.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include "shell/Controls/DrillDownFrames.h"

namespace orinthe {

class TDrillDownWindow : public QWidget {
    Q_OBJECT
  public:
    explicit TDrillDownWindow(QWidget* Edit);
    TDrillDownFrame* Frame() const { return Frame_; }
    // The part of the edit box whose clicks close the window without re-opening it.
    void SetDropButton(QWidget* Button) { Button_ = Button; }

  protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

  private:
    void FitFrame();

    TDrillDownFrame* Frame_;
    QPointer<QWidget> Edit_;
    QPointer<QWidget> Button_;
};

}  // namespace orinthe
