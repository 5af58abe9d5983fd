// The shop: a page wizard over the filtered catalogue and the cart. The introduction with its
// coupon, the browse page (categories, the product list, the product page and the cart), the
// missing books, the order by phone, and the order online: billing, summary, submission, and the
// thank-you and error pages. The rules of the pages and their links are ShopDialogRules', the
// order's OrderForms'. Catalogue text reaches the pages escaped; links other than "or3" commands
// and anchors are refused, http and https shown as content, mailto handed to the desktop.
//
// TShopDlg is one class over several modules: this one holds the wizard (its pages in order,
// Back, Next and Close), the cart viewer and the pages that take the cart on (missing books,
// ordering method, order by phone), and ShowShop; ShopBrowsePages the introduction and the
// browse page, ShopBillingPages the billing form, ShopSubmissionPages the summary, the
// submission and the error page.
//
// The coupon check and the order run on a worker while Back, Next and Close wait. Card number
// and verify code live only in their edits and the billing record in memory; both are cleared
// once the order is handed to the server and when the dialog closes.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>
#include <QTreeWidget>

#include <memory>
#include <optional>
#include <string>

#include "maintenance/Shop/Core/OrderForms.h"
#include "maintenance/Shop/ShoppingCartViewers.h"
#include "maintenance/Shop/Core/ShopDialogRules.h"
#include "maintenance/Shop/Core/UserInfo.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace orinthe {

class TBrowserView;
class TProductCatalog;
class TShoppingCart;

inline constexpr const char* ShopCartFileName = "shopping.ini";
inline constexpr const char* ShopCaption = "Browse Orinthe Product Catalog";
inline constexpr const char* ShopNoDiscText =
    "(No library CD is offered in the catalog at this time.)";

class TShopDlg : public QDialog {
    Q_OBJECT
  public:
    // Takes the filtered catalogue.
    TShopDlg(std::unique_ptr<TProductCatalog> catalog, bool showAll, QWidget* parent = nullptr);
    ~TShopDlg() override;

    // The start product: its category and page, or the not-found message.
    void ShowStartProduct(int32_t product);
    void Next();
    void Back();
    void FollowLink(const TShopLink& link);

    TShopPage Page() const { return FPage; }
    TShoppingCart& Cart() const { return *FCart; }
    QComboBox* Categories() const { return FCategories; }
    TBrowserView* ProductBrowser() const { return FProductBrowser; }
    TBrowserView* DetailBrowser() const { return FDetailBrowser; }
    TShoppingCartViewer* CartViewer() const { return FCartViewer; }
    QPushButton* NextButton() const { return FNext; }
    QPushButton* BackButton() const { return FBack; }
    QLabel* StepLabel() const { return FStepLabel; }
    QLabel* PhoneLabel() const { return FPhone; }
    QPushButton* CloseButton() const { return FClose; }

    // Where coupons and orders go; the program's HTTP transport unless a test puts another.
    void SetOrderServer(std::shared_ptr<IOrderServer> server) { FServer = std::move(server); }
    // A coupon check or an order is running.
    bool Busy() const { return FBusy; }
    bool Submitted() const { return FSubmitted; }
    bool ResponseArrived() const { return FResponseArrived; }
    bool OrderStateUnknown() const { return FOrderStateUnknown; }
    int32_t MissingBookCount() const { return FMissingBooks; }

