// The scripture navigator: a one-line edit for a reference with a drop button that opens the
// "Select Scripture" picker. Choosing a verse puts the reference into the edit and fires
// Navigate; Enter fires it with whatever was typed. The combo does not read the reference.
// F4 or Alt+Down opens the picker. While it shows, Up and Down walk its grid (then Left and
// Right too), Enter chooses the cell walked to and Backspace backs up; other keys edit the text.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>

#include "shell/Controls/ComboPopups.h"
#include "shell/Controls/Core/ListManagerIntf.h"

namespace orinthe {

class TDrillDownWindow;

class TScriptureCombo : public TNavigatorEdit {
    Q_OBJECT
    Q_PROPERTY(bool IsDropped READ IsDropped WRITE SetDropped)
  public:
    explicit TScriptureCombo(QWidget* Parent = nullptr);
    ~TScriptureCombo() override;

    void SetListManager(std::shared_ptr<IListManager> Manager) { Manager_ = std::move(Manager); }
    bool IsDropped() const;
    void SetDropped(bool Dropped);
    void DropDown();
    void CloseUp();
    void Navigate();
    TDrillDownWindow* Picker() const { return Picker_; }
    QWidget* DropButton() const { return Button_; }

  signals:
    void Navigated();

  protected:
    // F4 and Alt+Down drop the picker even where a window's shortcut uses F4.
    bool event(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

  private:
    void FrameChange();
    // A key for the picker's grid; true when it is taken.
    bool PickerKey(int Key);
    void PlacePicker();

    TComboDropButton* Button_;
    TDrillDownWindow* Picker_;
    std::shared_ptr<IListManager> Manager_;
};

void CloseScriptureDropDown(TScriptureCombo& Combo);

}  // namespace orinthe
