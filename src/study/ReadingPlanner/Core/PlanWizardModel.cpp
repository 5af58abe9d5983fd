/*
 * Drives the reading plan wizard's pages and turns what the user picks into calls on the plan
 * manager. Values travel through FValues: the step that enters a page loads it from the plan or
 * prepares it for display, and the step that enters a later page hands the choices over. PageShown
 * runs these steps on forward moves only, while ValidatePage holds the user on a page whose input
 * fails. Because the summary step passes on the start date and duration, that page has to be
 * reached before FinishClick builds and saves the plan.
 */
#include "study/ReadingPlanner/Core/PlanWizardModel.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>

#include "engine/UserPrompts.h"
#include "study/ReadingPlanner/Core/BibleReadingPlanner.h"

namespace orinthe {

namespace {

// Indexed by page number, so the rows must stay in the order of the kPlan...Page constants.
constexpr TPlanPageTitles kTitles[kPlanPageCount] = {
    {"Welcome to the Bible Reading Planner", ""},
    {"Choose how much of the Bible you wish to read",
     "You can choose to read the entire Bible or just certain sections."},
    {"Reading days", "Choose the days of the week on which you will do your reading."},
    {"Duration", "Choose the length of time in which you will do your reading."},
    {"Completing the Bible Reading Plan",
     "You have successfully completed the Bible Reading Plan."},
};

// The strftime form with each "%" field replaced by what Field answers for its letter.
std::string ExpandDateFormat(const std::string& format,
                             const std::function<std::string(char field)>& field) {
    // A "%" that ends the format has no letter after it and is copied as it stands. Both callers
    // return an unknown letter unchanged, so "%%" gives "%".
    std::string text;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size())
            text += field(format[++i]);
        else
            text += format[i];
    }
    return text;
}

void Inform(const std::string& text) {
    UserPrompter().ShowMessage(TPromptKind::pkInformation, text);
}

}  // namespace

// A page number out of range gets the first page's titles, so the array is not read past its ends.
const TPlanPageTitles& PlanPageTitles(int32_t page) {
    return kTitles[page >= 0 && page < kPlanPageCount ? page : 0];
}

const char* DurationCaption(uint8_t durationKind) {
    switch (durationKind) {
        case dkOneYear:
            return "One Year";
        case dkTwoYears:
            return "Two Years";
        case dkSixMonths:
            return "Six Months";
        default:
            return "Other";
    }
}

// The plan manager is held by reference and must outlive the model.
TPlanWizardModel::TPlanWizardModel(TReadPlanMgr& plan, TDateLocale locale)
    : TWizardNavigator(kPlanPageCount), FPlan(plan), FLocale(std::move(locale)) {}

// Range 0 is left out because it stands for the entire Bible, which has its own choice. List item
// n is therefore range n + 1, the offset the page steps add and subtract.
std::vector<std::string> TPlanWizardModel::SectionNames() const {
    std::vector<std::string> names;
    const TBibleRangeManager& ranges = FPlan.RangeManager();
    for (int32_t i = 1; i < ranges.Count(); ++i) names.push_back(ranges.GetRange(i).Name);
    return names;
}

// With "%m/%d/%y" the user reads "mm/dd/yy". Both day letters give "dd", in step with DateText,
// which pads both to two digits.
std::string TPlanWizardModel::DateFormatText() const {
    return ExpandDateFormat(FLocale.DateFormat, [](char field) -> std::string {
        switch (field) {
            case 'd':
            case 'e':
                return "dd";
            case 'm':
                return "mm";
            case 'y':
                return "yy";
            case 'Y':
                return "yyyy";
            default:
                return std::string(1, field);
        }
    });
}

std::string TPlanWizardModel::DateFormatMessage() const {
    return "Please enter a date in the " + DateFormatText() + " format, using only numeric digits.";
}

