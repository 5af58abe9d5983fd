#include "reading/Exports/ExportContainers.h"

#include <QApplication>
#include <QPrinter>
#include <QTimer>

#include <memory>

#include "foundation/Logs/AppLogs.h"
#include "reading/Exports/Core/ExportsImpl.h"
#include "reading/Pages/IEParsers.h"
#include "ui/BrowserPrinting.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

const QString kPrintTitle = QStringLiteral("Orinthe");

// One print run: the page and the printer live until the run ends, then go in a posted call
// (never inside the page's own callback). Whoever waits is told once the page is gone, so a
// program that quits on the news never outlives its browser profile with a page still open.
struct TPrintRun {
    std::unique_ptr<TIEParser> Parser;
    std::unique_ptr<QPrinter> Printer;
    std::function<void(bool)> OnPrinted;

    static void Finish(const std::shared_ptr<TPrintRun>& run, bool ok, const char* what) {
        if (!ok) AddAppLogFmt(0, "Export: %s failed", what);
        QTimer::singleShot(0, qApp, [run, ok] {
            run->Parser.reset();
            run->Printer.reset();
            if (std::function<void(bool)> told = std::move(run->OnPrinted)) told(ok);
        });
    }
};

}  // namespace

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
    try {
        auto run = std::make_shared<TPrintRun>();
        run->Parser = std::make_unique<TIEParser>();
        run->OnPrinted = OnPrinted;
        // A preview makes its own printer.
        if (!FPreview)
            run->Printer =
                MakePrinter ? MakePrinter() : std::make_unique<QPrinter>(QPrinter::HighResolution);
        run->Parser->LoadHTML(html, [run](bool ok) {
            if (!ok) {
                TPrintRun::Finish(run, false, "loading the page");
            } else if (!run->Printer) {
                run->Parser->View().ShowPrintPreview(kPrintTitle, [run](bool taken) {
                    TPrintRun::Finish(run, taken, "the preview");
                });
            } else {
                run->Printer->setDocName(kPrintTitle);
                TBrowserPrinting::SetPageMargins(*run->Printer);
                run->Parser->Print(run->Printer.get(), [run](bool printed) {
                    TPrintRun::Finish(run, printed, "printing");
                });
            }
        });
    } catch (const std::exception& e) {
        AddAppLog(std::string("Export: printing failed: ") + e.what());
        if (OnPrinted) OnPrinted(false);
    }
}

void InitExports() {
    RegisterExportContainerFactory([] { return std::make_shared<TExportContainer>(); });
}

}  // namespace orinthe
