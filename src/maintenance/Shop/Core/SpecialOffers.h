// Which special offers to show, the page that shows them and what to remember of the answer.
// ChooseSpecialOffers takes the filtered catalogue's special category and holds back (unless
// showAll) offers the user turned down with "No Thanks" or saw within the last seven days,
// earliest offer first; RecordOfferAnswer writes the dialog's answer into the offer history.
// Calls with showAll change no history. TOfferShowing keeps the catalogue, the history and the
// offers of one showing while its dialog is open, so that nothing waits for the dialog.
//
// The page: "specialoffers.html" of the Products folder with "<#offers>" replaced by
// "offertemplate.html" once per offer, and "<#image file>" (in either) by a data address of that
// Products file (empty for a name with folder parts, a missing file or one too large). An offer's tags:
// "id", "name" (escaped), "price", "validuntil", "desc" (the whole "offer%d.html", size-capped).
// Offer pages link "show://N" to choose product N.
//
// Thread-safety: GUI thread (opening the catalogue may ask the user).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenance/Shop/Core/OfferHistoryModel.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"

namespace orinthe {

inline constexpr int32_t OfferHoldBackDays = 7;
inline constexpr const char* NoSpecialOffersText =
    "There are no Special Offers available at this time.";
inline constexpr const char* OffersTemplateMissingText =
    "The template file used to display the special offers could not be found. (%s)";
inline constexpr const char* OffersPageFileName = "specialoffers.html";
inline constexpr const char* OfferTemplateFileName = "offertemplate.html";
inline constexpr const char* OfferValidUntilText = "(valid until %s)";
// The largest picture an offer page carries.
inline constexpr uintmax_t kOfferImageLimit = uintmax_t{2} << 20;

// How the offers dialog was closed.
enum class TOfferDialogResult {
    odrChosen,    // an offer link was followed
    odrNoThanks,  // "No Thanks"
    odrLater,     // "Remind Me in 7 Days"
    odrCancel,    // Escape, the close box, "Close" with showAll, or no page template
};

// The offers to show, in the order of their offer dates.
std::vector<IXMLProductType> ChooseSpecialOffers(TProductCatalog& catalog,
                                                 const TOfferHistory& history, bool showAll);
// Records every shown offer (nothing with showAll): oaClicked for the chosen one, oaRemoved for
// "No Thanks", else oaNothing. Returns the chosen product number, 0 when none.
int32_t RecordOfferAnswer(TOfferHistory& history, const std::vector<IXMLProductType>& offers,
                          bool showAll, TOfferDialogResult result, int32_t chosen);

// One showing of the offers, from the choice to the recorded answer.
class TOfferShowing {
  public:
    // Opens the catalogue (OpenProductCatalog) and "offerhistory.xml" beside it, filters with
    // offers marked as normal left out, and chooses. Null when there is nothing to show. A
    // damaged history raises EInternalException and stays as it is.
    static std::unique_ptr<TOfferShowing> Open(bool showAll, const TCatalogUpdateStep& update = {});

    const std::vector<IXMLProductType>& Offers() const { return FOffers; }
    bool ShowAll() const { return FShowAll; }
    // The Products folder, with its trailing separator.
    const std::string& Folder() const { return FFolder; }
    // Records the answer and saves the history; the chosen product number, 0 when none.
    int32_t Finish(TOfferDialogResult result, int32_t chosen);

  private:
    TOfferShowing(std::unique_ptr<TProductCatalog> catalog, bool showAll);

    std::unique_ptr<TProductCatalog> FCatalog;
    std::string FFolder;
    TOfferHistory FHistory;
    std::vector<IXMLProductType> FOffers;
    bool FShowAll = false;
    bool FFinished = false;
};

struct TOffersPage {
    bool Found = false;        // "specialoffers.html" exists
    std::string TemplateFile;  // its path
    std::string Html;
};
TOffersPage ProduceOffersPage(const std::string& folder,
                              const std::vector<IXMLProductType>& offers);
// An offer's tag of "offertemplate.html" (names without regard to case).
std::string OfferTag(const IXMLProductType& offer, const std::string& folder,
                     const std::string& tag);
// "data:<type>;base64,..." of a file of the folder; empty when refused or missing.
std::string OfferImageAddress(const std::string& folder, std::string_view name);

// An address an offer page navigates to.
struct TOfferLink {
    enum TKind : uint8_t {
        lkChoose,   // "show://N": Product is N, 0 when not a number
        lkContent,  // http and https
        lkDesktop,  // mailto
        lkRefused,
    };
    TKind Kind = lkRefused;
    int32_t Product = 0;
};
TOfferLink ParseOfferLink(std::string_view url);

}  // namespace orinthe
