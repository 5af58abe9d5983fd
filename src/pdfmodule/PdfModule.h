// The C entry points of the PDF module "orinthe-pdf.so", a shared module built beside the
// program that holds its use of libqpdf, so that qpdf is loaded only when a PDF is first changed.
// platform/PdfPages.cpp opens the module (platform/LazyLibraries.h) and is its only caller.
//
// No exception leaves an entry point: a failure is a return value and a text handed to the
// caller's sink. Texts are UTF-8.
//
// Thread-safety: the entry points keep no state; any thread may call them.
#pragma once

#include <cstddef>

namespace orinthe {

inline constexpr const char* kPdfModuleFile = "orinthe-pdf.so";

}  // namespace orinthe

extern "C" {

// Receives bytes from an entry point: a changed PDF, or an error text.
typedef void (*TOrinthePdfSink)(void* context, const char* data, size_t size);

// Where the header goes, in points (platform::TPdfHeaderPlace).
struct TOrinthePdfHeaderPlace {
    double Left;
    double Right;
    double Baseline;
    double FontSize;
};

// Stamps `left` and "Page p of P" at the top of each page of the PDF. 0 with the new PDF handed
// to `result`; otherwise nonzero, with the reason handed to `error`.
int orinthe_pdf_stamp_headers(const char* pdf, size_t pdfSize, const char* left, size_t leftSize,
                              const TOrinthePdfHeaderPlace* place, TOrinthePdfSink result,
                              TOrinthePdfSink error, void* context);

// The number of pages of the PDF; -1 with the reason handed to `error`.
int orinthe_pdf_count_pages(const char* pdf, size_t pdfSize, TOrinthePdfSink error, void* context);

}  // extern "C"
