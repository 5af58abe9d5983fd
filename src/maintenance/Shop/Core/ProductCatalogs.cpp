/*
 * Turns the loaded catalogue document into the filtered product list and the categories shown to
 * the user. Products and offers are views onto nodes of one XML document, so a number changed
 * through one view shows in the other lists that view the same node. The constructor loads the
 * file and fills the full product and offer lists. Brands, library and offer settings have to be
 * set before Filter, which narrows, prices and groups the products in a fixed order. Lookups of
 * offers and of the full product list are binary searches and depend on SortById.
 */
#include "maintenance/Shop/Core/ProductCatalogs.h"

#include <algorithm>
#include <map>

#include "foundation/Text/UserDates.h"
#include "maintenance/Shop/Core/CatalogUtils.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

// Reads the attribute straight from the node instead of calling Id(), so it relies on SortById
// having read each number first.
bool ById(const TXMLNodeView& a, const TXMLNodeView& b) {
    return a.Node().attribute("id").as_llong() < b.Node().attribute("id").as_llong();
}

template <class T>
void SortById(std::vector<T>& items) {
    // Sorting a single entry compares nothing, so without this loop a bad number in a one-entry
    // list would go unnoticed.
    for (const T& item : items) (void)item.Id();  // every number must be readable
    // Stable, so entries that share a number stay in document order and FindSorted returns the
    // first of them.
    std::stable_sort(items.begin(), items.end(), ById);
}

template <class T>
T FindSorted(const std::vector<T>& items, int32_t id) {
    // Needs items in Id() order. The search lands on the first number not below id: among 3, 7 and
    // 9 a search for 5 stops at 7, fails the equality test and gives an empty view.
    auto at = std::lower_bound(items.begin(), items.end(), id,
                               [](const T& item, int32_t n) { return item.Id() < n; });
    return at != items.end() && at->Id() == id ? *at : T();
}

// Does nothing when the product is already gone. That can happen in ApplyOffers, where an offer
// product may itself be the regular product that an earlier offer displaced.
void EraseProduct(std::vector<IXMLProductType>& products, const IXMLProductType& product) {
    auto at = std::find(products.begin(), products.end(), product);
    if (at != products.end()) products.erase(at);
}

}  // namespace

void TProductCategory::SortByName() {
    std::stable_sort(FProducts.begin(), FProducts.end(), [](const auto& a, const auto& b) {
        return CompareTextNoCase(a.Name(), b.Name()) < 0;
    });
}

// The pointer is borrowed: it survives growth of FItems, because the categories live behind shared
// pointers, but not the release of the last owner by Clear.
TProductCategory* TProductCategoryList::Find(int32_t id) const {
    for (const auto& category : FItems)
        if (category->Id() == id) return category.get();
    return nullptr;
}

void TProductCategoryList::Sort() {
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
        return CompareTextNoCase(a->Name(), b->Name()) < 0;
    });
}

TProductCatalog::TProductCatalog(const std::string& folder)
    : FFolder(folder),
      FToday(TodayDate()),
      FSpecialCategory(std::make_shared<TProductCategory>(0, SpecialCategoryName)) {
    const std::string fileName = folder + ProductCatalogFileName;
    if (!platform::FileExists(fileName)) throw EInternalException(CatalogRequiredText);
    FXml = LoadProductCatalogXml(fileName);
    if (!Document().HasVersion()) Document().SetVersion(0);
    // Inactive products are kept here too, so whoever takes a product from FindCatalogProduct has
    // to test Active().
    for (const IXMLProductType& product : Document().Products()) FAllProducts.push_back(product);
    SortById(FAllProducts);
    RebuildOffers();
}

IXMLProductType TProductCatalog::FindProduct(int32_t id) const {
    const int32_t index = IndexOfProduct(id);
    return index < 0 ? IXMLProductType() : FProducts[index];
}

// A linear search, because FProducts is not in number order while ApplyOffers calls this through
// FindProduct; only the last step of Filter sorts it.
int32_t TProductCatalog::IndexOfProduct(int32_t id) const {
    for (size_t i = 0; i < FProducts.size(); ++i)
        if (FProducts[i].Id() == id) return static_cast<int32_t>(i);
    return -1;
}

IXMLProductType TProductCatalog::FindCatalogProduct(int32_t id) const {
    return FindSorted(FAllProducts, id);
}

IXMLOfferType TProductCatalog::FindOffer(int32_t id) const {
    return FindSorted(FOffers, id);
}

bool TProductCatalog::IsSpecial(int32_t id) const {
    const IXMLOfferType offer = FindOffer(id);
    return offer && (FShowAllOffersAsSpecial || !offer.Showasnormal());
}

void TProductCatalog::RemoveProduct(int32_t id) {
    const int32_t index = IndexOfProduct(id);
    if (index >= 0) FProducts.erase(FProducts.begin() + index);
}

