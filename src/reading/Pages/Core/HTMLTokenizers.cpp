/*
 * Cuts HTML into tokens that are offsets into the caller's text, and reads attributes and entities
 * out of a single tag when asked. TokenizeHTML finds the bounds of tags, relying on HTMLTagEnd
 * where quoted values may hold a ">". A caller then passes one tag's text to TagAttributes or
 * TagAttribute, which scan it afresh and decode only the value wanted. Positions and name views
 * refer to the text passed in, so that text must outlive them.
 */
#include "reading/Pages/Core/HTMLTokenizers.h"

#include "foundation/GlobalUtils.h"
#include "foundation/Text/ParseUtils.h"
#include "foundation/Text/Unicode.h"

namespace orinthe {

namespace {

// Serves tag and attribute names alike. The unsigned cast lets bytes from 0x80 up count as name
// characters; as negative chars they would fail the comparison with the blank.
bool IsNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > ' ' && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\'';
}

}  // namespace

std::size_t HTMLTagEnd(std::string_view Html, std::size_t Lt) {
    const auto firstGt = [&] {
        const std::size_t gt = Html.find('>', Lt);
        return gt == std::string_view::npos ? Html.size() : gt + 1;
    };
    // Stays set across white space and is cleared by other characters, so a quote opens a value in
    // a= "x>y" but not in a=it's, where it is part of an unquoted value.
    bool afterEquals = false;
    std::size_t i = Lt + 1;
    while (i < Html.size()) {
        const char c = Html[i];
        if (c == '>') return i + 1;
        if (afterEquals && (c == '"' || c == '\'')) {
            std::size_t j = i + 1;
            // A quoted value runs to its closing quote, "<" and ">" included, as browsers
            // write them. Only a quote that never closes falls back to the first ">": no later
            // tag can then open that quote again, so the scans stay linear.
            while (j < Html.size() && Html[j] != c) ++j;
            if (j >= Html.size()) return firstGt();
            i = j + 1;
            afterEquals = false;
            continue;
        }
        if (c == '=') {
            afterEquals = true;
        } else if (!IsHtmlSpace(c)) {
            afterEquals = false;
        }
        ++i;
    }
    return Html.size();
}

// The tokens follow each other without gap or overlap and together cover the whole text, because
// each tag first flushes the text before it and then moves textStart to its own end. Empty text
// runs give no token.
std::vector<THTMLToken> TokenizeHTML(std::string_view Html) {
    std::vector<THTMLToken> tokens;
    std::size_t pos = 0;
    std::size_t textStart = 0;
    // The first ">" at or after the current place; npos when there is none left.
    std::size_t nextGt = Html.find('>');
    auto flushText = [&](std::size_t end) {
        if (end > textStart)
            tokens.push_back({THTMLTokenKind::Text, textStart, end - textStart, {}});
    };
    while (pos < Html.size()) {
        const std::size_t lt = Html.find('<', pos);
        if (lt == std::string_view::npos) break;
        // Searched again only once it has fallen behind, so the scans for ">" do not repeat over
        // the same bytes.
        if (nextGt != std::string_view::npos && nextGt < lt) nextGt = Html.find('>', lt);
        // Nothing further can be closed, so the rest, any "<" included, becomes text in the last
        // flush.
        if (nextGt == std::string_view::npos) break;
        const std::string_view rest = Html.substr(lt);
        THTMLToken token;
        token.Start = lt;
        std::size_t end = 0;
        if (rest.starts_with("<!--")) {
            const std::size_t close = Html.find("-->", lt + 4);
            end = close == std::string_view::npos ? Html.size() : close + 3;
            token.Kind = THTMLTokenKind::Comment;
        } else if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
            end = nextGt + 1;
            token.Kind = THTMLTokenKind::Declaration;
        } else {
            const bool closing = rest.size() > 1 && rest[1] == '/';
            std::size_t n = lt + (closing ? 2 : 1);
            const std::size_t nameStart = n;
            while (n < Html.size() && IsNameChar(Html[n])) ++n;
            // A "<" without a name, as in "a < b > c", is no tag. Only pos moves on; textStart
            // stays, which keeps the character in the running text.
            if (n == nameStart) {
                pos = lt + 1;
                continue;
            }
            token.Name = LowerCaseAsciiText(Html.substr(nameStart, n - nameStart));
            token.Kind = closing ? THTMLTokenKind::EndTag : THTMLTokenKind::StartTag;
            // An end tag stops at the next ">", while a start tag has to be scanned for quoted
            // values.
            end = closing ? nextGt + 1 : HTMLTagEnd(Html, lt);
        }
        flushText(lt);
        token.Length = end - lt;
        const bool raw = token.Kind == THTMLTokenKind::StartTag &&
                         (token.Name == "script" || token.Name == "style");
        // Built before the move below, which may empty token.Name; raw is worked out early for the
        // same reason.
        const std::string closeTag = "</" + token.Name;
        tokens.push_back(std::move(token));
        pos = textStart = end;
        // Script and style contents may hold "<" that opens no tag, so they are skipped to the
        // closing name in any case. The end tag itself is left to the next round of the loop.
        if (raw) {
            const std::size_t close = FindNoCase(Html, closeTag, pos);
            const std::size_t stop = close == std::string_view::npos ? Html.size() : close;
            flushText(stop);
            pos = textStart = stop;
            if (close == std::string_view::npos) break;
        }
        if (nextGt != std::string_view::npos && nextGt < pos) nextGt = Html.find('>', pos);
    }
    flushText(Html.size());
    return tokens;
}

