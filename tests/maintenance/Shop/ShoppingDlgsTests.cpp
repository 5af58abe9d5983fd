/*
 * Drives the shop dialog through its pages: introduction, browsing, missing books, order method,
 * and then the phone page or the online order with its summary, sending and result. Products reach
 * the cart through or3 links, and changes to the cart are saved in the user folder. Coupon checks
 * and orders run in the background while the dialog's buttons are off, so tests wait for that work
 * before they look at the page. Other tests open the shop or the offers without a catalogue, where
 * a question comes first. The order tests change settings shared by the whole program and put them
 * back when they end.
 */
#include "maintenance/Shop/ShoppingDlgs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "foundation/Links/ServerInfo.h"
#include "maintenance/Shop/CatalogUpdateRuns.h"
#include "maintenance/Shop/Core/CatalogUpdates.h"
#include "maintenance/Shop/Core/CatalogUtils.h"
#include "foundation/Settings/GlobalSettings.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "maintenance/Shop/Core/CountryLists.h"
#include "maintenance/Shop/Core/OrderForms.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"
#include "maintenance/Shop/Core/ShoppingCarts.h"
#include "maintenance/Shop/Core/UserInfo.h"
#include "maintenance/Shop/SpecialOffersDlgs.h"
#include "maintenancecore/Shop/CatalogFixture.h"
#include "platform/HttpTransfers.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "support/FakeShell.h"
#include "support/LoopbackServer.h"
#include "support/RegisteredInstances.h"
#include "support/TabOrders.h"
#include "support/ZipFixtures.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

class ShopDlgTest : public test::TShopFoldersTest {
  protected:
    // The templates, the property streams and the settings must be in place before a test opens a
    // dialog or changes a setting; the destructor frees the settings again.
    ShopDlgTest() {
        UseShopTemplates(ORINTHE_SOURCE_DATA_DIR);
        InitPropertyStreams();
        InitSettings();
    }
    ~ShopDlgTest() override { FreeSettings(); }
    // Writes the catalogue anew, then sets the date and filters before the dialog takes the
    // catalogue over. The user folder is left alone, so a second Open in the same test finds the
    // cart that the first dialog saved.
    std::unique_ptr<TShopDlg> Open(const std::string& products, bool showAll = false) {
        Dir.Write("shared/Products/products.xml", test::CatalogXml(products, ""));
        auto catalog = std::make_unique<TProductCatalog>(Dir.Folder() + "shared/Products/");
        catalog->SetToday(test::FixtureToday());
        catalog->SetShowAllOffersAsSpecial(true);
        catalog->Filter();
        return std::make_unique<TShopDlg>(std::move(catalog), showAll);
    }
    std::string CartFile() const { return Dir.Read("user/Data/shopping.ini"); }
    static TShopLink Link(const std::string& url) { return ParseShopLink(url); }

    // Once the XML is read the first name is "A <b> Bible", so a page that did not escape it would
    // hold a real tag. The first product has the fixture's price of 10.00, the second costs 5.00
    // and lies in another category.
    const std::string Products = test::ProductXml({.id = 1, .name = "A &lt;b&gt; Bible"}) +
                                 test::ProductXml({.id = 2, .name = "Notes", .category = "2",
                                                   .price = "5.00"});
};

// Adding, removing and clearing each have to reach the cart file, not just the dialog; a second
// dialog at the end proves it by reading the file.
TEST_F(ShopDlgTest, TheCartFillsFromLinksAndIsSavedOnEveryChange) {
    auto dialog = Open(Products);
    EXPECT_EQ(dialog->Page(), TShopPage::spIntro);
    EXPECT_EQ(dialog->StepLabel()->text(), "Introduction");
    EXPECT_FALSE(dialog->BackButton()->isEnabled());
    dialog->Next();
    EXPECT_EQ(dialog->Page(), TShopPage::spBrowse);
    EXPECT_FALSE(dialog->NextButton()->isEnabled());  // the cart is empty
    EXPECT_NE(dialog->ListHtml().find("A &lt;b&gt; Bible"), std::string::npos);
    EXPECT_EQ(dialog->ListHtml().find("<b>"), std::string::npos);
    // A page from memory cannot read a local file: the picture travels inside it.
    EXPECT_NE(dialog->ListHtml().find("<img src=\"data:image/gif;base64,R0lGOD"),
              std::string::npos);

    // Each link does what a click in the product page would. The second carries an extra
    // parameter, which changes nothing.
    dialog->FollowLink(Link("or3://add?prod=1"));
    dialog->FollowLink(Link("or3://add?prod=2&x=1"));
    EXPECT_EQ(dialog->Cart().Count(), 2);
    EXPECT_TRUE(dialog->NextButton()->isEnabled());
    // 10.00 and 5.00 make 15.00.
    EXPECT_EQ(dialog->CartViewer()->SubTotalLabel()->text(), "$15.00");
    // A product can be in the cart once: adding it again gives a message, not a second item.
    dialog->FollowLink(Link("or3://add?prod=1"));
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Text, ShopAlreadyInCartText);
    EXPECT_EQ(dialog->Cart().Count(), 2);
    dialog->FollowLink(Link("or3://add?prod=99"));  // no such product: nothing
    // An unknown command is passed over like an unknown product, with no message.
    dialog->FollowLink(Link("or3://frob?prod=1"));
    EXPECT_EQ(dialog->Cart().Count(), 2);
    // Kept to show that Remove writes the file again.
    const std::string two = CartFile();

    dialog->CartViewer()->List()->setCurrentItem(dialog->CartViewer()->List()->topLevelItem(0));
    ASSERT_EQ(dialog->CartViewer()->SelectedProduct(), 1);
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == "Remove") button->click();
    EXPECT_EQ(dialog->Cart().Count(), 1);
    EXPECT_NE(CartFile(), two);
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == "Clear All") button->click();
    EXPECT_EQ(dialog->Cart().Count(), 0);

    // A new dialog reads the saved cart.
    dialog->FollowLink(Link("or3://add?prod=2"));
    auto again = Open(Products);
    EXPECT_EQ(again->Cart().Count(), 1);
}

