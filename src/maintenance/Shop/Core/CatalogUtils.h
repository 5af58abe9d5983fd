// Opening the product catalogue the way every caller does (OpenProductCatalog), the coupon-price
// helpers and the `category` numbers of a product.
//
// Thread-safety: GUI thread (OpenProductCatalog asks through the user prompter and reads the
// library manager and the brand list); the helpers act on the product they are given.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "maintenance/Shop/Core/ProductCatalogModel.h"
#include "shell/Dialogs/Core/SupportInfos.h"

namespace orinthe {

class TProductCatalog;

// The highest catalogue format this program shows.
inline constexpr int32_t MaxCatalogVersion = 2;
inline constexpr const char* CatalogMissingQuestion =
    "The add-on book catalog does not exist on this computer. Would you like to download a new "
    "catalog now?";
inline constexpr const char* CatalogTooNewText =
    "This version of the add-on book catalog requires an updated program to display it. Please "
    "select the Check for Updates item from the Help menu.";

// Fetches a new catalogue; false when it is incomplete (the download failed or was cancelled).
using TCatalogUpdateStep = std::function<bool()>;

// The catalogue of SharedFolderPath("Products"), ready for Filter: a TLibraryInfo over the
// library manager (none without a manager), every brand of the brand list, offers on, owned
// products hidden, today's date. When "products.xml" is missing the user is asked
// CatalogMissingQuestion: Cancel gives null; Yes runs the update (null when there is none or it
// is incomplete); No raises EInternalException CatalogRequiredText. A catalogue newer than
// MaxCatalogVersion raises CatalogTooNewText.
std::unique_ptr<TProductCatalog> OpenProductCatalog(const TCatalogUpdateStep& update = {});

// Sets the `couponprice` child (added when missing) to the amount as "#,##0.00" with "." and ",".
void SetCouponPrice(const IXMLProductType& product, TCurrency amount);
// Empties the text of an existing `couponprice` child.
void ClearCouponPrice(const IXMLProductType& product);
// The `price` text as a price (unreadable text is 0).
TCurrency GetProductPrice(const IXMLProductType& product);
// The non-empty `couponprice`, else the price.
TCurrency GetEffectivePrice(const IXMLProductType& product);

// The numbers of a `category` attribute: parts separated by ";", blanks before a number skipped,
// a part that is no number ignored.
void ParseCategoryIDs(std::string_view text, TNumberList& ids);
bool ProductInCategory(const IXMLProductType& product, int32_t category);

inline constexpr const char* CatalogVersionFileName = "products.ini";
inline constexpr const char* BookListFileName = "booklist.xml";

// The "version" of Products/products.ini (0 when it is no number); 0 when products.ini or
// products.xml is missing.
int32_t GetInstalledCatalogVersion();
// For "Support Information": MaxCatalogVersion, the format of the catalogue in the "Products"
// folder (none when it is missing or cannot be read) and GetInstalledCatalogVersion.
TCatalogVersions GetCatalogVersions();
// Writes Products/products.ini as the one line "version=N".
void SetInstalledCatalogVersion(int32_t version);
// Copies Products/booklist.xml over the shared Data/booklist.xml, keeping its date, when that is
// older or missing.
void CopyNewerBookList();

}  // namespace orinthe
