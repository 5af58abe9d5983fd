/*
 * Follows an order from the filled-in form to the server's answer: form checks, totals, texts
 * shown, posted fields and the reading of replies, with coupons as a second kind of request. The
 * Order fixture builds a small catalogue and a cart in a temporary folder and saves the global
 * server, HTTP and order settings, which its destructor puts back. Most network tests send real
 * requests to loopback servers and count them; one coupon test uses a recording fake. Several
 * tests show what must not happen: card data on disk, an order sent on by a redirect, or a request
 * to an insecure address.
 */
#include "maintenance/Shop/Core/OrderForms.h"

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "engine/UserPrompts.h"
#include "foundation/Links/ServerInfo.h"
#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenance/Shop/Core/CountryLists.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"
#include "maintenance/Shop/Core/ShoppingCarts.h"
#include "maintenancecore/Shop/CatalogFixture.h"
#include "platform/HttpTransfers.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using namespace std::chrono;
using test::TLoopbackServer;
using test::TReply;

// Public test card numbers only.
constexpr const char* kVisa = "4111 1111 1111 1111";
constexpr const char* kMasterCard = "5555555555554444";
constexpr const char* kAmex = "3782 822463 10005";
constexpr const char* kDiscover = "6011111111111117";
constexpr const char* kVerifyCode = "9381";

const TConnectionPolicy Online = [](const std::string&) { return true; };

// A form that passes the checks; tests change only what they need, so that a failure has a known
// cause. Country and State are row indexes, not codes. The expiry of December 2026 lies in the
// same month as FixtureToday, so the card is still valid.
TBillingInfo GoodInfo() {
    TBillingInfo info;
    info.FirstName = "Ann";
    info.LastName = "Lee";
    info.Address1 = "1 Main St";
    info.City = "Austin";
    info.Zip = "78701";
    info.Country = 0;  // United States
    info.State = IndexOfSubdivisionCode(0, "TX");
    info.Phone = "555-0100";
    info.Email = "ann@example.com";
    info.CardType = 0;
    info.CardNumber = kVisa;
    info.ExpireMonth = 12;
    info.ExpireYear = 2026;
    info.VerifyCode = kVerifyCode;
    return info;
}

// The leading digits decide without a check of the whole number, so the incomplete 3400 is already
// Amex. A lone 4 is not enough for Visa, and spaces between digits do not matter.
TEST(OrderChecks, CardTypesByPrefix) {
    const std::pair<const char*, const char*> cases[] = {
        {kVisa, "Visa"}, {kMasterCard, "MC"},
        {kAmex, "Amex"}, {kDiscover, "Disc"},
        {"4", "?"},      {"", "?"},
        {"99", "?"},     {"3400", "Amex"},
        {"5611", "?"},   {"2221000000000009", "?"}};
    for (const auto& [number, type] : cases) EXPECT_EQ(CardTypeOfNumber(number), type) << number;
}

