/*
 * Keeps an HTML document as raw bytes with a list of tokens that refer to them by offset, and
 * edits the bytes rather than a tree. A charset declaration is found as a place in the document,
 * where it can be read or overwritten without touching the bytes around it. Each replacement
 * tokenizes again, so token indexes, offsets and charset places taken before one must not be used
 * after it. The conversion to plain text works apart from the document class, on tokens of its
 * own.
 */
#include "reading/Pages/Core/DocUtils.h"

#include "foundation/GlobalUtils.h"
#include "foundation/Text/Unicode.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

constexpr std::string_view kBOM = "\xEF\xBB\xBF";

bool IsUtf8Name(std::string_view charset) {
    return charset == "utf-8" || charset == "utf8";
}

// The place of the charset name inside a META tag's text: in its charset attribute, or after
// "charset=" in its content attribute. Length 0 when the tag declares none.
struct TCharsetPlace {
    std::size_t Start = 0;
    std::size_t Length = 0;
};

// The place counts from the start of the tag. The attributes are searched for charset first, so it
// wins even over a content attribute that stands before it. In the content value "text/html;
// charset=windows-1252" the match is at 11, the name runs from 19 to the end at 31, and the length
// is 12.
TCharsetPlace CharsetInMeta(std::string_view tag) {
    for (const THTMLAttribute& attribute : TagAttributes(tag)) {
        if (SameTextNoCase(attribute.Name, "charset"))
            return {attribute.ValueStart, attribute.ValueLength};
    }
    for (const THTMLAttribute& attribute : TagAttributes(tag)) {
        if (!SameTextNoCase(attribute.Name, "content")) continue;
        const std::string_view value = tag.substr(attribute.ValueStart, attribute.ValueLength);
        const std::size_t at = FindNoCase(value, "charset=");
        if (at == std::string_view::npos) return {};
        std::size_t start = at + 8;
        std::size_t stop = start;
        while (stop < value.size() && value[stop] != ';' && !IsBlankChar(value[stop])) ++stop;
        return {attribute.ValueStart + start, stop - start};
    }
    return {};
}

// The token index of the first META that declares a charset, and the place in the document.
int32_t FindCharsetMeta(const THTMLDocument& document, TCharsetPlace& place) {
    const auto& tokens = document.Tokens();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const THTMLToken& token = tokens[i];
        if (token.Kind != THTMLTokenKind::StartTag || token.Name != "meta") continue;
        TCharsetPlace found = CharsetInMeta(document.TokenText(token));
        // A META with no charset, or an empty one, does not end the search; a later one may still
        // declare it.
        if (found.Length == 0) continue;
        place = {token.Start + found.Start, found.Length};
        return static_cast<int32_t>(i);
    }
    return -1;
}

bool IsBlockTag(std::string_view name) {
    static constexpr std::string_view kBlocks[] = {
        "address", "blockquote", "center", "dd", "div", "dl", "dt",  "h1",
        "h2",      "h3",         "h4",     "h5", "h6",  "hr", "li",  "ol",
        "pre",     "table",      "td",     "th", "tr",  "ul", "form"};
    for (std::string_view block : kBlocks) {
        if (name == block) return true;
    }
    return false;
}

}  // namespace

// FTokens is built from FBytes, so FBytes has to stay declared before it in the class: members are
// initialized in the order of their declaration.
THTMLDocument::THTMLDocument(std::string Bytes)
    : FBytes(std::move(Bytes)), FTokens(TokenizeHTML(FBytes)) {}

THTMLDocument THTMLDocument::LoadFromFile(const std::string& FileName) {
    return THTMLDocument(platform::ReadWholeFile(FileName));
}

void THTMLDocument::SaveToFile(const std::string& FileName) const {
    platform::WriteFileAtomic(FileName, FBytes);
}

std::string_view THTMLDocument::TokenText(const THTMLToken& Token) const {
    return std::string_view(FBytes).substr(Token.Start, Token.Length);
}

void THTMLDocument::Replace(std::size_t Start, std::size_t Length, std::string_view Text) {
    FBytes.replace(Start, Length, Text);
    FTokens = TokenizeHTML(FBytes);
}

int32_t THTMLDocument::FindTag(std::string_view Name, bool EndTag) const {
    const THTMLTokenKind kind = EndTag ? THTMLTokenKind::EndTag : THTMLTokenKind::StartTag;
    for (std::size_t i = 0; i < FTokens.size(); ++i) {
        if (FTokens[i].Kind == kind && FTokens[i].Name == Name) return static_cast<int32_t>(i);
    }
    return -1;
}

