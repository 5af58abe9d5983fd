// The page logic of the "Community Registration" wizard, without a window. Two roads: a new
// screen name (the usage agreement, the personal details with a secret question and answer, a
// free name checked on the server, a summary, then the account is created and its activation
// mail asked for) or an existing name (looked up, then its secret question answered). The form
// (community/Accounts/RegistrationWizardForms) shows what these hold and passes the input in.
//
// Every server request - "Check It", the existing name's look-up, the Finish of a new name - is
// work the host runs off the GUI thread on copies of the input; its result comes back on the
// GUI thread, where it is dropped when the input it answers has changed meanwhile. Finish stays
// open while its work runs and ends the wizard (EndWizard) only when the work returned.
//
// The secret answer and the e-mail address are never logged. Thread-safety: GUI thread; the work
// touches only its own copies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "community/Accounts/Core/UserManagers.h"
#include "maintenance/Backups/Core/BackupWizards.h"
#include "shell/Toolbars/Core/ToolbarColours.h"

namespace orinthe {

inline constexpr const char* NameInUseText = "That screen name is already in use.";
inline constexpr const char* NameAvailableText = "That name is available for use.";
inline constexpr const char* SelectAnotherNameText = "Select another name and try again.";
inline constexpr const char* NameTakenSinceText =
    "Since you last checked the availability of this screen name, another user has reserved the "
    "name. You will need to select another screen name. Just click the Back button.";
inline constexpr const char* RegisterFailedText =
    "Orinthe was unable to register your screen name at this time. Please try again later. If "
    "the problem persists, please contact Tolvane Software Technical Support for "
    "assistance.\r\n\r\nExtended error info: %s";
inline constexpr const char* ExistingNameErrorText =
    "Error: The screen name you entered above was not found on the Community site. Please check "
    "your spelling and try again.";
inline constexpr const char* WrongAnswerText =
    "The answer you entered is incorrect. Please try again.";
inline constexpr const char* SecretQuestionFormat = "Question: %s";
inline constexpr const char* NoQuestionsText =
    "The Community server offers no secret question at this time, so a new screen name cannot "
    "be registered now. Please try again later.";
inline constexpr const char* AgreementMissingText =
    "The file which contains the Discussion Group Usage Agreement could not be found on your "
    "system.";
inline constexpr const char* AgreementFileName = "discussionagreement.html";
inline constexpr const char* SecretQuestionsPage = "secretquestions";
inline constexpr const char* ScreenNameRulesPage = "screennamerules";
inline constexpr int32_t MaxScreenNameLength = 30;

enum TRegistrationPage : int32_t {
    rpIntro,
    rpInfo,
    rpName,
    rpSummary,
    rpExistingName,
    rpQuestion,
    rpPageCount
};

// 0 created and mailed, or an existing name verified; 1 created, the mail failed; 2 failed.
enum TRegistrationOutcome : uint8_t { roDone = 0, roMailFailed = 1, roFailed = 2 };

enum class TNameCheck { ncNone, ncInUse, ncAvailable };

// What the wizard asks of its window besides the work of its pages.
class IRegistrationWizardHost : public IBackupWizardHost {
  public:
    // The usage agreement; true when the user agreed.
    virtual bool ShowUsageAgreement() = 0;
    // Closes the wizard with OK or Cancel.
    virtual void EndWizard(bool ok) = 0;
    // The page's texts changed (a result came back).
    virtual void Changed() = 0;
};

// The input of the pages, as the edits hold it.
struct TRegistrationInput {
    bool NewName = true;
    std::string FirstName;
    std::string LastName;
    std::string Email;
    std::string Answer;
    // Index into the questions; -1 for none.
    int32_t QuestionIndex = 0;
};

struct TRegistrationSummary {
    std::string ScreenName, FirstName, LastName, Email, Question, Answer;
};

// The tint of the "Check It" result: hue 240 (red) or 80 (green) on the 0 to 240 scale, with the
// luminance and saturation of RGB (192, 220, 192).
TRgb NameCheckTint(TNameCheck check);

class TRegistrationWizardSteps : public TWorkWizardSteps {
  public:
    TRegistrationWizardSteps(IRegistrationWizardHost& host, TQuestions questions);

    const TQuestions& Questions() const { return FQuestions; }
    TRegistrationInput& Input() { return FInput; }
    const TRegistrationInput& Input() const { return FInput; }

    const std::string& ScreenName() const { return FScreenName; }
    // An edit of the name: the last check no longer counts.
    void SetScreenName(const std::string& name);
    bool CanCheckName() const { return !FScreenName.empty() && !FChecking; }
    // "Check It".
    void CheckName();
    bool NameAvailable() const { return FNameCheck == TNameCheck::ncAvailable; }
    TNameCheck NameCheck() const { return FNameCheck; }
    std::string ResultText() const;
    std::string HintText() const;

    void SetExistingScreenName(const std::string& name);
    const std::string& ExistingScreenName() const { return FExistingScreenName; }
    bool ExistingErrorVisible() const { return FExistingError; }
    void SetSecretAnswer(const std::string& answer);
    bool AnswerErrorVisible() const { return FAnswerError; }
    // "Question: ..." of the account found; empty before one was found.
    const std::string& SecretQuestionText() const { return FSecretQuestion; }

    bool AgreementAccepted() const { return FAgreementAccepted; }
    // The Info page's note when no new name can be registered.
    bool NoQuestions() const { return FQuestions.empty(); }
    TRegistrationSummary Summary() const;
    static const char* PageTitle(int32_t page);
    static const char* PageInfo(int32_t page);

    // Whether Finish's work runs; the wizard does not close meanwhile.
    bool Finishing() const { return FFinishing; }
    bool Ended() const { return FEnded; }
    uint8_t Outcome() const { return FOutcome; }
    // The account created or found.
    const TCommunityUserInfo& Info() const { return *FInfo; }

    bool CanGoNext(int32_t page) override;
    int32_t GetNextPage(int32_t page, TWizardDirection direction) override;
    bool ValidatePage(int32_t page) override;
    void PageShown(int32_t page) override;
    void FinishClick() override;

  private:
    IRegistrationWizardHost& Host() { return static_cast<IRegistrationWizardHost&>(FHost); }
    void End(bool ok, uint8_t outcome);

    TQuestions FQuestions;
    TRegistrationInput FInput;
    std::string FScreenName;
    std::string FExistingScreenName;
    std::string FSecretAnswer;
    std::string FSecretQuestion;
    std::shared_ptr<TCommunityUserInfo> FInfo;
    TNameCheck FNameCheck = TNameCheck::ncNone;
    bool FChecking = false;
    bool FExistingError = false;
    bool FAnswerError = false;
    bool FAgreementAccepted = false;
    bool FFinishing = false;
    bool FEnded = false;
    uint8_t FOutcome = roFailed;
};

}  // namespace orinthe
