/*
 * Turns the bytes of a file into a checked pugixml tree, reads and writes simple values in it and
 * prints it back as UTF-8. LoadXmlDocument settles the encoding, parses, and then makes further
 * checks on the bytes and the tree, returning the first problem as text. TXmlNode finds its
 * element anew on each call: reads leave the document alone, while the setters go through
 * EnsureNode and may add to it. Its typed reads hand the text to the parse functions and keep it
 * beside the result.
 */
#include "engine/Library/XmlValues.h"

#include <charconv>
#include <sstream>

#include "foundation/GlobalUtils.h"
#include "foundation/Text/Unicode.h"
#include "platform/Files.h"

namespace orinthe::xmlvalues {

bool ParseInt32(std::string_view text, int32_t& value) {
    text = TrimXmlSpace(text);
    // std::from_chars accepts a leading minus but no plus, so the plus is taken off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    // Parsing stops at the first character that is no digit, so the end must be compared too:
    // "12a" fails although value is already 12 by then. A number past the int32 range, such as
    // 2147483648, fails through ec. Callers must go by the result, not by value.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseBooleanOrInteger(std::string_view text, bool& value) {
    const std::string lower = LowerCaseAsciiText(TrimXmlSpace(text));
    if (lower == "true" || lower == "false") {
        value = lower == "true";
        return true;
    }
    int32_t number = 0;
    if (!ParseInt32(lower, number)) return false;
    value = number != 0;
    return true;
}

bool ParseBooleanOrNumber(std::string_view text, bool& value) {
    text = TrimXmlSpace(text);
    const std::string lower = LowerCaseAsciiText(text);
    if (lower == "true" || lower == "false") {
        value = lower == "true";
        return true;
    }
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    double number = 0;
    // Reading a double makes "0.5" true and "0.0" false, both of which ParseBooleanOrInteger
    // refuses.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    value = number != 0;
    return true;
}

bool IsEightBitEncoding(const std::string& name) {
    return name == "windows-1252" || name == "cp1252" || name == "x-cp1252" ||
           name == "iso-8859-1" || name == "iso8859-1" || name == "latin1" ||
           name == "iso-latin-1" || name == "us-ascii" || name == "ascii";
}

bool HasWideForm(std::string_view b) {
    // The little-endian UTF-32 mark begins with the same FF FE as the UTF-16 one, so this test
    // covers it as well; the big-endian one begins with two zero bytes and needs the last test.
    if (b.size() >= 2 && ((b[0] == '\xFF' && b[1] == '\xFE') || (b[0] == '\xFE' && b[1] == '\xFF')))
        return true;
    if (b.size() >= 2 && ((b[0] == '<' && b[1] == '\0') || (b[0] == '\0' && b[1] == '<')))
        return true;
    return b.size() >= 4 && b[0] == '\0' && b[1] == '\0' && b[2] == '\xFE' && b[3] == '\xFF';
}

std::string DeclaredEncoding(std::string_view bytes) {
    if (bytes.substr(0, 5) != "<?xml") return {};
    // Cutting at "?>" keeps the word "encoding" in the document's content from being taken for the
    // declaration's. Without a "?>" the whole text is searched.
    const std::string_view decl = bytes.substr(0, bytes.find("?>"));
    const size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    // Steps over the eight letters of "encoding", then over blanks, tabs and equals signs to the
    // opening quote. The same kind of quote must close the name, so encoding='Latin1' gives
    // "latin1".
    size_t i = at + 8;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '=' || decl[i] == '\t')) ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
    const size_t close = decl.find(decl[i], i + 1);
    if (close == std::string_view::npos) return {};
    return LowerCaseAsciiText(decl.substr(i + 1, close - i - 1));
}