void TProductCatalog::SortByOfferDate(std::vector<IXMLProductType>& products) const {
    std::vector<std::pair<std::chrono::sys_days, IXMLProductType>> dated;
    for (const IXMLProductType& product : products) {
        const IXMLOfferType offer = FindOffer(product.Id());
        if (!offer)
            throw EInternalException("The product " + std::to_string(product.Id()) +
                                     " has no offer.");
        // Dates are read once per product into a separate list, so a missing offer or a bad date
        // raises before the caller's vector is touched.
        dated.emplace_back(ReadUSDate(offer.Effective()), product);
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < dated.size(); ++i) products[i] = dated[i].second;
}

// The order matters. Owned products go first, so an offer for an owned regular product finds
// nothing to replace and is dropped. ApplyOffers renumbers offers, so they must be sorted again
// before BuildCategories looks them up, and the products are sorted last, by their final numbers.
void TProductCatalog::Filter() {
    FProducts.clear();
    FilterProducts();
    if (!FShowOwned && FLibraryInfo) RemoveOwned();
    ApplyOffers();
    RebuildOffers();
    BuildCategories();
    SortById(FProducts);
}

void TProductCatalog::FilterProducts() {
    // With exactly one brand selected, an exclusive entry for it is the whole selection: the
    // engine and brand lists of the products are not consulted, and even an empty entry ends the
    // search at the return.
    if (FBrandIDs.Count() == 1) {
        for (const IXMLBrandType& brand : Document().Exclusivebrands()) {
            if (brand.Id() != FBrandIDs.Items(0)) continue;
            for (const IXMLInclprodType& included : brand.Inclprod()) {
                const IXMLProductType product = FindCatalogProduct(included.Id());
                if (product && product.Active()) FProducts.push_back(product);
            }
            return;
        }
    }
    for (const IXMLProductType& product : Document().Products()) {
        if (!product.Active()) continue;
        TEngineIncludeList engines;
        engines.Parse(product.Engines());
        if (!engines.Includes(ThisEngineIndex)) continue;
        if (FBrandIDs.Count() > 0) {
            TBrandIncludeList brands;
            brands.Parse(product.Brands());
            if (!brands.Matches(FBrandIDs)) continue;
        }
        FProducts.push_back(product);
    }
}

