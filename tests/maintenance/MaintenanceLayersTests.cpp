// The maintenance layer's part of the program's library rebuilds: the main window's rescan
// scans the downloads folder with the layer's scanner, under the community's categories.
#include "maintenance/MaintenanceLayers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Library/LibraryManagers.h"
#include "engine/LibraryFixtures.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/MainWindow/MainForms.h"
#include "support/LayerFakes.h"

namespace orinthe {
namespace {

// Plays both the community that the layer is connected to and the category paths it hands out. As
// it holds no state, LoadCategoryPaths can return a fresh object, which the caller owns.
class TCommunityCategories : public ICommunityForMaintenance, public IDownloadCategoryPaths {
  public:
    void UpdateDocumentCounts() override {}
    std::unique_ptr<IDownloadCategoryPaths> LoadCategoryPaths() override {
        return std::make_unique<TCommunityCategories>();
    }
    // Set 2 with category 5 are the numbers in the download's meta tags; other pairs have no path.
    std::string CategoryPath(int32_t setID, int32_t categoryID) const override {
        return setID == 2 && categoryID == 5 ? "Sermons\\Easter" : "";
    }
};

// With the layer and the community the download is listed under its category; with the layer alone
// it is listed without one; without the layer it is not found at all.
TEST(MaintenanceLayer, TheMainWindowsRescanFilesDownloadsUnderTheCommunitysCategories) {
    test::TLibraryFixture folders;
    const std::string file = folders.AddDownload(
        "easter.html",
        "<html><head><meta name=\"title\" content=\"Easter\"><meta name=\"set\" "
        "content=\"2\"><meta name=\"category\" content=\"5\"></head></html>");
    TCommunityCategories community;
    const struct {
        bool maintenance, community;
        bool listed;
        std::string category;
    } cases[] = {
        {true, true, true, "Sermons\\Easter"}, {true, false, true, ""}, {false, false, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.maintenance) + std::to_string(c.community));
        // A new manager for each case, so that no book listed by the case before is still there.
        TLibraryManager& library =
            CreateLibraryManager(std::make_shared<test::TFixedPathSupplier>(folders.Folders()));
        {
            // The form and the layers sit in an inner block, so they are destroyed before the
            // manager is freed.
            TMainForm form(nullptr);
            TMaintenanceLayer maintenance(form);
            if (c.community) maintenance.Connect(community);
            // The layer object exists in each case; a null here is what leaves it out of the
            // rescan.
            test::TConnectedLayers layers(form, nullptr, nullptr,
                                          c.maintenance ? &maintenance : nullptr);
            form.Opener().RescanLibrary(true);
            const TLibraryBookPtr book = library.Books().FindByFileName(file);
            ASSERT_EQ(book != nullptr, c.listed);
            if (book) {
                EXPECT_EQ(book->Category, c.category);
            }
        }
        FreeLibraryManager();
    }
}

}  // namespace
}  // namespace orinthe
