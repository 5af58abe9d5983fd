#include "maintenance/Shop/ShoppingDlgs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>

#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/PageProducers.h"
#include "foundation/Program/Brands.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/GlobalSettings.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenance/Shop/Core/CountryLists.h"
#include "maintenance/WorkerRuns.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"
#include "maintenance/Shop/Core/ShoppingCarts.h"
#include "maintenance/Shop/CatalogUpdateRuns.h"
#include "platform/Files.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

std::string DataPage(const char* name) {
    const std::string file = GetDataFile(dfData, name);
    return platform::FileExists(file) ? platform::ReadWholeFile(file) : std::string();
}

std::string CartIconPath() { return GetDataFile(dfData, "cart.gif"); }

// The pages come from memory and may not read local files: the picture goes into them as a
// data address, read from CartIconPath() once.
std::string CartIcon() {
    static std::string icon;
    if (!icon.empty()) return icon;
    const std::string file = CartIconPath();
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > 64 * 1024) return {};
    const std::string data = platform::ReadWholeFile(file);
    icon = "data:image/gif;base64," +
           QByteArray(data.data(), static_cast<qsizetype>(data.size())).toBase64().toStdString();
    return icon;
}

// The connection type that means no Internet connection.
constexpr uint8_t kNoConnectionType = 3;
constexpr int32_t kPostalOptInBrand = 630;

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// Overwrites the edit's text before it goes (a plain setText also drops the undo history).
void ClearSecretEdit(QLineEdit* edit) {
    if (!edit) return;
    edit->setText(QString(edit->text().size(), QChar('0')));
    edit->setText(QString());
}

void Wipe(TFormFields& fields) {
    for (auto& [name, value] : fields) {
        std::fill(value.begin(), value.end(), '\0');
        value.clear();
    }
}

const TBrand* ActiveBrand() {
    if (!BrandList() || BrandList()->Count() == 0) return nullptr;
    const TBrand* active = BrandList()->ActiveBrand();
    return active ? active : &BrandList()->GetBrand(0);
}

QLabel* LinkLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel("<a href=\"#\">" + text.toHtmlEscaped() + "</a>", parent);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

}  // namespace

TShopDlg::TShopDlg(std::unique_ptr<TProductCatalog> catalog, bool showAll, QWidget* parent)
    : QDialog(parent), FCatalog(std::move(catalog)), FShowAll(showAll) {
    setWindowTitle(ShopCaption);
    FCart = std::make_unique<TShoppingCart>(*FCatalog);
    auto* layout = new QVBoxLayout(this);
    FStepLabel = new QLabel(this);
    FStepLabel->setObjectName("StepLabel");
    FStepLabel->setStyleSheet("background:#d8f0d0;font-weight:bold;padding:6px");
    layout->addWidget(FStepLabel);
    FPages = new QStackedWidget(this);
    FServer = std::make_shared<THttpOrderServer>();
    ReadUserInfo(FUser);
    // In the order of TShopPage.
    FPages->addWidget(MakeIntroPage());
    FPages->addWidget(MakeBrowsePage());
    FPages->addWidget(MakeMissingBookPage());
    FPages->addWidget(MakeMethodPage());
    FPages->addWidget(MakePhonePage());
    FPages->addWidget(MakeTextPage("<b>Thank you for your order!</b>"));
    FPages->addWidget(MakeOnlineOrderPage());
    FPages->addWidget(MakeSummaryPage());
    FPages->addWidget(MakeTextPage("<b>Please wait while your order is submitted</b>"));
    FPages->addWidget(MakeErrorPage());
    layout->addWidget(FPages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    FClose = new QPushButton("Close", this);
    FBack = new QPushButton("<< Back", this);
    FNext = new QPushButton("Next >>", this);
    buttons->addWidget(FClose);
    buttons->addWidget(FBack);
    buttons->addWidget(FNext);
    layout->addLayout(buttons);
    FClose->setObjectName("CloseButton");
    FBack->setObjectName("BackButton");
    FNext->setObjectName("NextButton");
    connect(FClose, &QPushButton::clicked, this, &TShopDlg::reject);
    connect(FBack, &QPushButton::clicked, this, [this] { RunGuarded("ShopBack", [this] { Back(); }); });
    connect(FNext, &QPushButton::clicked, this, [this] { RunGuarded("ShopNext", [this] { Next(); }); });
    resize(719, 559);

    FCartViewer->SetCart(FCart.get());
    FOrderViewer->SetCart(FCart.get());
    FSummaryViewer->SetCart(FCart.get());
    SetupBillingFields();
    FCouponPanel->setCurrentIndex(Settings().ConnectionType == kNoConnectionType ? 1 : 0);
    // The panel takes the height of the page it shows.
    FCouponPanel->widget(1 - FCouponPanel->currentIndex())
        ->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    CouponNumberChange();
    if (OnlyLibraryDiscs(*FCatalog)) {
        FIntroBrowser->LoadHtml(DataPage("shopempty.html"), QUrl(), TPageTrust::ptContent);
        UpdateStep();
        FNext->setEnabled(false);
        FBack->setEnabled(false);
        FClose->setFocus();
        return;
    }
    FIntroBrowser->LoadHtml(DataPage("shopintro.html"), QUrl(), TPageTrust::ptContent);
    for (int32_t i = 0; i < FCatalog->Categories().Count(); ++i) {
        const TProductCategory& category = FCatalog->Categories().GetCategory(i);
        bool listed = false;
        for (int32_t j = 0; j < category.Count() && !listed; ++j)
            listed = !category.GetProduct(j).Islibrary();
        if (listed) FCategories->addItem(QString::fromStdString(category.Name()), category.Id());
    }
    FCart->LoadFromFile(GetDataFile(dfData, ShopCartFileName));
    FCartViewer->Refresh();
    FOrderViewer->Refresh();
    FSummaryViewer->Refresh();
    UpdateStep();
}

TShopDlg::~TShopDlg() { ClearCardData(); }

QWidget* TShopDlg::MakeIntroPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    FIntroBrowser = new TBrowserView(page);
    SetLinkHandler(FIntroBrowser);
    layout->addWidget(FIntroBrowser, 1);
    layout->addWidget(MakeCouponPanel(page));
    return page;
}

