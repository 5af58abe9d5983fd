// The community log-in. LoginCommunityUser checks a registered screen name against the server
// (its account must be active and carry the number stored for it) before it becomes the current
// user; the guest passes after the server status check. Holding Ctrl as a log-in starts turns on
// the offline mode for the rest of the run: no server check, no header download, no welcome
// text. AutoLoginCommunity logs in the current desktop's "LastUser" again, or opens the log-in
// dialog.
//
// Errors go to the Internet error box (ShowInternetError) with the help page they name; the busy
// box is hidden on every path. Thread-safety: the flow's thread; blocks on the network.
#pragma once

#include <cstdint>
#include <string>

namespace orinthe {

class ICommunityHost;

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

bool OfflineMode();
// For a new run (tests).
void ResetOfflineMode();

// True when the user is now logged in (CurrentUser, which must exist).
bool LoginCommunityUser(int32_t userID, const std::string& screenName, ICommunityHost& host);
bool AutoLoginCommunity(ICommunityHost& host);

}  // namespace orinthe
