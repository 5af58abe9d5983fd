/*
 * Walks HTML text by byte position and picks out words, scripture references, Strong's tags and
 * sentence starts. TWordScanner::ScanWords is the main loop: it passes over markup with FindTagEnd
 * and RawTextElementEnd, reads a word with SkipWordChars (8-bit) or ReadDecodedWord (UTF-8), and
 * ReportWord then hands it to OnWord and tries the reference parser around it. Results stay in the
 * scanner's fields and in BibleRef and StrongsRef; a caller reads them and calls again with the
 * same pos to go on. NewText belongs between texts, because the remembered positions are offsets
 * into one text.
 */
#include "foundation/Text/ParseUtils.h"

#include <algorithm>
#include <array>

#include "foundation/GlobalUtils.h"
#include "foundation/Scripture/StrongsUtils.h"
#include "foundation/Text/Unicode.h"

namespace orinthe {

namespace {

struct TEntity {
    const char* Name;
    char32_t Code;
};

// The named character references of HTML 4.01 and "apos", sorted by byte value.
constexpr TEntity kEntities[] = {
    {"AElig", 198},    {"Aacute", 193},  {"Acirc", 194},   {"Agrave", 192},  {"Alpha", 913},
    {"Aring", 197},    {"Atilde", 195},  {"Auml", 196},    {"Beta", 914},    {"Ccedil", 199},
    {"Chi", 935},      {"Dagger", 8225}, {"Delta", 916},   {"ETH", 208},     {"Eacute", 201},
    {"Ecirc", 202},    {"Egrave", 200},  {"Epsilon", 917}, {"Eta", 919},     {"Euml", 203},
    {"Gamma", 915},    {"Iacute", 205},  {"Icirc", 206},   {"Igrave", 204},  {"Iota", 921},
    {"Iuml", 207},     {"Kappa", 922},   {"Lambda", 923},  {"Mu", 924},      {"Ntilde", 209},
    {"Nu", 925},       {"OElig", 338},   {"Oacute", 211},  {"Ocirc", 212},   {"Ograve", 210},
    {"Omega", 937},    {"Omicron", 927}, {"Oslash", 216},  {"Otilde", 213},  {"Ouml", 214},
    {"Phi", 934},      {"Pi", 928},      {"Prime", 8243},  {"Psi", 936},     {"Rho", 929},
    {"Scaron", 352},   {"Sigma", 931},   {"THORN", 222},   {"Tau", 932},     {"Theta", 920},
    {"Uacute", 218},   {"Ucirc", 219},   {"Ugrave", 217},  {"Upsilon", 933}, {"Uuml", 220},
    {"Xi", 926},       {"Yacute", 221},  {"Yuml", 376},    {"Zeta", 918},    {"aacute", 225},
    {"acirc", 226},    {"acute", 180},   {"aelig", 230},   {"agrave", 224},  {"alefsym", 8501},
    {"alpha", 945},    {"amp", 38},      {"and", 8743},    {"ang", 8736},    {"apos", 39},
    {"aring", 229},    {"asymp", 8776},  {"atilde", 227},  {"auml", 228},    {"bdquo", 8222},
    {"beta", 946},     {"brvbar", 166},  {"bull", 8226},   {"cap", 8745},    {"ccedil", 231},
    {"cedil", 184},    {"cent", 162},    {"chi", 967},     {"circ", 710},    {"clubs", 9827},
    {"cong", 8773},    {"copy", 169},    {"crarr", 8629},  {"cup", 8746},    {"curren", 164},
    {"dArr", 8659},    {"dagger", 8224}, {"darr", 8595},   {"deg", 176},     {"delta", 948},
    {"diams", 9830},   {"divide", 247},  {"eacute", 233},  {"ecirc", 234},   {"egrave", 232},
    {"empty", 8709},   {"emsp", 8195},   {"ensp", 8194},   {"epsilon", 949}, {"equiv", 8801},
    {"eta", 951},      {"eth", 240},     {"euml", 235},    {"euro", 8364},   {"exist", 8707},
    {"fnof", 402},     {"forall", 8704}, {"frac12", 189},  {"frac14", 188},  {"frac34", 190},
    {"frasl", 8260},   {"gamma", 947},   {"ge", 8805},     {"gt", 62},       {"hArr", 8660},
    {"harr", 8596},    {"hearts", 9829}, {"hellip", 8230}, {"iacute", 237},  {"icirc", 238},
    {"iexcl", 161},    {"igrave", 236},  {"image", 8465},  {"infin", 8734},  {"int", 8747},
    {"iota", 953},     {"iquest", 191},  {"isin", 8712},   {"iuml", 239},    {"kappa", 954},
    {"lArr", 8656},    {"lambda", 955},  {"lang", 9001},   {"laquo", 171},   {"larr", 8592},
    {"lceil", 8968},   {"ldquo", 8220},  {"le", 8804},     {"lfloor", 8970}, {"lowast", 8727},
    {"loz", 9674},     {"lrm", 8206},    {"lsaquo", 8249}, {"lsquo", 8216},  {"lt", 60},
    {"macr", 175},     {"mdash", 8212},  {"micro", 181},   {"middot", 183},  {"minus", 8722},
    {"mu", 956},       {"nabla", 8711},  {"nbsp", 160},    {"ndash", 8211},  {"ne", 8800},
    {"ni", 8715},      {"not", 172},     {"notin", 8713},  {"nsub", 8836},   {"ntilde", 241},
    {"nu", 957},       {"oacute", 243},  {"ocirc", 244},   {"oelig", 339},   {"ograve", 242},
    {"oline", 8254},   {"omega", 969},   {"omicron", 959}, {"oplus", 8853},  {"or", 8744},
    {"ordf", 170},     {"ordm", 186},    {"oslash", 248},  {"otilde", 245},  {"otimes", 8855},
    {"ouml", 246},     {"para", 182},    {"part", 8706},   {"permil", 8240}, {"perp", 8869},
    {"phi", 966},      {"pi", 960},      {"piv", 982},     {"plusmn", 177},  {"pound", 163},
    {"prime", 8242},   {"prod", 8719},   {"prop", 8733},   {"psi", 968},     {"quot", 34},
    {"rArr", 8658},    {"radic", 8730},  {"rang", 9002},   {"raquo", 187},   {"rarr", 8594},
    {"rceil", 8969},   {"rdquo", 8221},  {"real", 8476},   {"reg", 174},     {"rfloor", 8971},
    {"rho", 961},      {"rlm", 8207},    {"rsaquo", 8250}, {"rsquo", 8217},  {"sbquo", 8218},
    {"scaron", 353},   {"sdot", 8901},   {"sect", 167},    {"shy", 173},     {"sigma", 963},
    {"sigmaf", 962},   {"sim", 8764},    {"spades", 9824}, {"sub", 8834},    {"sube", 8838},
    {"sum", 8721},     {"sup", 8835},    {"sup1", 185},    {"sup2", 178},    {"sup3", 179},
    {"supe", 8839},    {"szlig", 223},   {"tau", 964},     {"there4", 8756}, {"theta", 952},
    {"thetasym", 977}, {"thinsp", 8201}, {"thorn", 254},   {"tilde", 732},   {"times", 215},
    {"trade", 8482},   {"uArr", 8657},   {"uacute", 250},  {"uarr", 8593},   {"ucirc", 251},
    {"ugrave", 249},   {"uml", 168},     {"upsih", 978},   {"upsilon", 965}, {"uuml", 252},
    {"weierp", 8472},  {"xi", 958},      {"yacute", 253},  {"yen", 165},     {"yuml", 255},
    {"zeta", 950},     {"zwj", 8205},    {"zwnj", 8204},
};

constexpr bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool IsAsciiUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool IsAsciiLower(char c) {
    return c >= 'a' && c <= 'z';
}

constexpr char AsciiUpper(char c) {
    return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether pos is at the end of the text: its size, or a zero byte.
bool AtEnd(std::string_view text, std::size_t pos) {
    return pos >= text.size() || text[pos] == 0;
}

// A "," and three digits at pos, right after a digit: a thousands group.
bool ThousandsGroupAt(std::string_view text, std::size_t pos) {
    // The size test makes sure that all three digits exist before they are read. In "12,345" the
    // comma at 2 passes; in "12,34" it does not.
    return pos + 3 < text.size() && text[pos] == ',' && IsAsciiDigit(text[pos + 1]) &&
           IsAsciiDigit(text[pos + 2]) && IsAsciiDigit(text[pos + 3]);
}

// Whether the character at pos may stand in a word (apostrophes aside).
bool IsWordCharAt(std::string_view text, std::size_t pos, bool utf8) {
    const auto b = static_cast<uint8_t>(text[pos]);
    if (b < 0x80 || !utf8) return IsWordCharByte(b);
    std::size_t q = pos;
    return IsWordChar(DecodeUtf8(text, q));
}

// The byte length of the character at pos (a code point in UTF-8 text).
std::size_t CharLengthAt(std::string_view text, std::size_t pos, bool utf8) {
    if (!utf8 || static_cast<uint8_t>(text[pos]) < 0x80) return 1;
    std::size_t q = pos;
    DecodeUtf8(text, q);
    return q - pos;
}

bool IsCapitalAt(std::string_view text, std::size_t pos, bool utf8) {
    const auto b = static_cast<uint8_t>(text[pos]);
    if (b < 0x80) return IsAsciiUpper(static_cast<char>(b));
    if (!utf8) return IsUpperByte(b);
    std::size_t q = pos;
    return IsUpperChar(DecodeUtf8(text, q));
}

// Case-insensitive: name is the beginning of word (or all of it); "?" in word matches anything.
bool BeginsListWord(std::string_view name, std::string_view word) {
    // An empty name is refused here, since it would otherwise begin every word in the list.
    if (name.empty() || name.size() > word.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (word[i] != '?' && AsciiUpper(name[i]) != AsciiUpper(word[i])) return false;
    }
    return true;
}

template <std::size_t N>
bool BeginsAnyListWord(std::string_view name, const std::array<std::string_view, N>& words) {
    return std::any_of(words.begin(), words.end(),
                       [name](std::string_view w) { return BeginsListWord(name, w); });
}

constexpr std::array<std::string_view, 7> kBreakTags = {"BR", "DIV", "H?", "IMG", "LI", "P", "PRE"};
constexpr std::array<std::string_view, 3> kAbbreviations = {"Cf", "lit", "St"};
// Must match the longest entry in kAbbreviations: IsSentenceBreak looks back no further, so a
// longer entry would not be found until this is raised.
constexpr std::size_t kLongestAbbreviation = 3;
constexpr std::array<std::string_view, 3> kRawTextTags = {"script", "style", "textarea"};

// ---- The reference parser, as the scanner uses it.

bool HasRefMatch(const TBibleRef& ref, std::string_view text) {
    return ref.HasMatchIn(text);
}
std::size_t RefMatchStart(const TBibleRef& ref) {
    return ref.MatchStart;
}
std::size_t RefMatchEnd(const TBibleRef& ref) {
    return ref.MatchEnd();
}

void WidenRefMatch(TBibleRef& ref, std::size_t start, std::size_t length) {
    ref.MatchStart = start;
    ref.MatchLength = static_cast<int32_t>(length);
}

bool IsStrictBookName(std::string_view word) {
    int32_t book = 0;
    return LookupBookName(word, book, true);
}

}  // namespace

// ---- Entities and word helpers

char32_t DecodeHTMLEntity(std::string_view text, std::size_t& pos) {
    // pos must be at the "&". On success it moves past the entity; for an unknown name it moves
    // just past the "&", so a caller's loop advances in either case.
    std::size_t q = pos + 1;
    if (q < text.size() && text[q] == '#') {
        ++q;
        const bool hex = q < text.size() && (text[q] == 'x' || text[q] == 'X');
        if (hex) ++q;
        // Digits accumulate under a cap one above kMaxCodePoint, so a very long number cannot wrap
        // round to a valid code. "&#x41;" gives 4, then 4 * 16 + 1 = 65, the letter A.
        char32_t value = 0;
        while (q < text.size()) {
            const int d = hex ? HexValue(text[q]) : (IsAsciiDigit(text[q]) ? text[q] - '0' : -1);
            if (d < 0) break;
            // Every digit belongs to the entity; the value only needs to stay out of range.
            value = std::min<char32_t>(value * (hex ? 16 : 10) + static_cast<char32_t>(d),
                                       kMaxCodePoint + 1);
            ++q;
        }
        if (q < text.size() && text[q] == ';') ++q;
        pos = q;
        // Zero covers both "&#0;" and a number without digits; the characters read are consumed
        // all the same.
        if (value == 0) return 0;
        return IsScalarValue(value) ? value : kReplacementChar;
    }
    if (q >= text.size()) {
        pos = q;
        return 0;
    }
    const std::size_t nameStart = q++;
    while (q < text.size() && (IsAsciiLetter(text[q]) || IsAsciiDigit(text[q]))) ++q;
    const std::string_view name = text.substr(nameStart, q - nameStart);
    // The binary search depends on kEntities being in byte order, capitals before small letters
    // and "sup" before "sup1". A new row in the wrong place makes lookups miss.
    const auto* it = std::lower_bound(
        std::begin(kEntities), std::end(kEntities), name,
        [](const TEntity& e, std::string_view n) { return std::string_view(e.Name) < n; });
    if (it == std::end(kEntities) || std::string_view(it->Name) != name) {
        // Only the "&" is stepped over, so the letters of "&foo;" can still be read as a word.
        pos = nameStart;
        return 0;
    }
    if (q < text.size() && text[q] == ';') ++q;
    pos = q;
    return it->Code;
}

// Moves pos over one word without decoding entities. Apostrophes are walked over in either mode,
// so "don't" stays whole; the mode decides whether those at the end are given back.
void SkipWordChars(std::string_view text, std::size_t& pos, bool apostrophesInWords, bool utf8) {
    const std::size_t start = pos;
    while (!AtEnd(text, pos)) {
        const char c = text[pos];
        if (c == '\'') {
            ++pos;
        } else if (IsAsciiDigit(c)) {
            // Digit groups are joined, so "1,234,567" is one word, while "1,23" ends at the comma.
            ++pos;
            while (ThousandsGroupAt(text, pos)) pos += 4;
        } else if (IsWordCharAt(text, pos, utf8)) {
            pos += CharLengthAt(text, pos, utf8);
        } else {
            break;
        }
    }
    // "dogs'" ends after the s. A run of apostrophes alone goes back to start, which tells the
    // caller that no word was found.
    if (!apostrophesInWords) {
        while (pos > start && text[pos - 1] == '\'') --pos;
    }
}

// Returns the index of the ">" that closes the tag at pos, or kNoPos. A ">" inside a quoted value,
// as in title="x > y", is passed over. If the quoting turns out to be broken, the search starts
// afresh and takes the first ">" after pos.
std::size_t FindTagEnd(std::string_view text, std::size_t pos) {
    const auto firstClose = [&]() {
        for (std::size_t p = pos + 1; !AtEnd(text, p); ++p)
            if (text[p] == '>') return p;
        return kNoPos;
    };
    char quote = 0;
    char before = 0;  // the last character outside quotes that is not white space
    for (std::size_t p = pos + 1; !AtEnd(text, p); ++p) {
        const char c = text[p];
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
                before = c;
            } else if (c == '<') {
                // A "<" inside a value is taken as a sign that the quote was left open, so quoting
                // is ignored for this tag instead of swallowing the text after it.
                return firstClose();
            }
            continue;
        }
        if (c == '>') return p;
        // A quote opens a value only after "=", with white space allowed between. A stray
        // apostrophe elsewhere in the tag therefore hides no ">".
        if ((c == '"' || c == '\'') && before == '=') {
            quote = c;
        } else if (!IsXmlSpace(c)) {
            before = c;
        }
    }
    return quote != 0 ? firstClose() : kNoPos;
}

