// The cart viewer: a read-only list of the cart's products ("Item Number", "Product Name",
// "Price") with the "Subtotal:" below at the right. The shop refreshes it after every change
// of the cart.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;
class QTreeWidget;

namespace orinthe {

class TShoppingCart;

class TShoppingCartViewer : public QWidget {
    Q_OBJECT
  public:
    explicit TShoppingCartViewer(QWidget* parent = nullptr);
    void SetCart(TShoppingCart* cart) {
        FCart = cart;
        Refresh();
    }
    void Refresh();
    // The product number of the selected row; 0 when none.
    int32_t SelectedProduct() const;

    QTreeWidget* List() const { return FList; }
    QLabel* SubTotalLabel() const { return FSubTotal; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FitNameColumn();

    TShoppingCart* FCart = nullptr;
    QTreeWidget* FList = nullptr;
    QLabel* FSubTotal = nullptr;
};

}  // namespace orinthe
