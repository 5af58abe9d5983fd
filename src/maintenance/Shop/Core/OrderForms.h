// The online order of the shop without its pages: the billing record and its checks, the card
// type of a number, tax and shipping, the summary texts, the order lines and fields, the card
// scramble the orders server expects, the submission of the order and the coupon check.
//
// Card data (number, expiry, verify code) lives only in the TBillingInfo the dialog holds and in
// the request built from it in memory: no file, log line, exception text or response file ever
// holds it, and the summary masks the number and the code. Orders and coupon checks go only to an
// https orders address, with the transport's certificate verification; any other address is
// refused before anything is sent. Amounts sent to the server are written "#,##0.00" with ","
// and ".", whatever the user's settings.
//
// Thread-safety: the checks and texts are pure functions. SubmitOrder and CheckCoupon block
// while the server answers (bounded by the settings) and belong on a worker thread or inside the
// dialog's wait; the settings are process-wide and safe to read and set from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {

class TProductCatalog;
class TShoppingCart;

// Settings -------------------------------------------------------------------------------------

struct TOrderSettings {
    // The longest wait for the orders server's answer to an order or a coupon check.
    std::chrono::milliseconds ReplyTimeout{std::chrono::seconds(60)};
    // Where the card's digits go among the 30 of the scrambled key (the first 15 for a 15-digit
    // card). An obfuscation the orders server undoes, not protection: the order travels over TLS.
    std::vector<int32_t> CardKeyPositions{3, 7, 1, 12, 28, 19, 5, 24, 10, 16, 0, 22, 27, 9, 14, 20};
};
TOrderSettings OrderSettings();
void SetOrderSettings(const TOrderSettings& settings);

// Cards ----------------------------------------------------------------------------------------

struct TCardType {
    const char* Name;
    const char* Code;
    int32_t Digits;
};
// "Visa", "MasterCard", "American Express", "Discover", in the order the form lists them.
extern const TCardType CardTypes[4];
inline constexpr int32_t CardTypeCount = 4;

// The code of the card type a number belongs to (blanks removed): "Visa", "MC", "Amex", "Disc",
// or "?".
std::string CardTypeOfNumber(std::string_view number);

// The 30-character key: random digits with the card's digits at the positions of the settings;
// "bad" when the number (blanks removed) is no 16-digit number (15 for "Amex").
std::string ScrambleCardNumber(std::string_view number, std::string_view typeCode);

// The billing form -----------------------------------------------------------------------------

struct TBillingInfo {
    std::string FirstName, LastName, Address1, Address2, City, Zip, Phone, Email;
    int32_t Country = 0;  // index in the country list
    int32_t State = 0;    // entry of the country's subdivision list; 0 is none chosen
    bool OptIn = true;
    bool PostalOptIn = true;
    int32_t CardType = 0;  // index in CardTypes
    std::string CardNumber;
    int32_t ExpireMonth = 1;  // 1 to 12
    int32_t ExpireYear = 0;
    std::string VerifyCode;
    std::string Coupon;

    // Overwrites and empties the card number and the verify code.
    void ClearCardData();
};

// The field a check failed on, for the form to focus.
enum class TBillingField : uint8_t {
    bfFirstName,
    bfLastName,
    bfAddress1,
    bfCity,
    bfZip,
    bfState,
    bfEmail,
    bfPhone,
    bfCardType,
    bfCardNumber,
    bfVerifyCode,
    bfExpiry,
};

class EOrderFormError : public EInternalException {
  public:
    EOrderFormError(const std::string& message, TBillingField field)
        : EInternalException(message), FField(field) {}
    TBillingField Field() const { return FField; }

  private:
    TBillingField FField;
};

// The checks of the billing form in their order; the first failure raises EOrderFormError with
// its message. The card is checked only when subtotal is above 0; it is valid through the last
// day of its expiry month (today is the local date).
void CheckBillingInfo(const TBillingInfo& info, TCurrency subtotal, std::chrono::sys_days today);

struct TOrderTotals {
    TCurrency Subtotal, Tax, Shipping, Total;
};
// Tax 7.5 % for "TX"; shipping by the number of physical products and the country code.
TOrderTotals ComputeTotals(TCurrency subtotal, std::string_view stateCode,
                           std::string_view countryCode, int32_t physicalCount);
// The totals of the cart for the billing record.
TOrderTotals ComputeOrderTotals(const TShoppingCart& cart, const TBillingInfo& info);

// "Jan" to "Dec".
std::string ShortMonthName(int32_t month);
std::vector<std::string> BillingSummaryLines(const TBillingInfo& info);
// The card's name with only the last four characters of its number, the expiry, and the verify
// code masked; "No payment required" when total is 0.
std::vector<std::string> PaymentInfoLines(const TBillingInfo& info, TCurrency total);
std::string ConfirmOrderText(TCurrency total);

// One line per cart product: "SP|8<id>|cd|<name>|1|<price>|<price>~" ("?" without a prefix,
// "unlock|" for a product that is not shipped).
std::string OrderLines(const TShoppingCart& cart);

