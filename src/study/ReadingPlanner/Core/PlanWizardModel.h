// The new reading plan wizard without its window: the page order (intro, Bible section, reading
// days, duration, summary), what each page shows when it is reached going forward, what it hands
// to the plan manager, the checks before leaving a page, and Finish (chapters, end date,
// schedule, written to the plan file). The window copies its controls into Values before each
// step and back after it. Dates are typed and shown in the locale's numeric form (month
// numbers); nothing program-wide changes. Weeks is a 16-bit figure in the plan: 1 to 32767.
//
// Thread-safety: GUI thread only, like the plan manager it works on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/Dialogs/Core/WizardNavigators.h"
#include "study/ReadingPlanner/Core/PlanDates.h"

namespace orinthe {

class TReadPlanMgr;

enum : int32_t {
    kPlanIntroPage = 0,
    kPlanSectionPage = 1,
    kPlanDaysPage = 2,
    kPlanDurationPage = 3,
    kPlanSummaryPage = 4,
    kPlanPageCount = 5,
};

inline constexpr int32_t kMaxPlanWeeks = 32767;
inline constexpr const char* kPlanWizardCaption = "Bible Reading Plan";
inline constexpr const char* kZeroWeeksMessage =
    "You must choose a duration greater than zero weeks.";
inline constexpr const char* kTooManyWeeksMessage =
    "You must choose a duration of at most 32767 weeks.";

struct TPlanPageTitles {
    const char* Title;
    const char* Info;
};
const TPlanPageTitles& PlanPageTitles(int32_t page);
// "Six Months", "One Year", "Two Years", "Other" by DurationKind.
const char* DurationCaption(uint8_t durationKind);

// The controls' values.
struct TPlanWizardValues {
    bool EntireBible = true;
    bool Section = false;
    int32_t ReadingPref = 0;
    int32_t SectionItem = 0;  // the item of the section list: range index - 1
    uint8_t Days = 0;         // bit n: week day n (0 Sunday)
    std::string StartDateText;
    uint8_t DurationKind = 0;
    std::string WeeksText = "1";
    // The summary page.
    std::string BibleRange, DaysInPlan, StartDateShow, Duration;
};

enum class TPlanField { pfNone, pfStartDate, pfWeeks };

class TPlanWizardModel : public TWizardNavigator {
  public:
    TPlanWizardModel(TReadPlanMgr& plan, TDateLocale locale);

    TPlanWizardValues& Values() { return FValues; }
    // The names of ranges 1 to Count - 1.
    std::vector<std::string> SectionNames() const;
    const TDateLocale& Locale() const { return FLocale; }
    // The locale's numeric date form as a user reads it ("mm/dd/yy").
    std::string DateFormatText() const;
    // What a start date that does not convert is told.
    std::string DateFormatMessage() const;
    std::string DateText(TPlanDate date) const;
    // False when the text names no day.
    bool ParseDate(const std::string& text, TPlanDate& date) const;
    // The field a failed check left to correct.
    TPlanField FailedField() const { return FFailedField; }

    void PageShown(int32_t page) override;
    bool ValidatePage(int32_t page) override;
    void FinishClick() override;

  private:
    void EnterSectionPage();
    void EnterDaysPage();
    void EnterDurationPage();
    void EnterSummaryPage();
    // The weeks text as a number of weeks; a message and false when it is none or out of range.
    bool CheckWeeks(int32_t& weeks);

    TReadPlanMgr& FPlan;
    TDateLocale FLocale;
    TPlanWizardValues FValues;
    int32_t FLastPage = 0;
    TPlanField FFailedField = TPlanField::pfNone;
};

}  // namespace orinthe
