// The page order of every step-by-step dialog, without a window. A wizard derives from
// TWizardNavigator and overrides the hooks; the dialog (shell/Dialogs/BaseWizards) shows the page
// Current() names and the button states Buttons() gives, and calls Show, Next and Back.
//
// GetNextPage answers a page index, -1 for no page that way (Back is disabled) and 255 past the
// last page (the Next button becomes Finish). Back asks GetNextPage backwards and never
// validates: a wizard that skips a page forwards must skip it backwards too.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orinthe {

inline constexpr int32_t kWizardNoPage = -1;
inline constexpr int32_t kWizardPastLast = 255;
inline constexpr const char* kWizardNext = "Next >>";
inline constexpr const char* kWizardFinish = "Finish";
inline constexpr const char* kWizardBack = "<< Back";

enum class TWizardDirection : int32_t { wdForward = 0, wdBack = 1 };

struct TWizardButtons {
    std::string NextCaption;
    bool IsFinish = false;
    bool NextEnabled = false;
    bool BackEnabled = false;
};

class TWizardNavigator {
  public:
    explicit TWizardNavigator(int32_t pageCount) : FPageCount(pageCount) {}
    virtual ~TWizardNavigator() = default;

    int32_t PageCount() const { return FPageCount; }
    int32_t Current() const { return FCurrent; }
    const TWizardButtons& Buttons() const { return FButtons; }

    // Shows a page on the screen; the dialog sets it. Called each time a page becomes the
    // current one, after UpdateButtons and before PageShown, so that PageShown finds its page
    // shown (a hook that sets focus sets it on a visible page).
    using TPageSwitch = std::function<void(int32_t page)>;
    void SetPageSwitch(TPageSwitch pageSwitch) { FPageSwitch = std::move(pageSwitch); }

    // Page 0 shown, PageShown(0), UpdateButtons.
    void Show();
    // The Next button while it reads "Next >>": ValidatePage, then the next page shown,
    // UpdateButtons, PageShown. A next page of 255 (the answer changed since the buttons were set)
    // finishes; -1 does nothing. Returns true when the wizard is to finish.
    bool Next();
    // The Back button: the page before without validating, UpdateButtons, PageShown.
    void Back();
    // Sets the button states from the current page.
    virtual void UpdateButtons();

    // Hooks with the base behaviour.
    virtual void PageShown(int32_t /*page*/) {}
    virtual bool CanGoNext(int32_t /*page*/) { return true; }
    virtual int32_t GetNextPage(int32_t page, TWizardDirection direction);
    virtual bool ValidatePage(int32_t /*page*/) { return true; }
    // The wizard's work; an exception keeps the wizard open.
    virtual void FinishClick() {}
    virtual void InitWizard() {}
    virtual void DoneWizard() {}

  private:
    void GoTo(int32_t page);

    int32_t FPageCount;
    int32_t FCurrent = 0;
    TWizardButtons FButtons;
    TPageSwitch FPageSwitch;
};

}  // namespace orinthe
