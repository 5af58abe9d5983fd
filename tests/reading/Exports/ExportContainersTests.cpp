/*
 * Feeds an export container from an exporter with fixed rows and follows the result to the
 * clipboard and to a PDF printer. Build asks the exporter for a template name, reads that template
 * from the container's folder and calls back for its tags. Copying or printing therefore comes
 * after Build. Each test writes its own template into a temporary folder, except where the missing
 * template is the point.
 */
#include "reading/Exports/ExportContainers.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPrinter>

#include <gtest/gtest.h>

#include <string>

#include "foundation/Links/LinkUtils.h"
#include "platform/Files.h"
#include "reading/ReadingTestSupport.h"
#include "support/TempDir.h"

namespace orinthe::test {

namespace {

class TRowsExporter : public IDataExporter {
  public:
    std::string GetTemplateName() override { return "Rows"; }
    void WriteTag(const std::string& Tag, IDataFormatter& Formatter) override {
        // Escaped because WriteText takes markup: the HTML then holds &lt;G3439&gt;, while the
        // plain text shows <G3439> again.
        if (Tag == "searchterm") Formatter.WriteText(EscapeHTML("<G3439>"));
        if (Tag != "data") return;
        Formatter.BeginRow("OddRow");
        Formatter.WriteCell("John 3:16", true);
        Formatter.WriteCell("only <sh>begotten</sh> Son", true);
        Formatter.EndRow();
    }
};

TEST(ExportContainer, CopiesHtmlAndTextToTheClipboardTogether) {
    TTempDir dir;
    dir.Write("Rows.ht", "<html><body><h1><#searchterm></h1><table><#data></table></body></html>");
    TExportContainer container(dir.Folder());
    TRowsExporter exporter;
    container.Build(exporter);
    container.CopyToClipboard();

    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasHtml());
    ASSERT_TRUE(data->hasText());
    const std::string html = data->html().toStdString();
    EXPECT_NE(html.find("<h1>&lt;G3439&gt;"), std::string::npos) << html;
    EXPECT_NE(html.find("<tr class=OddRow><td>John 3:16</td>"), std::string::npos) << html;
    // In the text form every cell ends with CRLF and the row closes with 70 dashes. Inline tags
    // such as <sh> are dropped, and nothing separates the search term from the first cell.
    EXPECT_EQ(data->text().toStdString(),
              "<G3439>John 3:16\r\nonly begotten Son\r\n" + std::string(70, '-') + "\r\n");
}

TEST(ExportContainer, TheRegisteredFactoryMakesItAndAMissingTemplateRaises) {
    const IExportContainerPtr container = CreateExportContainer(ExportContainerFactory());
    EXPECT_NE(dynamic_cast<TExportContainer*>(container.get()), nullptr);
    TTempDir dir;
    TExportContainer empty(dir.Folder());
    TRowsExporter exporter;
    EXPECT_THROW(empty.Build(exporter), std::exception);
}

TEST(ExportContainer, PrintsTheHtmlOnceItHasLoaded) {
    TTempDir dir;
    dir.Write("Rows.ht", "<html><body><table><#data></table></body></html>");
    const std::string pdf = dir.Folder() + "out.pdf";
    // Declared outside the block below because OnPrinted holds references to them and may run
    // after the container is destroyed.
    int printed = 0;
    bool ok = false;
    {
        TExportContainer container(dir.Folder());
        container.MakePrinter = [pdf] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(pdf));
            return printer;
        };
        container.OnPrinted = [&](bool result) {
            ++printed;
            ok = result;
        };
        TRowsExporter exporter;
        container.Build(exporter);
        container.Print();
    }
    // The container is gone; the print run lives on until it is done.
    ASSERT_TRUE(WaitFor([&] { return printed > 0; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(platform::FileExists(pdf));
}

}  // namespace

}  // namespace orinthe::test
