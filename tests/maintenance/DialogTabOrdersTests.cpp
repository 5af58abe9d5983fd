// Tab goes round the layer's small dialogs in the order their layouts place the controls.
#include <gtest/gtest.h>

#include <QDialog>

#include <memory>
#include <string>

#include "maintenance/Connections/ConnectionDialogs.h"
#include "maintenance/Downloads/DownloadDlgs.h"
#include "maintenance/Downloads/FileDownloaderDlgs.h"
#include "maintenance/Install/BookBackupDlgs.h"
#include "maintenance/Library/BookUpdateTypeDlgs.h"
#include "maintenance/Shop/CatalogViewerDlgs.h"
#include "maintenance/Updates/UpdatePrompts.h"
#include "support/TabOrders.h"

namespace orinthe {
namespace {

// An empty string from TabOrderMismatch means that the order agrees with the layout; other text is
// printed along with the dialog's name.
TEST(MaintenanceDialogs, TabGoesRoundEachInTheOrderOfItsLayout) {
    const struct {
        const char* Name;
        // The table owns the dialogs. They get no parent here, so they are deleted when the array
        // goes out of scope at the end of the test.
        std::unique_ptr<QDialog> Dialog;
    } cases[] = {
        {"Servers offline", std::make_unique<TServersOfflineDlg>("The servers are down.")},
        {"Internet error",
         std::make_unique<TInternetErrorDlg>("No route.", "help.html", [](const std::string&) {})},
        {"Internet denied", std::make_unique<TInternetDeniedDlg>("the shop")},
        {"Connection", std::make_unique<TConnectionDlg>("To check for updates", 7)},
        {"Cancel downloads", std::make_unique<TCancelDownloadsDlg>()},
        {"Book backup", std::make_unique<TBookBackupDlg>()},
        {"Book update type", std::make_unique<TBookUpdateTypeDlg>()},
        {"File download", std::make_unique<TFileDownloaderDlg>([] {})},
        {"Update download", std::make_unique<TUpdateDownloadDlg>(3, [] {})},
        {"Catalogue", std::make_unique<TCatalogViewerDlg>()},
    };
    // The entries are taken by reference because a unique_ptr can't be copied. EXPECT lets the
    // loop go on after a mismatch, so one run reports all the dialogs that fail.
    for (const auto& c : cases) EXPECT_EQ(test::TabOrderMismatch(c.Dialog.get()), "") << c.Name;
}

}  // namespace
}  // namespace orinthe