TEST_F(ShopDlgTest, TheStartProductAndTheOrderPages) {
    // The phone number comes from the program's settings and is written before the dialog that
    // shows it is made.
    OpenProgramSettings()->GetCategory(ShopSettingsSection)->WriteString(ShopOrderPhoneKey,
                                                                         "1-888-555-0123");
    auto dialog = Open(Products, true);
    // A start product skips the introduction: its category is chosen and its details are shown at
    // once.
    dialog->ShowStartProduct(2);
    EXPECT_EQ(dialog->Page(), TShopPage::spBrowse);
    EXPECT_EQ(dialog->Categories()->currentText(), "Commentaries");
    EXPECT_NE(dialog->DetailHtml().find("Notes"), std::string::npos);
    EXPECT_EQ(dialog->StepLabel()->text(), "Browse Product Catalog - Showing all products");
    dialog->FollowLink(Link("or3://add?prod=2"));
    dialog->Next();
    EXPECT_EQ(dialog->Page(), TShopPage::spMethod);
    // Ordering online is the method chosen beforehand, which the online tests below rely on when
    // they step past this page.
    EXPECT_TRUE(dialog->findChild<QRadioButton*>("OrderOnline")->isChecked());
    dialog->findChild<QRadioButton*>("OrderByPhone")->setChecked(true);
    dialog->Next();
    EXPECT_EQ(dialog->Page(), TShopPage::spPhoneOrder);
    // The phone page is the end of its branch, so the only ways on from it are Back and Close.
    EXPECT_FALSE(dialog->NextButton()->isEnabled());
    EXPECT_EQ(dialog->PhoneLabel()->text(), "1-888-555-0123");
    // The first Back returns to the method page, the second to the catalogue.
    dialog->Back();
    dialog->Back();
    EXPECT_EQ(dialog->Page(), TShopPage::spBrowse);

    auto missing = Open(Products);
    // An unknown start product gives a message and leaves the shop on its introduction.
    missing->ShowStartProduct(42);
    EXPECT_EQ(missing->Page(), TShopPage::spIntro);
    ASSERT_FALSE(Prompter.Prompts.empty());
    EXPECT_EQ(Prompter.Prompts.back().Text, ShopProductNotFoundText);
}

TEST_F(ShopDlgTest, OnlyLibraryDiscsOpenOnTheEmptyPage) {
    std::string disc = test::ProductXml({.id = 5, .name = "Disc"});
    // The text searched for is 16 characters long, 11 for the tag and 5 for "False", so the value
    // is swapped as a whole. If it were not found, replace would throw and end the test.
    disc.replace(disc.find("<islibrary>False"), 16, "<islibrary>True");
    auto dialog = Open(disc);
    // Library discs are not listed for browsing, so with nothing else in the catalogue there is no
    // category and no way forward or back.
    EXPECT_FALSE(dialog->NextButton()->isEnabled());
    EXPECT_FALSE(dialog->BackButton()->isEnabled());
    EXPECT_EQ(dialog->Categories()->count(), 0);
}

// The catalogue ends in the middle of its products. Opening the shop must throw, and the file must
// keep its text to the letter.
TEST_F(ShopDlgTest, ADamagedCatalogueIsReportedAndLeftAsItIs) {
    const std::string damaged = "<?xml version=\"1.0\"?><ProductCatalog version=\"2\"><products>";
    Dir.Write("shared/Products/products.xml", damaged);
    EXPECT_ANY_THROW(ShowShop(nullptr, false, 0));
    EXPECT_EQ(Dir.Read("shared/Products/products.xml"), damaged);
    EXPECT_TRUE(Prompter.Prompts.empty());  // no catalogue question: the file is there
}

