/*
 * Decides who may become the current community user and supplies the log-in dialog's list rules
 * and e-mail update steps. A log-in passes from local refusals through the connection, server and
 * account checks to host.SetUser, and a failed check returns before the user is set. The server's
 * offline state, reached through the host, skips all network checks. The e-mail update is split in
 * two, with FetchAccountForEmailUpdate filling the record that SendEmailUpdate later changes and
 * sends.
 */
#include "community/Accounts/Core/CommunityLogins.h"

#include "community/Tasks/Core/CommunityHosts.h"
#include "community/Accounts/Core/CommunityUsers.h"
#include "community/Accounts/Core/DGServerStatus.h"
#include "community/Accounts/Core/UserManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "maintenance/Connections/Core/GeneralConnections.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/MainWindow/Core/CurrentUsers.h"

namespace orinthe {

bool OfflineMode(const TDiscussionServerState* state) {
    return state && state->OfflineMode();
}

// -1 stands for no user and is refused without a message. The restriction applies to numbers above
// 0, so the guest, 0, still gets in.
bool LoginCommunityUser(int32_t userID, const std::string& screenName, ICommunityHost& host) {
    if (userID == -1) return false;
    if (userID > 0 && IsCommunityRestricted()) {
        UserPrompter().ShowMessage(TPromptKind::pkInformation, RestrictedText);
        return false;
    }
    TDiscussionServerState* state = host.ServerState();
    bool offline = OfflineMode(state);
    // Ctrl makes this log-in offline even without a state object; with one, later log-ins stay
    // offline too.
    if (host.IsCtrlDown()) {
        offline = true;
        if (state) state->SetOfflineMode();
    }
    std::string firstName, lastName;
    if (!offline) {
        if (!EnsureInternetConnection(LoginReason, false)) return false;
        // The exception is turned into an error box here, whereas FetchAccountForEmailUpdate lets
        // it through to its caller.
        try {
            CheckDiscussionServerStatus(state);
        } catch (const std::exception& e) {
            ShowInternetError(e.what());
            return false;
        }
        if (userID != 0) {
            TUserManager manager;
            TCommunityUserInfo info;
            {
                // The inner block ends the busy box before the account status is judged, so it
                // does not linger behind the boxes of the switch.
                TBusyBoxScope busy(host, CheckingUsernameText);
                if (!manager.GetUserInfo(screenName, info)) {
                    ShowInternetError(manager.GetLastError());
                    return false;
                }
            }
            switch (info.Status) {
                case 0:
                    ShowInternetError(PendingText, PendingHelpPage);
                    return false;
                case 1:
                    // The name alone is not enough: if 17 is stored here and the server reports 23
                    // for the same name, the log-in is refused.
                    if (info.ID != userID) {
                        ShowInternetError(InconsistencyText);
                        return false;
                    }
                    firstName = info.FirstName;
                    lastName = info.LastName;
                    break;
                case 2: {
                    std::string statusText;
                    // A second request asks for the server's explanation; if that fails, a general
                    // text takes its place.
                    ShowInternetError(std::string(DisabledText) +
                                      (manager.GetStatus(userID, statusText)
                                           ? DisabledStatusText + statusText
                                           : std::string(DisabledNoInfoText)));
                    return false;
                }
                default:
                    break;
            }
        }
    }
    // Both names are still empty for the guest and for an offline log-in, as only the account
    // check fills them.
    host.SetUser(userID, screenName, firstName, lastName);
    if (!offline) ShowNewWelcomeText(host);
    return true;
}

// Searches stored names only, not the "Guest" item that Fill adds. The first match in stored order
// wins.
std::optional<TCommunityUser> FindAutoLoginUser() {
    const TDesktop* desktop = CurrentDesktop();
    const std::string lastUser = desktop ? desktop->Options().LastUser : std::string();
    if (lastUser.empty()) return std::nullopt;
    const TCommunityUsers users(GetDataFolder(dfDiscussion));
    for (size_t k = 0; k < users.Count(); ++k)
        if (SameTextNoCase(users.GetUser(k).GetScreenName(), lastUser)) return users.GetUser(k);
    return std::nullopt;
}

// The dialog opens only when no stored name matches; a failed log-in of a match returns false
// without it.
bool AutoLoginCommunity(ICommunityHost& host) {
    if (const auto user = FindAutoLoginUser())
        return LoginCommunityUser(user->UserID, user->GetScreenName(), host);
    return host.ExecuteCommunityLoginDialog();
}

// TCommunityLoginList --------------------------------------------------------------------------

void TCommunityLoginList::Fill(bool allowGuest, const TCommunityUsers& users) {
    FItems.clear();
    if (allowGuest) FItems.push_back({GuestItemText, 0});
    for (size_t k = 0; k < users.Count(); ++k)
        FItems.push_back({users.GetUser(k).GetScreenName(), users.GetUser(k).UserID});
}

int32_t TCommunityLoginList::IndexOfUser(int32_t userID) const {
    for (size_t k = 0; k < FItems.size(); ++k)
        if (FItems[k].UserID == userID) return static_cast<int32_t>(k);
    return -1;
}

// For the items Guest, Oak, Elm, "elm" gives 2 and an unknown name gives 0.
int32_t TCommunityLoginList::PreselectIndex(const std::string& lastUser) const {
    if (FItems.empty()) return -1;
    for (size_t k = 0; k < FItems.size(); ++k)
        if (SameTextNoCase(FItems[k].Text, lastUser)) return static_cast<int32_t>(k);
    return 0;
}

// Throws for an index out of range. A currentUserID of 0 marks the guest, and -1 matches neither
// the guest nor a registered name.
std::string TCommunityLoginList::Caption(size_t index, int32_t currentUserID) const {
    const TLoginListItem& item = FItems.at(index);
    return item.UserID == currentUserID ? item.Text + LoggedInSuffix : item.Text;
}

// The sign is tested before the cast, since -1 as size_t would be a huge index.
bool TCommunityLoginList::CanUpdateEmail(int32_t selected) const {
    return selected >= 0 && static_cast<size_t>(selected) < FItems.size() &&
           FItems[static_cast<size_t>(selected)].UserID != 0;
}

std::string NewScreenNameMessage(uint8_t outcome) {
    return std::string(NewNameCreatedText) +
           (outcome == 0 ? ActivationSentText : ActivationNotSentText);
}

// The e-mail update --------------------------------------------------------------------------

bool FetchAccountForEmailUpdate(const std::string& screenName, TCommunityUserInfo& info,
                                ICommunityHost& host) {
    // The account's status is not examined, so a name still pending activation can have its
    // address changed.
    if (!EnsureInternetConnection(UpdateEmailReason, false)) return false;
    CheckDiscussionServerStatus(host.ServerState());
    TUserManager manager;
    TBusyBoxScope busy(host, GettingUserInfoText);
    if (manager.GetUserInfo(screenName, info)) return true;
    ShowInternetError(ValidateNameFailedText);
    return false;
}

bool SendEmailUpdate(TCommunityUserInfo& info, const std::string& newEmail, bool sendEmail,
                     ICommunityHost& host) {
    // The comparison ignores case, so changing only capitals counts as no change. With sendEmail
    // set, the update runs even for the same address, so that the mail can be sent again.
    if (SameTextNoCase(newEmail, info.Email) && !sendEmail) {
        UserPrompter().ShowMessage(TPromptKind::pkInformation, NoChangesText);
        return false;
    }
    // The caller's record keeps the new address even when the update fails.
    info.Email = newEmail;
    TUserManager manager;
    std::string message;
    bool updated = false;
    {
        TBusyBoxScope busy(host, UpdatingInfoText);
        updated = manager.UpdateEmail(info);
        if (updated) {
            message = InfoUpdatedText;
            // A mail that could not be sent changes only the text; the result stays true because
            // the address was updated.
            if (sendEmail)
                message += manager.ConfirmUser(info) ? ActivationSentText : ActivationNotSentText;
        }
    }
    // The error is read from the same manager that made the failed call. The message is shown
    // after the block has ended the busy box.
    if (!updated) message = FormatText(UpdateFailedText, manager.GetLastError());
    UserPrompter().ShowMessage(TPromptKind::pkInformation, message);
    return updated;
}

}  // namespace orinthe
