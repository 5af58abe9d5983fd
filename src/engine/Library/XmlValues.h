// Reading simple values out of the library's XML files (".mbp", "booklist.xml"), loading the
// program's XML files in whatever encoding they were saved, and writing them back. Pure
// functions, apart from filling the document they are given and the one file SaveXmlDocument
// writes; safe from any thread.
#pragma once

#include <charconv>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "foundation/GlobalUtils.h"
#include "foundation/Text/Unicode.h"
#include "platform/Files.h"

namespace orinthe::xmlvalues {

inline std::string_view TrimXmlSpace(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal integer with optional blanks around it and an optional "+".
inline bool ParseInt32(std::string_view text, int32_t& value) {
    text = TrimXmlSpace(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Encoding names (lower case) whose files are read as Windows-1252.
inline bool IsEightBitEncoding(const std::string& name) {
    return name == "windows-1252" || name == "cp1252" || name == "x-cp1252" ||
           name == "iso-8859-1" || name == "iso8859-1" || name == "latin1" ||
           name == "iso-latin-1" || name == "us-ascii" || name == "ascii";
}

// Byte-order marks of UTF-16 and UTF-32, and "<" as a UTF-16 unit without one.
inline bool HasWideForm(std::string_view b) {
    if (b.size() >= 2 && ((b[0] == '\xFF' && b[1] == '\xFE') || (b[0] == '\xFE' && b[1] == '\xFF')))
        return true;
    if (b.size() >= 2 && ((b[0] == '<' && b[1] == '\0') || (b[0] == '\0' && b[1] == '<')))
        return true;
    return b.size() >= 4 && b[0] == '\0' && b[1] == '\0' && b[2] == '\xFE' && b[3] == '\xFF';
}

// The encoding named by the XML declaration, lower-cased; empty when none is named.
inline std::string DeclaredEncoding(std::string_view bytes) {
    if (bytes.substr(0, 5) != "<?xml") return {};
    const std::string_view decl = bytes.substr(0, bytes.find("?>"));
    const size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    size_t i = at + 8;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '=' || decl[i] == '\t')) ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
    const size_t close = decl.find(decl[i], i + 1);
    if (close == std::string_view::npos) return {};
    return LowerCaseAsciiText(decl.substr(i + 1, close - i - 1));
}

// The offset of the first numeric character reference ("&#N;", "&#xH;") that names no XML
// character (zero, a control, a surrogate, past U+10FFFF, or too long to hold); npos when none.
// pugixml reads such a reference into bytes that are no UTF-8.
inline size_t FindBadCharReference(std::string_view text) {
    for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
        size_t i = at + 2;
        const bool hex = i < text.size() && (text[i] == 'x');
        if (hex) ++i;
        uint64_t value = 0;
        size_t digits = 0;
        for (; i < text.size() && text[i] != ';'; ++i, ++digits) {
            const char c = text[i];
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            if (digit < 0) break;
            value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
            if (value > 0x10FFFF) return at;
        }
        if (i >= text.size() || text[i] != ';' || digits == 0) continue;  // not a reference
        const bool isChar = value == 0x9 || value == 0xA || value == 0xD ||
                            (value >= 0x20 && value <= 0xD7FF) ||
                            (value >= 0xE000 && value <= 0xFFFD) || value >= 0x10000;
        if (!isChar) return at;
    }
    return std::string_view::npos;
}

// Loads Bytes into Xml as UTF-8 and checks its document element is Root. 8-bit files (declared
// so, or not valid UTF-8) are read as Windows-1252; the declaration is set to UTF-8 because the
// text is UTF-8 in memory now and is written back so. Returns what is wrong with the file, for
// the caller's own message, or an empty string when it loaded.
inline std::string LoadXmlDocument(pugi::xml_document& xml, std::string_view bytes,
                                   const char* root) {
    const unsigned options = pugi::parse_default | pugi::parse_declaration;
    pugi::xml_parse_result result;
    if (HasWideForm(bytes)) {
        result = xml.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
    } else {
        std::string_view body = bytes;
        if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
        const std::string encoding = DeclaredEncoding(body);
        if (!encoding.empty() && encoding != "utf-8" && encoding != "utf8" &&
            !IsEightBitEncoding(encoding))
            return "its encoding \"" + encoding + "\" is not supported";
        const std::string utf8 = IsEightBitEncoding(encoding) || !IsValidUtf8(body)
                                     ? Windows1252ToUtf8(body)
                                     : std::string(body);
        result = xml.load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8);
    }
    if (!result)
        return std::string("it is not well-formed XML (") + result.description() + " at byte " +
               std::to_string(result.offset) + ")";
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

// The text of Xml as every XML file of the program is written: one declaration naming UTF-8
// (a declaration node the document holds is replaced by it), then the nodes, indented.
inline std::string XmlDocumentText(const pugi::xml_document& xml) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    for (pugi::xml_node node = xml.first_child(); node; node = node.next_sibling())
        if (node.type() != pugi::node_declaration)
            node.print(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// Writes XmlDocumentText(Xml) over FileName through a temporary file in its folder, so that a
// failed write leaves the old file as it was. Raises platform::EFileError.
inline void SaveXmlDocument(const pugi::xml_document& xml, const std::string& fileName) {
    platform::WriteFileAtomic(fileName, XmlDocumentText(xml));
}

}  // namespace orinthe::xmlvalues
