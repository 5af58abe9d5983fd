// Which special offers to show and what to remember of the answer. ShowSpecialOffers takes the
// filtered catalogue's special category, holds back (unless showAll) offers the user turned down
// with "No Thanks" or saw within the last seven days, shows the rest, earliest offer first,
// through an ISpecialOffersView, and records each showing in the offer history. Calls with
// showAll change no history.
//
// Thread-safety: GUI thread (the view is a modal dialog).
#pragma once

#include <cstdint>
#include <vector>

#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenance/Shop/Core/OfferHistoryModel.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"

namespace orinthe {

inline constexpr int32_t OfferHoldBackDays = 7;
inline constexpr const char* NoSpecialOffersText =
    "There are no Special Offers available at this time.";

// How the offers dialog was closed.
enum class TOfferDialogResult {
    odrChosen,    // an offer link was followed
    odrNoThanks,  // "No Thanks"
    odrLater,     // "Remind Me in 7 Days"
    odrCancel,    // Escape, the close box, "Close" with showAll, or no page template
};

class ISpecialOffersView {
  public:
    virtual ~ISpecialOffersView() = default;
    // Shows the offers modally, in the order given.
    virtual TOfferDialogResult ShowOffers(const std::vector<IXMLProductType>& offers,
                                          bool showAll) = 0;
    // The product chosen in the last ShowOffers; 0 when none.
    virtual int32_t ChosenProduct() const = 0;
};

// The steps over a filtered catalogue and an open history: -1 when there is nothing to show,
// else the chosen product number or 0.
int32_t ShowSpecialOffers(TProductCatalog& catalog, TOfferHistory& history, bool showAll,
                          ISpecialOffersView& view);

// The whole call: opens the catalogue (OpenProductCatalog) and "offerhistory.xml" beside it,
// filters with offers marked as normal left out, and saves the history when it changed.
int32_t ShowSpecialOffers(bool showAll, ISpecialOffersView& view,
                          const TCatalogUpdateStep& update = {});

}  // namespace orinthe