TEST(OrderChecks, TheFormIsCheckedInOrder) {
    struct Case {
        const char* what;
        std::function<void(TBillingInfo&)> change;
        int64_t subtotalCents;
        sys_days today;
        const char* message;  // empty: passes
        TBillingField field;
    };
    const sys_days today = test::FixtureToday();
    // Shared by the rows with 15 digits, a wrong checksum and characters that are not digits. The
    // checksum doubles every second digit from the right: 4111 1111 1111 1111 gives 8, seven 2s
    // and eight 1s, 30 in all, which divides by 10. Ending in 2 the sum is 31, and the number is
    // refused.
    const char* badNumber = "The credit card number you entered is not a valid card number";
    // Some rows fix the order of the checks: with both blank, the email is reported before the
    // phone. State 0 is the blank entry and fails where a country has a list, but Germany has none
    // and passes. A subtotal of zero skips the card fields and the expiry date. A card is good to
    // the last day of its month: 11/2026 passes on 30 November and fails on 1 December.
    const Case cases[] = {
        {"all good", [](TBillingInfo&) {}, 1000, today, "", {}},
        {"first name blank", [](TBillingInfo& i) { i.FirstName = "  "; }, 1000, today,
         "The First name field is required.", TBillingField::bfFirstName},
        {"postal code", [](TBillingInfo& i) { i.Zip = ""; }, 1000, today,
         "The Postal Code field is required.", TBillingField::bfZip},
        {"no state chosen", [](TBillingInfo& i) { i.State = 0; }, 1000, today,
         "The State field is required.", TBillingField::bfState},
        {"no state list",
         [](TBillingInfo& i) { i.Country = IndexOfCountryCode("DE"), i.State = 0; },
         1000,
         today,
         "",
         {}},
        {"province", [](TBillingInfo& i) { i.Country = 2, i.State = 0; }, 1000, today,
         "The Province field is required.", TBillingField::bfState},
        {"email before phone", [](TBillingInfo& i) { i.Email = "", i.Phone = ""; }, 1000, today,
         "The Email field is required.", TBillingField::bfEmail},
        {"card number", [](TBillingInfo& i) { i.CardNumber = ""; }, 1000, today,
         "The Card Number field is required.", TBillingField::bfCardNumber},
        {"verify code", [](TBillingInfo& i) { i.VerifyCode = " "; }, 1000, today,
         "The Verify Code field is required.", TBillingField::bfVerifyCode},
        {"free order needs no card",
         [](TBillingInfo& i) { i.CardNumber = "", i.VerifyCode = "", i.ExpireYear = 2000; },
         0,
         today,
         "",
         {}},
        {"email", [](TBillingInfo& i) { i.Email = "ann@example"; }, 1000, today,
         "The email address is not valid", TBillingField::bfEmail},
        {"type mismatch", [](TBillingInfo& i) { i.CardType = 1; }, 1000, today,
         "The type of card you have selected is not correct for the card number you've entered",
         TBillingField::bfCardNumber},
        {"digit count", [](TBillingInfo& i) { i.CardNumber = "4111 1111 1111 111"; }, 1000, today,
         badNumber, TBillingField::bfCardNumber},
        {"luhn", [](TBillingInfo& i) { i.CardNumber = "4111 1111 1111 1112"; }, 1000, today,
         badNumber, TBillingField::bfCardNumber},
        {"not a digit", [](TBillingInfo& i) { i.CardNumber = "4111-1111-1111-111"; }, 1000, today,
         badNumber, TBillingField::bfCardNumber},
        {"amex",
         [](TBillingInfo& i) { i.CardType = 2, i.CardNumber = kAmex; },
         1000,
         today,
         "",
         {}},
        {"discover",
         [](TBillingInfo& i) { i.CardType = 3, i.CardNumber = kDiscover; },
         1000,
         today,
         "",
         {}},
        {"expires last month", [](TBillingInfo& i) { i.ExpireMonth = 11; }, 1000, today,
         "The expiration date has already passed", TBillingField::bfExpiry},
        {"expires on the last day of this month",
         [](TBillingInfo& i) { i.ExpireMonth = 11; },
         1000,
         sys_days(2026y / November / 30d),
         "",
         {}},
        {"expired the day before", [](TBillingInfo& i) { i.ExpireMonth = 11; }, 1000,
         sys_days(2026y / December / 1d), "The expiration date has already passed",
         TBillingField::bfExpiry},
    };
    for (const Case& c : cases) {
        TBillingInfo info = GoodInfo();
        c.change(info);
        try {
            // TCurrency counts ten-thousandths, so cents are multiplied by 100: 1000 cents become
            // 100000, which is 10.00.
            CheckBillingInfo(info, TCurrency::FromScaled(c.subtotalCents * 100), c.today);
            EXPECT_STREQ(c.message, "") << c.what;
        } catch (const EOrderFormError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
            EXPECT_EQ(e.Field(), c.field) << c.what;
            // A message must not carry the card number typed in; 4111 is how the Visa samples
            // begin.
            EXPECT_EQ(std::string(e.what()).find("4111"), std::string::npos) << c.what;
        }
    }
}

