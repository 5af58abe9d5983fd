// The new-plan wizard's pages without a window: transfers going forward and back, the checks of
// the days and duration pages (dates, weeks "abc", 0 and 40000), the summary, and Finish writing
// a plan file.
#include "study/ReadingPlanner/Core/PlanWizardModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/UserPrompts.h"
#include "study/ReadingPlanner/Core/BibleReadingPlanner.h"
#include "studycore/ReadingPlanner/PlannerFolders.h"

namespace orinthe {
namespace {

using ::testing::HasSubstr;

// Each test gets its own planner folders, recording prompter, manager and wizard, so prompts and
// plan files don't carry over from one test to the next. Tests set Values() as a user would fill
// in a page, then call Next() or Back() and look at Current().
class PlanWizardModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The manager comes first because the wizard is built on a reference to it.
        PlanPtr = std::make_unique<TReadPlanMgr>(Folders.PlanFile, CDateLocale());
        WizardPtr = std::make_unique<TPlanWizardModel>(*PlanPtr, CDateLocale());
    }
    // Intro to the duration page with every day checked.
    void ToDurationPage() {
        Wizard().Show();
        Wizard().Next();
        Wizard().Next();
        Wizard().Values().Days = 0x7F;
        Wizard().Next();
        // ASSERT_EQ needs a function returning void, so the helper can't hand back a result.
        ASSERT_EQ(Wizard().Current(), kPlanDurationPage);
    }

    // The same day as the start date the duration page is expected to offer, 03/04/15.
    test::TPlannerFolders Folders{2015, 3, 4};
    TRecordingPrompter Prompter;
    // Declared after Prompter, which it is built from, so it is also destroyed before it.
    TScopedUserPrompter UsePrompter{Prompter};
    // Made once the Data folder holds the ranges.
    std::unique_ptr<TReadPlanMgr> PlanPtr;
    std::unique_ptr<TPlanWizardModel> WizardPtr;
    TReadPlanMgr& Plan() { return *PlanPtr; }
    TPlanWizardModel& Wizard() { return *WizardPtr; }
};

// The summary lists the days in the order of the user's week.
TEST_F(PlanWizardModelTest, TheSummaryListsTheDaysFromTheFirstDayOfTheWeek) {
    // Bit 0 of Days is Sunday and bit 6 Saturday: 0x43 sets bits 0, 1 and 6. With FirstDay 1 the
    // listing starts at Monday and wraps, so Sunday moves to the end.
    const struct {
        int32_t FirstDay;
        uint8_t Days;
        const char* Listed;
    } cases[] = {{0, 0x43, "Sun, Mon, Sat"},
                 {1, 0x43, "Mon, Sat, Sun"},
                 {6, 0x7F, "Sat, Sun, Mon, Tue, Wed, Thu, Fri"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Listed);
        TDateLocale locale = CDateLocale();
        locale.FirstDay = c.FirstDay;
        // A wizard of its own for each case, since the locale is given at construction; the
        // fixture's wizard stays unused here.
        TPlanWizardModel wizard(Plan(), locale);
        wizard.Show();
        wizard.Next();
        wizard.Next();
        wizard.Values().Days = c.Days;
        wizard.Next();
        wizard.Next();
        ASSERT_EQ(wizard.Current(), kPlanSummaryPage);
        EXPECT_EQ(wizard.Values().DaysInPlan, c.Listed);
    }
}

