/*
 * Chooses the special offers to show, turns them into an HTML page and records what the user did
 * with them. Open filters the catalogue and builds a showing that owns the catalogue, the history
 * and the chosen offers. ProduceOffersPage then fills the templates from that folder and those
 * offers, and ParseOfferLink turns a link followed on the page into a product number. Finish takes
 * that number and writes one history entry per offer, unless all offers were asked for.
 */
#include "maintenance/Shop/Core/SpecialOffers.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <utility>

#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/PageProducers.h"
#include "maintenance/Shop/Core/ShopDialogRules.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

// The whole text must be a number that fits: "12" gives 12, while "12a", "" and an overflowing
// value give 0. A minus sign is accepted, so callers that need a product number check the sign
// themselves.
int32_t NumberOr0(std::string_view text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The whole file when it exists and is at most limit bytes; empty otherwise.
std::string ReadCapped(const std::string& file, uintmax_t limit) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return "";
    // The size is checked before reading, so an oversized file is never loaded. The error_code
    // overloads turn a failed lookup into an empty result instead of an exception.
    const uintmax_t size = std::filesystem::file_size(file, ec);
    return !ec && size <= limit ? platform::ReadWholeFile(file) : std::string();
}

std::string Base64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = 0;
        // Packs up to three bytes into 24 bits, with zeros for bytes past the end.
        for (size_t k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes yield n + 1 real characters and the rest is padding. For the single byte "M"
        // (0x4D) v is 0x4D0000, whose top two groups are 19 and 16, giving "TQ==".
        for (size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// Expects the extension with its dot, in either case. Null means the file is not offered as a
// picture at all.
const char* ImageType(const std::string& extension) {
    const std::string e = LowerCaseAsciiText(extension);
    if (e == ".png") return "image/png";
    if (e == ".gif") return "image/gif";
    if (e == ".jpg" || e == ".jpeg") return "image/jpeg";
    if (e == ".svg") return "image/svg+xml";
    if (e == ".webp") return "image/webp";
    return nullptr;
}

}  // namespace

std::vector<IXMLProductType> ChooseSpecialOffers(TProductCatalog& catalog,
                                                 const TOfferHistory& history, bool showAll) {
    TProductCategory& special = catalog.SpecialCategory();
    std::vector<IXMLProductType> offers;
    for (int32_t i = 0; i < special.Count(); ++i) {
        const IXMLProductType product = special.GetProduct(i);
        const int32_t id = product.Id();
        // With showAll the history is not consulted, so offers turned down or seen recently come
        // back.
        if (showAll || (!history.WasRemoved(id) && !history.ShownWithin(id, OfferHoldBackDays)))
            offers.push_back(product);
    }
    catalog.SortByOfferDate(offers);
    return offers;
}

int32_t RecordOfferAnswer(TOfferHistory& history, const std::vector<IXMLProductType>& offers,
                          bool showAll, TOfferDialogResult result, int32_t chosen) {
    if (chosen < 0) chosen = 0;
    if (showAll) return chosen;
    const TOfferAction action = result == TOfferDialogResult::odrNoThanks ? TOfferAction::oaRemoved
                                                                          : TOfferAction::oaNothing;
    // A chosen product wins over the result: with offers 12 and 15 and 12 chosen, 12 is recorded
    // as clicked and 15 gets the action derived from the result. A chosen number that is not among
    // the offers marks none as clicked but is still returned.
    for (const IXMLProductType& offer : offers) {
        const int32_t id = offer.Id();
        history.RecordShowing(id, chosen > 0 && id == chosen ? TOfferAction::oaClicked : action);
    }
    return chosen;
}

// The initialisers depend on the order in which the members are declared: the folder is read from
// FCatalog after the move, and the history path is built from the folder. FCatalog must stay
// first, then FFolder, then FHistory.
TOfferShowing::TOfferShowing(std::unique_ptr<TProductCatalog> catalog, bool showAll)
    : FCatalog(std::move(catalog)),
      FFolder(FCatalog->Folder()),
      FHistory(FFolder + OfferHistoryFileName),
      FShowAll(showAll) {
    FOffers = ChooseSpecialOffers(*FCatalog, FHistory, showAll);
}

std::unique_ptr<TOfferShowing> TOfferShowing::Open(bool showAll, const TCatalogUpdateStep& update) {
    std::unique_ptr<TProductCatalog> catalog = OpenProductCatalog(update);
    if (!catalog) return nullptr;
    catalog->SetShowAllOffersAsSpecial(false);
    catalog->Filter();
    // Returns before the history is opened, so a damaged history cannot raise when there is
    // nothing to offer anyway.
    if (catalog->SpecialCategory().Count() == 0) return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<TOfferShowing> showing(new TOfferShowing(std::move(catalog), showAll));
    if (showing->FOffers.empty()) return nullptr;
    return showing;
}

int32_t TOfferShowing::Finish(TOfferDialogResult result, int32_t chosen) {
    // A repeated call records and saves nothing, so one showing never counts twice; it just
    // normalises the number passed in.
    if (FFinished) return chosen > 0 ? chosen : 0;
    FFinished = true;
    const int32_t answer = RecordOfferAnswer(FHistory, FOffers, FShowAll, result, chosen);
    FHistory.Save();
    return answer;
}

// Builds a data address, so the page carries the picture itself and needs no file access. The type
// is settled from the extension before anything is read; an unlisted extension, an oversized file
// and an empty one all give an empty address.
std::string OfferImageAddress(const std::string& folder, std::string_view name) {
    // Only a plain file name of the Products folder.
    if (name.empty() || name.find_first_of("/\\:") != std::string_view::npos || name == "." ||
        name == "..")
        return "";
    const std::string file = folder + std::string(name);
    const char* type = ImageType(std::filesystem::path(file).extension().string());
    if (!type) return "";
    const std::string bytes = ReadCapped(file, kOfferImageLimit);
    if (bytes.empty()) return "";
    return std::string("data:") + type + ";base64," + Base64(bytes);
}

std::string OfferTag(const IXMLProductType& offer, const std::string& folder,
                     const std::string& tag) {
    if (SameTextNoCase(tag, "id")) return std::to_string(offer.Id());
    if (SameTextNoCase(tag, "name")) return EscapeHTML(offer.Name());
    if (SameTextNoCase(tag, "price")) return EscapeHTML(FormatPriceText(offer.Price()));
    if (SameTextNoCase(tag, "validuntil")) {
        const std::string until = offer.ChildText("validuntil");
        return until.empty() ? "" : EscapeHTML(FormatText(OfferValidUntilText, until));
    }
    if (SameTextNoCase(tag, "desc")) {
        // The description number picks the file: 7 reads "offer7.html". When it is missing, not a
        // number, zero or negative, the offer's own number is used. The file's text goes in
        // unescaped because it is HTML.
        const int32_t description = NumberOr0(Trimmed(offer.ChildText("DescriptionID")));
        return ReadCapped(
            folder + "offer" + std::to_string(description > 0 ? description : offer.Id()) + ".html",
            kShopDescriptionLimit);
    }
    return "";
}

// When the page template is missing, Html stays empty but TemplateFile is already set, so the
// caller can name the path.
TOffersPage ProduceOffersPage(const std::string& folder,
                              const std::vector<IXMLProductType>& offers) {
    TOffersPage page;
    page.TemplateFile = folder + OffersPageFileName;
    std::error_code ec;
    page.Found = std::filesystem::is_regular_file(page.TemplateFile, ec);
    if (!page.Found) return page;
    const std::string pageTemplate = ReadCapped(page.TemplateFile, kShopDescriptionLimit);
    const std::string offerTemplate =
        ReadCapped(folder + OfferTemplateFileName, kShopDescriptionLimit);
    // A picture of the Products folder, in the page and in each offer.
    auto image = [&](const std::string& tag,
                     const TTagParams& params) -> std::optional<std::string> {
        // No value means "not an image tag" and lets the caller try its other tags; an empty
        // string means an image tag without a usable picture. The file name arrives as the name of
        // the first parameter, not as its value.
        if (!SameTextNoCase(tag, "image")) return std::nullopt;
        return params.empty() ? std::string() : OfferImageAddress(folder, params.front().first);
    };
    page.Html = ProducePage(pageTemplate, [&](const std::string& tag, const TTagParams& params) {
        if (SameTextNoCase(tag, "offers")) {
            std::string all;
            for (const IXMLProductType& offer : offers)
                all += ProducePage(offerTemplate, [&](const std::string& t, const TTagParams& p) {
                    // The argument of value_or is evaluated even for an image tag; OfferTag does
                    // not know that tag and returns an empty text, which is dropped.
                    return image(t, p).value_or(OfferTag(offer, folder, t));
                });
            return all;
        }
        return image(tag, params).value_or(std::string());
    });
    return page;
}

TOfferLink ParseOfferLink(std::string_view url) {
    TOfferLink link;
    const size_t colon = url.find(':');
    // A colon after a slash, question mark or hash belongs to the path or query, not to a scheme:
    // "page?t=1:2" stays refused, as does an address with no colon.
    if (colon == std::string_view::npos ||
        url.substr(0, colon).find_first_of("/?#") != std::string_view::npos)
        return link;
    const std::string_view scheme = url.substr(0, colon);
    if (SameTextNoCase(scheme, "http") || SameTextNoCase(scheme, "https")) {
        link.Kind = TOfferLink::lkContent;
    } else if (SameTextNoCase(scheme, "mailto")) {
        link.Kind = TOfferLink::lkDesktop;
    } else if (scheme == "show") {
        link.Kind = TOfferLink::lkChoose;
        std::string_view rest = url.substr(colon + 1);
        while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
        link.Product = NumberOr0(rest.substr(0, rest.find_first_of("/?#")));
        if (link.Product < 0) link.Product = 0;
    }
    return link;
}

}  // namespace orinthe