QWidget* TShopDlg::MakeCouponPanel(QWidget* parent) {
    FCouponPanel = new QStackedWidget(parent);
    FCouponPanel->setObjectName("CouponPanel");

    auto* data = new QGroupBox(" Promotional Coupon (Leave blank if you do not have a coupon) ");
    data->setObjectName("DataPage");
    auto* grid = new QGridLayout(data);
    FCouponNumber = new QLineEdit(data);
    FCouponNumber->setObjectName("CouponNumber");
    FCouponFirstName = new QLineEdit(data);
    FCouponFirstName->setObjectName("CouponFirstName");
    FCouponLastName = new QLineEdit(data);
    FCouponLastName->setObjectName("CouponLastName");
    grid->addWidget(new QLabel("Coupon number:", data), 0, 0);
    grid->addWidget(FCouponNumber, 0, 1);
    grid->addWidget(new QLabel("First name:", data), 0, 2);
    grid->addWidget(FCouponFirstName, 0, 3);
    grid->addWidget(new QLabel("Last name:", data), 0, 4);
    grid->addWidget(FCouponLastName, 0, 5);
    grid->addWidget(new QLabel("Coupon processing requires an active Internet connection.", data),
                    1, 0, 1, 4);
    FCouponBusy = new QLabel(data);
    FCouponBusy->setObjectName("CouponBusy");
    grid->addWidget(FCouponBusy, 1, 4, 1, 2);
    FCouponPanel->addWidget(data);

    auto* none = new QGroupBox("Coupon Information");
    none->setObjectName("NoConnectionPage");
    auto* noneLayout = new QVBoxLayout(none);
    auto* text = new QLabel(
        "If you have a discount coupon, you will need to place your order over the phone, as you "
        "currently have no Internet connection configured. You can contact Customer Service at:",
        none);
    text->setWordWrap(true);
    noneLayout->addWidget(text);
    auto* number = new QLabel(Q(ShopOrderPhone()), none);
    number->setObjectName("CustomerServiceNumber");
    number->setStyleSheet("font-weight:bold");
    noneLayout->addWidget(number);
    auto* configure = LinkLabel("Click here to configure your Internet Connection now", none);
    configure->setObjectName("InetConfigLabel");
    noneLayout->addWidget(configure);
    FCouponPanel->addWidget(none);

    connect(FCouponNumber, &QLineEdit::textChanged, this,
            [this] { RunGuarded("ShopCouponNumber", [this] { CouponNumberChange(); }); });
    connect(configure, &QLabel::linkActivated, this, [this] {
        RunGuarded("ShopInetConfig", [this] {
            if (HasShell()) Shell().PostConnectionSettings();
            reject();
        });
    });
    return FCouponPanel;
}

void TShopDlg::CouponNumberChange() {
    const bool has = !FCouponNumber->text().trimmed().isEmpty();
    FCouponFirstName->setEnabled(has);
    FCouponLastName->setEnabled(has);
    if (has && !FCouponNamesFilled) {
        FCouponNamesFilled = true;
        FCouponFirstName->setText(Q(FUser.First));
        FCouponLastName->setText(Q(FUser.Last));
    }
}

QWidget* TShopDlg::MakeMissingBookPage() {
    auto* page = new QWidget;
    page->setObjectName("MissingBookPage");
    auto* layout = new QVBoxLayout(page);
    auto* text = new QLabel(
        "Some of the books in your order are not currently installed on your system.", page);
    text->setWordWrap(true);
    layout->addWidget(text);
    FShipLibraryCD = new QCheckBox("Please add a CD containing these books to my order", page);
    FShipLibraryCD->setObjectName("ShipLibraryCD");
    layout->addWidget(FShipLibraryCD);
    if (!LibraryDiscProduct(*FCatalog)) {
        // No disc to add: the box says so instead of failing.
        FShipLibraryCD->setEnabled(false);
        layout->addWidget(new QLabel(ShopNoDiscText, page));
    }
    layout->addSpacing(16);
    layout->addWidget(new QLabel("More information about CD's and downloading books:", page));
    auto* orderAndDownload =
        LinkLabel("Why you might want to order a CD and download books too", page);
    orderAndDownload->setObjectName("OrderAndDownload");
    auto* howToDownload = LinkLabel("How to download books from the Internet", page);
    howToDownload->setObjectName("HowToDownload");
    layout->addWidget(orderAndDownload);
    layout->addWidget(howToDownload);
    layout->addStretch();
    connect(FShipLibraryCD, &QCheckBox::toggled, this, [this](bool checked) {
        RunGuarded("ShopShipLibraryCD", [this, checked] { ShipLibraryCDClick(checked); });
    });
    connect(orderAndDownload, &QLabel::linkActivated, this, [this] {
        RunGuarded("ShopOrderAndDownload",
                   [this] { ShowHtmlFile("orderanddownload.html", ""); });
    });
    connect(howToDownload, &QLabel::linkActivated, this, [this] {
        RunGuarded("ShopHowToDownload", [this] { ShowHtmlFile("howtodownload.html", ""); });
    });
    return page;
}

