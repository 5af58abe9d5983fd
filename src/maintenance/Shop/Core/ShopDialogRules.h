// The shop dialog's rules without its widgets: the pages and what Back, Next and the step title
// do on each, the pages Next and Back lead to, the "or3" links and the other addresses of its
// pages, and the product list and product page made from the templates. Catalogue text goes into
// the pages escaped; only the description page and the price wording are HTML by design. The
// online pages' rules: the billing record filled from and saved to the customer details, the
// expiry lists, and what the buttons do while a coupon check or an order runs.
//
// Thread-safety: plain functions; the product views act on the catalogue they come from.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "maintenance/Shop/Core/OrderForms.h"
#include "maintenance/Shop/Core/ProductCatalogModel.h"
#include "maintenance/Shop/Core/UserInfo.h"

namespace orinthe {

class TProductCatalog;
class TProductCategory;
class TShoppingCart;

enum class TShopPage : uint8_t {
    spIntro,
    spBrowse,
    spMissingBook,
    spMethod,
    spPhoneOrder,
    spFinal,
    spOnlineOrder,
    spOnlineSummary,
    spOrderSubmit,
    spOnlineError,
};

inline constexpr const char* ShopAllProductsSuffix = " - Showing all products";
inline constexpr const char* ShopAlreadyInCartText = "That item is already in your cart.";
inline constexpr const char* ShopProductNotFoundText =
    "The specific product you are looking for could not be found in your product catalog. It's "
    "possible you already own this product, or it is simply unavailable at this time.";
inline constexpr const char* ShopSalePriceText = "<span class=\"sale\">Sale Price</span>";
inline constexpr const char* ShopNoDescriptionText =
    "<br><p>The description file for this product could not be located. You can select "
    "<i>Check for Updates</i> from the Help menu to check for new catalog information.</p>";

// The largest product description shown.
inline constexpr uintmax_t kShopDescriptionLimit = uintmax_t{1} << 20;

// What the buttons and the step title show on a page. Keep*: the button stays as it was.
struct TShopStep {
    bool BackEnabled = true;
    bool NextEnabled = true;
    bool KeepBack = false;
    bool KeepNext = false;
    bool ButtonsVisible = true;
    bool CloseEnabled = true;
    std::string StepLabel;
};
// What runs behind the pages and what the last order left.
struct TShopRunState {
    // A coupon check or an order is on its way: Back, Next and Close wait for it.
    bool Busy = false;
    // The last order got no answer that says whether it was placed: no Back to send it again.
    bool OrderStateUnknown = false;
};
TShopStep ShopStep(TShopPage page, bool cartEmpty, bool showAll, const TShopRunState& run = {});

// What Next and Back decide on from the dialog.
struct TShopMoveState {
    int32_t MissingBooks = 0;
    bool CartHasLibraryDisc = false;
    bool OrderByPhone = false;
};
// Next from the page (the intro's coupon check and the online pages' own steps aside). A free
// cart goes on like any other: the order still goes to the server.
TShopPage NextShopPage(TShopPage page, const TShopMoveState& state);
// Back from the page; the page itself when Back goes nowhere.
TShopPage BackShopPage(TShopPage page, const TShopMoveState& state);

// An address a shop page navigates to.
struct TShopLink {
    enum TKind : uint8_t {
        lkCommand,  // "or3": Command with the "prod" parameter (0 when missing or no number)
        lkAnchor,   // "#name" or "about:blank#name": scroll the product page to Anchor
        lkContent,  // http and https: shown in the view
        lkDesktop,  // mailto: handed to the desktop
        lkRefused,  // file: and anything else
    };
    TKind Kind = lkRefused;
    std::string Command;
    int32_t Product = 0;
    std::string Anchor;
};
TShopLink ParseShopLink(std::string_view url);

// The product list's item: the tags of "proditemtemplate.html" for a product and its row.
std::string ProductItemTag(const IXMLProductType& product, int32_t row,
                           const std::string& cartIcon, const std::string& tag);
// The product page's tags; the description comes from ProductsFolder + "prod%d.html".
std::string ProductDetailTag(const IXMLProductType& product, const std::string& cartIcon,
                             const std::string& productsFolder, const std::string& tag);
// The list template with its first line that is exactly "#" replaced by the items.
std::string ProductListPage(std::string_view listTemplate, const std::string& items);
// The items of the category's products, library discs left out, rows counted from 0.
std::string ProductListItems(const TProductCategory& category, std::string_view itemTemplate,
                             const std::string& cartIcon);
// The books of the cart's product definitions that HasFile says the library lacks (not held, or
// held without a file).
int32_t MissingBooks(const TShoppingCart& cart,
                     const std::function<bool(int32_t pub, int32_t book)>& hasFile);
// True when the filtered catalogue holds nothing but library discs (or nothing).
bool OnlyLibraryDiscs(const TProductCatalog& catalog);
// The first filtered library disc's number; 0 when the catalogue offers none.
int32_t LibraryDiscProduct(const TProductCatalog& catalog);

// The order line's number: ("Shop", "OrderPhone") of the program's settings.
inline constexpr const char* ShopSettingsSection = "Shop";
inline constexpr const char* ShopOrderPhoneKey = "OrderPhone";
inline constexpr const char* ShopDefaultOrderPhone = "1-800-555-0199";
std::string ShopOrderPhone();

// "01 - Jan" to "12 - Dec".
std::vector<std::string> ExpireMonthEntries();
// The expiry years: this one and the 20 after it.
std::vector<int32_t> ExpireYears(int32_t currentYear);

// The billing record from the saved details: the first country whose code is the saved one (the
// list's first when none is), then its state by code (none chosen when not found). No card data.
TBillingInfo BillingFromUserInfo(const TUserInfo& user);
// The details kept after an order: the billing fields with the country's and the state's codes;
// never the card.
TUserInfo UserInfoFromBilling(const TBillingInfo& info);

}  // namespace orinthe