// Takes the part of a tag after its name. Names come out in lower case, values as written with
// entities undecoded, and repeated names are kept in order.
std::vector<TTagAttribute> ReadTagAttributes(std::string_view attrs) {
    std::vector<TTagAttribute> result;
    size_t p = 0;
    while (p < attrs.size()) {
        while (p < attrs.size() && (IsXmlSpace(attrs[p]) || attrs[p] == '/')) ++p;
        const size_t nameStart = p;
        while (p < attrs.size() && !IsXmlSpace(attrs[p]) && attrs[p] != '=' && attrs[p] != '/') ++p;
        // A "=" without a name before it stops both loops above at the same place, so it is
        // stepped over to make progress.
        if (p == nameStart) {
            ++p;
            continue;
        }
        TTagAttribute attribute;
        for (size_t i = nameStart; i < p; ++i) attribute.Name += LowerCaseAscii(attrs[i]);
        // q looks ahead for "=" past white space. Without one, p stays behind the name, so the
        // next word becomes an attribute of its own and this one has an empty Value.
        size_t q = p;
        while (q < attrs.size() && IsXmlSpace(attrs[q])) ++q;
        if (q < attrs.size() && attrs[q] == '=') {
            ++q;
            while (q < attrs.size() && IsXmlSpace(attrs[q])) ++q;
            if (q < attrs.size() && (attrs[q] == '"' || attrs[q] == '\'')) {
                const char quote = attrs[q];
                const size_t close = attrs.find(quote, q + 1);
                const size_t end = close == std::string_view::npos ? attrs.size() : close;
                attribute.Value = attrs.substr(q + 1, end - q - 1);
                p = end == attrs.size() ? end : end + 1;
            } else {
                const size_t start = q;
                while (q < attrs.size() && !IsXmlSpace(attrs[q])) ++q;
                attribute.Value = attrs.substr(start, q - start);
                p = q;
            }
        }
        result.push_back(std::move(attribute));
    }
    return result;
}