// In both cases the user agrees to fetch the catalogue and clicks again while the version page is
// still on its way. One request must go out; then either one shop opens or one message tells of
// the failure.
TEST_F(ShopDlgTest, AMissingCatalogueIsFetchedOnceUnderTheBusyBoxAndOpensOneShop) {
    struct {
        const char* Name;
        bool Found;  // the version page names a catalogue the server has
    } const cases[] = {{"late, then a catalogue", true}, {"late, then 404", false}};
    const std::string zip = Dir.Folder() + "cat.zip";
    test::WriteZipFixture(zip, {{"products.xml", test::CatalogXml(Products, "")}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The first case has put a catalogue here, which would leave the second without a
        // question.
        std::filesystem::remove_all(Dir.Path() / "shared/Products");
        test::TRegisteredInstance<TBusyBox> busy;
        test::TLoopbackServer server;
        SetServer(siHttp, TServerInfo{server.Host(), "", ""});
        const bool found = c.Found;
        server.Serve("/or3/catalogs/catalogversion2.asp", [found](const test::TRecordedRequest&) {
            // The 600 ms hold the fetch open long enough for the busy box to appear and for the
            // second click to fall into it.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            return found ? test::TReply::Text("version=4\nfilename=cat.zip\n")
                         : test::TReply::Text("", 404);
        });
        server.Serve("/or3/catalogs/cat.zip", test::TReply{.File = zip});
        Prompter.Prompts.clear();
        Prompter.Answers = {TPromptAnswer::paYes, TPromptAnswer::paYes};
        QWidget owner;
        ShowShop(&owner, false, 0);
        EXPECT_TRUE(orinthe::test::WaitFor([] { return BusyDialog() != nullptr; }));
        ShowShop(&owner, false, 0);  // a second click while the page comes
        EXPECT_TRUE(orinthe::test::WaitFor([] { return !CatalogUpdateRunning(); }));
        // Gives events that are still waiting a chance to open a second shop or leave a box behind
        // before things are counted.
        QTest::qWait(50);
        EXPECT_EQ(BusyDialog(), nullptr);
        EXPECT_EQ(server.RequestsTo("/or3/catalogs/catalogversion2.asp").size(), 1u);
        ASSERT_FALSE(Prompter.Prompts.empty());
        EXPECT_EQ(Prompter.Prompts[0].Text, CatalogMissingQuestion);
        // Only visible shops are counted; each adds 1.
        int shops = 0;
        for (TShopDlg* shop : owner.findChildren<TShopDlg*>()) shops += shop->isVisible();
        EXPECT_EQ(shops, c.Found ? 1 : 0);
        // One prompt is the question before the download; a failed fetch adds the message that the
        // catalogue is incomplete.
        EXPECT_EQ(Prompter.Prompts.size(), c.Found ? 1u : 2u);
        if (!c.Found) {
            EXPECT_EQ(Prompter.Prompts.back().Text, CatalogIncompleteText);
        }
        SetServer(siHttp, TServerInfo{});
    }
}

// The shop and the offers may be opened from a page link or a task's end: the missing
// catalogue's question waits in no loop of its own, nor does the refusal's message.
TEST_F(ShopDlgTest, TheMissingCatalogueQuestionOpensWithoutALoopOfItsOwn) {
    // No server is set up, because neither No nor Cancel starts a download.
    std::filesystem::remove_all(Dir.Path() / "shared/Products");
    struct {
        const char* Name;
        bool Offers;
        TPromptAnswer Answer;
    } const cases[] = {{"shop, No", false, TPromptAnswer::paNo},
                       {"shop, Cancel", false, TPromptAnswer::paCancel},
                       {"offers, No", true, TPromptAnswer::paNo},
                       {"offers, Cancel", true, TPromptAnswer::paCancel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Prompter.Prompts.clear();
        // The prompter keeps the answers in Held and gives none, so the test can look at things
        // while the question is open.
        Prompter.HoldAnswers = true;
        QWidget owner;
        std::optional<int32_t> offered;
        // Started from a timer, the call runs inside the event loop, as it would from a page link.
        QTimer::singleShot(0, &owner, [&] {
            if (c.Offers)
                ShowSpecialOffersDialog(&owner, true, false, [&](int32_t p) { offered = p; });
            else
                ShowShop(&owner, false, 0);
        });
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return !Prompter.Held.empty(); }));
        ASSERT_EQ(Prompter.Prompts.size(), 1u);
        EXPECT_EQ(Prompter.Prompts[0].Text, CatalogMissingQuestion);
        // Later marks a prompt whose answer arrives through a callback, so the caller has already
        // returned.
        EXPECT_TRUE(Prompter.Prompts[0].Later);
        // A second click while the question is open asks nothing more.
        ShowShop(&owner, false, 0);
        EXPECT_EQ(Prompter.Held.size(), 1u);
        // The answer is taken out of the list and holding is switched off before it is given,
        // because No brings up another prompt, which would otherwise be held in its turn.
        auto answer = std::move(Prompter.Held.front());
        Prompter.Held.clear();
        Prompter.HoldAnswers = false;
        answer(c.Answer);
        EXPECT_FALSE(CatalogUpdateRunning());
        // No is told that the catalogue is required; Cancel ends without a further word.
        const bool refusal = c.Answer == TPromptAnswer::paNo;
        ASSERT_EQ(Prompter.Prompts.size(), refusal ? 2u : 1u);
        if (refusal) {
            EXPECT_EQ(Prompter.Prompts[1].Text, CatalogRequiredText);
            EXPECT_TRUE(Prompter.Prompts[1].Later);
        }
        // The offers' callback is called even when nothing opens, with -1 for no product, so a
        // caller that waits for it can go on.
        if (c.Offers) {
            ASSERT_TRUE(offered.has_value());
            EXPECT_EQ(*offered, -1);
        }
        EXPECT_TRUE(owner.findChildren<TShopDlg*>().isEmpty());
    }
}