// In these rows only Texas orders are taxed, at 7.5 percent. Shipping goes by the number of
// physical items: none cost nothing, in the US 2 or 3 cost 6.95, 4 to 6 cost 8.95 and 7 cost 9.95,
// while CA and MX pay 8.00 and DE 12.50.
TEST(OrderTotals, TaxAndShipping) {
    struct Case {
        int64_t subtotalCents;
        const char* state;
        const char* country;
        int physical;
        int64_t taxCents, shippingCents;
    };
    const Case cases[] = {
        {1000, "TX", "US", 0, 75, 0}, {1000, "CA", "US", 2, 0, 695}, {1000, "TX", "US", 3, 75, 695},
        {1000, "", "US", 4, 0, 895},  {1000, "", "US", 6, 0, 895},   {1000, "", "US", 7, 0, 995},
        {1000, "", "CA", 1, 0, 800},  {1000, "", "MX", 7, 0, 800},   {1000, "", "DE", 1, 0, 1250},
        {0, "TX", "DE", 0, 0, 0},     {133, "TX", "US", 0, 10, 0},
    };
    for (const Case& c : cases) {
        const TOrderTotals t = ComputeTotals(TCurrency::FromScaled(c.subtotalCents * 100), c.state,
                                             c.country, c.physical);
        EXPECT_EQ(t.Shipping, TCurrency::FromScaled(c.shippingCents * 100))
            << c.country << c.physical;
        EXPECT_EQ(t.Total, t.Subtotal + t.Tax + t.Shipping);
        // The tax keeps four decimals instead of whole cents. For 1.33 it is finer than a cent, so
        // this row cannot be compared through taxCents.
        if (c.subtotalCents != 133) {
            EXPECT_EQ(t.Tax, TCurrency::FromScaled(c.taxCents * 100)) << c.subtotalCents;
        } else {
            EXPECT_EQ(t.Tax, TCurrency::FromScaled(998));  // 0.099750 rounded to 0.0998
        }
    }
}

TEST(OrderTexts, TheSummaryMasksTheCard) {
    TBillingInfo info = GoodInfo();
    info.Address2 = "Apt 2";
    EXPECT_EQ(BillingSummaryLines(info),
              (std::vector<std::string>{"Ann Lee", "1 Main St", "Apt 2", "Austin, Texas 78701",
                                        "United States", "555-0100", "ann@example.com"}));
    // One ten-thousandth is the smallest amount above zero, and it already brings up the card
    // lines. Of the number only the last four digits are shown, and of the verify code nothing.
    const auto payment = PaymentInfoLines(info, TCurrency::FromScaled(1));
    EXPECT_EQ(payment, (std::vector<std::string>{"Visa XXXX-XXXX-XXXX-1111", "Expires: Dec 2026",
                                                 "Code: XXXX"}));
    EXPECT_EQ(PaymentInfoLines(info, TCurrency()), std::vector<std::string>{"No payment required"});
    EXPECT_EQ(ConfirmOrderText(TCurrency()), "Press Next to confirm your order.");
    EXPECT_EQ(
        ConfirmOrderText(TCurrency::FromScaled(1)),
        "Press Next to confirm your order. The indicated charge will be applied to your card.");
}

TEST(OrderTexts, TheCardScramblePlacesTheDigits) {
    const std::string key = ScrambleCardNumber(kVisa, "Visa");
    ASSERT_EQ(key.size(), 30u);
    // The places of the digits within the 30 characters come from the order settings; reading them
    // in that order must give the number without its spaces.
    const std::vector<int32_t> positions = OrderSettings().CardKeyPositions;
    std::string digits;
    for (int i = 0; i < 16; ++i) digits += key[positions[i]];
    EXPECT_EQ(digits, "4111111111111111");
    // An Amex number has 15 digits, yet the key keeps its length of 30. A type that does not match
    // the number, an empty number or a letter among the digits gives "bad" instead.
    EXPECT_EQ(ScrambleCardNumber(kAmex, "Amex").size(), 30u);
    EXPECT_EQ(ScrambleCardNumber(kAmex, "Visa"), "bad");
    EXPECT_EQ(ScrambleCardNumber("", "Visa"), "bad");
    EXPECT_EQ(ScrambleCardNumber("41111111111111x1", "Visa"), "bad");
}

