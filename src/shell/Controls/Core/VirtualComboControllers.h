// The decisions of an incremental-search combo: which typed characters are taken or refused,
// what Enter, Space, Escape, Up and Down do, the drop button's search and the index last
// chosen. The combo widget implements IVirtualComboView; the controller talks to the list
// manager and to that view only, so it runs without Qt.
//
// Thread-safety: GUI thread only (one combo's controller).
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

#include "shell/Controls/Core/ListManagerIntf.h"

namespace orinthe {

// The widget side of a combo.
class IVirtualComboView {
  public:
    virtual ~IVirtualComboView() = default;
    virtual std::string Text() = 0;
    // Sets the edit's text; the widget reports the change back through TextChanged.
    virtual void SetText(const std::string& Text) = 0;
    virtual void SelectAll() = 0;
    virtual void CaretToEnd() = 0;
    virtual bool HasFocus() = 0;
    virtual bool ListShowing() = 0;
    virtual int32_t ListItemIndex() = 0;
    virtual void ListSetItemIndex(int32_t Index) = 0;
    virtual void ListShowItem(int32_t Index) = 0;
    // Shows the list, or when it shows, gives it the manager again (the highlight goes to the
    // first item).
    virtual void DropDown() = 0;
    virtual void CloseUp() = 0;
    virtual void Beep() = 0;
    // Fires the combo's navigate event.
    virtual void Navigate() = 0;
};

enum class TComboKey { ckEscape, ckSpace, ckUp, ckDown, ckOther };

class TVirtualComboController {
  public:
    explicit TVirtualComboController(IVirtualComboView& View);

    void SetListManager(std::shared_ptr<IListManager> Manager) { Manager_ = std::move(Manager); }
    const std::shared_ptr<IListManager>& ListManager() const { return Manager_; }

    bool SpaceSelects = true;
    bool DropPartialMatch = false;
    // Accepted even when they leave no matching item.
    std::bitset<256> AllowedChars;

    int32_t ChosenIndex() const { return ChosenIndex_; }

    void BeginUpdate() { ++UpdateCount_; }
    void EndUpdate();
    bool Updating() const { return UpdateCount_ > 0; }

    // The edit's text changed.
    void TextChanged();
    // A typed character; Candidate is the edit's text with its selection replaced by it. True
    // when the edit takes the character, false when it is refused or consumed (Enter).
    bool KeyPress(char32_t Char, const std::string& Candidate);
    // A key going down; true when it is consumed.
    bool KeyDown(TComboKey Key);
    void ButtonClick();
    void ListClick();
    void SetDisplayText(const std::string& Text);
    void SelectIndex(int32_t Index);

  private:
    void Enter();
    // Takes item Index of the list: the chosen index, the text, the list closed, no filter.
    void Choose(int32_t Index);
    void SetTextQuietly(const std::string& Text);

    IVirtualComboView& View_;
    std::shared_ptr<IListManager> Manager_;
    int32_t ChosenIndex_ = -1;
    int32_t UpdateCount_ = 0;
};

// True when Item begins with Text, letter case ignored by Unicode case folding; with
// Partial also when Text begins with Item.
bool ComboItemMatches(const std::string& Item, const std::string& Text, bool Partial);

}  // namespace orinthe