// Public test card numbers only.
constexpr const char* kVisa = "4111 1111 1111 1111";
// The files of a test are searched for this text, so it has to be one that no other fixture text
// contains.
constexpr const char* kVerifyCode = "7391";

// The coupon check's address holds a second "?", which the loopback server refuses as a bad
// request line: coupons come from this stand-in, orders go on to the https loopback server.
class TCouponStandIn : public IOrderServer {
  public:
    bool EnsureConnection(const std::string&) override { return true; }
    // Answers by the coupon's number: OLD is refused with an error text, while other coupons give
    // product 1 at a price of 0.00. Tests read the list of addresses once the dialog's work is
    // over or where no check was sent.
    std::string Get(const std::string& url, std::chrono::milliseconds) override {
        std::lock_guard lock(Lock);
        URLs.push_back(url);
        return url.find("COUPON=OLD") != std::string::npos
                   ? "retcode=1\r\nerror=Coupon expired\r\n"
                   : "retcode=0<br>\r\nproducts=1:0.00<br>\r\n";
    }
    // Orders really go out over https, so the loopback server sees the body just as the dialog
    // made it.
    std::string PostForm(const std::string& url, const std::string& body,
                         std::chrono::milliseconds timeout) override {
        return Http.PostForm(url, body, timeout);
    }
    THttpOrderServer Http{[](const std::string&) { return true; }};
    std::mutex Lock;
    std::vector<std::string> URLs;
};

class ShopOrderTest : public ShopDlgTest {
  protected:
    // The loopback server's test certificate is made known to the transfers first, as an https
    // order to it would fail without that. Orders are then sent to a path on that server.
    ShopOrderTest() {
        platform::THttpSettings settings = SavedHttp;
        settings.ExtraCAFile = test::TLoopbackServer::TestCAFile();
        platform::SetHttpSettings(settings);
        SetServer(siOrders, TServerInfo{Orders.URL("/orders/order.asp"), "", ""});
    }
    ~ShopOrderTest() override {
        SetServer(siOrders, SavedServer);
        platform::SetHttpSettings(SavedHttp);
        SetOrderSettings(SavedOrders);
    }

    std::unique_ptr<TShopDlg> OpenShop(const std::string& products) {
        auto dialog = Open(products);
        dialog->SetOrderServer(Coupons);
        return dialog;
    }
    // A name that is not found is reported as a failure with that name, which tells more than the
    // null result would.
    template <class TWidget>
    static TWidget* Child(const TShopDlg& dialog, const char* name) {
        auto* widget = dialog.findChild<TWidget*>(name);
        if (!widget) ADD_FAILURE() << name;
        return widget;
    }
    static void Type(const TShopDlg& dialog, const char* name, const QString& text) {
        Child<QLineEdit>(dialog, name)->setText(text);
    }
    // Fills what the checks ask for except the card. The state is looked up by its code, so the
    // test does not depend on its place in the list.
    static void FillBilling(const TShopDlg& dialog) {
        for (auto [name, text] : {std::pair{"FirstName", "Ann"}, {"Lastname", "Lee"},
                                  {"Address1", "1 Main St"}, {"City", "Austin"},
                                  {"Zip", "78701"}, {"Phone", "555-0100"},
                                  {"Email", "ann@example.com"}})
            Type(dialog, name, text);
        Child<QComboBox>(dialog, "StateCombo")->setCurrentIndex(IndexOfSubdivisionCode(0, "TX"));
    }
    // The list of years starts with the current one, so index 1 is next year and the card is valid
    // in whatever month the test runs.
    static void FillCard(const TShopDlg& dialog) {
        Type(dialog, "CardNumber", kVisa);
        Type(dialog, "VerifyCode", kVerifyCode);
        Child<QComboBox>(dialog, "ExpireYear")->setCurrentIndex(1);
    }
    static bool WaitForWork(const TShopDlg& dialog) {
        return orinthe::test::WaitFor([&] { return !dialog.Busy(); });
    }
    // While work runs, Back, Next and Close are all off, so an order can be neither sent twice nor
    // left halfway.
    static bool Waits(const TShopDlg& dialog) {
        return dialog.Busy() && !dialog.BackButton()->isEnabled() &&
               !dialog.NextButton()->isEnabled() && !dialog.CloseButton()->isEnabled();
    }
    // A paid cart, on the summary page with a test card.
    std::unique_ptr<TShopDlg> PaidOrderOnTheSummary() {
        auto dialog = OpenShop(Products);
        dialog->Next();
        dialog->FollowLink(Link("or3://add?prod=2"));
        dialog->Next();
        // The method page keeps its choice of ordering online, so this step leads to the billing
        // page.
        dialog->Next();
        EXPECT_EQ(dialog->Page(), TShopPage::spOnlineOrder);
        // The cart costs 5.00, so the page for the card is shown and not the one for orders
        // without a charge.
        EXPECT_EQ(
            Child<QStackedWidget>(*dialog, "PaymentPageControl")->currentWidget()->objectName(),
            "PaymentPage");
        FillBilling(*dialog);
        FillCard(*dialog);
        dialog->Next();
        EXPECT_EQ(dialog->Page(), TShopPage::spOnlineSummary);
        return dialog;
    }
    // Every file below the test's folder that holds the text.
    std::vector<std::string> FilesHolding(const std::string& text) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.Path()))
            if (entry.is_regular_file() &&
                Dir.Read(std::filesystem::relative(entry.path(), Dir.Path()).string())
                        .find(text) != std::string::npos)
                found.push_back(entry.path().string());
        return found;
    }

    // These three are set before the constructor's body runs, so they hold the values from before
    // the test, which the destructor puts back.
    TServerInfo SavedServer = GetServer(siOrders);
    platform::THttpSettings SavedHttp = platform::HttpSettings();
    TOrderSettings SavedOrders = OrderSettings();
    test::TLoopbackServer Orders{test::TLoopbackServer::TScheme::Https};
    std::shared_ptr<TCouponStandIn> Coupons = std::make_shared<TCouponStandIn>();
};