// Fills the same format that ParseDate is given. March 5, 2024 under "%m/%d/%y" becomes
// "03/05/24", the year being 2024 % 100.
std::string TPlanWizardModel::DateText(TPlanDate date) const {
    const std::chrono::year_month_day ymd{date};
    const int year = static_cast<int>(ymd.year());
    const auto month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const auto day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    return ExpandDateFormat(FLocale.DateFormat, [&](char field) -> std::string {
        char part[16];
        switch (field) {
            case 'd':
            case 'e':
                std::snprintf(part, sizeof part, "%02d", day);
                return part;
            case 'm':
                std::snprintf(part, sizeof part, "%02d", month);
                return part;
            case 'y':
                std::snprintf(part, sizeof part, "%02d", year % 100);
                return part;
            case 'Y':
                std::snprintf(part, sizeof part, "%04d", year);
                return part;
            default:
                return std::string(1, field);
        }
    });
}

bool TPlanWizardModel::ParseDate(const std::string& text, TPlanDate& date) const {
    return ParsePlanDate(text, FLocale.DateFormat, date);
}

void TPlanWizardModel::PageShown(int32_t page) {
    // Going back keeps the values as the user left them. FLastPage is updated even then, so a
    // return from page 3 to page 2 makes the next step to page 3 count as forward and its entry
    // step runs again.
    const bool forward = page > FLastPage;
    FLastPage = page;
    if (!forward) return;
    switch (page) {
        case kPlanSectionPage:
            EnterSectionPage();
            break;
        case kPlanDaysPage:
            EnterDaysPage();
            break;
        case kPlanDurationPage:
            EnterDurationPage();
            break;
        case kPlanSummaryPage:
            EnterSummaryPage();
            break;
        default:
            break;
    }
}

void TPlanWizardModel::EnterSectionPage() {
    // The choices are read before ClosePlan and NewPlan, so they come from the plan that was open
    // until now. A plan with neither section kind leaves both flags false.
    FValues.EntireBible = FPlan.SectionKind() == skEntireBible;
    FValues.Section = FPlan.SectionKind() == skSection;
    if (FValues.EntireBible) FValues.ReadingPref = FPlan.ReadingPref();
    // Range index 3 selects list item 2. Index 0 would give -1 and is raised to the first item.
    if (FValues.Section) FValues.SectionItem = std::max(FPlan.RangeIndex() - 1, 0);
    // An existing plan is written back unchanged before the new one starts.
    FPlan.ClosePlan();
    FPlan.NewPlan();
}

void TPlanWizardModel::EnterDaysPage() {
    FValues.Days = FPlan.ReadingDays();
    // The user may go back, choose another section and come forward again, so the books of the
    // earlier choice are cleared before new ones are added.
    FPlan.ClearBooks();
    if (FValues.EntireBible) {
        FPlan.SetReadingPref(static_cast<uint8_t>(FValues.ReadingPref));
        FPlan.SetSectionKind(skEntireBible);
        FPlan.SetupBibleBooks();
        FPlan.SetRangeIndex(0);
    } else if (FValues.Section) {
        FPlan.SetSectionKind(skSection);
        // From list item back to range index: item 2 is range 3, for the index and for the books
        // alike.
        FPlan.SetRangeIndex(FValues.SectionItem + 1);
        FPlan.AddRangeBooks(FValues.SectionItem + 1);
    } else {
        FPlan.SetSectionKind(skNothing);
    }
}

// Start date and duration reach the plan only in EnterSummaryPage. Coming forward to this page
// again before that replaces what was typed with the plan's own values.
void TPlanWizardModel::EnterDurationPage() {
    FValues.WeeksText = "1";
    FValues.StartDateText = DateText(FPlan.StartDate());
    FValues.DurationKind = FPlan.DurationKind();
    if (FValues.DurationKind == dkWeeks) FValues.WeeksText = std::to_string(FPlan.Weeks());
    // Each of the seven days is either included or excluded, so a day unticked since an earlier
    // pass leaves the plan too. Days = 5 (bits 0 and 2) includes Sunday and Tuesday and excludes
    // the rest.
    for (int32_t day = 0; day < 7; ++day) {
        if ((FValues.Days >> day) & 1)
            FPlan.IncludeDay(day);
        else
            FPlan.ExcludeDay(day);
    }
}

