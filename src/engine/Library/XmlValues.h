// The program's XML files over pugixml: loading them in whatever encoding they were saved,
// writing them back, reading simple values out of them, and TXmlNode, the checked element every
// hand-written binding (".mbp", "booklist.xml", the reading plan, the product catalog) is built
// on. Pure functions, apart from filling the document they are given and the one file
// SaveXmlDocument writes; a document and its nodes belong to one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace orinthe::xmlvalues {

// A decimal integer with optional XML white space around it and an optional "+".
bool ParseInt32(std::string_view text, int32_t& value);
// "true" or "false" in any case, or else a decimal integer (0 is false), with XML white space
// around it: the Booleans of the book list and the reading plan.
bool ParseBooleanOrInteger(std::string_view text, bool& value);
// "true" or "false" in any case, or else any decimal number (0 is false), with XML white space
// around it: the Booleans of the book properties.
bool ParseBooleanOrNumber(std::string_view text, bool& value);

// Encoding names (lower case) whose files are read as Windows-1252.
bool IsEightBitEncoding(const std::string& name);
// Byte-order marks of UTF-16 and UTF-32, and "<" as a UTF-16 unit without one.
bool HasWideForm(std::string_view bytes);
// The encoding named by the XML declaration, lower-cased; empty when none is named.
std::string DeclaredEncoding(std::string_view bytes);
// The offset of the first numeric character reference ("&#N;", "&#xH;") that names no XML
// character (zero, a control, a surrogate, past U+10FFFF, or too long to hold); npos when none.
// pugixml reads such a reference into bytes that are no UTF-8.
size_t FindBadCharReference(std::string_view text);

// Loads Bytes into Xml as UTF-8 and checks its document element is Root. 8-bit files (declared
// so, or not valid UTF-8) are read as Windows-1252; the declaration is set to UTF-8 because the
// text is UTF-8 in memory now and is written back so. Returns what is wrong with the file, for
// the caller's own message, or an empty string when it loaded.
std::string LoadXmlDocument(pugi::xml_document& xml, std::string_view bytes, const char* root);
// The text of Xml as every XML file of the program is written: one declaration naming UTF-8
// (a declaration node the document holds is replaced by it), then the nodes, indented.
std::string XmlDocumentText(const pugi::xml_document& xml);
// The document as pugixml saves it, indented, its own declaration kept as it is.
std::string SavedXmlText(const pugi::xml_document& xml);
// Writes XmlDocumentText(Xml) over FileName through a temporary file in its folder, so that a
// failed write leaves the old file as it was. Raises platform::EFileError.
void SaveXmlDocument(const pugi::xml_document& xml, const std::string& fileName);

// A loaded document and the name of its file, for messages; the bindings' elements share it.
struct TXmlDocument {
    pugi::xml_document Xml;
    std::string Source;
};

// A value a binding read from its document: Value when it reads; otherwise Missing says whether
// it was absent, and Text holds what the file has, for the binding's own message.
template <class T>
struct TXmlRead {
    std::optional<T> Value;
    bool Missing = false;
    std::string Text;
};

// One element of a loaded document, as the bindings read and write it: a fixed node, or the
// child of a parent by name, made when it is first written. Texts read as empty when absent.
// The checked reads say what is wrong and raise nothing: each binding keeps its own error type
// and wording, which users read. Copies refer to the same element.
class TXmlNode {
  public:
    TXmlNode() = default;
    explicit TXmlNode(pugi::xml_node node) : FNode(node) {}
    TXmlNode(pugi::xml_node parent, const char* name) : FParent(parent), FName(name) {}

    pugi::xml_node Node() const { return FNode || !FName ? FNode : FParent.child(FName); }
    // Whether the element is in the document.
    bool Exists() const { return !Node().empty(); }

    bool HasAttribute(const char* name) const;
    std::string AttributeText(const char* name) const;
    // Sets the attribute, appending it (and the element) when missing.
    void SetAttributeText(const char* name, std::string_view value) const;
    bool HasChild(const char* name) const;
    // The text of the first child element of that name.
    std::string ChildText(const char* name) const;
    // Sets the text of the first child of that name, appending it (and the element) when missing.
    void SetChildText(const char* name, std::string_view value) const;

    // ParseInt32 of the attribute; Missing when there is no such attribute.
    TXmlRead<int32_t> IntegerAttribute(const char* name) const;
    // ParseBooleanOrInteger of the attribute; Missing when there is no such attribute.
    TXmlRead<bool> BooleanAttribute(const char* name) const;
    // ParseInt32 of the child's text; Missing when it is absent, empty or blank.
    TXmlRead<int32_t> IntegerChild(const char* name) const;
    // ParseBooleanOrNumber of the child's text; Missing when it is absent, empty or blank.
    TXmlRead<bool> BooleanChild(const char* name) const;

  protected:
    // The element, appended to its parent when it is not there yet.
    pugi::xml_node EnsureNode() const;

    pugi::xml_node FParent;
    const char* FName = nullptr;
    pugi::xml_node FNode;
};

}  // namespace orinthe::xmlvalues