// The dialog is shown first, as a hidden one has no visible fields for Tab to go through. An empty
// result means that the order of Tab matches the layout.
TEST_F(ShopOrderTest, TabGoesRoundTheOrderPagesInTheOrderOfTheirLayout) {
    auto dialog = OpenShop(Products);
    dialog->show();
    dialog->Next();
    dialog->FollowLink(Link("or3://add?prod=2"));
    dialog->Next();
    ASSERT_EQ(dialog->Page(), TShopPage::spMethod);
    EXPECT_EQ(test::TabOrderMismatch(dialog.get()), "") << "method";
    dialog->Next();
    ASSERT_EQ(dialog->Page(), TShopPage::spOnlineOrder);
    EXPECT_EQ(test::TabOrderMismatch(dialog.get()), "") << "billing";
}

// Follows one free order from the coupon to the closed dialog: a refused coupon, an accepted one,
// the missing book, the billing checks, the sending, and what is left in the cart, in the files
// and with the shell.
TEST_F(ShopOrderTest, ACouponMakesTheCartFreeAndTheOrderStillGoesToTheServer) {
    Orders.Serve("/orders/order.asp", test::TReply::Text("retcode=0<br>\r\n"));
    // As a library product the disc is not listed for browsing; here it is the CD that the page
    // for missing books offers.
    std::string disc = test::ProductXml({.id = 5, .name = "Library CD", .physical = true});
    disc.replace(disc.find("<islibrary>False"), 16, "<islibrary>True");
    // The product needs a book that the library does not have, which is what brings up the page
    // for missing books.
    auto dialog =
        OpenShop(test::ProductXml({.id = 1, .name = "Study Bible", .definition = "ABBC"}) + disc);
    test::TFakeShell shell;

    // A refused coupon is emptied and the page stays.
    Type(*dialog, "CouponNumber", "OLD");
    // The name fields can be used only while a coupon number is there, so emptying the refused
    // number turns them off again.
    EXPECT_TRUE(Child<QLineEdit>(*dialog, "CouponFirstName")->isEnabled());
    dialog->Next();
    // The check runs in the background: Next has returned, but the page changes only when the
    // answer is in.
    EXPECT_TRUE(Waits(*dialog));
    ASSERT_TRUE(WaitForWork(*dialog));
    EXPECT_EQ(dialog->Page(), TShopPage::spIntro);
    EXPECT_TRUE(Child<QLineEdit>(*dialog, "CouponNumber")->text().isEmpty());
    EXPECT_FALSE(Child<QLineEdit>(*dialog, "CouponFirstName")->isEnabled());
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Text, "Coupon expired");

    Type(*dialog, "CouponNumber", "FREE 1");
    Type(*dialog, "CouponFirstName", "Ann");
    Type(*dialog, "CouponLastName", "Lee");
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    dialog->Next();
    EXPECT_TRUE(Waits(*dialog));
    dialog->reject();  // Escape waits too
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(WaitForWork(*dialog));
    EXPECT_EQ(dialog->Page(), TShopPage::spBrowse);
    // The coupon's answer names product 1 at 0.00, so the dialog puts it into the cart at that
    // price instead of its own 10.00.
    ASSERT_EQ(dialog->Cart().Count(), 1);
    EXPECT_EQ(dialog->Cart().Subtotal(), TCurrency());
    // The address is compared from its last part on, as what comes before depends on the server.
    // The blank in "FREE 1" travels as a plus sign.
    EXPECT_EQ(Coupons->URLs.back().substr(Coupons->URLs.back().find("?OR_")),
              "?OR_CheckCoupon?COUPON=FREE+1&FNAME=Ann&LNAME=Lee");

    // A book is missing: the CD can be added and taken out again.
    dialog->Next();
    EXPECT_EQ(dialog->Page(), TShopPage::spMissingBook);
    EXPECT_EQ(dialog->MissingBookCount(), 1);
    auto* cd = Child<QCheckBox>(*dialog, "ShipLibraryCD");
    // Ticking the box adds disc 5 and saves the cart at once; unticking takes it out, which leaves
    // only the study Bible.
    cd->click();
    EXPECT_TRUE(dialog->Cart().Contains(5));
    EXPECT_NE(CartFile().find("Item_1_ID=5"), std::string::npos);
    cd->click();
    EXPECT_EQ(dialog->Cart().Count(), 1);
    for (auto [link, file] : {std::pair{"HowToDownload", "howtodownload.html"},
                              {"OrderAndDownload", "orderanddownload.html"}}) {
        // The signal stands in for a click on the label. Each box bears its file's name, and it
        // does not block, since the test goes straight on to close it.
        emit Child<QLabel>(*dialog, link)->linkActivated("#");
        auto* box = dialog->findChild<THTMLMessageDlg*>(file);
        ASSERT_NE(box, nullptr) << link;
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowTitle(), "Information");
        box->close();
    }
    // The first step leaves the missing books for the order method, the second reaches the billing
    // page.
    dialog->Next();
    dialog->Next();
    EXPECT_EQ(dialog->Page(), TShopPage::spOnlineOrder);
    EXPECT_EQ(Child<QStackedWidget>(*dialog, "PaymentPageControl")->currentWidget()->objectName(),
              "NoChargePage");

    // The checks focus the field that failed.
    EXPECT_THROW(dialog->Next(), EOrderFormError);
    EXPECT_EQ(dialog->focusWidget(), Child<QLineEdit>(*dialog, "FirstName"));
    FillBilling(*dialog);
    // An address whose domain has no dot is refused, and its text is selected so that typing
    // replaces it.
    Type(*dialog, "Email", "ann@example");
    EXPECT_THROW(dialog->Next(), EOrderFormError);
    EXPECT_EQ(dialog->focusWidget(), Child<QLineEdit>(*dialog, "Email"));
    EXPECT_EQ(Child<QLineEdit>(*dialog, "Email")->selectedText(), "ann@example");
    Type(*dialog, "Email", "ann@example.com");
    dialog->Next();  // no card needed
    ASSERT_EQ(dialog->Page(), TShopPage::spOnlineSummary);
    EXPECT_EQ(Child<QPlainTextEdit>(*dialog, "PaymentInfo")->toPlainText(), "No payment required");
    EXPECT_EQ(Child<QLabel>(*dialog, "TotalLabel")->text(), "$0.00");

    dialog->Next();
    // Next returns with the sending page already shown; the order is on its way in the background.
    EXPECT_EQ(dialog->Page(), TShopPage::spOrderSubmit);
    EXPECT_TRUE(Waits(*dialog));
    ASSERT_TRUE(WaitForWork(*dialog));
    EXPECT_EQ(dialog->Page(), TShopPage::spFinal);
    const auto posts = Orders.RequestsTo("/orders/order.asp");
    ASSERT_EQ(posts.size(), 1u);
    // A free order is still posted, with its total of 0.00 and the coupon that explains it.
    EXPECT_NE(posts[0].Body.find("&total=0.00&"), std::string::npos) << posts[0].Body;
    EXPECT_NE(posts[0].Body.find("&coupon=FREE+1&"), std::string::npos) << posts[0].Body;
    // Decoded, the item reads "Study Bible|1|0.00|0.00~".
    EXPECT_NE(posts[0].Body.find("Study+Bible%7C1%7C0.00%7C0.00%7E"), std::string::npos);
    // Once the order is accepted the cart is empty, in the dialog and in its file, while the
    // billing details are kept for the next order.
    EXPECT_EQ(dialog->Cart().Count(), 0);
    EXPECT_EQ(CartFile().find("Item_"), std::string::npos);
    EXPECT_NE(Dir.Read("user/Data/orderinfo.ini").find("First=Ann"), std::string::npos);

    // Close ends with the order placed, and the library's missing books are offered.
    EXPECT_TRUE(dialog->NextButton()->isHidden() && dialog->BackButton()->isHidden());
    dialog->CloseButton()->click();
    // The spy has counted since before the refused Escape, so 1 means that the dialog finished
    // just this once.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(shell.Messages, std::vector<TShellMessage>{TShellMessage::smOfferMissingBooks});
}

