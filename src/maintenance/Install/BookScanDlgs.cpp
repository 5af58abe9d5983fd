/*
 * Runs a disc scan on the host's background worker and shows its progress in a dialog. The dialog
 * and the worker share one TWork object through a shared pointer, so the scan's data lives until
 * both have let go of it. What the scan reports passes through TView, which queues it for the
 * window. The order is fixed: the first show event posts Start, Start hands the work to the host,
 * and the end of the work posts Ended, which takes over the results and turns the Cancel button
 * into OK.
 */
#include "maintenance/Install/BookScanDlgs.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextOption>
#include <QVBoxLayout>

#include "foundation/Logs/AppLogs.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "ui/PostedCalls.h"

namespace orinthe {

// Hands what the worker's scan shows to the window, queued; dropped once the window is gone.
class TBookScanDlg::TView : public ILibraryDiscScanView {
  public:
    // The application object receives the queued calls because the dialog may be deleted while the
    // worker still reports.
    explicit TView(TBookScanDlg* dialog)
        : FDialog(dialog), FReceiver(QCoreApplication::instance()) {}
    void SetStatus(const std::string& text) override {
        Queue([text](TBookScanDlg& d) { d.FStatusLabel->setText(QString::fromStdString(text)); });
    }
    void AddLogLine(const std::string& line) override {
        Queue(
            [line](TBookScanDlg& d) { d.FLogMemo->appendPlainText(QString::fromStdString(line)); });
    }

  private:
    void Queue(std::function<void(TBookScanDlg&)> call) {
        // The guarded pointer travels inside the call, so the test for a closed window is made
        // when the call is delivered, not when it is queued.
        QPointer<TBookScanDlg> dialog = FDialog;
        PostCall(FReceiver, "BookScanView", [dialog, call = std::move(call)] {
            if (dialog) call(*dialog);
        });
    }
    QPointer<TBookScanDlg> FDialog;
    QObject* FReceiver;
};

struct TBookScanDlg::TWork {
    TWork(TBookScanDlg* dialog, const std::string& root, const TLibraryBookList& wanted,
          bool updateNewer, IInstallHost& host)
        : View(dialog), Wanted(wanted), Scan(root, Wanted, updateNewer, host, View) {}
    TView View;
    // The scan works on its own copy; found books leave the caller's list when it ends.
    TLibraryBookList Wanted;
    // Stays declared after View and Wanted: members are built in this order, and the constructor
    // of Scan is given both.
    TLibraryDiscScan Scan;
    int32_t Installed = 0;
};

TBookScanDlg::TBookScanDlg(const std::string& root, TLibraryBookList& wanted, bool updateNewer,
                           IInstallHost& host, QWidget* parent)
    : QDialog(parent), FHost(host), FWanted(wanted) {
    setProperty(kHelpContextProperty, kInstallHelpContext);
    setWindowTitle("Scanning for books...");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("One moment please ...", this));
    FStatusLabel = new QLabel(kDiscScanPreparingText, this);
    FStatusLabel->setMinimumWidth(420);
    layout->addWidget(FStatusLabel);
    layout->addWidget(new QLabel("Activity log:", this));
    FLogMemo = new QPlainTextEdit(this);
    FLogMemo->setReadOnly(true);
    // Long lines (a refused set's reason) wrap at the memo's width: nothing to scroll sideways.
    FLogMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    FLogMemo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    FLogMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(FLogMemo);
    FCancelButton = new QPushButton("Cancel", this);
    layout->addWidget(FCancelButton, 0, Qt::AlignHCenter);
    connect(FCancelButton, &QPushButton::clicked, this, [this] { CancelClicked(); });
    resize(520, 320);
    // The wanted list is copied here. Ended later assigns the copy back, so changes the caller
    // makes to its list while the scan runs are overwritten.
    FWork = std::make_shared<TWork>(this, root, wanted, updateNewer, host);
}

TBookScanDlg::~TBookScanDlg() {
    // The worker's closure still holds FWork, so the scan can wind down after the window is gone.
    if (!FEnded) FWork->Scan.Cancel();
}

void TBookScanDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can be shown more than once; the scan starts with the first show event alone.
    // Posting Start lets that event finish first.
    if (FStarted) return;
    FStarted = true;
    PostCall(this, "StartBookScan", [this] { Start(); });
}

void TBookScanDlg::Start() {
    QPointer<TBookScanDlg> self = this;
    // The worker's function holds the shared work and no pointer to the dialog. If Execute throws,
    // Installed keeps its 0, the reason goes to both logs, and the exception does not leave the
    // function.
    FHost.RunInBackground(
        [work = FWork] {
            try {
                work->Installed = work->Scan.Execute();
            } catch (const std::exception& e) {
                AddAppLog(std::string("The disc scan ended: ") + e.what());
                work->View.AddLogLine(e.what());
            }
        },
        [self] {
            // After what the scan showed, which is queued too.
            PostCall(self, "BookScanEnded", [self] {
                if (self) self->Ended();
            });
        });
}

// The only place where the worker's results reach the window and the caller's list. The button is
// enabled again because CancelClicked may have disabled it; its next click then takes the
// accepting branch there.
void TBookScanDlg::Ended() {
    FEnded = true;
    FInstalled = FWork->Installed;
    FWanted = FWork->Wanted;
    FCancelButton->setText("OK");
    FCancelButton->setEnabled(true);
    FCancelButton->setDefault(true);
}

void TBookScanDlg::CancelClicked() {
    if (FEnded) {
        accept();
        return;
    }
    // This only asks the scan to stop. The button stays disabled until Ended runs.
    FWork->Scan.Cancel();
    FCancelButton->setEnabled(false);
}

void TBookScanDlg::reject() {
    // Escape and the close box cancel a running scan; the window stays until it ended.
    if (!FEnded) {
        // A window that was never shown has no scan to wait for and closes at once.
        if (FStarted) CancelClicked();
        if (FStarted) return;
    }
    QDialog::reject();
}

// Returns at once, with the scan still to come. The dialog deletes itself when it closes, so a
// caller that keeps the pointer needs a guarded one, as the book installer has.
TBookScanDlg* ScanLibraryDisc(const std::string& root, TLibraryBookList& wanted, bool updateNewer,
                              IInstallHost& host, QWidget* parent,
                              std::function<void(int32_t installed)> done) {
    auto* dialog = new TBookScanDlg(root, wanted, updateNewer, host, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
        if (done) done(result == QDialog::Accepted ? dialog->InstalledCount() : 0);
    });
    dialog->open();
    return dialog;
}

}  // namespace orinthe
