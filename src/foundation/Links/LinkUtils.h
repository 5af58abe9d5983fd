// Book and verse links, and the HTML anchors that carry them. Every place in the library is
// addressed by a link that looks like a web address on the link server:
// "http://<host>/book.asp?pub=2&book=7&..." names a book, "http://<host>/verse.asp?ref=..." a
// scripture reference. Views catch these links by their path (IsBookLink); they are never
// fetched. This module builds them and takes them apart again.
//
// Thread-safety: the functions keep no state except the link-server host, which the start-up
// sets once (SetLinkServerHost) before links are built; reading and setting it are locked, so
// any thread may build links.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/Books/MorvaTypes.h"
#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

// The host used until SetLinkServerHost names another.
inline constexpr const char* kDefaultLinkServerHost = "library.orinthe.invalid";

// A host name (letters, digits, "." and "-") with an optional ":port". The host is pasted into
// every link of every page, so nothing else is taken.
bool IsValidLinkServerHost(std::string_view host);
// Replaces the link-server host; an empty text restores the default. False, and the host stays
// as it was, when the text is not a valid host.
bool SetLinkServerHost(std::string_view host);
std::string GetLinkServerHost();

// "http://" + the host.
std::string GetLinkServerURL();
// The server + "/book.asp?" and the server + "/verse.asp?".
std::string GetBookLinkBase();
std::string GetVerseLinkBase();
// "pub=%d&book=%d" and "ref=%s".
std::string GetBookLinkFormat();
std::string GetRefParamFormat();

// A link parameter value: an integer (decimal), a Boolean ("1" or "0"), a character or a text.
using TLinkValue = std::variant<int64_t, bool, char, std::string>;
// Link parameters as (name, value) pairs, in the order they are written.
using TLinkParams = std::vector<std::pair<std::string, TLinkValue>>;

// The value as link text, before encoding.
std::string LinkValueText(const TLinkValue& value);

// Letters, digits and ! $ ' ( ) * - . _ @ stay; a blank becomes "+"; every other byte "%xx" with
// lower-case hexadecimal digits.
std::string URLEncode(std::string_view text);
// The reverse: "+" becomes a blank and "%" with two hexadecimal digits (either case) the byte. A
// "%" without two hexadecimal digits after it stays as it is.
std::string URLDecode(std::string_view text);

// The book-link base + "pub=<pub>&book=<book>".
std::string CreateBookURL(int32_t pub, int32_t book);
// "name=value" pairs joined with "&", every value URL-encoded; no pairs give "".
std::string BuildLinkQuery(const TLinkParams& params);
// CreateBookURL + "&" + BuildLinkQuery (no pairs leave the "&" at the end).
std::string CreateExtendedBookURL(int32_t pub, int32_t book, const TLinkParams& params);
// The verse-link base + BuildLinkQuery.
std::string CreateVerseURL(const TLinkParams& params);
// CreateVerseURL with the one pair "ref" = the range as text with abbreviated book names.
std::string CreateScriptureRefURL(const TVerseRange& range);

// HTML attributes as (name, value) pairs; a pair with an empty value is left out.
using THTMLAttributes = std::vector<std::pair<std::string, std::string>>;

// "&", "<", ">" and the double quote as character references, for text and attribute values.
std::string EscapeHTML(std::string_view text);
// "<tag name="value" ...>content</tag>". Attribute values are escaped; the content is HTML and is
// written as it is.
std::string BuildHTMLElement(std::string_view tag, std::string_view content,
                             const THTMLAttributes& attributes);
// BuildHTMLElement with the tag "A".
std::string BuildHTMLAnchor(std::string_view content, const THTMLAttributes& attributes);
// An anchor around the text (HTML) to the range, with the id unless it is empty.
std::string BuildScriptureAnchor(std::string_view text, const TVerseRange& range,
                                 std::string_view id);
// An anchor around the text (HTML) to the book-link base with the one pair "strongs" = the
// number, of class "fsstrongs".
std::string BuildStrongsAnchor(std::string_view text, std::string_view strongsNumber);

// True when the link is an http or https address whose path's last segment is "book.asp" or
// "verse.asp" without regard to case. The program writes its links so; no other scheme (a file,
// a script, a relative name) is taken for one.
bool IsBookLink(std::string_view url);

// Scheme numbers of a cracked link.
enum TLinkScheme : int32_t {
    lsPartial = -2,
    lsUnknown = -1,
    lsDefault = 0,
    lsFTP = 1,
    lsGopher = 2,
    lsHTTP = 3,
    lsHTTPS = 4,
    lsFile = 5,
    lsNews = 6,
    lsMailto = 7,
    lsSocks = 8,
    lsJavaScript = 9,
    lsVBScript = 10,
    lsRes = 11,
};

struct TCrackedURL {
    int32_t Scheme = lsUnknown;
    std::string SchemeName;  // as written, without the ":"
    std::string UserInfo;    // the part before "@" in the authority
    std::string HostName;    // without the port
    int32_t Port = 0;        // 0 when none; a port above 65535 stays in HostName
    std::string Path;        // file links: percent-decoded, with its leading "/"
    std::string ExtraInfo;   // the query and the fragment: "?a=b#c"
};

// Splits a link into its parts. A text without a scheme ("notes/a.htm", "/home/u/a.htm") has the
// scheme lsUnknown and is all path and extra information; an empty text gives lsUnknown and
// empty parts.
TCrackedURL CrackLinkURL(std::string_view url);

// Appends the pairs of a query ("?a=1&b=x#frag") to the list as decoded "name=value" lines. The
// fragment is cut off unless a pair is named "TocPath" (table-of-contents paths may hold "#").
// Empty pieces are skipped.
void ParseLinkParams(std::string_view query, std::vector<std::string>& params);

// "%server%" + the query of CreateExtendedBookURL(book, [TocPath = path]); the views resolve the
// placeholder when the link is followed.
std::string CreateTOCLink(const TBookID& book, std::string_view tocPath);
// "<A href="<CreateTOCLink>">text</A>"; the text is plain text and is escaped.
std::string BuildTOCAnchor(const TBookID& book, std::string_view tocPath, std::string_view text);

}  // namespace orinthe
