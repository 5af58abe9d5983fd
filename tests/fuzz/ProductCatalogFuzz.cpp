// libFuzzer target for the add-on book catalogue "products.xml": arbitrary bytes as the file,
// loaded and filtered for one brand with offers on, over a library that holds one book. A
// damaged file may only raise EInternalException; every filtered product lies in a category
// of the catalogue, and the notations inside the values (brand and engine specs, product
// definitions, requirement lists, category numbers, month/day/year dates) read whatever text the
// file holds, a date written back reading as the same day.
// Run: fuzz_ProductCatalogFuzz -max_total_time=60
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenance/Shop/Core/LibraryInfoIntf.h"
#include "maintenance/Shop/Core/ProductCatalogModel.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"

namespace {

using namespace orinthe;
using fuzz::Check;

class TOneBookLibrary : public ILibraryInfo {
  public:
    uint8_t BookState(int32_t pub, int32_t book) override {
        return pub == 1 && book == 1 ? lbPresent | lbOwned : 0;
    }
};

void CheckDate(std::string_view text) {
    std::chrono::sys_days date;
    if (!TryReadUSDate(text, 2026, date)) return;
    std::chrono::sys_days again;
    Check(TryReadUSDate(USDateText(date, true), 2026, again) && again == date);
}

void ReadNotations(const IXMLProductCatalogType& root) {
    for (const IXMLProductType& product : root.Products()) {
        TBrandIncludeList brands;
        brands.Parse(product.Brands());
        TEngineIncludeList engines;
        try {
            engines.Parse(product.Engines());
        } catch (const EInternalException&) {
        }
        TBookIDArray books;
        try {
            ParseProductDefinition(product.Definition(), books);
        } catch (const EInternalException&) {
        }
        TNumberList ids;
        ParseCategoryIDs(product.Category(), ids);
        (void)GetEffectivePrice(product);
    }
    for (const IXMLOfferType& offer : root.Offers()) {
        CheckDate(offer.Effective());
        CheckDate(offer.Expires());
        TRequirementList requirements;
        requirements.SetText(offer.Requires());
        for (int32_t i = 1; i < requirements.Count(); ++i)
            Check(CompareTextNoCase(requirements.Names(i - 1), requirements.Names(i)) < 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFuzzFile("Products/products.xml", input);
    try {
        TProductCatalog catalog(fuzz::FuzzFolder() + "Products/");
        ReadNotations(catalog.Document());
        catalog.SetLibraryInfo(std::make_shared<TOneBookLibrary>());
        catalog.BrandIDs().Add(1);
        catalog.SetOffersEnabled(true);
        catalog.SetToday(std::chrono::sys_days(std::chrono::year(2026) / 12 / 15));
        catalog.Filter();
        for (int32_t c = 0; c < catalog.Categories().Count(); ++c) {
            const TProductCategory& category = catalog.Categories().GetCategory(c);
            for (int32_t p = 0; p < category.Count(); ++p)
                Check(catalog.IndexOfProduct(category.GetProduct(p).Id()) >= 0);
        }
    } catch (const EInternalException&) {
    }
    return 0;
}
