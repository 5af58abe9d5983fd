/*
 * Runs whole catalogues through TProductCatalog::Filter and checks which products, offers and
 * categories remain. The CatalogFilter fixture writes a products.xml into a temporary folder,
 * opens it and sets the library, the offers switch and the date; a test may still change brands or
 * settings before it calls Filter. Filter does the deciding: it drops products by state, engine,
 * brand and ownership, lets valid offers join or replace regular products, and builds the sorted
 * categories. Afterwards the tests read the result by product number, through Offers or through
 * Categories.
 */
#include "maintenance/Shop/Core/ProductCatalogs.h"

#include <gtest/gtest.h>

#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenancecore/Shop/CatalogFixture.h"
#include "support/TempDir.h"
#include "support/UserDateLocales.h"

namespace orinthe {
namespace {

using test::TOfferSpec;
using test::TProductSpec;

// Books (1,1) and (1,2) are in the library; (1,3) is not.
std::shared_ptr<ILibraryInfo> Library() {
    // This set decides ownership in the tests below: a product whose books are all in it counts as
    // owned, and one book outside it is enough to keep the product on offer.
    return std::make_shared<test::TFakeLibraryInfo>(std::set<std::pair<int, int>>{{1, 1}, {1, 2}});
}

class CatalogFilter : public ::testing::Test {
  protected:
    // Writes the catalogue and returns it ready for Filter, as OpenProductCatalog leaves it.
    std::unique_ptr<TProductCatalog> Open(const std::string& products, const std::string& offers,
                                          const std::string& exclusive = "") {
        // A second Open in the same test overwrites this file, so the tests finish filtering one
        // catalogue before they open the next.
        Dir.Write("products.xml", test::CatalogXml(products, offers, " version=\"2\"", exclusive));
        auto catalog = std::make_unique<TProductCatalog>(Dir.Folder());
        // These settings steer Filter, so they have to be in place before it runs. Open leaves
        // that call to the test, which can still add brands or switch something off.
        catalog->SetLibraryInfo(Library());
        catalog->SetOffersEnabled(true);
        catalog->SetToday(test::FixtureToday());
        return catalog;
    }

    // Gives the numbers in catalogue order after filtering. An offer that replaced a product shows
    // up here under the regular number.
    static std::vector<int> Ids(const TProductCatalog& catalog) {
        std::vector<int> ids;
        for (int32_t i = 0; i < catalog.ProductCount(); ++i)
            ids.push_back(catalog.GetProduct(i).Id());
        return ids;
    }

