#include "maintenance/Connections/Core/URLManagers.h"

#include <memory>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Settings/CommandLines.h"

namespace orinthe {
namespace {

constexpr const char* kServiceNames[WebServiceCount] = {
    "GroupManager",   "UserManager3", "HeaderManager", "MessageManager",
    "PostManager_v3", "Publisher",    "Downloaders2",
};

std::unique_ptr<TURLManager> gURLManager;

}  // namespace

std::string WebServiceName(uint8_t service) {
    return service < WebServiceCount ? kServiceNames[service] : "";
}

std::string TURLManager::GetServiceURL(uint8_t service) const {
    if (service >= WebServiceCount) return {};
    std::string name = GetSwitchValue(kServiceNames[service], kServiceNames[service]);
    return ServerURL("scripts/OR3" + name + ".dll/SOAP/");
}

void InitURLs() {
    gURLManager = std::make_unique<TURLManager>();
}

void FreeURLs() {
    gURLManager.reset();
}

TURLManager& URLManager() {
    if (!gURLManager) throw EInternalException("URLManagers: InitURLs has not run");
    return *gURLManager;
}

}  // namespace orinthe
