/*
 * Turns books, verses and parameter lists into link text and HTML anchors, and splits such links
 * again. On the way out, a value passes through LinkValueText and URLEncode into BuildLinkQuery,
 * is put behind a base made from the current host, and ends in an attribute escaped by
 * BuildHTMLElement. On the way back, CrackLinkURL separates the parts of a link and
 * ParseLinkParams decodes the pairs of its query. The host text is the one value shared between
 * calls; it is read and replaced under HostMutex, so a new host affects links built afterwards and
 * not those already written.
 */
#include "foundation/Links/LinkUtils.h"

#include <mutex>

#include "foundation/GlobalUtils.h"
#include "foundation/Scripture/BibleUtils.h"

namespace orinthe {

namespace {

// A function-local static is made on first use, so links can be built even while other translation
// units are still initialising their own statics.
std::mutex& HostMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hold HostMutex for as long as the returned reference is in use; the accessors below hand out
// copies instead.
std::string& HostValue() {
    static std::string host = kDefaultLinkServerHost;
    return host;
}

// Plain range tests keep the answer independent of the locale, and bytes of multi-byte characters
// never count as letters.
bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool StartsWithAscii(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameTextNoCase(text.substr(0, prefix.size()), prefix);
}

// Compares without regard to case, so "HTTPS" gives lsHTTPS. A well-formed scheme that is not in
// the table gives lsUnknown, the same number as a link without a scheme; SchemeName tells the two
// apart.
int32_t SchemeNumber(std::string_view name) {
    static constexpr std::pair<const char*, int32_t> kSchemes[] = {
        {"ftp", lsFTP},           {"gopher", lsGopher}, {"http", lsHTTP},
        {"https", lsHTTPS},       {"file", lsFile},     {"news", lsNews},
        {"mailto", lsMailto},     {"socks", lsSocks},   {"javascript", lsJavaScript},
        {"vbscript", lsVBScript}, {"res", lsRes},
    };
    for (const auto& [schemeName, number] : kSchemes)
        if (SameTextNoCase(name, schemeName)) return number;
    return lsUnknown;
}

// The length of a scheme name followed by ":" at the start of the link, or 0. One letter is a
// drive ("C:\books"), not a scheme.
size_t SchemeLength(std::string_view url) {
    if (url.empty() || !IsAsciiLetter(url[0])) return 0;
    size_t i = 1;
    while (i < url.size() && (IsAsciiLetter(url[i]) || IsAsciiDigit(url[i]) || url[i] == '+' ||
                              url[i] == '-' || url[i] == '.'))
        ++i;
    if (i < 2 || i >= url.size() || url[i] != ':') return 0;
    return i;
}

}  // namespace

bool IsValidLinkServerHost(std::string_view host) {
    // Splits at the first colon. A second one falls into the port and fails the digit test, so
    // "a:1:2" is refused.
    size_t colon = host.find(':');
    std::string_view name = host.substr(0, colon);
    if (name.empty()) return false;
    for (char c : name)
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '.' && c != '-') return false;
    if (colon == std::string_view::npos) return true;
    std::string_view port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (!IsAsciiDigit(c)) return false;
    return true;
}

bool SetLinkServerHost(std::string_view host) {
    // The empty text has to pass this test although it is no valid host, because it asks for the
    // default.
    if (!host.empty() && !IsValidLinkServerHost(host)) return false;
    std::lock_guard lock(HostMutex());
    HostValue() = host.empty() ? std::string(kDefaultLinkServerHost) : std::string(host);
    return true;
}

std::string GetLinkServerHost() {
    // The copy is made before the lock is released, so the caller can use the text without
    // locking.
    std::lock_guard lock(HostMutex());
    return HostValue();
}

std::string GetLinkServerURL() {
    return "http://" + GetLinkServerHost();
}

std::string GetBookLinkBase() {
    return GetLinkServerURL() + "/book.asp?";
}

std::string GetVerseLinkBase() {
    return GetLinkServerURL() + "/verse.asp?";
}

std::string GetBookLinkFormat() {
    return "pub=%d&book=%d";
}

std::string GetRefParamFormat() {
    return "ref=%s";
}

