// Quitting while the shop's catalogue update waits on a server that holds its reply back: the
// layer's stop at the program's end returns at once and nothing of the work comes back. The
// stop is for good (every later transfer and wait ends too), so this is a program of its own.
#include "maintenance/MaintenanceLayers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QObject>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/Links/ServerInfo.h"
#include "maintenance/Downloads/FileDownloaderDlgs.h"
#include "maintenance/Shop/CatalogUpdateRuns.h"
#include "maintenancecore/Shop/CatalogFixture.h"
#include "shell/MainWindow/MainForms.h"
#include "support/LoopbackServer.h"
#include "support/TopLevels.h"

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
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !versionHeld.RequestsTo("/or3/catalogs/catalogversion2.asp").empty(); },
        10000));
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
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !fileHeld.RequestsTo("/or3/catalogs/cat.zip").empty() &&
                   test::OpenTopLevel<TFileDownloaderDlg>() != nullptr;
        },
        10000));
    ExpectTheStopEndsIt(maintenance, Dir.Folder(), status);
}

}  // namespace
}  // namespace orinthe
