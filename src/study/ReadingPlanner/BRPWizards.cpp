/*
 * Builds the date picker and the five-page plan wizard entirely in code, and moves data between
 * their controls and the navigator's values. A step begins with the navigator asking for the
 * controls to be read, then the model judges them; showing a page runs the other way, model first,
 * controls second. The constructor creates every page before it installs the navigator's hooks,
 * because reading and writing always cover the controls of all pages. The outcome leaves through
 * the callback given to Start, fed by the dialog's finished signal.
 */
#include "study/ReadingPlanner/BRPWizards.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>
#include <vector>

#include "engine/UserPrompts.h"
#include "foundation/Text/UserDates.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/Core/CommandGuards.h"

namespace orinthe {

namespace {

// The month and day go through unsigned because the chrono types convert only to that, and only
// explicitly.
QDate ToQDate(TPlanDate date) {
    const std::chrono::year_month_day ymd{date};
    return QDate(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                 static_cast<int>(static_cast<unsigned>(ymd.day())));
}

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// TCalendarForm -------------------------------------------------------------------------------

TCalendarForm::TCalendarForm(QWidget* parent, TPlanDate date) : QDialog(parent) {
    setProperty(kHelpContextProperty, kPlanWizardHelpContext);
    setWindowTitle("Choose Date");
    setObjectName("CalendarForm");
    FCalendar = new QCalendarWidget(this);
    FCalendar->setObjectName("MonthCalendar");
    const int32_t firstDay = FirstDayOfWeek();
    // Days count from Sunday as 0 here, while Qt counts Monday as 1 up to Sunday as 7. Only Sunday
    // differs, so 0 becomes 7 and 1 to 6 pass through unchanged.
    FCalendar->setFirstDayOfWeek(static_cast<Qt::DayOfWeek>(firstDay == 0 ? 7 : firstDay));
    FCalendar->setSelectedDate(ToQDate(date));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("Ok", QDialogButtonBox::AcceptRole);
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FCalendar);
    layout->addWidget(buttons);
}

// Reads the selection at the moment of the call, so the caller has to ask while the dialog still
// exists; SpeedButton1Click does so from the accepted signal.
TPlanDate TCalendarForm::Date() const {
    const QDate date = FCalendar->selectedDate();
    TPlanDate day{};
    MakePlanDate(date.year(), date.month(), date.day(), day);
    return day;
}

// TBRPWizardNavigator ----------------------------------------------------------------------------

void TBRPWizardNavigator::PageShown(int32_t page) {
    // The model goes first, so whatever it changes in the values for this page reaches the
    // controls in the same step.
    TPlanWizardModel::PageShown(page);
    if (OnWriteControls) OnWriteControls();
}

// The controls must be read before the check, or the model would judge the values of the previous
// step. FailedField is asked only after a failed check, so the hook can put the focus on the field
// that was refused.
bool TBRPWizardNavigator::ValidatePage(int32_t page) {
    if (OnReadControls) OnReadControls();
    const bool ok = TPlanWizardModel::ValidatePage(page);
    if (!ok && OnFailed) OnFailed(FailedField());
    return ok;
}

// Plan is declared before Navigator and so exists when it is passed on. This struct is also the
// first base of TBRPWizard, which makes the navigator ready before TBaseWizard receives it and
// keeps it alive until TBaseWizard is destroyed.
TBRPWizardParts::TBRPWizardParts(const std::string& planFile)
    : Plan(planFile), Navigator(Plan, UserDateLocale()) {}

// TBRPWizard ------------------------------------------------------------------------------------

TBRPWizard::TBRPWizard(QWidget* parent, const std::string& planFile)
    : TBRPWizardParts(planFile), TBaseWizard(TBRPWizardParts::Navigator, parent) {
    setProperty(kHelpContextProperty, kPlanWizardHelpContext);
    setWindowTitle(kPlanWizardCaption);
    setObjectName("BRPWizard");
    resize(520, 380);

    auto* intro = new QWidget(this);
    auto* introLayout = new QVBoxLayout(intro);
    auto* welcome = new QLabel(
        "You can use this window to create a personalized Bible reading plan. You can select how "
        "much of the Bible you wish to read, what days you will do your reading, and how long "
        "you want to take.",
        intro);
    welcome->setWordWrap(true);
    introLayout->addWidget(welcome);
    introLayout->addWidget(new QLabel("To continue, click Next.", intro));
    introLayout->addStretch();
    AddPage(intro);

    auto* section = new QWidget(this);
    auto* sectionLayout = new QVBoxLayout(section);
    FEntireBible = new QRadioButton("The e&ntire Bible", section);
    FEntireBible->setObjectName("rbEntireBible");
    FReadingPref = new QGroupBox("Reading Preferences", section);
    auto* prefLayout = new QVBoxLayout(FReadingPref);
    // The index in FPrefs is the value stored as ReadingPref: 0 for book order, 1 for mixed. The
    // doubled ampersand shows as a single one instead of marking a shortcut key.
    FPrefs[0] = new QRadioButton("Read in Bible book order", FReadingPref);
    FPrefs[1] = new QRadioButton("Read mixed OT && NT passages daily", FReadingPref);
    for (QRadioButton* pref : FPrefs) prefLayout->addWidget(pref);
    FSection = new QRadioButton("A &section of the Bible", section);
    FSection->setObjectName("rbSection");
    FSections = new QComboBox(section);
    FSections->setObjectName("cboxBibleSection");
    // The position in this list is what ReadControls stores as SectionItem, so the names must stay
    // in the order the navigator gives them.
    for (const std::string& name : Navigator().SectionNames()) FSections->addItem(Q(name));
    FSections->setCurrentIndex(0);
    // Groups of their own: a radio that takes the focus takes Tab from the other radios of its
    // group, and without one that is every radio below the same parent, nested ones too.
    for (const auto& radios : {std::vector<QRadioButton*>{FEntireBible, FSection},
                               std::vector<QRadioButton*>{FPrefs[0], FPrefs[1]}}) {
        auto* group = new QButtonGroup(section);
        for (QRadioButton* radio : radios) group->addButton(radio);
    }
    sectionLayout->addWidget(FEntireBible);
    sectionLayout->addWidget(FReadingPref);
    sectionLayout->addWidget(FSection);
    sectionLayout->addWidget(FSections);
    sectionLayout->addStretch();
    AddPage(section);

    auto* days = new QWidget(this);
    auto* daysLayout = new QGridLayout(days);
    // The user's day names, from the user's first day of the week on.
    const int32_t firstDay = FirstDayOfWeek();
    for (int i = 0; i < 7; ++i) {
        // The row follows the user's week but the array stays indexed by week day. With Monday
        // first (1), row 0 holds day 1 and row 6 holds (1 + 6) % 7 = 0, Sunday.
        const int32_t day = (firstDay + i) % 7;
        FDays[static_cast<size_t>(day)] = new QCheckBox(Q(DayName(day, false)), days);
        daysLayout->addWidget(FDays[static_cast<size_t>(day)], i, 0);
        connect(FDays[static_cast<size_t>(day)], &QCheckBox::toggled, this,
                [this] { UpdateButtons(); });
    }
    auto* selectAll = new QPushButton("Select All", days);
    selectAll->setObjectName("btnSelectAll");
    connect(selectAll, &QPushButton::clicked, this, [this] {
        for (QCheckBox* box : FDays) box->setChecked(true);
    });
    daysLayout->addWidget(selectAll, 0, 1);
    AddPage(days);

    auto* duration = new QWidget(this);
    auto* durationLayout = new QVBoxLayout(duration);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(new QLabel("Start Date:", duration));
    FStartDate = new QLineEdit(duration);
    FStartDate->setObjectName("edtStartDate");
    startRow->addWidget(FStartDate);
    auto* pick = new QToolButton(duration);
    pick->setObjectName("SpeedButton1");
    pick->setText("...");
    startRow->addWidget(pick);
    durationLayout->addLayout(startRow);
    durationLayout->addWidget(new QLabel("Duration:", duration));
    // This sets the order on screen only; the array is indexed by the kind itself, which is how
    // ReadControls and WriteControls find the buttons.
    for (uint8_t kind : {dkSixMonths, dkOneYear, dkTwoYears, dkWeeks}) {
        FDurations[kind] = new QRadioButton(DurationCaption(kind), duration);
        durationLayout->addWidget(FDurations[kind]);
        connect(FDurations[kind], &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    }
    auto* weeksRow = new QHBoxLayout;
    FWeeks = new QLineEdit(duration);
    FWeeks->setObjectName("ledtWeeks");
    weeksRow->addWidget(new QLabel("Weeks", duration));
    weeksRow->addWidget(FWeeks);
    durationLayout->addLayout(weeksRow);
    durationLayout->addStretch();
    connect(pick, &QToolButton::clicked, this,
            [this] { RunGuarded("SpeedButton1Click", [this] { SpeedButton1Click(); }); });
    AddPage(duration);

    auto* summary = new QWidget(this);
    auto* summaryLayout = new QFormLayout(summary);
    summaryLayout->addRow(new QLabel("You have specified the following settings for your plan:"));
    // The order must match the one in which WriteControls fills FSummary: range, days, start date,
    // duration.
    const char* labels[4] = {"Bible Range:", "Days in plan:", "Start date:", "Duration:"};
    for (size_t i = 0; i < FSummary.size(); ++i) {
        FSummary[i] = new QLineEdit(summary);
        FSummary[i]->setReadOnly(true);
        summaryLayout->addRow(labels[i], FSummary[i]);
    }
    AddPage(summary);

    connect(FEntireBible, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    connect(FSection, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    // Installed only now that all pages exist, since both functions touch controls of every page.
    // Until then the navigator finds the hooks empty and skips them.
    Navigator().OnReadControls = [this] { ReadControls(); };
    Navigator().OnWriteControls = [this] { WriteControls(); };
    Navigator().OnFailed = [this](TPlanField field) {
        QLineEdit* edit = field == TPlanField::pfStartDate ? FStartDate
                          : field == TPlanField::pfWeeks   ? FWeeks
                                                           : nullptr;
        // A failure that belongs to neither text field moves no focus.
        if (!edit) return;
        edit->selectAll();
        edit->setFocus();
    };
    connect(this, &QDialog::finished, this, [this](int result) {
        // The callback is moved out and the member cleared before the call, so it runs once at
        // most, and a callback that sets FDone anew does not destroy the function being executed.
        // The signal comes for Finish and for Cancel alike; the result tells them apart.
        auto done = std::move(FDone);
        FDone = {};
        if (done) RunGuarded("PlanWizardDone", [&] { done(result == QDialog::Accepted); });
    });
    UpdateEnabled();
}

TBRPWizard::~TBRPWizard() = default;

// Returns at once, as open() does not wait for the dialog. The callback is stored first so that it
// is in place however soon the dialog ends.
void TBRPWizard::Start(std::function<void(bool finished)> done) {
    FDone = std::move(done);
    open();
}

// Gives null for a kind without a button, so callers have to test the result.
QRadioButton* TBRPWizard::DurationButton(uint8_t durationKind) const {
    return durationKind < FDurations.size() ? FDurations[durationKind] : nullptr;
}

// Copies the controls of all pages, not just the visible one. The start date and the weeks go over
// as raw text; parsing and judging them is left to the model.
void TBRPWizard::ReadControls() {
    TPlanWizardValues& v = Navigator().Values();
    v.EntireBible = FEntireBible->isChecked();
    v.Section = FSection->isChecked();
    v.ReadingPref = FPrefs[1]->isChecked() ? 1 : 0;
    // A combo box without a selection reports -1, which is stored as 0.
    v.SectionItem = std::max(FSections->currentIndex(), 0);
    // The mask is rebuilt from zero so that unticked days drop out. Sunday and Wednesday give 1 +
    // 8 = 9.
    v.Days = 0;
    for (int day = 0; day < 7; ++day)
        if (FDays[static_cast<size_t>(day)]->isChecked()) v.Days |= static_cast<uint8_t>(1 << day);
    v.StartDateText = FStartDate->text().toStdString();
    // With no duration button checked, the kind already in the values stays.
    for (uint8_t kind = 0; kind < FDurations.size(); ++kind)
        if (FDurations[kind]->isChecked()) v.DurationKind = kind;
    v.WeeksText = FWeeks->text().toStdString();
}

void TBRPWizard::WriteControls() {
    const TPlanWizardValues& v = Navigator().Values();
    const TPlanPageTitles& titles = PlanPageTitles(Navigator().Current());
    TitleLabel()->setText(titles.Title);
    InfoLabel()->setText(titles.Info);
    // Qt ignores setChecked(false) on the checked radio of an exclusive group; the mark moves when
    // the other radio is checked. If both values are false, the current mark therefore stays.
    FEntireBible->setChecked(v.EntireBible);
    FSection->setChecked(v.Section);
    FPrefs[v.ReadingPref == 1 ? 1 : 0]->setChecked(true);
    if (v.SectionItem < FSections->count()) FSections->setCurrentIndex(v.SectionItem);
    for (int day = 0; day < 7; ++day)
        FDays[static_cast<size_t>(day)]->setChecked((v.Days >> day) & 1);
    FStartDate->setText(Q(v.StartDateText));
    // A kind outside the array leaves the buttons as they are.
    if (v.DurationKind < FDurations.size()) FDurations[v.DurationKind]->setChecked(true);
    FWeeks->setText(Q(v.WeeksText));
    FSummary[0]->setText(Q(v.BibleRange));
    FSummary[1]->setText(Q(v.DaysInPlan));
    FSummary[2]->setText(Q(v.StartDateShow));
    FSummary[3]->setText(Q(v.Duration));
    // Called outright because toggled is emitted only when a state changes, so writing unchanged
    // values would not refresh the enabled states.
    UpdateEnabled();
}

// Each dependent control follows the radio that gives it meaning. A disabled control keeps its
// content, and ReadControls still copies it.
void TBRPWizard::UpdateEnabled() {
    FSections->setEnabled(FSection->isChecked());
    FReadingPref->setEnabled(FEntireBible->isChecked());
    FWeeks->setEnabled(FDurations[dkWeeks]->isChecked());
}

void TBRPWizard::SpeedButton1Click() {
    TPlanDate date{};
    // The picker needs a valid date to open on, so text that cannot be parsed is reported and
    // selected for retyping, and no picker appears.
    if (!Navigator().ParseDate(FStartDate->text().toStdString(), date)) {
        UserPrompter().ShowMessage(TPromptKind::pkInformation, Navigator().DateFormatMessage());
        FStartDate->selectAll();
        FStartDate->setFocus();
        return;
    }
    auto* picker = new TCalendarForm(this, date);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // The chosen date comes back as text in the navigator's format, so it passes the same check as
    // a typed one. Cancel leaves the field untouched. Delete-on-close is deferred to the event
    // loop, so the picker can still be read here.
    connect(picker, &QDialog::accepted, this,
            [this, picker] { FStartDate->setText(Q(Navigator().DateText(picker->Date()))); });
    picker->open();
}

}  // namespace orinthe