size_t FindBadCharReference(std::string_view text) {
    for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
        size_t i = at + 2;
        // XML allows only a small "x" here; "&#X41;" stops at the "X" below and is passed over as
        // no reference.
        const bool hex = i < text.size() && (text[i] == 'x');
        if (hex) ++i;
        uint64_t value = 0;
        size_t digits = 0;
        for (; i < text.size() && text[i] != ';'; ++i, ++digits) {
            const char c = text[i];
            const int digit = hex ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
            if (digit < 0) break;
            value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
            // Leaving as soon as the limit is passed also keeps a long run of digits from
            // overflowing value.
            if (value > 0x10FFFF) return at;
        }
        if (i >= text.size() || text[i] != ';' || digits == 0) continue;  // not a reference
        const bool isChar = value == 0x9 || value == 0xA || value == 0xD ||
                            (value >= 0x20 && value <= 0xD7FF) ||
                            (value >= 0xE000 && value <= 0xFFFD) || value >= 0x10000;
        // For example "&#x1F;" gives 1 * 16 + 15 = 31, below 0x20 and not tab, line feed or
        // carriage return, so its offset is returned. "&#65;" gives 6 * 10 + 5 = 65 and the search
        // goes on.
        if (!isChar) return at;
    }
    return std::string_view::npos;
}

// The checks after parsing run on a filled tree, so when a problem is returned xml may still hold
// the rejected document and must not be used.
std::string LoadXmlDocument(pugi::xml_document& xml, std::string_view bytes, const char* root) {
    const unsigned options = pugi::parse_default | pugi::parse_declaration;
    pugi::xml_parse_result result;
    if (HasWideForm(bytes)) {
        // For the wide forms pugixml detects the exact encoding and converts the text itself.
        result = xml.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
    } else {
        std::string_view body = bytes;
        // The mark has to go before DeclaredEncoding looks, because that expects "<?xml" at the
        // very first byte.
        if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
        const std::string encoding = DeclaredEncoding(body);
        if (!encoding.empty() && encoding != "utf-8" && encoding != "utf8" &&
            !IsEightBitEncoding(encoding))
            return "its encoding \"" + encoding + "\" is not supported";
        // Bytes that are not valid UTF-8 go the Windows-1252 way even when the declaration says
        // UTF-8: a lone E9 byte, for instance, is read as "é".
        const std::string utf8 = IsEightBitEncoding(encoding) || !IsValidUtf8(body)
                                     ? Windows1252ToUtf8(body)
                                     : std::string(body);
        // load_buffer copies its input, so the tree does not depend on utf8, which ends with this
        // block.
        result = xml.load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8);
    }
    if (!result)
        return std::string("it is not well-formed XML (") + result.description() + " at byte " +
               std::to_string(result.offset) + ")";
    // Searches the bytes rather than the tree, where a reference has already been replaced by what
    // it stands for.
    if (const size_t bad = FindBadCharReference(bytes); bad != std::string_view::npos)
        return "it is not well-formed XML (a character reference names no character at byte " +
               std::to_string(bad) + ")";
    // A control character would be written back as a reference to it, which no reader takes.
    if (!HasWideForm(bytes))
        for (size_t i = 0; i < bytes.size(); ++i)
            if (const auto c = static_cast<unsigned char>(bytes[i]);
                c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return "it is not well-formed XML (a control character at byte " +
                       std::to_string(i) + ")";
    // The parser takes a fragment; a document has one element and no text beside it.
    int32_t elements = 0;
    // Only elements are counted, so a declaration may stand beside the root. In "<a/><b/>" the
    // count reaches 2 at "b", and the message names it.
    for (pugi::xml_node node = xml.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element && ++elements > 1)
            return std::string("it is not well-formed XML (a second document element \"") +
                   node.name() + "\")";
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            return "it is not well-formed XML (text outside the document element)";
    }
    if (std::string_view(xml.document_element().name()) != root)
        return std::string("its document element is not \"") + root + "\"";
    for (pugi::xml_node node = xml.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_declaration && node.attribute("encoding"))
            node.attribute("encoding").set_value("UTF-8");
    return {};
}

