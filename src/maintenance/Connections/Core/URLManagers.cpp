/*
 * Builds the address of a web service from its index, letting a command-line switch replace the
 * name.
 */
#include "maintenance/Connections/Core/URLManagers.h"

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Settings/CommandLines.h"

namespace orinthe {
namespace {

// Indexed by TWebService, so the order must follow that enum. Each entry is also the name of its
// override switch.
constexpr const char* kServiceNames[WebServiceCount] = {
    "GroupManager",   "UserManager3", "HeaderManager", "MessageManager",
    "PostManager_v3", "Publisher",    "Downloaders2",
};

}  // namespace

std::string WebServiceName(uint8_t service) {
    return service < WebServiceCount ? kServiceNames[service] : "";
}

std::string TURLManager::GetServiceURL(uint8_t service) const {
    if (service >= WebServiceCount) return {};
    // The table name serves as both switch and fallback: index 5 gives
    // "scripts/OR3Publisher.dll/SOAP/", and with "-Publisher=X" it gives "scripts/OR3X.dll/SOAP/".
    std::string name = GetSwitchValue(kServiceNames[service], kServiceNames[service]);
    return ServerURL("scripts/OR3" + name + ".dll/SOAP/");
}

TURLManager& URLManager() {
    TURLManager* manager = TRegistered<TURLManager>::Current();
    if (!manager) throw EInternalException("URLManagers: InitURLs has not run");
    return *manager;
}

}  // namespace orinthe