void TShopDlg::ShowHtmlFile(const char* name, const char* caption) {
    auto* box = new THTMLMessageDlg(caption, GetDataFile(dfData, name), this);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TShopDlg::ShipLibraryCDClick(bool checked) {
    const int32_t disc = LibraryDiscProduct(*FCatalog);
    if (!disc) return;
    if (checked && !FCart->Contains(disc))
        FCart->AddProduct(disc);
    else if (!checked && FCart->Contains(disc))
        FCart->RemoveProduct(disc);
    else
        return;
    CartChanged();
}

QWidget* TShopDlg::MakeOnlineOrderPage() {
    auto* page = new QWidget;
    page->setObjectName("OnlineOrderPage");
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel("Secure Online Payment Form", page);
    title->setStyleSheet("font-weight:bold;font-size:12pt");
    layout->addWidget(title);
    auto* columns = new QHBoxLayout;
    layout->addLayout(columns, 1);

    auto* billing = new QGroupBox("Step 1 - Enter your billing address information", page);
    auto* form = new QFormLayout(billing);
    auto edit = [billing](const char* name) {
        auto* e = new QLineEdit(billing);
        e->setObjectName(name);
        return e;
    };
    FFirstName = edit("FirstName");
    FLastName = edit("Lastname");
    FAddress1 = edit("Address1");
    FAddress2 = edit("Address2");
    FCity = edit("City");
    FZip = edit("Zip");
    FCountry = new QComboBox(billing);
    FCountry->setObjectName("CountryCombo");
    FStateLabel = new QLabel(billing);
    FStateLabel->setObjectName("StateLabel");
    FState = new QComboBox(billing);
    FState->setObjectName("StateCombo");
    FPhoneEdit = edit("Phone");
    FEmail = edit("Email");
    form->addRow("* First name", FFirstName);
    form->addRow("* Last name", FLastName);
    form->addRow("* Address 1", FAddress1);
    form->addRow("Address 2", FAddress2);
    form->addRow("* City", FCity);
    form->addRow("* Postal Code", FZip);
    form->addRow("* Country", FCountry);
    form->addRow(FStateLabel, FState);
    form->addRow("* Phone", FPhoneEdit);
    form->addRow("* Email", FEmail);
    auto* note = new QLabel("Note: Tolvane never rents or sells its customer list to 3rd parties.",
                            billing);
    note->setWordWrap(true);
    form->addRow(note);
    FOptIn = new QCheckBox("Please send me special offers via email.", billing);
    FOptIn->setObjectName("OptIn");
    FOptIn->setChecked(true);
    form->addRow(FOptIn);
    FPostalOptIn = new QCheckBox("Please send me special offers via postal mail.", billing);
    FPostalOptIn->setObjectName("PostalOptIn");
    FPostalOptIn->setChecked(true);
    form->addRow(FPostalOptIn);
    columns->addWidget(billing, 3);

    auto* right = new QVBoxLayout;
    auto* payment = new QGroupBox("Step 2 - Enter your payment information", page);
    auto* paymentLayout = new QVBoxLayout(payment);
    FPaymentPages = new QStackedWidget(payment);
    FPaymentPages->setObjectName("PaymentPageControl");
    auto* card = new QWidget;
    card->setObjectName("PaymentPage");
    auto* cardForm = new QFormLayout(card);
    FCardType = new QComboBox(card);
    FCardType->setObjectName("CardType");
    FCardNumber = new QLineEdit(card);
    FCardNumber->setObjectName("CardNumber");
    FCardNumber->setMaxLength(24);
    FExpireMonth = new QComboBox(card);
    FExpireMonth->setObjectName("ExpireMonth");
    FExpireYear = new QComboBox(card);
    FExpireYear->setObjectName("ExpireYear");
    FVerifyCode = new QLineEdit(card);
    FVerifyCode->setObjectName("VerifyCode");
    FVerifyCode->setEchoMode(QLineEdit::Password);
    FVerifyCode->setMaxLength(4);
    // Neither card field is offered to input methods, which may keep what they are given.
    FCardNumber->setAttribute(Qt::WA_InputMethodEnabled, false);
    FVerifyCode->setAttribute(Qt::WA_InputMethodEnabled, false);
    auto* expires = new QHBoxLayout;
    expires->addWidget(FExpireMonth);
    expires->addWidget(FExpireYear);
    auto* code = new QHBoxLayout;
    code->addWidget(FVerifyCode);
    auto* help = LinkLabel("What's this?", card);
    help->setObjectName("VerifyCodeHelpLabel");
    code->addWidget(help);
    cardForm->addRow("Card Type", FCardType);
    cardForm->addRow("* Card Number", FCardNumber);
    cardForm->addRow("Expires", expires);
    cardForm->addRow("* Verify Code", code);
    FPaymentPages->addWidget(card);
    auto* noCharge = new QLabel("(No payment information is needed, your order is no charge.)");
    noCharge->setObjectName("NoChargePage");
    noCharge->setWordWrap(true);
    noCharge->setAlignment(Qt::AlignCenter);
    FPaymentPages->addWidget(noCharge);
    paymentLayout->addWidget(FPaymentPages);
    right->addWidget(payment);
    auto* step3 = new QLabel("Step 3 - Press Next (no charges will be applied yet)", page);
    step3->setStyleSheet("font-weight:bold");
    step3->setWordWrap(true);
    right->addWidget(step3);
    right->addStretch();
    columns->addLayout(right, 2);

    connect(FCountry, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded("ShopCountry", [this] { CountryComboChange(); }); });
    connect(help, &QLabel::linkActivated, this, [this] {
        RunGuarded("ShopVerifyCodeHelp", [this] { ShowHtmlFile("ccverifycodes.html", "Help"); });
    });
    return page;
}

