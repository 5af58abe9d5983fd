/*
 * Checks the catalogue viewer's filtered tree and two ways of updating the catalogue: a run that
 * shows its own download dialog, and a step of the update check on a worker thread. The updates
 * talk to a loopback server: a version page gives a version number and a file name, then that zip
 * is fetched and its catalogue and version land in the products folder. Both ways end in a
 * catalogue status. The server address is shared by the whole program, so a test that sets it puts
 * an empty one back at its end.
 */
#include "maintenance/Shop/CatalogViewerDlgs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

#include <atomic>
#include <optional>
#include <set>
#include <thread>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Links/ServerInfo.h"
#include "maintenance/Updates/Core/UpdrellGlobals.h"
#include "maintenance/Shop/CatalogUpdateRuns.h"
#include "maintenance/Downloads/FileDownloaderDlgs.h"
#include "maintenancecore/Shop/CatalogFixture.h"
#include "reading/ReadingTestSupport.h"
#include "support/LoopbackServer.h"
#include "support/ZipFixtures.h"

namespace orinthe {
namespace {

using test::WaitFor;

class CatalogWindowsTest : public test::TShopFoldersTest {
  protected:
    // Flattens the tree's two levels: a category stands at the margin and its products follow
    // behind two spaces, such as "bibles" and then "  Alpha (10.00)".
    std::vector<std::string> TreeLines(const QTreeWidget& tree) const {
        std::vector<std::string> lines;
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* node = tree.topLevelItem(i);
            lines.push_back(node->text(0).toStdString());
            for (int j = 0; j < node->childCount(); ++j)
                lines.push_back("  " + node->child(j)->text(0).toStdString());
        }
        return lines;
    }
};

// Alpha takes the fixture's own price of 10.00 and Beta gives 5.50. Gone is not active and must be
// filtered out, so its line is looked for with the price it would have had.
TEST_F(CatalogWindowsTest, TheViewerShowsWhatTheFilterGives) {
    Dir.Write("shared/Products/products.xml",
              test::CatalogXml(test::ProductXml({.id = 1, .name = "Alpha"}) +
                                   test::ProductXml({.id = 2, .name = "Beta", .category = "2",
                                                     .price = "5.50"}) +
                                   test::ProductXml({.id = 3, .name = "Gone", .active = false}),
                               ""));
    TCatalogViewerDlg dialog;
    EXPECT_EQ(dialog.BrandEdit()->text(), "0");
    dialog.SpecialsBox()->setChecked(true);
    dialog.Display();
    const auto lines = TreeLines(*dialog.Tree());
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("bibles"));
    EXPECT_TRUE(has("  Alpha (10.00)"));
    EXPECT_TRUE(has("  Beta (5.50)"));
    EXPECT_FALSE(has("  Gone (10.00)"));
    // A brand that is not a number makes Display throw, and the tree is left empty, not with the
    // result of the earlier filter.
    dialog.BrandEdit()->setText("x");
    EXPECT_THROW(dialog.Display(), EInternalException);
    EXPECT_EQ(dialog.Tree()->topLevelItemCount(), 0);
}

