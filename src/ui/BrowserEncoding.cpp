/*
 * Works out how the bytes of an HTML document are encoded and turns them into UTF-8.
 * DocumentToUtf8 tries a byte-order mark, then the label from DeclaredCharset, then the validity
 * of the bytes themselves. DeclaredCharset walks the start of the document with one position that
 * moves forward; TAttributeReader and MetaCharset advance a position of their own and hand it
 * back, so the walk resumes where they stopped. Names and values are lowercased as they are read,
 * which lets the later comparisons and the label tables be in lower case.
 */
#include "ui/BrowserEncoding.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "foundation/GlobalUtils.h"
#include "foundation/Text/Unicode.h"

namespace orinthe {

namespace {

// Only the text is folded, so prefix must be in lower case. pos must not exceed text.size(): the
// subtraction is unsigned and would wrap.
bool StartsWithNoCase(std::string_view text, std::size_t pos, std::string_view prefix) {
    if (text.size() - pos < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (LowerCaseAscii(text[pos + i]) != prefix[i]) return false;
    return true;
}

// Reads the attributes of a tag from pos (after its name) up to its '>', as the HTML prescan does:
// each call returns the next name and value, or nothing at the end of the tag.
struct TAttributeReader {
    std::string_view Text;
    std::size_t Pos;

    std::optional<std::pair<std::string, std::string>> Next() {
        while (Pos < Text.size() && (IsHtmlSpace(Text[Pos]) || Text[Pos] == '/')) ++Pos;
        // Pos stays on the '>', so a further call ends here again and the caller steps over the
        // '>' itself.
        if (Pos >= Text.size() || Text[Pos] == '>') return std::nullopt;
        std::string name, value;
        // The name: up to '=', a blank, '/' or '>' ('=' as its first character belongs to it).
        do {
            // Taken before any test, so a call that gets this far moves Pos forward and a loop
            // over Next comes to an end.
            name += LowerCaseAscii(Text[Pos++]);
        } while (Pos < Text.size() && Text[Pos] != '=' && !IsHtmlSpace(Text[Pos]) &&
                 Text[Pos] != '/' && Text[Pos] != '>');
        while (Pos < Text.size() && IsHtmlSpace(Text[Pos])) ++Pos;
        // An attribute without '=' has an empty value. The blanks after its name are already
        // consumed, so Pos stands on the next attribute or the tag's end.
        if (Pos >= Text.size() || Text[Pos] != '=') return std::make_pair(name, value);
        ++Pos;
        while (Pos < Text.size() && IsHtmlSpace(Text[Pos])) ++Pos;
        if (Pos >= Text.size()) return std::make_pair(name, value);
        if (Text[Pos] == '"' || Text[Pos] == '\'') {
            const char quote = Text[Pos++];
            while (Pos < Text.size() && Text[Pos] != quote) value += LowerCaseAscii(Text[Pos++]);
            // A value cut off by the end of the scan is no value.
            if (Pos >= Text.size()) return std::nullopt;
            ++Pos;
        } else {
            // Only a blank or '>' ends an unquoted value; a '/' belongs to it, so href=a/b gives
            // "a/b".
            while (Pos < Text.size() && !IsHtmlSpace(Text[Pos]) && Text[Pos] != '>')
                value += LowerCaseAscii(Text[Pos++]);
        }
        return std::make_pair(name, value);
    }
};

// The charset named in a Content-Type value ("text/html; charset=windows-1252"), or empty.
std::string CharsetFromContent(std::string_view content) {
    // The search is case-sensitive, which is enough because TAttributeReader has lowercased the
    // value.
    std::size_t pos = 0;
    while ((pos = content.find("charset", pos)) != std::string_view::npos) {
        pos += 7;
        std::size_t p = pos;
        while (p < content.size() && IsHtmlSpace(content[p])) ++p;
        // The word alone names nothing, so the search goes on behind it: "charset charset=utf-8"
        // yields "utf-8" from the second occurrence.
        if (p >= content.size() || content[p] != '=') continue;
        ++p;
        while (p < content.size() && IsHtmlSpace(content[p])) ++p;
        if (p >= content.size()) return {};
        if (content[p] == '"' || content[p] == '\'') {
            const std::size_t end = content.find(content[p], p + 1);
            // A quote that is never closed makes the whole value declare nothing.
            if (end == std::string_view::npos) return {};
            return std::string(content.substr(p + 1, end - p - 1));
        }
        // An unquoted label ends at a blank or ';': "text/html; charset=utf-8; x" gives "utf-8".
        std::size_t end = p;
        while (end < content.size() && !IsHtmlSpace(content[end]) && content[end] != ';') ++end;
        return std::string(content.substr(p, end - p));
    }
    return {};
}

// The charset of one META element whose attributes start at pos, or empty.
std::string MetaCharset(std::string_view text, std::size_t& pos) {
    TAttributeReader reader{text, pos};
    std::set<std::string> seen;
    bool gotPragma = false;
    // Three states: unset while no charset was found, true when it came from content, which counts
    // only beside http-equiv="content-type", and false when it came from a charset attribute,
    // which stands alone.
    std::optional<bool> needPragma;
    std::string charset;
    while (auto attribute = reader.Next()) {
        auto& [name, value] = *attribute;
        // The first of several attributes with the same name counts; later ones are ignored.
        if (!seen.insert(name).second) continue;
        if (name == "http-equiv") {
            if (value == "content-type") gotPragma = true;
        } else if (name == "content") {
            // A charset attribute seen earlier is not replaced by content, while one seen later
            // does replace what content gave.
            if (charset.empty()) {
                charset = CharsetFromContent(value);
                if (!charset.empty()) needPragma = true;
            }
        } else if (name == "charset") {
            charset = value;
            needPragma = false;
        }
    }
    // Handed back even when nothing is declared, so that the scan goes on behind these attributes.
    pos = reader.Pos;
    // Tested only after the last attribute, so http-equiv may stand before or after content. A
    // META with name="description" and content="charset=koi8-r" declares nothing.
    if (!needPragma || (*needPragma && !gotPragma)) return {};
    return LowerCaseAsciiText(TrimHtmlSpace(charset));
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The first two kinds are converted by the program's own functions; ekOther is offered to Qt,
// which may not know the label.
enum class TEncodingKind { ekUtf8, ekWindows1252, ekOther };

// The WHATWG labels that matter here: those of UTF-8, those of Windows-1252 (Latin-1 and ASCII
// included), and the UTF-16 ones, which a META may not declare and so mean UTF-8.
TEncodingKind KindOfLabel(const std::string& label) {
    static const std::set<std::string> utf8 = {"unicode-1-1-utf-8",
                                               "unicode11utf8",
                                               "unicode20utf8",
                                               "utf-8",
                                               "utf8",
                                               "x-unicode20utf8",
                                               "utf-16",
                                               "utf-16le",
                                               "utf-16be",
                                               "unicode",
                                               "ucs-2",
                                               "csunicode",
                                               "iso-10646-ucs-2",
                                               "unicodefeff",
                                               "unicodefffe"};
    // Latin-1 labels are read as Windows-1252, as browsers do: the two differ in bytes 0x80 to
    // 0x9F, where Latin-1 has control characters and Windows-1252 has mostly printable ones, such
    // as the euro sign at 0x80.
    static const std::set<std::string> windows1252 = {"ansi_x3.4-1968",
                                                      "ascii",
                                                      "cp1252",
                                                      "cp819",
                                                      "csisolatin1",
                                                      "ibm819",
                                                      "iso-8859-1",
                                                      "iso-ir-100",
                                                      "iso8859-1",
                                                      "iso88591",
                                                      "iso_8859-1",
                                                      "iso_8859-1:1987",
                                                      "l1",
                                                      "latin1",
                                                      "us-ascii",
                                                      "windows-1252",
                                                      "x-cp1252",
                                                      "x-user-defined"};
    if (utf8.count(label)) return TEncodingKind::ekUtf8;
    if (windows1252.count(label)) return TEncodingKind::ekWindows1252;
    return TEncodingKind::ekOther;
}

// UTF-8 with every malformed byte read as U+FFFD.
std::string RepairedUtf8(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(text);
    std::string out;
    // U+FFFD takes three bytes in UTF-8 where a bad byte took one, so the result can outgrow the
    // input; the extra half avoids reallocation when the damage is moderate.
    out.reserve(text.size() + text.size() / 2);
    // The loop has no step of its own: DecodeUtf8 moves pos past what it read.
    for (std::size_t pos = 0; pos < text.size();) AppendUtf8(out, DecodeUtf8(text, pos));
    return out;
}

std::string Decoded(QStringDecoder& decoder, std::string_view bytes) {
    const QString text = decoder.decode(QByteArrayView(bytes.data(), bytes.size()));
    return text.toStdString();
}

}  // namespace

std::string DeclaredCharset(std::string_view document) {
    // substr clamps the length, so a document shorter than the limit is taken whole.
    const std::string_view text = document.substr(0, kCharsetScanLimit);
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] != '<') {
            ++pos;
            continue;
        }
        if (text.compare(pos, 4, "<!--") == 0) {
            // The dashes of "<!--" count for its end: "<!-->" is a whole comment.
            const std::size_t end = text.find("-->", pos + 2);
            // An unclosed comment swallows the rest of the scanned part, so no later META can
            // count.
            if (end == std::string_view::npos) return {};
            // For "<!-->" at 0 the "-->" is found at 2 and the scan goes on at 5.
            pos = end + 3;
        } else if (StartsWithNoCase(text, pos, "<meta") && pos + 5 < text.size() &&
                   (IsHtmlSpace(text[pos + 5]) || text[pos + 5] == '/')) {
            // Skips "<meta" only; the reader passes over the blank or '/' behind it. Requiring
            // that character keeps a tag such as "<metadata>" out of this branch.
            pos += 5;
            std::string charset = MetaCharset(text, pos);
            // The first META that declares a charset wins; one without a charset does not end the
            // search.
            if (!charset.empty()) return charset;
        } else if (pos + 1 < text.size() &&
                   (IsLetter(text[pos + 1]) ||
                    (text[pos + 1] == '/' && pos + 2 < text.size() && IsLetter(text[pos + 2])))) {
            // Any other tag: its attributes are read over, so that a quoted '>' does not end it.
            pos += 1;
            while (pos < text.size() && !IsHtmlSpace(text[pos]) && text[pos] != '>') ++pos;
            TAttributeReader reader{text, pos};
            while (reader.Next()) {
            }
            pos = reader.Pos;
        } else if (pos + 1 < text.size() &&
                   (text[pos + 1] == '!' || text[pos + 1] == '/' || text[pos + 1] == '?')) {
            // Declarations such as a doctype, and "</" or "<?" forms that are no tags, end at the
            // first '>', quoted or not.
            const std::size_t end = text.find('>', pos);
            if (end == std::string_view::npos) return {};
            pos = end + 1;
        } else {
            // A '<' that opens no markup, as in "a < b", is plain text.
            ++pos;
        }
    }
    return {};
}

