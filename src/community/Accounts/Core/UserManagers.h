// TUserManager: the client of the community server's account pages. GETs of "dgusers" with an
// action and its parameters in the query look up a screen name, list the secret questions, ask
// for the activation mail, change the e-mail address and read a disabled account's status text;
// a form POST to "dgcreateuser" creates an account. Replies are name=value lines; "errcode" 0
// is success and "errmsg" explains a failure (NoReasonText when it gives none). An HTTP error
// page holds no "errcode" and fails; for the look-up of a name it raises EUserReplyError, since
// it tells neither that the name is free nor that it is taken.
//
// The account record's e-mail and secret answer live in the record for one operation and are
// cleared with it; no query, body or reply of these pages is ever logged. Numbers in replies
// are read strictly: a malformed one raises EUserReplyError.
//
// Thread-safety: every request blocks; one object serves one operation on one thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace orinthe {

inline constexpr const char* CreateAccountReason =
    "Orinthe is ready to create your community account.";

inline constexpr const char* NoReasonText = "The community server gave no reason.";
inline constexpr const char* LookUpErrorFormat =
    "The screen name could not be checked. The community server answered with an error "
    "(status %s).";
inline constexpr const char* LookUpCutText =
    "The screen name could not be checked. The community server's answer was incomplete.";

class EUserReplyError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct TCommunityUserInfo {
    int32_t ID = 0;
    int32_t QuestionID = 0;
    std::string Email;
    std::string ScreenName;
    std::string FirstName;
    std::string Answer;
    std::string LastName;
    uint8_t Status = 0;

    TCommunityUserInfo() = default;
    TCommunityUserInfo(const TCommunityUserInfo&) = delete;
    TCommunityUserInfo& operator=(const TCommunityUserInfo&) = delete;
    ~TCommunityUserInfo() { Clear(); }
    // Overwrites the e-mail and the answer before they are freed.
    void Clear();
};

struct TQuestion {
    int32_t Number = 0;
    std::string Text;
};
using TQuestions = std::vector<TQuestion>;

// Indexes into the parameter names "action", "screenname", "id", "email", "firstname",
// "lastname", "questionID", "answer", "status".
enum TUserParam : int {
    upAction,
    upScreenName,
    upID,
    upEmail,
    upFirstName,
    upLastName,
    upQuestionID,
    upAnswer,
    upStatus
};
enum TUserAction : int { uaInfo, uaQuestions, uaConfirm, uaUpdate, uaStatus };

class TUserManager {
  public:
    const std::string& GetLastError() const { return FLastError; }

    // ProductPageURL("dgusers") + "?action=<name>" + "&<param>=<value>" per pair, values
    // form-encoded. Names and values must have the same length (an internal error otherwise).
    static std::string BuildRequestURL(TUserAction action, const std::vector<TUserParam>& names,
                                       const std::vector<std::string>& values);

    // False when the server knows no such name; raises EUserReplyError for an error page.
    bool GetUserInfo(const std::string& screenName, TCommunityUserInfo& info);
    // Raises EInternalException with the server's message on failure.
    TQuestions GetQuestions();
    bool CreateUser(TCommunityUserInfo& info);
    bool ConfirmUser(const TCommunityUserInfo& info);
    bool UpdateEmail(const TCommunityUserInfo& info);
    bool GetStatus(int32_t userID, std::string& statusText);

  private:
    std::string FLastError;
};

}  // namespace orinthe
