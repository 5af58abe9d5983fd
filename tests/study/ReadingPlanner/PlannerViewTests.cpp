// The reading planner's window and wizard, offscreen over a temporary program and plan folder:
// a plan made through the wizard's pages, the calendar's commands and marks reaching the file,
// and a first wizard that is cancelled leaving a frame that still works.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/UserPrompts.h"
#include "platform/Files.h"
#include "shell/Dialogs/AppDialogs.h"
#include "study/ReadingPlanner/BRPContentFrames.h"
#include "study/ReadingPlanner/BRPWizards.h"
#include "study/ReadingPlanner/Core/BibleReadingPlanner.h"
#include "studycore/ReadingPlanner/PlannerFolders.h"
#include "support/TabOrders.h"
#include "support/UserDateLocales.h"
#include "ui/BrowserPageState.h"
#include "ui/BrowserView.h"
#include "ui/ViewScripts.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

using ::testing::HasSubstr;

// Drives the planner frame and its wizard as a user would, with button clicks and hand-built page
// links, and checks the result in the widgets, the plan manager and the plan file. The wizard, the
// frame and the direct file reads share one plan path, so what one writes the next one reads. A
// test that needs a loaded plan therefore runs MakePlan before it builds the frame. Effects that
// reach the page or the event loop later are polled with WaitFor; the others are checked straight
// after the call.
class PlannerViewTest : public ::testing::Test {
  protected:
    // Monday to Friday, the entire Bible, one year, from today.
    void MakePlan() {
        TBRPWizard wizard(nullptr, PlanFile);
        bool finished = false;
        wizard.Start([&finished](bool ok) { finished = ok; });
        wizard.NextButton()->click();
        // A failed ASSERT leaves only this helper; the calling test records the failure and runs
        // on.
        ASSERT_TRUE(wizard.EntireBible()->isChecked());
        wizard.NextButton()->click();
        // Were this click to advance, every later click would land one page too far.
        wizard.NextButton()->click();  // no day: stays
        for (int day = 1; day <= 5; ++day) wizard.DayBox(day)->setChecked(true);
        wizard.NextButton()->click();
        // Nothing picked a duration, so this checks the preselected choice, which the summary then
        // has to show as "One Year".
        EXPECT_TRUE(wizard.DurationButton(dkOneYear)->isChecked());
        wizard.NextButton()->click();
        EXPECT_EQ(wizard.SummaryField(3)->text(), "One Year");
        wizard.NextButton()->click();
        // Read without a wait, so the finish callback has to run within the last click.
        EXPECT_TRUE(finished);
    }
    static bool PageLoaded(TBRPContentFrame& frame) {
        return orinthe::test::WaitFor([&] { return frame.Browser()->IsReady(); });
    }
    static TLinkRequest Link(const std::string& href) {
        TLinkRequest request;
        request.Href = href;
        request.Url = "file:///x/" + href;
        return request;
    }

    // Stays ahead of PlanFile, which is a reference into it; members are built in the order of
    // declaration.
    test::TPlannerFolders Folders{2015, 3, 4, {"BibleRanges.xml", "calendar.html", "oneweek.html"}};
    TRecordingPrompter Prompter;
    // Declared after Prompter, so it is destroyed first and the recorder outlives its use.
    TScopedUserPrompter UsePrompter{Prompter};
    const std::string& PlanFile = Folders.PlanFile;
};

TEST_F(PlannerViewTest, F1InTheWizardAndItsCalendarNamesThePlanWizardsPage) {
    TBRPWizard wizard(nullptr, PlanFile);
    TCalendarForm calendar(nullptr, TPlanDate{});
    // Asked of a button inside the wizard, so the context has to be found from a child widget too.
    EXPECT_EQ(HelpContextOf(wizard.NextButton()), kPlanWizardHelpContext);
    EXPECT_EQ(HelpContextOf(&calendar), kPlanWizardHelpContext);
}

