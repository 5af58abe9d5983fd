// The "Community Registration" wizard on the base wizard: the six pages of
// community/Accounts/Core/RegistrationWizards, whose steps hold the input and run the server work
// off the GUI thread (through the wizard work host). Finish leaves the wizard open while its
// work runs; the work's end closes it with OK or Cancel, or keeps it open (a name taken
// meanwhile). The usage agreement is TAgreementDlg.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <string>

#include "community/Accounts/Core/RegistrationWizards.h"
#include "maintenance/Backups/BackupWizardForms.h"
#include "shell/Dialogs/BaseWizards.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orinthe {

class TRegistrationWizard;

// The steps' host: the work host's work, the agreement and the end of the wizard.
class TRegistrationWizardHost : public IRegistrationWizardHost {
  public:
    void Attach(TRegistrationWizard* wizard);
    bool Working() const { return FWork.Working(); }

    void StartWork(const std::string& busyText, std::function<std::string()> work,
                   std::function<void(const std::string& message)> done) override {
        FWork.StartWork(busyText, std::move(work), std::move(done));
    }
    void StartLookUp(const std::string& busyText, std::function<std::string()> work,
                     std::function<void(const std::string& message)> done) override {
        FWork.StartLookUp(busyText, std::move(work), std::move(done));
    }
    bool LookingUp() const { return FWork.LookingUp(); }
    void StopLookUp() { FWork.StopLookUp(); }
    void ShowMessage(const std::string& text) override { FWork.ShowMessage(text); }
    bool Confirm(const std::string& text) override { return FWork.Confirm(text); }
    void GoNext() override { FWork.GoNext(); }
    bool ShowUsageAgreement() override;
    void EndWizard(bool ok) override;
    void Changed() override;

  private:
    TWizardWorkHost FWork;
    TRegistrationWizard* FWizard = nullptr;
};

struct TRegistrationWizardParts {
    explicit TRegistrationWizardParts(TQuestions questions) : Steps(Host, std::move(questions)) {}
    TRegistrationWizardHost Host;
    TRegistrationWizardSteps Steps;
};

class TRegistrationWizard : private TRegistrationWizardParts, public TBaseWizard {
  public:
    TRegistrationWizard(TQuestions questions, QWidget* parent = nullptr);
    TRegistrationWizardSteps& Steps() { return TRegistrationWizardParts::Steps; }

    QRadioButton* ExistingNameButton() const { return FExistingName; }
    QLineEdit* FirstName() const { return FFirstName; }
    QLineEdit* LastName() const { return FLastName; }
    QLineEdit* Email() const { return FEmail; }
    QLineEdit* Answer() const { return FAnswer; }
    QComboBox* QuestionCombo() const { return FQuestionCombo; }
    QLineEdit* ScreenName() const { return FScreenName; }
    QPushButton* CheckButton() const { return FCheck; }
    QLineEdit* ResultLine() const { return FResult; }
    QLineEdit* ExistingScreenName() const { return FExistingScreenName; }
    QLabel* ExistingErrorLabel() const { return FExistingError; }
    QLineEdit* SecretAnswer() const { return FSecretAnswer; }
    QLabel* AnswerErrorLabel() const { return FAnswerError; }
    QLabel* NoQuestionsLabel() const { return FNoQuestions; }
    // Shows what the steps hold.
    void Refresh();

    void accept() override;
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ReadInfoPage();

    QRadioButton* FNewName = nullptr;
    QRadioButton* FExistingName = nullptr;
    QLineEdit* FFirstName = nullptr;
    QLineEdit* FLastName = nullptr;
    QLineEdit* FEmail = nullptr;
    QLineEdit* FAnswer = nullptr;
    QComboBox* FQuestionCombo = nullptr;
    QLabel* FNoQuestions = nullptr;
    QLineEdit* FScreenName = nullptr;
    QPushButton* FCheck = nullptr;
    QLineEdit* FResult = nullptr;
    QLabel* FHint = nullptr;
    QLabel* FConfirm[6] = {};
    QLineEdit* FExistingScreenName = nullptr;
    QLabel* FExistingError = nullptr;
    QLabel* FSecretQuestion = nullptr;
    QLineEdit* FSecretAnswer = nullptr;
    QLabel* FAnswerError = nullptr;
};

// Opens the wizard without a loop of its own; Done gets the outcome (2 on Cancel) and the
// account's number and name, and whether a new name was applied for.
using TRegistrationDone = std::function<void(uint8_t outcome, int32_t userID,
                                             const std::string& screenName, bool newName)>;
TRegistrationWizard* RunRegistrationWizard(TQuestions questions, QWidget* parent,
                                           TRegistrationDone done);

}  // namespace orinthe
