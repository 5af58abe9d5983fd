/*
 * Checks how the service address is put together from the server, the service number and the
 * command line. Each row sets the server and the switches, then asks the registered manager, which
 * must exist before URLManager() is called.
 */
#include "maintenance/Connections/Core/URLManagers.h"

#include <gtest/gtest.h>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Links/ServerInfo.h"
#include "foundation/Settings/CommandLines.h"

namespace orinthe {
namespace {

TEST(URLManagers, ServiceEndpoints) {
    struct TCase {
        std::string Server;
        std::vector<std::string> Switches;
        uint8_t Service;
        std::string URL;
    };
    const TCase cases[] = {
        {"H", {}, 5, "http://H/scripts/OR3Publisher.dll/SOAP/"},
        {"H", {"-Publisher=X"}, 5, "http://H/scripts/OR3X.dll/SOAP/"},
        {"H", {"Publisher=X"}, 5, "http://H/scripts/OR3X.dll/SOAP/"},
        {"H", {"-Publisher="}, 5, "http://H/scripts/OR3Publisher.dll/SOAP/"},
        {"H", {"-Publisher"}, 5, "http://H/scripts/OR3Publisher.dll/SOAP/"},
        {"H", {"-Publisher=X"}, 0, "http://H/scripts/OR3GroupManager.dll/SOAP/"},
        {"H", {}, 4, "http://H/scripts/OR3PostManager_v3.dll/SOAP/"},
        {"H", {}, 6, "http://H/scripts/OR3Downloaders2.dll/SOAP/"},
        {"H", {}, 7, ""},
        {"H", {}, 255, ""},
        {"https://secure.example:8443",
         {},
         1,
         "https://secure.example:8443/scripts/OR3UserManager3.dll/SOAP/"},
    };
    TRegistered<TURLManager> urls;
    urls.Emplace();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.URL);
        SetServer(siHttp, TServerInfo{c.Server, "", ""});
        TScopedCommandLine line(c.Switches);
        EXPECT_EQ(URLManager().GetServiceURL(c.Service), c.URL);
    }
    // Without a registration the accessor throws.
    urls.Reset();
    SetServer(siHttp, TServerInfo{});
    EXPECT_THROW(URLManager(), EInternalException);
}

}  // namespace
}  // namespace orinthe
