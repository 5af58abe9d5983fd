/*
 * Passes PDF bytes to the functions of the PDF module and turns their outcome into a return value
 * or an EPdfError. Each call makes its own TReplies and hands its address along with the sinks,
 * which append to it, so calls share only the resolved function table.
 */
#include "platform/PdfPages.h"

#include "pdfmodule/PdfModule.h"
#include "platform/LazyLibraries.h"

namespace orinthe::platform {

namespace {

// The module's entry points, resolved on first use.
#define ORINTHE_PDF_FUNCTIONS(X) X(orinthe_pdf_stamp_headers) X(orinthe_pdf_count_pages)

ORINTHE_LAZY_FUNCTIONS(TPdfEntries, ORINTHE_PDF_FUNCTIONS);

// EPdfError while the module cannot be loaded.
const TPdfEntries& Entries() {
    try {
        // A static whose constructor throws stays uninitialised, so a failed load is tried again
        // on the next call.
        static const TPdfEntries entries(PdfModule());
        return entries;
    } catch (const ELazyLibraryError& e) {
        throw EPdfError(std::string("PDF: ") + e.what());
    }
}

// What the module hands back, through its sinks.
struct TReplies {
    std::string Pdf;
    std::string Error;
};

void TakePdf(void* replies, const char* data, size_t size) {
    // Appending by size lets the output come in several pieces and keeps zero bytes within it.
    static_cast<TReplies*>(replies)->Pdf.append(data, size);
}

void TakeError(void* replies, const char* data, size_t size) {
    static_cast<TReplies*>(replies)->Error.append(data, size);
}

}  // namespace

std::string StampPdfHeaders(const std::string& pdf, const std::string& left,
                            const TPdfHeaderPlace& place) {
    const TOrinthePdfHeaderPlace where{place.Left, place.Right, place.Baseline, place.FontSize};
    TReplies replies;
    if (Entries().orinthe_pdf_stamp_headers(pdf.data(), pdf.size(), left.data(), left.size(),
                                            &where, TakePdf, TakeError, &replies) != 0)
        throw EPdfError(replies.Error);
    return std::move(replies.Pdf);
}

int CountPdfPages(const std::string& pdf) {
    TReplies replies;
    const int count =
        Entries().orinthe_pdf_count_pages(pdf.data(), pdf.size(), TakeError, &replies);
    // Only a negative count means failure; 0 is returned as a count.
    if (count < 0) throw EPdfError(replies.Error);
    return count;
}

}  // namespace orinthe::platform
