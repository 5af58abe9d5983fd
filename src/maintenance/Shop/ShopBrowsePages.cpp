/*
 * Runs the shop from the introduction and its coupon panel to the browse page with its product
 * list, product detail and cart. Pages are produced as HTML in memory, and their links come back
 * through SetLinkHandler, which posts commands on to FollowLink to show a product or add it to the
 * cart. The coupon check goes to a worker and returns through CouponChecked, which updates the
 * cart and opens the browse page on success. FBrowseShown records that the browse page has been
 * filled, so returning to it keeps what the user was looking at.
 */
#include "maintenance/Shop/ShopBrowsePages.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>

#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/PageProducers.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"
#include "maintenance/Shop/Core/ShoppingCarts.h"
#include "maintenance/Shop/ShoppingDlgs.h"
#include "maintenance/WorkerRuns.h"
#include "platform/Files.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

std::string CartIconPath() { return GetDataFile(dfData, "cart.gif"); }

// The pages come from memory and may not read local files: the picture goes into them as a
// data address, read from CartIconPath() once.
std::string CartIcon() {
    // Filled only by a successful read, so a missing or too large file gives empty text now and is
    // tried again at the next call.
    static std::string icon;
    if (!icon.empty()) return icon;
    const std::string file = CartIconPath();
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // The error test has to come first, because file_size returns the largest possible value on
    // failure. A file of exactly 65536 bytes still passes; base64 makes four characters of every
    // three bytes, so it becomes 87384 characters in each place the picture is used.
    if (ec || size > 64 * 1024) return {};
    const std::string data = platform::ReadWholeFile(file);
    icon = "data:image/gif;base64," +
           QByteArray(data.data(), static_cast<qsizetype>(data.size())).toBase64().toStdString();
    return icon;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

}  // namespace

// Creates the browser and the coupon panel below it; no content is loaded here. The link handler
// is attached at once, so it is in place before the first page is shown.
QWidget* TShopDlg::MakeIntroPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    FIntroBrowser = new TBrowserView(page);
    SetLinkHandler(FIntroBrowser);
    layout->addWidget(FIntroBrowser, 1);
    layout->addWidget(MakeCouponPanel(page));
    return page;
}

// Builds a stack of two pages: index 0 takes the coupon, index 1 explains how to order by phone
// when no connection is configured. The order of the addWidget calls sets these numbers, and the
// first page added is the one shown at the start.
QWidget* TShopDlg::MakeCouponPanel(QWidget* parent) {
    FCouponPanel = new QStackedWidget(parent);
    FCouponPanel->setObjectName("CouponPanel");

    auto* page = new QGroupBox(" Promotional Coupon (Leave blank if you do not have a coupon) ");
    page->setObjectName("DataPage");
    auto* grid = new QGridLayout(page);
    FCouponNumber = new QLineEdit(page);
    FCouponNumber->setObjectName("CouponNumber");
    FCouponFirstName = new QLineEdit(page);
    FCouponFirstName->setObjectName("CouponFirstName");
    FCouponLastName = new QLineEdit(page);
    FCouponLastName->setObjectName("CouponLastName");
    grid->addWidget(new QLabel("Coupon number:", page), 0, 0);
    grid->addWidget(FCouponNumber, 0, 1);
    grid->addWidget(new QLabel("First name:", page), 0, 2);
    grid->addWidget(FCouponFirstName, 0, 3);
    grid->addWidget(new QLabel("Last name:", page), 0, 4);
    grid->addWidget(FCouponLastName, 0, 5);
    grid->addWidget(new QLabel("Coupon processing requires an active Internet connection.", page),
                    1, 0, 1, 4);
    FCouponBusy = new QLabel(page);
    FCouponBusy->setObjectName("CouponBusy");
    grid->addWidget(FCouponBusy, 1, 4, 1, 2);
    FCouponPanel->addWidget(page);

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

    // textChanged also fires when code changes the text, so clearing the number disables the name
    // fields just as deleting it by hand does.
    connect(FCouponNumber, &QLineEdit::textChanged, this,
            [this] { RunGuarded("ShopCouponNumber", [this] { CouponNumberChange(); }); });
    connect(configure, &QLabel::linkActivated, this, [this] {
        RunGuarded("ShopInetConfig", [this] {
            // The request goes to the shell only if there is one, but the dialog closes in either
            // case.
            if (HasShell()) Shell().PostConnectionSettings();
            reject();
        });
    });
    return FCouponPanel;
}

