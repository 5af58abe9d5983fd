#include "maintenance/Shop/Core/SpecialOffers.h"

namespace orinthe {

int32_t ShowSpecialOffers(TProductCatalog& catalog, TOfferHistory& history, bool showAll,
                          ISpecialOffersView& view) {
    TProductCategory& special = catalog.SpecialCategory();
    std::vector<IXMLProductType> offers;
    for (int32_t i = 0; i < special.Count(); ++i) {
        const IXMLProductType product = special.GetProduct(i);
        const int32_t id = product.Id();
        if (showAll || (!history.WasRemoved(id) && !history.ShownWithin(id, OfferHoldBackDays)))
            offers.push_back(product);
    }
    catalog.SortByOfferDate(offers);
    if (offers.empty()) return -1;

    const TOfferDialogResult result = view.ShowOffers(offers, showAll);
    const int32_t chosen = view.ChosenProduct();
    if (!showAll) {
        const TOfferAction action = result == TOfferDialogResult::odrNoThanks
                                        ? TOfferAction::oaRemoved
                                        : TOfferAction::oaNothing;
        for (const IXMLProductType& offer : offers) {
            const int32_t id = offer.Id();
            history.RecordShowing(id,
                                  chosen > 0 && id == chosen ? TOfferAction::oaClicked : action);
        }
    }
    return chosen;
}

int32_t ShowSpecialOffers(bool showAll, ISpecialOffersView& view,
                          const TCatalogUpdateStep& update) {
    const std::unique_ptr<TProductCatalog> catalog = OpenProductCatalog(update);
    if (!catalog) return -1;
    catalog->SetShowAllOffersAsSpecial(false);
    catalog->Filter();
    if (catalog->SpecialCategory().Count() == 0) return -1;
    TOfferHistory history(catalog->Folder() + OfferHistoryFileName);
    const int32_t answer = ShowSpecialOffers(*catalog, history, showAll, view);
    history.Save();
    return answer;
}

}  // namespace orinthe
