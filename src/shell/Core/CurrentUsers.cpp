/*
 * Keeps the logged-in user behind one file-local pointer, null until created; SetUser stores both
 * fields before it fires OnChange, so that listeners already read the new user.
 */
#include "shell/Core/CurrentUsers.h"

#include <memory>

namespace orinthe {

namespace {
std::unique_ptr<TCurrentUser> gCurrentUser;
}

void TCurrentUser::SetUser(int32_t userID, const std::string& screenName) {
    if (userID == FUserID && screenName == FScreenName) return;
    FUserID = userID;
    FScreenName = screenName;
    OnChange.Fire(this);
}

TCurrentUser* CurrentUser() {
    return gCurrentUser.get();
}

void CreateCurrentUser() {
    if (!gCurrentUser) gCurrentUser = std::make_unique<TCurrentUser>();
}

void FreeCurrentUser() {
    gCurrentUser.reset();
}

}  // namespace orinthe
