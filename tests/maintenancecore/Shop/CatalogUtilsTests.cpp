/*
 * Opens the product catalogue in three situations: products.xml absent, delivered by an update
 * step, or written in a newer format. A scripted prompter answers the question about a missing
 * catalogue, and the outcome is read from the returned pointer, the exception text and the
 * recorded prompts.
 */
#include "maintenance/Shop/Core/CatalogUtils.h"

#include <gtest/gtest.h>

#include "engine/UserPrompts.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"
#include "maintenancecore/Shop/CatalogFixture.h"
#include "platform/Environment.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

class OpenCatalog : public test::TShopFoldersTest {
  protected:
    void WriteCatalog(const std::string& version) {
        Dir.Write("shared/Products/products.xml",
                  test::CatalogXml(test::ProductXml({.id = 1, .name = "A"}), "", version));
    }
};

TEST_F(OpenCatalog, AMissingCatalogueAsksFirst) {
    // The answers are used up in call order: Cancel gives null, Yes without an update step gives
    // null too, and No throws.
    Prompter.Answers = {TPromptAnswer::paCancel, TPromptAnswer::paYes, TPromptAnswer::paNo};
    EXPECT_EQ(OpenProductCatalog(), nullptr);
    EXPECT_EQ(OpenProductCatalog(), nullptr);  // Yes, but no update step
    try {
        OpenProductCatalog();
        ADD_FAILURE();
    } catch (const EInternalException& e) {
        EXPECT_STREQ(e.what(), CatalogRequiredText);
    }
    ASSERT_EQ(Prompter.Prompts.size(), 3u);
    EXPECT_EQ(Prompter.Prompts[0].Text, CatalogMissingQuestion);
}

TEST_F(OpenCatalog, YesRunsTheUpdate) {
    Prompter.Answers = {TPromptAnswer::paYes, TPromptAnswer::paYes};
    // Yes alone is not enough: a step that returns false gives null, and the second one writes the
    // file before returning true.
    EXPECT_EQ(OpenProductCatalog([] { return false; }), nullptr);
    auto catalog = OpenProductCatalog([this] {
        WriteCatalog(" version=\"2\"");
        return true;
    });
    ASSERT_NE(catalog, nullptr);
    EXPECT_TRUE(catalog->OffersEnabled());
    EXPECT_EQ(catalog->LibraryInfo(), nullptr);  // no library manager in this test
    catalog->Filter();
    EXPECT_EQ(catalog->ProductCount(), 1);
}

TEST_F(OpenCatalog, ANewerFormatIsRefused) {
    WriteCatalog(" version=\"3\"");
    try {
        OpenProductCatalog();
        ADD_FAILURE();
    } catch (const EInternalException& e) {
        EXPECT_STREQ(e.what(), CatalogTooNewText);
    }
    // The file exists, so the refusal comes without a question.
    EXPECT_TRUE(Prompter.Prompts.empty());
}

}  // namespace
}  // namespace orinthe
