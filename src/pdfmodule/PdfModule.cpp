/*
 * Stamps a title and a page number onto the pages of a PDF held in memory, or counts its pages,
 * behind two C functions. Each entry point copies its input into strings and lets the code inside
 * throw freely; its catch block turns whatever was thrown into a text for the error sink and a
 * return code. Stamping parses the PDF, adds a font and two content streams to each page, and
 * writes the whole document to a new buffer. The document and its buffers are local to one call,
 * so calls share nothing.
 */
#include "pdfmodule/PdfModule.h"

// Only the smart pointers of the standard library.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

// C linkage keeps the names unmangled, so they can be looked up by name once the module is loaded;
// the visibility attribute exports them even from a build that hides symbols by default.
#define ORINTHE_PDF_ENTRY extern "C" __attribute__((visibility("default")))

namespace orinthe {
namespace {

// Serves both as the key in a page's font dictionary and as the operand of Tf, so the two must
// stay the same, slash included.
const char* const kFontName = "/OrinthePrintHeader";

// UTF-8 to WinAnsi bytes; what the encoding lacks becomes "?".
std::string ToWinAnsi(const std::string& text) {
    struct TExtra {
        uint32_t CodePoint;
        char Byte;
    };
    static const TExtra kExtras[] = {{0x2013, '\x96'}, {0x2014, '\x97'}, {0x2018, '\x91'},
                                     {0x2019, '\x92'}, {0x201C, '\x93'}, {0x201D, '\x94'},
                                     {0x2026, '\x85'}, {0x20AC, '\x80'}, {0x2022, '\x95'}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // A stray continuation byte (0x80 to 0xBF) gets length 0 and so counts as invalid.
        int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        uint32_t code = length == 1   ? lead
                        : length == 2 ? lead & 0x1F
                        : length == 3 ? lead & 0x0F
                                      : lead & 0x07;
        // The length is checked first, so the loop below never reads past the end of a sequence
        // cut off by the end of the text.
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            // For "é" (C3 A9) the lead leaves 3, and 3 << 6 | 0x29 gives 0xE9, which is also its
            // WinAnsi byte.
            code = (code << 6) | (next & 0x3F);
        }
        // After a bad sequence only one byte is skipped, so a valid character right behind it is
        // still read; each byte skipped this way yields one "?".
        i += valid ? length : 1;
        char byte = '?';
        if (valid && code >= 0x20 && code < 0x7F)
            byte = static_cast<char>(code);
        else if (valid && code >= 0xA0 && code <= 0xFF)
            byte = static_cast<char>(code);
        else if (valid)
            for (const TExtra& extra : kExtras)
                if (extra.CodePoint == code) byte = extra.Byte;
        out += byte;
    }
    return out;
}

// A PDF literal string.
std::string Literal(const std::string& bytes) {
    std::string out = "(";
    for (char c : bytes) {
        // An unescaped parenthesis or backslash would change where the string ends or what it
        // holds: a(b becomes (a\(b).
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out + ")";
}

// Helvetica's widths (per 1000) of what "Page p of P" holds; others as a digit.
double HelveticaWidth(const std::string& text, double size) {
    double units = 0;
    for (char c : text) {
        switch (c) {
            case 'P':
                units += 667;
                break;
            case ' ':
            case 'f':
                units += 278;
                break;
            default:
                units += 556;
                break;
        }
    }
    return units * size / 1000;
}

std::string Number(double value) {
    char text[32];
    // Fixed notation, because PDF numbers have no exponent form.
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string StampHeaders(const std::string& pdf, const std::string& left,
                         const TOrinthePdfHeaderPlace& place) {
    QPDF document;
    document.setSuppressWarnings(true);
    // The document reads from the caller's bytes rather than from a copy, so pdf must outlive it.
    document.processMemoryFile("print", pdf.data(), pdf.size());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(document).getAllPages();
    // One indirect font object serves all pages, so the file grows by a single font however many
    // pages it has. Helvetica is a standard font and needs no embedding.
    const QPDFObjectHandle font = document.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    const std::string count = std::to_string(pages.size());
    // Converted before any cutting: from here on one byte is one letter, so a cut cannot split a
    // character.
    std::string title = ToWinAnsi(left);
    for (size_t i = 0; i < pages.size(); ++i) {
        QPDFPageObjectHelper& page = pages[i];
        const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
        const std::string number = "Page " + std::to_string(i + 1) + " of " + count;
        // Right-aligns the number. "Page 1 of 3" is 5115 units, or 51.15 points at size 10; on a
        // page 595 wide with a right margin of 40 it starts at 503.85.
        const double right = box.urx - place.Right - HelveticaWidth(number, place.FontSize);
        const double y = box.ury - place.Baseline;
        // The title stops short of the page number, even in its widest letters.
        const double room = right - (box.llx + place.Left) - place.FontSize;
        // Counts each letter as wide as the font size. With the 503.85 above and a left margin of
        // 40, room is 453.85 and 45 letters fit; a longer title keeps 42 and gets "...". If three
        // or fewer fit, the title is dropped.
        const size_t fits = room > 0 ? static_cast<size_t>(room / place.FontSize) : 0;
        std::string shown = title;
        if (shown.size() > fits) shown = fits > 3 ? shown.substr(0, fits - 3) + "..." : "";

        // Passing true gives the page its own copy of resources that are shared or inherited, so
        // the changes below do not reach other pages through them.
        QPDFObjectHandle resources = page.getAttribute("/Resources", true);
        if (!resources.isDictionary()) {
            resources = QPDFObjectHandle::newDictionary();
            page.getObjectHandle().replaceKey("/Resources", resources);
        }
        QPDFObjectHandle fonts = resources.getKey("/Font");
        if (!fonts.isDictionary()) {
            fonts = QPDFObjectHandle::newDictionary();
            resources.replaceKey("/Font", fonts);
        }
        // Pages may still share one font dictionary; setting the same key to the same object again
        // changes nothing.
        fonts.replaceKey(kFontName, font);

        // The page's own drawing is closed in q/Q so its state cannot move the header.
        std::string header =
            "Q\nq 0 g BT " + std::string(kFontName) + " " + Number(place.FontSize) + " Tf ";
        if (!shown.empty())
            header += "1 0 0 1 " + Number(box.llx + place.Left) + " " + Number(y) + " Tm " +
                      Literal(shown) + " Tj ";
        // Tm replaces the text matrix instead of adding to it, so the number's place does not
        // depend on whether a title was drawn.
        header +=
            "1 0 0 1 " + Number(right) + " " + Number(y) + " Tm " + Literal(number) + " Tj ET Q\n";
        // Goes in front of the page's content, while the header goes behind it and opens with the
        // matching Q; adding only one of the two would leave the graphics state unbalanced.
        page.addPageContents(document.newStream("q\n"), true);
        page.addPageContents(document.newStream(header), false);
    }
    QPDFWriter writer(document);
    writer.setOutputMemory();
    // Derives the file's ID from its content instead of the time, so equal input gives equal
    // output. Must be set before write().
    writer.setDeterministicID(true);
    writer.write();
    // The buffer exists only after write() has finished.
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

int CountPages(const std::string& pdf) {
    QPDF document;
    document.setSuppressWarnings(true);
    document.processMemoryFile("pdf", pdf.data(), pdf.size());
    return static_cast<int>(QPDFPageDocumentHelper(document).getAllPages().size());
}

// The bytes belong to a string that dies soon after the call, so a sink must copy what it wants to
// keep.
void Hand(TOrinthePdfSink sink, void* context, const std::string& bytes) {
    sink(context, bytes.data(), bytes.size());
}

// Call only from inside a catch block: the bare throw raises the current exception again to learn
// its type, and with none active it would end the program.
void HandFailure(TOrinthePdfSink error, void* context) {
    try {
        throw;
    } catch (const std::exception& e) {
        Hand(error, context, std::string("PDF: ") + e.what());
    } catch (...) {
        Hand(error, context, "PDF: an unknown error");
    }
}

}  // namespace
}  // namespace orinthe

ORINTHE_PDF_ENTRY int orinthe_pdf_stamp_headers(const char* pdf, size_t pdfSize, const char* left,
                                                size_t leftSize,
                                                const TOrinthePdfHeaderPlace* place,
                                                TOrinthePdfSink result, TOrinthePdfSink error,
                                                void* context) {
    try {
        const std::string stamped =
            orinthe::StampHeaders(std::string(pdf, pdfSize), std::string(left, leftSize), *place);
        orinthe::Hand(result, context, stamped);
        return 0;
    } catch (...) {
        orinthe::HandFailure(error, context);
        return 1;
    }
}

ORINTHE_PDF_ENTRY int orinthe_pdf_count_pages(const char* pdf, size_t pdfSize,
                                              TOrinthePdfSink error, void* context) {
    try {
        return orinthe::CountPages(std::string(pdf, pdfSize));
    } catch (...) {
        orinthe::HandFailure(error, context);
        // No document has -1 pages, so the value cannot be mistaken for a count.
        return -1;
    }
}
