/*
 * Runs a shopping cart over a small catalogue written to a temporary folder and checks loading,
 * saving, the subtotal and the change event. The fixture filters the catalogue for a fixed day,
 * builds the cart on it and counts the event's firings in Changes, so a test can check the
 * contents and the notifications together. The cart files are ini texts that a helper writes into
 * the same folder.
 */
#include "maintenance/Shop/Core/ShoppingCarts.h"

#include <gtest/gtest.h>

#include "foundation/Settings/IniFiles.h"
#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"
#include "maintenancecore/Shop/CatalogFixture.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

class ShoppingCart : public ::testing::Test {
  protected:
    ShoppingCart() {
        // Product 20 is an offer replacing 10, and 13 is inactive: one number that leads to
        // another product and one that leads to none.
        Dir.Write("products.xml",
                  test::CatalogXml(
                      test::ProductXml({.id = 10, .name = "Regular", .price = "30.00"}) +
                          test::ProductXml({.id = 11, .name = "Second", .price = "1,000.50"}) +
                          test::ProductXml({.id = 12, .name = "Third", .price = "2"}) +
                          test::ProductXml({.id = 13, .name = "Gone", .active = false}) +
                          test::ProductXml({.id = 20, .name = "Offer", .price = "25.00"}),
                      test::OfferXml({.id = 20, .replaces = 10})));
        Catalog = std::make_unique<TProductCatalog>(Dir.Folder());
        // The offers switch and the day come before Filter, and the cart is built on the catalogue
        // once it is filtered.
        Catalog->SetOffersEnabled(true);
        Catalog->SetToday(test::FixtureToday());
        Catalog->Filter();
        Cart = std::make_unique<TShoppingCart>(*Catalog);
        Cart->OnChange().Add(this, &ShoppingCart::Changed);
    }

    void Changed(TShoppingCart*) { ++Changes; }

    // The [Other] section lets a test see that saving leaves foreign sections alone.
    std::string CartFile(const std::string& items) {
        return Dir.Write("shopping.ini", "[Other]\nkeep=1\n[ShoppingCart]\n" + items);
    }

    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (int32_t i = 0; i < Cart->Count(); ++i) ids.push_back(Cart->GetItem(i).Id());
        return ids;
    }

    test::TTempDir Dir;
    // Declared before Cart, which was built on it, so that the cart is destroyed first.
    std::unique_ptr<TProductCatalog> Catalog;
    std::unique_ptr<TShoppingCart> Cart;
    int Changes = 0;
};

TEST_F(ShoppingCart, LoadStopsAtTheFirstGapAndFiresOnce) {
    // Item_2_ID is missing, so the 10 at index 3 is not reached.
    Cart->LoadFromFile(CartFile("Item_0_ID=11\nItem_1_ID=12\nItem_3_ID=10\n"));
    EXPECT_EQ(Ids(), (std::vector<int>{11, 12}));
    EXPECT_EQ(Changes, 1);
}

TEST_F(ShoppingCart, ANumberNoLongerOfferedIsDroppedAndGoneAfterSaving) {
    // The inactive 13 is skipped without ending the load, while -1 ends it, so 12 is not read.
    // Saving then renumbers 11 from index 1 to 0 and removes the old entries.
    const std::string file = CartFile("Item_0_ID=13\nItem_1_ID=11\nItem_2_ID=-1\nItem_3_ID=12\n");
    Cart->LoadFromFile(file);
    EXPECT_EQ(Ids(), std::vector<int>{11});
    Cart->SaveToFile(file);
    const TIniFile saved(Dir.Read("shopping.ini"));
    EXPECT_EQ(saved.SectionValues("ShoppingCart"),
              (std::vector<std::pair<std::string, std::string>>{{"Item_0_ID", "11"}}));
    EXPECT_EQ(saved.ReadValue("Other", "keep"), "1");
}

TEST_F(ShoppingCart, AReplacedNumberLoadsTheOffer) {
    Cart->LoadFromFile(CartFile("Item_0_ID=10\n"));
    ASSERT_EQ(Cart->Count(), 1);
    EXPECT_EQ(Cart->GetItem(0).Name(), "Offer");
    // Scaled amounts count ten-thousandths: 25.00 is 250000.
    EXPECT_EQ(Cart->Subtotal(), TCurrency::FromScaled(250000));
}

TEST_F(ShoppingCart, SubtotalUsesCouponPrices) {
    Cart->AddProduct(11);
    Cart->AddProduct(12);
    // The coupon makes 11 cost 0.50, so 5000 + 20000 = 25000; without it 1,000.50 counts again,
    // 10005000 + 20000 = 10025000.
    SetCouponPrice(Catalog->FindProduct(11), TCurrency::FromScaled(5000));
    EXPECT_EQ(Cart->Subtotal(), TCurrency::FromScaled(25000));
    ClearCouponPrice(Catalog->FindProduct(11));
    EXPECT_EQ(Cart->Subtotal(), TCurrency::FromScaled(10025000));
}

TEST_F(ShoppingCart, ChangesFireOnlyWhenSomethingHappens) {
    Cart->AddProduct(11);
    Cart->AddProduct(99);  // not offered: nothing added, still announced
    EXPECT_EQ(Changes, 2);
    // Product 12 is not in the cart, so removing it announces nothing.
    Cart->RemoveProduct(12);
    EXPECT_EQ(Changes, 2);
    Cart->RemoveProduct(11);
    EXPECT_EQ(Changes, 3);
    // Between BeginUpdate and EndUpdate the two changes are held back, then announced as one,
    // although the cart ends as empty as it began.
    Cart->BeginUpdate();
    Cart->AddProduct(11);
    Cart->Clear();
    EXPECT_EQ(Changes, 3);
    Cart->EndUpdate();
    Cart->EndUpdate();  // unbalanced: no second firing
    EXPECT_EQ(Changes, 4);
    EXPECT_FALSE(Cart->Contains(11));
}

TEST_F(ShoppingCart, AMissingFileLoadsNothing) {
    // A missing file is no error, and unlike a real load it does not fire the event.
    Cart->LoadFromFile(Dir.Folder() + "none.ini");
    EXPECT_EQ(Cart->Count(), 0);
    EXPECT_EQ(Changes, 0);
}

}  // namespace
}  // namespace orinthe