void TShopDlg::SetupBillingFields() {
    for (const std::string& entry : ExpireMonthEntries()) FExpireMonth->addItem(Q(entry));
    for (int32_t year : ExpireYears(QDate::currentDate().year()))
        FExpireYear->addItem(QString::number(year), year);
    for (const TCardType& card : CardTypes) FCardType->addItem(card.Name);
    FPaymentPages->setCurrentIndex(0);
    const TBrand* brand = ActiveBrand();
    FPostalOptIn->setVisible(brand && brand->ID == kPostalOptInBrand);

    const TBillingInfo saved = BillingFromUserInfo(FUser);
    FFirstName->setText(Q(saved.FirstName));
    FLastName->setText(Q(saved.LastName));
    FAddress1->setText(Q(saved.Address1));
    FAddress2->setText(Q(saved.Address2));
    FCity->setText(Q(saved.City));
    FZip->setText(Q(saved.Zip));
    std::vector<std::string> countries;
    GetCountryNames(countries);
    {
        const QSignalBlocker quiet(FCountry);
        for (const std::string& name : countries) FCountry->addItem(Q(name));
        FCountry->setCurrentIndex(saved.Country);
    }
    CountryComboChange();
    if (saved.State < FState->count()) FState->setCurrentIndex(saved.State);
    FPhoneEdit->setText(Q(saved.Phone));
    FEmail->setText(Q(saved.Email));
}

void TShopDlg::CountryComboChange() {
    const int32_t country = FCountry->currentIndex();
    FStateLabel->setText(Q("* " + SubdivisionName(country)));
    std::vector<std::string> states;
    GetSubdivisionNames(country, states);
    FState->clear();
    for (const std::string& name : states) FState->addItem(Q(name));
    FState->setEnabled(!states.empty());
    if (!states.empty()) FState->setCurrentIndex(0);
}

QWidget* TShopDlg::MakeSummaryPage() {
    auto* page = new QWidget;
    page->setObjectName("OnlineSummaryPage");
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel("Online Order Summary", page);
    title->setStyleSheet("font-weight:bold;font-size:12pt");
    layout->addWidget(title);
    auto* memos = new QGridLayout;
    FBillingSummary = new QPlainTextEdit(page);
    FBillingSummary->setObjectName("BillingSummary");
    FBillingSummary->setReadOnly(true);
    FPaymentInfo = new QPlainTextEdit(page);
    FPaymentInfo->setObjectName("PaymentInfo");
    FPaymentInfo->setReadOnly(true);
    memos->addWidget(new QLabel("Billing Address", page), 0, 0);
    memos->addWidget(new QLabel("Payment Info", page), 0, 1);
    memos->addWidget(FBillingSummary, 1, 0);
    memos->addWidget(FPaymentInfo, 1, 1);
    layout->addLayout(memos, 2);
    layout->addWidget(new QLabel("Shopping cart contents", page));
    FSummaryViewer = new TShoppingCartViewer(page);
    FSummaryViewer->setObjectName("OnlineSummaryCartViewer");
    layout->addWidget(FSummaryViewer, 2);
    auto* sums = new QFormLayout;
    FTaxLabel = new QLabel("$0.00", page);
    FTaxLabel->setObjectName("TaxLabel");
    FShippingLabel = new QLabel("$0.00", page);
    FShippingLabel->setObjectName("ShippingLabel");
    FTotalLabel = new QLabel("$0.00", page);
    FTotalLabel->setObjectName("TotalLabel");
    FTotalLabel->setStyleSheet("font-weight:bold");
    sums->addRow("Tax:", FTaxLabel);
    sums->addRow("Shipping:", FShippingLabel);
    sums->addRow("Total:", FTotalLabel);
    layout->addLayout(sums);
    FConfirmLabel = new QLabel("Click Next to confirm your order.", page);
    FConfirmLabel->setObjectName("ConfirmOrderLabel");
    FConfirmLabel->setWordWrap(true);
    layout->addWidget(FConfirmLabel);
    return page;
}

QWidget* TShopDlg::MakeErrorPage() {
    auto* page = new QWidget;
    page->setObjectName("OnlineErrorPage");
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel("An error occurred while processing your order", page);
    title->setStyleSheet("font-weight:bold");
    layout->addWidget(title);
    layout->addWidget(new QLabel("The error message appears below:", page));
    FErrorMemo = new QPlainTextEdit(page);
    FErrorMemo->setObjectName("ErrorMessageMemo");
    FErrorMemo->setReadOnly(true);
    layout->addWidget(FErrorMemo, 1);
    FErrorNote = new QLabel(page);
    FErrorNote->setObjectName("ErrorNote");
    FErrorNote->setWordWrap(true);
    layout->addWidget(FErrorNote);
    return page;
}

