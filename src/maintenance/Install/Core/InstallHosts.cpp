/*
 * Chooses a reminder's text; a value other than rmReplaceBook gets the pending-installs text.
 */
#include "maintenance/Install/Core/InstallHosts.h"

namespace orinthe {

const char* InstallReminderText(TInstallReminder reminder) {
    return reminder == TInstallReminder::rmReplaceBook ? kReplaceBookText
                                                       : kPendingBookInstallsText;
}

}  // namespace orinthe
