// The Bible reading planner's content window, the frame of the library's planner book. "Calendar"
// shows a month of the desktop's plan as a program page drawn from the "calendar.html" and
// "oneweek.html" templates of the Data folder; its Next, Prev and Done commands and its reading
// links arrive as link requests and run in posted calls. "Plan" shows the plan's figures with
// "New Plan", "Catch up" and "Delete". The first showing without a plan starts the new-plan
// wizard in a posted call; a cancelled wizard leaves the frame with an unloaded manager, so
// every page and button still works and says there is no plan. A mark is written to the plan
// file at once. Before the frame lets go of a manager (a new plan, closing) it closes the plan
// itself, so a file that cannot be written is reported by name.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>

#include <array>
#include <memory>
#include <string>

#include "shell/Content/ContentFrames.h"
#include "study/ReadingPlanner/BRPWizards.h"
#include "study/ReadingPlanner/Core/BibleReadingPlanner.h"
#include "study/ReadingPlanner/Core/PlannerCalendar.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace orinthe {

class TBrowserView;
class TBookOpener;
struct TLinkRequest;

inline constexpr int32_t kPlannerHelpContext = 1090;
inline constexpr const char* kDeletePlanQuestion =
    "Are you sure want to delete your current Bible Reading Plan?";
inline constexpr const char* kDamagedPlanNote =
    " It is kept as it is; \"New Plan\" renames it to \"readingplan.xml.damaged\" and makes a "
    "new plan.";

class TBRPContentFrame : public TContentFrame {
    Q_OBJECT
  public:
    // Over the current desktop's "readingplan.xml", or the file given. A damaged plan file is
    // left as it is: the frame holds no plan and tells why; "New Plan" first renames the file to
    // "<name>.damaged".
    explicit TBRPContentFrame(std::string planFile = {}, QWidget* parent = nullptr);
    ~TBRPContentFrame() override;

    std::string GetCaption() override;
    std::string GetContentURL() override;
    void FrameShown() override;
    void Closing() override;

    void RenderMonth();
    void ShowPlanPage();
    void NewPlanClick();
    void CatchUpClick();
    void DeleteClick();
    // A link of the calendar page; commands and reading links are posted.
    bool LinkClicked(const TLinkRequest& request);

    TReadPlanMgr& PlanManager() { return *FPlan; }
    const TCalendarMonth& ShownMonth() const { return FShown; }
    TBrowserView* Browser() const { return FBrowser; }
    QTabWidget* Pages() const { return FPages; }
    QLabel* Summary() const { return FSummary; }
    QProgressBar* CompletedBar() const { return FBar; }
    QPushButton* Button(const char* name) const;
    // The wizard while one runs.
    TBRPWizard* Wizard() const { return FWizard; }
    const std::string& PlanFile() const { return FPlanFile; }

  private:
    void RunWizard(bool firstShowing);
    void WizardDone(bool finished);
    void Command(const TPlannerCommand& command);
    // Closes a held plan; false (reported) when it cannot be written.
    bool ClosePlanReported();
    void ShowMonthOf(TPlanDate date);

    std::string FPlanFile;
    std::unique_ptr<TReadPlanMgr> FPlan;
    // Why the plan file could not be read; empty when it could.
    std::string FDamage;
    TCalendarMonth FShown;
    bool FPendingWizard = true;
    QTabWidget* FPages;
    TBrowserView* FBrowser;
    std::array<QLineEdit*, 10> FFields{};
    QListWidget* FBookNames;
    QLabel* FSummary;
    QProgressBar* FBar;
    QPointer<TBRPWizard> FWizard;
};

// Gives the book opener the planner's frame.
void InstallPlannerView(TBookOpener& opener);

}  // namespace orinthe
