// Book locations of points in a book page: a point is the position of the nearest unit anchor
// ("fssm") before it and the number of words between that anchor and the point, counted in the
// reader's own HTML of the page, so that it does not depend on how the browser laid the text out.
//
// The page gives the anchor before a point and the HTML from it to the point; both stretches are
// counted here by the same rule (CountVisibleChars), and the count is walked again in the
// reader's HTML, where the words are counted with the book's word scanner.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/Text/ParseUtils.h"

namespace orinthe {

struct TBookPoint {
    int32_t Position = 0;
    uint16_t Word = 0;

    friend bool operator==(const TBookPoint&, const TBookPoint&) = default;
};

// Start and end point, the layout of a highlight's first four fields.
struct TBookLocation {
    TBookPoint Start;
    TBookPoint Stop;

    friend bool operator==(const TBookLocation&, const TBookLocation&) = default;
};

// What the page reports for a point: the anchor's id ("fs" and the position) and the page's
// HTML from the end of the anchor's tag to the point.
struct TPagePoint {
    std::string_view AnchorID;
    std::string_view Html;
};

// Counts the text characters that are not blank from Pos on (Pos is left where the walk
// stopped): tags count nothing, an entity is one character (blank when it stands for white
// space), and with StrongsAware an entity-escaped Strong's tag counts nothing. Blanks are tab,
// line feed, carriage return, space and no-break space. Characters are code points when Utf8 is
// set, bytes otherwise. Limit -1 counts to the end; otherwise the walk stops after Limit
// characters.
int32_t CountVisibleChars(std::string_view Html, std::size_t& Pos, bool StrongsAware, int32_t Limit,
                          bool Utf8);

// The book point of a page point (its HTML in UTF-8) in the reader's HTML of that page (UTF-8 or
// 8-bit as the scan options say); none when the anchor id is not one of a unit anchor or the
// anchor is not in the reader's HTML.
std::optional<TBookPoint> PagePointToBookPoint(const TPagePoint& Point, std::string_view PageHtml,
                                               TWordScanOptions ScanOptions);

// The location of a selection from its two points: the end word is the last word selected
// (the start's word when the end is right after an anchor).
TBookLocation MakeBookLocation(const TBookPoint& Start, const TBookPoint& Stop);

}  // namespace orinthe
