/*
 * Logs the name CallViewMaker passes when its layer is null.
 */
#include "shell/Content/Core/ViewMakers.h"

#include "foundation/Logs/AppLogs.h"

namespace orinthe {

void LogViewMakerMissing(const std::string& name) {
    AddAppLog(name + " (not available)");
}

}  // namespace orinthe
