// The compact verse markup that search results and exports keep of book text, and the way back
// to HTML. The markup is plain text in which "<v>" and "</v>" enclose a verse number, "sh" tags
// (as the book wrote them) enclose a search hit, B, EM and I tags stand as in the book, and line
// breaks are CR LF. Text keeps its character references as written, so an escaped "<G123>" of a
// book stays text all the way. Also the encoder that writes UTF-8 text in 7-bit form.
//
// Everything here runs over the HTML tokenizer and stays linear on any input.
//
// Thread-safety: a THTMLFilter is used by one thread at a time; the functions are pure.
#pragma once

#include <string>
#include <string_view>

namespace orinthe {

class THTMLFilter {
  public:
    // Utf8 tells how MarkupToHTML reads its 8-bit markup: UTF-8, else Windows-1252.
    explicit THTMLFilter(bool utf8) : FUtf8(utf8) {}

    // Book HTML (UTF-8) to compact markup (UTF-8). Verse-number spans ("versenum") give "<v>"
    // and "</v>"; footnotes ("fn", "fntext") and paragraph-only text ("paraonly") are left out
    // with everything inside them, line breaks (BR) excepted; comments, scripts and styles are
    // dropped; runs of tabs and line breaks in text become one blank. Elements that never have
    // an end tag (IMG, HR, INPUT, ...) do not count as open.
    std::string ExtractVerseMarkup(std::string_view html) const;
    // Compact markup to HTML (UTF-8): verse numbers become spans of class "versenum", hits
    // spans of class "fssh", other tags are dropped, line breaks become "<br>".
    std::string MarkupToHTML(std::string_view markup) const;

  private:
    bool FUtf8;
};

// Every run of CR and LF becomes one "<br>"; a no-break space becomes a blank.
std::string MarkupTextToHTML(std::string_view text);
// Every run of tab, LF and CR becomes one blank.
std::string NormalizeBlanks(std::string_view text);
// 7-bit text: ASCII stays as it is, U+00A0 becomes "&nbsp;", every other character "&#N;" with
// its decimal code point. A truncated, overlong or otherwise malformed sequence (a surrogate, a
// value above U+10FFFF, a stray continuation byte) gives "&#65533;".
std::string EncodeUTF8AsCharRefs(std::string_view text);

}  // namespace orinthe
