/*
 * Serves a text naming the page at the path of each address in the page list, then fetches the
 * full addresses and expects each page's own text back.
 */
#include "support/ServerPages.h"

#include <gtest/gtest.h>

#include <set>

#include "maintenance/Downloads/Core/HTTPUtils.h"
#include "maintenancecore/Downloads/OnlineFixture.h"

namespace orinthe {
namespace {

class ServerPagesTest : public test::OnlineFixture {};

TEST_F(ServerPagesTest, EveryPageIsReachedAtItsBuiltAddress) {
    // The orders entry must name the loopback server before the list is built, since each address
    // is required to begin with that host.
    SetServer(siOrders, TServerInfo{Server.Host(), "", ""});
    const std::string base = "http://" + Server.Host();
    const auto pages = test::ServerPages();
    std::set<std::string> paths;
    for (const auto& page : pages) {
        SCOPED_TRACE(page.Page);
        ASSERT_EQ(page.URL.compare(0, base.size(), base), 0) << page.URL;
        // An address that is just the host leaves no path to cut out, so it is served at the root.
        const std::string path = page.URL.size() > base.size() ? page.URL.substr(base.size()) : "/";
        EXPECT_TRUE(paths.insert(path).second) << "two pages at " << path;
        Server.Serve(path, test::TReply::Text("page " + page.Page));
    }
    for (const auto& page : pages) {
        SCOPED_TRACE(page.Page);
        std::vector<std::string> lines;
        THTTPDownloadResult result;
        HTTPGetStrings(page.URL, lines, result);
        EXPECT_TRUE(result.Success);
        EXPECT_EQ(lines, std::vector<std::string>{"page " + page.Page});
    }
    EXPECT_EQ(pages.size(), 27u);
    SetServer(siOrders, TServerInfo{});
}

}  // namespace
}  // namespace orinthe
