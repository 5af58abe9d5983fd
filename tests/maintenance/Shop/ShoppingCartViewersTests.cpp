/*
 * Checks the list that shows a shopping cart: its columns and their widths, the formatted prices,
 * the subtotal and the selected product. A small catalogue is written, filtered and given to a
 * cart, and the viewer reads that cart when it is set and again on Refresh.
 */
#include "maintenance/Shop/ShoppingCartViewers.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "maintenance/Shop/Core/ProductCatalogs.h"
#include "maintenance/Shop/Core/ShoppingCarts.h"
#include "maintenancecore/Shop/CatalogFixture.h"

namespace orinthe {
namespace {

TEST(ShoppingCartViewer, ListsItemNumbersNamesAndPricesWithTheSubtotalBelow) {
    test::TTempDir dir;
    dir.Write("products.xml",
              test::CatalogXml(test::ProductXml({.id = 7, .name = "Notes", .price = "1234.5"}) +
                                   test::ProductXml({.id = 9, .name = "Maps", .price = "5"}),
                               ""));
    TProductCatalog catalog(dir.Folder());
    catalog.SetLibraryInfo(
        std::make_shared<test::TFakeLibraryInfo>(std::set<std::pair<int, int>>{}));
    // A fixed date keeps the filter's result the same on whatever day the test runs.
    catalog.SetToday(test::FixtureToday());
    catalog.Filter();
    TShoppingCart cart(catalog);
    // Filled while hidden, as on the shop's pages that show later.
    TShoppingCartViewer viewer;
    viewer.SetCart(&cart);
    viewer.resize(400, 200);
    viewer.show();
    // Lets the events of the show run, so that the widths read next are those of the finished
    // layout.
    QTest::qWait(0);
    EXPECT_GT(viewer.List()->columnWidth(1), 150) << "the name takes the rest once shown";
    EXPECT_EQ(viewer.SubTotalLabel()->text(), "$0.00");
    cart.AddProduct(7);
    cart.AddProduct(9);
    // The products were added straight to the cart, so the viewer is made to read it again.
    viewer.Refresh();

    QTreeWidget& list = *viewer.List();
    ASSERT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.headerItem()->text(0), "Item Number");
    EXPECT_EQ(list.headerItem()->text(1), "Product Name");
    EXPECT_EQ(list.headerItem()->text(2), "Price");
    EXPECT_EQ(list.columnWidth(0), 90);
    EXPECT_EQ(list.columnWidth(2), 60);
    EXPECT_GT(list.columnWidth(1), 150) << "the name takes the rest";
    // The outer columns take 90 and 60, and the three together must fit, so the list needs no
    // sideways scrolling.
    EXPECT_LE(list.columnWidth(0) + list.columnWidth(1) + list.columnWidth(2),
              list.viewport()->width());
    ASSERT_EQ(list.topLevelItemCount(), 2) << "no subtotal row in the list";
    const QStringList first{list.topLevelItem(0)->text(0), list.topLevelItem(0)->text(1),
                            list.topLevelItem(0)->text(2)};
    EXPECT_EQ(first, (QStringList{"7", "Notes", "$1,234.50"}));
    EXPECT_TRUE(list.topLevelItem(0)->textAlignment(2) & Qt::AlignRight);
    // 1,234.50 and 5.00 make 1,239.50.
    EXPECT_EQ(viewer.SubTotalLabel()->text(), "$1,239.50");
    // 0 means that no row is selected; otherwise the result is the product's number, here 9, and
    // not the row's index.
    EXPECT_EQ(viewer.SelectedProduct(), 0);
    list.setCurrentItem(list.topLevelItem(1));
    EXPECT_EQ(viewer.SelectedProduct(), 9);
    // The caption is looked for among all labels of the viewer, wherever the layout puts it.
    bool labelled = false;
    for (const QLabel* label : viewer.findChildren<QLabel*>())
        labelled = labelled || label->text() == "Subtotal:";
    EXPECT_TRUE(labelled);
}

}  // namespace
}  // namespace orinthe
