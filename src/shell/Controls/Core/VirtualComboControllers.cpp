/*
 * Turns a combo's typing, keys and clicks into filter calls on the list manager and commands to
 * the view. The manager's filter is shared by these paths, so each sets the filter it needs before
 * it counts or reads items. Text set between BeginUpdate and EndUpdate starts no new search,
 * because TextChanged returns early while the count is above zero.
 */
#include "shell/Controls/Core/VirtualComboControllers.h"

#include "foundation/Text/Unicode.h"

namespace orinthe {

bool ComboItemMatches(const std::string& Item, const std::string& Text, bool Partial) {
    const std::string item = CaseFold(Item);
    const std::string text = CaseFold(Text);
    if (item.starts_with(text)) return true;
    // With Partial, the item "John" matches the text "John 3". An empty item is left out, since
    // every text begins with it.
    return Partial && !item.empty() && text.starts_with(item);
}

TVirtualComboController::TVirtualComboController(IVirtualComboView& View) : View_(View) {}

void TVirtualComboController::EndUpdate() {
    if (UpdateCount_ > 0) --UpdateCount_;
}

void TVirtualComboController::SetTextQuietly(const std::string& Text) {
    BeginUpdate();
    View_.SetText(Text);
    EndUpdate();
}

void TVirtualComboController::TextChanged() {
    if (UpdateCount_ > 0 || !Manager_) return;
    Manager_->SetFilter(View_.Text());
    // Without the focus the list stays shut even when items match, so a text set by code doesn't
    // open it.
    if (Manager_->GetCount() == 0)
        View_.CloseUp();
    else if (View_.HasFocus())
        View_.DropDown();
    else
        View_.CloseUp();
}

bool TVirtualComboController::KeyPress(char32_t Char, const std::string& Candidate) {
    if (Char == 13) {
        Enter();
        return false;
    }
    // Codes outside 32 to 127 skip the trial filter. The limit also keeps Char inside the 256 bits
    // of AllowedChars, whose test throws beyond them.
    if (Char < 32 || Char > 127 || !Manager_) return true;
    Manager_->SetFilter(Candidate);
    if (Manager_->GetCount() > 0 || AllowedChars.test(Char)) return true;
    // The edit keeps its old text, so the trial filter is undone.
    Manager_->SetFilter(View_.Text());
    if (!(SpaceSelects && Char == U' ')) View_.Beep();
    return false;
}

void TVirtualComboController::Choose(int32_t Index) {
    // Index counts under the current filter: the mapping and the text must both be read before the
    // filter changes below. Callers make sure there is a manager.
    ChosenIndex_ = MapListIndex(*Manager_, Index);
    SetTextQuietly(Manager_->GetItem(Index));
    View_.CloseUp();
    Manager_->SetFilter("");
}

void TVirtualComboController::Enter() {
    // Only a shown list's highlight is a choice; a hidden list keeps the last one's.
    if (Manager_ && View_.ListShowing() && View_.ListItemIndex() >= 0)
        Choose(View_.ListItemIndex());
    View_.SelectAll();
    View_.Navigate();
}

bool TVirtualComboController::KeyDown(TComboKey Key) {
    if (!View_.ListShowing() || !Manager_) return false;
    const int32_t index = View_.ListItemIndex();
    switch (Key) {
        case TComboKey::ckEscape:
            View_.CloseUp();
            return false;
        case TComboKey::ckSpace: {
            if (!SpaceSelects) return false;
            const std::string text = View_.Text();
            // After a lone digit the space is taken as text, so that "1 " can be typed without
            // picking the highlighted item.
            if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') return false;
            if (index >= 0) View_.SetText(Manager_->GetItem(index));
            // The key isn't consumed, so the caret goes to the end for the space to follow the
            // text.
            View_.CaretToEnd();
            View_.CloseUp();
            return false;
        }
        case TComboKey::ckUp:
            View_.ListSetItemIndex(index > 0 ? index - 1 : index);
            return true;
        case TComboKey::ckDown:
            View_.ListSetItemIndex(index < Manager_->GetCount() - 1 ? index + 1 : index);
            return true;
        case TComboKey::ckOther:
            return false;
    }
    return false;
}

void TVirtualComboController::ButtonClick() {
    if (!Manager_) return;
    if (View_.ListShowing()) {
        View_.CloseUp();
        Manager_->SetFilter("");
        return;
    }
    Manager_->SetFilter("*");
    View_.DropDown();
    const std::string text = View_.Text();
    if (text.empty()) return;
    // ChosenIndex_ counts the whole list, which fits because "*" has just lifted the filter. At 0
    // or -1 the search by text decides.
    if (ChosenIndex_ >= 1) {
        View_.ListShowItem(ChosenIndex_);
        return;
    }
    const int32_t n = Manager_->GetCount();
    for (int32_t i = 0; i < n; ++i) {
        if (ComboItemMatches(Manager_->GetItem(i), text, DropPartialMatch)) {
            View_.ListShowItem(i);
            return;
        }
    }
}

void TVirtualComboController::ListClick() {
    if (!Manager_ || View_.ListItemIndex() < 0) return;
    Choose(View_.ListItemIndex());
    View_.SelectAll();
    View_.Navigate();
}

void TVirtualComboController::SetDisplayText(const std::string& Text) {
    BeginUpdate();
    if (View_.Text() != Text) {
        View_.SetText(Text);
        if (Manager_) Manager_->SetFilter("*");
        View_.SelectAll();
    }
    EndUpdate();
}

void TVirtualComboController::SelectIndex(int32_t Index) {
    BeginUpdate();
    if (Manager_) {
        // Index counts the whole list, so the filter is lifted before the item is read.
        Manager_->SetFilter("*");
        View_.SetText(Manager_->GetItem(Index));
        View_.SelectAll();
    }
    EndUpdate();
    ChosenIndex_ = Index;
}

}  // namespace orinthe