class Order : public ::testing::Test {
  protected:
    Order() {
        // Product 20 is an offer that replaces 12 and brings the price down from 30 to 20 under
        // the code XMAS. Product 10 is the physical one, so it alone causes shipping.
        Dir.Write("products.xml",
                  test::CatalogXml(
                      test::ProductXml({.id = 10,
                                        .name = "Library Disc",
                                        .price = "1,000.50",
                                        .physical = true,
                                        .extra = "<SP>CD1</SP>"}) +
                          test::ProductXml({.id = 11, .name = "Free Atlas", .price = "0"}) +
                          test::ProductXml({.id = 12, .name = "Regular", .price = "30"}) +
                          test::ProductXml({.id = 20, .name = "Offer & more", .price = "20"}),
                      test::OfferXml({.id = 20, .replaces = 12, .adcode = "XMAS"})));
        Catalog = std::make_unique<TProductCatalog>(Dir.Folder());
        Catalog->SetOffersEnabled(true);
        Catalog->SetToday(test::FixtureToday());
        Catalog->Filter();
        Cart = std::make_unique<TShoppingCart>(*Catalog);
        // These settings are global to the process: they are saved before a test changes them, and
        // the destructor restores them even when an assertion ends the test early.
        SavedServer = GetServer(siOrders);
        SavedHttp = platform::HttpSettings();
        SavedOrders = OrderSettings();
    }
    ~Order() override {
        SetServer(siOrders, SavedServer);
        platform::SetHttpSettings(SavedHttp);
        SetOrderSettings(SavedOrders);
    }

    // Starts from the saved settings and adds the test authority, without which the loopback
    // server's certificate would not be accepted. OrdersURL() leads to the server only after this
    // call.
    void UseSecureServer(TLoopbackServer& server) {
        platform::THttpSettings settings = SavedHttp;
        settings.ExtraCAFile = TLoopbackServer::TestCAFile();
        platform::SetHttpSettings(settings);
        SetServer(siOrders, TServerInfo{server.URL("/orders/order.asp"), "", ""});
    }

    // Every file below the test's folder that holds the text.
    std::vector<std::string> FilesHolding(const std::string& text) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.Path()))
            if (entry.is_regular_file() &&
                Dir.Read(std::filesystem::relative(entry.path(), Dir.Path()).string()).find(text) !=
                    std::string::npos)
                found.push_back(entry.path().string());
        return found;
    }

    test::TTempDir Dir;
    std::unique_ptr<TProductCatalog> Catalog;
    std::unique_ptr<TShoppingCart> Cart;
    TServerInfo SavedServer;
    platform::THttpSettings SavedHttp;
    TOrderSettings SavedOrders;
};

TEST_F(Order, OrderLinesAndFields) {
    Cart->AddProduct(10);
    Cart->AddProduct(11);
    Cart->AddProduct(12);
    // Entries end in ~ and their parts are separated by |. A product without an SP element gets ?
    // as its first part, and the physical one is marked cd where the others have unlock. Product
    // 12 keeps its own number, 812, but takes the name and price of offer 20 that replaces it.
    EXPECT_EQ(OrderLines(*Cart),
              "CD1|810|cd|Library Disc|1|1,000.50|1,000.50~?|811|unlock|Free Atlas|1|0.00|0.00~"
              "?|812|unlock|Offer & more|1|20.00|20.00~");
    const TBillingInfo info = GoodInfo();
    const TOrderTotals totals = ComputeOrderTotals(*Cart, info);
    EXPECT_EQ(totals.Shipping, TCurrency::FromScaled(69500));
    const TFormFields fields = OrderFields(info, totals, *Cart);
    std::map<std::string, std::string> byName(fields.begin(), fields.end());
    // 1,000.50 + 0 + 20.00 is 1,020.50. The tax of 76.5375 is sent as 76.54, and the total of
    // 1,020.50 + 76.5375 + 6.95 = 1,103.9875 as 1,103.99.
    EXPECT_EQ(byName["subtotal"], "1,020.50");
    EXPECT_EQ(byName["tax"], "76.54");
    EXPECT_EQ(byName["total"], "1,103.99");
    EXPECT_EQ(byName["state"], "TX");
    EXPECT_EQ(byName["country"], "US");
    EXPECT_EQ(byName["cardtype"], "Visa");
    EXPECT_EQ(byName["expiremonth"], "12");
    EXPECT_EQ(byName["offer"], "XMAS");
    EXPECT_EQ(byName["optin"], "Yes");
    EXPECT_EQ(byName["key"].size(), 30u);
    // Counted on the list itself, since the map would merge fields with the same name.
    EXPECT_EQ(fields.size(), 24u);
    EXPECT_EQ(FormBody({{"a", "x y&z"}, {"b", ""}}), "a=x+y%26z&b=");
}