// The visitor has one overload for each alternative of TLinkValue, matching its exact type. A new
// alternative needs its own overload here, or it may convert silently to another one.
std::string LinkValueText(const TLinkValue& value) {
    struct TVisitor {
        std::string operator()(int64_t v) const { return std::to_string(v); }
        std::string operator()(bool v) const { return v ? "1" : "0"; }
        std::string operator()(char v) const { return std::string(1, v); }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(TVisitor{}, value);
}

// "%" and "+" are themselves encoded, as "%25" and "%2b", which keeps them distinct from the
// escapes and coded blanks that URLDecode looks for. For example, "a b&c" becomes "a+b%26c".
std::string URLEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (IsAsciiLetter(c) || IsAsciiDigit(c) || c == '!' || c == '$' || c == '\'' || c == '(' ||
            c == ')' || c == '*' || c == '-' || c == '.' || c == '_' || c == '@') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            // Plain char may be signed, and a negative value would index outside kHex. As an
            // unsigned byte, 0xC3 gives 12 and 3, written "%c3".
            auto b = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

std::string URLDecode(std::string_view text) {
    return FormURLDecode(text);
}

std::string CreateBookURL(int32_t pub, int32_t book) {
    return GetBookLinkBase() + "pub=" + std::to_string(pub) + "&book=" + std::to_string(book);
}

// Names are written as they are and values are encoded, so a name must not contain "&", "=" or
// other reserved characters. The pairs a = "x y" and b = true give "a=x+y&b=1".
std::string BuildLinkQuery(const TLinkParams& params) {
    std::string out;
    for (const auto& [name, value] : params) {
        out += name;
        out += '=';
        out += URLEncode(LinkValueText(value));
        out += '&';
    }
    // Drops the "&" after the last pair. The test matters because pop_back on an empty string is
    // undefined.
    if (!out.empty()) out.pop_back();
    return out;
}

std::string CreateExtendedBookURL(int32_t pub, int32_t book, const TLinkParams& params) {
    return CreateBookURL(pub, book) + "&" + BuildLinkQuery(params);
}

std::string CreateVerseURL(const TLinkParams& params) {
    return GetVerseLinkBase() + BuildLinkQuery(params);
}

std::string CreateScriptureRefURL(const TVerseRange& range) {
    return CreateVerseURL({{"ref", RangeToText(range, 2, false)}});
}

// Works in one pass over the source, so the "&" of a reference just written is not escaped again.
// Text that already holds "&lt;" becomes "&amp;lt;", so escape a text once only. The single quote
// stays, so attribute values must stand in double quotes.
std::string EscapeHTML(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string BuildHTMLElement(std::string_view tag, std::string_view content,
                             const THTMLAttributes& attributes) {
    std::string out = "<";
    out += tag;
    for (const auto& [name, value] : attributes) {
        // Lets callers pass optional attributes without a test of their own, as
        // BuildScriptureAnchor does with its id.
        if (value.empty()) continue;
        out += ' ';
        out += name;
        out += "=\"";
        // Links are passed in unescaped: "?pub=2&book=7" is written here as "?pub=2&amp;book=7",
        // which an HTML parser reads back as the original address.
        out += EscapeHTML(value);
        out += '"';
    }
    out += '>';
    out += content;
    out += "</";
    out += tag;
    out += '>';
    return out;
}

std::string BuildHTMLAnchor(std::string_view content, const THTMLAttributes& attributes) {
    return BuildHTMLElement("A", content, attributes);
}

std::string BuildScriptureAnchor(std::string_view text, const TVerseRange& range,
                                 std::string_view id) {
    return BuildHTMLAnchor(text, {{"href", CreateScriptureRefURL(range)}, {"id", std::string(id)}});
}

std::string BuildStrongsAnchor(std::string_view text, std::string_view strongsNumber) {
    std::string href =
        GetBookLinkBase() + BuildLinkQuery({{"strongs", std::string(strongsNumber)}});
    return BuildHTMLAnchor(text, {{"href", href}, {"class", "fsstrongs"}});
}

bool IsBookLink(std::string_view url) {
    const TCrackedURL cracked = CrackLinkURL(url);
    if (cracked.Scheme != lsHTTP && cracked.Scheme != lsHTTPS) return false;
    const std::string& path = cracked.Path;
    std::string_view segment = path;
    size_t slash = segment.rfind('/');
    if (slash != std::string_view::npos) segment.remove_prefix(slash + 1);
    return SameTextNoCase(segment, "book.asp") || SameTextNoCase(segment, "verse.asp");
}

TCrackedURL CrackLinkURL(std::string_view url) {
    TCrackedURL result;
    if (url.empty()) return result;

    std::string_view rest = url;
    if (size_t schemeLength = SchemeLength(url)) {
        result.SchemeName = std::string(url.substr(0, schemeLength));
        result.Scheme = SchemeNumber(result.SchemeName);
        rest.remove_prefix(schemeLength + 1);
        if (rest.starts_with("//")) {
            rest.remove_prefix(2);
            // The authority is cut off first, so that an "@" or ":" in the path or query is not
            // taken for user information or a port.
            std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
            rest.remove_prefix(authority.size());
            size_t at = authority.rfind('@');
            if (at != std::string_view::npos) {
                result.UserInfo = std::string(authority.substr(0, at));
                authority.remove_prefix(at + 1);
            }
            size_t colon = authority.rfind(':');
            size_t bracket = authority.rfind(']');
            // A colon inside brackets belongs to an IPv6 address: "[::1]" has no port, while
            // "[::1]:80" has port 80.
            if (colon != std::string_view::npos &&
                (bracket == std::string_view::npos || bracket < colon)) {
                std::string_view port = authority.substr(colon + 1);
                // The limit of five digits keeps std::stoi from throwing on overflow; the
                // comparison below then sorts out values such as 70000.
                bool digits = !port.empty() && port.size() <= 5;
                for (char c : port) digits = digits && IsAsciiDigit(c);
                if (digits && std::stoi(std::string(port)) <= 65535) {
                    result.Port = std::stoi(std::string(port));
                    authority = authority.substr(0, colon);
                }
            }
            result.HostName = std::string(authority);
        }
    }

    size_t extra = rest.find_first_of("?#");
    std::string_view path = rest.substr(0, extra);
    if (extra != std::string_view::npos) result.ExtraInfo = std::string(rest.substr(extra));
    // Paths keep their "+" (only query values code blanks so); the leading "/" of a file path is
    // what makes it absolute here.
    result.Path = result.Scheme == lsFile ? PercentDecode(path) : std::string(path);
    return result;
}

void ParseLinkParams(std::string_view query, std::vector<std::string>& params) {
    if (query.starts_with('?')) query.remove_prefix(1);

    bool hasTocPath = false;
    // Looks ahead for a TocPath pair before anything is cut. With "&" as the last character, start
    // equals the size, which substr still accepts.
    for (size_t start = 0; start <= query.size() && !hasTocPath;) {
        size_t amp = query.find('&', start);
        if (StartsWithAscii(query.substr(start), "TocPath=")) hasTocPath = true;
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    if (!hasTocPath) query = query.substr(0, query.find('#'));

    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view piece = query.substr(0, amp);
        // Without the test for npos, adding 1 would wrap to 0, nothing would be removed and the
        // loop would not end.
        query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
        if (piece.empty()) continue;
        // Split before decoding, so that an encoded "=" stays inside its name or value.
        size_t eq = piece.find('=');
        // A piece without "=" is added as a bare name, so readers of the list cannot count on
        // finding a "=" in each line.
        if (eq == std::string_view::npos) {
            params.push_back(URLDecode(piece));
        } else {
            params.push_back(URLDecode(piece.substr(0, eq)) + "=" +
                             URLDecode(piece.substr(eq + 1)));
        }
    }
}

std::string CreateTOCLink(const TBookID& book, std::string_view tocPath) {
    std::string url =
        CreateExtendedBookURL(book.Pub, book.Book, {{"TocPath", std::string(tocPath)}});
    // Keeps what follows the first "?", which ends the base, as a valid host has none. Publication
    // 2, book 7 and path "a#b" give "%server%pub=2&book=7&TocPath=a%23b".
    return "%server%" + url.substr(url.find('?') + 1);
}

// The link is not escaped here; URLEncode has already turned quotes and angle brackets of the path
// into "%xx", so they cannot end the attribute.
std::string BuildTOCAnchor(const TBookID& book, std::string_view tocPath, std::string_view text) {
    return "<A href=\"" + CreateTOCLink(book, tocPath) + "\">" + EscapeHTML(text) + "</A>";
}

}  // namespace orinthe