// Follows the card through a refused order: hidden on the summary, sent once, cleared from the
// form, and found in no file afterwards.
TEST_F(ShopOrderTest, ARefusedOrderShowsItsErrorAndLeavesNoCardDataBehind) {
    Orders.Serve("/orders/order.asp", test::TReply::Text("retcode=1\r\nerror=Card declined\r\n"));
    auto dialog = PaidOrderOnTheSummary();
    EXPECT_EQ(Child<QLineEdit>(*dialog, "VerifyCode")->echoMode(), QLineEdit::Password);
    const QString payment = Child<QPlainTextEdit>(*dialog, "PaymentInfo")->toPlainText();
    // The summary names the kind of card and shows its last four digits only.
    EXPECT_TRUE(payment.contains("Visa XXXX-XXXX-XXXX-1111")) << payment.toStdString();
    EXPECT_FALSE(payment.contains(kVerifyCode));

    dialog->Next();
    // Handed to the server: the card is gone from the form at once.
    EXPECT_TRUE(Child<QLineEdit>(*dialog, "CardNumber")->text().isEmpty());
    // The fields are empty while the request is still running, so the order works from its own
    // copy of the card, as the posted body below confirms.
    EXPECT_TRUE(Child<QLineEdit>(*dialog, "VerifyCode")->text().isEmpty());
    ASSERT_TRUE(WaitForWork(*dialog));
    EXPECT_EQ(dialog->Page(), TShopPage::spOnlineError);
    EXPECT_EQ(Child<QPlainTextEdit>(*dialog, "ErrorMessageMemo")->toPlainText(), "Card declined");
    // The order went out and the server said no, so its state is known. That is why Back is
    // allowed here, unlike after an order without an answer.
    EXPECT_TRUE(dialog->Submitted() && dialog->ResponseArrived());
    EXPECT_TRUE(dialog->BackButton()->isEnabled());
    EXPECT_EQ(dialog->Cart().Count(), 1);  // nothing was bought
    const auto posts = Orders.RequestsTo("/orders/order.asp");
    ASSERT_EQ(posts.size(), 1u);
    // The code does reach the server, so the empty fields do not mean that it was lost on the way.
    EXPECT_NE(posts[0].Body.find("&verifycode=7391&"), std::string::npos);
    EXPECT_NE(posts[0].Body.find("&subtotal=5.00&"), std::string::npos) << posts[0].Body;

    dialog->Back();
    EXPECT_EQ(dialog->Page(), TShopPage::spOnlineOrder);
    // Going back clears both marks, so the next order starts afresh.
    EXPECT_FALSE(dialog->Submitted() || dialog->ResponseArrived());

    // Closing the dialog clears what was typed again.
    FillCard(*dialog);
    // Card data typed after the refusal was never sent, so it is the closing that has to clear it.
    dialog->reject();
    EXPECT_TRUE(Child<QLineEdit>(*dialog, "CardNumber")->text().isEmpty());
    EXPECT_TRUE(Child<QLineEdit>(*dialog, "VerifyCode")->text().isEmpty());
    // The server's answer is kept in the user folder, so that file is among those searched below.
    EXPECT_EQ(Dir.Read("user/Data/orderresponse.txt"), "retcode=1\r\nerror=Card declined\r\n");
    // The number is searched for with and without its blanks, as either form could have been
    // written.
    for (const char* secret : {"4111111111111111", kVisa, kVerifyCode})
        EXPECT_EQ(FilesHolding(secret), std::vector<std::string>{}) << secret;
}

