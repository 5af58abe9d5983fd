/*
 * Converts book HTML to compact verse markup and that markup back to HTML, both ways in a single
 * walk over the tokens of TokenizeHTML. The way in keeps a stack of open elements and a count of
 * the hidden ones, which decide whether text is passed on; the way back needs no stack, since its
 * tags map to fixed output. Blanks are folded on the way in, and line breaks become BR tags on the
 * way back. The character-reference encoder stands apart and works directly on UTF-8 bytes.
 */
#include "reading/Pages/Core/HTMLFilters.h"

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/GlobalUtils.h"
#include "foundation/Text/Unicode.h"
#include "reading/Pages/Core/HTMLTokenizers.h"

namespace orinthe {

namespace {

// Elements that never have an end tag; they never count as open.
constexpr std::array<std::string_view, 18> kVoidElements = {
    "area", "base",  "basefont", "bgsound", "col",  "embed", "frame",  "hr",    "image",
    "img",  "input", "keygen",   "link",    "meta", "param", "source", "track", "wbr"};

// Expects a lower-case name, as the tokenizer delivers it. An element without an end tag that is
// missing from the table would stay on the stack and keep the end tags around it from matching.
bool IsVoidElement(std::string_view name) {
    for (std::string_view v : kVoidElements)
        if (v == name) return true;
    return false;
}

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// One open element. Only a span gets a flag, and at most one of the three; other elements are
// stacked just so that end tags pair up.
struct TStackItem {
    std::string Kind;
    bool VerseNumber = false;
    bool Footnote = false;
    bool ParagraphOnly = false;
};

// Text that is not valid UTF-8 goes through code points and back instead of being passed on as it
// stands, so the tokenizer sees newly encoded text.
std::string DecodeMarkup(std::string_view markup, bool utf8) {
    if (!utf8) return Windows1252ToUtf8(markup);
    if (IsValidUtf8(markup)) return std::string(markup);
    return Utf32ToUtf8(Utf8ToUtf32(markup));
}

void AppendCharRef(std::string& out, char32_t c) {
    if (c == 0xA0) {
        out += "&nbsp;";
        return;
    }
    out += "&#";
    out += std::to_string(static_cast<uint32_t>(c));
    out += ';';
}

}  // namespace

// An end tag acts only when it names the innermost open element; any other changes neither stack
// nor count. Nested hidden spans add up: for a paragraph-only span inside a footnote, hidden runs
// 1, 2, 1, 0, and text returns at 0.
std::string THTMLFilter::ExtractVerseMarkup(std::string_view html) const {
    std::string out;
    std::vector<TStackItem> stack;
    // The open footnotes and paragraph-only spans; text shows while there is none.
    int32_t hidden = 0;
    bool rawText = false;
    for (const THTMLToken& t : TokenizeHTML(html)) {
        const std::string_view piece = html.substr(t.Start, t.Length);
        // Taken before this tag changes the count. A verse number meets the same count at its
        // start and its end, because hidden spans opened inside it must be popped first, so both
        // marks are written or neither is.
        const bool emitting = hidden == 0;
        // Script or style contents come as the one text token right after the start tag, so the
        // flag lives for a single token. With empty contents the next token is the end tag and the
        // flag lapses.
        const bool skipText = rawText;
        rawText = false;
        switch (t.Kind) {
            case THTMLTokenKind::Text:
                if (emitting && !skipText) out += NormalizeBlanks(piece);
                break;
            case THTMLTokenKind::StartTag:
            case THTMLTokenKind::EndTag: {
                const bool start = t.Kind == THTMLTokenKind::StartTag;
                if (t.Name == "b" || t.Name == "em" || t.Name == "i" || t.Name == "sh") {
                    if (emitting) out += piece;
                } else if (t.Name == "br") {
                    // BR is caught before the stack code because it is not in the void table and
                    // would otherwise stay open.
                    out += "\r\n";
                } else if (start) {
                    rawText = t.Name == "script" || t.Name == "style";
                    if (IsVoidElement(t.Name)) break;
                    TStackItem item{t.Name};
                    if (t.Name == "span") {
                        const std::string cls = TagAttribute(piece, "class");
                        if (SameTextNoCase(cls, "versenum")) {
                            item.VerseNumber = true;
                            if (emitting) out += "<v>";
                        } else if (SameTextNoCase(cls, "fn") || SameTextNoCase(cls, "fntext")) {
                            item.Footnote = true;
                        } else if (SameTextNoCase(cls, "paraonly")) {
                            item.ParagraphOnly = true;
                        }
                        if (item.Footnote || item.ParagraphOnly) ++hidden;
                    }
                    stack.push_back(std::move(item));
                } else if (!stack.empty() && stack.back().Kind == t.Name) {
                    const TStackItem& top = stack.back();
                    if (top.VerseNumber && emitting) out += "</v>";
                    if (top.Footnote || top.ParagraphOnly) --hidden;
                    stack.pop_back();
                }
                break;
            }
            case THTMLTokenKind::Comment:
            case THTMLTokenKind::Declaration:
                break;
        }
    }
    return out;
}

std::string THTMLFilter::MarkupToHTML(std::string_view markup) const {
    const std::string text = DecodeMarkup(markup, FUtf8);
    std::string out;
    for (const THTMLToken& t : TokenizeHTML(text)) {
        const bool end = t.Kind == THTMLTokenKind::EndTag;
        switch (t.Kind) {
            case THTMLTokenKind::Text: {
                // A "<" or ">" that is no tag stays text in the page too.
                std::string piece;
                for (char c : std::string_view(text).substr(t.Start, t.Length)) {
                    if (c == '<')
                        piece += "&lt;";
                    else if (c == '>')
                        piece += "&gt;";
                    else
                        piece += c;
                }
                // Escaping has to come first: the BR tags added here would otherwise be escaped
                // too. An ampersand is left alone, which keeps character references intact.
                out += MarkupTextToHTML(piece);
                break;
            }
            case THTMLTokenKind::StartTag:
            case THTMLTokenKind::EndTag:
                if (t.Name == "v")
                    out += end ? "</span>" : "<span class=\"versenum\">";
                else if (t.Name == "sh")
                    out += end ? "</span>" : "<span class=fssh>";
                break;
            default:
                break;
        }
    }
    return out;
}

std::string MarkupTextToHTML(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (IsLineBreak(text[i])) {
            while (i < text.size() && IsLineBreak(text[i])) ++i;
            out += "<br>";
        } else if (text.substr(i, 2) == "\xC2\xA0") {
            // The no-break space is two bytes in UTF-8. At the last byte of the text substr yields
            // one byte, so the comparison fails without reading past the end.
            out += ' ';
            i += 2;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Blanks themselves are not folded: "a", blank, tab, LF, "b" gives two blanks between the letters.
// With source line breaks gone from text, CR LF is free to stand for BR in the compact markup.
std::string NormalizeBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\t' || IsLineBreak(c)) {
            while (i < text.size() && (text[i] == '\t' || IsLineBreak(text[i]))) ++i;
            out += ' ';
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// For example, E2 82 AC starts with 2 from the lead byte, grows to 0x82 and then 0x20AC, and is
// written as "&#8364;".
std::string EncodeUTF8AsCharRefs(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The sequence's length and the smallest code point of that length.
        std::size_t length = 0;
        char32_t least = 0;
        if (lead >= 0xC0 && lead <= 0xDF) {
            length = 2;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            least = 0x10000;
        }
        // Only this one byte is replaced, so reading resumes at the very next one.
        if (length == 0) {
            // A continuation byte without its lead, or a byte no UTF-8 text holds.
            AppendCharRef(out, kReplacementChar);
            ++i;
            continue;
        }
        char32_t c = lead & (0x7F >> length);
        std::size_t n = 1;
        // Stops at the first byte that is no continuation and leaves it for the next round: E2 82
        // 41 gives one replacement character and then "A".
        while (n < length && i + n < text.size() &&
               (static_cast<uint8_t>(text[i + n]) & 0xC0) == 0x80) {
            c = (c << 6) | (static_cast<uint8_t>(text[i + n]) & 0x3F);
            ++n;
        }
        i += n;
        // The lower bound rejects overlong forms: C1 81 decodes to 0x41, below the 0x80 a two-byte
        // sequence must reach.
        AppendCharRef(out, n == length && c >= least && IsScalarValue(c) ? c : kReplacementChar);
    }
    return out;
}

}  // namespace orinthe
