// The pieces both navigator combos share: the edit box, its drop button, and the pop-up window
// (the scripture picker, the virtual list). The pop-up forwards the keys typed while it shows
// to its edit box, so typing goes on; Escape hides it. A press elsewhere closes it, a press in
// the edit box leaves it open, and a press on the drop button closes it without the press
// reaching the button (so it does not open again).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace orinthe {

// The edit box of a navigator combo: focus from outside a pop-up, or a double click, selects
// its whole text.
class TNavigatorEdit : public QLineEdit {
  public:
    explicit TNavigatorEdit(QWidget* Parent) : QLineEdit(Parent) {}

  protected:
    void focusInEvent(QFocusEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
};

// The drop button at the right end of a navigator's edit, painted by the style.
class TComboDropButton : public QWidget {
    Q_OBJECT
  public:
    explicit TComboDropButton(QWidget* Parent);
  signals:
    void Clicked();

  protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

  private:
    bool Tracking_ = false;
    bool Pressed_ = false;
};

// Places Button over the right end of Edit at full height, Width wide, and keeps the text out
// from under it.
void PlaceDropButton(QLineEdit& Edit, QWidget& Button, int Width);

class TComboPopup : public QWidget {
  public:
    explicit TComboPopup(QWidget* Edit);
    void SetDropButton(QWidget* Button) { Button_ = Button; }

  protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    // True when the press lay outside and has been dealt with.
    bool PressedOutside(QMouseEvent* Event);

  private:
    QPointer<QWidget> Edit_;
    QPointer<QWidget> Button_;
};

// Moves Popup below Anchor (DX, DY further), inside the available area of Anchor's screen.
void PlacePopupUnder(const QWidget& Anchor, QWidget& Popup, int DX = 0, int DY = 0);

}  // namespace orinthe