QWidget* TShopDlg::MakeBrowsePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Product Categories:", page));
    FCategories = new QComboBox(page);
    top->addWidget(FCategories, 1);
    layout->addLayout(top);
    layout->addWidget(new QLabel("Available Products: (Click on the product name for more info)", page));
    FProductBrowser = new TBrowserView(page);
    SetLinkHandler(FProductBrowser);
    layout->addWidget(FProductBrowser, 3);
    layout->addWidget(new QLabel("Selected Product Detail:", page));
    FDetailBrowser = new TBrowserView(page);
    SetLinkHandler(FDetailBrowser);
    layout->addWidget(FDetailBrowser, 3);
    layout->addWidget(new QLabel("Contents of Shopping Cart:", page));
    auto* cartRow = new QHBoxLayout;
    FCartViewer = new TShoppingCartViewer(page);
    cartRow->addWidget(FCartViewer, 1);
    auto* cartButtons = new QVBoxLayout;
    auto* remove = new QPushButton("Remove", page);
    auto* clear = new QPushButton("Clear All", page);
    cartButtons->addWidget(remove);
    cartButtons->addWidget(clear);
    cartButtons->addStretch();
    cartRow->addLayout(cartButtons);
    layout->addLayout(cartRow, 2);
    connect(FCategories, &QComboBox::activated, this,
            [this] { RunGuarded("ShopCategory", [this] { ShowCategory(); }); });
    connect(remove, &QPushButton::clicked, this, [this] {
        RunGuarded("ShopRemove", [this] {
            if (const int32_t id = FCartViewer->SelectedProduct()) {
                FCart->RemoveProduct(id);
                CartChanged();
            }
        });
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        RunGuarded("ShopClear", [this] {
            FCart->Clear();
            CartChanged();
        });
    });
    return page;
}

QWidget* TShopDlg::MakeTextPage(const QString& text) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(text, page);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch();
    return page;
}

QWidget* TShopDlg::MakeMethodPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel("Select your ordering method:", page));
    FOnline = new QRadioButton("Order Online", page);
    FOnline->setObjectName("OrderOnline");
    FOnline->setChecked(true);
    FByPhone = new QRadioButton("Order by Phone", page);
    FByPhone->setObjectName("OrderByPhone");
    layout->addWidget(FOnline);
    layout->addWidget(new QLabel("      Secure ordering over the Internet, any time", page));
    layout->addWidget(FByPhone);
    layout->addWidget(new QLabel(
        "      Weekdays 9:00am - 10:00pm, Sat 10:00am - 5:00pm (Central Time)", page));
    layout->addStretch();
    return page;
}

QWidget* TShopDlg::MakePhonePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        new QLabel("You may now place your order by calling the Tolvane order line, at:", page));
    FPhone = new QLabel(Q(ShopOrderPhone()), page);
    FPhone->setObjectName("SalesPhoneLabel");
    FPhone->setStyleSheet("font-weight:bold;font-size:14pt");
    layout->addWidget(FPhone);
    layout->addWidget(new QLabel("Weekdays 9:00am - 10:00pm, Sat 10:00am - 5:00pm (Central Time)", page));
    const TBrand* brand = BrandList() && BrandList()->Count() > 0 ? &BrandList()->GetBrand(0) : nullptr;
    layout->addWidget(new QLabel(QString("Product Family: ") +
                                     QString::fromStdString(brand ? brand->Name : ""), page));
    FOrderViewer = new TShoppingCartViewer(page);
    layout->addWidget(FOrderViewer, 1);
    FShippingNotice = new QLabel("Note: Shipping charges will apply.", page);
    FShippingNotice->setStyleSheet("color:maroon");
    layout->addWidget(FShippingNotice);
    return page;
}

void TShopDlg::SetLinkHandler(TBrowserView* view) {
    view->SetLinkSchemes({"or3"});
    view->SetNativeContextMenu(false);
    view->SetLinkHandler([this](const TLinkRequest& request) {
        if (request.Kind == TLinkKind::lkAnchor) return TLinkAction::laFollow;
        const TShopLink link = ParseShopLink(request.Url.empty() ? request.Href : request.Url);
        switch (link.Kind) {
            case TShopLink::lkAnchor:
                return TLinkAction::laFollow;
            case TShopLink::lkContent:
                return TLinkAction::laFollow;
            case TShopLink::lkDesktop:
                QDesktopServices::openUrl(QUrl(QString::fromStdString(request.Url)));
                return TLinkAction::laHandled;
            case TShopLink::lkRefused:
                return TLinkAction::laRefuse;
            case TShopLink::lkCommand:
                break;
        }
        QPointer<TShopDlg> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, link] {
                if (self) RunGuarded("ShopLink", [&] { self->FollowLink(link); });
            },
            Qt::QueuedConnection);
        return TLinkAction::laHandled;
    });
}