// Returns the first match, or nullptr. name must be lower case, as ReadTagAttributes stores it,
// and the pointer lasts only as long as the vector is left unchanged.
const TTagAttribute* FindTagAttribute(const std::vector<TTagAttribute>& attributes,
                                      std::string_view name) {
    for (const TTagAttribute& a : attributes)
        if (a.Name == name) return &a;
    return nullptr;
}

// Finds where a script, style or textarea element ends, so its content is not read as words or
// tags. Returns kNoPos unless pos is at such an opening tag; an element left unclosed reaches to
// the end of the text.
std::size_t RawTextElementEnd(std::string_view text, std::size_t pos) {
    if (AtEnd(text, pos) || text[pos] != '<') return kNoPos;
    std::size_t nameEnd = pos + 1;
    while (nameEnd < text.size() && IsAsciiLetter(text[nameEnd])) ++nameEnd;
    const std::string_view name = text.substr(pos + 1, nameEnd - pos - 1);
    const auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
    };
    const auto tag = std::find_if(kRawTextTags.begin(), kRawTextTags.end(),
                                  [&](std::string_view t) { return same(name, t); });
    if (tag == kRawTextTags.end()) return kNoPos;
    if (nameEnd < text.size() && !IsXmlSpace(text[nameEnd]) && text[nameEnd] != '>' &&
        text[nameEnd] != '/') {
        return kNoPos;
    }
    const std::size_t open = FindTagEnd(text, pos);
    if (open == kNoPos) return text.size();
    std::size_t p = open + 1;
    for (; !AtEnd(text, p); ++p) {
        if (text[p] != '<' || p + 1 >= text.size() || text[p + 1] != '/') continue;
        const std::size_t after = p + 2 + tag->size();
        if (after > text.size() || !same(text.substr(p + 2, tag->size()), *tag)) continue;
        if (after < text.size() && IsAsciiLetter(text[after])) continue;
        const std::size_t close = FindTagEnd(text, p);
        return close == kNoPos ? text.size() : close + 1;
    }
    return std::min(p, text.size());
}

