// TProductCatalog: what the shop and the special offers show of "products.xml". Filter keeps the
// products this program and its brands may offer, drops those whose books the user already has,
// applies the special offers (a cheaper offer product stands in for a regular one during its
// offer period and takes its number) and groups the result into categories sorted by name, with
// "Special Offers and Sales" first.
//
// Filter adds child elements to product nodes in memory ("validuntil", "regularprice",
// "DescriptionID", "AdCode") and changes product and offer numbers, so it runs once per object.
// Errors of the file met on the way (an invalid engines list, a missing requirement or category,
// an unreadable date or number) raise EInternalException and the catalogue is not to be used.
//
// Thread-safety: none; one catalogue per use on one thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"
#include "maintenance/Shop/Core/LibraryInfoIntf.h"
#include "maintenance/Shop/Core/ProductCatalogModel.h"

namespace orinthe {

inline constexpr const char* ProductCatalogFileName = "products.xml";
inline constexpr const char* CatalogRequiredText =
    " The product catalog is required for this operation.";
inline constexpr const char* SpecialCategoryName = "Special Offers and Sales";

class TProductCategory {
  public:
    TProductCategory(int32_t id, std::string name) : FId(id), FName(std::move(name)) {}
    int32_t Id() const { return FId; }
    const std::string& Name() const { return FName; }
    void Add(IXMLProductType product) { FProducts.push_back(product); }
    int32_t Count() const { return static_cast<int32_t>(FProducts.size()); }
    IXMLProductType GetProduct(int32_t index) const { return FProducts.at(index); }
    void Clear() { FProducts.clear(); }
    // By `name` without regard to case.
    void SortByName();

  private:
    int32_t FId;
    std::string FName;
    std::vector<IXMLProductType> FProducts;
};

// The categories of a filtered catalogue; the special category is shared with the catalogue.
class TProductCategoryList {
  public:
    void Add(const std::shared_ptr<TProductCategory>& category) { FItems.push_back(category); }
    void InsertFirst(const std::shared_ptr<TProductCategory>& category) {
        FItems.insert(FItems.begin(), category);
    }
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TProductCategory& GetCategory(int32_t index) const { return *FItems.at(index); }
    // The category with that number, or null.
    TProductCategory* Find(int32_t id) const;
    void Clear() { FItems.clear(); }
    // By Name without regard to case.
    void Sort();

  private:
    std::vector<std::shared_ptr<TProductCategory>> FItems;
};

class TProductCatalog {
  public:
    // Loads Folder + "products.xml" (Folder ends with "/"); a missing file raises
    // EInternalException CatalogRequiredText. A missing root `version` is set to 0.
    explicit TProductCatalog(const std::string& folder);

    const std::string& Folder() const { return FFolder; }
    IXMLProductCatalogType Document() const { return FXml->Root(); }
    int32_t GetVersion() const { return Document().Version(); }

    TNumberList& BrandIDs() { return FBrandIDs; }
    bool OffersEnabled() const { return FOffersEnabled; }
    void SetOffersEnabled(bool value) { FOffersEnabled = value; }
    bool ShowOwned() const { return FShowOwned; }
    void SetShowOwned(bool value) { FShowOwned = value; }
    bool ShowAllOffersAsSpecial() const { return FShowAllOffersAsSpecial; }
    void SetShowAllOffersAsSpecial(bool value) { FShowAllOffersAsSpecial = value; }
    ILibraryInfo* LibraryInfo() const { return FLibraryInfo.get(); }
    void SetLibraryInfo(std::shared_ptr<ILibraryInfo> info) { FLibraryInfo = std::move(info); }
    std::chrono::sys_days Today() const { return FToday; }
    void SetToday(std::chrono::sys_days today) { FToday = today; }

    void Filter();

    int32_t ProductCount() const { return static_cast<int32_t>(FProducts.size()); }
    IXMLProductType GetProduct(int32_t index) const { return FProducts.at(index); }
    // The first filtered product with that number; an empty view or -1 when none.
    IXMLProductType FindProduct(int32_t id) const;
    int32_t IndexOfProduct(int32_t id) const;
    // Any product of the file with that number (as loaded); empty when none.
    IXMLProductType FindCatalogProduct(int32_t id) const;
    IXMLOfferType FindOffer(int32_t id) const;
    bool HasOffer(int32_t id) const { return static_cast<bool>(FindOffer(id)); }
    bool IsSpecial(int32_t id) const;
    void RemoveProduct(int32_t id);
    // By the `effective` date of each product's offer, earliest first.
    void SortByOfferDate(std::vector<IXMLProductType>& products) const;

    TProductCategoryList& Categories() { return FCategories; }
    TProductCategory& SpecialCategory() { return *FSpecialCategory; }
    const std::vector<IXMLOfferType>& Offers() const { return FOffers; }

  private:
    void FilterProducts();
    void RemoveOwned();
    void ApplyOffers();
    bool OfferValid(const IXMLOfferType& offer) const;
    bool RequirementMet(const std::string& name) const;
    void RebuildOffers();
    void BuildCategories();

    std::string FFolder;
    std::unique_ptr<TProductCatalogXml> FXml;
    TNumberList FBrandIDs;
    bool FOffersEnabled = false;
    bool FShowOwned = false;
    bool FShowAllOffersAsSpecial = false;
    std::shared_ptr<ILibraryInfo> FLibraryInfo;
    std::chrono::sys_days FToday;
    std::vector<IXMLProductType> FProducts;
    std::vector<IXMLProductType> FAllProducts;
    std::vector<IXMLOfferType> FOffers;
    TProductCategoryList FCategories;
    std::shared_ptr<TProductCategory> FSpecialCategory;
};

}  // namespace orinthe
