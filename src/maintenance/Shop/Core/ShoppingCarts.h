// TShoppingCart: the catalogue products the user means to order, kept between shop sessions in
// "shopping.ini" of the user's Data folder (section "ShoppingCart", keys "Item_0_ID",
// "Item_1_ID", ... holding product numbers). The cart holds views of products of one filtered
// TProductCatalog, which must outlive it, and fires OnChange after every change (once per
// BeginUpdate/EndUpdate bracket).
//
// Thread-safety: none; the shop's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Containers/Events.h"
#include "foundation/GlobalUtils.h"
#include "maintenance/Shop/Core/ProductCatalogModel.h"

namespace orinthe {

class TProductCatalog;

inline constexpr const char* ShoppingCartFileName = "shopping.ini";
inline constexpr const char* ShoppingCartSection = "ShoppingCart";

class TShoppingCart {
  public:
    explicit TShoppingCart(TProductCatalog& catalog) : FCatalog(catalog) {}

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    IXMLProductType GetItem(int32_t index) const { return FItems.at(index); }
    // Appends the filtered product with that number; a number the catalogue does not offer is
    // ignored. Fires OnChange either way.
    void AddProduct(int32_t id);
    // Removes the first item with that number; nothing happens when there is none.
    void RemoveProduct(int32_t id);
    void Clear();
    bool Contains(int32_t id) const;
    // The sum of the effective (coupon or regular) prices.
    TCurrency Subtotal() const;

    // Adds the numbers stored in the file, in order, up to the first gap or -1; a missing file
    // adds nothing. Fires OnChange once.
    void LoadFromFile(const std::string& fileName);
    // Replaces the section with the items' numbers. Raises EIniFileError when it cannot be
    // written.
    void SaveToFile(const std::string& fileName) const;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void Changed();
    TEvent<TShoppingCart>& OnChange() { return FOnChange; }

  private:
    TProductCatalog& FCatalog;
    std::vector<IXMLProductType> FItems;
    int32_t FUpdateCount = 0;
    bool FChangePending = false;
    TEvent<TShoppingCart> FOnChange;
};

}  // namespace orinthe