    void done(int result) override;
    void reject() override;
    // The last product page made (for tests).
    const std::string& DetailHtml() const { return FDetailHtml; }
    const std::string& ListHtml() const { return FListHtml; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // The wizard and the cart's pages (ShoppingDlgs).
    QWidget* MakeMissingBookPage();
    QWidget* MakeTextPage(const QString& text);
    QWidget* MakeMethodPage();
    QWidget* MakePhonePage();
    void ShowHtmlFile(const char* name, const char* caption);
    // A page of the Data folder; empty when it is missing.
    static std::string DataPage(const char* name);
    static QLabel* LinkLabel(const QString& text, QWidget* parent);
    void ShipLibraryCDClick(bool checked);
    void CartChanged();
    TShopMoveState MoveState() const;
    void SetBusy(bool busy);
    void TurnTo(TShopPage page);
    void UpdateStep();
    // The introduction and the browse page (ShopBrowsePages).
    QWidget* MakeIntroPage();
    QWidget* MakeCouponPanel(QWidget* parent);
    QWidget* MakeBrowsePage();
    void SetLinkHandler(TBrowserView* view);
    void CouponNumberChange();
    void ToBrowse();
    void StartCouponCheck();
    void CouponChecked(const std::optional<std::string>& text, const std::string& error);
    void ShowCategory();
    void ShowProduct(int32_t product);
    // The billing form (ShopBillingPages).
    QWidget* MakeOnlineOrderPage();
    void SetupBillingFields();
    void CountryComboChange();
    TBillingInfo ReadBilling() const;
    void FocusField(TBillingField field);
    void CheckBillingPage();
    void ClearCardData();
    // The summary, the submission and the error page (ShopSubmissionPages).
    QWidget* MakeSummaryPage();
    QWidget* MakeErrorPage();
    void StartSubmission();
    void OrderAnswered(const TOrderResult& result, bool unknown, const std::string& error);

    std::unique_ptr<TProductCatalog> FCatalog;
    std::unique_ptr<TShoppingCart> FCart;
    bool FShowAll;
    bool FBrowseShown = false;
    TShopPage FPage = TShopPage::spIntro;
    std::string FDetailHtml;
    std::string FListHtml;
    QLabel* FStepLabel;
    QStackedWidget* FPages;
    TBrowserView* FIntroBrowser = nullptr;
    QComboBox* FCategories = nullptr;
    TBrowserView* FProductBrowser = nullptr;
    TBrowserView* FDetailBrowser = nullptr;
    TShoppingCartViewer* FCartViewer = nullptr;
    TShoppingCartViewer* FOrderViewer = nullptr;
    QRadioButton* FByPhone = nullptr;
    QRadioButton* FOnline = nullptr;
    QLabel* FPhone = nullptr;
    std::shared_ptr<IOrderServer> FServer;
    TUserInfo FUser;
    TBillingInfo FBilling;
    TOrderTotals FTotals;
    int32_t FMissingBooks = 0;
    bool FBusy = false;
    bool FSubmitted = false;
    bool FResponseArrived = false;
    bool FOrderStateUnknown = false;
    bool FOrdered = false;
    bool FCouponNamesFilled = false;
    // Intro: the coupon.
    QStackedWidget* FCouponPanel = nullptr;
    QLineEdit* FCouponNumber = nullptr;
    QLineEdit* FCouponFirstName = nullptr;
    QLineEdit* FCouponLastName = nullptr;
    QLabel* FCouponBusy = nullptr;
    // Missing books.
    QCheckBox* FShipLibraryCD = nullptr;
    // Billing.
    QLineEdit* FFirstName = nullptr;
    QLineEdit* FLastName = nullptr;
    QLineEdit* FAddress1 = nullptr;
    QLineEdit* FAddress2 = nullptr;
    QLineEdit* FCity = nullptr;
    QLineEdit* FZip = nullptr;
    QComboBox* FCountry = nullptr;
    QLabel* FStateLabel = nullptr;
    QComboBox* FState = nullptr;
    QLineEdit* FPhoneEdit = nullptr;
    QLineEdit* FEmail = nullptr;
    QCheckBox* FOptIn = nullptr;
    QCheckBox* FPostalOptIn = nullptr;
    QStackedWidget* FPaymentPages = nullptr;
    QComboBox* FCardType = nullptr;
    QLineEdit* FCardNumber = nullptr;
    QComboBox* FExpireMonth = nullptr;
    QComboBox* FExpireYear = nullptr;
    QLineEdit* FVerifyCode = nullptr;
    // Summary and error.
    QPlainTextEdit* FBillingSummary = nullptr;
    QPlainTextEdit* FPaymentInfo = nullptr;
    TShoppingCartViewer* FSummaryViewer = nullptr;
    QLabel* FTaxLabel = nullptr;
    QLabel* FShippingLabel = nullptr;
    QLabel* FTotalLabel = nullptr;
    QLabel* FConfirmLabel = nullptr;
    QPlainTextEdit* FErrorMemo = nullptr;
    QLabel* FErrorNote = nullptr;
    QLabel* FShippingNotice = nullptr;
    QPushButton* FClose;
    QPushButton* FBack;
    QPushButton* FNext;
};

// "Add-on Books...": opens the shop (ShowAll with Ctrl) on the catalogue; a missing catalogue is
// asked for and fetched on a worker first. Product > 0: that product's page.
void ShowShop(QWidget* parent, bool showAll, int32_t product);

}  // namespace orinthe