std::string THTMLDocument::Charset() const {
    TCharsetPlace place;
    if (FindCharsetMeta(*this, place) < 0) return {};
    return LowerCaseAsciiText(std::string_view(FBytes).substr(place.Start, place.Length));
}

bool StripBOMFromWindows1252File(const std::string& FileName) {
    const std::string bytes = platform::ReadWholeFile(FileName);
    if (!bytes.starts_with(kBOM)) return false;
    // Only the declaration counts, not the words "charset=windows-1252" in the text.
    if (THTMLDocument(bytes).Charset() != "windows-1252") return false;
    platform::WriteFileAtomic(FileName, std::string_view(bytes).substr(kBOM.size()));
    return true;
}

bool ForceUTF8Charset(THTMLDocument& Document) {
    TCharsetPlace place;
    const int32_t meta = FindCharsetMeta(Document, place);
    if (meta >= 0) {
        const std::string charset = Document.Charset();
        if (IsUtf8Name(charset)) return false;
        Document.Replace(place.Start, place.Length, "utf-8");
    } else {
        const std::string declaration = "<meta charset=\"utf-8\">";
        const int32_t head = Document.FindTag("head");
        // Right behind the head's start tag, or at the very beginning when there is none: in
        // "<html><head>" the tag starts at 6 and is 6 long, so the declaration goes in at 12.
        const std::size_t at = head >= 0
                                   ? Document.Tokens()[static_cast<std::size_t>(head)].Start +
                                         Document.Tokens()[static_cast<std::size_t>(head)].Length
                                   : 0;
        Document.Replace(at, 0, declaration);
    }
    // An 8-bit text is read as Windows-1252, as the browser reads it.
    if (!IsValidUtf8(Document.Bytes())) {
        // Bytes that are already valid UTF-8, plain ASCII included, never get here and are not
        // converted twice. For the others a byte such as 0xE9 becomes C3 A9, and the document is
        // built anew so that its tokens fit the longer text.
        Document = THTMLDocument(Windows1252ToUtf8(Document.Bytes()));
    }
    return true;
}

// Apart from br, which writes its line break at once, breaks and blanks are only noted and then
// written when the next visible character comes. So blanks on both sides of a tag collapse into
// one: "a <b> b</b>" gives "a b".
std::string HTMLToText(std::string_view Html) {
    std::string out;
    int32_t pendingBreaks = 0;
    bool pendingSpace = false;
    const std::vector<THTMLToken> tokens = TokenizeHTML(Html);
    bool skip = false;
    for (const THTMLToken& token : tokens) {
        const std::string_view text = Html.substr(token.Start, token.Length);
        if (token.Kind == THTMLTokenKind::StartTag || token.Kind == THTMLTokenKind::EndTag) {
            const bool start = token.Kind == THTMLTokenKind::StartTag;
            if (token.Name == "script" || token.Name == "style" || token.Name == "title" ||
                token.Name == "head") {
                skip = start;
            } else if (token.Name == "br" && start) {
                out += '\n';
                pendingSpace = false;
            } else if (token.Name == "p") {
                // The larger request wins, not the sum: "</p><p>" asks for 2 line breaks, which
                // make one empty line, and not for 4.
                pendingBreaks = std::max(pendingBreaks, 2);
            } else if (IsBlockTag(token.Name)) {
                pendingBreaks = std::max(pendingBreaks, 1);
            }
            continue;
        }
        if (token.Kind != THTMLTokenKind::Text || skip) continue;
        const std::string decoded = DecodeHTMLText(text);
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            const char c = decoded[i];
            const bool nbsp = c == '\xC2' && i + 1 < decoded.size() && decoded[i + 1] == '\xA0';
            if (IsHtmlSpace(c)) {
                pendingSpace = true;
                continue;
            }
            if (!out.empty() && pendingBreaks > 0) {
                while (!out.empty() && out.back() == ' ') out.pop_back();
                // Line breaks already at the end count towards the request: in "a<br><p>b" the br
                // has written one of the 2, so one more is added.
                std::size_t have = 0;
                while (have < out.size() && out[out.size() - 1 - have] == '\n') ++have;
                for (std::size_t k = have; k < static_cast<std::size_t>(pendingBreaks); ++k)
                    out += '\n';
            } else if (pendingSpace && !out.empty() && out.back() != '\n') {
                out += ' ';
            }
            pendingBreaks = 0;
            pendingSpace = false;
            out += c;
            // Takes both bytes of a no-break space at once, so that the second is not tested on
            // its own and the space is kept where ordinary blanks collapse.
            if (nbsp) out += decoded[++i];
        }
    }
    // A br at the end has already written its line break, which is taken off here.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out;
}

}  // namespace orinthe
