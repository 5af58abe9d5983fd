/*
 * Builds an HTML and a text document over one source, then copies both to the clipboard or prints
 * the HTML one from a page loaded off screen. Printing goes through a shared run record: Print
 * chooses the printer, Start loads the page and then previews or prints it, and Finish tears the
 * run down and reports the result. The callbacks hold the record, not the container, so the
 * container may go before the print ends. Build has to come first, since Print returns at once on
 * empty HTML.
 */
#include "reading/Exports/ExportContainers.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

#include "foundation/Logs/AppLogs.h"
#include "reading/Exports/Core/ExportsImpl.h"
#include "reading/Pages/IEParsers.h"
#include "ui/BrowserPrinting.h"
#include "ui/BrowserView.h"
#include "ui/MessageBoxes.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

const QString kPrintTitle = QStringLiteral("Orinthe");

// One print run: the page and the printer live until the run ends, then go in a posted call
// (never inside the page's own callback). Whoever waits is told once the page is gone, so a
// program that quits on the news never outlives its browser profile with a page still open.
struct TPrintRun {
    std::unique_ptr<TIEParser> Parser;
    // Null stands for a preview: Start chooses between previewing and printing by this pointer.
    std::unique_ptr<QPrinter> Printer;
    std::function<void(bool)> OnPrinted;
    // A QPointer, because the window may close while the page loads; the failure box then simply
    // has no owner.
    QPointer<QWidget> Owner;

    static void Finish(const std::shared_ptr<TPrintRun>& run, bool ok, const char* what) {
        if (!ok) AddAppLogFmt(0, "Export: %s failed", what);
        PostCall(qApp, "ExportFinished", [run, ok, what] {
            // The page goes before the printer, since Print was handed a raw pointer to it.
            run->Parser.reset();
            run->Printer.reset();
            if (!ok) ShowFailure(run->Owner, what);
            if (std::function<void(bool)> told = std::move(run->OnPrinted)) told(ok);
        });
    }

    static void ShowFailure(QWidget* owner, const std::string& what) {
        NewMessageBox(QMessageBox::Warning, QApplication::applicationName(),
                      "The list could not be printed: " + what + " failed.", QMessageBox::Ok, owner)
            ->open();
    }

    static void Start(const std::shared_ptr<TPrintRun>& run, const std::string& html) {
        run->Parser = std::make_unique<TIEParser>();
        // While the load is pending, the callback holds the run and the run owns the page. Finish
        // breaks this circle by resetting Parser, so every outcome has to end there.
        run->Parser->LoadHTML(html, [run](bool ok) {
            if (!ok) {
                Finish(run, false, "loading the page");
            } else if (!run->Printer) {
                run->Parser->View().ShowPrintPreview(
                    kPrintTitle, [run](bool taken) { Finish(run, taken, "the preview"); },
                    run->Owner);
            } else {
                run->Printer->setDocName(kPrintTitle);
                TBrowserPrinting::SetPageMargins(*run->Printer);
                run->Parser->Print(run->Printer.get(),
                                   [run](bool printed) { Finish(run, printed, "printing"); });
            }
        });
    }
};

}  // namespace

// Content looks a document up by its format, so the order here decides only which one is built
// first.
TExportContainer::TExportContainer(const std::string& TemplateFolder) {
    FDocuments.push_back(std::make_shared<THTMLExport>(TemplateFolder));
    FDocuments.push_back(std::make_shared<TTextExport>(TemplateFolder));
}

void TExportContainer::Build(IDataExporter& Exporter) {
    for (const IExportDocumentPtr& document : FDocuments) document->Build(Exporter);
}

std::string TExportContainer::Content(TExportClipboardFormat Format) const {
    for (const IExportDocumentPtr& document : FDocuments)
        if (document->GetClipboardFormat() == Format) return document->GetContent();
    return {};
}

void TExportContainer::CopyToClipboard() {
    TBrowserView::CopyHtmlToClipboard(Content(TExportClipboardFormat::cfHTML),
                                      Content(TExportClipboardFormat::cfText));
}

void TExportContainer::Print() {
    const std::string html = Content(TExportClipboardFormat::cfHTML);
    if (html.empty()) return;
    // Catches only what is thrown before Print returns; later failures of the page or the printer
    // reach Finish as a false result.
    try {
        auto run = std::make_shared<TPrintRun>();
        run->OnPrinted = OnPrinted;
        run->Owner = QApplication::activeWindow();
        // A preview makes its own printer; a print goes unasked to the default printer, and
        // without one the user chooses.
        if (FPreview) return TPrintRun::Start(run, html);
        // A MakePrinter that is set wins even on a system without a default printer, and the
        // dialog is then skipped.
        if (MakePrinter || !QPrinterInfo::defaultPrinter().isNull()) {
            run->Printer =
                MakePrinter ? MakePrinter() : std::make_unique<QPrinter>(QPrinter::HighResolution);
            return TPrintRun::Start(run, html);
        }
        run->Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        auto* dialog = new QPrintDialog(run->Printer.get(), run->Owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Cancelling is reported as false but neither logged nor shown as a failure. The page does
        // not exist yet at that point, so Finish has nothing to tear down.
        QObject::connect(dialog, &QDialog::finished, qApp, [run, html](int result) {
            if (result == QDialog::Accepted) return TPrintRun::Start(run, html);
            if (std::function<void(bool)> told = std::move(run->OnPrinted)) told(false);
        });
        dialog->open();
    } catch (const std::exception& e) {
        AddAppLog(std::string("Export: printing failed: ") + e.what());
        TPrintRun::ShowFailure(QApplication::activeWindow(), e.what());
        if (OnPrinted) OnPrinted(false);
    }
}

TExportContainerFactory ExportContainerFactory() {
    return [] { return std::make_shared<TExportContainer>(); };
}

}  // namespace orinthe