// Leaves pos at the first byte that may start a word, or at the end. Tags are jumped whole, and a
// tag without an end takes the rest of the text.
void SkipToWordStart(std::string_view text, std::size_t& pos, bool utf8) {
    while (!AtEnd(text, pos)) {
        const char c = text[pos];
        if (c == '\'' || IsWordCharAt(text, pos, utf8)) return;
        if (c == '<') {
            const std::size_t close = FindTagEnd(text, pos);
            pos = close == kNoPos ? text.size() : close + 1;
        } else if (c == '&') {
            std::size_t q = pos;
            // Decoding works on the copy q, so a letter entity leaves pos at its "&" for whoever
            // reads the word. Other entities are passed over.
            if (IsWordChar(DecodeHTMLEntity(text, q))) return;
            pos = q;
        } else {
            pos += CharLengthAt(text, pos, utf8);
        }
    }
    pos = std::min(pos, text.size());
}

// Reads one word of UTF-8 text with its entities decoded and leaves pos behind it. The word comes
// back empty when the first character cannot be in a word. At kMaxDecodedWord characters the word
// is cut and the rest is left at pos for the next read.
void ReadDecodedWord(std::string_view text, std::size_t& pos, std::string& word) {
    std::u32string chars;
    bool above127 = false;
    while (chars.size() < kMaxDecodedWord && !AtEnd(text, pos)) {
        const char c = text[pos];
        if (c == '\'' || IsAsciiLetter(c)) {
            chars += static_cast<char32_t>(c);
            ++pos;
        } else if (IsAsciiDigit(c)) {
            chars += static_cast<char32_t>(c);
            ++pos;
            while (ThousandsGroupAt(text, pos) && chars.size() + 4 <= kMaxDecodedWord) {
                for (int i = 0; i < 4; ++i) chars += static_cast<char32_t>(text[pos++]);
            }
        } else if (c == '&') {
            std::size_t q = pos;
            const char32_t decoded = DecodeHTMLEntity(text, q);
            if (!IsWordChar(decoded)) {
                // A Strong's tag right after a word is no part of it: leave it to the scanner,
                // as in 8-bit text.
                TStrongsRef scratch;
                std::size_t tagEnd = pos;
                // The entity that ends a word is consumed with it, apart from a Strong's tag
                // directly after a word, where pos stays at the "&". With no word read yet pos has
                // to move on, or the caller would meet the same entity again.
                if (chars.empty() || decoded != U'<' || !MatchStrongsTag(text, tagEnd, scratch)) {
                    pos = q;
                }
                break;
            }
            pos = q;
            chars += decoded;
            above127 = above127 || decoded > 127;
        } else if (static_cast<uint8_t>(c) >= 0x80) {
            std::size_t q = pos;
            const char32_t decoded = DecodeUtf8(text, q);
            if (!IsWordChar(decoded)) break;
            chars += decoded;
            above127 = true;
            pos = q;
        } else {
            break;
        }
    }
    // SearchForm is applied only when a character above 127 was seen; plain ASCII words are copied
    // with their case unchanged.
    if (above127) {
        word = SearchForm(std::u32string_view(chars));
    } else {
        word.assign(chars.begin(), chars.end());
    }
}