TEST_F(Order, ASubmissionReachesTheSecureServerAndLeavesNoCardDataBehind) {
    TLoopbackServer server(TLoopbackServer::TScheme::Https);
    server.Serve("/orders/order.asp", TReply::Text("retcode=0<br>more\r\nerror=<br>\r\n"));
    UseSecureServer(server);
    Cart->AddProduct(10);
    const TBillingInfo info = GoodInfo();
    const TFormFields fields = OrderFields(info, ComputeOrderTotals(*Cart, info), *Cart);
    const std::string responseFile = Dir.Folder() + "user/Data/" + OrderResponseFileName;
    std::filesystem::create_directories(Dir.Folder() + "user/Data");
    const TOrderResult result =
        SubmitOrder(*std::make_unique<THttpOrderServer>(Online), OrdersURL(), fields, responseFile);
    EXPECT_TRUE(result.Accepted);
    const auto requests = server.RequestsTo("/orders/order.asp");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Method, "POST");
    EXPECT_EQ(requests[0].Header("User-Agent"), "ORPOST");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    const std::string& body = requests[0].Body;
    // The tax of 75.0375 and the total of 1,082.4875 are sent with two decimals, and the thousands
    // comma is encoded as %2C.
    EXPECT_NE(body.find("&subtotal=1%2C000.50&tax=75.04&shipping=6.95&total=1%2C082.49&"),
              std::string::npos)
        << body;
    // The code does go out in the request body; the search below then shows that it stays off the
    // disk. That search also covers the last four digits of the card alone.
    EXPECT_NE(body.find("&verifycode=9381&"), std::string::npos);
    EXPECT_EQ(Dir.Read("user/Data/orderresponse.txt"), "retcode=0\r\nerror=\r\n");
    for (const char* secret : {"4111111111111111", "4111 1111", kVerifyCode, "1111"})
        EXPECT_EQ(FilesHolding(secret), std::vector<std::string>{}) << secret;
}

TEST_F(Order, RefusalsAndUnknownStates) {
    TLoopbackServer server(TLoopbackServer::TScheme::Https);
    server.Serve("/orders/order.asp", TReply::Text("retcode=1\r\nerror=Card declined\r\n"));
    // Cut at 0 and stalled there, the reply never completes, so the wait ends only by the reply
    // timeout, set to one second below.
    TReply silent = TReply::Text(std::string(100, 'x'));
    silent.CutAfter = 0;
    silent.StallAtCut = true;
    server.Serve("/silent", silent);
    server.Serve("/garbage", TReply::Text("<html>Internal error</html>", 500));
    UseSecureServer(server);
    TOrderSettings settings = SavedOrders;
    settings.ReplyTimeout = seconds(1);
    SetOrderSettings(settings);
    THttpOrderServer http(Online);
    const TFormFields fields{{"firstname", "Ann"}};

    // A refusal is a normal result: the server answered, so SubmitOrder returns the error text
    // instead of throwing.
    const TOrderResult refused = SubmitOrder(http, OrdersURL(), fields, "");
    EXPECT_FALSE(refused.Accepted);
    EXPECT_EQ(refused.Error, "Card declined");

    // Neither path yields a retcode, so it is unknown whether the order was taken. That has to be
    // an exception whose text warns against ordering again, because a plain refusal would invite a
    // second charge.
    for (const char* path : {"/silent", "/garbage"}) {
        const auto start = steady_clock::now();
        try {
            SubmitOrder(http, server.URL(path), fields, "");
            ADD_FAILURE() << path;
        } catch (const EInternalException& e) {
            EXPECT_NE(std::string(e.what()).find("contact customer service before ordering again"),
                      std::string::npos)
                << path << ": " << e.what();
        }
        EXPECT_LT(steady_clock::now() - start, seconds(5)) << path;
    }
}