std::string XmlDocumentText(const pugi::xml_document& xml) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Declaration nodes are left out because the fixed one is already written; a second would make
    // the output ill-formed.
    for (pugi::xml_node node = xml.first_child(); node; node = node.next_sibling())
        if (node.type() != pugi::node_declaration)
            node.print(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

void SaveXmlDocument(const pugi::xml_document& xml, const std::string& fileName) {
    platform::WriteFileAtomic(fileName, XmlDocumentText(xml));
}

std::string SavedXmlText(const pugi::xml_document& xml) {
    std::ostringstream out;
    // pugixml's save writes a default declaration when the document holds none, so the result has
    // one either way.
    xml.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// TXmlNode
// -----------------------------------------------------------------------------------------

pugi::xml_node TXmlNode::EnsureNode() const {
    // Appending to a null parent gives a null node, on which pugixml's setters do nothing, so
    // writing through a TXmlNode without a parent or node has no effect. The new element is not
    // stored; the next call finds it by name.
    pugi::xml_node node = Node();
    if (!node && FName) node = pugi::xml_node(FParent).append_child(FName);
    return node;
}

bool TXmlNode::HasAttribute(const char* name) const {
    // Lookups on a null pugixml handle give another null handle, so a missing element needs no
    // test of its own.
    return !Node().attribute(name).empty();
}

std::string TXmlNode::AttributeText(const char* name) const {
    return Node().attribute(name).value();
}

void TXmlNode::SetAttributeText(const char* name, std::string_view value) const {
    pugi::xml_node node = EnsureNode();
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) attribute = node.append_attribute(name);
    // The copy supplies the terminating zero that a string_view may lack and set_value needs.
    attribute.set_value(std::string(value).c_str());
}

bool TXmlNode::HasChild(const char* name) const {
    return !Node().child(name).empty();
}

std::string TXmlNode::ChildText(const char* name) const {
    return Node().child(name).text().get();
}

void TXmlNode::SetChildText(const char* name, std::string_view value) const {
    pugi::xml_node node = EnsureNode();
    pugi::xml_node child = node.child(name);
    if (!child) child = node.append_child(name);
    child.text().set(std::string(value).c_str());
}

namespace {

template <class T>
TXmlRead<T> Read(std::optional<std::string> text, bool (*parse)(std::string_view, T&)) {
    // There are three outcomes: no text sets Missing; "12" read as an integer sets Value to 12;
    // "abc" leaves Value empty with Missing false and Text "abc", which is how a caller tells a
    // bad value from an absent one.
    TXmlRead<T> read;
    read.Missing = !text;
    if (!text) return read;
    read.Text = std::move(*text);
    T value{};
    if (parse(read.Text, value)) read.Value = value;
    return read;
}

}  // namespace

TXmlRead<int32_t> TXmlNode::IntegerAttribute(const char* name) const {
    // Asks for the attribute itself, since AttributeText gives an empty string both for an absent
    // attribute and for an empty one. An empty attribute is therefore not Missing but a value that
    // fails to parse.
    const pugi::xml_attribute attribute = Node().attribute(name);
    return Read<int32_t>(attribute ? std::optional<std::string>(attribute.value()) : std::nullopt,
                         ParseInt32);
}

TXmlRead<bool> TXmlNode::BooleanAttribute(const char* name) const {
    const pugi::xml_attribute attribute = Node().attribute(name);
    return Read<bool>(attribute ? std::optional<std::string>(attribute.value()) : std::nullopt,
                      ParseBooleanOrInteger);
}

TXmlRead<int32_t> TXmlNode::IntegerChild(const char* name) const {
    std::string text = ChildText(name);
    // Unlike an attribute, a blank child counts as Missing; the blanks are still passed on in
    // Text.
    if (TrimXmlSpace(text).empty()) return {std::nullopt, true, std::move(text)};
    return Read<int32_t>(std::move(text), ParseInt32);
}

TXmlRead<bool> TXmlNode::BooleanChild(const char* name) const {
    std::string text = ChildText(name);
    if (TrimXmlSpace(text).empty()) return {std::nullopt, true, std::move(text)};
    return Read<bool>(std::move(text), ParseBooleanOrNumber);
}

}  // namespace orinthe::xmlvalues
