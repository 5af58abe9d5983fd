// The shop: a page wizard over the filtered catalogue and the cart. The introduction, the
// browse page (categories, the product list, the product page and the cart) and the order by
// phone; the rules of the pages and their links are ShopDialogRules'. Catalogue text reaches the
// pages escaped; links other than "or3" commands and anchors are refused, http and https shown
// as content, mailto handed to the desktop.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>
#include <QTreeWidget>

#include <memory>
#include <string>

#include "maintenance/Shop/ShopDialogRules.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace orinthe {

class TBrowserView;
class TProductCatalog;
class TShoppingCart;

inline constexpr const char* ShopCartFileName = "shopping.ini";
inline constexpr const char* ShopCaption = "Browse Orinthe Product Catalog";
// The order line's number.
inline constexpr const char* ShopDefaultOrderPhone = "1-800-555-0199";

// The cart's products with their prices and the subtotal below.
class TShoppingCartViewer : public QTreeWidget {
    Q_OBJECT
  public:
    explicit TShoppingCartViewer(QWidget* parent = nullptr);
    void SetCart(TShoppingCart* cart) { FCart = cart; Refresh(); }
    void Refresh();
    // The product number of the selected row; 0 when none.
    int32_t SelectedProduct() const;

  private:
    TShoppingCart* FCart = nullptr;
};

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
    // The last product page made (for tests).
    const std::string& DetailHtml() const { return FDetailHtml; }
    const std::string& ListHtml() const { return FListHtml; }

  private:
    QWidget* MakeIntroPage();
    QWidget* MakeBrowsePage();
    QWidget* MakeTextPage(const QString& text);
    QWidget* MakeMethodPage();
    QWidget* MakePhonePage();
    void TurnTo(TShopPage page);
    void UpdateStep();
    void ShowCategory();
    void ShowProduct(int32_t product);
    void CartChanged();
    TShopMoveState MoveState() const;
    void SetLinkHandler(TBrowserView* view);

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
    QLabel* FPhone = nullptr;
    QLabel* FShippingNotice = nullptr;
    QPushButton* FClose;
    QPushButton* FBack;
    QPushButton* FNext;
};

// "Add-on Books...": opens the shop (ShowAll with Ctrl) on the catalogue; a missing catalogue is
// asked for and fetched on a worker first. Product > 0: that product's page.
void ShowShop(QWidget* parent, bool showAll, int32_t product);

}  // namespace orinthe
