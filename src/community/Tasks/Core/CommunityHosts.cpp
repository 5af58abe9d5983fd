/*
 * Holds ICommunityHost's one default body: SetUser hands the account to CurrentUser(), which must
 * not be null here.
 */
#include "community/Tasks/Core/CommunityHosts.h"

#include "shell/MainWindow/Core/CurrentUsers.h"

namespace orinthe {

void ICommunityHost::SetUser(int32_t userID, const std::string& screenName,
                             const std::string& firstName, const std::string& lastName) {
    CurrentUser()->SetUser(userID, screenName, firstName, lastName);
}

}  // namespace orinthe