    test::TTempDir Dir;
};

// The regular products of most tests.
std::string Regulars() {
    // One product for each reason to keep or drop. Number 10 encodes book (1, 3), which the
    // library lacks, so it is kept; 16 encodes (1, 1) and (1, 2), both present, so it counts as
    // owned. The "AA" of 17 gives a width of zero and so no books.
    return test::ProductXml(
               {.id = 10, .name = "Study Bible", .price = "30.00", .definition = "ABBD"}) +
           test::ProductXml({.id = 11, .name = "commentary", .category = "2", .price = "50.00"}) +
           test::ProductXml({.id = 12, .name = "Atlas", .category = "3; 1", .price = "0"}) +
           test::ProductXml({.id = 13, .name = "Inactive", .active = false}) +
           test::ProductXml({.id = 14, .name = "Other program", .engines = "except OR"}) +
           test::ProductXml({.id = 15, .name = "Brand 630", .brands = "only 630"}) +
           test::ProductXml({.id = 16, .name = "Owned", .definition = "ABBBBC"}) +
           test::ProductXml({.id = 17, .name = "Undecodable", .definition = "AA"});
}

// With no brand set, the brand specs are not applied: 15 stays although its spec asks for brand
// 630. Number 13 falls out as inactive and 14 because its spec excludes OR.
TEST_F(CatalogFilter, WithoutBrandsKeepsActiveProductsOfThisProgram) {
    auto catalog = Open(Regulars(), "");
    catalog->Filter();
    // 16 and 17 are owned (17's definition holds no books); 12's empty definition is kept.
    EXPECT_EQ(Ids(*catalog), (std::vector<int>{10, 11, 12, 15}));
}

// Without a library nothing can be judged as owned, so a null library gives the same list as
// ShowOwned. Both bring back 16 and 17 but not the inactive 13 or the excluded 14.
TEST_F(CatalogFilter, ShowOwnedAndNoLibraryKeepOwnedProducts) {
    auto catalog = Open(Regulars(), "");
    catalog->SetShowOwned(true);
    catalog->Filter();
    EXPECT_EQ(Ids(*catalog), (std::vector<int>{10, 11, 12, 15, 16, 17}));
    auto second = Open(Regulars(), "");
    second->SetLibraryInfo(nullptr);
    second->Filter();
    EXPECT_EQ(Ids(*second), (std::vector<int>{10, 11, 12, 15, 16, 17}));
}

// One matching brand is enough: with 630 and 100 set, "only 630" lets 15 through, and with 100
// alone it drops out.
TEST_F(CatalogFilter, BrandsChooseByTheirSpecs) {
    auto catalog = Open(Regulars(), "");
    catalog->BrandIDs().Add(630);
    catalog->BrandIDs().Add(100);
    catalog->Filter();
    EXPECT_EQ(Ids(*catalog), (std::vector<int>{10, 11, 12, 15}));
    auto other = Open(Regulars(), "");
    other->BrandIDs().Add(100);
    other->Filter();
    EXPECT_EQ(Ids(*other), (std::vector<int>{10, 11, 12}));
}

// The brand's own list takes the place of the engine check and leaves out 10 and 12, which are not
// on it. The result follows catalogue order, 11 before 14, not the order of the list.
TEST_F(CatalogFilter, AnExclusiveBrandGetsItsOwnListOnly) {
    auto catalog = Open(Regulars(), "",
                        "<brand id=\"777\"><inclprod id=\"14\"/><inclprod id=\"13\"/>"
                        "<inclprod id=\"99\"/><inclprod id=\"11\"/></brand>");
    catalog->BrandIDs().Add(777);
    catalog->Filter();
    // 14 is another program's product, yet listed; 13 is inactive and 99 does not exist.
    EXPECT_EQ(Ids(*catalog), (std::vector<int>{11, 14}));
}

// Open succeeds; the spec is only judged when Filter reaches the product.
TEST_F(CatalogFilter, AnInvalidEnginesSpecStopsTheFilter) {
    auto catalog = Open(test::ProductXml({.id = 1, .name = "Bad", .engines = "some OR"}), "");
    EXPECT_THROW(catalog->Filter(), EInternalException);
}

TEST_F(CatalogFilter, OffersStandInForRegularProducts) {
    struct Case {
        const char* what;
        std::string products;
        TOfferSpec offer;
        std::vector<int> ids;  // the filtered numbers
        bool special;          // the offer product is in the special category
    };
    const std::string regular = test::ProductXml({.id = 10, .name = "Regular", .price = "30.00"});
    auto offerProduct = [](int id, const char* price) {
        return test::ProductXml({.id = id, .name = "Offer", .price = price});
    };
    const Case cases[] = {
        {"replaces nothing", regular + offerProduct(20, "5"), {.id = 20}, {10, 20}, true},
        {"shown as normal",
         regular + offerProduct(20, "5"),
         {.id = 20, .showasnormal = true},
         {10, 20},
         false},
        {"cheaper replacement",
         regular + offerProduct(20, "25.00"),
         {.id = 20, .replaces = 10},
         {10},
         true},
        {"equal price",
         regular + offerProduct(20, "30.00"),
         {.id = 20, .replaces = 10},
         {10},
         false},
        {"regular missing", offerProduct(20, "5"), {.id = 20, .replaces = 10}, {}, false},
        {"effective tomorrow",
         regular + offerProduct(20, "5"),
         {.id = 20, .effective = "12/16/2026"},
         {10},
         false},
        {"expired",
         regular + offerProduct(20, "5"),
         {.id = 20, .expires = "12/14/2026"},
         {10},
         false},
        {"expired but never expires",
         regular + offerProduct(20, "5"),
         {.id = 20, .expires = "12/14/2026", .neverexpires = true},
         {10, 20},
         true},
        {"any of, one met",
         regular + offerProduct(20, "5"),
         {.id = 20, .needs = "HasMissing|HasKJV"},
         {10, 20},
         true},
        {"any of, none met",
         regular + offerProduct(20, "5"),
         {.id = 20, .needs = "HasMissing|LockedKJV"},
         {10},
         false},
        {"all of, one unmet",
         regular + offerProduct(20, "5"),
         {.id = 20, .needs = "HasKJV+HasMissing"},
         {10},
         false},
        {"all of, all met",
         regular + offerProduct(20, "5"),
         {.id = 20, .needs = "haskjv+HasKJV"},
         {10, 20},
         true},
        {"another kind",
         regular + offerProduct(20, "5"),
         {.id = 20, .needs = "Other"},
         {10},
         false},
    };
    for (const Case& c : cases) {
        auto catalog = Open(c.products, test::OfferXml(c.offer));
        catalog->Filter();
        EXPECT_EQ(Ids(*catalog), c.ids) << c.what;
        TProductCategory& special = catalog->SpecialCategory();
        EXPECT_EQ(special.Count() == 1, c.special) << c.what;
        // The special category must be the very object at index 0 when there is an offer to show,
        // and must not be there otherwise, hence the comparison of addresses. The count comes
        // first because the case with the regular product missing leaves no products to fill a
        // category.
        EXPECT_EQ(
            catalog->Categories().Count() > 0 && &catalog->Categories().GetCategory(0) == &special,
            c.special)
            << c.what;
    }
}

TEST_F(CatalogFilter, ValidUntilIsTheUsersShortDate) {
    const std::pair<const char*, const char*> cases[] = {{"en_US", "1/31/2027"},
                                                         {"en_GB", "31/01/2027"},
                                                         {"de_DE", "31.01.2027"},
                                                         {"C", "2027-01-31"}};
    for (auto [locale, text] : cases) {
        // Must be in force before Filter runs, since the date is turned into text for the
        // validuntil child. The scope ends with each pass, so one locale does not leak into the
        // next.
        test::TScopedDateLocale dates(locale);
        auto catalog = Open(test::ProductXml({.id = 20, .name = "Offer", .price = "25.00"}),
                            test::OfferXml({.id = 20, .expires = "1/31/27"}));
        catalog->Filter();
        const IXMLProductType product = catalog->FindProduct(20);
        ASSERT_TRUE(product) << locale;
        EXPECT_EQ(product.ChildText("validuntil"), text) << locale;
    }
}

// The offer product moves to number 10, so a lookup of 20 finds nothing and its own number
// survives only as DescriptionID. The regular price is carried over as the original text, comma
// included, and the entry in Offers is renumbered as well.
TEST_F(CatalogFilter, AReplacementTakesTheRegularNumber) {
    test::TScopedDateLocale dates("en_US");
    auto catalog =
        Open(test::ProductXml({.id = 10, .name = "Regular", .price = "1,030.00"}) +
                 test::ProductXml({.id = 20, .name = "Offer", .price = "25.00"}),
             test::OfferXml({.id = 20, .replaces = 10, .expires = "1/31/27", .adcode = "XMAS"}));
    catalog->Filter();
    const IXMLProductType product = catalog->FindProduct(10);
    ASSERT_TRUE(product);
    EXPECT_EQ(product.Name(), "Offer");
    EXPECT_EQ(product.ChildText("DescriptionID"), "20");
    EXPECT_EQ(product.ChildText("regularprice"), "1,030.00");
    EXPECT_EQ(product.ChildText("AdCode"), "XMAS");
    EXPECT_EQ(product.ChildText("validuntil"), "1/31/2027");
    EXPECT_FALSE(catalog->FindProduct(20));
    ASSERT_EQ(catalog->Offers().size(), 1u);
    EXPECT_EQ(catalog->Offers()[0].Id(), 10);
    EXPECT_TRUE(catalog->IsSpecial(10));
}

// Both offers undercut 40.00, and the one at 30.00 must win whichever product comes first in the
// file. When it displaces the dearer offer, regularprice has to stay 40.00 and not become 35.00,
// and only one offer entry may remain under number 10.
TEST_F(CatalogFilter, TwoOffersOnOneProductKeepTheCheaperWithTheRegularPrice) {
    for (bool cheaperFirst : {false, true}) {
        const std::string a = test::ProductXml({.id = 20, .name = "Dearer", .price = "35.00"});
        const std::string b = test::ProductXml({.id = 21, .name = "Cheaper", .price = "30.00"});
        auto catalog = Open(test::ProductXml({.id = 10, .name = "Regular", .price = "40.00"}) +
                                (cheaperFirst ? b + a : a + b),
                            test::OfferXml({.id = 20, .replaces = 10}) +
                                test::OfferXml({.id = 21, .replaces = 10}));
        catalog->Filter();
        EXPECT_EQ(Ids(*catalog), std::vector<int>{10}) << cheaperFirst;
        const IXMLProductType product = catalog->FindProduct(10);
        EXPECT_EQ(product.Name(), "Cheaper") << cheaperFirst;
        EXPECT_EQ(product.ChildText("regularprice"), "40.00") << cheaperFirst;
        EXPECT_EQ(product.ChildText("DescriptionID"), "21") << cheaperFirst;
        int entries = 0;
        for (const IXMLOfferType& offer : catalog->Offers()) entries += offer.Id() == 10;
        EXPECT_EQ(entries, 1) << cheaperFirst;
        EXPECT_EQ(catalog->SpecialCategory().Count(), 1) << cheaperFirst;
    }
}

// A product named by an offer is not sold as a regular one when offers are off. That removes 21
// too, which replaces nothing, while 10 stays.
TEST_F(CatalogFilter, OffersOffRemoveOfferProducts) {
    auto catalog = Open(test::ProductXml({.id = 10, .name = "Regular", .price = "30.00"}) +
                            test::ProductXml({.id = 20, .name = "Offer", .price = "5"}) +
                            test::ProductXml({.id = 21, .name = "Other", .price = "5"}),
                        test::OfferXml({.id = 20, .replaces = 10}) + test::OfferXml({.id = 21}));
    catalog->SetOffersEnabled(false);
    catalog->Filter();
    EXPECT_EQ(Ids(*catalog), std::vector<int>{10});
    EXPECT_EQ(catalog->SpecialCategory().Count(), 0);
}

// The special category leads regardless of its name; the others sort without case, which puts
// "bibles" between "Atlases" and "Commentaries". Product 12 belongs to categories 3 and 1, so it
// is listed under both.
TEST_F(CatalogFilter, CategoriesAreSortedByNameWithoutCase) {
    auto catalog = Open(Regulars(), test::OfferXml({.id = 12}));
    catalog->Filter();
    std::vector<std::string> names;
    for (int32_t i = 0; i < catalog->Categories().Count(); ++i)
        names.push_back(catalog->Categories().GetCategory(i).Name());
    EXPECT_EQ(names,
              (std::vector<std::string>{SpecialCategoryName, "Atlases", "bibles", "Commentaries"}));
    // Index 2 because the special category takes index 0. Owned, inactive and excluded products
    // are already gone, so three remain, sorted by name.
    const TProductCategory& bibles = catalog->Categories().GetCategory(2);
    ASSERT_EQ(bibles.Count(), 3);
    EXPECT_EQ(bibles.GetProduct(0).Name(), "Atlas");
    EXPECT_EQ(bibles.GetProduct(1).Name(), "Brand 630");
    EXPECT_EQ(bibles.GetProduct(2).Name(), "Study Bible");
}

TEST_F(CatalogFilter, NoSpecialCategoryWithoutValidOffers) {
    auto catalog = Open(Regulars() + test::ProductXml({.id = 20, .name = "Late", .price = "1"}),
                        test::OfferXml({.id = 20, .effective = "1/1/2027", .expires = "2/1/2027"}));
    catalog->Filter();
    for (int32_t i = 0; i < catalog->Categories().Count(); ++i)
        EXPECT_NE(catalog->Categories().GetCategory(i).Name(), SpecialCategoryName);
}

// These catalogues are well-formed XML, so Open succeeds and the broken reference or date comes to
// light in Filter.
TEST_F(CatalogFilter, DamagedCataloguesFailWithAClearError) {
    struct Case {
        const char* what;
        std::string products;
        std::string offers;
    };
    const Case cases[] = {
        {"missing category", test::ProductXml({.id = 1, .name = "X", .category = "9"}), ""},
        {"missing requirement", test::ProductXml({.id = 1, .name = "X"}),
         test::OfferXml({.id = 1, .needs = "Nowhere"})},
        {"bad date", test::ProductXml({.id = 1, .name = "X"}),
         test::OfferXml({.id = 1, .effective = "soon"})},
    };
    for (const Case& c : cases) {
        auto catalog = Open(c.products, c.offers);
        EXPECT_THROW(catalog->Filter(), EInternalException) << c.what;
    }
}

TEST_F(CatalogFilter, AMissingFileAndAMissingVersion) {
    try {
        TProductCatalog catalog(Dir.Folder());
        ADD_FAILURE();
    } catch (const EInternalException& e) {
        EXPECT_STREQ(e.what(), CatalogRequiredText);
    }
    // The empty third argument leaves out the version attribute that Open normally writes, and
    // GetVersion then answers 0 instead of raising.
    Dir.Write("products.xml", test::CatalogXml("", "", ""));
    EXPECT_EQ(TProductCatalog(Dir.Folder()).GetVersion(), 0);
}

TEST_F(CatalogFilter, OfferDatesSortAndCouponPrices) {
    auto catalog = Open(test::ProductXml({.id = 20, .name = "B", .price = "9.99"}) +
                            test::ProductXml({.id = 21, .name = "A", .price = "5"}),
                        test::OfferXml({.id = 20, .effective = "12/10/2026"}) +
                            test::OfferXml({.id = 21, .effective = "11/30/2026"}));
    catalog->Filter();
    std::vector<IXMLProductType> products{catalog->FindProduct(20), catalog->FindProduct(21)};
    // Sorts in place by the effective date of each product's offer, earliest first, so 21 with
    // 11/30 moves ahead of 20 with 12/10.
    catalog->SortByOfferDate(products);
    EXPECT_EQ(products[0].Id(), 21);
    const IXMLProductType product = catalog->FindProduct(20);
    EXPECT_EQ(GetEffectivePrice(product), TCurrency::FromScaled(99900));
    // The coupon price is stored as text with two decimals: 1234.5678 becomes "1,234.57". The
    // effective price is read back from that text, so it is 12345700 and not the 12345678 passed
    // in. Clearing it brings back the catalogue price of 9.99.
    SetCouponPrice(product, TCurrency::FromScaled(12345678));
    EXPECT_EQ(product.ChildText("couponprice"), "1,234.57");
    EXPECT_EQ(GetEffectivePrice(product), TCurrency::FromScaled(12345700));
    ClearCouponPrice(product);
    EXPECT_EQ(GetEffectivePrice(product), TCurrency::FromScaled(99900));
}

}  // namespace
}  // namespace orinthe