using TFormFields = std::vector<std::pair<std::string, std::string>>;
// The order's fields, named as the order form names them.
TFormFields OrderFields(const TBillingInfo& info, const TOrderTotals& totals,
                        const TShoppingCart& cart);
// name=value&... with the values form-encoded.
std::string FormBody(const TFormFields& fields);

// The server ----------------------------------------------------------------------------------

// How the shop reaches the orders server; tests put a fake in its place.
class IOrderServer {
  public:
    virtual ~IOrderServer() = default;
    // The connection policy: false when the program may not go online now (the policy has told
    // the user why).
    virtual bool EnsureConnection(const std::string& reason) = 0;
    // Posts the form body and returns the reply's text, whatever its status. Raises
    // EInternalException when no whole reply arrives within timeout.
    virtual std::string PostForm(const std::string& url, const std::string& body,
                                 std::chrono::milliseconds timeout) = 0;
    // The reply's text of a GET, whatever its status; raises as PostForm.
    virtual std::string Get(const std::string& url, std::chrono::milliseconds timeout) = 0;
};

using TConnectionPolicy = std::function<bool(const std::string& reason)>;

// IOrderServer over the HTTP transport: form posts with the user agent "ORPOST", GETs with
// "OR_4", each bounded by the timeout it is given. It posts every field of the order form, empty
// ones included, as a browser submits a form.
class THttpOrderServer : public IOrderServer {
  public:
    explicit THttpOrderServer(TConnectionPolicy policy = ProgramConnectionPolicy())
        : FPolicy(std::move(policy)) {}
    // EnsureInternetConnection of the program's connection policy.
    static TConnectionPolicy ProgramConnectionPolicy();
    bool EnsureConnection(const std::string& reason) override;
    std::string PostForm(const std::string& url, const std::string& body,
                         std::chrono::milliseconds timeout) override;
    std::string Get(const std::string& url, std::chrono::milliseconds timeout) override;

  private:
    TConnectionPolicy FPolicy;
};

inline constexpr const char* OrderResponseFileName = "orderresponse.txt";
inline constexpr const char* OrderStateUnknownText =
    "The order server did not confirm your order (%s). Its state is unknown: it may or may not "
    "have been placed. Please contact customer service before ordering again.";
inline constexpr const char* InsecureOrdersURLText =
    "The orders server address is not a secure (https) address, so nothing was sent: %s";

// The orders server of the servers list; a scheme there is kept, none gives "http://".
std::string OrdersURL();
// Raises EInternalException InsecureOrdersURLText unless the address is https.
void CheckSecureOrdersURL(const std::string& url);

// The value of the first "name=value" line with that name (without regard to case); empty when
// there is none.
std::string ReplyValue(const std::vector<std::string>& lines, std::string_view name);

// The order was placed (Accepted), or the server refused it with Error.
struct TOrderResult {
    bool Accepted = false;
    std::string Error;
};
// Posts the fields to the https orders address and reads the reply as name=value lines cut at
// "<br>". "retcode" 0 accepts; another refuses with "error". A timeout, a transport failure or a
// reply without "retcode" raises EInternalException OrderStateUnknownText. Only the "retcode"
// and "error" lines are kept, in responseFile (empty: none written).
TOrderResult SubmitOrder(IOrderServer& server, const std::string& url, const TFormFields& fields,
                         const std::string& responseFile);

struct TCouponEntry {
    int32_t Id;
    TCurrency Price;
};
struct TCouponReply {
    bool Accepted = false;  // "retcode" 0
    std::string Error;
    std::vector<TCouponEntry> Entries;  // the entries that count, in order
};
// The coupon check's reply: lines cut at "<br>"; "products" entries "id:price" separated by
// ";" count when the catalogue offers the number and the price is 0 or more.
TCouponReply ParseCouponReply(std::vector<std::string> lines, const TProductCatalog& catalog);

inline constexpr const char* CouponReasonText =
    "Orinthe is ready to validate your coupon information.";

// The coupon check's network half, for a worker: the https orders address, the connection
// policy, then the GET. Nothing when the policy says no; raises EInternalException when the
// address is not https or the server does not answer.
std::optional<std::string> FetchCouponReply(IOrderServer& server, const std::string& coupon,
                                            const std::string& firstName,
                                            const std::string& lastName);
// The coupon check's other half, on the GUI thread: the reply's text applied as CheckCoupon does.
bool ApplyCouponReply(const std::string& text, TProductCatalog& catalog, TShoppingCart& cart,
                      const std::string& cartFile);

// Checks the coupon with the orders server. Refused: its error in an information box (when the
// server gave one) and false. Accepted: when entries count, the cart is emptied and holds those
// products at their coupon prices (saved to cartFile); true.
bool CheckCoupon(IOrderServer& server, TProductCatalog& catalog, TShoppingCart& cart,
                 const std::string& coupon, const std::string& firstName,
                 const std::string& lastName, const std::string& cartFile);

}  // namespace orinthe