TEST_F(ShopOrderTest, TheSavedDetailsFillTheFormsAndNoConnectionSendsCouponsToThePhone) {
    // Written before the shop opens, since the forms are filled as the dialog is made. The
    // province is stored as "ont" in small letters and must still be found.
    WriteUserInfo(TUserInfo{.First = "Ann", .Last = "Lee", .Addr1 = "1 Main St", .City = "Toronto",
                            .State = "ont", .Zip = "M5V", .Country = "CA", .Email = "a@b.ca"});
    auto dialog = OpenShop(Products);
    EXPECT_EQ(Child<QLineEdit>(*dialog, "FirstName")->text(), "Ann");
    EXPECT_EQ(Child<QComboBox>(*dialog, "CountryCombo")->currentText(), "Canada");
    // The country decides the label and the list beside it: Canada gives provinces.
    EXPECT_EQ(Child<QLabel>(*dialog, "StateLabel")->text(), "* Province");
    EXPECT_EQ(Child<QComboBox>(*dialog, "StateCombo")->currentText(), "Ontario");
    EXPECT_EQ(Child<QComboBox>(*dialog, "ExpireMonth")->count(), 12);
    // The years start with the current one, so the list offers no year that is already over.
    EXPECT_EQ(Child<QComboBox>(*dialog, "ExpireYear")->itemText(0).toInt(),
              QDate::currentDate().year());
    EXPECT_EQ(Child<QStackedWidget>(*dialog, "CouponPanel")->currentWidget()->objectName(),
              "DataPage");
    Type(*dialog, "CouponNumber", "X");  // the names come from the details the first time
    EXPECT_EQ(Child<QLineEdit>(*dialog, "CouponLastName")->text(), "Lee");

    // Changed between the two dialogs: the first one above was made with a connection, the one
    // below without.
    Settings().ConnectionType = 3;  // no Internet connection
    OpenProgramSettings()->GetCategory(ShopSettingsSection)->WriteString(ShopOrderPhoneKey,
                                                                         "1-888-555-0123");
    auto offline = OpenShop(Products);
    EXPECT_EQ(Child<QStackedWidget>(*offline, "CouponPanel")->currentWidget()->objectName(),
              "NoConnectionPage");
    EXPECT_EQ(Child<QLabel>(*offline, "CustomerServiceNumber")->text(), "1-888-555-0123");
    offline->Next();  // no coupon check
    // The page has changed by the time Next returns, so there was nothing to wait for.
    EXPECT_EQ(offline->Page(), TShopPage::spBrowse);
    EXPECT_TRUE(Coupons->URLs.empty());
}

