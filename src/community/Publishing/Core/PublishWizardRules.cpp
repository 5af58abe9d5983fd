/*
 * Decides the wizard's navigation from the current page alone, plus the category choice, and keeps
 * no state. Moving on or back is arithmetic on TPublishPage, so its enumerators must stay in the
 * order of the pages.
 */
#include "community/Publishing/Core/PublishWizardRules.h"

namespace orinthe {

TPublishButtons PublishButtons(TPublishPage page, bool categoryChosen) {
    TPublishButtons b;
    b.Back = page == TPublishPage::ppCategory || page == TPublishPage::ppInfo;
    b.Next = page != TPublishPage::ppStatus && (page != TPublishPage::ppCategory || categoryChosen);
    b.NextCaption = page == TPublishPage::ppInfo ? "Finish" : "&Next >";
    return b;
}

TPublishPage NextPublishPage(TPublishPage page) {
    return page == TPublishPage::ppStatus ? page
                                          : static_cast<TPublishPage>(static_cast<int>(page) + 1);
}

TPublishPage PreviousPublishPage(TPublishPage page) {
    // The intro has no page before it, and the status page cannot be left.
    return page == TPublishPage::ppIntro || page == TPublishPage::ppStatus
               ? page
               : static_cast<TPublishPage>(static_cast<int>(page) - 1);
}

std::string PublishInfoProblem(const std::string& summary, const std::string& keywords) {
    // With both fields empty, only the summary is reported.
    if (summary.empty()) return "The summary field must be filled in.";
    if (keywords.empty()) return "You must enter at least one keyword.";
    return {};
}

}  // namespace orinthe