void TPlanWizardModel::EnterSummaryPage() {
    const TBibleRangeManager& ranges = FPlan.RangeManager();
    const int32_t range = FValues.EntireBible ? 0 : FValues.SectionItem + 1;
    // A range index past the list gives an empty name instead of a read out of bounds.
    FValues.BibleRange = range < ranges.Count() ? ranges.GetRange(range).Name : std::string();
    FValues.DaysInPlan.clear();
    // In the order of the user's week, as the day boxes stand.
    for (int32_t i = 0; i < 7; ++i)
        if (const int32_t day = (FLocale.FirstDay + i) % 7; (FValues.Days >> day) & 1)
            FValues.DaysInPlan += (FValues.DaysInPlan.empty() ? "" : ", ") +
                                  FLocale.ShortDayNames[static_cast<size_t>(day)];
    FValues.StartDateShow = FValues.StartDateText;
    FValues.Duration = FValues.DurationKind == dkWeeks ? FValues.WeeksText + " Weeks"
                                                       : DurationCaption(FValues.DurationKind);
    // Weeks go back to 0 first, so a count from an earlier pass does not stay behind when a fixed
    // duration is chosen. The typed number is set below for dkWeeks alone.
    FPlan.SetWeeks(0);
    TPlanDate start{};
    if (ParseDate(FValues.StartDateText, start)) FPlan.SetStartDate(start);
    FPlan.SetDurationKind(FValues.DurationKind);
    int32_t weeks = 0;
    if (FValues.DurationKind == dkWeeks && CheckWeeks(weeks)) FPlan.SetWeeks(weeks);
}

// Tests run from unreadable to out of range, and the first that fails picks the message. "12a"
// stops at the "a" and is no whole number, "0" is too few and "32768" too many. The output is
// written only on success.
bool TPlanWizardModel::CheckWeeks(int32_t& weeks) {
    const std::string& text = FValues.WeeksText;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    std::string message;
    if (error == std::errc::result_out_of_range)
        message = kTooManyWeeksMessage;
    else if (text.empty() || error != std::errc() || end != text.data() + text.size())
        message = "'" + text + "' is not a valid whole number of weeks.";
    else if (value < 1)
        message = kZeroWeeksMessage;
    else if (value > kMaxPlanWeeks)
        message = kTooManyWeeksMessage;
    if (!message.empty()) {
        FFailedField = TPlanField::pfWeeks;
        Inform(message);
        return false;
    }
    weeks = static_cast<int32_t>(value);
    return true;
}

bool TPlanWizardModel::ValidatePage(int32_t page) {
    // Cleared on each call, so FailedField never reports a field from an earlier check.
    FFailedField = TPlanField::pfNone;
    // With no day chosen the page is refused without a message or a failed field.
    if (page == kPlanDaysPage) return FValues.Days != 0;
    if (page != kPlanDurationPage) return true;
    TPlanDate start{};
    // The date is checked before the weeks, so two bad fields give one message, about the date.
    if (!ParseDate(FValues.StartDateText, start)) {
        FFailedField = TPlanField::pfStartDate;
        Inform(DateFormatMessage());
        return false;
    }
    int32_t weeks = 0;
    return FValues.DurationKind != dkWeeks || CheckWeeks(weeks);
}

void TPlanWizardModel::FinishClick() {
    // Works on what the page steps have already given the plan; FValues is not read again. Saving
    // comes last, so the file receives the finished schedule.
    FPlan.BuildChapterLists();
    FPlan.ComputeEndDate();
    FPlan.BuildSchedule();
    FPlan.Save(FPlan.FileName());
}

}  // namespace orinthe
