/*
 * Shows a reading plan on two tabs, a calendar page in a browser view and a page of figures with
 * buttons. Clicks in the calendar arrive at LinkClicked, are posted to Command, and change either
 * the shown month or the plan. RenderMonth and ShowPlanPage redraw the two tabs from the plan
 * manager, so code that changes the plan has to call whichever is affected. New plans come from a
 * wizard that works on the plan file, after which the manager is opened afresh.
 */
#include "study/ReadingPlanner/BRPContentFrames.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>

#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Text/UserDates.h"
#include "platform/Files.h"
#include "reading/Frames/BookOpeners.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "study/ReadingPlanner/BRPWizards.h"
#include "ui/BrowserView.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

// The calendar's title names the month alone.
std::string TitleMonthName(int32_t month) {
    return MonthName(month, false, true);
}

// Used when the constructor gets an empty file name. It throws without a current desktop, so the
// frame is then not built at all.
std::string DefaultPlanFile() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop)
        throw EInternalException("The reading planner needs a desktop (BRPContentFrames)");
    return desktop->GetFilePath(kReadingPlanFileName);
}

// These values index FFields, and the array of texts in ShowPlanPage must list its entries in the
// same order. fCount stays last because it bounds that loop.
enum TField { fRange, fBooks, fChapters, fDays, fStart, fEnd, fTotal, fElapsed, fToGo, fCount };

}  // namespace