// Tells whether a sentence ends at pos: at an opening or closing tag from kBreakTags, or at ".",
// "!" or "?" judged by the characters on both sides.
bool IsSentenceBreak(std::string_view text, std::size_t pos, bool utf8) {
    if (AtEnd(text, pos)) return false;
    const char c = text[pos];
    if (c == '<') {
        std::size_t q = pos + 1;
        if (q < text.size() && text[q] == '/') ++q;
        const std::size_t nameStart = q;
        while (q < text.size() && (IsAsciiLetter(text[q]) || IsAsciiDigit(text[q]))) ++q;
        return BeginsAnyListWord(text.substr(nameStart, q - nameStart), kBreakTags);
    }
    if (c != '.' && c != '!' && c != '?') return false;

    // Not after white space, another "." or a capital (an initial), and not after a one-letter
    // word; a character that is not there counts as a blank.
    if (pos == 0) return false;
    const std::size_t before = utf8 ? PrevUtf8Start(text, pos) : pos - 1;
    // In "J. Smith" the capital before the point marks an initial. The later points of an ellipsis
    // fail on the "." before them, the first on the "." after it.
    if (IsXmlSpace(text[before]) || text[before] == '.' || IsCapitalAt(text, before, utf8)) {
        return false;
    }
    if (before == 0) return false;
    const std::size_t twoBefore = utf8 ? PrevUtf8Start(text, before) : before - 1;
    if (text[twoBefore] == ' ' || text[twoBefore] == '(') return false;

    // The word before, looked for no further back than the longest abbreviation: a longer word
    // is none of them (and text without blanks stays linear).
    const auto wordBreak = [&](std::size_t at) {
        return at == 0 || IsXmlSpace(text[at - 1]) || text[at - 1] == '(';
    };
    // In "see Cf. Mark" the start lands on the C and "Cf" is found, so the point ends no sentence.
    // The walk gives up after four steps.
    std::size_t wordStart = pos;
    while (pos - wordStart <= kLongestAbbreviation && !wordBreak(wordStart)) --wordStart;
    if (wordBreak(wordStart) &&
        BeginsAnyListWord(text.substr(wordStart, pos - wordStart), kAbbreviations)) {
        return false;
    }

    std::size_t next = pos + 1;
    while (next < text.size() && IsXmlSpace(text[next])) ++next;
    if (AtEnd(text, next)) return false;
    const char n = text[next];
    if (n == '"' || n == '&' || n == '\'' || n == '(' || n == '<') return true;
    if (IsCapitalAt(text, next, utf8)) return true;
    // A digit followed by a point is taken as a numbered item, as in "Done. 2. Next". The point in
    // "13.14" fails, because a 4 follows the 1.
    return n >= '1' && n <= '9' && next + 1 < text.size() && text[next + 1] == '.';
}