TEST_F(PlannerViewTest, APlanFromTheWizardIsShownAndItsMarksReachTheFile) {
    MakePlan();
    auto frame = std::make_unique<TBRPContentFrame>(PlanFile);
    ASSERT_TRUE(frame->PlanManager().Loaded());
    EXPECT_EQ(HelpContextOf(frame->Button("btnDelete")), kPlannerHelpContext);
    EXPECT_TRUE(frame->Button("btnDelete")->isEnabled());
    EXPECT_FALSE(frame->PlanManager().HasWeekendDay());
    ASSERT_TRUE(PageLoaded(*frame));

    // The next reading week day of this month or the next.
    TPlanDate day = Today();
    while (!frame->PlanManager().HasReading(day)) day += std::chrono::days{1};
    const std::chrono::year_month_day ymd{day};
    // If the reading day falls past the month's end, the calendar has to turn a page first,
    // because the link below carries only a day number.
    if (static_cast<unsigned>(ymd.month()) != static_cast<unsigned>(frame->ShownMonth().Month)) {
        const int32_t month = frame->ShownMonth().Month;
        EXPECT_TRUE(frame->LinkClicked(Link("!Next")));
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return frame->ShownMonth().Month != month; }));
    }
    char href[32];
    // The day is padded to two digits: the 4th gives "!check_04true".
    std::snprintf(href, sizeof href, "!check_%.2utrue", static_cast<unsigned>(ymd.day()));
    EXPECT_TRUE(frame->LinkClicked(Link(href)));
    // An unknown command is reported as not handled.
    EXPECT_FALSE(frame->LinkClicked(Link("!nothing")));
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return frame->PlanManager().IsDayCompleted(day); }));
    // Read with no further wait: once the manager reports the day completed, the file must already
    // hold the mark.
    EXPECT_THAT(platform::ReadWholeFile(PlanFile), HasSubstr("Completed=\"True\""));
    frame.reset();
}

TEST_F(PlannerViewTest, ACancelledFirstWizardLeavesAFrameThatSaysThereIsNoPlan) {
    auto frame = std::make_unique<TBRPContentFrame>(PlanFile);
    frame->FrameShown();
    // The wizard opens some time after FrameShown, so it is waited for.
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return frame->Wizard() != nullptr; }));
    frame->Wizard()->reject();
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return frame->Wizard() == nullptr; }));
    EXPECT_FALSE(frame->PlanManager().Loaded());
    frame->Pages()->setCurrentIndex(1);
    EXPECT_EQ(frame->Summary()->text(), kNoPlanSummary);
    EXPECT_FALSE(frame->Button("btnDelete")->isEnabled());
    EXPECT_FALSE(frame->Button("btnCatchUp")->isEnabled());
    const int32_t month = frame->ShownMonth().Month;
    frame->LinkClicked(Link("!Prev"));
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return frame->ShownMonth().Month != month; }));
    // With no plan there is no day to mark; the link must neither fail nor create a plan file.
    frame->LinkClicked(Link("!check_01true"));
    // Lets work queued by the link run before the file is looked for.
    QTest::qWait(0);
    EXPECT_FALSE(platform::FileExists(PlanFile));
    // "New Plan" without a plan asks nothing and opens the wizard.
    frame->Button("btnNewPlan")->click();
    EXPECT_TRUE(Prompter.Prompts.empty());
    ASSERT_NE(frame->Wizard(), nullptr);
    frame->Wizard()->reject();
    ASSERT_TRUE(PageLoaded(*frame));
    frame.reset();
}

// The shown headers, each with " overflows" when its text runs past its column.
std::vector<std::string> WeekdayHeaders(TBRPContentFrame& frame) {
    // Hidden headers have an offsetWidth of 0 and drop out, leaving the form on show. A name too
    // wide for its cell comes back as "Wednesday overflows", which matches neither expected list.
    return test::EvalTexts(
        *frame.Browser(),
        "Array.from(document.querySelectorAll('table.month th'))"
        ".filter(h => h.offsetWidth > 0)"
        ".map(h => h.textContent + (h.scrollWidth > h.clientWidth ? ' overflows' : ''))");
}

TEST_F(PlannerViewTest, TabGoesRoundEachWizardPageInTheOrderOfItsLayout) {
    TBRPWizard wizard(nullptr, PlanFile);
    wizard.Start([](bool) {});
    // Next stays on the days page until a day is ticked.
    for (int day = 1; day <= 5; ++day) wizard.DayBox(day)->setChecked(true);
    // The days are ticked beforehand because the helper is given Next to move through the pages.
    // An empty string means no mismatch.
    EXPECT_EQ(test::WizardTabOrderMismatch(&wizard, wizard.Pages(), wizard.NextButton()), "");
    TCalendarForm calendar(&wizard, TPlanDate{std::chrono::year{2015} / 3 / 4});
    EXPECT_EQ(test::TabOrderMismatch(&calendar), "") << "calendar";
    calendar.reject();
    wizard.reject();
}

