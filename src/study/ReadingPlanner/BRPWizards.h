// The new reading plan wizard ("Bible Reading Plan") over its own plan manager of the plan file,
// and TCalendarForm ("Choose Date"), the date picker of its start date. The page rules live in
// study/ReadingPlanner/Core/PlanWizardModel; the window copies its controls into the model's values
// before each step and back after it. Both open with open() and answer through a callback.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <string>

#include "shell/Dialogs/BaseWizards.h"
#include "study/ReadingPlanner/Core/BibleReadingPlanner.h"
#include "study/ReadingPlanner/Core/PlanWizardModel.h"

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace orinthe {

class TCalendarForm : public QDialog {
  public:
    TCalendarForm(QWidget* parent, TPlanDate date);
    TPlanDate Date() const;
    QCalendarWidget* MonthCalendar() const { return FCalendar; }

  private:
    QCalendarWidget* FCalendar;
};

// The model with the window's hooks: controls read before a page is checked, written after a
// page is shown.
class TBRPWizardNavigator : public TPlanWizardModel {
  public:
    using TPlanWizardModel::TPlanWizardModel;
    std::function<void()> OnReadControls;
    std::function<void()> OnWriteControls;
    std::function<void(TPlanField)> OnFailed;

    void PageShown(int32_t page) override;
    bool ValidatePage(int32_t page) override;
};

struct TBRPWizardParts {
    // Raises EPlanFileError for a damaged plan file.
    explicit TBRPWizardParts(const std::string& planFile);
    TReadPlanMgr Plan;
    TBRPWizardNavigator Navigator;
};

class TBRPWizard : private TBRPWizardParts, public TBaseWizard {
  public:
    TBRPWizard(QWidget* parent, const std::string& planFile);
    ~TBRPWizard() override;

    // Opens the wizard; Done hears whether Finish closed it (the plan is written then).
    void Start(std::function<void(bool finished)> done);
    TBRPWizardNavigator& Navigator() { return TBRPWizardParts::Navigator; }
    void SpeedButton1Click();

    QRadioButton* EntireBible() const { return FEntireBible; }
    QRadioButton* SectionButton() const { return FSection; }
    QCheckBox* DayBox(int32_t weekDay) const { return FDays[static_cast<size_t>(weekDay)]; }
    QLineEdit* StartDate() const { return FStartDate; }
    QLineEdit* Weeks() const { return FWeeks; }
    QRadioButton* DurationButton(uint8_t durationKind) const;
    QLineEdit* SummaryField(int32_t index) const { return FSummary[static_cast<size_t>(index)]; }

  private:
    void ReadControls();
    void WriteControls();
    void UpdateEnabled();

    QRadioButton* FEntireBible;
    QGroupBox* FReadingPref;
    std::array<QRadioButton*, 2> FPrefs{};
    QRadioButton* FSection;
    QComboBox* FSections;
    std::array<QCheckBox*, 7> FDays{};  // by week day, Sunday 0
    QLineEdit* FStartDate;
    std::array<QRadioButton*, 4> FDurations{};  // by DurationKind
    QLineEdit* FWeeks;
    std::array<QLineEdit*, 4> FSummary{};
    std::function<void(bool)> FDone;
};

}  // namespace orinthe
