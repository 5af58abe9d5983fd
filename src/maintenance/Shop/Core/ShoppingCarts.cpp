/*
 * Holds the products to be ordered as views into the catalogue, but stores just their numbers in
 * an ini section. Each change ends in Changed, which fires the event at once or, inside an update
 * bracket, leaves a pending flag for the outermost EndUpdate. Loading runs AddProduct inside such
 * a bracket, so many additions give one event.
 */
#include "maintenance/Shop/Core/ShoppingCarts.h"

#include <algorithm>

#include "engine/Library/XmlValues.h"
#include "foundation/Settings/IniFiles.h"
#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"

namespace orinthe {

namespace {

std::string ItemKey(size_t n) {
    return "Item_" + std::to_string(n) + "_ID";
}

}  // namespace

void TShoppingCart::AddProduct(int32_t id) {
    if (const IXMLProductType product = FCatalog.FindProduct(id)) FItems.push_back(product);
    Changed();
}

void TShoppingCart::RemoveProduct(int32_t id) {
    auto at = std::find_if(FItems.begin(), FItems.end(),
                           [id](const IXMLProductType& p) { return p.Id() == id; });
    if (at == FItems.end()) return;
    FItems.erase(at);
    Changed();
}

void TShoppingCart::Clear() {
    FItems.clear();
    Changed();
}

bool TShoppingCart::Contains(int32_t id) const {
    return std::any_of(FItems.begin(), FItems.end(),
                       [id](const IXMLProductType& p) { return p.Id() == id; });
}

TCurrency TShoppingCart::Subtotal() const {
    TCurrency sum;
    for (const IXMLProductType& product : FItems) sum = sum + GetEffectivePrice(product);
    return sum;
}

void TShoppingCart::LoadFromFile(const std::string& fileName) {
    struct TUpdate {
        TShoppingCart& Cart;
        // Closes the bracket even when opening or reading the file throws; otherwise the count
        // would stay raised and hold back later events.
        ~TUpdate() { Cart.EndUpdate(); }
    } update{*this};
    BeginUpdate();
    const auto file = TIniDocument::Open(fileName);
    for (size_t n = 0;; ++n) {
        const auto value = file->ReadValue(ShoppingCartSection, ItemKey(n));
        int32_t id = -1;
        if (!value || !xmlvalues::ParseInt32(*value, id) || id == -1) break;
        // Items already in the cart stay, and a number the catalogue no longer offers is skipped
        // without ending the load.
        AddProduct(id);
    }
}

void TShoppingCart::SaveToFile(const std::string& fileName) const {
    const auto file = TIniDocument::Open(fileName);
    // Without this, a cart that shrank from three items to one would leave Item_1_ID and Item_2_ID
    // behind for the next load.
    file->EraseSection(ShoppingCartSection);
    for (size_t n = 0; n < FItems.size(); ++n)
        file->WriteValue(ShoppingCartSection, ItemKey(n), std::to_string(FItems[n].Id()));
    file->Save(true);
}

void TShoppingCart::EndUpdate() {
    // Clamped so that an unmatched call cannot make the count negative and upset later brackets.
    FUpdateCount = std::max(FUpdateCount - 1, 0);
    if (FUpdateCount == 0 && FChangePending) Changed();
}

void TShoppingCart::Changed() {
    FChangePending = true;
    if (FUpdateCount > 0) return;
    FChangePending = false;
    FOnChange.Fire(this);
}

}  // namespace orinthe
