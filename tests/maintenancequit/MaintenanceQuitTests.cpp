// Quitting while the shop's catalogue update waits on a server that holds its reply back: the
// layer's stop at the program's end returns at once and nothing of the work comes back. The
// stop is for good (every later transfer and wait ends too), so this is a program of its own.
#include "maintenance/MaintenanceLayers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QObject>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Links/ServerInfo.h"
#include "foundation/Settings/GlobalSettings.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "maintenance/Downloads/FileDownloaderDlgs.h"
#include "maintenance/Shop/CatalogUpdateRuns.h"
#include "maintenance/Shop/Core/OrderForms.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"
#include "maintenance/Shop/Core/ShoppingCarts.h"
#include "maintenance/Shop/ShoppingDlgs.h"
#include "maintenancecore/Shop/CatalogFixture.h"
#include "shell/MainWindow/MainForms.h"
#include "support/LoopbackServer.h"
#include "support/TopLevels.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

class MaintenanceQuitTest : public test::TShopFoldersTest {};

test::TReply HeldBack(std::string body) {
    test::TReply reply = test::TReply::Text(std::move(body));
    reply.CutAfter = 0;
    reply.StallAtCut = true;
    return reply;
}

// One catalogue update runs at a time, and the stop is for good: each case runs in a process of
// its own (ctest runs every test apart).
void ExpectTheStopEndsIt(TMaintenanceLayer& maintenance, const std::string& folder,
                         const std::optional<TCatalogStatus>& status) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    maintenance.StopWork();
    EXPECT_LT(steady_clock::now() - start, milliseconds(2000));
    QTest::qWait(100);
    EXPECT_FALSE(status.has_value());
    // Nothing of the held catalogue was filed.
    EXPECT_FALSE(std::filesystem::exists(folder + "shared/Products/products.ini"));
    SetServer(siHttp, TServerInfo{});
}

TEST_F(MaintenanceQuitTest, TheStopEndsAnUpdateWaitingForTheVersionPage) {
    TMainForm form(nullptr);
    TMaintenanceLayer maintenance(form);
    QObject owner;
    test::TLoopbackServer versionHeld;
    versionHeld.Serve("/or3/catalogs/catalogversion2.asp", HeldBack("version=4\n"));
    SetServer(siHttp, TServerInfo{versionHeld.Host(), "", ""});
    std::optional<TCatalogStatus> status;
    RunCatalogUpdate(&owner, [&](TCatalogStatus s) { status = s; });
    ASSERT_TRUE(orinthe::test::WaitFor(
        [&] { return !versionHeld.RequestsTo("/or3/catalogs/catalogversion2.asp").empty(); }));
    ExpectTheStopEndsIt(maintenance, Dir.Folder(), status);
}

TEST_F(MaintenanceQuitTest, TheStopEndsACatalogueDownloadInItsWindow) {
    TMainForm form(nullptr);
    TMaintenanceLayer maintenance(form);
    QObject owner;
    test::TLoopbackServer fileHeld;
    fileHeld.Serve("/or3/catalogs/catalogversion2.asp",
                   test::TReply::Text("version=4\nfilename=cat.zip\n"));
    fileHeld.Serve("/or3/catalogs/cat.zip", HeldBack(std::string(4096, 'z')));
    SetServer(siHttp, TServerInfo{fileHeld.Host(), "", ""});
    std::optional<TCatalogStatus> status;
    RunCatalogUpdate(&owner, [&](TCatalogStatus s) { status = s; });
    ASSERT_TRUE(orinthe::test::WaitFor(
        [&] {
            return !fileHeld.RequestsTo("/or3/catalogs/cat.zip").empty() &&
                   test::OpenTopLevel<TFileDownloaderDlg>() != nullptr;
        }));
    ExpectTheStopEndsIt(maintenance, Dir.Folder(), status);
}

// The coupon's address holds a second "?", which the loopback server refuses as a bad request
// line: its GET goes to a held-back page of the server, over the program's transport.
class THeldCouponServer : public IOrderServer {
  public:
    explicit THeldCouponServer(std::string url) : FURL(std::move(url)) {}
    bool EnsureConnection(const std::string&) override { return true; }
    std::string Get(const std::string&, std::chrono::milliseconds timeout) override {
        return FHttp.Get(FURL, timeout);
    }
    std::string PostForm(const std::string& url, const std::string& body,
                         std::chrono::milliseconds timeout) override {
        return FHttp.PostForm(url, body, timeout);
    }

  private:
    std::string FURL;
    THttpOrderServer FHttp{[](const std::string&) { return true; }};
};

TEST_F(MaintenanceQuitTest, TheStopEndsACouponCheckWaitingForItsReply) {
    UseShopTemplates(ORINTHE_SOURCE_DATA_DIR);
    InitPropertyStreams();
    InitSettings();
    Dir.Write("shared/Products/products.xml",
              test::CatalogXml(test::ProductXml({.id = 1, .name = "Study Bible"}), ""));
    {
        TMainForm form(nullptr);
        TMaintenanceLayer maintenance(form);
        test::TLoopbackServer held;
        held.Serve("/coupon", HeldBack("retcode=0<br>\r\nproducts=1:0.00<br>\r\n"));
        auto catalog = std::make_unique<TProductCatalog>(Dir.Folder() + "shared/Products/");
        catalog->SetToday(test::FixtureToday());
        catalog->Filter();
        TShopDlg dialog(std::move(catalog), false);
        dialog.SetOrderServer(std::make_shared<THeldCouponServer>(held.URL("/coupon")));
        // Coupons are checked over https only; the stand-in sends them to the held page.
        SetServer(siOrders, TServerInfo{"https://127.0.0.1/orders/order.asp", "", ""});
        dialog.findChild<QLineEdit*>("CouponNumber")->setText("FREE 1");
        dialog.findChild<QLineEdit*>("CouponFirstName")->setText("Ann");
        dialog.findChild<QLineEdit*>("CouponLastName")->setText("Lee");
        dialog.Next();
        ASSERT_TRUE(dialog.Busy());
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return !held.RequestsTo("/coupon").empty(); }));
        using namespace std::chrono;
        const auto start = steady_clock::now();
        maintenance.StopWork();
        EXPECT_LT(steady_clock::now() - start, milliseconds(2000));
        QTest::qWait(100);
        // Nothing of the check came back: no box, the cart untouched.
        EXPECT_TRUE(Prompter.Prompts.empty());
        EXPECT_EQ(dialog.Cart().Count(), 0);
        SetServer(siOrders, TServerInfo{});
    }
    FreeSettings();
}

}  // namespace
}  // namespace orinthe
