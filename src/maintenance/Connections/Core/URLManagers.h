// The endpoints of the program's SOAP web services: "/scripts/OR3" + name + ".dll/SOAP/" on the
// web server of the servers list (its scheme kept when the list gives one, "http://" otherwise).
// A command-line switch named like a service ("-Publisher=X") replaces the service's name; a
// switch without a value keeps it.
//
// The program's manager is the maintenance layer's (a TRegistered<TURLManager> its InitURLs
// start-up step makes). Thread-safety: the manager keeps no state; GetServiceURL may be called from
// any thread once the servers list and the command line are set.
#pragma once

#include <cstdint>
#include <string>

namespace orinthe {

enum TWebService : uint8_t {
    wsGroupManager = 0,
    wsUserManager = 1,
    wsHeaderManager = 2,
    wsMessageManager = 3,
    wsPostManager = 4,
    wsPublisher = 5,
    wsDownloaders = 6,
};
inline constexpr int WebServiceCount = 7;

// The service's own name ("GroupManager", ..., "Downloaders2"); empty above 6.
std::string WebServiceName(uint8_t service);

class TURLManager {
  public:
    // The endpoint of the service; empty for an index above 6.
    std::string GetServiceURL(uint8_t service) const;
};

// The registered manager; raises EInternalException while none is.
TURLManager& URLManager();

}  // namespace orinthe
