/*
 * Runs the shop dialog, from the check for a catalogue file to the order by phone. ShowShop
 * fetches a missing catalogue if the user agrees, filters it and gives it to TShopDlg, which owns
 * it along with the cart. Links clicked in the pages arrive at FollowLink, which shows a product
 * or adds it to the cart; cart edits then go through CartChanged, which saves the cart and redraws
 * both viewers. Page moves are worked out by NextShopPage and BackShopPage from a fresh MoveState,
 * and TurnTo shows the result.
 */
#include "maintenance/Windows/ShoppingDlgs.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/PageProducers.h"
#include "foundation/Program/Brands.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Shop/CatalogUtils.h"
#include "maintenance/Shop/ProductCatalogs.h"
#include "maintenance/Shop/ShoppingCarts.h"
#include "maintenance/Windows/CatalogUpdateRuns.h"
#include "platform/Files.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

// A missing file gives an empty string, so callers carry on with an empty page or template instead
// of failing.
std::string DataPage(const char* name) {
    const std::string file = GetDataFile(dfData, name);
    return platform::FileExists(file) ? platform::ReadWholeFile(file) : std::string();
}

std::string CartIconPath() { return GetDataFile(dfData, "cart.gif"); }

}  // namespace

TShoppingCartViewer::TShoppingCartViewer(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setHeaderLabels({"Product", "Price"});
    setRootIsDecorated(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
}

// Rebuilds all rows from the cart. Each product row carries its product number under UserRole,
// which SelectedProduct reads back; the subtotal row carries none.
void TShoppingCartViewer::Refresh() {
    clear();
    if (!FCart) return;
    for (int32_t i = 0; i < FCart->Count(); ++i) {
        const IXMLProductType product = FCart->GetItem(i);
        auto* row = new QTreeWidgetItem(this, {QString::fromStdString(product.Name()),
                                               QString::fromStdString(FormatPrice(
                                                   true, GetEffectivePrice(product)))});
        row->setData(0, Qt::UserRole, product.Id());
    }
    auto* total = new QTreeWidgetItem(
        this, {"Subtotal", QString::fromStdString(FormatPrice(true, FCart->Subtotal()))});
    QFont bold = total->font(0);
    bold.setBold(true);
    total->setFont(0, bold);
    total->setFont(1, bold);
    // Enabled but not selectable, so the subtotal can't be picked for removal.
    total->setFlags(Qt::ItemIsEnabled);
}

int32_t TShoppingCartViewer::SelectedProduct() const {
    const QTreeWidgetItem* item = currentItem();
    // The current item can be one that isn't selected, so both are checked. The result 0 stands
    // for no product, and the Remove button then does nothing.
    return item && item->isSelected() ? item->data(0, Qt::UserRole).toInt() : 0;
}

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
    // TurnTo uses the TShopPage value as the index into this stack, so the order of these calls
    // must match the enumeration: introduction 0, browse 1, missing books 2, method 3, phone 4,
    // thanks 5. A page inserted in between shifts all later ones.
    FPages->addWidget(MakeIntroPage());
    FPages->addWidget(MakeBrowsePage());
    FPages->addWidget(MakeTextPage(
        "Some of the books in your order are not currently installed on your system."));
    FPages->addWidget(MakeMethodPage());
    FPages->addWidget(MakePhonePage());
    FPages->addWidget(MakeTextPage("<b>Thank you for your order!</b>"));
    // Fills indexes 6 to 9 with the same notice, so those page values also have something to show.
    for (int i = 0; i < 4; ++i)
        FPages->addWidget(MakeTextPage("Ordering online is not available in this version; "
                                       "please order by phone."));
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
    connect(FClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(FBack, &QPushButton::clicked, this, [this] { RunGuarded("ShopBack", [this] { Back(); }); });
    connect(FNext, &QPushButton::clicked, this, [this] { RunGuarded("ShopNext", [this] { Next(); }); });
    resize(719, 559);

    // The viewers are created by MakeBrowsePage and MakePhonePage, so this must follow them. They
    // keep plain pointers to the cart, which the dialog owns.
    FCartViewer->SetCart(FCart.get());
    FOrderViewer->SetCart(FCart.get());
    // In this case the category list stays empty and the saved cart isn't read. The buttons are
    // disabled after UpdateStep because that call may enable them.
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
        // A category is offered only if at least one product in it is not a library disc. With two
        // library discs followed by another product, the loop sets the flag at j = 2 and stops;
        // with the two discs alone, the category is left out. The category's number is stored as
        // item data for ShowCategory and ShowStartProduct.
        bool listed = false;
        for (int32_t j = 0; j < category.Count() && !listed; ++j)
            listed = !category.GetProduct(j).Islibrary();
        if (listed) FCategories->addItem(QString::fromStdString(category.Name()), category.Id());
    }
    FCart->LoadFromFile(GetDataFile(dfData, ShopCartFileName));
    // SetCart drew the viewers while the cart was still empty, so they are drawn again now that
    // the saved products are loaded.
    FCartViewer->Refresh();
    FOrderViewer->Refresh();
    UpdateStep();
}

