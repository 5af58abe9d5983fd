/*
 * Drives the shop as a stack of pages whose index equals the TShopPage value. Next() and Back() do
 * the current page's own work, ask the page rules for the target and hand it to TurnTo(), except
 * where Next() leaves the move to a handler of the introduction, billing or summary page. A change
 * of the cart is followed by CartChanged(), which saves it, redraws the three viewers and
 * recomputes the buttons. While FBusy is set, the dialog neither moves nor closes. ShowShop()
 * makes sure there is a catalogue, filters it and gives it to the dialog.
 */
#include "maintenance/Shop/ShoppingDlgs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Program/Brands.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/GlobalSettings.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"
#include "maintenance/Shop/Core/ShoppingCarts.h"
#include "maintenance/Shop/CatalogUpdateRuns.h"
#include "platform/Files.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

// The connection type that means no Internet connection.
constexpr uint8_t kNoConnectionType = 3;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TShopDlg::TShopDlg(std::unique_ptr<TProductCatalog> catalog, bool showAll, QWidget* parent)
    : QDialog(parent), FCatalog(std::move(catalog)), FShowAll(showAll) {
    setProperty(kHelpContextProperty, kShopHelpContext);
    setWindowTitle(ShopCaption);
    // The cart is built on the catalogue. FCatalog is declared before FCart, so the cart is
    // destroyed first; keep that order of the members.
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

    // The viewers exist only once their pages are made above. All three show the same cart object,
    // which is still empty of saved items here.
    FCartViewer->SetCart(FCart.get());
    FOrderViewer->SetCart(FCart.get());
    FSummaryViewer->SetCart(FCart.get());
    SetupBillingFields();
    // Index 1 is the panel for a setup without an Internet connection. Next() starts a coupon
    // check only while index 0 is shown.
    FCouponPanel->setCurrentIndex(Settings().ConnectionType == kNoConnectionType ? 1 : 0);
    // The panel takes the height of the page it shows.
    FCouponPanel->widget(1 - FCouponPanel->currentIndex())
        ->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    CouponNumberChange();
    // In this case the constructor ends early: no categories are listed, the saved cart is not
    // read, and Close is the button left. Next and Back are disabled after UpdateStep(), because
    // that call sets their state itself.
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
        // A category is listed when at least one of its products is not a library product; the
        // inner loop stops at the first one found. An empty category is therefore left out.
        bool listed = false;
        for (int32_t j = 0; j < category.Count() && !listed; ++j)
            listed = !category.GetProduct(j).Islibrary();
        if (listed) FCategories->addItem(QString::fromStdString(category.Name()), category.Id());
    }
    FCart->LoadFromFile(GetDataFile(dfData, ShopCartFileName));
    // SetCart() drew the viewers before the saved cart was loaded, so they are drawn again.
    // CartChanged() would do this too, but would also write the cart file.
    FCartViewer->Refresh();
    FOrderViewer->Refresh();
    FSummaryViewer->Refresh();
    UpdateStep();
}

// done() clears the card data as well; this covers a dialog deleted without being finished, for
// example together with its parent. The edits still exist here, since child widgets are deleted
// later, in the base class destructor.
TShopDlg::~TShopDlg() { ClearCardData(); }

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

