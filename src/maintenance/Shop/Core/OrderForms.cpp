/*
 * Checks the billing form, works out tax and shipping, and turns the cart and the details into the
 * order sent to the orders server. An order goes from CheckBillingInfo through ComputeOrderTotals
 * and OrderFields to SubmitOrder, which posts the encoded body and reads the "name=value" lines of
 * the answer. Coupons take a similar way: the reply is fetched, parsed against the catalogue, and
 * then replaces the cart. The server is reached through IOrderServer, with THttpOrderServer doing
 * the real transfers. The order settings are the only shared state and are copied under a lock.
 */
#include "maintenance/Shop/Core/OrderForms.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <random>
#include <stdexcept>

#include "engine/Library/XmlValues.h"
#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/ServerInfo.h"
#include "maintenance/Connections/Core/GeneralConnections.h"
#include "maintenance/Downloads/Core/HTTPDownloaders.h"
#include "maintenance/Downloads/Core/HTTPForms.h"
#include "maintenance/Downloads/Core/HTTPUtils.h"
#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenance/Shop/Core/CountryLists.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"
#include "maintenance/Shop/Core/ShoppingCarts.h"
#include "platform/Files.h"
#include "platform/HttpTransfers.h"

namespace orinthe {

using namespace std::chrono;

// Name for display, code for the server, number of digits. TBillingInfo::CardType is an index into
// this table, so the order of the rows matters, and the codes must stay those CardTypeOfNumber
// returns.
const TCardType CardTypes[4] = {{"Visa", "Visa", 16},
                                {"MasterCard", "MC", 16},
                                {"American Express", "Amex", 15},
                                {"Discover", "Disc", 16}};

namespace {

// Guards gSettings. Readers get a copy, so settings changed during an order do not alter a copy
// already taken.
std::mutex gSettingsLock;
TOrderSettings gSettings;

// The bounds are tested before indexing, so a form with no card type chosen ends in a message for
// that field.
const TCardType& SelectedCard(const TBillingInfo& info) {
    if (info.CardType < 0 || info.CardType >= CardTypeCount)
        throw EOrderFormError("Please select the type of your card.", TBillingField::bfCardType);
    return CardTypes[info.CardType];
}

std::string TwoDigits(int32_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// Every byte overwritten before the text goes, so the card data does not linger in freed memory.
void Wipe(std::string& text) {
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

}  // namespace

TOrderSettings OrderSettings() {
    std::lock_guard lock(gSettingsLock);
    return gSettings;
}

void SetOrderSettings(const TOrderSettings& settings) {
    std::lock_guard lock(gSettingsLock);
    gSettings = settings;
}

// Tells the card type from the leading digits, blanks removed: 4 is Visa, 51 to 55 MC, 34 and 37
// Amex, 6011 Disc. Everything else, and a text of fewer than two characters, gives "?", which
// equals no code in CardTypes and so fails the comparison in CheckBillingInfo.
std::string CardTypeOfNumber(std::string_view number) {
    const std::string digits = RemoveSpaces(number);
    if (digits.size() <= 1) return "?";
    std::string type = "?";
    if (digits[0] == '4') {
        type = "Visa";
    } else {
        int32_t prefix = 0;
        if (xmlvalues::ParseInt32(digits.substr(0, 2), prefix)) {
            if (prefix >= 51 && prefix <= 55) type = "MC";
            if (prefix == 34 || prefix == 37) type = "Amex";
        }
    }
    // Tested apart from the two-digit prefixes: "6011..." has the prefix 60, which sets no type
    // above.
    if (digits.compare(0, 4, "6011") == 0) type = "Disc";
    return type;
}

// Hides the card digits among random ones: the result is 30 digits long, with digit i of the card
// at index positions[i]. If the positions began 4, 17, the card's first digit would stand at index
// 4 and its second at index 17. The answer is "bad" when the number does not have exactly the
// wanted digits or too few positions are set.
std::string ScrambleCardNumber(std::string_view number, std::string_view typeCode) {
    std::string digits = RemoveSpaces(number);
    // An Amex number uses only the first 15 positions; a longer list is no error.
    const size_t wanted = typeCode == "Amex" ? 15 : 16;
    const bool valid =
        digits.size() == wanted &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    const std::vector<int32_t> positions = OrderSettings().CardKeyPositions;
    if (!valid || positions.size() < wanted) {
        Wipe(digits);
        return "bad";
    }
    std::random_device random;
    std::string key(30, '0');
    for (char& c : key) c = static_cast<char>('0' + random() % 10);
    // The positions have to be distinct, since a later digit would overwrite an earlier one at the
    // same index.
    for (size_t i = 0; i < wanted; ++i) {
        const int32_t at = positions[i];
        if (at < 0 || at >= 30) throw EInternalException("The card key positions are not valid.");
        key[static_cast<size_t>(at)] = digits[i];
    }
    Wipe(digits);
    return key;
}

// Only the number and the verify code are wiped; name, address, card type and expiry stay for
// further use.
void TBillingInfo::ClearCardData() {
    Wipe(CardNumber);
    Wipe(VerifyCode);
}

// Stops at the first problem by throwing EOrderFormError with the field concerned, so the order of
// the checks decides which message the user sees first. With a subtotal of zero the card fields
// are not looked at.
void CheckBillingInfo(const TBillingInfo& info, TCurrency subtotal, sys_days today) {
    const bool paying = subtotal > TCurrency();
    auto require = [](const std::string& text, const std::string& label, TBillingField field) {
        if (Trimmed(text).empty())
            throw EOrderFormError("The " + label + " field is required.", field);
    };
    require(info.FirstName, "First name", TBillingField::bfFirstName);
    require(info.LastName, "Last name", TBillingField::bfLastName);
    require(info.Address1, "Address 1", TBillingField::bfAddress1);
    require(info.City, "City", TBillingField::bfCity);
    require(info.Zip, "Postal Code", TBillingField::bfZip);
    std::vector<std::string> states;
    GetSubdivisionNames(info.Country, states);
    // A country's list begins with an empty entry, so index 0 means nothing chosen, just as a
    // negative index does. Countries without a list need no state.
    if (!states.empty() && info.State <= 0)
        throw EOrderFormError("The " + SubdivisionName(info.Country) + " field is required.",
                              TBillingField::bfState);
    require(info.Email, "Email", TBillingField::bfEmail);
    require(info.Phone, "Phone", TBillingField::bfPhone);
    if (paying) {
        require(info.CardNumber, "Card Number", TBillingField::bfCardNumber);
        require(info.VerifyCode, "Verify Code", TBillingField::bfVerifyCode);
    }
    if (!IsValidEmailAddress(info.Email))
        throw EOrderFormError("The email address is not valid", TBillingField::bfEmail);
    if (!paying) return;

    const TCardType& card = SelectedCard(info);
    if (CardTypeOfNumber(info.CardNumber) != card.Code)
        throw EOrderFormError(
            "The type of card you have selected is not correct for the card number you've "
            "entered",
            TBillingField::bfCardNumber);
    const char* invalidNumber = "The credit card number you entered is not a valid card number";
    // The length is compared without blanks, so "4111 1111 1111 1111" counts as 16 digits.
    if (static_cast<int32_t>(RemoveSpaces(info.CardNumber).size()) != card.Digits)
        throw EOrderFormError(invalidNumber, TBillingField::bfCardNumber);
    // Starts as false, so a number that cannot be converted gets the same message as one that
    // fails the check.
    bool luhn = false;
    try {
        luhn = IsValidCardNumber(info.CardNumber);
    } catch (const std::invalid_argument&) {
        // The conversion error would quote the number; the form's own message does not.
    }
    if (!luhn) throw EOrderFormError(invalidNumber, TBillingField::bfCardNumber);
    // This has to come before the date is built, because a month outside 1 to 12 gives no valid
    // last day.
    if (info.ExpireMonth < 1 || info.ExpireMonth > 12)
        throw EOrderFormError("The expiration date has already passed", TBillingField::bfExpiry);
    const year_month_day_last lastDay{
        year(info.ExpireYear), month_day_last(month(static_cast<unsigned>(info.ExpireMonth)))};
    // The card is good through the last day of its month: 2/2024 is accepted on 29 February 2024
    // and refused from 1 March.
    if (sys_days(lastDay) < today)
        throw EOrderFormError("The expiration date has already passed", TBillingField::bfExpiry);
}

// Tax is taken on the subtotal alone, and shipping is a flat amount by country and number of
// physical items, not by weight or price.
TOrderTotals ComputeTotals(TCurrency subtotal, std::string_view stateCode,
                           std::string_view countryCode, int32_t physicalCount) {
    TOrderTotals totals;
    totals.Subtotal = subtotal;
    // For 10.01 the scaled value is 100100; times 75 is 7507500, plus 500 and divided by 1000
    // gives 7508, a tax of 0.7508. The 500 takes the sign of the value because integer division
    // cuts towards zero.
    if (stateCode == "TX") {
        // 7.5 %, rounded to the ten-thousandth, halves away from zero.
        const int64_t scaled = subtotal.Scaled() * 75;
        totals.Tax = TCurrency::FromScaled((scaled + (scaled >= 0 ? 500 : -500)) / 1000);
    }
    // TCurrency counts ten-thousandths, so cents are multiplied by 100: 695 becomes 69500, which
    // is 6.95.
    auto amount = [](int64_t cents) { return TCurrency::FromScaled(cents * 100); };
    // An order without physical items ships free. In the US, 3 items cost 6.95, 4 to 6 cost 8.95
    // and 7 or more 9.95.
    if (physicalCount > 0) {
        if (countryCode == "US")
            totals.Shipping = physicalCount <= 3   ? amount(695)
                              : physicalCount <= 6 ? amount(895)
                                                   : amount(995);
        else if (countryCode == "CA" || countryCode == "MX")
            totals.Shipping = amount(800);
        else
            totals.Shipping = amount(1250);
    }
    totals.Total = totals.Subtotal + totals.Tax + totals.Shipping;
    return totals;
}

// Counts the physical items and translates the form's list indexes into the codes ComputeTotals
// works with. An index outside the lists becomes an empty code, which means no tax and the
// shipping rate for other countries.
TOrderTotals ComputeOrderTotals(const TShoppingCart& cart, const TBillingInfo& info) {
    int32_t physical = 0;
    for (int32_t i = 0; i < cart.Count(); ++i) physical += cart.GetItem(i).Physical() ? 1 : 0;
    return ComputeTotals(cart.Subtotal(), SubdivisionCode(info.Country, info.State),
                         CountryCode(info.Country), physical);
}

std::string ShortMonthName(int32_t month) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return month >= 1 && month <= 12 ? kMonths[month - 1] : "";
}

std::vector<std::string> BillingSummaryLines(const TBillingInfo& info) {
    std::vector<std::string> lines{info.FirstName + " " + info.LastName, info.Address1};
    if (!info.Address2.empty()) lines.push_back(info.Address2);
    // For a country without a list the entry name is empty, which leaves two blanks before the
    // postal code.
    lines.push_back(info.City + ", " + SubdivisionEntryName(info.Country, info.State) + " " +
                    info.Zip);
    lines.push_back(CountryName(info.Country));
    lines.push_back(info.Phone);
    lines.push_back(info.Email);
    return lines;
}

// Text for the confirmation page: of the card number only the last four characters appear, and the
// verify code is shown as one X per character.
std::vector<std::string> PaymentInfoLines(const TBillingInfo& info, TCurrency total) {
    if (total <= TCurrency()) return {"No payment required"};
    const std::string& number = info.CardNumber;
    const std::string lastFour = number.size() > 4 ? number.substr(number.size() - 4) : number;
    // An index outside the table gives an empty name here instead of an exception, unlike
    // SelectedCard.
    const char* name =
        info.CardType >= 0 && info.CardType < CardTypeCount ? CardTypes[info.CardType].Name : "";
    return {std::string(name) + " XXXX-XXXX-XXXX-" + lastFour,
            "Expires: " + ShortMonthName(info.ExpireMonth) + " " + std::to_string(info.ExpireYear),
            "Code: " + std::string(info.VerifyCode.size(), 'X')};
}

std::string ConfirmOrderText(TCurrency total) {
    std::string text = "Press Next to confirm your order.";
    if (total > TCurrency()) text += " The indicated charge will be applied to your card.";
    return text;
}

// One entry per cart item, each closed by "~". A product 12 with SP "AB", to be unlocked at 9.95,
// becomes "AB|812|unlock|" + name + "|1|9.95|9.95~": the 8 is put directly before the id, and the
// price appears twice.
std::string OrderLines(const TShoppingCart& cart) {
    std::string lines;
    for (int32_t i = 0; i < cart.Count(); ++i) {
        const IXMLProductType product = cart.GetItem(i);
        const std::string sp = product.SP();
        // The coupon price counts when there is one, so prices set by ApplyCouponReply reach the
        // order.
        const std::string price = FormatPrice(false, GetEffectivePrice(product));
        lines += (sp.empty() ? "?" : sp) + "|8" + std::to_string(product.Id()) + "|" +
                 (product.Physical() ? "cd|" : "unlock|") + product.Name() + "|1|" + price + "|" +
                 price + "~";
    }
    return lines;
}

// Builds the form in the order it is sent. The card type must be one of the table, or SelectedCard
// raises. The card number itself goes in only as the scrambled "key".
TFormFields OrderFields(const TBillingInfo& info, const TOrderTotals& totals,
                        const TShoppingCart& cart) {
    const TCardType& card = SelectedCard(info);
    std::string offer;
    // The loop ends at the first item with a non-empty AdCode, so a single offer code stands for
    // the whole order.
    for (int32_t i = 0; i < cart.Count() && offer.empty(); ++i)
        offer = cart.GetItem(i).ChildText("AdCode");
    return {{"firstname", info.FirstName},
            {"lastname", info.LastName},
            {"address1", info.Address1},
            {"address2", info.Address2},
            {"city", info.City},
            {"state", SubdivisionCode(info.Country, info.State)},
            {"zip", info.Zip},
            {"country", CountryCode(info.Country)},
            {"phone", info.Phone},
            {"email", info.Email},
            {"subtotal", FormatPrice(false, totals.Subtotal)},
            {"tax", FormatPrice(false, totals.Tax)},
            {"shipping", FormatPrice(false, totals.Shipping)},
            {"total", FormatPrice(false, totals.Total)},
            {"cardtype", card.Code},
            {"key", ScrambleCardNumber(info.CardNumber, card.Code)},
            {"expiremonth", TwoDigits(info.ExpireMonth)},
            {"expireyear", std::to_string(info.ExpireYear)},
            {"verifycode", info.VerifyCode},
            {"optin", info.OptIn ? "Yes" : "No"},
            {"poptin", info.PostalOptIn ? "Yes" : "No"},
            {"items", OrderLines(cart)},
            {"coupon", info.Coupon},
            {"offer", offer}};
}

// Joins the fields as "a=1&b=2" in the order given. Only the values are encoded; names are written
// as they are and must need no encoding.
std::string FormBody(const TFormFields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += name + "=" + FormURLEncode(value);
    }
    return body;
}

// The server ----------------------------------------------------------------------------------

namespace {

// Collects the body of an answer in memory, piece by piece as it arrives.
class TTextReceiver : public platform::IHttpReceiver {
  public:
    void OnBody(const char* data, size_t size) override {
        // Tested before appending, so Text never grows past the limit.
        if (Text.size() + size > static_cast<size_t>(platform::HttpSettings().MemoryBodyLimit))
            throw EInternalException("The server's answer is too large.");
        Text.append(data, size);
    }
    std::string Text;
};

// Shared by PostForm and Get. Transfer errors are passed on as EInternalException, so callers need
// not know the platform's type.
std::string Transfer(platform::THttpRequest& request, milliseconds timeout) {
    request.Timeout = timeout;
    platform::THttpTransfer transfer;
    TTextReceiver receiver;
    try {
        transfer.Perform(request, receiver);
    } catch (const platform::EHttpError& e) {
        throw EInternalException(e.what());
    }
    // The answer ends at its first NUL byte; without one, find gives npos and the whole text is
    // kept.
    return receiver.Text.substr(0, receiver.Text.find('\0'));
}

}  // namespace

TConnectionPolicy THttpOrderServer::ProgramConnectionPolicy() {
    return [](const std::string& reason) { return EnsureInternetConnection(reason, true); };
}

bool THttpOrderServer::EnsureConnection(const std::string& reason) {
    // Without a policy the answer is no connection.
    return FPolicy && FPolicy(reason);
}

std::string THttpOrderServer::PostForm(const std::string& url, const std::string& body,
                                       milliseconds timeout) {
    platform::THttpRequest request;
    request.Method = platform::THttpMethod::Post;
    request.URL = url;
    request.UserAgent = FormUserAgent;
    request.Headers = {std::string("Content-Type: ") + FormContentType};
    request.Body = body;
    // Card and address fields go to the orders address and nowhere else.
    request.FollowRedirects = false;
    std::string reply = Transfer(request, timeout);
    // This is the request's own copy of the body; SubmitOrder wipes the one it built.
    std::string& sent = request.Body;
    Wipe(sent);
    return reply;
}

std::string THttpOrderServer::Get(const std::string& url, milliseconds timeout) {
    platform::THttpRequest request;
    request.URL = url;
    request.UserAgent = DownloadUserAgent;
    return Transfer(request, timeout);
}

std::string OrdersURL() {
    std::string server = GetServer(siOrders).Server;
    return server.find("://") != std::string::npos ? server : "http://" + server;
}

void CheckSecureOrdersURL(const std::string& url) {
    if (url.size() < 9 || !SameTextNoCase(std::string_view(url).substr(0, 8), "https://"))
        throw EInternalException(FormatText(InsecureOrdersURLText, url));
}

// The first line with the name wins and only its first "=" separates, so "error=a=b" gives "a=b".
// A missing name and an empty value both give an empty text; SubmitOrder therefore looks for
// "retcode=" separately.
std::string ReplyValue(const std::vector<std::string>& lines, std::string_view name) {
    for (const std::string& line : lines) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && SameTextNoCase(std::string_view(line).substr(0, eq), name))
            return line.substr(eq + 1);
    }
    return {};
}

