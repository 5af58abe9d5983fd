/*
 * Rebuilds the whole list from the cart on each refresh instead of tracking single changes, so the
 * rows, their product numbers and the subtotal show the same state of the cart. The cart is
 * borrowed through a raw pointer and read only during a refresh, so whoever changes it has to
 * refresh the viewer afterwards. The name column takes the width that the two fixed columns leave,
 * and is fitted again after a refresh and when the viewport changes size.
 */
#include "maintenance/Shop/ShoppingCartViewers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/GlobalUtils.h"
#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenance/Shop/Core/ShoppingCarts.h"

namespace orinthe {

namespace {

constexpr int kNumberWidth = 90;
constexpr int kPriceWidth = 60;

}  // namespace

TShoppingCartViewer::TShoppingCartViewer(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FList = new QTreeWidget(this);
    FList->setObjectName("ListView");
    FList->setColumnCount(3);
    FList->setHeaderLabels({"Item Number", "Product Name", "Price"});
    FList->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    FList->setRootIsDecorated(false);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->header()->setSectionsClickable(false);
    FList->header()->setSectionsMovable(false);
    FList->header()->setStretchLastSection(false);
    FList->header()->setSectionResizeMode(QHeaderView::Fixed);
    FList->setColumnWidth(0, kNumberWidth);
    FList->setColumnWidth(2, kPriceWidth);
    // The filter sits on the viewport, not on the tree, because the viewport's width is what the
    // columns share.
    FList->viewport()->installEventFilter(this);
    layout->addWidget(FList, 1);
    auto* total = new QHBoxLayout;
    total->addStretch(1);
    total->addWidget(new QLabel("Subtotal:", this));
    FSubTotal = new QLabel("$0.00", this);
    FSubTotal->setObjectName("SubTotalLabel");
    FSubTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FSubTotal->setMinimumWidth(kPriceWidth);
    total->addWidget(FSubTotal);
    layout->addLayout(total);
}

// Without a cart the list stays empty and the subtotal shows a zero amount. Clearing drops the
// selection too, so read SelectedProduct() before refreshing.
void TShoppingCartViewer::Refresh() {
    FList->clear();
    FSubTotal->setText(
        QString::fromStdString(FormatPrice(true, FCart ? FCart->Subtotal() : TCurrency{})));
    if (FCart) {
        for (int32_t i = 0; i < FCart->Count(); ++i) {
            const IXMLProductType product = FCart->GetItem(i);
            auto* row = new QTreeWidgetItem(
                FList, {QString::number(product.Id()), QString::fromStdString(product.Name()),
                        QString::fromStdString(FormatPrice(true, GetEffectivePrice(product)))});
            row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            row->setData(0, Qt::UserRole, product.Id());
        }
    }
    FitNameColumn();
}

int32_t TShoppingCartViewer::SelectedProduct() const {
    // An item can be current without being selected, so both are checked.
    const QTreeWidgetItem* item = FList->currentItem();
    return item && item->isSelected() ? item->data(0, Qt::UserRole).toInt() : 0;
}

bool TShoppingCartViewer::eventFilter(QObject* watched, QEvent* event) {
    // The list's client area, once it has its size (also when it was hidden until now).
    if (watched == FList->viewport() && event->type() == QEvent::Resize) FitNameColumn();
    return QWidget::eventFilter(watched, event);
}

void TShoppingCartViewer::FitNameColumn() {
    // The client width less the other columns, a vertical scroll bar and 2.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With a viewport of 400 and a scroll bar of 16, the name gets 400 - 90 - 60 - 16 - 2 = 232.
    // The floor of 40 applies when the viewport is too narrow.
    FList->setColumnWidth(
        1, std::max(40, FList->viewport()->width() - kNumberWidth - kPriceWidth - bar - 2));
}

}  // namespace orinthe
