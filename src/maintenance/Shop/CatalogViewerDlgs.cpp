/*
 * Runs the product catalogue's filter with options set by hand and lists the outcome by category.
 * The constructor builds the widgets and ties the button to Display, which reads them, makes a
 * catalogue for that one call and copies names and prices into the tree. The tree holds plain
 * text, so nothing of the catalogue is needed once Display returns.
 */
#include "maintenance/Shop/CatalogViewerDlgs.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <charconv>

#include "engine/Library/LibraryManagers.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Shop/Core/LibraryInfoImpl.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/Core/CommandGuards.h"

namespace orinthe {

namespace {

// Takes the whole text as a number or throws. Since from_chars stops at the first character that
// does not fit, "12a" would pass as 12 without the check that the end was reached. "-5" is
// accepted, while "+5", an empty text and a value beyond int32_t raise.
int32_t BrandNumber(const std::string& text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw EInternalException("'" + text + "' is not a valid integer value");
    return value;
}

// Goes through year, month and day, so no time zone can shift the result: 1 March 2024 stays that
// day.
std::chrono::sys_days DayOf(const QDate& date) {
    return std::chrono::sys_days(std::chrono::year(date.year()) /
                                 std::chrono::month(static_cast<unsigned>(date.month())) /
                                 std::chrono::day(static_cast<unsigned>(date.day())));
}

}  // namespace

TCatalogViewerDlg::TCatalogViewerDlg(QWidget* parent) : QDialog(parent) {
    setProperty(kHelpContextProperty, kShopHelpContext);
    setWindowTitle(CatalogViewerTitle);
    auto* options = new QGroupBox("Options", this);
    auto* form = new QFormLayout(options);
    // Starts as a valid number, so Display gets past BrandNumber before anything is typed.
    FBrand = new QLineEdit("0", options);
    form->addRow("Active Brand:", FBrand);
    FSpecials = new QCheckBox("Specials Active", options);
    form->addRow(FSpecials);
    FOwned = new QCheckBox("Show Owned Products", options);
    form->addRow(FOwned);
    FDate = new QDateEdit(QDate::currentDate(), options);
    FDate->setCalendarPopup(true);
    form->addRow("Today's Date:", FDate);
    FDisplay = new QPushButton("Display", this);
    FTree = new QTreeWidget(this);
    FTree->setHeaderHidden(true);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* top = new QHBoxLayout;
    top->addWidget(options, 1);
    top->addWidget(FDisplay, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FTree, 1);
    layout->addWidget(buttons);
    // Close has the reject role in a button box, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Display throws on a bad brand, and exceptions must not escape from a Qt slot, hence the call
    // inside RunGuarded.
    connect(FDisplay, &QPushButton::clicked, this,
            [this] { RunGuarded("CatalogViewerDisplay", [this] { Display(); }); });
    resize(480, 520);
}

void TCatalogViewerDlg::Display() {
    // Cleared before the brand is parsed, so a bad brand leaves an empty tree and not the list of
    // the previous call.
    FTree->clear();
    const int32_t brand = BrandNumber(FBrand->text().trimmed().toStdString());
    TProductCatalog catalog(SharedFolderPath("Products"));
    // With no library open the catalogue is filtered without library info.
    if (TLibraryManager* manager = LibraryManager())
        catalog.SetLibraryInfo(std::make_shared<TLibraryInfo>(*manager));
    catalog.BrandIDs().Add(brand);
    catalog.SetOffersEnabled(FSpecials->isChecked());
    catalog.SetShowOwned(FOwned->isChecked());
    catalog.SetToday(DayOf(FDate->date()));
    // Brand, switches and date have to be set before this call, and the categories below are read
    // after it.
    catalog.Filter();
    for (int32_t i = 0; i < catalog.Categories().Count(); ++i) {
        const TProductCategory& category = catalog.Categories().GetCategory(i);
        // An item made with a parent belongs to it, so nothing is freed here; the next clear()
        // deletes the nodes with their children.
        auto* node = new QTreeWidgetItem(FTree, {QString::fromStdString(category.Name())});
        for (int32_t j = 0; j < category.Count(); ++j) {
            const IXMLProductType product = category.GetProduct(j);
            new QTreeWidgetItem(node, {QString::fromStdString(product.Name() + " (" +
                                                              product.Price() + ")")});
        }
    }
    FTree->expandAll();
}

TCatalogViewerDlg* ShowCatalogViewer(QWidget* parent) {
    auto* dialog = new TCatalogViewerDlg(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the caller gets a dialog still on screen. The pointer dangles
    // after closing unless it is kept in a QPointer.
    dialog->open();
    return dialog;
}

}  // namespace orinthe
