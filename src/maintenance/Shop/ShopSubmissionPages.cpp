/*
 * Builds the summary and error pages, sends the order and shows how it ended. StartSubmission
 * relies on FBilling and FTotals as CheckBillingPage left them, turns them into request fields and
 * passes these to a worker. The answer returns to OrderAnswered, which either finishes with an
 * empty cart or opens the error page. FOrderStateUnknown keeps a refusal apart from a failure
 * after which nobody can tell whether the order was placed.
 */
#include "maintenance/Shop/ShopSubmissionPages.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

#include "foundation/Settings/DataPaths.h"
#include "maintenance/Shop/Core/ShoppingCarts.h"
#include "maintenance/Shop/ShoppingDlgs.h"
#include "maintenance/WorkerRuns.h"
#include "shell/MainWindow/Core/CommandGuards.h"

namespace orinthe {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Overwrites each value before emptying it, because clear() alone only sets the length to zero and
// leaves the characters in the buffer. The reference in the loop matters: a copy would leave the
// originals as they are. The field names stay.
void Wipe(TFormFields& fields) {
    for (auto& [name, value] : fields) {
        std::fill(value.begin(), value.end(), '\0');
        value.clear();
    }
}

}  // namespace

// Creates the summary with placeholder amounts; CheckBillingPage writes the real ones each time
// the billing form is accepted, so this page has to exist before that check runs.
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

// Leaves the message and the note below it empty, since OrderAnswered picks both according to the
// kind of failure.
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

void TShopDlg::StartSubmission() {
    const std::string url = OrdersURL();
    CheckSecureOrdersURL(url);  // nothing leaves for an address that is not https
    // Stands before the flags and the busy state are set, so an exception from the write ends the
    // attempt with nothing sent and the card data still in the form.
    WriteUserInfo(UserInfoFromBilling(FBilling));
    // Has to be built before ClearCardData, which empties the card details in FBilling that the
    // fields are made from.
    TFormFields fields = OrderFields(FBilling, FTotals, *FCart);
    // The request holds the card now; the dialog lets it go.
    ClearCardData();
    const std::string responseFile = GetUserDataFile(dfData, OrderResponseFileName);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(responseFile).parent_path(), ignored);
    // All three flags are set afresh for each attempt, so a second try after a refusal does not
    // start with the first one's answer.
    FSubmitted = true;
    FResponseArrived = false;
    FOrderStateUnknown = false;
    SetBusy(true);
    TurnTo(TShopPage::spOrderSubmit);
    std::shared_ptr<IOrderServer> server = FServer;
    // The fields are moved in, so this function keeps no second copy of the card data. The lambda
    // is mutable because Wipe has to change the captured fields, which would otherwise be const.
    RunOnWorker(this, [this, server, url, fields = std::move(fields),
                       responseFile]() mutable -> std::function<void()> {
        TOrderResult result;
        bool unknown = false;
        std::string error;
        try {
            result = SubmitOrder(*server, url, fields, responseFile);
        } catch (const std::exception& e) {
            // An exception may come after the request has reached the server, so it is reported as
            // unknown and not as refused.
            unknown = true;
            error = e.what();
        }
        // Reached after an answer and after a caught exception alike, before the result goes back
        // to the GUI thread.
        Wipe(fields);
        return [this, result, unknown, error] {
            RunGuarded("ShopOrderAnswered", [&] { OrderAnswered(result, unknown, error); });
        };
    });
}

// Sorts the answer into placed, refused and unknown. Only a placed order empties the cart; the
// other two keep it and open the error page.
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
    // An unknown outcome shows the exception's text, a refusal the server's reason, and a refusal
    // with an empty reason a fixed sentence, so that a refusal does not leave the box blank.
    FErrorMemo->setPlainText(
        Q(unknown ? error : result.Error.empty() ? ShopRefusedWithoutReasonText : result.Error));
    // Back is suggested only after a refusal. When the outcome is unknown, sending again could
    // place the order twice, so the user is told to call first.
    FErrorNote->setText(
        unknown ? Q("Press Close to end the ordering process, then call customer service at " +
                    ShopOrderPhone() + " to learn whether your order was placed.")
                : Q("Press the Back button to return to the order information page, or press "
                    "Close to cancel the ordering process."));
    TurnTo(TShopPage::spOnlineError);
}
}  // namespace orinthe