void TShopDlg::FollowLink(const TShopLink& link) {
    if (link.Kind != TShopLink::lkCommand) return;
    const IXMLProductType product = FCatalog->FindProduct(link.Product);
    if (!product) return;
    if (link.Command == "detail") {
        ShowProduct(link.Product);
    } else if (link.Command == "add") {
        if (FCart->Contains(link.Product)) {
            UserPrompter().ShowMessage(TPromptKind::pkInformation, ShopAlreadyInCartText);
            return;
        }
        ClearCouponPrice(product);
        FCart->AddProduct(link.Product);
        CartChanged();
    }
}

void TShopDlg::CartChanged() {
    FCart->SaveToFile(GetUserDataFile(dfData, ShopCartFileName));
    FCartViewer->Refresh();
    FOrderViewer->Refresh();
    FSummaryViewer->Refresh();
    UpdateStep();
}

void TShopDlg::ShowCategory() {
    FDetailBrowser->LoadHtml(DataPage("shophowto.html"), QUrl(), TPageTrust::ptContent);
    const int32_t id = FCategories->currentData().toInt();
    const TProductCategory* category = FCatalog->Categories().Find(id);
    const std::string items =
        category ? ProductListItems(*category, DataPage("proditemtemplate.html"), CartIcon())
                 : std::string();
    FListHtml = ProductListPage(DataPage("prodlisttemplate.html"), items);
    FProductBrowser->LoadHtml(FListHtml, QUrl(), TPageTrust::ptContent);
}

void TShopDlg::ShowProduct(int32_t id) {
    const IXMLProductType product = FCatalog->FindProduct(id);
    if (!product) return;
    const std::string file = GetDataFile(dfData, "proddetailtemplate.html");
    if (!platform::FileExists(file)) {
        UserPrompter().ShowMessage(
            TPromptKind::pkInformation,
            "Orinthe is unable to display the details for the selected product because a program "
            "file is missing (" + file + "). You should try reinstalling Orinthe.");
        return;
    }
    const std::string folder = SharedFolderPath("Products");
    FDetailHtml = ProducePage(platform::ReadWholeFile(file),
                              [&](const std::string& tag, const TTagParams&) {
                                  return ProductDetailTag(product, CartIcon(), folder, tag);
                              });
    FDetailBrowser->LoadHtml(FDetailHtml, QUrl(), TPageTrust::ptContent);
}

void TShopDlg::ShowStartProduct(int32_t id) {
    if (id <= 0) return;
    if (!FCatalog->FindProduct(id)) {
        UserPrompter().ShowMessage(TPromptKind::pkInformation, ShopProductNotFoundText);
        return;
    }
    for (int i = 0; i < FCategories->count(); ++i) {
        const TProductCategory* category =
            FCatalog->Categories().Find(FCategories->itemData(i).toInt());
        bool holds = false;
        for (int32_t j = 0; category && j < category->Count() && !holds; ++j)
            holds = category->GetProduct(j).Id() == id;
        if (!holds) continue;
        FCategories->setCurrentIndex(i);
        ShowCategory();
        FBrowseShown = true;
        TurnTo(TShopPage::spBrowse);
        ShowProduct(id);
        return;
    }
}

TShopMoveState TShopDlg::MoveState() const {
    TShopMoveState state;
    for (int32_t i = 0; i < FCart->Count(); ++i)
        if (FCart->GetItem(i).Islibrary()) state.CartHasLibraryDisc = true;
    state.OrderByPhone = FByPhone->isChecked();
    const TLibraryManager* manager = LibraryManager();
    state.MissingBooks = MissingBooks(*FCart, [manager](int32_t pub, int32_t book) {
        const TLibraryBookPtr found = manager ? manager->Books().FindBook(pub, book) : nullptr;
        return found && !found->FileName.empty();
    });
    return state;
}

void TShopDlg::Next() {
    if (FBusy) return;
    switch (FPage) {
        case TShopPage::spIntro:
            if (FCouponPanel->currentIndex() == 0 && !FCouponNumber->text().trimmed().isEmpty())
                StartCouponCheck();
            else
                ToBrowse();
            return;
        case TShopPage::spBrowse:
            FMissingBooks = MoveState().MissingBooks;
            break;
        case TShopPage::spMethod:
            if (FByPhone->isChecked()) {
                bool physical = false;
                for (int32_t i = 0; i < FCart->Count(); ++i)
                    physical |= FCart->GetItem(i).Physical();
                FShippingNotice->setVisible(physical);
            } else {
                FPaymentPages->setCurrentIndex(FCart->Subtotal() != TCurrency() ? 0 : 1);
            }
            break;
        case TShopPage::spOnlineOrder:
            CheckBillingPage();
            return;
        case TShopPage::spOnlineSummary:
            StartSubmission();
            return;
        default:
            break;
    }
    const TShopPage next = NextShopPage(FPage, MoveState());
    if (next == TShopPage::spMissingBook) {
        const QSignalBlocker quiet(FShipLibraryCD);
        const int32_t disc = LibraryDiscProduct(*FCatalog);
        FShipLibraryCD->setChecked(disc && FCart->Contains(disc));
    }
    TurnTo(next);
}

void TShopDlg::ToBrowse() {
    TurnTo(TShopPage::spBrowse);
    if (!FBrowseShown) {
        ShowCategory();
        FBrowseShown = true;
    }
}