TEST_F(CatalogWindowsTest, TheUpdateDownloadsInTheDownloadingDialog) {
    test::TLoopbackServer server;
    SetServer(siHttp, TServerInfo{server.Host(), "", ""});
    server.Serve("/or3/catalogs/catalogversion2.asp",
                 test::TReply::Text("version=4\nfilename=cat.zip\n"));
    const std::string zip = Dir.Folder() + "cat.zip";
    // The zip holds the catalogue under the name it has in the products folder.
    test::WriteZipFixture(zip, {{"products.xml", test::CatalogXml("", "")}});
    test::TReply reply{.File = zip};
    // Blocks of 64 bytes with 20 ms between them stretch the download, so that the polling below
    // has time to see the dialog.
    reply.BlockSize = 64;
    reply.BlockDelay = std::chrono::milliseconds(20);
    server.Serve("/or3/catalogs/cat.zip", reply);
    QObject owner;
    // Stays empty until the run reports, so it also tells when the run is over.
    std::optional<TCatalogStatus> status;
    RunCatalogUpdate(&owner, [&](TCatalogStatus s) { status = s; });
    // The dialog may be gone once the run reports, so its captions are collected while waiting; a
    // set, because each poll can meet the same text again.
    std::set<std::string> captions;
    EXPECT_TRUE(WaitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TFileDownloaderDlg*>(widget); dialog && dialog->isVisible())
                captions.insert(dialog->WaitLabel()->text().toStdString());
        return status.has_value();
    }));
    EXPECT_TRUE(captions.count(CatalogDownloadCaption));
    EXPECT_EQ(status, csUpdated);
    EXPECT_EQ(Dir.Read("shared/Products/products.ini"), "version=4");
    EXPECT_EQ(Dir.Read("shared/Products/products.xml"), test::CatalogXml("", ""));
    // A page that names no plain file leaves the catalogue as it is.
    server.Serve("/or3/catalogs/catalogversion2.asp",
                 test::TReply::Text("version=5\nfilename=../x.zip\n"));
    // Without the reset the wait below would end at once on the first run's status.
    status.reset();
    RunCatalogUpdate(&owner, [&](TCatalogStatus s) { status = s; });
    EXPECT_TRUE(WaitFor([&] { return status.has_value(); }));
    EXPECT_EQ(status, csIncomplete);
    // The version stays at 4 although the page names 5.
    EXPECT_EQ(Dir.Read("shared/Products/products.ini"), "version=4");
    SetServer(siHttp, TServerInfo{});
}

// The update check's prompts, recorded.
class TRecordedUpdatePrompts : public IUpdatePrompts {
  public:
    void BeginBusy(const std::string& text) override { Calls.push_back("busy: " + text); }
    void EndBusy() override { Calls.push_back("end"); }
    bool ShowWhatsNew(const std::string&) override { return false; }
    void ShowMessage(const std::string& text) override { Calls.push_back("message: " + text); }
    void ShowInternetError(const std::string& text) override { Calls.push_back("error: " + text); }
    // The download and progress calls are not recorded, so the lists compared below hold just the
    // busy box and the messages.
    void BeginFileDownloads(int64_t) override {}
    void EndFileDownloads() override {}
    void SetFileProgress(int64_t, int64_t) override {}
    void SetTotalProgress(int64_t, int64_t) override {}
    std::vector<std::string> Calls;
};

// The version page names a zip that the server does not have, so the check learns of a new version
// but cannot fetch it.
TEST_F(CatalogWindowsTest, TheUpdateCheckTellsAnIncompleteCatalogue) {
    test::TLoopbackServer server;
    SetServer(siHttp, TServerInfo{server.Host(), "", ""});
    server.Serve("/or3/catalogs/catalogversion2.asp",
                 test::TReply::Text("version=4\nfilename=gone.zip\n"));
    // Asked for, the check tells it in a box; the automatic one only logs it.
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automatic" : "asked for");
        TRecordedUpdatePrompts prompts;
        // -1 means that the step has not ended yet; the value is atomic because the main thread
        // polls it while the worker writes it.
        std::atomic<int> status{-1};
        // The step runs off the main thread, which meanwhile waits with its events running. The
        // prompts are read only after the join, so their list needs no lock.
        std::thread worker([&] { status = RunCatalogUpdateStep(prompts, automatic); });
        EXPECT_TRUE(WaitFor([&] { return status.load() >= 0; }));
        worker.join();
        EXPECT_EQ(status.load(), csIncomplete);
        // The busy box is closed in both cases, and the message comes after it, so the two never
        // show together.
        std::vector<std::string> expected{std::string("busy: ") + CatalogCheckingText, "end"};
        if (!automatic) expected.push_back(std::string("message: ") + CatalogIncompleteText);
        EXPECT_EQ(prompts.Calls, expected);
    }
    SetServer(siHttp, TServerInfo{});
}

}  // namespace
}  // namespace orinthe