// ---- TWordScanner

TWordScanner::TWordScanner(TWordScanOptions options)
    : FOptions(options),
      FStrongsWords((options & 0xFF) != 0),
      FApostrophes(((options >> 8) & 0xFF) != 0),
      FUtf8(((options >> 16) & 0xFF) != 0) {}

bool TWordScanner::IsWordStartAt(std::string_view text, std::size_t pos) const {
    const char c = text[pos];
    return c == '&' || c == '\'' || IsWordCharAt(text, pos, FUtf8);
}

// Handles a Strong's tag at pos in one of two ways. With StrongsRef set, the tag is stored there
// and StrongsFound ends the scan. Without it, the tag is passed over if FStrongsWords is on and
// the scan is not in marker mode, so its text is not read as words.
TWordScanner::TTagResult TWordScanner::TryStrongsTag(std::string_view text, std::size_t& pos,
                                                     bool marker) {
    if (StrongsRef != nullptr) {
        if (BibleRef != nullptr) StrongsRef->VerseContext = BibleRef->SavedContext;
        if (!MatchStrongsTag(text, pos, *StrongsRef)) return TTagResult::None;
        StrongsFound = true;
        if (FStrongsWords) {
            // The tag shares the index of the word before it. After word 5 WordIndex is 6; the tag
            // is reported as 5 and WordIndex returns to 6. At the start of a count the tag takes
            // index 0 itself.
            if (WordIndex > 0) --WordIndex;
            if (OnWord) OnWord("<" + StrongsRef->TagText + ">", WordIndex);
            ++WordIndex;
        }
        return TTagResult::Found;
    }
    if (FStrongsWords && !marker) {
        TStrongsRef scratch;
        if (MatchStrongsTag(text, pos, scratch)) return TTagResult::Skipped;
    }
    return TTagResult::None;
}

