#include "platform/PdfPages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe::test {

namespace {

// A small PDF of pages with one word each. Each page's content leaves a scaled matrix behind,
// as page content may.
std::string MakePdf(const std::vector<std::string>& words) {
    std::vector<std::string> objects;
    std::string kids;
    const int count = static_cast<int>(words.size());
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    for (int i = 0; i < count; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) +
                      " >>");
    for (int i = 0; i < count; ++i) {
        const int font = 3 + 2 * count;
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                          std::to_string(4 + 2 * i) + " 0 R /Resources << /Font << /F1 " +
                          std::to_string(font) + " 0 R >> >> >>");
        const std::string content =
            "2 0 0 2 0 0 cm BT /F1 12 Tf 40 300 Td (" + words[i] + ") Tj ET";
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                          content + "\nendstream");
    }
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// The text of page `page` as pdftotext reads it, with its layout; empty when it is missing.
std::string PageText(const std::string& pdf, int page) {
    TTempDir dir;
    const std::string file = dir.Folder() + "in.pdf";
    platform::WriteFileAtomic(file, pdf);
    const std::string command = "pdftotext -layout -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " '" + file + "' - 2>/dev/null";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

bool HavePdfToText() {
    return std::system("command -v pdftotext >/dev/null 2>&1") == 0;
}

TEST(PdfPages, EachPageGetsTheTitleAndItsNumberAsText) {
    const std::string stamped =
        platform::StampPdfHeaders(MakePdf({"First", "Second", "Third"}), "John 3 (KJV) \xC3\xA9");
    EXPECT_EQ(platform::CountPdfPages(stamped), 3);
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    for (int page = 1; page <= 3; ++page) {
        const std::string text = PageText(stamped, page);
        EXPECT_NE(text.find("John 3 (KJV) \xC3\xA9"), std::string::npos) << text;
        EXPECT_NE(text.find("Page " + std::to_string(page) + " of 3"), std::string::npos) << text;
        // The header is a line of its own above the page's text, whatever matrix the page left.
        EXPECT_LT(text.find("Page"), text.find(page == 1   ? "First"
                                               : page == 2 ? "Second"
                                                           : "Third"))
            << text;
    }
}

TEST(PdfPages, ALongTitleStopsShortOfThePageNumber) {
    const std::string title(400, 'W');
    const std::string text = [&] {
        const std::string stamped = platform::StampPdfHeaders(MakePdf({"Only"}), title);
        return HavePdfToText() ? PageText(stamped, 1) : std::string();
    }();
    if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_NE(text.find("...  "), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1 of 1"), std::string::npos) << text;
}

TEST(PdfPages, WhatIsNoPdfRaises) {
    for (const std::string& bad : {std::string(), std::string("<html>not a pdf</html>"),
                                   std::string("%PDF-1.4\n1 0 obj\n<<")}) {
        EXPECT_THROW(platform::StampPdfHeaders(bad, "x"), platform::EPdfError) << bad;
        EXPECT_THROW(platform::CountPdfPages(bad), platform::EPdfError) << bad;
    }
}

}  // namespace

}  // namespace orinthe::test