// The address is checked before the body is built, so nothing is sent to one that is not https. A
// returned result means the server gave a verdict, good or bad; an exception after sending means
// the outcome is open.
TOrderResult SubmitOrder(IOrderServer& server, const std::string& url, const TFormFields& fields,
                         const std::string& responseFile) {
    CheckSecureOrdersURL(url);
    std::string body = FormBody(fields);
    std::string reply;
    try {
        reply = server.PostForm(url, body, OrderSettings().ReplyTimeout);
    } catch (const std::exception& e) {
        Wipe(body);
        // A failure during the transfer does not show whether the order arrived, hence the text
        // about an unknown state instead of a plain refusal.
        throw EInternalException(FormatText(OrderStateUnknownText, e.what()));
    }
    Wipe(body);
    std::vector<std::string> lines = TextToLines(reply);
    CutLinesAtBreak(lines);
    bool hasRetcode = false;
    for (const std::string& line : lines)
        hasRetcode = hasRetcode || SameTextNoCase(std::string_view(line).substr(0, 8), "retcode=");
    const std::string retcode = Trimmed(ReplyValue(lines, "retcode"));
    TOrderResult result{retcode == "0", ReplyValue(lines, "error")};
    // Written before the test below, so an answer without a result leaves its trace in the file
    // too.
    if (!responseFile.empty())
        platform::WritePrivateFileAtomic(
            responseFile, "retcode=" + retcode + "\r\nerror=" + result.Error + "\r\n");
    // A line "retcode=" with an empty value does not end here: it comes back as an order not
    // accepted.
    if (!hasRetcode)
        throw EInternalException(FormatText(OrderStateUnknownText, "no result in its answer"));
    return result;
}

