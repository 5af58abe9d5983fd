// Changes to finished PDF files over libqpdf: a header line stamped on every page (a text at the
// left, "Page p of P" at the right) as selectable text in a standard font, and the page count.
// The work is done in the PDF module (pdfmodule/PdfModule.h), loaded on first use; a module that
// cannot be loaded raises EPdfError.
//
// Texts are UTF-8; the header font covers Western European letters, others print as "?".
//
// Thread-safety: the functions keep no state.
#pragma once

#include <stdexcept>
#include <string>

namespace orinthe::platform {

// A PDF that could not be read or written.
class EPdfError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where the header goes, in points: the page's left and right margins and the distance of the
// header's baseline from the top edge.
struct TPdfHeaderPlace {
    double Left = 54;
    double Right = 54;
    double Baseline = 32;
    double FontSize = 9;
};

// The PDF with Left and "Page p of P" at the top of each page; raises EPdfError.
std::string StampPdfHeaders(const std::string& pdf, const std::string& left,
                            const TPdfHeaderPlace& place = {});

// The number of pages; raises EPdfError.
int CountPdfPages(const std::string& pdf);

}  // namespace orinthe::platform