// open() returns at once, so the box lives on the heap and deletes itself when it is closed.
void TShopDlg::ShowHtmlFile(const char* name, const char* caption) {
    auto* box = new THTMLMessageDlg(caption, GetDataFile(dfData, name), this);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

std::string TShopDlg::DataPage(const char* name) {
    const std::string file = GetDataFile(dfData, name);
    return platform::FileExists(file) ? platform::ReadWholeFile(file) : std::string();
}

QLabel* TShopDlg::LinkLabel(const QString& text, QWidget* parent) {
    // The href is a mere trigger: the caller connects linkActivated and decides what to open. The
    // text is escaped because it is placed inside HTML.
    auto* label = new QLabel("<a href=\"#\">" + text.toHtmlEscaped() + "</a>", parent);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

// Compares the box with the cart before acting, so a box that already agrees with the cart adds no
// second disc and causes no saving or redrawing. A disc number of 0 means that the catalogue has
// none.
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
    // Both radio buttons have the page as parent, which makes them exclusive in Qt. Next() and
    // MoveState() therefore need to ask only this one.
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
    // The first brand supplies the product family; without a brand list, or with an empty one, the
    // name stays blank.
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

// To be called after the cart's contents change. The step is recomputed too, because the buttons
// and the step label depend on whether the cart is empty.
void TShopDlg::CartChanged() {
    FCart->SaveToFile(GetUserDataFile(dfData, ShopCartFileName));
    FCartViewer->Refresh();
    FOrderViewer->Refresh();
    FSummaryViewer->Refresh();
    UpdateStep();
}

// Works the state out afresh on each call from the cart, the radio button and the library, so the
// page rules do not see an outdated cart.
TShopMoveState TShopDlg::MoveState() const {
    TShopMoveState state;
    for (int32_t i = 0; i < FCart->Count(); ++i)
        if (FCart->GetItem(i).Islibrary()) state.CartHasLibraryDisc = true;
    state.OrderByPhone = FByPhone->isChecked();
    const TLibraryManager* manager = LibraryManager();
    // The check answers yes only for a book that the library finds and whose entry has a file
    // name; an entry without a file is not enough. Without a library manager it answers no for
    // every book.
    state.MissingBooks = MissingBooks(*FCart, [manager](int32_t pub, int32_t book) {
        const TLibraryBookPtr found = manager ? manager->Books().FindBook(pub, book) : nullptr;
        return found && !found->FileName.empty();
    });
    return state;
}

void TShopDlg::Next() {
    if (FBusy) return;
    // Cases that return leave the turning of the page to the method they call; cases that break go
    // on to the page rules below.
    switch (FPage) {
        case TShopPage::spIntro:
            if (FCouponPanel->currentIndex() == 0 && !FCouponNumber->text().trimmed().isEmpty())
                StartCouponCheck();
            else
                ToBrowse();
            return;
        case TShopPage::spBrowse:
            // Kept for done(), which needs the count when the dialog ends. The page rules get
            // their own fresh count from MoveState() below.
            FMissingBooks = MoveState().MissingBooks;
            break;
        case TShopPage::spMethod:
            if (FByPhone->isChecked()) {
                // One physical product is enough for the shipping note: with the values false,
                // true, false the flag becomes true at the second item and stays so.
                bool physical = false;
                for (int32_t i = 0; i < FCart->Count(); ++i)
                    physical |= FCart->GetItem(i).Physical();
                FShippingNotice->setVisible(physical);
            } else {
                // Payment page 0 is for a cart with a subtotal, page 1 for one whose subtotal is
                // zero.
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
        // The box is brought in line with the cart with its signals blocked, because setChecked()
        // emits toggled and would run ShipLibraryCDClick() for a change the user did not make. The
        // block ends with this scope, before the page turns.
        const QSignalBlocker quiet(FShipLibraryCD);
        const int32_t disc = LibraryDiscProduct(*FCatalog);
        FShipLibraryCD->setChecked(disc && FCart->Contains(disc));
    }
    TurnTo(next);
}

// Change the busy state through this method, not through FBusy directly: the buttons are derived
// from it and would otherwise keep their old state.
void TShopDlg::SetBusy(bool busy) {
    FBusy = busy;
    UpdateStep();
}

void TShopDlg::Back() {
    if (FBusy) return;
    // With the order's fate unknown, going back could lead to the same order being sent twice, so
    // the move is refused. After a plain failure the flags of that attempt are cleared before the
    // form is shown again.
    if (FPage == TShopPage::spOnlineError) {
        if (FOrderStateUnknown) return;
        FSubmitted = FResponseArrived = false;
    }
    const TShopPage back = BackShopPage(FPage, MoveState());
    // The computed total counts here besides the subtotal. With a subtotal of 0 and a total of 5
    // the form returns to payment page 0, where Next() on the method page, looking at the subtotal
    // alone, picks page 1.
    if (back == TShopPage::spOnlineOrder)
        FPaymentPages->setCurrentIndex(
            FCart->Subtotal() != TCurrency() || FTotals.Total > TCurrency() ? 0 : 1);
    TurnTo(back);
}

// The page value is used directly as the stack index, so a new page needs the same position in
// TShopPage and in the constructor's addWidget() calls.
void TShopDlg::TurnTo(TShopPage page) {
    FPage = page;
    FPages->setCurrentIndex(static_cast<int>(page));
    UpdateStep();
}

// Run after a change of the page, the busy state or the cart's contents, since the rules take all
// of these. With KeepBack or KeepNext set, that button keeps the enabled state it had before.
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

// The choice between accept() and reject() matters beyond the result code: done() offers the
// missing books only for an accepted dialog.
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
    // The base class turns the closing of a visible dialog into reject(), so an order already
    // placed ends as accepted this way too.
    QDialog::closeEvent(event);
}

// accept() and reject() both end here, so the busy check and the clearing of the card data hold
// for either way out.
void TShopDlg::done(int result) {
    if (FBusy) return;
    ClearCardData();
    // An order with books the library lacks: the main window offers to install them.
    const bool offerBooks = result == QDialog::Accepted && FOrdered && FMissingBooks > 0;
    QDialog::done(result);
    // Comes after QDialog::done(), so the shop is already hidden when the offer is made. Without a
    // shell the offer is dropped.
    if (offerBooks && HasShell()) Shell().PostOfferMissingBooks();
}

void ShowShop(QWidget* parent, bool showAll, int32_t product) {
    if (!platform::FileExists(SharedFolderPath("Products") + ProductCatalogFileName)) {
        // Asked by open(): the shop may be opened from a page link or a task's end.
        QPointer<QWidget> owner(parent);
        // The fetch ends later, so this call returns and the success handler calls ShowShop()
        // again with the same arguments. If the parent was destroyed meanwhile, the QPointer is
        // null and no shop opens.
        FetchMissingCatalog(
            parent,
            [owner, showAll, product] {
                if (owner) ShowShop(owner, showAll, product);
            },
            {});
        return;
    }
    std::unique_ptr<TProductCatalog> catalog = OpenProductCatalog();
    if (!catalog) return;
    // Both settings are made before Filter() runs, so that it can take them into account; the
    // dialog expects a catalogue that is already filtered.
    catalog->SetShowAllOffersAsSpecial(true);
    catalog->SetShowOwned(showAll);
    catalog->Filter();
    auto* dialog = new TShopDlg(std::move(catalog), showAll, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() does not block, so the dialog has to delete itself on closing, and the start product
    // is applied once the dialog is on screen.
    dialog->open();
    dialog->ShowStartProduct(product);
}

}  // namespace orinthe