// Defined here because the header only forward-declares the catalogue and the cart, and deleting
// them through unique_ptr needs their full types.
TShopDlg::~TShopDlg() = default;

QWidget* TShopDlg::MakeIntroPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    FIntroBrowser = new TBrowserView(page);
    SetLinkHandler(FIntroBrowser);
    layout->addWidget(FIntroBrowser);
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
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so code that
    // changes the category itself must also call ShowCategory.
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
    auto* online = new QRadioButton("Order Online", page);
    // With this choice disabled and the other one checked, MoveState reports an order by phone.
    online->setEnabled(false);
    FByPhone = new QRadioButton("Order by Phone", page);
    FByPhone->setChecked(true);
    layout->addWidget(online);
    layout->addWidget(FByPhone);
    layout->addWidget(new QLabel("Weekdays 9:00am - 10:00pm, Sat 10:00am - 5:00pm (Central Time)", page));
    layout->addStretch();
    return page;
}

QWidget* TShopDlg::MakePhonePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        new QLabel("You may now place your order by calling the Tolvane order line, at:", page));
    FPhone = new QLabel(ShopDefaultOrderPhone, page);
    FPhone->setStyleSheet("font-weight:bold;font-size:14pt");
    layout->addWidget(FPhone);
    layout->addWidget(new QLabel("Weekdays 9:00am - 10:00pm, Sat 10:00am - 5:00pm (Central Time)", page));
    // Without a brand list, or with an empty one, the label shows no family name.
    const TBrand* brand = BrandList() && BrandList()->Count() > 0 ? &BrandList()->GetBrand(0) : nullptr;
    layout->addWidget(new QLabel(QString("Product Family: ") +
                                     QString::fromStdString(brand ? brand->Name : ""), page));
    // A second view of the same cart; CartChanged keeps it in step with the one on the browse
    // page.
    FOrderViewer = new TShoppingCartViewer(page);
    layout->addWidget(FOrderViewer, 1);
    FShippingNotice = new QLabel("Note: Shipping charges will apply.", page);
    FShippingNotice->setStyleSheet("color:maroon");
    layout->addWidget(FShippingNotice);
    return page;
}

// Decides for each clicked link whether the view follows it, refuses it or leaves it to the
// dialog. Anchors and content links are followed within the view, desktop links are opened by the
// system, and commands are queued for FollowLink.
void TShopDlg::SetLinkHandler(TBrowserView* view) {
    view->SetLinkSchemes({"or3"});
    view->SetNativeContextMenu(false);
    view->SetLinkHandler([this](const TLinkRequest& request) {
        if (request.Kind == TLinkKind::lkAnchor) return TLinkAction::laFollow;
        // The raw link text is parsed when the request carries no resolved address.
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
        // The command runs from the event loop after this handler has returned, because FollowLink
        // may load a new page into a view. The dialog may be closed by then, hence the guarded
        // pointer; the link is copied for the same reason.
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

// Acts on the commands "detail" and "add". Other kinds of link, unknown commands and products that
// are not in the catalogue are ignored without a message.
void TShopDlg::FollowLink(const TShopLink& link) {
    if (link.Kind != TShopLink::lkCommand) return;
    const IXMLProductType product = FCatalog->FindProduct(link.Product);
    if (!product) return;
    if (link.Command == "detail") {
        ShowProduct(link.Product);
    } else if (link.Command == "add") {
        // A product already in the cart is not added again: the user is told, and the cart is
        // neither changed nor saved.
        if (FCart->Contains(link.Product)) {
            UserPrompter().ShowMessage(TPromptKind::pkInformation, ShopAlreadyInCartText);
            return;
        }
        // Comes before CartChanged, so the prices are drawn after the coupon price has been
        // cleared.
        ClearCouponPrice(product);
        FCart->AddProduct(link.Product);
        CartChanged();
    }
}

// Call this after every edit of the cart. It writes the cart file, redraws both viewers and
// updates the buttons, whose state depends on whether the cart is empty.
void TShopDlg::CartChanged() {
    FCart->SaveToFile(GetUserDataFile(dfData, ShopCartFileName));
    FCartViewer->Refresh();
    FOrderViewer->Refresh();
    UpdateStep();
}

// Shows the products of the category selected in the box and puts the how-to text back in the
// detail view, so a product page must be loaded after this call, not before. If no category is
// found, the list page is made with no items.
void TShopDlg::ShowCategory() {
    FDetailBrowser->LoadHtml(DataPage("shophowto.html"), QUrl(), TPageTrust::ptContent);
    const int32_t id = FCategories->currentData().toInt();
    const TProductCategory* category = FCatalog->Categories().Find(id);
    const std::string items =
        category ? ProductListItems(*category, DataPage("proditemtemplate.html"), CartIconPath())
                 : std::string();
    FListHtml = ProductListPage(DataPage("prodlisttemplate.html"), items);
    FProductBrowser->LoadHtml(FListHtml, QUrl(), TPageTrust::ptContent);
}

void TShopDlg::ShowProduct(int32_t id) {
    const IXMLProductType product = FCatalog->FindProduct(id);
    if (!product) return;
    const std::string file = GetDataFile(dfData, "proddetailtemplate.html");
    // Checked here instead of going through DataPage, whose empty result would leave the user with
    // a blank detail page and no reason for it.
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
                                  return ProductDetailTag(product, CartIconPath(), folder, tag);
                              });
    FDetailBrowser->LoadHtml(FDetailHtml, QUrl(), TPageTrust::ptContent);
}

// Zero or a negative number means no start product. A product that is in the catalogue but in none
// of the listed categories leaves the dialog on its current page.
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
        // The order matters: ShowCategory reads the current index and resets the detail view, so
        // ShowProduct comes last. Setting FBrowseShown keeps a later Next from the introduction
        // from loading the category again and wiping the product page.
        FCategories->setCurrentIndex(i);
        ShowCategory();
        FBrowseShown = true;
        TurnTo(TShopPage::spBrowse);
        ShowProduct(id);
        return;
    }
}