TEST_F(PlannerViewTest, WeekdayHeadersStayInsideTheirColumnsAtEveryWidth) {
    // The expected names are English, so the date locale is fixed before the frame is built.
    test::TScopedDateLocale locale("en_US");
    const std::vector<std::string> full{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    const std::vector<std::string> brief{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    auto frame = std::make_unique<TBRPContentFrame>(PlanFile);
    frame->resize(1200, 500);
    frame->show();
    ASSERT_TRUE(PageLoaded(*frame));
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return WeekdayHeaders(*frame) == full; }))
        << testing::PrintToString(WeekdayHeaders(*frame));
    frame->resize(500, 500);
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return WeekdayHeaders(*frame) == brief; }))
        << testing::PrintToString(WeekdayHeaders(*frame));
    // Widening again shows that the switch to short names is undone, not just made once.
    frame->resize(1200, 500);
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return WeekdayHeaders(*frame) == full; }))
        << testing::PrintToString(WeekdayHeaders(*frame));
    frame.reset();
}

TEST_F(PlannerViewTest, CatchUpReachesTheFileAtOnce) {
    MakePlan();
    // Moves the clock from 4 to 20 March before the frame is built, leaving the weekdays from the
    // 4th to the 19th, twelve readings, behind and unread.
    Folders.Clock.SetNow(test::LocalTime(2015, 3, 20, 12, 0, 0));
    auto frame = std::make_unique<TBRPContentFrame>(PlanFile);
    ASSERT_TRUE(frame->Button("btnCatchUp")->isEnabled());
    const std::string before = platform::ReadWholeFile(PlanFile);
    frame->Button("btnCatchUp")->click();
    // As if the program were killed now: the file holds the new schedule.
    EXPECT_NE(platform::ReadWholeFile(PlanFile), before);
    // A second manager loads the plan from disk, so the count rests on the file and not on the
    // frame's memory.
    TReadPlanMgr reread(PlanFile);
    reread.ComputeStatistics();
    EXPECT_EQ(reread.Statistics().PastUnreadChapters, 0);
    frame.reset();
}

TEST_F(PlannerViewTest, ACutPlanFileIsNamedAndSetAsideByNewPlan) {
    MakePlan();
    const std::string written = platform::ReadWholeFile(PlanFile);
    // Half the file keeps its beginning but loses its end, like a write broken off midway.
    const std::string cut = written.substr(0, written.size() / 2);
    platform::WriteFileAtomic(PlanFile, cut);
    auto frame = std::make_unique<TBRPContentFrame>(PlanFile);
    EXPECT_FALSE(frame->PlanManager().Loaded());
    EXPECT_THAT(frame->Summary()->text().toStdString(), HasSubstr(PlanFile));
    frame->FrameShown();
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return !Prompter.Prompts.empty(); }));
    EXPECT_THAT(Prompter.Prompts[0].Text, HasSubstr(PlanFile));
    // A damaged plan brings a message instead of the wizard that a missing plan opens, and the
    // file stays as it was.
    EXPECT_EQ(frame->Wizard(), nullptr);
    EXPECT_EQ(platform::ReadWholeFile(PlanFile), cut);

    frame->Button("btnNewPlan")->click();
    // Still the one prompt from FrameShown: New Plan asks nothing more.
    EXPECT_EQ(Prompter.Prompts.size(), 1u);
    ASSERT_NE(frame->Wizard(), nullptr);
    EXPECT_EQ(platform::ReadWholeFile(PlanFile + ".damaged"), cut);
    // Together with the check above, this shows the damaged file was moved, not copied.
    EXPECT_FALSE(platform::FileExists(PlanFile));
    frame->Wizard()->reject();
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return frame->Wizard() == nullptr; }));
    // With the file set aside, cancelling leads to the plain no-plan text, no longer the one
    // naming the file.
    EXPECT_EQ(frame->Summary()->text(), kNoPlanSummary);
    frame.reset();
}

}  // namespace
}  // namespace orinthe
