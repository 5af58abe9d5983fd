#include "ui/BrowserPrinting.h"

#include <QEventLoop>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "ui/BrowserView.h"

namespace orinthe {

TBrowserPrinting::TBrowserPrinting(TBrowserView* view) : QObject(view), FView(view) {
    connect(view, &QWebEngineView::printFinished, this, [this](bool ok) {
        if (auto done = std::move(FPrintDone)) done(ok);
    });
}

void TBrowserPrinting::PrintTo(QPrinter* printer, std::function<void(bool)> done) {
    FView->WhenReady([this, printer, done = std::move(done)](bool ok) {
        if (!ok || FPrintDone) {
            if (done) done(false);
            return;
        }
        FPrintDone = done ? done : [](bool) {};
        FView->print(printer);
    });
}

void TBrowserPrinting::ShowPrintPreview(const QString& title) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintPreviewDialog dialog(&printer, FView);
    dialog.setWindowTitle(title);
    // The preview paints synchronously while the engine prints asynchronously: the dialog waits
    // for each print run in a loop of its own.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
        QEventLoop loop;
        PrintTo(target, [&loop](bool) { loop.quit(); });
        if (FPrintDone) loop.exec();
    });
    dialog.exec();
}

}  // namespace orinthe
