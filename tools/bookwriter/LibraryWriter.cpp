/*
 * Turns descriptions of books, sets and cross-references into the text of their files and writes
 * it out. Each kind has a function that builds the text in memory and one that passes it to
 * WriteWithFolders, so the text can be had without touching the disk. WriteLibraryBook joins the
 * properties file with the book's text under one base name.
 */
#include "bookwriter/LibraryWriter.h"

#include <filesystem>

#include "engine/Library/BookPropertiesModel.h"
#include "engine/Library/LibrarySets.h"
#include "foundation/Text/Unicode.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

// A bare file name has an empty parent path, and then there is no folder to create.
void WriteWithFolders(const std::string& fileName, const std::string& data) {
    const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    platform::WriteFileAtomic(fileName, data);
}

}  // namespace

std::string BookPropertiesFileText(const TBookPropertiesDesc& desc) {
    TXMLBookpropertiesType doc = NewBookproperties();
    // Info and the other element objects write into doc, which is why doc.XML() at the end holds
    // what was set through them.
    TXMLBookinfoType info = doc.Bookinfo();
    info.SetPubnum(desc.Pub);
    info.SetBooknum(desc.Book);
    info.SetBooktype(desc.BookType);
    info.SetSubtype(desc.SubType);
    doc.SetTitle(desc.Title);
    doc.SetShortname(desc.ShortName);
    TXMLAuthorsType authors = doc.Authors();
    // Emptied first, so that the list holds the description's authors and nothing the new document
    // may have started with; fonts and attributes are treated alike.
    authors.Clear();
    for (const auto& a : desc.Authors) {
        TXMLAuthorType author = authors.Add();
        author.SetLast(a.LastName);
        author.SetFirst(a.FirstName);
    }
    doc.SetPreparer(desc.Preparer);
    doc.SetCopyright(desc.Copyright);
    doc.SetPermissions(desc.Permissions);
    doc.SetSummary(desc.Summary);
    TXMLIsbnType isbn = doc.Isbn();
    isbn.SetSoftware(desc.SoftwareIsbn);
    isbn.SetPrinted(desc.PrintedIsbn);
    if (desc.Version) doc.SetVersion(*desc.Version);
    doc.SetLanguage(desc.Language);
    doc.SetCategory(desc.Category);
    // These tests ask whether a value is given, not whether it is true: a flag of false is still
    // written, as an explicit false.
    if (desc.HasRedWords) doc.SetHasRedWords(*desc.HasRedWords);
    if (desc.HasStrongs) doc.SetHasStrongs(*desc.HasStrongs);
    if (desc.HasOT) doc.SetHasOT(*desc.HasOT);
    if (desc.HasNT) doc.SetHasNT(*desc.HasNT);
    if (desc.HasApoc) doc.SetHasApoc(*desc.HasApoc);
    if (desc.AlwaysShowTOC) doc.SetAlwaysShowTOC(*desc.AlwaysShowTOC);
    TXMLFontsType fonts = doc.Fonts();
    fonts.Clear();
    for (const auto& f : desc.Fonts) fonts.Add(f);
    TXMLAttributesType attributes = doc.Attributes();
    attributes.Clear();
    for (const auto& [ident, value] : desc.Attributes) {
        TXMLAttributeType attribute = attributes.Add();
        attribute.SetIdent(ident);
        attribute.SetValue(value);
    }
    std::string xml = doc.XML();
    // The declared encoding and the bytes have to change together. An "é" is C3 A9 in UTF-8 but
    // the single byte E9 in Windows-1252, which a parser going by a UTF-8 declaration would
    // reject.
    if (desc.EightBit) {
        const std::string from = "encoding=\"UTF-8\"";
        const size_t at = xml.find(from);
        if (at != std::string::npos) xml.replace(at, from.size(), "encoding=\"windows-1252\"");
        xml = Utf8ToWindows1252(xml);
    }
    return xml;
}

void WriteBookProperties(const TBookPropertiesDesc& desc, const std::string& fileName) {
    WriteWithFolders(fileName, BookPropertiesFileText(desc));
}

// Volumes are numbered from 0. Two volumes 1/5 and 1/7 give a count of 2 and the values "1-5" and
// "1-7" with the default separator. A given Count is written as it stands, even when it disagrees
// with the number of volumes.
std::string SetFileText(const TSetFileDesc& desc) {
    std::string text = std::string("[") + kSetContentsSection + "]\r\n";
    text += std::string(kSetCountKey) + "=" +
            desc.Count.value_or(std::to_string(desc.Volumes.size())) + "\r\n";
    for (size_t i = 0; i < desc.Volumes.size(); ++i)
        text += kSetBookKeyPrefix + std::to_string(i) + "=" + std::to_string(desc.Volumes[i].Pub) +
                desc.Separator + std::to_string(desc.Volumes[i].Book) + "\r\n";
    text += std::string("[") + kSetPropertiesSection + "]\r\n";
    text += std::string(kSetLongNameKey) + "=" + desc.LongName + "\r\n";
    text += std::string(kSetShortNameKey) + "=" + desc.ShortName + "\r\n";
    text += std::string(kSetCategoryKey) + "=" + desc.Category + "\r\n";
    return text;
}

void WriteSetFile(const TSetFileDesc& desc, const std::string& fileName) {
    WriteWithFolders(fileName, SetFileText(desc));
}

// Values go in unescaped, so a line break inside one would start a new line of the file.
std::string XRefPropertiesText(const TXRefPropertiesDesc& desc) {
    return "title=" + desc.Title + "\r\nbooks=" + desc.Books +
           "\r\npubnum=" + std::to_string(desc.Pub) + "\r\nbooknum=" + std::to_string(desc.Book) +
           "\r\n";
}

void WriteXRefProperties(const TXRefPropertiesDesc& desc, const std::string& fileName) {
    WriteWithFolders(fileName, XRefPropertiesText(desc));
}

std::string WriteLibraryBook(const std::string& folder, const std::string& baseName,
                             const TBookPropertiesDesc& properties, const TBookDesc* text) {
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    base += baseName;
    // The extension is appended, not replaced, so a dot inside baseName survives.
    const std::string mbp = base + kBookPropertiesExt;
    // The properties go first: writing them creates the folder that the text file then goes into.
    WriteBookProperties(properties, mbp);
    if (text) WriteBook(*text, base + ".dat");
    return mbp;
}

}  // namespace orinthe