TEST_F(Order, AnOrderIsNeverSentOnByARedirect) {
    TLoopbackServer orders(TLoopbackServer::TScheme::Https);
    TLoopbackServer other(TLoopbackServer::TScheme::Https);
    other.Serve("/collect", TReply::Text("retcode=0\r\n"));
    // A 307 redirect asks the client to repeat the POST with its body, so following it would hand
    // the card number to the other server.
    orders.Serve("/orders/order.asp", TReply::Redirect(other.URL("/collect"), 307));
    UseSecureServer(orders);
    THttpOrderServer http(Online);
    try {
        SubmitOrder(http, OrdersURL(), {{"cardnumber", "4111111111111111"}}, "");
        ADD_FAILURE() << "no exception";
    } catch (const EInternalException& e) {
        EXPECT_NE(std::string(e.what()).find(platform::RedirectRefusedText), std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(other.Requests().empty());
}

TEST_F(Order, AnInsecureOrdersAddressSendsNothing) {
    TLoopbackServer plain;
    plain.Serve("/orders/order.asp", TReply::Text("retcode=0\r\nproducts=11:0"));
    THttpOrderServer http(Online);
    // One address begins with its scheme and one has only host and path; neither is https, and
    // both must fail before a request is made. The coupon check sends the customer's name, so it
    // keeps the same rule.
    for (const std::string& server :
         {plain.URL("/orders/order.asp"), plain.Host() + "/orders/order.asp"}) {
        SetServer(siOrders, TServerInfo{server, "", ""});
        EXPECT_THROW(SubmitOrder(http, OrdersURL(), {{"firstname", "Ann"}}, ""),
                     EInternalException);
        EXPECT_THROW(CheckCoupon(http, *Catalog, *Cart, "C", "A", "B", Dir.Folder() + "cart.ini"),
                     EInternalException);
    }
    EXPECT_TRUE(plain.Requests().empty());
}

TEST_F(Order, CouponRepliesAreReadByName) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool accepted;
        std::vector<int> ids;
    };
    // Entries are id:price pairs separated by semicolons and kept in the order of the reply. The
    // cut at the br tag removes 12:1, and blanks before an id are skipped. An entry is dropped by
    // itself when it has no colon, an unknown id, or a price that is negative or no number;
    // product 20, an offer, is dropped too. The reply still counts as accepted then. Without
    // retcode=0 no entries are taken, even for a known product.
    const Case cases[] = {
        {"cut at <br>", {"retcode=0<br>x", "products=11:0.00;10:5.00<br>;12:1"}, true, {11, 10}},
        {"entry without colon", {"retcode=0", "products=11;\t 10:1,000.00"}, true, {10}},
        {"unknown product", {"retcode=0", "products=99:1.00; 20:1.00; x:1"}, true, {}},
        {"negative price", {"retcode=0", "products=11:-1.00;10:junk"}, true, {}},
        {"refused", {"retcode=1", "error=Coupon expired", "products=11:0"}, false, {}},
        {"no retcode", {"products=11:0"}, false, {}},
    };
    for (const Case& c : cases) {
        const TCouponReply reply = ParseCouponReply(c.lines, *Catalog);
        EXPECT_EQ(reply.Accepted, c.accepted) << c.what;
        std::vector<int> ids;
        for (const TCouponEntry& e : reply.Entries) ids.push_back(e.Id);
        EXPECT_EQ(ids, c.ids) << c.what;
    }
    EXPECT_EQ(ParseCouponReply({"retcode=0", "products=10:1,000.00"}, *Catalog).Entries[0].Price,
              TCurrency::FromScaled(10000000));
}