void TProductCatalog::RemoveOwned() {
    // Runs from the end so that an erase moves only entries already visited.
    for (size_t i = FProducts.size(); i-- > 0;) {
        const std::string definition = FProducts[i].Definition();
        // A product that defines no books cannot be owned and stays.
        if (definition.empty()) continue;
        TBookIDArray books;
        ParseProductDefinition(definition, books);
        const bool allOwned = std::all_of(books.begin(), books.end(), [&](const TBookID& id) {
            return (FLibraryInfo->BookState(id.Pub, id.Book) & lbOwned) != 0;
        });
        if (allOwned) FProducts.erase(FProducts.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void TProductCatalog::ApplyOffers() {
    if (!FOffersEnabled) {
        // With offers off, a product that has an offer is left out altogether, whatever the dates
        // of that offer.
        std::erase_if(FProducts, [&](const IXMLProductType& p) { return HasOffer(p.Id()); });
        return;
    }
    // The pairs are collected before anything changes: the loop below erases from FProducts and
    // renumbers offers, which would upset both this iteration and the binary search in FindOffer.
    std::vector<std::pair<IXMLProductType, IXMLOfferType>> offered;
    for (const IXMLProductType& product : FProducts)
        if (const IXMLOfferType offer = FindOffer(product.Id()))
            offered.emplace_back(product, offer);

    // One winner per replaced number: the regular product and its price are remembered, so a
    // second offer for the same number is compared with the regular price, not the first offer.
    struct TReplacement {
        IXMLProductType Regular;
        std::string RegularPrice;
        IXMLProductType Holder;
        IXMLOfferType HolderOffer;
        int32_t HolderId = 0;
    };
    std::map<int32_t, TReplacement> replaced;

    // Example: regular product 10 costs 30, and offer products 200 at 20 and 201 at 15 both
    // replace it. 200 displaces the regular product and becomes 10; then 201 beats 20, so 200 is
    // erased and gets its number back, and 201 becomes 10. At a price of 20, 201 would have been
    // dropped, since a tie keeps the earlier offer.
    for (const auto& [product, offer] : offered) {
        if (!OfferValid(offer)) {
            EraseProduct(FProducts, product);
            continue;
        }
        // For the user to read: the catalogue's own date is read as it is written.
        product.SetChildText(
            "validuntil", offer.Neverexpires() ? "" : FormatShortDate(ReadUSDate(offer.Expires())));
        const int32_t regularId = offer.Replaces();
        // An offer that replaces nothing stays in the list under its own number.
        if (regularId <= 0) continue;
        auto known = replaced.find(regularId);
        IXMLProductType regular =
            known != replaced.end() ? known->second.Regular : FindProduct(regularId);
        // The regular product was filtered out or is owned, so there is nothing to stand in for.
        if (!regular) {
            EraseProduct(FProducts, product);
            continue;
        }
        const TCurrency regularPrice = GetProductPrice(regular);
        const TCurrency price = GetProductPrice(product);
        if (price >= regularPrice ||
            (known != replaced.end() && price >= GetProductPrice(known->second.Holder))) {
            EraseProduct(FProducts, product);
            continue;
        }
        if (known != replaced.end()) {
            // The earlier, dearer offer gives the number back.
            TReplacement& earlier = known->second;
            // Without the renumbering, two offers would carry regularId after RebuildOffers, and
            // FindOffer could return the losing one.
            EraseProduct(FProducts, earlier.Holder);
            earlier.Holder.SetId(earlier.HolderId);
            earlier.HolderOffer.SetId(earlier.HolderId);
        } else {
            // The holder fields stay empty only until the end of this pass, which fills them for
            // both branches.
            replaced[regularId] = TReplacement{regular, regular.Price(), {}, {}, 0};
            EraseProduct(FProducts, regular);
        }
        TReplacement& entry = replaced[regularId];
        // Must be read before SetId overwrites it. It is kept for the description page and for
        // giving the number back later.
        const int32_t ownId = product.Id();
        product.SetChildText("regularprice", entry.RegularPrice);
        product.SetChildText("DescriptionID", std::to_string(ownId));
        product.SetId(regularId);
        product.SetChildText("AdCode", offer.Adcode());
        offer.SetId(regularId);
        entry.Holder = product;
        entry.HolderOffer = offer;
        entry.HolderId = ownId;
    }
}

bool TProductCatalog::OfferValid(const IXMLOfferType& offer) const {
    // Both end days count: an offer effective and expiring on the same day is valid on that day.
    if (FToday < ReadUSDate(offer.Effective())) return false;
    if (!offer.Neverexpires() && FToday > ReadUSDate(offer.Expires())) return false;
    TRequirementList requirements;
    requirements.SetText(offer.Requires());
    if (requirements.Count() == 0) return true;
    const bool anyOf = requirements.Mode() == TRequirementMode::rmAnyOf;
    for (int32_t i = 0; i < requirements.Count(); ++i) {
        const bool met = RequirementMet(requirements.Names(i));
        if (anyOf && met) return true;
        if (!anyOf && !met) return false;
    }
    // Reaching this point means no requirement was met in any-of mode, or all of them were met
    // otherwise.
    return !anyOf;
}

// The first requirement with a matching name decides. Kinds other than a book list are never met,
// and a list with books is not met without library information.
bool TProductCatalog::RequirementMet(const std::string& name) const {
    for (const IXMLRequirementType& requirement : Document().Requirements()) {
        if (!SameTextNoCase(requirement.Name(), name)) continue;
        if (requirement.Kind() != "rkBookList") return false;
        for (const IXMLBookType& book : requirement.Book()) {
            if (!FLibraryInfo) return false;
            if (!(FLibraryInfo->BookState(book.Pubnum(), book.Booknum()) & lbPresent) ||
                book.State() != "bsUnlocked")
                return false;
        }
        return true;
    }
    throw EInternalException("The product catalog is damaged: the requirement \"" + name +
                             "\" is missing.");
}

void TProductCatalog::RebuildOffers() {
    FOffers.clear();
    for (const IXMLOfferType& offer : Document().Offers()) FOffers.push_back(offer);
    SortById(FOffers);
}

void TProductCatalog::BuildCategories() {
    FCategories.Clear();
    FSpecialCategory->Clear();
    const auto elements = Document().Categories();
    for (const IXMLProductType& product : FProducts) {
        TNumberList ids;
        ParseCategoryIDs(product.Category(), ids);
        for (int32_t id : ids) {
            // Categories are created on first use, so one without filtered products never appears.
            TProductCategory* category = FCategories.Find(id);
            if (!category) {
                auto element =
                    std::find_if(elements.begin(), elements.end(),
                                 [&](const IXMLCategoryType& c) { return c.Id() == id; });
                if (element == elements.end())
                    throw EInternalException("Missing category: " + std::to_string(id));
                FCategories.Add(std::make_shared<TProductCategory>(id, element->Name()));
                category = &FCategories.GetCategory(FCategories.Count() - 1);
            }
            category->Add(product);
        }
        // Offers were renumbered together with their products, so a product that took over a
        // regular number still finds its offer here.
        if (IsSpecial(product.Id())) FSpecialCategory->Add(product);
    }
    FCategories.Sort();
    for (int32_t i = 0; i < FCategories.Count(); ++i) FCategories.GetCategory(i).SortByName();
    // Inserted after both sorts, so it stays in front whatever its name, and its products keep the
    // order in which they were added.
    if (FSpecialCategory->Count() > 0) FCategories.InsertFirst(FSpecialCategory);
}

}  // namespace orinthe
