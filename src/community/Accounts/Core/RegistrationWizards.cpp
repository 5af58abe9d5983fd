/*
 * Decides which page follows which, when a page may be left, and what Finish does. Input arrives
 * through the setters and Input(), and CanGoNext, ValidatePage and GetNextPage judge it as the
 * user moves. Server requests are handed to the host as work on copies, and their callbacks update
 * the members and call Changed. FInfo ends up pointing at the record that was looked up or
 * created. FFinishing and FEnded keep Finish from running twice.
 */
#include "community/Accounts/Core/RegistrationWizards.h"

#include <utility>

#include "community/Accounts/Core/CommunityLogins.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {

namespace {

struct TPageTexts {
    const char* Title;
    const char* Info;
};

// Indexed by TRegistrationPage, so the rows must stay in the enum's order: rpSummary is 3 and
// picks "Summary". A page added to the enum without a row here would get null texts.
constexpr TPageTexts PageTexts[rpPageCount] = {
    {"New User Registration", "Register yourself with the Orinthe Community"},
    {"New Screen Name", "Provide required information for new screen name"},
    {"Screen Name", "Select a screen name"},
    {"Summary", "Verify correct information"},
    {"Existing Screen Name", "Activate your existing screen name on this computer"},
    {"Secret Question", "Answer secret question to proceed"},
};

// Text made only of blanks counts as not filled in.
bool Filled(const std::string& text) {
    return !Trimmed(text).empty();
}

// What a look-up of a screen name found.
struct TLookUp {
    bool Found = false;
    TCommunityUserInfo Info;
};

// What the Finish of a new name did.
struct TCreation {
    // Taken and Created both false, with no error message from the work, means the server refused
    // the account; Error then holds its reason.
    bool Taken = false;
    bool Created = false;
    bool Mailed = false;
    std::string Error;
    // Held by shared pointer because the record cannot be copied: the work fills it, and on
    // success FInfo takes it over.
    std::shared_ptr<TCommunityUserInfo> Info = std::make_shared<TCommunityUserInfo>();
};

constexpr const char* CheckingNameText = "Checking screen name...";

// Looks the name up into result, off the GUI thread.
std::function<std::string()> LookUpWork(const std::string& name,
                                        const std::shared_ptr<TLookUp>& result) {
    // The lambda owns a copy of the name and a share of the result, so it touches no member of the
    // wizard. The empty string it returns means success to the callbacks, which treat any other
    // text as an error to show.
    return CatchWorkErrors([name, result] {
        TUserManager manager;
        result->Found = manager.GetUserInfo(name, result->Info);
        return std::string();
    });
}

}  // namespace

TRgb NameCheckTint(TNameCheck check) {
    const THls base = RgbToHls({192, 220, 192});
    // Only the hue depends on the check. Any value other than ncInUse, ncNone included, gets hue
    // 80.
    return HlsToRgb({check == TNameCheck::ncInUse ? 240 : 80, base.L, base.S});
}

TRegistrationWizardSteps::TRegistrationWizardSteps(IRegistrationWizardHost& host,
                                                   TQuestions questions)
    : TWorkWizardSteps(rpPageCount, host),
      FQuestions(std::move(questions)),
      FInfo(std::make_shared<TCommunityUserInfo>()) {
    // Tests the member, because the parameter has already been moved from. The index -1 keeps
    // CanGoNext from leaving rpInfo when there are no questions.
    FInput.QuestionIndex = FQuestions.empty() ? -1 : 0;
}

// The name is cut to 30 bytes, so a 34-byte input loses its last 4. Dropping the check result
// keeps an "available" verdict from carrying over to a different name.
void TRegistrationWizardSteps::SetScreenName(const std::string& name) {
    FScreenName = name.substr(0, MaxScreenNameLength);
    FNameCheck = TNameCheck::ncNone;
}

void TRegistrationWizardSteps::CheckName() {
    if (!CanCheckName()) return;
    // Blocks a second look-up, through CanCheckName, until the callback has run.
    FChecking = true;
    const std::string name = FScreenName;
    auto result = std::make_shared<TLookUp>();
    FHost.StartLookUp(CheckingNameText, LookUpWork(name, result),
                      [this, name, result](const std::string& message) {
                          // Cleared on every path, including an error or an outdated result;
                          // otherwise the name could never be checked again.
                          FChecking = false;
                          if (!message.empty()) {
                              FHost.ShowMessage(message);
                          } else if (name == FScreenName) {
                              // An error page raises: only the server's "no such name" is free.
                              FNameCheck =
                                  result->Found ? TNameCheck::ncInUse : TNameCheck::ncAvailable;
                          }
                          Host().Changed();
                      });
}

