/*
 * Turns a point reported by the browser into a book position and word number. The visible
 * characters between the anchor and the point are counted in the browser's HTML, and the same
 * number is then walked off behind the same anchor in the reader's HTML. Where that second walk
 * stops bounds the word scan. Blanks stay out of both counts, so white space that differs between
 * the two HTMLs does not shift the point.
 */
#include "reading/Pages/Core/DOMUtils.h"

#include <charconv>
#include <limits>

#include "foundation/Books/MorvaAnchors.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Scripture/StrongsUtils.h"
#include "reading/Pages/Core/HTMLTokenizers.h"

namespace orinthe {

namespace {

bool IsWhiteSpace(char32_t c) {
    return c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x20 ||
           c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The length of the UTF-8 sequence that starts with the byte; 1 for a stray byte.
std::size_t Utf8Length(unsigned char c) {
    if (c >= 0xF0 && c < 0xF8) return 4;
    if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0) return 2;
    return 1;
}

}  // namespace

int32_t CountVisibleChars(std::string_view Html, std::size_t& Pos, bool StrongsAware, int32_t Limit,
                          bool Utf8) {
    int32_t n = 0;
    // A negative Limit is never lowered and so never reaches 0. A positive one drops with each
    // counted character, which leaves Pos right behind the last of them, ahead of the tags or
    // blanks that follow.
    while (Pos < Html.size() && Limit != 0) {
        const auto c = static_cast<unsigned char>(Html[Pos]);
        bool blank = false;
        if (IsXmlSpace(static_cast<char>(c))) {
            blank = true;
            ++Pos;
        } else if (c == '<') {
            Pos = HTMLTagEnd(Html, Pos);
            continue;
        } else if (c == '&') {
            if (StrongsAware) {
                // Matched on a copy, so that Pos moves only on a match and the "&" is otherwise
                // decoded as an ordinary entity.
                std::size_t tagEnd = Pos;
                TStrongsRef ref;
                if (MatchStrongsTag(Html, tagEnd, ref)) {
                    Pos = tagEnd;
                    continue;
                }
            }
            const std::size_t start = Pos;
            const char32_t decoded = DecodeHTMLEntity(Html, Pos);
            // Steps over at least the "&"; the walk would not end if the decoder left Pos where it
            // was.
            if (Pos <= start) Pos = start + 1;
            blank = decoded != 0 && IsWhiteSpace(decoded);
        } else if (Utf8) {
            const std::size_t length = Utf8Length(c);
            blank = c == 0xC2 && Pos + 1 < Html.size() &&
                    static_cast<unsigned char>(Html[Pos + 1]) == 0xA0;
            Pos = std::min(Html.size(), Pos + length);
        } else {
            blank = c == 0xA0;
            ++Pos;
        }
        if (!blank) {
            ++n;
            if (Limit > 0) --Limit;
        }
    }
    return n;
}

std::optional<TBookPoint> PagePointToBookPoint(const TPagePoint& Point, std::string_view PageHtml,
                                               TWordScanOptions ScanOptions) {
    const std::string_view id = Point.AnchorID;
    if (id.size() < 3 || id.substr(0, 2) != "fs") return std::nullopt;
    int32_t position = 0;
    // from_chars also takes a minus sign and stops at the first non-digit, so "fs-5" and "fs12a"
    // give no error and are turned away by the sign and end tests; "fs120" gives 120.
    const auto [end, error] = std::from_chars(id.data() + 2, id.data() + id.size(), position);
    if (error != std::errc() || end != id.data() + id.size() || position < 0) return std::nullopt;
    const bool strongsAware = (ScanOptions & 0xFF) != 0;
    const bool utf8 = ((ScanOptions >> 16) & 0xFF) != 0;
    std::size_t pagePos = 0;
    // The page's HTML comes from the browser, always in UTF-8.
    const int32_t visible = CountVisibleChars(Point.Html, pagePos, strongsAware, -1, true);
    const std::string tag = MatchAnchorTag(position);
    const std::size_t found = PageHtml.find(tag);
    if (found == std::string_view::npos) return std::nullopt;
    const std::size_t start = found + tag.size();
    std::size_t stop = start;
    if (visible > 0) CountVisibleChars(PageHtml, stop, strongsAware, visible, utf8);
    TWordScanner scanner(ScanOptions);
    std::size_t pos = start;
    while (pos < stop) {
        const std::size_t before = pos;
        scanner.ScanWords(PageHtml, pos, std::numeric_limits<int32_t>::max(), stop);
        // A scan that makes no progress would repeat forever.
        if (pos <= before) break;
    }
    TBookPoint point;
    point.Position = position;
    point.Word = static_cast<uint16_t>(std::min<int32_t>(scanner.WordIndex, 0xFFFF));
    return point;
}

TBookLocation MakeBookLocation(const TBookPoint& Start, const TBookPoint& Stop) {
    TBookLocation location{Start, Stop};
    // An end word of 5 becomes 4; at 0 the subtraction would wrap to 65535, so the start's word is
    // taken.
    location.Stop.Word = Stop.Word > 0 ? static_cast<uint16_t>(Stop.Word - 1) : Start.Word;
    return location;
}

}  // namespace orinthe