// Allows the name fields only while there is a coupon number; a number of spaces alone counts as
// none because the text is trimmed first.
void TShopDlg::CouponNumberChange() {
    const bool has = !FCouponNumber->text().trimmed().isEmpty();
    FCouponFirstName->setEnabled(has);
    FCouponLastName->setEnabled(has);
    // The customer's name is offered once per dialog. The flag is set at the first number typed,
    // so names the user then edits are not overwritten by later changes of the number.
    if (has && !FCouponNamesFilled) {
        FCouponNamesFilled = true;
        FCouponFirstName->setText(Q(FUser.First));
        FCouponLastName->setText(Q(FUser.Last));
    }
}

// Builds the category list, the two browsers and the cart row, and wires them to the cart. The
// lists stay empty here: ShowCategory fills them once the page is first shown.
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
    // Built from catalogue files: pictures come inside the page, nothing from the web.
    FProductBrowser->SetContentPolicy(TBrowserView::kLocalOnlyPolicy);
    SetLinkHandler(FProductBrowser);
    layout->addWidget(FProductBrowser, 3);
    layout->addWidget(new QLabel("Selected Product Detail:", page));
    FDetailBrowser = new TBrowserView(page);
    FDetailBrowser->SetContentPolicy(TBrowserView::kLocalOnlyPolicy);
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
    // activated is sent for a choice by the user and not for setCurrentIndex, so code that selects
    // a category, such as ShowStartProduct, has to call ShowCategory itself.
    connect(FCategories, &QComboBox::activated, this,
            [this] { RunGuarded("ShopCategory", [this] { ShowCategory(); }); });
    connect(remove, &QPushButton::clicked, this, [this] {
        RunGuarded("ShopRemove", [this] {
            // An id of 0 stands for no selection, and the click then does nothing. CartChanged
            // follows each change of the cart so that the dialog can catch up with it.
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

// Gives a browser the shop's link rules. Anchors and content links are followed in the view,
// desktop links open outside the program, refused ones are stopped, and commands are carried out
// by the dialog.
void TShopDlg::SetLinkHandler(TBrowserView* view) {
    view->SetLinkSchemes({"or3"});
    view->SetNativeContextMenu(false);
    view->SetLinkHandler([this](const TLinkRequest& request) {
        if (request.Kind == TLinkKind::lkAnchor) return TLinkAction::laFollow;
        // Falls back to the link as written in the page when the resolved address is empty.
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
        // Posted instead of called, so the handler can return to the browser before FollowLink
        // loads a new page into one. The link is captured by value because the local is gone by
        // then.
        PostGuarded(this, "ShopLink", [this, link] { FollowLink(link); });
        return TLinkAction::laHandled;
    });
}

// Carries out "detail" and "add". Another link kind, an id the catalogue does not have or an
// unknown command ends without any effect.
void TShopDlg::FollowLink(const TShopLink& link) {
    if (link.Kind != TShopLink::lkCommand) return;
    const IXMLProductType product = FCatalog->FindProduct(link.Product);
    if (!product) return;
    if (link.Command == "detail") {
        ShowProduct(link.Product);
    } else if (link.Command == "add") {
        // A product already in the cart is reported and not added again, so clicking the link
        // twice leaves one entry.
        if (FCart->Contains(link.Product)) {
            UserPrompter().ShowMessage(TPromptKind::pkInformation, ShopAlreadyInCartText);
            return;
        }
        // Comes before AddProduct, so the product is already reset when it enters the cart and
        // CartChanged runs.
        ClearCouponPrice(product);
        FCart->AddProduct(link.Product);
        CartChanged();
    }
}

// Shows the selected category's products and puts the how-to page back into the detail view. A
// product detail therefore has to be loaded after this call, or it would be replaced.
void TShopDlg::ShowCategory() {
    FDetailBrowser->LoadHtml(DataPage("shophowto.html"), QUrl(), TPageTrust::ptContent);
    // With nothing selected the data converts to 0. An id that finds no category leaves items
    // empty, and the list page is still produced, just without products.
    const int32_t id = FCategories->currentData().toInt();
    const TProductCategory* category = FCatalog->Categories().Find(id);
    const std::string items =
        category ? ProductListItems(*category, DataPage("proditemtemplate.html"), CartIcon())
                 : std::string();
    FListHtml = ProductListPage(DataPage("prodlisttemplate.html"), items);
    FProductBrowser->LoadHtml(FListHtml, QUrl(), TPageTrust::ptContent);
}

// Fills the detail view from the template file. An unknown id is ignored, while a missing template
// is told to the user and leaves the view unchanged.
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
    // ProducePage asks the callback for the text of the tags it meets. The folder is looked up
    // once beforehand and not again for each tag.
    FDetailHtml = ProducePage(platform::ReadWholeFile(file),
                              [&](const std::string& tag, const TTagParams&) {
                                  return ProductDetailTag(product, CartIcon(), folder, tag);
                              });
    FDetailBrowser->LoadHtml(FDetailHtml, QUrl(), TPageTrust::ptContent);
}

// Opens the shop at a given product; 0 or a negative id means that none was asked for. The first
// listed category that holds the product is selected. If the catalogue knows the product but no
// listed category holds it, the loop runs out and the page stays as it is.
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
        // The null test is part of the loop condition, so an entry whose category is not found
        // counts as not holding the product. The search stops at the first match.
        for (int32_t j = 0; category && j < category->Count() && !holds; ++j)
            holds = category->GetProduct(j).Id() == id;
        if (!holds) continue;
        FCategories->setCurrentIndex(i);
        ShowCategory();
        // Marks the page as filled; otherwise the next ToBrowse would call ShowCategory and
        // replace the product shown here with the how-to page.
        FBrowseShown = true;
        TurnTo(TShopPage::spBrowse);
        ShowProduct(id);
        return;
    }
}

// Fills the page at the first visit only. Later visits, for example by way of Back, find the
// category and product as they were left.
void TShopDlg::ToBrowse() {
    TurnTo(TShopPage::spBrowse);
    if (!FBrowseShown) {
        ShowCategory();
        FBrowseShown = true;
    }
}

// Reads the edits on the GUI thread and gives the worker copies, since widgets may not be touched
// from another thread. The shared pointer keeps the server alive for as long as the request runs.
// SetBusy(true) here is matched by SetBusy(false) in CouponChecked.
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
        // A failure is carried back as text, so no std::exception leaves the worker and the busy
        // state is ended by the normal path.
        try {
            text = FetchCouponReply(*server, coupon, first, last);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // Built on the worker but run on the GUI thread, which is why it may call CouponChecked.
        // It holds the results by value because the worker's locals are gone by then.
        return [this, text, error] {
            RunGuarded("ShopCouponChecked", [&] { CouponChecked(text, error); });
        };
    });
}

// Ends the check in one of three ways: an accepted coupon updates the cart and opens the browse
// page; an error clears the number and is shown; a reply that is absent or not accepted without an
// error clears the number and shows no box from here.
void TShopDlg::CouponChecked(const std::optional<std::string>& text, const std::string& error) {
    SetBusy(false);
    FCouponBusy->clear();
    std::string failure = error;
    bool accepted = false;
    if (failure.empty() && text) {
        try {
            accepted = ApplyCouponReply(*text, *FCatalog, *FCart,
                                        GetUserDataFile(dfData, ShopCartFileName));
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    if (accepted) {
        CartChanged();
        ToBrowse();
        return;
    }
    FCouponNumber->clear();
    // Called directly because clear() sends no textChanged when the edit is already empty.
    CouponNumberChange();
    // Reached from the check's reply: the box opens without a loop of its own.
    if (!failure.empty()) UserPrompter().OpenMessage(TPromptKind::pkError, failure);
}
}  // namespace orinthe
