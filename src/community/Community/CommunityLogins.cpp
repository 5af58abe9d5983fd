/*
 * Decides whether a screen name may become the current user. LoginCommunityUser refuses on local
 * grounds first, then, unless offline, on the connection, the server status and the account
 * record. CurrentUser is set after all of these, so a refused log-in leaves the previous user in
 * place. AutoLoginCommunity gets the user number from the local discussion folder and goes through
 * the same checks.
 */
#include "community/Community/CommunityLogins.h"

#include <atomic>

#include "community/Community/CommunityHosts.h"
#include "community/Community/CommunityUsers.h"
#include "community/Community/DGServerStatus.h"
#include "community/Community/UserManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "maintenance/Downloads/GeneralConnections.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/MainWindow/Core/CurrentUsers.h"

namespace orinthe {

namespace {
// Atomic, so another thread may call OfflineMode while a log-in sets the flag.
std::atomic<bool> gOfflineMode{false};
}

bool OfflineMode() {
    return gOfflineMode;
}
void ResetOfflineMode() {
    gOfflineMode = false;
}

bool LoginCommunityUser(int32_t userID, const std::string& screenName, ICommunityHost& host) {
    if (userID == -1) return false;
    // User 0, the guest, is not above 0 and so goes on even on a restricted system.
    if (userID > 0 && IsCommunityRestricted()) {
        UserPrompter().ShowMessage(TPromptKind::pkInformation, RestrictedText);
        return false;
    }
    // Comes after the two refusals above, so a restricted log-in with Ctrl held leaves the flag as
    // it was.
    if (host.IsCtrlDown()) gOfflineMode = true;
    // Both names stay empty for the guest and for an offline log-in, and SetUser gets them that
    // way.
    std::string firstName, lastName;
    if (!gOfflineMode) {
        if (!EnsureInternetConnection(LoginReason, false)) return false;
        try {
            CheckDiscussionServerStatus();
        } catch (const std::exception& e) {
            ShowInternetError(e.what());
            return false;
        }
        if (userID != 0) {
            TUserManager manager;
            TCommunityUserInfo info;
            {
                // The inner block ends the busy scope before the switch, so the box is gone when a
                // status message appears.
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
                    // The name alone is not enough: with 12 stored here and 15 on the server for
                    // the same name, the log-in is refused.
                    if (info.ID != userID) {
                        ShowInternetError(InconsistencyText);
                        return false;
                    }
                    firstName = info.FirstName;
                    lastName = info.LastName;
                    break;
                case 2: {
                    std::string statusText;
                    // The condition runs GetStatus first, so statusText is filled before the
                    // chosen branch reads it.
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
    CurrentUser()->SetUser(userID, screenName, firstName, lastName);
    if (!gOfflineMode) ShowNewWelcomeText(host);
    return true;
}

bool AutoLoginCommunity(ICommunityHost& host) {
    const TDesktop* desktop = CurrentDesktop();
    const std::string lastUser = desktop ? desktop->Options().LastUser : std::string();
    if (!lastUser.empty()) {
        const TCommunityUsers users(GetDataFolder(dfDiscussion));
        for (size_t k = 0; k < users.Count(); ++k) {
            const TCommunityUser& user = users.GetUser(k);
            const std::string name = user.GetScreenName();
            // The first match decides: if its log-in fails, false goes back to the caller and the
            // dialog does not open.
            if (SameTextNoCase(name, lastUser)) return LoginCommunityUser(user.UserID, name, host);
        }
    }
    // Reached without a desktop, with an empty LastUser, or when no stored user has that name.
    return host.ExecuteCommunityLoginDialog();
}

}  // namespace orinthe