void TShopDlg::StartCouponCheck() {
    const std::string coupon = S(FCouponNumber->text().trimmed());
    const std::string first = S(FCouponFirstName->text().trimmed());
    const std::string last = S(FCouponLastName->text().trimmed());
    std::shared_ptr<IOrderServer> server = FServer;
    SetBusy(true);
    FCouponBusy->setText(ShopCouponBusyText);
    RunOnWorker(this, [this, server, coupon, first, last]() -> std::function<void()> {
        std::optional<std::string> text;
        std::string error;
        try {
            text = FetchCouponReply(*server, coupon, first, last);
        } catch (const std::exception& e) {
            error = e.what();
        }
        return [this, text, error] {
            RunGuarded("ShopCouponChecked", [&] { CouponChecked(text, error); });
        };
    });
}

void TShopDlg::CouponChecked(const std::optional<std::string>& text, const std::string& error) {
    SetBusy(false);
    FCouponBusy->clear();
    const bool accepted =
        error.empty() && text &&
        ApplyCouponReply(*text, *FCatalog, *FCart, GetUserDataFile(dfData, ShopCartFileName));
    if (accepted) {
        CartChanged();
        ToBrowse();
        return;
    }
    FCouponNumber->clear();
    CouponNumberChange();
    if (!error.empty()) throw EInternalException(error);
}

TBillingInfo TShopDlg::ReadBilling() const {
    TBillingInfo info;
    info.FirstName = S(FFirstName->text());
    info.LastName = S(FLastName->text());
    info.Address1 = S(FAddress1->text());
    info.Address2 = S(FAddress2->text());
    info.City = S(FCity->text());
    info.Zip = S(FZip->text());
    info.Country = FCountry->currentIndex();
    info.State = FState->count() > 0 ? FState->currentIndex() : 0;
    info.Phone = S(FPhoneEdit->text());
    info.Email = S(FEmail->text());
    info.OptIn = FOptIn->isChecked();
    info.PostalOptIn = FPostalOptIn->isChecked();
    info.CardType = FCardType->currentIndex();
    info.CardNumber = S(FCardNumber->text());
    info.ExpireMonth = FExpireMonth->currentIndex() + 1;
    info.ExpireYear = FExpireYear->currentData().toInt();
    info.VerifyCode = S(FVerifyCode->text());
    info.Coupon = S(FCouponNumber->text().trimmed());
    return info;
}

void TShopDlg::FocusField(TBillingField field) {
    QWidget* widget = nullptr;
    switch (field) {
        case TBillingField::bfFirstName: widget = FFirstName; break;
        case TBillingField::bfLastName: widget = FLastName; break;
        case TBillingField::bfAddress1: widget = FAddress1; break;
        case TBillingField::bfCity: widget = FCity; break;
        case TBillingField::bfZip: widget = FZip; break;
        case TBillingField::bfState: widget = FState; break;
        case TBillingField::bfEmail: widget = FEmail; break;
        case TBillingField::bfPhone: widget = FPhoneEdit; break;
        case TBillingField::bfCardType: widget = FCardType; break;
        case TBillingField::bfCardNumber: widget = FCardNumber; break;
        case TBillingField::bfVerifyCode: widget = FVerifyCode; break;
        case TBillingField::bfExpiry: widget = FExpireMonth; break;
    }
    if (!widget) return;
    widget->setFocus();
    if (field == TBillingField::bfEmail || field == TBillingField::bfCardNumber)
        static_cast<QLineEdit*>(widget)->selectAll();
}

void TShopDlg::CheckBillingPage() {
    TBillingInfo info = ReadBilling();
    const QDate today = QDate::currentDate();
    // What the card is charged: a free cart that is shipped still costs its shipping.
    const TCurrency charge = ComputeOrderTotals(*FCart, info).Total;
    if (charge > TCurrency()) FPaymentPages->setCurrentIndex(0);
    try {
        CheckBillingInfo(info, charge,
                         std::chrono::sys_days(std::chrono::year(today.year()) /
                                               static_cast<unsigned>(today.month()) /
                                               static_cast<unsigned>(today.day())));
    } catch (const EOrderFormError& e) {
        info.ClearCardData();
        FocusField(e.Field());
        throw;
    }
    if (charge <= TCurrency()) info.ClearCardData();  // a free order takes no card
    FBilling.ClearCardData();
    FBilling = std::move(info);
    FTotals = ComputeOrderTotals(*FCart, FBilling);
    QStringList lines;
    for (const std::string& line : BillingSummaryLines(FBilling)) lines << Q(line);
    FBillingSummary->setPlainText(lines.join('\n'));
    lines.clear();
    for (const std::string& line : PaymentInfoLines(FBilling, FTotals.Total)) lines << Q(line);
    FPaymentInfo->setPlainText(lines.join('\n'));
    FTaxLabel->setText(Q(FormatPrice(true, FTotals.Tax)));
    FShippingLabel->setText(Q(FormatPrice(true, FTotals.Shipping)));
    FTotalLabel->setText(Q(FormatPrice(true, FTotals.Total)));
    FConfirmLabel->setText(Q(ConfirmOrderText(FTotals.Total)));
    FSummaryViewer->Refresh();
    TurnTo(TShopPage::spOnlineSummary);
}

