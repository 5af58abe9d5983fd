/*
 * Runs the shop dialog through its pages without showing it: introduction, browsing, order method
 * and phone order. The fixture sets up a program folder with the page templates, and Open builds a
 * catalogue from product XML and hands it to a new dialog. Tests move with Next, Back and
 * FollowLink, then look at the page, the widgets, the prompts and the cart file. That file
 * outlives a dialog, so a second dialog in the same test starts with the cart the first one left.
 */
#include "maintenance/Windows/ShoppingDlgs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <filesystem>

#include "maintenance/Shop/ProductCatalogs.h"
#include "maintenance/Shop/ShoppingCarts.h"
#include "maintenancecore/Shop/CatalogFixture.h"

namespace orinthe {
namespace {

class ShopDlgTest : public test::TShopFoldersTest {
  protected:
    ShopDlgTest() {
        Env.Variables["ORINTHE_HOME"] = Dir.Folder() + "program";
        // copy_file does not create folders, so this has to come before the loop.
        std::filesystem::create_directories(Dir.Path() / "program/Data");
        // The templates come from the source tree, so the tests depend on the real pages and a
        // changed template can make them fail.
        for (const char* name : {"shopintro.html", "shopempty.html", "shophowto.html",
                                 "prodlisttemplate.html", "proditemtemplate.html",
                                 "proddetailtemplate.html"})
            std::filesystem::copy_file(std::string(ORINTHE_SOURCE_DATA_DIR) + name,
                                       Dir.Path() / "program/Data" / name);
    }
    // Rewrites products.xml but leaves the saved cart alone. The date and the offer setting are in
    // place before Filter runs, and the dialog then takes ownership of the catalogue.
    std::unique_ptr<TShopDlg> Open(const std::string& products, bool showAll = false) {
        Dir.Write("shared/Products/products.xml", test::CatalogXml(products, ""));
        auto catalog = std::make_unique<TProductCatalog>(Dir.Folder() + "shared/Products/");
        catalog->SetToday(test::FixtureToday());
        catalog->SetShowAllOffersAsSpecial(true);
        catalog->Filter();
        return std::make_unique<TShopDlg>(std::move(catalog), showAll);
    }
    std::string CartFile() const { return Dir.Read("user/Data/shopping.ini"); }
    static TShopLink Link(const std::string& url) { return ParseShopLink(url); }

    // Product 1 has markup characters in its name to test escaping. Product 2 sits in category 2,
    // which the dialog lists as "Commentaries".
    const std::string Products = test::ProductXml({.id = 1, .name = "A &lt;b&gt; Bible"}) +
                                 test::ProductXml({.id = 2, .name = "Notes", .category = "2",
                                                   .price = "5.00"});
};

TEST_F(ShopDlgTest, TheCartFillsFromLinksAndIsSavedOnEveryChange) {
    auto dialog = Open(Products);
    EXPECT_EQ(dialog->Page(), TShopPage::spIntro);
    EXPECT_EQ(dialog->StepLabel()->text(), "Introduction");
    EXPECT_FALSE(dialog->BackButton()->isEnabled());
    dialog->Next();
    EXPECT_EQ(dialog->Page(), TShopPage::spBrowse);
    EXPECT_FALSE(dialog->NextButton()->isEnabled());  // the cart is empty
    EXPECT_NE(dialog->ListHtml().find("A &lt;b&gt; Bible"), std::string::npos);
    // Reading the XML turns the name into plain <b>, so the list has to escape it again. The check
    // searches the whole page, so the list templates must not contain a literal <b> either.
    EXPECT_EQ(dialog->ListHtml().find("<b>"), std::string::npos);

    dialog->FollowLink(Link("or3://add?prod=1"));
    dialog->FollowLink(Link("or3://add?prod=2&x=1"));
    EXPECT_EQ(dialog->Cart().Count(), 2);
    EXPECT_TRUE(dialog->NextButton()->isEnabled());
    // Rows 0 and 1 are the products and row 2 is the total: 5.00 for product 2 plus the fixture's
    // default price of 10.00 for product 1.
    EXPECT_EQ(dialog->CartViewer()->topLevelItem(2)->text(1), "$15.00");
    dialog->FollowLink(Link("or3://add?prod=1"));
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Text, ShopAlreadyInCartText);
    EXPECT_EQ(dialog->Cart().Count(), 2);
    dialog->FollowLink(Link("or3://add?prod=99"));  // no such product: nothing
    dialog->FollowLink(Link("or3://frob?prod=1"));
    EXPECT_EQ(dialog->Cart().Count(), 2);
    // Kept to show later that removing a product rewrites the file at once.
    const std::string two = CartFile();

