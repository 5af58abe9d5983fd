// The incremental-search navigator: an edit with a 15-pixel drop button whose list follows
// the typed prefix through the window's list manager. Characters that leave no item are
// refused with a beep unless allowed; Enter or a click on a row chooses and fires Navigated.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>

#include "shell/Controls/ComboPopups.h"
#include "shell/Controls/Core/VirtualComboControllers.h"

namespace orinthe {

class TComboDropButton;
class TVirtualListBox;

class TVirtualCombo : public TNavigatorEdit, private IVirtualComboView {
    Q_OBJECT
  public:
    explicit TVirtualCombo(QWidget* Parent = nullptr);
    ~TVirtualCombo() override;

    TVirtualComboController& Controller() { return Controller_; }
    void SetListManager(std::shared_ptr<IListManager> Manager);
    void BeginUpdate() { Controller_.BeginUpdate(); }
    void EndUpdate() { Controller_.EndUpdate(); }
    void SetDisplayText(const std::string& Text) { Controller_.SetDisplayText(Text); }
    void SelectIndex(int32_t Index) { Controller_.SelectIndex(Index); }
    int32_t ChosenIndex() const { return Controller_.ChosenIndex(); }
    TVirtualListBox* List() const { return List_; }
    QWidget* DropButton() const;

    void DropDown() override;
    void CloseUp() override;
    void Navigate() override;

  signals:
    void Navigated();

  protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

  private:
    std::string Text() override;
    void SetText(const std::string& Text) override;
    void SelectAll() override { selectAll(); }
    void CaretToEnd() override { end(false); }
    bool HasFocus() override;
    bool ListShowing() override;
    int32_t ListItemIndex() override;
    void ListSetItemIndex(int32_t Index) override;
    void ListShowItem(int32_t Index) override;
    void Beep() override;

    TComboDropButton* Button_;
    TVirtualListBox* List_;
    TVirtualComboController Controller_{*this};
};

void CloseVirtualComboList(TVirtualCombo& Combo);

}  // namespace orinthe