void TShopDlg::StartSubmission() {
    const std::string url = OrdersURL();
    CheckSecureOrdersURL(url);  // nothing leaves for an address that is not https
    WriteUserInfo(UserInfoFromBilling(FBilling));
    TFormFields fields = OrderFields(FBilling, FTotals, *FCart);
    // The request holds the card now; the dialog lets it go.
    ClearCardData();
    const std::string responseFile = GetUserDataFile(dfData, OrderResponseFileName);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(responseFile).parent_path(), ignored);
    FSubmitted = true;
    FResponseArrived = false;
    FOrderStateUnknown = false;
    SetBusy(true);
    TurnTo(TShopPage::spOrderSubmit);
    std::shared_ptr<IOrderServer> server = FServer;
    RunOnWorker(this, [this, server, url, fields = std::move(fields),
                       responseFile]() mutable -> std::function<void()> {
        TOrderResult result;
        bool unknown = false;
        std::string error;
        try {
            result = SubmitOrder(*server, url, fields, responseFile);
        } catch (const std::exception& e) {
            unknown = true;
            error = e.what();
        }
        Wipe(fields);
        return [this, result, unknown, error] {
            RunGuarded("ShopOrderAnswered", [&] { OrderAnswered(result, unknown, error); });
        };
    });
}

void TShopDlg::OrderAnswered(const TOrderResult& result, bool unknown, const std::string& error) {
    SetBusy(false);
    FResponseArrived = true;
    if (!unknown && result.Accepted) {
        FOrdered = true;
        TurnTo(TShopPage::spFinal);
        FCart->Clear();
        CartChanged();
        FClose->setFocus();
        return;
    }
    FOrderStateUnknown = unknown;
    FErrorMemo->setPlainText(
        Q(unknown ? error : result.Error.empty() ? ShopRefusedWithoutReasonText : result.Error));
    FErrorNote->setText(
        unknown ? Q("Press Close to end the ordering process, then call customer service at " +
                    ShopOrderPhone() + " to learn whether your order was placed.")
                : Q("Press the Back button to return to the order information page, or press "
                    "Close to cancel the ordering process."));
    TurnTo(TShopPage::spOnlineError);
}

void TShopDlg::ClearCardData() {
    FBilling.ClearCardData();
    ClearSecretEdit(FCardNumber);
    ClearSecretEdit(FVerifyCode);
}

void TShopDlg::SetBusy(bool busy) {
    FBusy = busy;
    UpdateStep();
}

void TShopDlg::Back() {
    if (FBusy) return;
    if (FPage == TShopPage::spOnlineError) {
        if (FOrderStateUnknown) return;
        FSubmitted = FResponseArrived = false;
    }
    const TShopPage back = BackShopPage(FPage, MoveState());
    if (back == TShopPage::spOnlineOrder)
        FPaymentPages->setCurrentIndex(
            FCart->Subtotal() != TCurrency() || FTotals.Total > TCurrency() ? 0 : 1);
    TurnTo(back);
}

void TShopDlg::TurnTo(TShopPage page) {
    FPage = page;
    FPages->setCurrentIndex(static_cast<int>(page));
    UpdateStep();
}

void TShopDlg::UpdateStep() {
    const TShopStep step = ShopStep(FPage, FCart->Count() == 0, FShowAll,
                                    TShopRunState{FBusy, FOrderStateUnknown});
    if (!step.KeepBack) FBack->setEnabled(step.BackEnabled);
    if (!step.KeepNext) FNext->setEnabled(step.NextEnabled);
    FBack->setVisible(step.ButtonsVisible);
    FNext->setVisible(step.ButtonsVisible);
    FClose->setEnabled(step.CloseEnabled);
    FStepLabel->setText(QString::fromStdString(step.StepLabel));
}

void TShopDlg::reject() {
    if (FBusy) return;  // Escape and the window's close wait for the server as Close does
    // Once the order is placed, Close (and Escape) end with it placed.
    if (FOrdered)
        accept();
    else
        QDialog::reject();
}

void TShopDlg::closeEvent(QCloseEvent* event) {
    if (FBusy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TShopDlg::done(int result) {
    if (FBusy) return;
    ClearCardData();
    // An order with books the library lacks: the main window offers to install them.
    const bool offerBooks = result == QDialog::Accepted && FOrdered && FMissingBooks > 0;
    QDialog::done(result);
    if (offerBooks && HasShell()) Shell().PostOfferMissingBooks();
}

void ShowShop(QWidget* parent, bool showAll, int32_t product) {
    if (!platform::FileExists(SharedFolderPath("Products") + ProductCatalogFileName)) {
        switch (UserPrompter().Ask(TPromptKind::pkConfirmation, CatalogMissingQuestion,
                                   TPromptButtons::pbYesNoCancel, TPromptAnswer::paCancel)) {
            case TPromptAnswer::paYes:
                break;
            case TPromptAnswer::paNo:
                throw EInternalException(CatalogRequiredText);
            default:
                return;
        }
        QPointer<QWidget> owner(parent);
        RunCatalogUpdate(parent, [owner, showAll, product](TCatalogStatus status) {
            if (status == csIncomplete)
                UserPrompter().ShowMessage(TPromptKind::pkWarning, CatalogIncompleteText);
            else if (owner)
                ShowShop(owner, showAll, product);
        });
        return;
    }
    std::unique_ptr<TProductCatalog> catalog = OpenProductCatalog();
    if (!catalog) return;
    catalog->SetShowAllOffersAsSpecial(true);
    catalog->SetShowOwned(showAll);
    catalog->Filter();
    auto* dialog = new TShopDlg(std::move(catalog), showAll, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    dialog->ShowStartProduct(product);
}

}  // namespace orinthe
