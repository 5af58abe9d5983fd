/*
 * Switches the user and tells the listeners through OnChange. A new screen name is put into the
 * current desktop's settings before the last event, and a failed save is only logged, so the
 * log-in still completes.
 */
#include "shell/MainWindow/Core/CurrentUsers.h"

#include "foundation/Containers/Registrations.h"
#include "foundation/Logs/AppLogs.h"
#include "shell/Desktops/Core/Desktops.h"

namespace orinthe {

void TCurrentUser::SetUser(int32_t userID, const std::string& screenName,
                           const std::string& firstName, const std::string& lastName) {
    // Logging user 5 off fires twice with -1: first with the old names still readable, then with
    // them cleared.
    if (FUserID != -1) {
        FUserID = -1;
        OnChange.Fire(this);
    }
    FUserID = userID;
    if (userID == -1) {
        FScreenName.clear();
        FFirstName.clear();
        FLastName.clear();
    } else {
        FScreenName = screenName;
        FFirstName = firstName;
        FLastName = lastName;
        if (TDesktop* desktop = CurrentDesktop()) {
            desktop->Options().LastUser = screenName;
            try {
                desktop->SaveSettings();
            } catch (const std::exception& e) {
                AddAppLog(std::string("The desktop settings could not be saved: ") + e.what());
            }
        }
    }
    OnChange.Fire(this);
}

TCurrentUser* CurrentUser() {
    return TRegistered<TCurrentUser>::Current();
}

}  // namespace orinthe
