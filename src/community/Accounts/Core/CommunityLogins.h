// The community log-in. LoginCommunityUser checks a registered screen name against the server
// (its account must be active and carry the number stored for it) before it becomes the current
// user; the guest passes after the server status check. Holding Ctrl as a log-in starts turns on
// the offline mode for the rest of the run: no server check, no header download, no welcome
// text. AutoLoginCommunity logs in the current desktop's "LastUser" again (FindAutoLoginUser), or
// opens the log-in dialog.
//
// The log-in dialog's rules live here too: its list (the guest, then the known screen names),
// the preselected item, the buttons' states, the texts after a registration, and the two steps
// of an e-mail update, which run as tasks on either side of the "Update Screen Name" dialog.
//
// Errors go to the Internet error box (ShowInternetError) with the help page they name; the busy
// box is hidden on every path. Thread-safety: the flows run on the flow's thread and block on the
// network; the list is used on one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "community/Accounts/Core/CommunityUsers.h"

namespace orinthe {

class TDiscussionServerState;

class ICommunityHost;
struct TCommunityUserInfo;

inline constexpr const char* LoginReason = "Orinthe is ready to log you into the community.";
inline constexpr const char* CheckingUsernameText = "Checking username...";
inline constexpr const char* RestrictedText =
    "This feature has been disabled by your System Administrator. You may only log in with the "
    "Guest account.";
inline constexpr const char* PendingText =
    "Your screen name is still pending activation. You should have received an email containing "
    "instructions on how to activate your screen name. If you did not receive this email, click "
    "on the link below.";
inline constexpr const char* PendingHelpPage = "reconfirm";
inline constexpr const char* InconsistencyText =
    "There was an inconsistency between the screen name data found on your system, vs. the "
    "Orinthe servers. Please click the link below for more information.";
inline constexpr const char* DisabledText =
    "Your account has been marked as Disabled on the Discussion Server. ";
inline constexpr const char* DisabledStatusText =
    "The following message was returned by the server:\r\n\r\n";
inline constexpr const char* DisabledNoInfoText =
    "There is no other information available at this time. If you have further questions, "
    "please see the link below.";

// The state's offline mode; false without a state.
bool OfflineMode(const TDiscussionServerState* state);

inline constexpr const char* GuestItemText = "Guest";
inline constexpr const char* LoggedInSuffix = "  (logged in)";
inline constexpr const char* LogOffQuestion =
    "Are you sure you want to log off? If you select \"Yes,\" all open discussion group windows "
    "will be closed, as will any messages you are currently composing.";
inline constexpr const char* CreatingRestrictedText =
    "Your System Administrator has disable creating new screen names.";
inline constexpr const char* NewUserReason = "Orinthe is ready to create a new user.";
inline constexpr const char* NewNameCreatedText =
    "Your new screen name has been created, and is pending activation.";
inline constexpr const char* ActivationSentText =
    " An email has been sent to your email address with instructions on how to active your "
    "screen name.";
inline constexpr const char* ActivationNotSentText =
    " However, the Orinthe servers were unable to send you an email with activation "
    "instructions. Please contact technical support for assistance with activating your screen "
    "name.";
inline constexpr const char* UpdateEmailReason = "Orinthe is ready to update your email address.";
inline constexpr const char* GettingUserInfoText = "Getting user information...";
inline constexpr const char* UpdatingInfoText = "Updating info...";
inline constexpr const char* ValidateNameFailedText =
    "Orinthe was unable to validate your screen name with the Discussion Groups server. This may "
    "be caused by the server being temporarily offline, in which case you should try again "
    "later. If the problem persists, please contact technical support.";
inline constexpr const char* NoChangesText = "There were no changes made.";
inline constexpr const char* InfoUpdatedText = "Your user information has been updated.";
inline constexpr const char* UpdateFailedText =
    "Orinthe was unable to update the user information at this time. Please try again "
    "later.\r\n\r\nExtended error info: %s";
inline constexpr const char* InvalidEmailText =
    "The email address you entered does not conform to standard email address conventions.";
inline constexpr const char* WhyScreenNamesPage = "whyscreennames";

// True when the user is now logged in (CurrentUser, which must exist). The user is set through
// host.SetUser.
bool LoginCommunityUser(int32_t userID, const std::string& screenName, ICommunityHost& host);
// The known screen name equal to the current desktop's "LastUser" without regard to case.
std::optional<TCommunityUser> FindAutoLoginUser();
bool AutoLoginCommunity(ICommunityHost& host);

struct TLoginListItem {
    std::string Text;
    // 0 for the guest.
    int32_t UserID = 0;
};

// The items of the log-in dialog's list.
class TCommunityLoginList {
  public:
    // "Guest" first when allowed, then every known user in file order.
    void Fill(bool allowGuest, const TCommunityUsers& users);
    const std::vector<TLoginListItem>& Items() const { return FItems; }
    // The item with that account; -1 when none.
    int32_t IndexOfUser(int32_t userID) const;
    // The item whose text equals lastUser without regard to case, else the first; -1 when empty.
    int32_t PreselectIndex(const std::string& lastUser) const;
    // The text drawn for the item: "  (logged in)" follows the current user's.
    std::string Caption(size_t index, int32_t currentUserID) const;
    // "Update Email Info..." needs a selected registered name.
    bool CanUpdateEmail(int32_t selected) const;

  private:
    std::vector<TLoginListItem> FItems;
};

// "Log Off" while somebody or the guest is logged in.
inline bool CanLogOff(int32_t currentUserID) {
    return currentUserID >= 0;
}
// The message after the wizard registered a new name (outcome 0: the activation mail went out).
std::string NewScreenNameMessage(uint8_t outcome);

// The e-mail update before its dialog: the connection, the server status (its exception
// propagates), the account of the screen name. False after the error box.
bool FetchAccountForEmailUpdate(const std::string& screenName, TCommunityUserInfo& info,
                                ICommunityHost& host);
// The e-mail update after its dialog ended with OK: "no changes", or the update (and the
// activation mail when sendEmail) and its message. True when the server changed the address.
bool SendEmailUpdate(TCommunityUserInfo& info, const std::string& newEmail, bool sendEmail,
                     ICommunityHost& host);

}  // namespace orinthe