// The product costs nothing, but shipping it costs 6.95, so the order as a whole is not free.
TEST_F(ShopOrderTest, AFreeCartThatIsShippedStillAsksForTheCard) {
    auto dialog = OpenShop(
        test::ProductXml({.id = 3, .name = "Free CD", .price = "0.00", .physical = true}));
    dialog->Next();
    dialog->FollowLink(Link("or3://add?prod=3"));
    dialog->Next();
    dialog->Next();
    ASSERT_EQ(dialog->Page(), TShopPage::spOnlineOrder);
    auto* payment = Child<QStackedWidget>(*dialog, "PaymentPageControl");
    // At first only the price of 0.00 counts, so no card is asked for.
    EXPECT_EQ(payment->currentWidget()->objectName(), "NoChargePage");
    FillBilling(*dialog);
    // Next meets the shipping charge, changes to the card page and puts the focus on the card
    // number. It throws so that the user can fill in the card first.
    EXPECT_THROW(dialog->Next(), EOrderFormError);  // the shipping is charged
    EXPECT_EQ(payment->currentWidget()->objectName(), "PaymentPage");
    EXPECT_EQ(dialog->focusWidget(), Child<QLineEdit>(*dialog, "CardNumber"));
    FillCard(*dialog);
    dialog->Next();
    ASSERT_EQ(dialog->Page(), TShopPage::spOnlineSummary);
    EXPECT_EQ(Child<QLabel>(*dialog, "ShippingLabel")->text(), "$6.95");
    EXPECT_TRUE(Child<QPlainTextEdit>(*dialog, "PaymentInfo")->toPlainText().startsWith("Visa"));
    dialog->Back();
    // The card page stays in place on the way back; it does not fall back to the page without a
    // charge.
    EXPECT_EQ(payment->currentWidget()->objectName(), "PaymentPage");
}

// Tells two failures apart: an order that was never sent, which can be tried again, and one that
// was sent but not answered, which must not be.
TEST_F(ShopOrderTest, AnOrderWithoutAnAnswerIsUnknownAndCannotBeSentAgain) {
    // Not https: nothing is sent and the summary stays, card and all.
    test::TLoopbackServer plain;
    plain.Serve("/orders/order.asp", test::TReply::Text("retcode=0\r\n"));
    SetServer(siOrders, TServerInfo{plain.URL("/orders/order.asp"), "", ""});
    auto dialog = PaidOrderOnTheSummary();
    EXPECT_THROW(dialog->Next(), EInternalException);
    EXPECT_EQ(dialog->Page(), TShopPage::spOnlineSummary);
    // The refusal comes before the order is marked as sent, so the same summary can be used again
    // below.
    EXPECT_FALSE(dialog->Submitted());
    EXPECT_TRUE(plain.Requests().empty());

    // The reply is cut after 0 bytes and the connection then stays open, so the order arrives but
    // its answer does not.
    test::TReply silent = test::TReply::Text(std::string(100, 'x'));
    silent.CutAfter = 0;
    silent.StallAtCut = true;
    Orders.Serve("/silent", silent);
    // The dialog is already open, so this works only because the address is read when the order is
    // sent.
    SetServer(siOrders, TServerInfo{Orders.URL("/silent"), "", ""});
    TOrderSettings settings = SavedOrders;
    // One second instead of the usual wait keeps the test short; it has to be set before Next
    // starts the request.
    settings.ReplyTimeout = std::chrono::seconds(1);
    SetOrderSettings(settings);
    dialog->Next();
    EXPECT_TRUE(Waits(*dialog));
    ASSERT_TRUE(WaitForWork(*dialog));
    EXPECT_EQ(dialog->Page(), TShopPage::spOnlineError);
    // The server may have taken the order, so the dialog cannot say whether it was placed. Sending
    // again could order twice, so only Close is left.
    EXPECT_TRUE(dialog->OrderStateUnknown());
    EXPECT_TRUE(Child<QPlainTextEdit>(*dialog, "ErrorMessageMemo")
                    ->toPlainText()
                    .contains("contact customer service before ordering again"));
    EXPECT_FALSE(dialog->BackButton()->isEnabled());
    EXPECT_TRUE(dialog->CloseButton()->isEnabled());
    // Called directly, past the disabled button, Back still does nothing.
    dialog->Back();
    EXPECT_EQ(dialog->Page(), TShopPage::spOnlineError);
    // One request in all: the missing answer did not lead to a second try.
    EXPECT_EQ(Orders.RequestsTo("/silent").size(), 1u);
}

}  // namespace
}  // namespace orinthe
