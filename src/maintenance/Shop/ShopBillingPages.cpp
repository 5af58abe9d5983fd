/*
 * Builds the order form, fills it from the saved customer details and turns its contents into a
 * checked TBillingInfo. MakeOnlineOrderPage creates the widgets and has to run before
 * SetupBillingFields, which fills the lists and edits. CheckBillingPage reads the form into a
 * local copy and replaces FBilling and FTotals only once the checks pass; from those two it fills
 * the summary page and turns to it. List positions carry meaning: country, state and card type are
 * stored as combo indexes, so the order in which the lists are filled matters.
 */
#include "maintenance/Shop/ShopBillingPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>

#include "foundation/GlobalUtils.h"
#include "foundation/Program/Brands.h"
#include "maintenance/Shop/Core/CountryLists.h"
#include "maintenance/Shop/Core/ShoppingCarts.h"
#include "maintenance/Shop/ShoppingDlgs.h"
#include "shell/MainWindow/Core/CommandGuards.h"

namespace orinthe {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// Overwrites the edit's text before it goes (a plain setText also drops the undo history).
void ClearSecretEdit(QLineEdit* edit) {
    if (!edit) return;
    edit->setText(QString(edit->text().size(), QChar('0')));
    edit->setText(QString());
}

// Falls back to the first brand when none is active, and gives null only when the list is absent
// or empty, so callers test for null. The pointer refers to an entry of BrandList and is not owned
// by the caller.
const TBrand* ActiveBrand() {
    if (!BrandList() || BrandList()->Count() == 0) return nullptr;
    const TBrand* active = BrandList()->ActiveBrand();
    return active ? active : &BrandList()->GetBrand(0);
}

}  // namespace

// Creates the widgets and leaves the combos empty for SetupBillingFields. Labels with a star mark
// required entries. The returned page has no parent yet, so the caller has to place it in a layout
// or stack that takes ownership.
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
    // Makes an edit owned by the billing group. The object name is how style sheets or findChild
    // can reach it, so it is best kept stable.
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
    // The order of the two addWidget calls fixes the indexes: 0 is the card form, 1 the no-charge
    // note. SetupBillingFields and CheckBillingPage select the card form by its number 0.
    FPaymentPages = new QStackedWidget(payment);
    FPaymentPages->setObjectName("PaymentPageControl");
    auto* card = new QWidget;
    card->setObjectName("PaymentPage");
    auto* cardForm = new QFormLayout(card);
    FCardType = new QComboBox(card);
    FCardType->setObjectName("CardType");
    FCardNumber = new QLineEdit(card);
    FCardNumber->setObjectName("CardNumber");
    // Leaves room for separators: 16 digits in groups of four with three spaces take 19
    // characters, within the 24 allowed.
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

    // Reacts to every change of the index, made by the user or by code, which is why
    // SetupBillingFields blocks the signal while it fills the list.
    connect(FCountry, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded("ShopCountry", [this] { CountryComboChange(); }); });
    connect(help, &QLabel::linkActivated, this, [this] {
        RunGuarded("ShopVerifyCodeHelp", [this] { ShowHtmlFile("ccverifycodes.html", "Help"); });
    });
    return page;
}

// Meant to run once after the pages are built: the month, year, card type and country entries are
// appended without clearing, so a second call would list them twice. The card number and verify
// code are not touched, as the saved details have none to offer.
void TShopDlg::SetupBillingFields() {
    for (const std::string& entry : ExpireMonthEntries()) FExpireMonth->addItem(Q(entry));
    // The year is stored as the item's data as well as its text, because ReadBilling takes the
    // number from the data and not from the position.
    for (int32_t year : ExpireYears(QDate::currentDate().year()))
        FExpireYear->addItem(QString::number(year), year);
    // Added in the order of CardTypes, so the combo index that ReadBilling returns is also the
    // index into that table.
    for (const TCardType& card : CardTypes) FCardType->addItem(card.Name);
    FPaymentPages->setCurrentIndex(0);
    const TBrand* brand = ActiveBrand();
    // Hidden without a brand or for any brand other than kPostalOptInBrand. Hiding does not change
    // the check state.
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
        // Adding the first item to an empty combo moves its index from -1 to 0 and would fire the
        // signal, and choosing the saved country could fire it again. With both silenced, the
        // states are built once, by the direct call below.
        const QSignalBlocker quiet(FCountry);
        for (const std::string& name : countries) FCountry->addItem(Q(name));
        FCountry->setCurrentIndex(saved.Country);
    }
    CountryComboChange();
    // Has to follow CountryComboChange, which rebuilds the list and selects entry 0. An index past
    // the end is ignored: a saved 12 in a list of 10 leaves entry 0 chosen.
    if (saved.State < FState->count()) FState->setCurrentIndex(saved.State);
    FPhoneEdit->setText(Q(saved.Phone));
    FEmail->setText(Q(saved.Email));
}