// Gathers the facts the page rules need. It is built anew for each move, since the cart and the
// library can change between moves.
TShopMoveState TShopDlg::MoveState() const {
    TShopMoveState state;
    for (int32_t i = 0; i < FCart->Count(); ++i)
        if (FCart->GetItem(i).Islibrary()) state.CartHasLibraryDisc = true;
    state.OrderByPhone = FByPhone->isChecked();
    const TLibraryManager* manager = LibraryManager();
    state.MissingBooks = MissingBooks(*FCart, [manager](int32_t pub, int32_t book) {
        // A book counts as present only if its library entry has a file name; without a library
        // manager every book looked up counts as missing.
        const TLibraryBookPtr found = manager ? manager->Books().FindBook(pub, book) : nullptr;
        return found && !found->FileName.empty();
    });
    return state;
}

void TShopDlg::Next() {
    // The first move off the introduction goes straight to the browse page and loads the selected
    // category. Later moves use the page rules and leave the list and details as the user left
    // them.
    if (FPage == TShopPage::spIntro && !FBrowseShown) {
        TurnTo(TShopPage::spBrowse);
        ShowCategory();
        FBrowseShown = true;
        return;
    }
    if (FPage == TShopPage::spMethod) {
        // Settled before the phone page appears. One physical product is enough: the flags false,
        // true, false give true, and the notice is shown.
        bool physical = false;
        for (int32_t i = 0; i < FCart->Count(); ++i) physical |= FCart->GetItem(i).Physical();
        FShippingNotice->setVisible(physical);
    }
    TurnTo(NextShopPage(FPage, MoveState()));
}

void TShopDlg::Back() { TurnTo(BackShopPage(FPage, MoveState())); }

void TShopDlg::TurnTo(TShopPage page) {
    // FPage must be set before UpdateStep, which works out the buttons and the step text from it.
    FPage = page;
    FPages->setCurrentIndex(static_cast<int>(page));
    UpdateStep();
}

void TShopDlg::UpdateStep() {
    const TShopStep step = ShopStep(FPage, FCart->Count() == 0, FShowAll);
    // With KeepBack or KeepNext set, the button keeps the state it had before, so the result
    // depends on the page the user came from.
    if (!step.KeepBack) FBack->setEnabled(step.BackEnabled);
    if (!step.KeepNext) FNext->setEnabled(step.NextEnabled);
    FBack->setVisible(step.ButtonsVisible);
    FNext->setVisible(step.ButtonsVisible);
    FClose->setEnabled(step.CloseEnabled);
    FStepLabel->setText(QString::fromStdString(step.StepLabel));
}

void ShowShop(QWidget* parent, bool showAll, int32_t product) {
    if (!platform::FileExists(SharedFolderPath("Products") + ProductCatalogFileName)) {
        switch (UserPrompter().Ask(TPromptKind::pkConfirmation, CatalogMissingQuestion,
                                   TPromptButtons::pbYesNoCancel, TPromptAnswer::paCancel)) {
            case TPromptAnswer::paYes:
                break;
            // Declining the download ends in an exception, so callers must be ready to catch it;
            // cancelling returns quietly.
            case TPromptAnswer::paNo:
                throw EInternalException(CatalogRequiredText);
            default:
                return;
        }
        // The update can finish after the parent window is gone, so the pointer is guarded and the
        // shop is reopened only if the window still exists. The second ShowShop call starts from
        // the file check again, so a catalogue that is still missing leads to the same question.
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
    // Both settings are made before Filter, and the dialog expects a catalogue that is already
    // filtered.
    catalog->SetShowAllOffersAsSpecial(true);
    catalog->SetShowOwned(showAll);
    catalog->Filter();
    auto* dialog = new TShopDlg(std::move(catalog), showAll, parent);
    // open() returns at once, so nobody here is left to delete the dialog; it deletes itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    dialog->ShowStartProduct(product);
}

}  // namespace orinthe
