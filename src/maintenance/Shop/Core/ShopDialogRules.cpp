/*
 * Holds the decisions behind the shop dialog as plain functions that keep no state between calls.
 * ShopStep, NextShopPage and BackShopPage decide the buttons and the moves between order pages
 * from the state passed in. ParseShopLink classifies a clicked address, and the tag functions fill
 * HTML templates from products that the catalogue's Filter has prepared. The remaining functions
 * answer questions about the cart and the catalogue, read the order phone number from the
 * settings, and convert billing details to and from their saved form.
 */
#include "maintenance/Shop/Core/ShopDialogRules.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <utility>

#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/PageProducers.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "maintenance/Shop/Core/CountryLists.h"
#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"
#include "maintenance/Shop/Core/ShoppingCarts.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

// The whole text must be a number that fits. "12" gives 12, while "12a", " 12", an empty text and
// an overflowing value all give 0; "-5" gives -5, so callers that need a positive number test for
// it.
int32_t NumberOr0(std::string_view text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The "regularprice" child is added by TProductCatalog::ApplyOffers when an offer product takes
// the place of a regular one, so its presence marks a sale price.
std::string PriceTextOf(const IXMLProductType& product) {
    return product.HasChild("regularprice") ? ShopSalePriceText : "Price";
}

// Changes ASCII letters only, so the result does not depend on the locale and other bytes pass
// through as they are.
std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

// Each case changes only what differs from the defaults of TShopStep.
TShopStep ShopStep(TShopPage page, bool cartEmpty, bool showAll, const TShopRunState& run) {
    TShopStep step;
    switch (page) {
        case TShopPage::spIntro:
            step.BackEnabled = false;
            step.StepLabel = "Introduction";
            break;
        case TShopPage::spBrowse:
            // The order pages are reached only with something in the cart.
            step.NextEnabled = !cartEmpty;
            step.StepLabel = std::string("Browse Product Catalog") +
                             (showAll ? ShopAllProductsSuffix : "");
            break;
        case TShopPage::spMissingBook:
            step.StepLabel = "Order Library CD";
            break;
        case TShopPage::spMethod:
            step.StepLabel = "Select to order online or by phone";
            break;
        case TShopPage::spPhoneOrder:
            step.NextEnabled = false;
            step.StepLabel = "Place your order";
            break;
        case TShopPage::spOnlineOrder:
            step.StepLabel = "Provide your billing information";
            break;
        case TShopPage::spOnlineSummary:
            step.KeepBack = step.KeepNext = true;
            break;
        case TShopPage::spFinal:
            step.ButtonsVisible = false;
            break;
        case TShopPage::spOrderSubmit:
            step.BackEnabled = step.NextEnabled = step.CloseEnabled = false;
            step.StepLabel = "Submitting your order";
            break;
        case TShopPage::spOnlineError:
            // Back leads from here to the billing page, from which the order can be submitted
            // again, so it stays off while the outcome of the first attempt is unknown.
            step.BackEnabled = !run.OrderStateUnknown;
            step.NextEnabled = false;
            step.StepLabel = "Online order error";
            break;
    }
    // Applied after the switch so that it overrides each page's choice. The Keep flags are cleared
    // as well, so that nothing but the disabled state is asked for.
    if (run.Busy) {
        step.BackEnabled = step.NextEnabled = step.CloseEnabled = false;
        step.KeepBack = step.KeepNext = false;
    }
    return step;
}

TShopPage NextShopPage(TShopPage page, const TShopMoveState& state) {
    switch (page) {
        case TShopPage::spIntro:
            return TShopPage::spBrowse;
        case TShopPage::spBrowse:
            // The library disc page is shown only when books are missing and the cart does not
            // already hold a disc.
            return state.MissingBooks > 0 && !state.CartHasLibraryDisc ? TShopPage::spMissingBook
                                                                       : TShopPage::spMethod;
        case TShopPage::spMissingBook:
            return TShopPage::spMethod;
        case TShopPage::spMethod:
            return state.OrderByPhone ? TShopPage::spPhoneOrder : TShopPage::spOnlineOrder;
        case TShopPage::spOnlineOrder:
            return TShopPage::spOnlineSummary;
        case TShopPage::spOnlineSummary:
            return TShopPage::spOrderSubmit;
        // The phone order, submit, error and final pages have no next page here; getting the same
        // page back means that no move takes place.
        default:
            return page;
    }
}

TShopPage BackShopPage(TShopPage page, const TShopMoveState& state) {
    switch (page) {
        case TShopPage::spBrowse:
            return TShopPage::spIntro;
        case TShopPage::spMissingBook:
            return TShopPage::spBrowse;
        case TShopPage::spMethod:
            return state.MissingBooks > 0 ? TShopPage::spMissingBook : TShopPage::spBrowse;
        case TShopPage::spOnlineOrder:
        case TShopPage::spPhoneOrder:
            return TShopPage::spMethod;
        case TShopPage::spOnlineSummary:
        case TShopPage::spOnlineError:
            return TShopPage::spOnlineOrder;
        // The introduction, submit and final pages have no way back and return themselves.
        default:
            return page;
    }
}

// The order of the tests matters: anchors are recognised before the scheme is read, since
// "about:blank#top" would otherwise count as an address with the scheme "about".
TShopLink ParseShopLink(std::string_view url) {
    TShopLink link;
    const size_t hash = url.find('#');
    // The prefix is 12 characters long including the '#', so a match also proves that hash is 11
    // and the anchor starts right after it.
    if (hash == 0 || LowerCase(url.substr(0, 12)) == "about:blank#") {
        link.Kind = TShopLink::lkAnchor;
        link.Anchor = std::string(url.substr(hash + 1));
        return link;
    }
    const size_t colon = url.find(':');
    // A colon counts as the end of a scheme only if no '/', '?' or '#' comes before it; in
    // "page?x=a:b" it belongs to the parameters.
    const bool hasScheme = colon != std::string_view::npos &&
                           url.substr(0, colon).find_first_of("/?#") == std::string_view::npos;
    const std::string scheme = hasScheme ? LowerCase(url.substr(0, colon)) : std::string();
    if (scheme == "http" || scheme == "https") {
        link.Kind = TShopLink::lkContent;
        return link;
    }
    if (scheme == "mailto") {
        link.Kind = TShopLink::lkDesktop;
        return link;
    }
    // Any scheme that begins with "or3" is a command. Other addresses, including those without a
    // scheme, leave with the default Kind.
    if (scheme.size() < 3 || scheme.compare(0, 3, "or3") != 0) return link;
    link.Kind = TShopLink::lkCommand;
    std::string_view rest = url.substr(colon + 1);
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    const size_t end = rest.find_first_of("/?&#");
    link.Command = LowerCase(rest.substr(0, end));
    if (end == std::string_view::npos) return link;
    std::string_view params = rest.substr(end + 1);
    while (!params.empty()) {
        // Both '&' and '?' separate parameters. Unknown names and parts without '=' are skipped,
        // and the last "prod" wins if it is repeated.
        const size_t next = params.find_first_of("&?");
        const std::string_view part = params.substr(0, next);
        const size_t equals = part.find('=');
        if (equals != std::string_view::npos && LowerCase(part.substr(0, equals)) == "prod")
            link.Product = NumberOr0(part.substr(equals + 1));
        if (next == std::string_view::npos) break;
        params.remove_prefix(next + 1);
    }
    return link;
}

std::string ProductItemTag(const IXMLProductType& product, int32_t row,
                           const std::string& cartIcon, const std::string& tag) {
    if (tag == "ID") return std::to_string(product.Id());
    if (SameTextNoCase(tag, "Name")) return EscapeHTML(product.Name());
    // Rows count from 0, so the first row is "even".
    if (SameTextNoCase(tag, "RowClass")) return row % 2 != 0 ? "odd" : "even";
    if (SameTextNoCase(tag, "Row")) return std::to_string(row);
    if (SameTextNoCase(tag, "CartIcon")) return EscapeHTML(cartIcon);
    if (SameTextNoCase(tag, "Price")) return EscapeHTML(FormatPrice(true, GetProductPrice(product)));
    if (SameTextNoCase(tag, "PriceText")) return PriceTextOf(product);
    // An unknown tag yields nothing, so it vanishes from the page.
    return "";
}

std::string ProductDetailTag(const IXMLProductType& product, const std::string& cartIcon,
                             const std::string& productsFolder, const std::string& tag) {
    if (SameTextNoCase(tag, "ID")) return std::to_string(product.Id());
    if (SameTextNoCase(tag, "Name")) return EscapeHTML(product.Name());
    if (SameTextNoCase(tag, "Author")) return EscapeHTML(product.Author());
    if (SameTextNoCase(tag, "Publisher")) return EscapeHTML(product.Publisher());
    if (SameTextNoCase(tag, "CartIcon")) return EscapeHTML(cartIcon);
    if (SameTextNoCase(tag, "PriceText")) return PriceTextOf(product);
    if (SameTextNoCase(tag, "Price")) {
        std::string text = FormatPrice(true, GetEffectivePrice(product));
        // A product standing in for a regular one also shows the regular price that ApplyOffers
        // saved with it.
        if (product.HasChild("regularprice"))
            text += " (Reg. " + FormatPriceText(product.ChildText("regularprice")) + ")";
        return EscapeHTML(text);
    }
    if (SameTextNoCase(tag, "DetailText")) {
        const int32_t description = NumberOr0(Trimmed(product.ChildText("DescriptionID")));
        const std::string file = productsFolder + "prod" +
                                 std::to_string(description > 0 ? description : product.Id()) +
                                 ".html";
        // With the error code a missing file is reported instead of thrown. The code must be
        // tested before size, which holds no real length after a failure.
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        // A description that is missing or too large for a page is not shown.
        return !ec && size <= kShopDescriptionLimit ? platform::ReadWholeFile(file)
                                                    : ShopNoDescriptionText;
    }
    return "";
}

std::string ProductListPage(std::string_view listTemplate, const std::string& items) {
    std::string out;
    bool replaced = false;
    for (const std::string& line : TextToLines(listTemplate)) {
        // Only the first line that is exactly "#" is replaced; later ones are copied like other
        // text. A template without such a line yields a page without the items.
        if (!replaced && line == "#") {
            out += items;
            replaced = true;
        } else {
            out += line;
        }
        // Added after the items too, so each template line ends in CRLF whatever line ends the
        // template had.
        out += "\r\n";
    }
    return out;
}

std::string ProductListItems(const TProductCategory& category, std::string_view itemTemplate,
                             const std::string& cartIcon) {
    std::string items;
    int32_t row = 0;
    for (int32_t i = 0; i < category.Count(); ++i) {
        const IXMLProductType product = category.GetProduct(i);
        if (product.Islibrary()) continue;
        items += ProducePage(itemTemplate, [&](const std::string& tag, const TTagParams&) {
            return ProductItemTag(product, row, cartIcon, tag);
        });
        // Counts only the rows written, not the index, so a skipped library product does not break
        // the alternation: products at indexes 0 and 2 around it become rows 0 and 1.
        ++row;
    }
    return items;
}

// Counts per cart item, so a book contained in two products counts twice. The page moves only test
// whether their MissingBooks is above 0.
int32_t MissingBooks(const TShoppingCart& cart,
                     const std::function<bool(int32_t pub, int32_t book)>& hasFile) {
    int32_t missing = 0;
    for (int32_t i = 0; i < cart.Count(); ++i) {
        const std::string definition = cart.GetItem(i).Definition();
        if (definition.empty()) continue;
        TBookIDArray books;
        ParseProductDefinition(definition, books);
        for (const TBookID& id : books)
            if (!hasFile(id.Pub, id.Book)) ++missing;
    }
    return missing;
}

// Looks at the filtered products, and is also true when there are none.
bool OnlyLibraryDiscs(const TProductCatalog& catalog) {
    for (int32_t i = 0; i < catalog.ProductCount(); ++i)
        if (!catalog.GetProduct(i).Islibrary()) return false;
    return true;
}

// After Filter the products are in number order, so this is the disc with the lowest number; 0
// means there is none.
int32_t LibraryDiscProduct(const TProductCatalog& catalog) {
    for (int32_t i = 0; i < catalog.ProductCount(); ++i)
        if (catalog.GetProduct(i).Islibrary()) return catalog.GetProduct(i).Id();
    return 0;
}

std::string ShopOrderPhone() {
    const std::string phone = Trimmed(OpenProgramSettings()
                                          ->GetCategory(ShopSettingsSection)
                                          ->ReadString(ShopOrderPhoneKey, ShopDefaultOrderPhone));
    // ReadString covers a setting that is absent; this covers one that is present but blank.
    return phone.empty() ? ShopDefaultOrderPhone : phone;
}

std::vector<std::string> ExpireMonthEntries() {
    std::vector<std::string> entries;
    // Single digits get a leading zero, so month 3 starts with "03 - " and month 10 with "10 - ".
    for (int32_t month = 1; month <= 12; ++month)
        entries.push_back((month < 10 ? "0" : "") + std::to_string(month) + " - " +
                          ShortMonthName(month));
    return entries;
}

std::vector<int32_t> ExpireYears(int32_t currentYear) {
    std::vector<int32_t> years;
    // Both ends are included, which makes 21 entries: 2030 gives 2030 to 2050.
    for (int32_t year = currentYear; year <= currentYear + 20; ++year) years.push_back(year);
    return years;
}

namespace {

// The saved details' fields and the billing record's, one for one.
constexpr std::pair<std::string TUserInfo::*, std::string TBillingInfo::*> kDetailFields[] = {
    {&TUserInfo::First, &TBillingInfo::FirstName}, {&TUserInfo::Last, &TBillingInfo::LastName},
    {&TUserInfo::Addr1, &TBillingInfo::Address1},  {&TUserInfo::Addr2, &TBillingInfo::Address2},
    {&TUserInfo::City, &TBillingInfo::City},       {&TUserInfo::Zip, &TBillingInfo::Zip},
    {&TUserInfo::Phone, &TBillingInfo::Phone},     {&TUserInfo::Email, &TBillingInfo::Email},
};

}  // namespace

// Country and state are missing from kDetailFields because the billing record holds them as list
// indexes and the saved details as codes.
TBillingInfo BillingFromUserInfo(const TUserInfo& user) {
    TBillingInfo info;
    for (const auto& [saved, billing] : kDetailFields) info.*billing = user.*saved;
    info.Country = std::max(IndexOfCountryCode(Trimmed(user.Country)), 0);
    // The country has to be resolved first, since the state index is looked up within it. An
    // unknown code falls back to index 0, the first entry, so converting back with
    // UserInfoFromBilling does not restore that code.
    info.State = std::max(IndexOfSubdivisionCode(info.Country, Trimmed(user.State)), 0);
    return info;
}

TUserInfo UserInfoFromBilling(const TBillingInfo& info) {
    TUserInfo user;
    for (const auto& [saved, billing] : kDetailFields) user.*saved = info.*billing;
    // The state code is looked up with the same country index that gave the state its meaning; the
    // two must be changed together.
    user.State = SubdivisionCode(info.Country, info.State);
    user.Country = CountryCode(info.Country);
    return user;
}

}  // namespace orinthe