// The preference is set to mixed, then changed to book order after going back. The chapter order
// in the written file shows which choice was kept.
TEST_F(PlanWizardModelTest, BackAndForthTheLastChoiceWinsAndFinishWritesThePlan) {
    Wizard().Show();
    EXPECT_TRUE(Wizard().Values().EntireBible);
    Wizard().Next();
    ASSERT_EQ(Wizard().Current(), kPlanSectionPage);
    Wizard().Values().ReadingPref = rpMixed;
    Wizard().Next();
    Wizard().Back();
    Wizard().Values().ReadingPref = rpBookOrder;
    Wizard().Next();
    ASSERT_EQ(Wizard().Current(), kPlanDaysPage);
    // No day checked: the page stays, without a word.
    EXPECT_FALSE(Wizard().Next());
    EXPECT_EQ(Wizard().Current(), kPlanDaysPage);
    EXPECT_TRUE(Prompter.Prompts.empty());
    Wizard().Values().Days = 0x7F;
    Wizard().Next();
    EXPECT_EQ(Wizard().Values().StartDateText, "03/04/15");
    EXPECT_EQ(Wizard().Values().WeeksText, "1");
    Wizard().Next();
    ASSERT_EQ(Wizard().Current(), kPlanSummaryPage);
    EXPECT_EQ(Wizard().Values().DaysInPlan, "Sun, Mon, Tue, Wed, Thu, Fri, Sat");
    EXPECT_EQ(Wizard().Values().Duration, "One Year");
    EXPECT_EQ(Wizard().Buttons().NextCaption, kWizardFinish);
    EXPECT_TRUE(Wizard().Next());
    Wizard().FinishClick();

    // A second manager on the same path checks what reached the file, not what Plan() holds in
    // memory.
    TReadPlanMgr written(Folders.PlanFile, CDateLocale());
    ASSERT_TRUE(written.Loaded());
    int32_t chapters = 0, last = 0;
    bool ordered = true;
    for (const TXMLReadingType& reading : written.Plan()->Readings().Items())
        for (const TXMLBibleLocType& loc : reading.Items()) {
            // The comparison is strict and last runs on across readings, so a repeated chapter
            // fails just as one out of order does. With the count of 1189, that means the whole
            // Bible, once through.
            const int32_t packed = PackChapter(loc.Book(), loc.Chapter());
            ordered = ordered && packed > last;
            last = packed;
            ++chapters;
        }
    EXPECT_EQ(chapters, 1189);
    EXPECT_TRUE(ordered);
}

TEST_F(PlanWizardModelTest, TheDurationPageRefusesDatesAndWeeksThatDoNotFit) {
    ToDurationPage();
    // Text that isn't a number and a number out of range get different messages. The twenty-digit
    // entry exceeds even 64 bits, yet must be reported as too many weeks, not as invalid.
    struct {
        const char* Date;
        const char* Weeks;  // null: "One Year"
        std::string Message;
        TPlanField Field;
    } const cases[] = {
        {"13/45/15", nullptr,
         "Please enter a date in the mm/dd/yy format, using only numeric digits.",
         TPlanField::pfStartDate},
        {"03/04/15", "abc", "'abc' is not a valid whole number of weeks.", TPlanField::pfWeeks},
        {"03/04/15", "", "'' is not a valid whole number of weeks.", TPlanField::pfWeeks},
        {"03/04/15", "0", kZeroWeeksMessage, TPlanField::pfWeeks},
        {"03/04/15", "-3", kZeroWeeksMessage, TPlanField::pfWeeks},
        {"03/04/15", "40000", kTooManyWeeksMessage, TPlanField::pfWeeks},
        {"03/04/15", "99999999999999999999", kTooManyWeeksMessage, TPlanField::pfWeeks},
    };
    // Every case is refused and leaves the wizard on the duration page, so the next one needs no
    // navigation.
    for (const auto& c : cases) {
        // Cleared so that the count of one below belongs to this case alone.
        Prompter.Prompts.clear();
        Wizard().Values().StartDateText = c.Date;
        // Only a null Weeks selects one year; the empty string is a non-null pointer and is tested
        // as typed weeks.
        Wizard().Values().DurationKind = c.Weeks ? dkWeeks : dkOneYear;
        Wizard().Values().WeeksText = c.Weeks ? c.Weeks : "1";
        EXPECT_FALSE(Wizard().Next()) << c.Date << " " << (c.Weeks ? c.Weeks : "");
        EXPECT_EQ(Wizard().Current(), kPlanDurationPage);
        ASSERT_EQ(Prompter.Prompts.size(), 1u);
        EXPECT_EQ(Prompter.Prompts[0].Text, c.Message);
        EXPECT_EQ(Wizard().FailedField(), c.Field);
    }
    // The last case left the weeks choice and a valid date in place, so only the number changes.
    // 32767, the largest signed 16-bit value, is accepted and reaches the manager.
    Wizard().Values().WeeksText = "32767";
    Wizard().Next();
    ASSERT_EQ(Wizard().Current(), kPlanSummaryPage);
    EXPECT_EQ(Plan().Weeks(), 32767);
    EXPECT_EQ(Wizard().Values().Duration, "32767 Weeks");
}

}  // namespace
}  // namespace orinthe