// Takes the lines by value because CutLinesAtBreak changes them. The products are read only from
// an accepted reply, as "id:price" parts separated by ";". With 12 and 15 in the catalogue,
// "12:9.95; 15:0;x" gives two entries, 12 at 9.95 and 15 at 0.
TCouponReply ParseCouponReply(std::vector<std::string> lines, const TProductCatalog& catalog) {
    CutLinesAtBreak(lines);
    TCouponReply reply;
    reply.Accepted = ReplyValue(lines, "retcode") == "0";
    reply.Error = ReplyValue(lines, "error");
    if (!reply.Accepted) return reply;
    const std::string products = ReplyValue(lines, "products");
    size_t start = 0;
    while (start <= products.size()) {
        size_t end = products.find(';', start);
        if (end == std::string::npos) end = products.size();
        std::string_view entry = std::string_view(products).substr(start, end - start);
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
            entry.remove_prefix(1);
        start = end + 1;
        const size_t colon = entry.find(':');
        // Skipping is possible here because start has already moved on to the next part.
        if (colon == std::string_view::npos) continue;
        int32_t id = -1;
        if (!xmlvalues::ParseInt32(entry.substr(0, colon), id)) id = -1;
        // Unreadable text becomes a negative price and is dropped below, while a price of 0 is
        // kept as a free product.
        const TCurrency price = StrToCurrUS(entry.substr(colon + 1), TCurrency::FromScaled(-1));
        if (price >= TCurrency() && catalog.FindProduct(id)) reply.Entries.push_back({id, price});
    }
    return reply;
}

