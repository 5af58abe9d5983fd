/*
 * Decides which page a wizard shows next and what its buttons say. Moves go through the virtual
 * GetNextPage, and UpdateButtons asks that same method, so a wizard that overrides it changes the
 * path and the buttons together. Next validates first and reports a finish by returning true,
 * leaving the current page as it is.
 */
#include "shell/Dialogs/Core/WizardNavigators.h"

namespace orinthe {

int32_t TWizardNavigator::GetNextPage(int32_t page, TWizardDirection direction) {
    int32_t next = kWizardNoPage;
    if (direction == TWizardDirection::wdForward)
        next = page + 1;
    else if (direction == TWizardDirection::wdBack)
        next = page - 1;
    // With 3 pages, forward from 2 gives 3 and becomes 255; back from 0 gives -1, which already
    // means no page.
    if (next >= FPageCount) next = kWizardPastLast;
    return next;
}

void TWizardNavigator::UpdateButtons() {
    const bool finish = GetNextPage(FCurrent, TWizardDirection::wdForward) == kWizardPastLast;
    FButtons.IsFinish = finish;
    FButtons.NextCaption = finish ? kWizardFinish : kWizardNext;
    FButtons.NextEnabled = CanGoNext(FCurrent);
    FButtons.BackEnabled = GetNextPage(FCurrent, TWizardDirection::wdBack) >= 0;
}

void TWizardNavigator::GoTo(int32_t page) {
    FCurrent = page;
    UpdateButtons();
    if (FPageSwitch) FPageSwitch(page);
    PageShown(page);
}

void TWizardNavigator::Show() {
    FCurrent = 0;
    if (FPageSwitch) FPageSwitch(0);
    PageShown(0);
    // Runs after PageShown(0), unlike in GoTo, so the buttons reflect what that hook changed.
    UpdateButtons();
}

bool TWizardNavigator::Next() {
    if (!ValidatePage(FCurrent)) return false;
    const int32_t next = GetNextPage(FCurrent, TWizardDirection::wdForward);
    if (next == kWizardPastLast) return true;
    // An override may answer -1 or an index out of range; the wizard then stays where it is.
    if (next < 0 || next >= FPageCount) return false;
    GoTo(next);
    return false;
}

void TWizardNavigator::Back() {
    const int32_t previous = GetNextPage(FCurrent, TWizardDirection::wdBack);
    if (previous < 0 || previous >= FPageCount) return;
    GoTo(previous);
}

}  // namespace orinthe
