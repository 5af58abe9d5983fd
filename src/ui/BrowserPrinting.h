// Printing of a browser view's page, on a printer or in the print preview dialog. The engine
// prints asynchronously and reports the end of each run; one run goes at a time. Owned by its
// view, as a child object; GUI thread only.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QPrinter;

namespace orinthe {

class TBrowserView;

class TBrowserPrinting : public QObject {
  public:
    explicit TBrowserPrinting(TBrowserView* view);

    // Prints on the printer once the page is ready; done tells whether it worked. A run asked
    // for while another one prints fails.
    void PrintTo(QPrinter* printer, std::function<void(bool)> done);
    // The print preview dialog, modal.
    void ShowPrintPreview(const QString& title);

  private:
    TBrowserView* FView;
    std::function<void(bool)> FPrintDone;
};

}  // namespace orinthe
