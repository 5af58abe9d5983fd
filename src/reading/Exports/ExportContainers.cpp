#include "reading/Exports/ExportContainers.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPrinter>
#include <QTimer>

#include <memory>

#include "foundation/Logs/AppLogs.h"
#include "reading/Exports/Core/ExportsImpl.h"
#include "reading/IEParsers.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

// One print run: the page and the printer live until the run ends, then go in a posted call
// (never inside the page's own callback).
struct TPrintRun {
    std::unique_ptr<TIEParser> Parser;
    std::unique_ptr<QPrinter> Printer;
};

void Finish(const std::shared_ptr<TPrintRun>& run, bool ok, const char* what) {
    if (!ok) AddAppLogFmt(0, "Export: %s failed", what);
    QTimer::singleShot(0, qApp, [run] { run->Parser.reset(); });
}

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
    auto* data = new QMimeData;
    data->setHtml(QString::fromStdString(Content(TExportClipboardFormat::cfHTML)));
    data->setText(QString::fromStdString(Content(TExportClipboardFormat::cfText)));
    QApplication::clipboard()->setMimeData(data);
}

void TExportContainer::Print() {
    const std::string html = Content(TExportClipboardFormat::cfHTML);
    if (html.empty()) return;
    try {
        auto run = std::make_shared<TPrintRun>();
        run->Parser = std::make_unique<TIEParser>();
        const bool preview = FPreview;
        run->Parser->LoadHTML(html, [run, preview](bool ok) {
            if (!ok || !run->Parser) {
                Finish(run, false, "loading the page");
                return;
            }
            if (preview) {
                // The preview dialog runs after this callback has returned.
                QTimer::singleShot(0, qApp, [run] {
                    if (run->Parser) run->Parser->View().ShowPrintPreview(QStringLiteral("Orinthe"));
                    Finish(run, true, "the preview");
                });
                return;
            }
            run->Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            run->Printer->setDocName(QStringLiteral("Orinthe"));
            run->Parser->Print(run->Printer.get(), [run](bool printed) {
                Finish(run, printed, "printing");
            });
        });
    } catch (const std::exception& e) {
        AddAppLog(std::string("Export: printing failed: ") + e.what());
    }
}

void InitExports() {
    RegisterExportContainerFactory([] { return std::make_shared<TExportContainer>(); });
}

}  // namespace orinthe