TBRPContentFrame::TBRPContentFrame(std::string planFile, QWidget* parent)
    : TContentFrame(parent), FPlanFile(planFile.empty() ? DefaultPlanFile() : std::move(planFile)) {
    setObjectName("BRPContentFrame");
    setProperty(kHelpContextProperty, kPlannerHelpContext);
    BookID = TBookID{0, kPlannerBookNum};
    // FDamage receives a description when the plan file is damaged; the rest of the frame takes a
    // non-empty text as that state.
    FPlan = OpenReadPlanMgr(FPlanFile, FDamage);
    // A chrono month converts explicitly to unsigned only, hence the two casts below.
    const std::chrono::year_month_day now{Today()};
    FShown = {static_cast<int32_t>(now.year()),
              static_cast<int32_t>(static_cast<unsigned>(now.month())),
              TitleMonthName(static_cast<int32_t>(static_cast<unsigned>(now.month())))};

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FPages = new QTabWidget(this);
    FPages->setObjectName("PageControl1");
    layout->addWidget(FPages);

    FBrowser = new TBrowserView(FPages);
    FBrowser->setObjectName("Browser");
    FBrowser->SetLinkSchemes({"http", "https", "file", "about"});
    // Whatever LinkClicked does not take is refused, so the view itself never leaves the calendar
    // page through a link.
    FBrowser->SetLinkHandler([this](const TLinkRequest& request) {
        return LinkClicked(request) ? TLinkAction::laHandled : TLinkAction::laRefuse;
    });
    FPages->addTab(FBrowser, "Calendar");

    auto* plan = new QWidget(FPages);
    auto* planLayout = new QVBoxLayout(plan);
    // Creates a read-only line and records it in FFields. Each index below fCount must be passed
    // once, since ShowPlanPage writes to all of them.
    auto field = [this](QWidget* owner, int index, const char* name) {
        auto* edit = new QLineEdit(owner);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        FFields[static_cast<size_t>(index)] = edit;
        return edit;
    };
    auto* reading = new QGroupBox(" Planned Reading ", plan);
    auto* readingForm = new QFormLayout(reading);
    readingForm->addRow("Range:", field(reading, fRange, "Range"));
    FBookNames = new QListWidget(reading);
    FBookNames->setObjectName("BookNames");
    FBookNames->setMaximumHeight(90);
    readingForm->addRow("Books:", FBookNames);
    readingForm->addRow("Number of books:", field(reading, fBooks, "Books"));
    readingForm->addRow("Chapters:", field(reading, fChapters, "Chapters"));
    auto* schedule = new QGroupBox(" Schedule ", plan);
    auto* scheduleForm = new QFormLayout(schedule);
    scheduleForm->addRow("Reading days:", field(schedule, fDays, "DaysOfWeek"));
    scheduleForm->addRow("Start:", field(schedule, fStart, "Start"));
    scheduleForm->addRow("End:", field(schedule, fEnd, "EndEdit"));
    scheduleForm->addRow("Reading days in plan:", field(schedule, fTotal, "TotalDays"));
    scheduleForm->addRow("Days elapsed:", field(schedule, fElapsed, "ElapsedDaysEdit"));
    scheduleForm->addRow("Days to go:", field(schedule, fToGo, "DaysToGo"));
    auto* summary = new QGroupBox(" Bible Reading Summary ", plan);
    auto* summaryLayout = new QVBoxLayout(summary);
    FSummary = new QLabel(summary);
    FSummary->setObjectName("Summary");
    FSummary->setWordWrap(true);
    FBar = new QProgressBar(summary);
    FBar->setObjectName("CompletedBar");
    FBar->setRange(0, 100);
    summaryLayout->addWidget(FSummary);
    summaryLayout->addWidget(new QLabel("Completed", summary));
    summaryLayout->addWidget(FBar);
    auto* buttons = new QHBoxLayout;
    struct {
        const char* Name;
        const char* Caption;
        void (TBRPContentFrame::*Click)();
    } const defs[] = {{"btnNewPlan", "New Plan", &TBRPContentFrame::NewPlanClick},
                      {"btnCatchUp", "Catch up", &TBRPContentFrame::CatchUpClick},
                      {"btnDelete", "Delete", &TBRPContentFrame::DeleteClick}};
    for (const auto& def : defs) {
        auto* button = new QPushButton(def.Caption, plan);
        button->setObjectName(def.Name);
        // The member pointer and the name are copied because the click handler outlives the local
        // table.
        const auto click = def.Click;
        const std::string name = def.Name;
        connect(button, &QPushButton::clicked, this,
                [this, click, name] { RunGuarded(name, [this, click] { (this->*click)(); }); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    planLayout->addWidget(reading);
    planLayout->addWidget(schedule);
    planLayout->addWidget(summary);
    planLayout->addLayout(buttons);
    planLayout->addStretch();
    FPages->addTab(plan, "Plan");
    // Connected after both tabs are added, so building the pages does not trigger it. Index 1 is
    // the Plan tab, whose figures are refreshed each time it comes to the front.
    connect(FPages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1) RunGuarded("ShowPlanPage", [this] { ShowPlanPage(); });
    });

    RenderMonth();
    ShowPlanPage();
    FPages->setCurrentIndex(0);
}

TBRPContentFrame::~TBRPContentFrame() = default;

std::string TBRPContentFrame::GetCaption() {
    return kPlannerTitle;
}

std::string TBRPContentFrame::GetContentURL() {
    return "BOOK:" + CreateBookURL(0, kPlannerBookNum);
}

// Finds a button by its object name and gives null for an unknown one. ShowPlanPage uses the
// result unchecked, so its names must match the table in the constructor.
QPushButton* TBRPContentFrame::Button(const char* name) const {
    return findChild<QPushButton*>(name);
}

// Reloads the templates and draws the month in FShown. With a loaded plan it also brings the
// calendar tab to the front; otherwise the current tab stays.
void TBRPContentFrame::RenderMonth() {
    if (FPlan->Loaded()) FPages->setCurrentIndex(0);
    const std::string calendar = platform::ReadWholeFile(GetDataFile(dfData, kCalendarTemplate));
    const std::string week = platform::ReadWholeFile(GetDataFile(dfData, kOneWeekTemplate));
    // The name and the first weekday are derived anew at each drawing, so callers need to set only
    // the year and month.
    FShown.MonthName = TitleMonthName(FShown.Month);
    FShown.FirstDay = FirstDayOfWeek();
    const std::string page = RenderCalendarMonth(calendar, week, *FPlan, FShown, Today());
    // The data folder serves as the base address, against which relative references in the
    // templates are resolved.
    FBrowser->LoadHtml(page, QUrl::fromLocalFile(QString::fromStdString(GetDataFolder(dfData))),
                       TPageTrust::ptProgram);
}

void TBRPContentFrame::ShowPlanPage() {
    const TPlanPageTexts texts = PlanPageTexts(*FPlan);
    const std::string* values[fCount] = {&texts.Range,      &texts.Books,   &texts.Chapters,
                                         &texts.DaysOfWeek, &texts.Start,   &texts.End,
                                         &texts.TotalDays,  &texts.Elapsed, &texts.DaysToGo};
    for (int i = 0; i < fCount; ++i)
        FFields[static_cast<size_t>(i)]->setText(QString::fromStdString(*values[i]));
    FBookNames->clear();
    // Splitting an empty string would give one empty entry and so a blank row in the list.
    if (!texts.BookNames.empty())
        FBookNames->addItems(QString::fromStdString(texts.BookNames).split('\n'));
    // The damage text replaces the summary only while no plan is loaded; the condition groups as
    // (no damage or loaded).
    FSummary->setText(
        QString::fromStdString(FDamage.empty() || FPlan->Loaded() ? texts.Summary : FDamage));
    // The bar runs from 0 to 100, and QProgressBar ignores a value outside its range.
    FBar->setValue(texts.CompletedPercent);
    Button("btnDelete")->setEnabled(texts.CanDelete);
    Button("btnCatchUp")->setEnabled(texts.CanCatchUp);
}

// Returns true once the work is posted, not once it is done. Posting matters because a command may
// reload the very page whose click is still being answered. A planner link that does not parse is
// refused instead of being tried as a book link.
bool TBRPContentFrame::LinkClicked(const TLinkRequest& request) {
    if (IsPlannerCommandLink(request.Href)) {
        const std::optional<TPlannerCommand> command = ParsePlannerCommand(request.Href);
        if (!command) return false;
        PostGuarded(this, "PlannerCommand", [this, c = *command] { Command(c); });
        return true;
    }
    if (!IsBookLink(request.Url)) return false;
    PostGuarded(this, "PlannerReading", [this, url = request.Url] { FollowLink(url); });
    return true;
}

void TBRPContentFrame::Command(const TPlannerCommand& command) {
    switch (command.Kind) {
        case TPlannerCommandKind::pcNext:
            FShown = NextMonth(FShown);
            RenderMonth();
            break;
        case TPlannerCommandKind::pcPrev:
            FShown = PreviousMonth(FShown);
            RenderMonth();
            break;
        case TPlannerCommandKind::pcCheck: {
            // The link carries only a day, so the date is completed from the month on display: day
            // 14 with March 2025 shown means 14 March 2025.
            TPlanDate date{};
            if (!MakePlanDate(FShown.Year, FShown.Month, command.Day, date)) return;
            bool redraw = false;
            // When the mark is not applied, neither the file nor the page is touched.
            if (!ApplyCheck(*FPlan, date, command.Done, Today(), redraw)) return;
            // Written at once: a mark survives a crash.
            FPlan->Save(FPlan->FileName());
            if (redraw) RenderMonth();
            break;
        }
    }
}

// Changes only which month is selected; the caller must call RenderMonth afterwards to make it
// visible.
void TBRPContentFrame::ShowMonthOf(TPlanDate date) {
    const std::chrono::year_month_day ymd{date};
    FShown.Year = static_cast<int32_t>(ymd.year());
    FShown.Month = static_cast<int32_t>(static_cast<unsigned>(ymd.month()));
}

void TBRPContentFrame::FrameShown() {
    TContentFrame::FrameShown();
    if (!FPendingWizard) return;
    // Cleared before anything is posted, so showing the frame again does not repeat the message or
    // the wizard.
    FPendingWizard = false;
    if (FPlan->Loaded()) return;
    // A damaged plan is reported instead of starting the wizard; the file stays in place until the
    // user asks for a new plan.
    if (!FDamage.empty()) {
        PostGuarded(this, "PlannerDamagedPlan", [this] {
            UserPrompter().ShowMessage(TPromptKind::pkError, FDamage + kDamagedPlanNote);
        });
        return;
    }
    PostGuarded(this, "PlannerFirstWizard", [this] { RunWizard(true); });
}

// Turns an exception from closing the plan into a message and false. NewPlanClick stops on false,
// while Closing goes on regardless.
bool TBRPContentFrame::ClosePlanReported() {
    try {
        FPlan->ClosePlan();
        return true;
    } catch (const std::exception& e) {
        UserPrompter().ShowMessage(
            TPromptKind::pkError,
            "The reading plan \"" + FPlanFile + "\" could not be written: " + e.what());
        return false;
    }
}

void TBRPContentFrame::RunWizard(bool) {
    // One wizard at a time: a second request is ignored until WizardDone clears the pointer.
    if (FWizard) return;
    auto* wizard = new TBRPWizard(window(), FPlanFile);
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    FWizard = wizard;
    // The wizard belongs to the window, not to this frame, so it may finish after the frame has
    // been destroyed.
    QPointer<TBRPContentFrame> self = this;
    wizard->Start([self](bool finished) {
        if (TBRPContentFrame* frame = self.data()) frame->WizardDone(finished);
    });
}

// Runs for a cancelled wizard too. The manager is rebuilt from the file in either case, because
// the wizard was given the path and not this frame's plan object.
void TBRPContentFrame::WizardDone(bool finished) {
    FWizard = nullptr;
    FPlan = std::make_unique<TReadPlanMgr>(FPlanFile);
    // The month must be chosen before RenderMonth draws it. A cancelled wizard leaves the
    // displayed month alone.
    if (finished && FPlan->Loaded()) ShowMonthOf(FPlan->StartDate());
    RenderMonth();
    ShowPlanPage();
}

// The steps run from question to closing to renaming to wizard, and each can stop the rest. A
// loaded plan needs a Yes, with No as the default.
void TBRPContentFrame::NewPlanClick() {
    if (FPlan->Loaded() &&
        UserPrompter().Ask(TPromptKind::pkConfirmation, kDeletePlanQuestion,
                           TPromptButtons::pbYesNo, TPromptAnswer::paNo) != TPromptAnswer::paYes)
        return;
    if (!ClosePlanReported()) return;
    if (!FDamage.empty() && platform::EntryExists(FPlanFile)) {
        // An empty result means the rename failed. Returning here keeps FDamage set, so the next
        // click tries the rename again before a wizard can start.
        if (platform::SetFileAside(FPlanFile, kDamagedPlanSuffix).empty()) {
            UserPrompter().ShowMessage(TPromptKind::pkError,
                                       "The reading plan \"" + FPlanFile +
                                           "\" could not be renamed, so no new plan is made.");
            return;
        }
    }
    // Cleared only once the damaged file is out of the way, so that the summary no longer shows
    // its text.
    FDamage.clear();
    RunWizard(false);
}

void TBRPContentFrame::CatchUpClick() {
    if (!FPlan->Loaded()) return;
    FPlan->CatchUp();
    // Written at once, like a "Done" mark.
    FPlan->Save(FPlan->FileName());
    ShowPlanPage();
}

// Deletes only a loaded plan, and only after a Yes. Both tabs are then redrawn, which also updates
// which buttons are enabled.
void TBRPContentFrame::DeleteClick() {
    if (!FPlan->Loaded() ||
        UserPrompter().Ask(TPromptKind::pkConfirmation, kDeletePlanQuestion,
                           TPromptButtons::pbYesNo, TPromptAnswer::paNo) != TPromptAnswer::paYes)
        return;
    FPlan->DeletePlan();
    ShowPlanPage();
    RenderMonth();
}

// The plan is closed before the base class finishes, and a failure to write it is reported without
// keeping the frame open.
void TBRPContentFrame::Closing() {
    ClosePlanReported();
    TContentFrame::Closing();
}

void InstallPlannerView(TBookOpener& opener) {
    // The frame, and with it the plan file, is opened when the factory runs, not at installation.
    opener.SetFactory(TFrameKind::fkPlanner, [] { return std::make_unique<TBRPContentFrame>(); });
}

}  // namespace orinthe
