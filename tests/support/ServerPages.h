// The web server's pages the program asks for, one row each, with the address as the program's
// address builders make it. Server tests and page-server fixtures serve these paths; a test
// reaches every row on the loopback server, so a builder or a page name that drifts shows there.
#pragma once

#include <string>
#include <vector>

#include "foundation/Links/ExternalPages.h"
#include "maintenance/Downloads/Core/DownloadFileSizes.h"
#include "maintenance/Downloads/Core/DownloadQueueRuns.h"
#include "maintenance/Connections/Core/GeneralConnections.h"
#include "maintenance/Shop/Core/CatalogUpdates.h"
#include "maintenance/Shop/Core/OrderForms.h"

namespace orinthe::test {

struct TServerPage {
    std::string Page;    // as the program names it
    std::string Method;  // "GET", "POST" (a form) or "browser"
    std::string Area;    // what uses it
    std::string URL;     // as the builders make it, for the servers list in place
};

// Built when called: the builders read the servers list.
inline std::vector<TServerPage> ServerPages() {
    const std::string packages = kPackagesPath;
    return {
        {"dgstatus", "GET", "community: server status", ProductPageURL("dgstatus")},
        {"dgwelcometext", "browser", "community: server status", ProductPageURL("dgwelcometext")},
        {"dgusers", "GET", "community: accounts", ProductPageURL("dgusers")},
        {"dgcreateuser", "POST", "community: accounts", ProductPageURL("dgcreateuser")},
        {"dggroups2", "GET", "discussion: groups", ProductPageURL("dggroups2")},
        {"catcounts", "GET", "community library: counts", ProductPageURL("catcounts")},
        {"deletedmessages", "GET", "discussion: kill files", ProductPageURL("deletedmessages")},
        {"dgheadersummary", "GET", "discussion: headers", ProductPageURL("dgheadersummary")},
        {"dgthreads", "GET", "discussion: headers", ProductPageURL("dgthreads")},
        {"dgabuse.asp", "browser", "discussion: messages", ServerURL("dgabuse.asp")},
        {"dgcreatenewmsg.asp", "POST", "discussion: posting", ServerURL("dgcreatenewmsg.asp")},
        {"dgcreatereplymsg.asp", "POST", "discussion: posting",
         ServerURL("dgcreatereplymsg.asp")},
        {"clibinfo.asp", "GET", "community library: categories", ServerURL("clibinfo.asp")},
        {"clibsrch3", "browser", "community library: search", ProductPageURL("clibsrch3")},
        {"downloadablebooks.asp", "GET", "downloads: book sizes",
         ServerURL(kDownloadableBooksPage)},
        {"sets.zip", "GET", "downloads: packages", ServerURL(packages + "sets.zip")},
        {"fontcache.zip", "GET", "downloads: packages", ServerURL(packages + "fontcache.zip")},
        {"booklist.zip", "GET", "downloads: packages", ServerURL(packages + "booklist.zip")},
        {"updates/masterversions.ini", "GET", "updates: versions",
         ProductFileURL("updates/masterversions.ini")},
        {"updrellregister", "POST", "updates: registration", ProductPageURL("updrellregister")},
        {"brands/brandinfo", "POST", "updates: news", ProductPageURL("brands/brandinfo")},
        {"brands/news", "GET", "updates: news", ProductURL("brands/news/ch1/news.html")},
        {"brands/dawnpage", "GET", "updates: start page", ProductURL("brands/dawnpage/ch1/dawn.zip")},
        {"catalogs/catalogversion2", "GET", "shop: catalogue", ProductPageURL(CatalogVersionPage)},
        {"catalogs/<file>", "GET", "shop: catalogue", ProductURL("catalogs/products.zip")},
        {"errorhelp", "browser", "connections: error help", ProductPageURL(DefaultErrorHelpPage)},
        {"orders", "POST", "shop: orders (orders server)", OrdersURL()},
    };
}

}  // namespace orinthe::test