void TWordScanner::ReportWord(std::string_view text, std::size_t pos) {
    const bool emptyAtSpace = Word.empty() && (AtEnd(text, pos) || IsXmlSpace(text[pos]));
    if (OnWord && !emptyAtSpace) OnWord(Word, WordIndex);
    ++WordIndex;
    ++WordCount;
    if (BibleRef == nullptr || Word.empty()) return;
    const bool hasMatch = HasRefMatch(*BibleRef, text);
    // The word starts before the end of the reference found last, so parsing it again could report
    // that reference twice.
    if (hasMatch && FWordStart < RefMatchEnd(*BibleRef)) return;

    std::size_t parseAt = kNoPos;
    TRefParseOptions options = RefOptions;
    if (Word.size() <= 3 && Word[0] >= '1' && Word[0] <= '9') {
        // A number may continue a reference list: parse from the word before it.
        parseAt = PrevWordStart == kNoPos ? FWordStart : PrevWordStart;
        // Parsing does not reach back beyond the start of the reference being continued.
        if (hasMatch) parseAt = std::max(parseAt, RefMatchStart(*BibleRef));
        if (parseAt < text.size() && IsXmlSpace(text[parseAt])) parseAt = FWordStart;
    } else if (Word.size() >= 2 && IsAsciiUpper(Word[0]) && IsAsciiLower(Word[1]) &&
               IsStrictBookName(Word)) {
        PrevWordStart = FWordStart;
        parseAt = FWordStart;
        options |= rpoFirstTwoTokens;
    }
    if (parseAt != kNoPos && parseAt < text.size() &&
        ParseScriptureRef(text, parseAt, *BibleRef, options)) {
        // This ends the loop in ScanWords after the current word, not after the reference. When
        // the scan resumes, the words still inside the reference are held back by the test against
        // RefMatchEnd.
        RefFound = true;
    }
}

// Reads a reference written between double underscores; pos is just after the opening pair. On
// success the match is widened to take in both pairs and pos moves behind the closing one.
bool TWordScanner::ScanMarkedRef(std::string_view text, std::size_t& pos) {
    if (BibleRef == nullptr || AtEnd(text, pos)) return false;
    const char c = text[pos];
    if (!((c >= '1' && c <= '4') || IsAsciiLetter(c))) return false;
    if (!ParseScriptureRef(text, pos, *BibleRef, RefOptions | rpoNeedBook)) return false;
    const std::size_t end = RefMatchEnd(*BibleRef);
    std::size_t extra = 0;
    if (text.substr(std::min(end, text.size())).starts_with("__")) {
        extra = 0;
    } else if (text.substr(std::min(end, text.size())).starts_with(".__")) {
        extra = 1;
    } else {
        return false;
    }
    const std::size_t start = RefMatchStart(*BibleRef);
    if (start < 2) return false;
    // For "__John 3:16__" start is 2 and end is 11, so the match becomes start 0, length 9 + 0 + 4
    // = 13. A point before the closing pair adds one more.
    WidenRefMatch(*BibleRef, start - 2, end - start + extra + 4);
    MarkedRefFound = true;
    pos = end + extra + 2;
    return true;
}

// Call this before scanning another text: ScanWords recognises a change by the text's address,
// which stays the same when a buffer is refilled. WordIndex is not reset here, so numbering runs
// on unless the caller changes it.
void TWordScanner::NewText() {
    PrevWordStart = kNoPos;
    FWordStart = kNoPos;
    FLastText = nullptr;
    if (BibleRef != nullptr) BibleRef->NewText();
}

