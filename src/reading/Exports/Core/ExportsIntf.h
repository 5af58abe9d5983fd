// The export contract: a list that the user copies or prints (search results, a topic tree) is
// written once, by a data source (IDataExporter), through a formatter (IDataFormatter), and comes
// out twice, as HTML and as plain text. Each output format is an IExportDocument; a container
// (IExportContainer, built by the factory its caller hands in) runs every document over the same source
// and then copies the results to the clipboard or prints the HTML one.
//
// Formatter texts are markup: a source escapes its plain text (EscapeHTML) before writing it, so
// that a "<G3439>" of a search text stays text in both outputs.
//
// Thread-safety: GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orinthe {

class IDataFormatter;

// A data source: names its template and writes what a template tag stands for.
class IDataExporter {
  public:
    virtual ~IDataExporter() = default;
    // The template's name without folder and extension ("SearchResults").
    virtual std::string GetTemplateName() = 0;
    // Writes the part of the export that the tag (as written in the template) names.
    virtual void WriteTag(const std::string& Tag, IDataFormatter& Formatter) = 0;
};

// Style kinds of BeginStyle and EndStyle; other kinds write nothing.
inline constexpr int32_t kExportStyleBold = 0;
inline constexpr int32_t kExportStyleItalic = 1;

class IDataFormatter {
  public:
    virtual ~IDataFormatter() = default;
    virtual void WriteText(const std::string& Text) = 0;
    virtual void WriteLine(const std::string& Text) = 0;
    virtual void LineBreak() = 0;
    // CssClass empty: a row without a class.
    virtual void BeginRow(const std::string& CssClass) = 0;
    virtual void EndRow() = 0;
    // Text is compact verse markup (reading/Pages/Core/HTMLFilters.h), 8-bit Windows-1252 unless
    // Utf8.
    virtual void WriteCell(const std::string& Text, bool Utf8) = 0;
    virtual void BeginList() = 0;
    virtual void EndList() = 0;
    virtual void WriteListItem(const std::string& Text) = 0;
    virtual void BeginStyle(int32_t Kind) = 0;
    virtual void EndStyle(int32_t Kind) = 0;
    virtual void BeginSuperscript() = 0;
    virtual void EndSuperscript() = 0;
    // Rgb is 0xRRGGBB (system colours already resolved).
    virtual void BeginColor(uint32_t Rgb) = 0;
    virtual void EndColor() = 0;
    // HTML: nothing written yet for the tag being filled; text: nothing written yet at all.
    virtual bool IsEmpty() = 0;
    // Written unchanged by every format.
    virtual void WriteRaw(const std::string& Text) = 0;
};

enum class TExportClipboardFormat : uint8_t { cfText, cfHTML };

// One output format.
class IExportDocument : public IDataFormatter {
  public:
    // Fills the document from the source through the source's template. Raises when the
    // template cannot be read; whatever the source raises passes through.
    virtual void Build(IDataExporter& Exporter) = 0;
    virtual std::string GetContent() = 0;
    virtual TExportClipboardFormat GetClipboardFormat() = 0;
};
using IExportDocumentPtr = std::shared_ptr<IExportDocument>;

class IExportContainer {
  public:
    virtual ~IExportContainer() = default;
    // Builds every document, in order.
    virtual void Build(IDataExporter& Exporter) = 0;
};
using IExportContainerPtr = std::shared_ptr<IExportContainer>;

// Optional interfaces of a container (found with dynamic_cast).
class IExportPrinter {
  public:
    virtual ~IExportPrinter() = default;
    // Prints (or previews) the HTML document. Never raises; a failure is logged.
    virtual void Print() = 0;
    virtual void SetPreview(bool Value) = 0;
};

class IExportClipboard {
  public:
    virtual ~IExportClipboard() = default;
    virtual void CopyToClipboard() = 0;
};

using TExportContainerFactory = std::function<IExportContainerPtr()>;

// A new container from the factory (the reading layer's); EInternalException naming ExportsIntf
// when the factory is empty or makes none.
IExportContainerPtr CreateExportContainer(const TExportContainerFactory& Factory);
// Builds a container over the source and copies its documents to the clipboard.
void CopyExportToClipboard(const TExportContainerFactory& Factory, IDataExporter& Exporter);
// Builds a container over the source and prints its HTML document, or previews it.
void PrintExport(const TExportContainerFactory& Factory, IDataExporter& Exporter, bool Preview);

}  // namespace orinthe