// No value means there was no connection; a failed transfer raises instead. Neither the catalogue
// nor the cart is touched, so the fetch can be kept apart from ApplyCouponReply.
std::optional<std::string> FetchCouponReply(IOrderServer& server, const std::string& coupon,
                                            const std::string& firstName,
                                            const std::string& lastName) {
    const std::string base = OrdersURL();
    CheckSecureOrdersURL(base);
    if (!server.EnsureConnection(CouponReasonText)) return std::nullopt;
    const std::string url = base + "?OR_CheckCoupon?COUPON=" + FormURLEncode(coupon) +
                            "&FNAME=" + FormURLEncode(firstName) +
                            "&LNAME=" + FormURLEncode(lastName);
    try {
        return server.Get(url, OrderSettings().ReplyTimeout);
    } catch (const std::exception& e) {
        throw EInternalException(std::string("The coupon could not be checked: ") + e.what());
    }
}

// False means the coupon was refused, with the server's reason shown if it gave one. An accepted
// coupon without usable entries returns true and leaves the cart as it was.
bool ApplyCouponReply(const std::string& text, TProductCatalog& catalog, TShoppingCart& cart,
                      const std::string& cartFile) {
    const TCouponReply reply = ParseCouponReply(TextToLines(text), catalog);
    if (!reply.Accepted) {
        if (!reply.Error.empty())
            UserPrompter().OpenMessage(TPromptKind::pkInformation, reply.Error);
        return false;
    }
    if (!reply.Entries.empty()) {
        // The coupon's products replace the cart instead of joining it, and the file holds the
        // empty cart until the second save.
        cart.Clear();
        cart.SaveToFile(cartFile);
        cart.BeginUpdate();
        for (const TCouponEntry& entry : reply.Entries) {
            // The product exists, because ParseCouponReply kept only ids found in this same
            // catalogue; the reply must not be parsed against another one.
            SetCouponPrice(catalog.FindProduct(entry.Id), entry.Price);
            cart.AddProduct(entry.Id);
        }
        cart.EndUpdate();
        cart.SaveToFile(cartFile);
    }
    return true;
}

// False covers both a missing connection and a refused coupon; callers that must tell them apart
// use the two steps themselves.
bool CheckCoupon(IOrderServer& server, TProductCatalog& catalog, TShoppingCart& cart,
                 const std::string& coupon, const std::string& firstName,
                 const std::string& lastName, const std::string& cartFile) {
    const std::optional<std::string> text = FetchCouponReply(server, coupon, firstName, lastName);
    return text && ApplyCouponReply(*text, catalog, cart, cartFile);
}

}  // namespace orinthe
