/*
 * Turns HTML into text, then loads a page into a parser that is never shown, reads its text back
 * and prints it to a PDF file. Loading and printing answer through callbacks, so the test runs
 * events until each has come, and the print uses the page loaded before it.
 */
#include "reading/Pages/IEParsers.h"

#include <QPrinter>

#include <gtest/gtest.h>

#include <filesystem>

#include "reading/ReadingTestSupport.h"
#include "support/TempDir.h"
#include "ui/BrowserView.h"

namespace orinthe::test {

TEST(IEParserTest, LoadsHtmlOffTheScreenAndPrintsIt) {
    TIEParser parser;
    EXPECT_EQ(parser.HTMLToText("<p>One</p><p>Two</p>"), "One\n\nTwo");
    bool loaded = false, ok = false;
    parser.LoadHTML(
        "<html><body><p>First</p><script>document.body.innerHTML='ran'</script>"
        "<p>Second</p></body></html>",
        [&](bool result) {
            loaded = true;
            ok = result;
        });
    ASSERT_TRUE(WaitFor([&] { return loaded; }));
    EXPECT_TRUE(ok);
    // The page's own script does not run.
    EXPECT_EQ(Evaluate(parser.View(), "document.body.innerText").toString().simplified(),
              "First Second");

    TTempDir dir;
    const std::string pdf = dir.Folder() + "out.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    // One flag tells that the answer came, the other what it was, so a failed print ends the wait
    // at once.
    bool printed = false, printOk = false;
    parser.Print(&printer, [&](bool result) {
        printed = true;
        printOk = result;
    });
    ASSERT_TRUE(WaitFor([&] { return printed; }));
    EXPECT_TRUE(printOk);
    EXPECT_GT(std::filesystem::file_size(pdf), 100u);
}

}  // namespace orinthe::test
