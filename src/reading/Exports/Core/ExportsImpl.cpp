/*
 * Fills an export template as an HTML page or as plain text. Build loads the template, runs it
 * through ProducePage and passes the tags met there to the exporter's WriteTag, which writes back
 * through the same set of methods whichever form is made. The HTML form collects one tag's output
 * in FBuffer and hands it back to ProducePage; the text form gathers its output in FText and
 * leaves the template's own text out.
 */
#include "reading/Exports/Core/ExportsImpl.h"

#include <cstdio>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/PageProducers.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Text/Unicode.h"
#include "platform/Files.h"
#include "reading/Pages/Core/HTMLFilters.h"
#include "reading/Pages/Core/HTMLTokenizers.h"

namespace orinthe {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kTemplateExtension = ".ht";
constexpr std::size_t kRowRuleLength = 70;

}  // namespace

std::string ExportTemplateFileName(const std::string& TemplateName) {
    return GetDataFile(dfData, TemplateName + std::string(kTemplateExtension));
}

// A missing file and a failed read both end in an EInternalException that names the file, so
// callers have one type to handle.
std::string LoadExportTemplate(const std::string& FileName) {
    if (!platform::FileExists(FileName))
        throw EInternalException("The export template " + FileName + " does not exist.");
    try {
        return LoadFileString(FileName);
    } catch (const std::exception& e) {
        throw EInternalException("The export template " + FileName +
                                 " cannot be read: " + e.what());
    }
}

// Copies what lies outside "<" and the next ">": "a<b>c</b>d" gives "acd". A "<" with no ">" after
// it drops the rest, so "x <y" gives "x ". Character references are left as they are.
std::string StripHTMLTags(std::string_view Html) {
    std::string out;
    out.reserve(Html.size());
    std::size_t pos = 0;
    while (pos < Html.size()) {
        const std::size_t lt = Html.find('<', pos);
        if (lt == std::string_view::npos) {
            out.append(Html.substr(pos));
            break;
        }
        out.append(Html.substr(pos, lt - pos));
        const std::size_t gt = Html.find('>', lt + 1);
        if (gt == std::string_view::npos) break;
        pos = gt + 1;
    }
    return out;
}

std::string FilterHTMLText(std::string_view Markup, bool Utf8) {
    return THTMLFilter(Utf8).MarkupToHTML(Markup);
}

// Tags go out before the text is decoded; the other way round, an escaped "&lt;b&gt;" would turn
// into a tag and be lost. Input that isn't UTF-8 is taken as Windows-1252 and converted first.
std::string MarkupToPlainText(std::string_view Markup, bool Utf8) {
    const std::string stripped = StripHTMLTags(Markup);
    return DecodeHTMLText(Utf8 ? stripped : Windows1252ToUtf8(stripped));
}

// A folder set on the document takes the place of the data folder; the name and extension are
// formed alike in both cases.
std::string TExportDocument::TemplateText(IDataExporter& Exporter) const {
    const std::string name = Exporter.GetTemplateName();
    const std::string file =
        FTemplateFolder.empty()
            ? ExportTemplateFileName(name)
            : platform::WithTrailingSlash(FTemplateFolder) + name + std::string(kTemplateExtension);
    return LoadExportTemplate(file);
}

// THTMLExport ----------------------------------------------------------------------------------

void THTMLExport::Build(IDataExporter& Exporter) {
    const std::string text = TemplateText(Exporter);
    FDocument = ProducePage(text, [this, &Exporter](const std::string& tag, const TTagParams&) {
        // Each tag starts with an empty buffer, and the swap empties it again while handing the
        // text over. Output of one tag can't run into the next.
        FBuffer.clear();
        Exporter.WriteTag(tag, *this);
        std::string filled;
        filled.swap(FBuffer);
        return filled;
    });
}

// The text goes in as markup, unfiltered, as in WriteLine and WriteListItem; WriteCell is the one
// that filters.
void THTMLExport::WriteText(const std::string& Text) {
    FBuffer += Text;
    FBuffer += kCrLf;
}

void THTMLExport::WriteLine(const std::string& Text) {
    FBuffer += Text;
    FBuffer += "<br>";
    FBuffer += kCrLf;
}

void THTMLExport::LineBreak() {
    FBuffer += "<br>";
    FBuffer += kCrLf;
}

