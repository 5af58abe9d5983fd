// Printing of a browser view's page. The engine makes the page's own PDF (its text stays text)
// with the margins of the printer's page layout, and a header line goes on each page: the
// document's name at the left, "Page p of P" at the right. A PDF printer gets that file; any
// other printer, and the print preview, get its pages drawn at their resolution. Everything runs
// asynchronously, one run at a time, without a loop of its own. Owned by its view, as a child
// object; GUI thread only.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QPrinter;

namespace orinthe {

class TBrowserView;

class TBrowserPrinting : public QObject {
  public:
    explicit TBrowserPrinting(TBrowserView* view);

    // The margins a book page prints with (inches: 0.75 left, right and top, 1.5 bottom).
    static void SetPageMargins(QPrinter& printer);

    // Prints on the printer once the page is ready; done tells whether it worked. A run asked
    // for while another one prints fails. The printer must outlive the run.
    void PrintTo(QPrinter* printer, std::function<void(bool)> done);
    // Opens the print preview dialog (modal to Owner's window, or the view's, by open()) once
    // the page's PDF is made; taken tells whether that worked, after which the page is no longer
    // needed (an off-screen page may go: the dialog has what it shows).
    void ShowPrintPreview(const QString& title, std::function<void(bool)> taken = {},
                          QWidget* owner = nullptr);

    // Draws the pages of a PDF on the printer, from the paper's corner; whether it worked.
    static bool PaintPdf(const std::string& pdf, QPrinter& printer);

  private:
    // The page's PDF with its headers (empty when the engine failed), for a page layout.
    void MakePdf(const QPrinter& printer, std::function<void(std::string)> done);

    TBrowserView* FView;
    bool FBusy = false;
};

}  // namespace orinthe