// Scans from pos until limit, a zero byte, the word numbered stopIndex, or the first reference or
// Strong's tag found. A stopIndex of -1 selects marker mode, which also stops at "<" and at a
// doubled "@" or "~". WordCount starts afresh with each call, while WordIndex carries on. The
// result is the start of an anchor tag still open at the stop, otherwise kNoPos.
std::size_t TWordScanner::ScanWords(std::string_view text, std::size_t& pos, int32_t stopIndex,
                                    std::size_t limit) {
    const bool marker = stopIndex == -1;
    const std::size_t end = std::min(limit, text.size());
    WordCount = 0;
    RefFound = false;
    MarkedRefFound = false;
    StrongsFound = false;
    SentenceStart = kNoPos;
    if (text.data() != FLastText) PrevWordStart = kNoPos;  // it belonged to another text
    FLastText = text.data();

    bool keepPrev = false;
    if (BibleRef != nullptr && PrevWordStart != kNoPos) {
        // The previous word is kept across calls as a starting point for reference lists, unless
        // the current match reaches it; then both positions restart at pos.
        keepPrev = !HasRefMatch(*BibleRef, text) || RefMatchEnd(*BibleRef) < PrevWordStart;
    }
    if (keepPrev) {
        FWordStart = PrevWordStart;
    } else {
        FWordStart = pos;
        PrevWordStart = pos;
    }

    std::size_t openAnchor = kNoPos;
    std::size_t& p = pos;
    while (!RefFound && !MarkedRefFound && !StrongsFound && p < end) {
        const char c = text[p];
        if (c == 0 || (marker && c == '<')) break;

        if (IsWordStartAt(text, p)) {
            if (c == '&') {
                const TTagResult tag = TryStrongsTag(text, p, marker);
                if (tag != TTagResult::None) continue;
                if (!FUtf8) {
                    // Skip the entity: up to a ";" among the next nine characters.
                    std::size_t q = p + 1;
                    const std::size_t stop = std::min(text.size(), p + 10);
                    while (q < stop && text[q] != ';' && text[q] != 0 &&
                           !(marker && text[q] == '<')) {
                        ++q;
                    }
                    // "&nbsp;" is passed whole. In "AT&T said" no ";" follows within reach, so
                    // only the "&" is passed and "T" becomes the next word.
                    p = q < stop && text[q] == ';' ? q + 1 : p + 1;
                    continue;
                }
            } else if (c == '\'' && !FApostrophes) {
                // With apostrophes off, one before a word is not part of it: "'tis" is read as
                // "tis".
                ++p;
                continue;
            }
            // Tested before reading, so pos stays in front of the word with that number, or at an
            // entity before it. From WordIndex 0, a stopIndex of 3 reports words 0, 1 and 2, and a
            // later call can go on from the same pos.
            if (WordIndex == stopIndex) break;
            PrevWordStart = FWordStart;
            FWordStart = p;
            if (FUtf8) {
                ReadDecodedWord(text, p, Word);
                if (Word.empty()) {
                    // A non-word entity has already moved p. If nothing moved, one byte is stepped
                    // over so the loop cannot stall.
                    if (p == FWordStart) ++p;
                    continue;
                }
            } else {
                SkipWordChars(text, p, FApostrophes, false);
                if (p == FWordStart) {
                    ++p;
                    continue;
                }
                Word.assign(text.substr(FWordStart, p - FWordStart));
            }
            ReportWord(text, p);
            continue;
        }

        if (IsXmlSpace(c)) {
            ++p;
            continue;
        }

        if (c == '<') {
            const std::size_t tagStart = p;
            PrevWordStart = tagStart;
            const std::size_t rawEnd = RawTextElementEnd(text, tagStart);
            if (rawEnd != kNoPos) {
                p = rawEnd;
                continue;
            }
            ++p;
            bool closing = false;
            if (p < text.size() && text[p] == '/') {
                closing = true;
                ++p;
            }
            if (p < text.size() && (text[p] == 'a' || text[p] == 'A') &&
                !(p + 1 < text.size() && IsAsciiLetter(text[p + 1]))) {
                // The name must be "a" alone, so "abbr" does not count. An end tag clears the
                // mark, and a later opening tag replaces it.
                openAnchor = closing ? kNoPos : tagStart;
            }
            const std::size_t close = FindTagEnd(text, tagStart);
            p = close == kNoPos ? text.size() : close + 1;
            if (IsSentenceBreak(text, tagStart, FUtf8)) SentenceStart = p;
            continue;
        }

        // Any other character.
        const char next = p + 1 < text.size() ? text[p + 1] : '\0';
        if (marker) {
            if ((c == '@' || c == '~') && next == c) break;
            if (c == '_' && next == '_') {
                p += 2;
                if (ScanMarkedRef(text, p)) break;
                continue;
            }
            if (c == '@' || c == '~' || c == '_') {
                ++p;
                continue;
            }
        } else if (IsSentenceBreak(text, p, FUtf8)) {
            SentenceStart = p + 1;
            // A quote right after the mark is taken to close the sentence just ended, so the new
            // one starts behind it.
            if (next == '"' || next == '\'') ++SentenceStart;
        }
        if (c == '(') {
            // Makes the parenthesis a barrier: the next word takes this position as PrevWordStart,
            // so a number just inside is not parsed together with words before the "(".
            FWordStart = p + 1;
            if (BibleRef != nullptr && (RefOptions & rpoKeepGroups) != 0) PushRange(*BibleRef);
        } else if (c == ')') {
            if (BibleRef != nullptr && (RefOptions & rpoKeepGroups) != 0) {
                PopRange(*BibleRef, (RefOptions & rpoNeedBook) != 0);
            }
        }
        if (TryStrongsTag(text, p, marker) != TTagResult::None) continue;
        // Step over the whole run of this character.
        const std::size_t length = CharLengthAt(text, p, FUtf8);
        const std::string_view same = text.substr(p, length);
        p += length;
        while (p < text.size() && text.substr(p, length) == same) p += length;
    }
    return marker ? kNoPos : openAnchor;
}

// Returns the position behind the sentence running at pos, or the text size when no break follows.
// Tags other than break tags are jumped over, so a point in an attribute ends nothing.
size_t SentenceExcerptEnd(std::string_view text, size_t pos, bool utf8) {
    size_t p = pos;
    while (p < text.size()) {
        if (text[p] == '<') {
            if (IsSentenceBreak(text, p, utf8)) break;
            const size_t close = FindTagEnd(text, p);
            p = close == kNoPos ? text.size() : close + 1;
            continue;
        }
        if (IsSentenceBreak(text, p, utf8)) {
            ++p;
            break;
        }
        ++p;
    }
    // Closing quotes and further marks right behind the break are taken into the sentence, like
    // the quote after the mark in "Go!".
    while (p < text.size() && (text[p] == '!' || text[p] == '"' || text[p] == '\'' ||
                               text[p] == '.' || text[p] == '?'))
        ++p;
    return p;
}

}  // namespace orinthe
