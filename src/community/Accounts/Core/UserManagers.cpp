/*
 * Builds requests to the account pages, sends them, and reads the replies as named values. GET
 * requests go through BuildRequestURL and Get, while CreateUser posts a form; both kinds of reply
 * end up in a TReply. Most operations return false on a refusal and leave the reason in
 * FLastError. A success does not clear that text, so it is meaningful only right after a call that
 * returned false.
 */
#include "community/Accounts/Core/UserManagers.h"

#include "community/Discussion/Core/DiscussionFiles.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "maintenance/Downloads/Core/HTTPForms.h"
#include "maintenance/Downloads/Core/HTTPUtils.h"

namespace orinthe {

namespace {

// Indexed by TUserParam, so both lists must keep the same order.
const char* const ParamNames[] = {"action",   "screenname", "id",     "email", "firstname",
                                  "lastname", "questionID", "answer", "status"};
// Indexed by TUserAction in the same way: uaConfirm is 2 and gives "confirm".
const char* const ActionNames[] = {"info", "questions", "confirm", "update", "status"};

// The reply's lines read by name.
class TReply {
  public:
    explicit TReply(std::vector<std::string> lines) : FLines(std::move(lines)) {}

    // An absent name and an empty value look the same to the caller: both give an empty string.
    std::string Value(std::string_view name) const { return LineValue(FLines, name).value_or(""); }
    bool Success() const { return Value("errcode") == "0"; }
    int32_t Number(std::string_view name) const {
        const auto value = ParseInt32(Value(name));
        if (!value)
            throw EUserReplyError("The community server sent a malformed \"" + std::string(name) +
                                  "\" value.");
        return *value;
    }