void THTMLExport::BeginRow(const std::string& CssClass) {
    // The class is written without quotes, so it must be a single name with no spaces.
    FBuffer += CssClass.empty() ? std::string("<tr>") : "<tr class=" + CssClass + ">";
}

void THTMLExport::EndRow() {
    FBuffer += "</tr>";
    FBuffer += kCrLf;
}

void THTMLExport::WriteCell(const std::string& Text, bool Utf8) {
    FBuffer += "<td>";
    FBuffer += FilterHTMLText(Text, Utf8);
    FBuffer += "</td>";
    FBuffer += kCrLf;
}

void THTMLExport::BeginList() {
    FBuffer += "<ul>";
    FBuffer += kCrLf;
}

void THTMLExport::EndList() {
    FBuffer += "</ul>";
    FBuffer += kCrLf;
}

// No "</li>" is written: HTML lets it be left out, and the next item or the end of the list closes
// this one.
void THTMLExport::WriteListItem(const std::string& Text) {
    FBuffer += "<li>";
    FBuffer += Text;
    FBuffer += kCrLf;
}

// Kinds other than bold and italic write nothing. EndStyle needs the same kind again to close the
// right tag.
void THTMLExport::BeginStyle(int32_t Kind) {
    if (Kind == kExportStyleBold)
        FBuffer += "<b>";
    else if (Kind == kExportStyleItalic)
        FBuffer += "<i>";
}

void THTMLExport::EndStyle(int32_t Kind) {
    if (Kind == kExportStyleBold)
        FBuffer += "</b>";
    else if (Kind == kExportStyleItalic)
        FBuffer += "</i>";
}

void THTMLExport::BeginSuperscript() {
    FBuffer += "<sup>";
}

void THTMLExport::EndSuperscript() {
    FBuffer += "</sup>";
}

void THTMLExport::BeginColor(uint32_t Rgb) {
    // Room for "#", six digits and the closing null. The mask keeps the number to six digits:
    // 0xFF00FF80 becomes "#00ff80".
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06x", Rgb & 0xFFFFFFu);
    FBuffer += "<font color=\"";
    FBuffer += colour;
    FBuffer += "\">";
}

void THTMLExport::EndColor() {
    FBuffer += "</font>";
}

void THTMLExport::WriteRaw(const std::string& Text) {
    FBuffer += Text;
}

// TTextExport ----------------------------------------------------------------------------------

void TTextExport::Build(IDataExporter& Exporter) {
    const std::string text = TemplateText(Exporter);
    FText.clear();
    // The produced page is thrown away and each tag returns an empty string. The template thus
    // only decides which tags are written and in what order.
    ProducePage(text, [this, &Exporter](const std::string& tag, const TTagParams&) {
        Exporter.WriteTag(tag, *this);
        return std::string();
    });
}

void TTextExport::WriteText(const std::string& Text) {
    FText += MarkupToPlainText(Text);
}

void TTextExport::WriteLine(const std::string& Text) {
    FText += MarkupToPlainText(Text);
    FText += kCrLf;
}

void TTextExport::LineBreak() {
    FText += kCrLf;
}

void TTextExport::BeginRow(const std::string&) {}

// Cells stand on lines of their own, so a row of two cells gives two lines and then a rule of 70
// dashes.
void TTextExport::EndRow() {
    FText.append(kRowRuleLength, '-');
    FText += kCrLf;
}

void TTextExport::WriteCell(const std::string& Text, bool Utf8) {
    FText += MarkupToPlainText(Text, Utf8);
    FText += kCrLf;
}

void TTextExport::BeginList() {
    FText += kCrLf;
}

void TTextExport::EndList() {
    FText += kCrLf;
}

void TTextExport::WriteListItem(const std::string& Text) {
    FText += " - ";
    FText += MarkupToPlainText(Text);
    FText += kCrLf;
}

// Plain text can't show styles, superscripts or colours, so these calls leave no trace and the
// text between them is written as usual.
void TTextExport::BeginStyle(int32_t) {}
void TTextExport::EndStyle(int32_t) {}
void TTextExport::BeginSuperscript() {}
void TTextExport::EndSuperscript() {}
void TTextExport::BeginColor(uint32_t) {}
void TTextExport::EndColor() {}

// Skips the tag stripping and decoding of the other writers, so markup passed here shows up
// literally in the text.
void TTextExport::WriteRaw(const std::string& Text) {
    FText += Text;
}

}  // namespace orinthe
