/*
 * Opens the product catalogue from the shared Products folder and sets it up for display, after
 * asking for a download when its file is missing. Further functions read and write the price and
 * category texts of single products. The rest looks after the files beside the catalogue: the
 * installed version in products.ini and the book list copied on to the Data folder. No state is
 * kept here, so each call looks at the disk again.
 */
#include "maintenance/Shop/Core/CatalogUtils.h"

#include <charconv>
#include <filesystem>

#include "engine/Library/LibraryManagers.h"
#include "engine/Library/XmlValues.h"
#include "engine/UserPrompts.h"
#include "foundation/Program/Brands.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Shop/Core/LibraryInfoImpl.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"
#include "platform/Files.h"

namespace orinthe {

std::unique_ptr<TProductCatalog> OpenProductCatalog(const TCatalogUpdateStep& update) {
    // The catalogue file is looked for only once: after a successful update the constructor below
    // is what first touches the new file.
    const std::string folder = SharedFolderPath("Products");
    if (!platform::FileExists(folder + ProductCatalogFileName)) {
        switch (UserPrompter().Ask(TPromptKind::pkConfirmation, CatalogMissingQuestion,
                                   TPromptButtons::pbYesNoCancel, TPromptAnswer::paCancel)) {
            case TPromptAnswer::paYes:
                // An empty step is tested first because calling an empty std::function throws.
                // Both cases end in null, like Cancel.
                if (!update || !update()) return nullptr;
                break;
            case TPromptAnswer::paNo:
                throw EInternalException(CatalogRequiredText);
            default:
                return nullptr;
        }
    }
    auto catalog = std::make_unique<TProductCatalog>(folder);
    // The format is checked before the catalogue is set up, so format 2 goes on and format 3
    // raises.
    if (catalog->GetVersion() > MaxCatalogVersion) throw EInternalException(CatalogTooNewText);
    // TLibraryInfo keeps a reference to the manager, so the catalogue must not ask about books
    // once the manager is gone.
    if (TLibraryManager* manager = LibraryManager())
        catalog->SetLibraryInfo(std::make_shared<TLibraryInfo>(*manager));
    if (const TBrandList* brands = BrandList())
        for (int32_t i = 0; i < brands->Count(); ++i)
            catalog->BrandIDs().Add(brands->GetBrand(i).ID);
    catalog->SetOffersEnabled(true);
    catalog->SetShowOwned(false);
    catalog->SetToday(TodayDate());
    return catalog;
}

void SetCouponPrice(const IXMLProductType& product, TCurrency amount) {
    product.SetChildText("couponprice", FormatPrice(false, amount));
}

void ClearCouponPrice(const IXMLProductType& product) {
    // The test matters because SetChildText would add a missing child. An emptied one counts as no
    // coupon in GetEffectivePrice.
    if (product.HasChild("couponprice")) product.SetChildText("couponprice", "");
}

TCurrency GetProductPrice(const IXMLProductType& product) {
    return StrToCurrUS(product.Price(), TCurrency());
}

TCurrency GetEffectivePrice(const IXMLProductType& product) {
    const std::string coupon = product.ChildText("couponprice");
    // Only an empty text falls back to the price, so a coupon of "0.00" makes the product free.
    return coupon.empty() ? GetProductPrice(product) : StrToCurrUS(coupon, TCurrency());
}

void ParseCategoryIDs(std::string_view text, TNumberList& ids) {
    ids.Clear();
    size_t start = 0;
    // With <= the part after a last ";" is visited too, and an empty text gives one empty part.
    // "5; 12;x" yields 5 and 12.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        int32_t id = 0;
        if (xmlvalues::ParseInt32(text.substr(start, end - start), id)) ids.Add(id);
        start = end + 1;
    }
}

bool ProductInCategory(const IXMLProductType& product, int32_t category) {
    TNumberList ids;
    ParseCategoryIDs(product.Category(), ids);
    return ids.Contains(category);
}

int32_t GetInstalledCatalogVersion() {
    const std::string folder = SharedFolderPath("Products");
    const std::string ini = folder + CatalogVersionFileName;
    if (!platform::FileExists(ini) || !platform::FileExists(folder + ProductCatalogFileName))
        return 0;
    for (const std::string& line : TextToLines(LoadFileString(ini))) {
        const size_t equals = line.find('=');
        // Lines with another key are passed over; the first "version" line decides, even when its
        // value turns out unreadable.
        if (equals == std::string::npos || Trimmed(line.substr(0, equals)) != "version") continue;
        const std::string text = Trimmed(line.substr(equals + 1));
        int32_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The number must fill the whole trimmed text: "12" gives 12, while "12a" or a value too
        // big for int32_t gives 0.
        return error == std::errc() && end == text.data() + text.size() ? value : 0;
    }
    return 0;
}

TCatalogVersions GetCatalogVersions() {
    TCatalogVersions versions;
    versions.Expected = MaxCatalogVersion;
    const std::string folder = SharedFolderPath("Products");
    // Support needs every line: an unreadable catalogue leaves its own out.
    try {
        if (platform::FileExists(folder + ProductCatalogFileName))
            versions.Format = TProductCatalog(folder).GetVersion();
    } catch (const std::exception&) {
    }
    // A try block of its own, so that a failure here keeps the format found above.
    try {
        versions.Revision = GetInstalledCatalogVersion();
    } catch (const std::exception&) {
    }
    return versions;
}

void SetInstalledCatalogVersion(int32_t version) {
    const std::string folder = SharedFolderPath("Products");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    SaveFileString(folder + CatalogVersionFileName, "version=" + std::to_string(version));
}

void CopyNewerBookList() {
    const std::string source = SharedFolderPath("Products") + BookListFileName;
    const auto sourceDate = platform::FileDate(source);
    if (!sourceDate) return;
    const std::string target = SharedFolderPath("Data") + BookListFileName;
    const auto targetDate = platform::FileDate(target);
    // Equal dates count as up to date. As the copy keeps the source's date, the next call stops
    // here.
    if (targetDate && *targetDate >= *sourceDate) return;
    std::error_code ec;
    std::filesystem::create_directories(SharedFolderPath("Data"), ec);
    CopyFileTo(source, target, true);
}

}  // namespace orinthe