std::string TRegistrationWizardSteps::ResultText() const {
    switch (FNameCheck) {
        case TNameCheck::ncInUse:
            return NameInUseText;
        case TNameCheck::ncAvailable:
            return NameAvailableText;
        default:
            return "";
    }
}

std::string TRegistrationWizardSteps::HintText() const {
    return FNameCheck == TNameCheck::ncInUse ? SelectAnotherNameText : "";
}

void TRegistrationWizardSteps::SetExistingScreenName(const std::string& name) {
    FExistingScreenName = name;
    FExistingError = false;
}

void TRegistrationWizardSteps::SetSecretAnswer(const std::string& answer) {
    FSecretAnswer = answer;
    FAnswerError = false;
}

TRegistrationSummary TRegistrationWizardSteps::Summary() const {
    // The initialisers follow the member order of TRegistrationSummary. The empty string stands in
    // the place of Question until the index has been checked.
    TRegistrationSummary summary{FScreenName, FInput.FirstName, FInput.LastName, FInput.Email,
                                 "",          FInput.Answer};
    // An index of -1 or one past the end leaves Question empty instead of reading outside the
    // list.
    if (FInput.QuestionIndex >= 0 && static_cast<size_t>(FInput.QuestionIndex) < FQuestions.size())
        summary.Question = FQuestions[static_cast<size_t>(FInput.QuestionIndex)].Text;
    return summary;
}

const char* TRegistrationWizardSteps::PageTitle(int32_t page) {
    return page >= 0 && page < rpPageCount ? PageTexts[page].Title : "";
}

const char* TRegistrationWizardSteps::PageInfo(int32_t page) {
    return page >= 0 && page < rpPageCount ? PageTexts[page].Info : "";
}

// Says whether Next or Finish is open, from the current input alone. rpName needs a check that
// found the present name free, and since each edit resets that check, an untested name cannot
// pass. rpExistingName needs only some text here; its look-up happens in ValidatePage.
bool TRegistrationWizardSteps::CanGoNext(int32_t page) {
    switch (page) {
        case rpInfo:
            return !NoQuestions() && FInput.QuestionIndex >= 0 && Filled(FInput.FirstName) &&
                   Filled(FInput.LastName) && Filled(FInput.Email) && Filled(FInput.Answer);
        case rpName:
            return NameAvailable();
        case rpExistingName:
            return !FExistingScreenName.empty();
        case rpSummary:
        case rpQuestion:
            return !FFinishing;
        default:
            return true;
    }
}

// The two roads share one page enum. A new name goes 0, 1, 2, 3 and ends; an existing name goes 0,
// 4, 5 and ends. The exceptions below make the jumps between them, and other moves are left to
// TWizardNavigator.
int32_t TRegistrationWizardSteps::GetNextPage(int32_t page, TWizardDirection direction) {
    const bool forward = direction == TWizardDirection::wdForward;
    if (page == rpIntro)
        return forward ? (FInput.NewName ? rpInfo : rpExistingName) : kWizardNoPage;
    if ((page == rpSummary || page == rpQuestion) && forward) return kWizardPastLast;
    // rpSummary precedes this page in the enum but belongs to the other road, so Back has to jump
    // to the intro.
    if (page == rpExistingName && !forward) return rpIntro;
    return TWizardNavigator::GetNextPage(page, direction);
}