std::string DocumentToUtf8(std::string_view document) {
    // A byte-order mark is tested before the META, so it wins over a label that contradicts it.
    if (document.substr(0, 3) == "\xEF\xBB\xBF") return RepairedUtf8(document.substr(3));
    if (document.substr(0, 2) == "\xFE\xFF" || document.substr(0, 2) == "\xFF\xFE") {
        QStringDecoder decoder(document[0] == '\xFE' ? QStringConverter::Utf16BE
                                                     : QStringConverter::Utf16LE);
        return Decoded(decoder, document.substr(2));
    }
    const std::string label = DeclaredCharset(document);
    if (!label.empty()) {
        switch (KindOfLabel(label)) {
            case TEncodingKind::ekUtf8:
                // The declaration is kept even when the bytes break it: malformed ones are
                // replaced, and Windows-1252 is not tried.
                return RepairedUtf8(document);
            case TEncodingKind::ekWindows1252:
                return Windows1252ToUtf8(document);
            case TEncodingKind::ekOther: {
                QStringDecoder decoder(label.c_str());
                if (decoder.isValid()) return Decoded(decoder, document);
                // Leaves the switch for the check of the bytes below, as if no label had been
                // found.
                break;
            }
        }
    }
    // Plain ASCII passes as UTF-8. The bytes of "caf" followed by a lone 0xE9 do not, and are read
    // as Windows-1252, where 0xE9 is an accented e.
    return IsValidUtf8(document) ? std::string(document) : Windows1252ToUtf8(document);
}

}  // namespace orinthe
