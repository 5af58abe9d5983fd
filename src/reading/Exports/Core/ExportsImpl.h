// The two export formats: THTMLExport fills the source's template, TTextExport keeps only what
// the source wrote for the template's tags, in tag order, as plain text. Both end lines with
// CR LF. The template is "<name>.ht" of the Data folder (the user's copy first, then the one
// that ships), a page whose "<#tag>" tags the source fills (foundation/PageProducers.h).
//
// The plain text is the markup with its tags removed and its character references decoded, so
// an escaped "&lt;G3439&gt;" reads "<G3439>" there.
//
// Thread-safety: an export document is used by one thread at a time.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "reading/Exports/Core/ExportsIntf.h"

namespace orinthe {

// The full name of the template file of that name.
std::string ExportTemplateFileName(const std::string& TemplateName);
// The template's text; EInternalException naming the file when it cannot be read.
std::string LoadExportTemplate(const std::string& FileName);

// Removes every run from a "<" up to and including the next ">"; a "<" without a ">" removes
// the rest. Character references stay as written. Linear.
std::string StripHTMLTags(std::string_view Html);
// Compact verse markup to HTML (THTMLFilter::MarkupToHTML), 8-bit Windows-1252 unless Utf8.
std::string FilterHTMLText(std::string_view Markup, bool Utf8);
// The plain text of markup: tags stripped, then character references decoded (UTF-8).
std::string MarkupToPlainText(std::string_view Markup, bool Utf8 = true);

// Base of both formats: finds and reads the template. TemplateFolder, when not empty, replaces
// the Data folder (tests, other installations).
class TExportDocument : public IExportDocument {
  public:
    explicit TExportDocument(std::string TemplateFolder = {})
        : FTemplateFolder(std::move(TemplateFolder)) {}

  protected:
    std::string TemplateText(IDataExporter& Exporter) const;

  private:
    std::string FTemplateFolder;
};

class THTMLExport : public TExportDocument {
  public:
    using TExportDocument::TExportDocument;

    void Build(IDataExporter& Exporter) override;
    std::string GetContent() override { return FDocument; }
    TExportClipboardFormat GetClipboardFormat() override { return TExportClipboardFormat::cfHTML; }

    void WriteText(const std::string& Text) override;
    void WriteLine(const std::string& Text) override;
    void LineBreak() override;
    void BeginRow(const std::string& CssClass) override;
    void EndRow() override;
    void WriteCell(const std::string& Text, bool Utf8) override;
    void BeginList() override;
    void EndList() override;
    void WriteListItem(const std::string& Text) override;
    void BeginStyle(int32_t Kind) override;
    void EndStyle(int32_t Kind) override;
    void BeginSuperscript() override;
    void EndSuperscript() override;
    void BeginColor(uint32_t Rgb) override;
    void EndColor() override;
    bool IsEmpty() override { return FBuffer.empty(); }
    void WriteRaw(const std::string& Text) override;

  private:
    std::string FDocument;
    // What the tag being filled has written so far.
    std::string FBuffer;
};

class TTextExport : public TExportDocument {
  public:
    using TExportDocument::TExportDocument;

    void Build(IDataExporter& Exporter) override;
    std::string GetContent() override { return FText; }
    TExportClipboardFormat GetClipboardFormat() override { return TExportClipboardFormat::cfText; }

    void WriteText(const std::string& Text) override;
    void WriteLine(const std::string& Text) override;
    void LineBreak() override;
    void BeginRow(const std::string& CssClass) override;
    void EndRow() override;
    void WriteCell(const std::string& Text, bool Utf8) override;
    void BeginList() override;
    void EndList() override;
    void WriteListItem(const std::string& Text) override;
    void BeginStyle(int32_t Kind) override;
    void EndStyle(int32_t Kind) override;
    void BeginSuperscript() override;
    void EndSuperscript() override;
    void BeginColor(uint32_t Rgb) override;
    void EndColor() override;
    bool IsEmpty() override { return FText.empty(); }
    void WriteRaw(const std::string& Text) override;

  private:
    std::string FText;
};

}  // namespace orinthe
