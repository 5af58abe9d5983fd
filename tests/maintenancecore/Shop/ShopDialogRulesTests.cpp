/*
 * Tests the rules behind the shop dialog without showing a window. The first half feeds pages and
 * state records to free functions for button states, page order, billing details, expiry lists and
 * links. The second half uses the ShopProducers fixture, which writes a catalogue to a temporary
 * folder and filters it, to check the HTML text, the order phone setting, the library disc and the
 * count of missing books. Page order and button states come from separate functions, so a change
 * to one page usually touches more than one table here.
 */
#include "maintenance/Shop/Core/ShopDialogRules.h"

#include <gtest/gtest.h>

#include "foundation/PageProducers.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "maintenance/Shop/Core/CountryLists.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"
#include "maintenance/Shop/Core/ShoppingCarts.h"
#include "maintenancecore/Shop/CatalogFixture.h"

namespace orinthe {
namespace {

using P = TShopPage;

// With an empty cart the browse page offers no Next, and showing all products extends its title.
// The submit page allows neither moving nor closing, and the final page hides the buttons. The
// keep column stands for both Keep flags being set, which of these pages only the summary asks
// for.
TEST(ShopDialogRules, ButtonsAndTitlesByPage) {
    struct TCase {
        P page;
        bool cartEmpty, showAll;
        bool back, next, keep, visible, close;
        const char* label;
    } cases[] = {
        {P::spIntro, true, false, false, true, false, true, true, "Introduction"},
        {P::spBrowse, true, false, true, false, false, true, true, "Browse Product Catalog"},
        {P::spBrowse, false, true, true, true, false, true, true,
         "Browse Product Catalog - Showing all products"},
        {P::spMissingBook, false, false, true, true, false, true, true, "Order Library CD"},
        {P::spMethod, false, false, true, true, false, true, true,
         "Select to order online or by phone"},
        {P::spPhoneOrder, false, false, true, false, false, true, true, "Place your order"},
        {P::spOnlineOrder, false, false, true, true, false, true, true,
         "Provide your billing information"},
        {P::spOnlineSummary, false, false, true, true, true, true, true, ""},
        {P::spFinal, false, false, true, true, false, false, true, ""},
        {P::spOrderSubmit, false, false, false, false, false, true, false,
         "Submitting your order"},
        {P::spOnlineError, false, false, true, false, false, true, true, "Online order error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Called without a run state, which means that nothing is busy and no order is in doubt;
        // the next test passes one.
        const TShopStep step = ShopStep(c.page, c.cartEmpty, c.showAll);
        EXPECT_EQ(step.BackEnabled, c.back);
        EXPECT_EQ(step.NextEnabled, c.next);
        EXPECT_EQ(step.KeepBack && step.KeepNext, c.keep);
        EXPECT_EQ(step.ButtonsVisible, c.visible);
        EXPECT_EQ(step.CloseEnabled, c.close);
        EXPECT_EQ(step.StepLabel, c.label);
    }
}

// Busy switches off Back, Next and Close on the pages tried, whatever the page would allow by
// itself. An unknown order state matters only on the error page: its Back would lead to the
// billing form and from there to a second submission, so it is disabled and only Close is left.
TEST(ShopDialogRules, ButtonsWaitForWorkAndAnUnknownOrderHasNoBack) {
    const TShopRunState busy{.Busy = true};
    const TShopRunState unknown{.OrderStateUnknown = true};
    struct TCase {
        P page;
        TShopRunState run;
        bool back, next, close;
    } cases[] = {
        {P::spIntro, busy, false, false, false},          // a coupon check
        {P::spOnlineSummary, busy, false, false, false},  // Keep* gives way to the wait
        {P::spOrderSubmit, busy, false, false, false},
        {P::spOnlineError, {}, true, false, true},  // refused: Back to the form
        {P::spOnlineError, unknown, false, false, true},
        {P::spOnlineOrder, unknown, true, true, true},  // only the error page cares
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.page));
        const TShopStep step = ShopStep(c.page, false, false, c.run);
        EXPECT_EQ(step.BackEnabled, c.back);
        EXPECT_EQ(step.NextEnabled, c.next);
        EXPECT_EQ(step.CloseEnabled, c.close);
        // A Keep flag beside a busy state would contradict the disabled buttons, so neither may be
        // set then.
        EXPECT_FALSE(c.run.Busy && (step.KeepBack || step.KeepNext));
    }
}

// Saved country and state texts are matched against the code lists without regard to case. A
// country that is not a code, such as "USA", or an empty one falls back to the first country, US.
// A state is then looked up within that country, so TX survives under US but is dropped under DE,
// which has no states.
TEST(ShopDialogRules, TheBillingRecordComesFromAndGoesToTheSavedDetails) {
    struct TCase {
        const char* name;
        std::string country, state;
        std::string countryCode, stateCode;  // after the round trip
    } cases[] = {
        {"the default USA is no code: the first country", "USA", "TX", "US", "TX"},
        {"codes without regard to case", "ca", "ont", "CA", "ONT"},
        {"an unknown state: none chosen", "US", "ZZ", "US", ""},
        {"a country without states", "DE", "TX", "DE", ""},
        {"nothing saved", "", "", "US", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TUserInfo user{.First = "Ann", .Middle = "M", .Last = "Lee", .Addr1 = "1 Main",
                       .Addr2 = "", .City = "Waco", .State = c.state, .Zip = "76701",
                       .Country = c.country, .Phone = "555", .Email = "a@b.org"};
        const TBillingInfo info = BillingFromUserInfo(user);
        // Saved details hold no card data, so the card number and the verification code must start
        // out empty.
        EXPECT_TRUE(info.CardNumber.empty() && info.VerifyCode.empty());
        const TUserInfo back = UserInfoFromBilling(info);
        EXPECT_EQ(back.Country, c.countryCode);
        EXPECT_EQ(back.State, c.stateCode);
        // The billing record has no middle name, so that is lost on the way. Once this and the two
        // normalized codes are adjusted, comparing whole records proves that the other fields come
        // back unchanged.
        user.Middle.clear();
        user.Country = c.countryCode;
        user.State = c.stateCode;
        EXPECT_EQ(back, user);
    }
}

TEST(ShopDialogRules, ExpiryLists) {
    const std::vector<std::string> months = ExpireMonthEntries();
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months.front(), "01 - Jan");
    EXPECT_EQ(months.back(), "12 - Dec");
    const std::vector<int32_t> years = ExpireYears(2026);
    // Both ends count: the given year plus the 20 that follow make 21 entries.
    ASSERT_EQ(years.size(), 21u);
    EXPECT_EQ(years.front(), 2026);
    EXPECT_EQ(years.back(), 2046);
}

// Missing books put the page for the library CD between browse and method, in both directions,
// unless a library disc is already in the cart. The phone order skips the billing and summary
// pages. A page with no way onward or back answers with itself, as the submit and final pages do
// for both.
TEST(ShopDialogRules, NextAndBackByPage) {
    struct TCase {
        const char* name;
        P page;
        TShopMoveState state;
        P next, back;
    } cases[] = {
        {"intro", P::spIntro, {}, P::spBrowse, P::spIntro},
        {"browse, nothing missing (a free cart too)", P::spBrowse, {}, P::spMethod, P::spIntro},
        {"browse, books missing", P::spBrowse, {.MissingBooks = 2}, P::spMissingBook, P::spIntro},
        {"browse, missing but a disc in the cart", P::spBrowse,
         {.MissingBooks = 2, .CartHasLibraryDisc = true}, P::spMethod, P::spIntro},
        {"missing books", P::spMissingBook, {.MissingBooks = 1}, P::spMethod, P::spBrowse},
        {"method online, books missing", P::spMethod, {.MissingBooks = 1}, P::spOnlineOrder,
         P::spMissingBook},
        {"method by phone", P::spMethod, {.OrderByPhone = true}, P::spPhoneOrder, P::spBrowse},
        {"phone order", P::spPhoneOrder, {}, P::spPhoneOrder, P::spMethod},
        {"billing", P::spOnlineOrder, {}, P::spOnlineSummary, P::spMethod},
        {"summary", P::spOnlineSummary, {}, P::spOrderSubmit, P::spOnlineOrder},
        {"error", P::spOnlineError, {}, P::spOnlineError, P::spOnlineOrder},
        {"submitting", P::spOrderSubmit, {}, P::spOrderSubmit, P::spOrderSubmit},
        {"final", P::spFinal, {}, P::spFinal, P::spFinal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NextShopPage(c.page, c.state), c.next);
        EXPECT_EQ(BackShopPage(c.page, c.state), c.back);
    }
}

// Links are sorted into kinds by their scheme. Schemes that begin with "or3" are commands: the
// command name comes out in lower case, prod may follow either "&" or a second "?", and a missing
// or non-numeric product reads as 0. An unknown command is still parsed and left for the caller to
// judge. Web links are content, mailto goes to the desktop, and the remaining schemes in the
// table, like an empty text, are refused.
TEST(ShopDialogRules, LinksOfTheShopPages) {
    using K = TShopLink;
    struct TCase {
        const char* url;
        TShopLink::TKind kind;
        const char* command;
        int32_t product;
        const char* anchor;
    } cases[] = {
        {"or3://add?prod=12&x=1", K::lkCommand, "add", 12, ""},
        {"or3://detail?x=1?prod=7", K::lkCommand, "detail", 7, ""},
        {"OR3://Display?prod=3", K::lkCommand, "display", 3, ""},
        {"or3x:add?prod=5", K::lkCommand, "add", 5, ""},
        {"or3://add", K::lkCommand, "add", 0, ""},
        {"or3://add?prod=abc", K::lkCommand, "add", 0, ""},
        {"or3://frobnicate?prod=4", K::lkCommand, "frobnicate", 4, ""},
        {"#contents", K::lkAnchor, "", 0, "contents"},
        {"about:blank#top", K::lkAnchor, "", 0, "top"},
        {"https://example.org/a", K::lkContent, "", 0, ""},
        {"HTTP://example.org/a", K::lkContent, "", 0, ""},
        {"mailto:sales@example.org", K::lkDesktop, "", 0, ""},
        {"file:///etc/passwd", K::lkRefused, "", 0, ""},
        {"javascript:alert(1)", K::lkRefused, "", 0, ""},
        {"or:x", K::lkRefused, "", 0, ""},
        {"", K::lkRefused, "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const TShopLink link = ParseShopLink(c.url);
        EXPECT_EQ(link.Kind, c.kind);
        EXPECT_EQ(link.Command, c.command);
        EXPECT_EQ(link.Product, c.product);
        EXPECT_EQ(link.Anchor, c.anchor);
    }
}

// A library disc product.
std::string DiscXml(int id) {
    // Relies on the fixture writing the islibrary value as "False". Only the opening tag and the
    // value are swapped, so the closing tag stays; should the text ever change, find gives npos
    // and replace throws.
    std::string xml = test::ProductXml({.id = id, .name = "Disc"});
    const std::string from = "<islibrary>False";
    xml.replace(xml.find(from), from.size(), "<islibrary>True");
    return xml;
}

class ShopProducers : public test::TShopFoldersTest {
  protected:
    // Writes, opens and filters in one go. A second call destroys the catalogue of the first, so
    // references, products and categories taken from the earlier one must not be used afterwards.
    // No library or brand is set, so nothing is dropped on those grounds.
    TProductCatalog& Catalog(const std::string& products) {
        Dir.Write("shared/Products/products.xml", test::CatalogXml(products, ""));
        FCatalog = std::make_unique<TProductCatalog>(Dir.Folder() + "shared/Products/");
        FCatalog->SetToday(test::FixtureToday());
        FCatalog->Filter();
        return *FCatalog;
    }

  private:
    std::unique_ptr<TProductCatalog> FCatalog;
};

// Names are escaped once in the XML, decoded on loading and must be escaped again for HTML. The
// item row and the detail page answer different tags: only rows know Row and RowClass, only
// details know Author, and the row answers "ID" but not "id". An unknown tag gives empty text.
TEST_F(ShopProducers, CatalogueTextIsEscapedAndTheTagsAnswer) {
    TProductCatalog& catalog = Catalog(
        test::ProductXml({.id = 4, .name = "&lt;b&gt;Bold &amp; Co", .price = "1234.5"}) +
        test::ProductXml({.id = 5,
                          .name = "Sale",
                          .price = "5.00",
                          .extra = "<regularprice>8.00</regularprice><author>&lt;i&gt;</author>"}) +
        DiscXml(6));
    const IXMLProductType bold = catalog.FindProduct(4);
    const IXMLProductType sale = catalog.FindProduct(5);
    ASSERT_TRUE(bold && sale);
    struct TCase {
        const char* tag;
        const char* item;
        const char* detail;
    } cases[] = {
        {"ID", "4", "4"},
        {"id", "", "4"},
        {"name", "&lt;b&gt;Bold &amp; Co", "&lt;b&gt;Bold &amp; Co"},
        {"Price", "$1,234.50", "$1,234.50"},
        {"PriceText", "Price", "Price"},
        {"RowClass", "odd", ""},
        {"Row", "3", ""},
        {"CartIcon", "/d/cart.gif?a&amp;b", "/d/cart.gif?a&amp;b"},
        {"Author", "", "A. Writer"},
        {"Unknown", "", ""},
    };
    const std::string folder = Dir.Folder() + "shared/Products/";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(ProductItemTag(bold, 3, "/d/cart.gif?a&b", c.tag), c.item);
        EXPECT_EQ(ProductDetailTag(bold, "/d/cart.gif?a&b", folder, c.tag), c.detail);
    }
    EXPECT_EQ(ProductItemTag(bold, 2, "", "RowClass"), "even");
    // A regularprice child marks a product as on sale. It changes the label in the list and adds
    // the old price in brackets on the detail page.
    EXPECT_EQ(ProductItemTag(sale, 0, "", "PriceText"), ShopSalePriceText);
    EXPECT_EQ(ProductDetailTag(sale, "", folder, "Price"), "$5.00 (Reg. $8.00)");
    // The description page is HTML by design; a missing one says so.
    EXPECT_EQ(ProductDetailTag(bold, "", folder, "DetailText"), ShopNoDescriptionText);
    // The description file is found by product number, prod4.html for product 4, and is read anew,
    // since the same catalogue object now returns the text.
    Dir.Write("shared/Products/prod4.html", "<p>About <b>it</b></p>");
    EXPECT_EQ(ProductDetailTag(bold, "", folder, "DetailText"), "<p>About <b>it</b></p>");
    // One character over the limit: a file that is too large is treated like a missing one instead
    // of being cut short.
    Dir.Write("shared/Products/prod4.html", std::string(kShopDescriptionLimit + 1, 'x'));
    EXPECT_EQ(ProductDetailTag(bold, "", folder, "DetailText"), ShopNoDescriptionText);
    EXPECT_FALSE(OnlyLibraryDiscs(catalog));
}

TEST_F(ShopProducers, TheListPageSkipsDiscsAndFillsTheHashLine) {
    TProductCatalog& catalog =
        Catalog(test::ProductXml({.id = 1, .name = "One"}) +
                DiscXml(2) +
                test::ProductXml({.id = 3, .name = "Three"}));
    const TProductCategory* bibles = catalog.Categories().Find(1);
    ASSERT_NE(bibles, nullptr);
    // Rows are counted from 0 over the products actually shown. The disc between them takes no row
    // number, so product 3 is row 1 and odd, and the stripes keep alternating.
    const std::string items = ProductListItems(*bibles, "[<#Row> <#RowClass> <#ID>]", "");
    // Only the first line that consists of nothing but the hash sign is filled. The indented one
    // before it and the second bare one after it stay as they are, and line ends come out as CR
    // LF, with one added at the end.
    EXPECT_EQ(items, "[0 even 1][1 odd 3]");
    EXPECT_EQ(ProductListPage("<ul>\n #\n#\n#\n</ul>", items),
              "<ul>\r\n #\r\n" + items + "\r\n#\r\n</ul>\r\n");
    // Each call here replaces the catalogue, so the category pointer taken above is no longer
    // valid. An empty catalogue also counts as holding only discs.
    EXPECT_TRUE(OnlyLibraryDiscs(Catalog(DiscXml(2))));
    EXPECT_TRUE(OnlyLibraryDiscs(Catalog("")));
}

// The settings must be initialized before they are read. The value is looked up on each call and
// trimmed, so a change shows at once, and a value of blanks alone counts as not set.
TEST_F(ShopProducers, TheOrderLineIsASettingWithABuiltInDefault) {
    InitPropertyStreams();
    EXPECT_EQ(ShopOrderPhone(), ShopDefaultOrderPhone);
    auto settings = OpenProgramSettings()->GetCategory(ShopSettingsSection);
    settings->WriteString(ShopOrderPhoneKey, " 1-888-555-0123 ");
    EXPECT_EQ(ShopOrderPhone(), "1-888-555-0123");
    settings->WriteString(ShopOrderPhoneKey, "  ");
    EXPECT_EQ(ShopOrderPhone(), ShopDefaultOrderPhone);
}

// Zero means that no disc is on sale. With several, the first in the filtered catalogue wins, here
// 7 ahead of 8.
TEST_F(ShopProducers, TheLibraryDiscIsTheFirstFilteredOne) {
    EXPECT_EQ(LibraryDiscProduct(Catalog(test::ProductXml({.id = 1, .name = "Book"}))), 0);
    EXPECT_EQ(LibraryDiscProduct(Catalog(test::ProductXml({.id = 1, .name = "Book"}) +
                                         DiscXml(7) + DiscXml(8))),
              7);
}

// Books are counted per product in the cart, without removing duplicates. With (1, 2) on file,
// product 1 lacks only (1, 3), which gives 1. With nothing on file, products 1 and 2 lack two
// books and one, which gives 3 although (1, 2) occurs twice. An empty cart and a product without a
// definition add nothing.
TEST_F(ShopProducers, MissingBooksCountsEveryBookWithoutAFile) {
    // "AB": one digit a number; books 1-2 and 1-3, then 1-2 again in another product.
    TProductCatalog& catalog =
        Catalog(test::ProductXml({.id = 1, .name = "Set", .definition = "ABBCBD"}) +
                test::ProductXml({.id = 2, .name = "One", .definition = "ABBC"}) +
                test::ProductXml({.id = 3, .name = "None"}));
    TShoppingCart cart(catalog);
    const auto has12 = [](int32_t pub, int32_t book) { return pub == 1 && book == 2; };
    EXPECT_EQ(MissingBooks(cart, has12), 0);
    cart.AddProduct(3);
    EXPECT_EQ(MissingBooks(cart, has12), 0);
    cart.AddProduct(1);
    EXPECT_EQ(MissingBooks(cart, has12), 1);
    cart.AddProduct(2);
    EXPECT_EQ(MissingBooks(cart, [](int32_t, int32_t) { return false; }), 3);
}

}  // namespace
}  // namespace orinthe