// The coupon check's address carries a second "?", which the loopback server refuses as a bad
// request line; a recording fake stands in for the orders server here.
class TFakeOrderServer : public IOrderServer {
  public:
    bool EnsureConnection(const std::string&) override { return true; }
    std::string PostForm(const std::string&, const std::string&, milliseconds) override {
        throw EInternalException("no posts here");
    }
    std::string Get(const std::string& url, milliseconds) override {
        // Recorded before the answer is chosen, so the call that throws is counted as well and the
        // last one has index 3.
        URLs.push_back(url);
        if (url.find("COUPON=BAD") != std::string::npos)
            return "retcode=1\r\nerror=Coupon expired\r\n";
        if (url.find("COUPON=NONE") != std::string::npos)
            return "retcode=0<br>\r\nproducts=99:0.00\r\n";
        if (url.find("COUPON=DOWN") != std::string::npos) throw EInternalException("refused");
        return "retcode=0<br>\r\nproducts=11:0.00;10:5.00<br>\r\n";
    }
    std::vector<std::string> URLs;
};

TEST_F(Order, ACouponCheckFillsTheCartAtCouponPrices) {
    SetServer(siOrders, TServerInfo{"https://orders.example/orders/order.asp", "", ""});
    TRecordingPrompter prompter;
    TScopedUserPrompter usePrompter(prompter);
    TFakeOrderServer server;
    const std::string cartFile = Dir.Folder() + "shopping.ini";
    // Product 12 is in none of the coupon replies, so its presence later tells whether the cart
    // was kept or replaced.
    Cart->AddProduct(12);

    EXPECT_FALSE(CheckCoupon(server, *Catalog, *Cart, "BAD", "Ann", "Lee", cartFile));
    ASSERT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_EQ(prompter.Prompts[0].Text, "Coupon expired");
    // The reply is accepted but names only the unknown product 99, so the result is true although
    // the cart does not change.
    EXPECT_TRUE(CheckCoupon(server, *Catalog, *Cart, "NONE", "Ann", "Lee", cartFile));
    EXPECT_EQ(Cart->Count(), 1);  // nothing counted: the cart stays
    EXPECT_THROW(CheckCoupon(server, *Catalog, *Cart, "DOWN", "Ann", "Lee", cartFile),
                 EInternalException);

    // Products 11 and 10 from the reply replace the cart, at 0.00 and 5.00 instead of their
    // catalogue prices, which makes the subtotal 5.00, or 50000 ten-thousandths.
    EXPECT_TRUE(CheckCoupon(server, *Catalog, *Cart, "SAVE 10&", "Ann Marie", "Lee", cartFile));
    ASSERT_EQ(Cart->Count(), 2);
    EXPECT_EQ(Cart->GetItem(0).Id(), 11);
    EXPECT_EQ(Cart->Subtotal(), TCurrency::FromScaled(50000));
    EXPECT_EQ(Catalog->FindProduct(10).ChildText("couponprice"), "5.00");
    ASSERT_EQ(server.URLs.size(), 4u);
    // The & in the coupon is encoded as %26, or it would start a new parameter.
    EXPECT_EQ(server.URLs[3],
              "https://orders.example/orders/order.asp"
              "?OR_CheckCoupon?COUPON=SAVE+10%26&FNAME=Ann+Marie&LNAME=Lee");
    // Items are numbered from 0, so product 10, second in the cart, is Item_1.
    EXPECT_NE(Dir.Read("shopping.ini").find("Item_1_ID=10"), std::string::npos);
}

TEST_F(Order, NoConnectionChecksNoCoupon) {
    TLoopbackServer server(TLoopbackServer::TScheme::Https);
    UseSecureServer(server);
    // Refusing the connection makes the check return false without an exception or a request,
    // unlike an insecure address, which throws.
    THttpOrderServer offline([](const std::string& reason) {
        EXPECT_EQ(reason, CouponReasonText);
        return false;
    });
    EXPECT_FALSE(CheckCoupon(offline, *Catalog, *Cart, "C", "A", "B", Dir.Folder() + "c.ini"));
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace orinthe
