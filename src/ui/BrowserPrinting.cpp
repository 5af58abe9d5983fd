/*
 * Prints the view's page by having the engine make a PDF of it, then writes those bytes to a file,
 * paints them on a printer or shows them in a preview dialog. Both entry points start with
 * MakePdf, which answers later through a callback; PaintPdf then draws the pages as images where a
 * paint device is the target. FBusy lets one job at a time through and falls when the PDF arrives.
 * Callbacks hold this object through QPointer because the view may go while they wait.
 */
#include "ui/BrowserPrinting.h"

#include <QApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryFile>

#include <algorithm>
#include <memory>

#include "foundation/Logs/AppLogs.h"
#include "platform/Files.h"
#include "platform/PdfPages.h"
#include "ui/BrowserView.h"
#include "ui/PageRests.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

// Pages drawn for a printer go at most this fine; the preview draws at its own.
constexpr int kMostDotsPerInch = 600;
constexpr int kPreviewDotsPerInch = 150;

}  // namespace

TBrowserPrinting::TBrowserPrinting(TBrowserView* view) : QObject(view), FView(view) {}

void TBrowserPrinting::SetPageMargins(QPrinter& printer) {
    printer.setPageMargins(QMarginsF(0.75, 0.75, 0.75, 1.5), QPageLayout::Inch);
}

// Hands done the PDF bytes, or an empty string when the view is gone, not ready or the engine
// gives nothing. Layout and title are copied first, so the waiting callbacks never touch the
// printer.
void TBrowserPrinting::MakePdf(const QPrinter& printer, std::function<void(std::string)> done) {
    const QPageLayout layout = printer.pageLayout();
    const std::string title = printer.docName().toStdString();
    QPointer<TBrowserPrinting> self(this);
    FView->WhenReady([self, layout, title, done = std::move(done)](bool ok) {
        TBrowserPrinting* printing = self.data();
        if (!printing || !ok) return done({});
        // A page at rest prints nothing until it wakes.
        QPointer<TPageRest> rest(&printing->FView->PageRest());
        rest->CallMade();
        printing->FView->page()->printToPdf(
            [layout, title, done, rest](const QByteArray& bytes) {
                // Comes before the check for empty bytes, so a failed print also balances
                // CallMade.
                if (rest) rest->CallAnswered();
                if (bytes.isEmpty()) return done({});
                const QMarginsF margins = layout.margins(QPageLayout::Point);
                platform::TPdfHeaderPlace place;
                place.Left = margins.left();
                place.Right = margins.right();
                // A top margin of 0.75 inch is 54 points and gives 29.7; margins under about 22
                // points get 12.
                place.Baseline = std::max(margins.top() * 0.55, 12.0);
                std::string pdf = bytes.toStdString();
                try {
                    // If stamping throws, the assignment does not happen and pdf keeps the
                    // engine's bytes.
                    pdf = platform::StampPdfHeaders(pdf, title, place);
                } catch (const platform::EPdfError& e) {
                    // The page prints without its header rather than not at all.
                    AddAppLog(std::string("Printing: no page header: ") + e.what());
                }
                done(std::move(pdf));
            },
            layout);
    });
}

// False does not mean that nothing came out: pages before the failing one may already be painted.
bool TBrowserPrinting::PaintPdf(const std::string& pdf, QPrinter& printer) {
    QTemporaryFile file;
    if (!file.open() ||
        file.write(pdf.data(), static_cast<qint64>(pdf.size())) != static_cast<qint64>(pdf.size()))
        return false;
    // The document opens the file by name, so buffered bytes must be written out first.
    file.flush();
    QPdfDocument document;
    if (document.load(file.fileName()) != QPdfDocument::Error::None || document.pageCount() == 0)
        return false;
    // The PDF pages include their margins, so they are drawn from the paper's corner; otherwise
    // the printer's margins would shift them again.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const double printerDpi = printer.resolution();
    // At 1200 dpi a 612 x 792 point page is rendered at 5100 x 6600 pixels and stretched to 10200
    // x 13200; at 150 dpi both sizes are 1275 x 1650.
    const double drawDpi = std::min<double>(printerDpi, kMostDotsPerInch);
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0 && !printer.newPage()) return false;
        const QSizeF points = document.pagePointSize(page);
        const QSize pixels((points * drawDpi / 72).toSize());
        const QImage image = document.render(page, pixels);
        if (image.isNull()) return false;
        painter.drawImage(QRectF(QPointF(0, 0), points * printerDpi / 72), image);
    }
    return painter.end();
}

// The printer must live until done is called, even if this object goes first. A call during
// another job gets false at once.
void TBrowserPrinting::PrintTo(QPrinter* printer, std::function<void(bool)> done) {
    if (!done) done = [](bool) {};
    if (FBusy) return done(false);
    FBusy = true;
    QPointer<TBrowserPrinting> self(this);
    MakePdf(*printer, [self, printer, done](std::string pdf) {
        // Cleared before done runs, so done may start the next job.
        if (TBrowserPrinting* printing = self.data()) printing->FBusy = false;
        if (pdf.empty()) return done(false);
        bool ok = false;
        const QString file = printer->outputFileName();
        // A PDF file takes the bytes as they are, which keeps text as text; painting would turn
        // each page into an image.
        if (printer->outputFormat() == QPrinter::PdfFormat && !file.isEmpty()) {
            try {
                platform::WriteFileAtomic(file.toStdString(), pdf);
                ok = true;
            } catch (const std::exception& e) {
                AddAppLog(std::string("Printing: ") + e.what());
            }
        } else {
            ok = PaintPdf(pdf, *printer);
        }
        done(ok);
    });
}

// taken(true) means that the PDF was made and the dialog is queued, not that anything was printed.
void TBrowserPrinting::ShowPrintPreview(const QString& title, std::function<void(bool)> taken,
                                        QWidget* owner) {
    if (!taken) taken = [](bool) {};
    if (FBusy) return taken(false);
    FBusy = true;
    auto printer = std::make_shared<QPrinter>(QPrinter::ScreenResolution);
    printer->setResolution(kPreviewDotsPerInch);
    printer->setDocName(title);
    SetPageMargins(*printer);
    QPointer<TBrowserPrinting> self(this);
    QPointer<QWidget> dialogOwner(owner);
    MakePdf(*printer, [self, printer, title, taken, dialogOwner](std::string pdf) {
        TBrowserPrinting* printing = self.data();
        if (printing) printing->FBusy = false;
        if (!printing || pdf.empty()) return taken(false);
        // The dialog opens from the event loop, never inside the engine's callback.
        // A view never shown on screen (an off-screen page) owns no dialog: it may go first.
        QWidget* view = printing->FView;
        // The parent may be destroyed before the posted call runs; the pointer is then null and
        // the dialog opens without one.
        QPointer<QWidget> parent(dialogOwner                                  ? dialogOwner.data()
                                 : view->testAttribute(Qt::WA_DontShowOnScreen) ? nullptr
                                                                               : view);
        PostCall(qApp, "PrintPreview", [parent, printer, title, pdf = std::move(pdf)] {
            auto* dialog = new QPrintPreviewDialog(printer.get(), parent);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setWindowTitle(title);
            // The printer goes with the dialog.
            QObject::connect(dialog, &QObject::destroyed, [printer] {});
            // Each repaint draws the same finished PDF, so settings changed in the dialog do not
            // lay the page out again.
            QObject::connect(dialog, &QPrintPreviewDialog::paintRequested,
                             [pdf](QPrinter* target) { PaintPdf(pdf, *target); });
            dialog->open();
        });
        taken(true);
    });
}

}  // namespace orinthe