// Rebuilds the state list for the chosen country and renames its label to match. A country without
// subdivisions leaves the combo empty and disabled, a case ReadBilling allows for. The earlier
// state choice is lost, so a saved state has to be applied after this call.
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

// Copies the form as it stands, without judging it; CheckBillingPage does that. The result holds
// the card number and verify code in plain text, so whoever calls this has to clear them when
// done.
TBillingInfo TShopDlg::ReadBilling() const {
    TBillingInfo info;
    info.FirstName = S(FFirstName->text());
    info.LastName = S(FLastName->text());
    info.Address1 = S(FAddress1->text());
    info.Address2 = S(FAddress2->text());
    info.City = S(FCity->text());
    info.Zip = S(FZip->text());
    info.Country = FCountry->currentIndex();
    // An empty combo reports -1. For a country without states that becomes 0, so the field does
    // not carry a negative index.
    info.State = FState->count() > 0 ? FState->currentIndex() : 0;
    info.Phone = S(FPhoneEdit->text());
    info.Email = S(FEmail->text());
    info.OptIn = FOptIn->isChecked();
    info.PostalOptIn = FPostalOptIn->isChecked();
    info.CardType = FCardType->currentIndex();
    info.CardNumber = S(FCardNumber->text());
    // Months count from 1 and combo positions from 0: the first entry gives 1, the twelfth gives
    // 12.
    info.ExpireMonth = FExpireMonth->currentIndex() + 1;
    info.ExpireYear = FExpireYear->currentData().toInt();
    info.VerifyCode = S(FVerifyCode->text());
    // The coupon number comes from the panel on the introduction page, so that page must have been
    // built as well.
    info.Coupon = S(FCouponNumber->text().trimmed());
    return info;
}

// Maps the field named by a failed check to its widget. The switch has no default, so compilers
// that warn about unhandled enumerators can point out a new field. A value without a case leaves
// the pointer null and the focus where it was.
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
    // These two get their text selected so that typing replaces the rejected entry. The cast is
    // unchecked and holds because both are QLineEdit; a field of another widget type must not be
    // added to this condition.
    if (field == TBillingField::bfEmail || field == TBillingField::bfCardNumber)
        static_cast<QLineEdit*>(widget)->selectAll();
}

// Moves from the form to the summary page if the entries pass. A failed check focuses the field
// concerned and lets the exception go on to the caller, with FBilling, FTotals and the summary
// still as they were before the call.
void TShopDlg::CheckBillingPage() {
    TBillingInfo info = ReadBilling();
    const QDate today = QDate::currentDate();
    // What the card is charged: a free cart that is shipped still costs its shipping.
    const TCurrency charge = ComputeOrderTotals(*FCart, info).Total;
    // Brings the card form to the front before the checks run, so that a card field they complain
    // about is visible when FocusField reaches it.
    if (charge > TCurrency()) FPaymentPages->setCurrentIndex(0);
    try {
        // The date is passed in as a day count built from QDate's parts, for example 2030, 4 and 9
        // for 9 April 2030, so the expiry is judged against the local calendar day read above.
        CheckBillingInfo(info, charge,
                         std::chrono::sys_days(std::chrono::year(today.year()) /
                                               static_cast<unsigned>(today.month()) /
                                               static_cast<unsigned>(today.day())));
    } catch (const EOrderFormError& e) {
        // The local copy is about to be dropped by the rethrow, so its card data is cleared first.
        // The edits keep their text for the user to correct.
        info.ClearCardData();
        FocusField(e.Field());
        throw;
    }
    if (charge <= TCurrency()) info.ClearCardData();  // a free order takes no card
    // Clears the card data of an earlier pass explicitly, since the move assignment below makes no
    // promise to overwrite the old strings.
    FBilling.ClearCardData();
    FBilling = std::move(info);
    // Computed again from the accepted billing data, as StartSubmission sends FTotals together
    // with FBilling. The labels below take their amounts from the same object, so what the user
    // confirms is what is sent.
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

// Covers the places where the dialog keeps card details: the accepted billing data and the two
// edits. StartSubmission must therefore build its request before calling this. The card type and
// expiry choices stay selected in their combos.
void TShopDlg::ClearCardData() {
    FBilling.ClearCardData();
    ClearSecretEdit(FCardNumber);
    ClearSecretEdit(FVerifyCode);
}
}  // namespace orinthe