    dialog->CartViewer()->setCurrentItem(dialog->CartViewer()->topLevelItem(0));
    ASSERT_EQ(dialog->CartViewer()->SelectedProduct(), 1);
    // The button is found by its caption. If the caption changes, nothing is clicked and the count
    // below fails.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == "Remove") button->click();
    EXPECT_EQ(dialog->Cart().Count(), 1);
    EXPECT_NE(CartFile(), two);
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == "Clear All") button->click();
    EXPECT_EQ(dialog->Cart().Count(), 0);

    // A new dialog reads the saved cart.
    dialog->FollowLink(Link("or3://add?prod=2"));
    // The first dialog is still alive here, so the product must have been saved when it was added,
    // not when the dialog goes away.
    auto again = Open(Products);
    EXPECT_EQ(again->Cart().Count(), 1);
}

TEST_F(ShopDlgTest, TheStartProductAndTheOrderPages) {
    auto dialog = Open(Products, true);
    // Jumps straight from the introduction to browsing, picks the product's category and fills the
    // detail page.
    dialog->ShowStartProduct(2);
    EXPECT_EQ(dialog->Page(), TShopPage::spBrowse);
    EXPECT_EQ(dialog->Categories()->currentText(), "Commentaries");
    EXPECT_NE(dialog->DetailHtml().find("Notes"), std::string::npos);
    EXPECT_EQ(dialog->StepLabel()->text(), "Browse Product Catalog - Showing all products");
    dialog->FollowLink(Link("or3://add?prod=2"));
    dialog->Next();
    EXPECT_EQ(dialog->Page(), TShopPage::spMethod);
    dialog->Next();
    EXPECT_EQ(dialog->Page(), TShopPage::spPhoneOrder);
    EXPECT_FALSE(dialog->NextButton()->isEnabled());
    EXPECT_FALSE(dialog->PhoneLabel()->text().isEmpty());
    dialog->Back();
    // The first step back leads from the phone order to the order method, the second to browsing.
    dialog->Back();
    EXPECT_EQ(dialog->Page(), TShopPage::spBrowse);

    auto missing = Open(Products);
    missing->ShowStartProduct(42);
    EXPECT_EQ(missing->Page(), TShopPage::spIntro);
    ASSERT_FALSE(Prompter.Prompts.empty());
    EXPECT_EQ(Prompter.Prompts.back().Text, ShopProductNotFoundText);
}

TEST_F(ShopDlgTest, OnlyLibraryDiscsOpenOnTheEmptyPage) {
    std::string disc = test::ProductXml({.id = 5, .name = "Disc"});
    // The text replaced is exactly 16 characters long, 11 for the tag and 5 for "False". If the
    // fixture stops writing it, find gives npos and replace throws.
    disc.replace(disc.find("<islibrary>False"), 16, "<islibrary>True");
    auto dialog = Open(disc);
    EXPECT_FALSE(dialog->NextButton()->isEnabled());
    EXPECT_FALSE(dialog->BackButton()->isEnabled());
    // The library disc is the only product and is left out, so no category remains to choose.
    EXPECT_EQ(dialog->Categories()->count(), 0);
}

TEST_F(ShopDlgTest, ADamagedCatalogueIsReportedAndLeftAsItIs) {
    const std::string damaged = "<?xml version=\"1.0\"?><ProductCatalog version=\"2\"><products>";
    // Written directly because Open would wrap its products in a well-formed catalogue. Here the
    // products element is never closed, so parsing must fail.
    Dir.Write("shared/Products/products.xml", damaged);
    EXPECT_ANY_THROW(ShowShop(nullptr, false, 0));
    EXPECT_EQ(Dir.Read("shared/Products/products.xml"), damaged);
    EXPECT_TRUE(Prompter.Prompts.empty());  // no catalogue question: the file is there
}

}  // namespace
}  // namespace orinthe