// Value positions count from the "<" of the tag, and the names are views into Tag. Duplicates are
// all returned, in their order.
std::vector<THTMLAttribute> TagAttributes(std::string_view Tag) {
    std::vector<THTMLAttribute> attributes;
    std::size_t i = 1;
    while (i < Tag.size() && IsNameChar(Tag[i])) ++i;
    while (i < Tag.size()) {
        while (i < Tag.size() && (IsHtmlSpace(Tag[i]) || Tag[i] == '/')) ++i;
        if (i >= Tag.size() || Tag[i] == '>') break;
        const std::size_t nameStart = i;
        while (i < Tag.size() && IsNameChar(Tag[i])) ++i;
        // A stray "=" or quote where a name should begin is stepped over; without that the loop
        // would not advance.
        if (i == nameStart) {
            ++i;
            continue;
        }
        THTMLAttribute attribute;
        attribute.Name = Tag.substr(nameStart, i - nameStart);
        // Looks ahead with j so that i stays put when no "=" follows: in "checked name=x" the
        // first attribute ends without a value and the next one is read normally.
        std::size_t j = i;
        while (j < Tag.size() && IsHtmlSpace(Tag[j])) ++j;
        if (j < Tag.size() && Tag[j] == '=') {
            ++j;
            while (j < Tag.size() && IsHtmlSpace(Tag[j])) ++j;
            attribute.HasValue = true;
            if (j < Tag.size() && (Tag[j] == '"' || Tag[j] == '\'')) {
                const char quote = Tag[j];
                const std::size_t close = Tag.find(quote, j + 1);
                // Without a closing quote the value stops before the last byte, taken to be the
                // tag's ">". The length test below keeps the subtraction from wrapping when the
                // quote is itself the last byte.
                const std::size_t stop = close == std::string_view::npos ? Tag.size() - 1 : close;
                attribute.ValueStart = j + 1;
                attribute.ValueLength = stop > j + 1 ? stop - j - 1 : 0;
                i = close == std::string_view::npos ? Tag.size() : close + 1;
            } else {
                std::size_t k = j;
                while (k < Tag.size() && !IsHtmlSpace(Tag[k]) && Tag[k] != '>') ++k;
                attribute.ValueStart = j;
                attribute.ValueLength = k - j;
                i = k;
            }
        }
        attributes.push_back(attribute);
    }
    return attributes;
}

// An attribute without a value has length 0, so it gives the same empty result as a missing one.
std::string TagAttribute(std::string_view Tag, std::string_view Name) {
    for (const THTMLAttribute& attribute : TagAttributes(Tag)) {
        if (SameTextNoCase(attribute.Name, Name))
            return DecodeHTMLText(Tag.substr(attribute.ValueStart, attribute.ValueLength));
    }
    return {};
}

// Output is not scanned again, so "&amp;lt;" becomes "&lt;" and no more.
std::string DecodeHTMLText(std::string_view Text) {
    std::string out;
    out.reserve(Text.size());
    std::size_t pos = 0;
    while (pos < Text.size()) {
        const std::size_t amp = Text.find('&', pos);
        if (amp == std::string_view::npos) {
            out.append(Text.substr(pos));
            break;
        }
        out.append(Text.substr(pos, amp - pos));
        pos = amp;
        const char32_t c = DecodeHTMLEntity(Text, pos);
        // No entity here: the "&" is copied and reading resumes right behind it, whatever the call
        // did to pos.
        if (c == 0) {
            out += '&';
            pos = amp + 1;
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

}  // namespace orinthe
