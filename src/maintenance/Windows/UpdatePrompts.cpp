/*
 * Lets an update running on a worker ask the user something and wait for the answer. WaitOnGui
 * queues the opening of a dialog on the GUI thread and blocks the worker until the dialog's
 * finished signal delivers a result. Busy text and connection errors are passed on to the
 * connection code, while progress calls just store a number.
 */
#include "maintenance/Windows/UpdatePrompts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <future>
#include <memory>

#include "foundation/Containers/GlobalTypes.h"
#include "maintenance/Downloads/GeneralConnections.h"
#include "ui/BrowserView.h"

namespace orinthe {

TWhatsNewDialog::TWhatsNewDialog(const std::string& pageFile, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(kWhatsNewCaption));
    auto* layout = new QVBoxLayout(this);
    auto* product = new QLabel(QString::fromUtf8(kWhatsNewProductText), this);
    product->setObjectName("ProductLabel");
    product->setWordWrap(true);
    layout->addWidget(product);
    FBrowser = new TBrowserView(this);
    FBrowser->setObjectName("Browser");
    FBrowser->setMinimumSize(480, 300);
    FBrowser->LoadFile(pageFile, TPageTrust::ptContent);
    layout->addWidget(FBrowser, 1);
    layout->addWidget(new QLabel(QString::fromUtf8(kWhatsNewQuestion), this));
    auto* buttons = new QDialogButtonBox(this);
    FYes = buttons->addButton(QString::fromUtf8(kWhatsNewYes), QDialogButtonBox::AcceptRole);
    FNo = buttons->addButton(QString::fromUtf8(kWhatsNewNo), QDialogButtonBox::RejectRole);
    FYes->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TQtUpdatePrompts::TQtUpdatePrompts(QWidget* owner) : FOwner(owner) {}

// The function given as open must see to it that done is called at some point; otherwise the
// worker waits forever. Calling this on the object's own thread would block the very loop that has
// to show the dialog, so that throws.
int TQtUpdatePrompts::WaitOnGui(const std::function<void(std::function<void(int)> done)>& open) {
    if (QThread::currentThread() == thread())
        throw EInternalException("UpdatePrompts: the update's prompts are called from its worker");
    // Shared because std::function needs a copyable callable and a promise can only be moved.
    auto answer = std::make_shared<std::promise<int>>();
    auto result = answer->get_future();
    QMetaObject::invokeMethod(this, [open, answer] {
        auto once = std::make_shared<bool>(false);
        open([answer, once](int value) {
            // Setting a promise twice throws, so only the first answer counts.
            if (*once) return;
            *once = true;
            answer->set_value(value);
        });
    }, Qt::QueuedConnection);
    return result.get();
}

void TQtUpdatePrompts::BeginBusy(const std::string& text) { ConnectionUI().BeginBusy(text); }

void TQtUpdatePrompts::EndBusy() { ConnectionUI().EndBusy(); }

bool TQtUpdatePrompts::ShowWhatsNew(const std::string& pageFile) {
    return WaitOnGui([this, pageFile](std::function<void(int)> done) {
               auto* dialog = new TWhatsNewDialog(pageFile, FOwner);
               dialog->setAttribute(Qt::WA_DeleteOnClose);
               // The finished signal also comes when the dialog is dismissed with Esc. The result
               // is then Rejected (0), not Accepted (1), and ShowWhatsNew returns false.
               connect(dialog, &QDialog::finished, dialog, [done](int result) { done(result); });
               dialog->open();
           }) == QDialog::Accepted;
}

void TQtUpdatePrompts::ShowMessage(const std::string& text) {
    // The result is ignored; the call only holds the worker until the box is closed.
    WaitOnGui([this, text](std::function<void(int)> done) {
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Orinthe"),
                                    QString::fromStdString(text), QMessageBox::Ok, FOwner);
        box->setAttribute(Qt::WA_DeleteOnClose);
        connect(box, &QMessageBox::finished, box, [done](int result) { done(result); });
        box->open();
    });
}

void TQtUpdatePrompts::ShowInternetError(const std::string& text) {
    // Without the namespace prefix this method would call itself.
    orinthe::ShowInternetError(text);
}

// Only the position is kept; the second argument is dropped.
void TQtUpdatePrompts::SetFileProgress(int64_t position, int64_t) { FFilePosition.store(position); }

void TQtUpdatePrompts::SetTotalProgress(int64_t position, int64_t) { FFilesDone.store(position); }

}  // namespace orinthe