bool TRegistrationWizardSteps::ValidatePage(int32_t page) {
    // Trimmed whatever the page, so the validity check, the summary and the new account all use
    // the same address.
    FInput.Email = Trimmed(FInput.Email);
    if (page == rpInfo && !IsValidEmailAddress(FInput.Email)) {
        FHost.ShowMessage(InvalidEmailText);
        return false;
    }
    if (page == rpIntro && FInput.NewName) {
        // Acceptance is remembered, so going back to the intro does not ask again; a refusal is
        // asked again on the next try.
        if (!FAgreementAccepted) FAgreementAccepted = Host().ShowUsageAgreement();
        return FAgreementAccepted;
    }
    // The existing name is validated in two passes. The first starts the look-up and returns
    // false, which holds the page. When the callback has found the account it calls WorkDone, and
    // a later call gets through by TakePageWorkDone.
    if (page != rpExistingName || TakePageWorkDone()) return true;
    const std::string name = FExistingScreenName;
    auto result = std::make_shared<TLookUp>();
    FHost.StartLookUp(CheckingNameText, LookUpWork(name, result),
                      [this, name, result](const std::string& message) {
                          if (!message.empty()) {
                              FHost.ShowMessage(message);
                          } else if (name != FExistingScreenName) {
                              // The name changed while it was looked up.
                          } else if (!result->Found) {
                              FExistingError = true;
                          } else {
                              // This shared pointer points at the Info inside the look-up result
                              // but shares ownership of the whole TLookUp, which keeps the record
                              // alive without copying it.
                              FInfo = std::shared_ptr<TCommunityUserInfo>(result, &result->Info);
                              WorkDone("");
                          }
                          Host().Changed();
                      });
    return false;
}

void TRegistrationWizardSteps::PageShown(int32_t page) {
    if (page != rpQuestion) return;
    // The account stores the question's Number, not its position in the list, so the text is found
    // by comparing numbers.
    for (const TQuestion& question : FQuestions)
        if (question.Number == FInfo->QuestionID)
            FSecretQuestion = FormatText(SecretQuestionFormat, question.Text);
}

void TRegistrationWizardSteps::End(bool ok, uint8_t outcome) {
    // The outcome and FEnded are set before EndWizard, so the host already finds them valid when
    // it is called.
    FOutcome = outcome;
    FEnded = true;
    Host().EndWizard(ok);
}

// For an existing name the answer is compared here with the record from the look-up, without
// another request; a wrong one only shows the error and leaves the wizard open. For a new name the
// input is copied into a fresh record and the server work is started, and its callback decides how
// the wizard ends.
void TRegistrationWizardSteps::FinishClick() {
    if (FFinishing || FEnded) return;
    if (!FInput.NewName) {
        // Blanks around the answer are not part of it, on either side.
        if (!SameTextNoCase(Trimmed(FSecretAnswer), Trimmed(FInfo->Answer))) {
            FAnswerError = true;
            Host().Changed();
            return;
        }
        End(true, roDone);
        return;
    }
    auto creation = std::make_shared<TCreation>();
    TCommunityUserInfo& info = *creation->Info;
    info.ScreenName = FScreenName;
    info.FirstName = FInput.FirstName;
    info.LastName = FInput.LastName;
    info.Email = FInput.Email;
    info.Status = 0;
    // Turns the list index into the server's number: index 0 gives Number 1 for a list from
    // GetQuestions. at() would throw for -1, which CanGoNext rules out on rpInfo.
    info.QuestionID = FQuestions.at(static_cast<size_t>(FInput.QuestionIndex)).Number;
    info.Answer = Trimmed(FInput.Answer);
    FFinishing = true;
    FHost.StartWork("Creating your screen name...", CatchWorkErrors([creation] {
                        TUserManager manager;
                        TCommunityUserInfo found;
                        // Looked up once more, since someone may have taken the name after "Check
                        // It". A taken name skips the creation.
                        creation->Taken = manager.GetUserInfo(creation->Info->ScreenName, found);
                        if (creation->Taken) return std::string();
                        // CreateUser must come first, because it writes the new ID into the record
                        // and ConfirmUser sends that ID.
                        creation->Created = manager.CreateUser(*creation->Info);
                        if (creation->Created)
                            creation->Mailed = manager.ConfirmUser(*creation->Info);
                        else
                            creation->Error = manager.GetLastError();
                        return std::string();
                    }),
                    [this, creation](const std::string& message) {
                        // Cleared before the result is examined, so after an error message or a
                        // taken name the user can go back or press Finish again.
                        FFinishing = false;
                        Host().Changed();
                        if (!message.empty()) {
                            FHost.ShowMessage(message);
                        } else if (creation->Taken) {
                            FHost.ShowMessage(NameTakenSinceText);
                        } else if (!creation->Created) {
                            FHost.ShowMessage(FormatText(RegisterFailedText, creation->Error));
                            End(false, roFailed);
                        } else {
                            FInfo = creation->Info;
                            // A failed mail still closes the wizard with OK, because the account
                            // exists by then; only the outcome tells the two cases apart.
                            End(true, creation->Mailed ? roDone : roMailFailed);
                        }
                    });
}

}  // namespace orinthe