  private:
    std::vector<std::string> FLines;
};

// Callers that pass no status learn of an HTTP failure only through TReply::Success, which is
// false when the reply has no "errcode".
TReply Get(const std::string& url, THTTPDownloadResult* status = nullptr) {
    std::vector<std::string> lines;
    THTTPDownloadResult result;
    HTTPGetStrings(url, lines, result);
    if (status) *status = result;
    return TReply(std::move(lines));
}

// The server's explanation of a failed reply.
std::string FailureText(const TReply& reply) {
    std::string text = reply.Value("errmsg");
    return text.empty() ? std::string(NoReasonText) : text;
}

void Wipe(std::string& text) {
    // Writing through a volatile pointer keeps the compiler from dropping the stores as useless
    // just before the memory is freed. It has to happen before clear(), which sets the length to 0
    // and would leave the loop nothing to overwrite.
    for (char& c : text) *const_cast<volatile char*>(&c) = 0;
    text.clear();
}

}  // namespace

void TCommunityUserInfo::Clear() {
    Wipe(Email);
    Wipe(Answer);
}

std::string TUserManager::BuildRequestURL(TUserAction action, const std::vector<TUserParam>& names,
                                          const std::vector<std::string>& values) {
    // The loop below runs over names and indexes values with the same k, so a shorter values list
    // would be read past its end.
    if (names.size() != values.size())
        throw EInternalException("UserManagers: parameter names and values differ in number");
    std::string query = std::string("?action=") + ActionNames[action];
    // For uaStatus with upID and "42" the query becomes "?action=status&id=42". Only the values
    // are encoded; the names come from the fixed tables.
    for (size_t k = 0; k < names.size(); ++k)
        query += std::string("&") + ParamNames[names[k]] + "=" + FormURLEncode(values[k]);
    return ProductPageURL("dgusers", query);
}

// Use info only when this returns true. The fields are assigned one by one, so a malformed number
// further down raises with the earlier fields already overwritten.
bool TUserManager::GetUserInfo(const std::string& screenName, TCommunityUserInfo& info) {
    THTTPDownloadResult result;
    const TReply reply = Get(BuildRequestURL(uaInfo, {upScreenName}, {screenName}), &result);
    // An error page says nothing about the name: it is neither free nor taken.
    if (!result.Success) {
        // A status such as 404 is named in the message. With 0 or 200 there is no error status to
        // report, so the answer is described as incomplete.
        if (result.StatusCode != 0 && result.StatusCode != 200)
            throw EUserReplyError(FormatText(LookUpErrorFormat, std::to_string(result.StatusCode)));
        throw EUserReplyError(LookUpCutText);
    }
    if (!reply.Success()) {
        FLastError = FailureText(reply);
        return false;
    }
    info.ID = reply.Number("id");
    info.ScreenName = reply.Value("screenname");
    info.FirstName = reply.Value("firstname");
    info.LastName = reply.Value("lastname");
    info.Email = reply.Value("email");
    info.QuestionID = reply.Number("questionID");
    info.Answer = reply.Value("answer");
    const int32_t status = reply.Number("status");
    // Checked before the cast, because 256 would otherwise wrap to 0 in the uint8_t.
    if (status < 0 || status > 255)
        throw EUserReplyError("The community server sent a malformed \"status\" value.");
    info.Status = static_cast<uint8_t>(status);
    return true;
}

TQuestions TUserManager::GetQuestions() {
    TQuestions questions;
    const TReply reply = Get(BuildRequestURL(uaQuestions, {}, {}));
    if (!reply.Success()) throw EInternalException(reply.Value("errmsg"));
    int32_t count = 0;
    try {
        // An unreadable count is treated as no questions rather than as an error; the registration
        // wizard then lets no new name past its Info page.
        count = reply.Number("count");
    } catch (const EUserReplyError&) {
        count = 0;
    }
    // Each question needs a line of its own; a count beyond any reply is refused.
    if (count < 0 || count > 100000) count = 0;
    // The server numbers its texts from 1, and that number is kept as the question's Number. A
    // missing text yields an empty one, so the later questions keep their numbers.
    for (int32_t i = 1; i <= count; ++i)
        questions.push_back({i, reply.Value("QuestionText" + std::to_string(i))});
    return questions;
}

bool TUserManager::CreateUser(TCommunityUserInfo& info) {
    THTTPForm form;
    form.SetURL(ProductPageURL("dgcreateuser"));
    form.SetFollowRedirects(false);
    // Names and values are paired by position, so both lists must change together.
    form.SetFields({"screenname", "firstname", "lastname", "email", "questionID", "answer"},
                   {info.ScreenName, info.FirstName, info.LastName, info.Email,
                    std::to_string(info.QuestionID), info.Answer});
    form.Post(CreateAccountReason);
    const TReply reply(form.Reply());
    if (!reply.Success()) {
        FLastError = FailureText(reply);
        return false;
    }
    // Handed back through info for the ConfirmUser call that follows.
    info.ID = reply.Number("id");
    return true;
}

// Needs a record whose ID is already set, by CreateUser or GetUserInfo; a fresh record would send
// id 0.
bool TUserManager::ConfirmUser(const TCommunityUserInfo& info) {
    const TReply reply = Get(BuildRequestURL(
        uaConfirm, {upID, upScreenName, upFirstName, upLastName, upEmail},
        {std::to_string(info.ID), info.ScreenName, info.FirstName, info.LastName, info.Email}));
    if (reply.Success()) return true;
    FLastError = FailureText(reply);
    return false;
}

// Only ID and Email of the record are sent, so the other fields may be left empty.
bool TUserManager::UpdateEmail(const TCommunityUserInfo& info) {
    const TReply reply =
        Get(BuildRequestURL(uaUpdate, {upID, upEmail}, {std::to_string(info.ID), info.Email}));
    if (reply.Success()) return true;
    FLastError = FailureText(reply);
    return false;
}

// On failure statusText keeps its old content and, unlike in the methods above, FLastError is not
// set. "status" is read as text here, whereas GetUserInfo reads it as a number.
bool TUserManager::GetStatus(int32_t userID, std::string& statusText) {
    const TReply reply = Get(BuildRequestURL(uaStatus, {upID}, {std::to_string(userID)}));
    if (!reply.Success()) return false;
    statusText = reply.Value("status");
    return true;
}

}  // namespace orinthe
