// The export container of the program: an HTML document and a text document built over the same
// source, copied to the clipboard together (text/html and text/plain in one QMimeData), or the
// HTML one printed (or previewed) through an off-screen page. The reading layer registers its
// factory.
//
// Printing is asynchronous: the page loads first, and the container keeps what it needs alive
// until the print is done. A print goes to the default printer unasked; without one the print
// dialog opens (by open()). A print failure is logged and shown in a box with its reason.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reading/Exports/Core/ExportsIntf.h"

class QPrinter;

namespace orinthe {

class TExportContainer : public IExportContainer, public IExportPrinter, public IExportClipboard {
  public:
    // TemplateFolder as for the documents (empty: the Data folder).
    explicit TExportContainer(const std::string& TemplateFolder = {});

    void Build(IDataExporter& Exporter) override;
    void Print() override;
    void SetPreview(bool Value) override { FPreview = Value; }
    void CopyToClipboard() override;

    // The content of the first document of that format (empty when none).
    std::string Content(TExportClipboardFormat Format) const;

    // The printer of a print without preview (default: the system's default printer, else the
    // one the user chooses), and who learns how the print went.
    std::function<std::unique_ptr<QPrinter>()> MakePrinter;
    std::function<void(bool ok)> OnPrinted;

  private:
    std::vector<IExportDocumentPtr> FDocuments;
    bool FPreview = false;
};

// The factory of TExportContainer.
TExportContainerFactory ExportContainerFactory();

}  // namespace orinthe
