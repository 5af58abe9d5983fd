// Markup of the sample library: turns the OSIS and TEI fragments of SWORD modules into the
// simple HTML of our books, and builds the links that book pages carry (verse links, book links
// and Strong's anchors in the form the link utilities give them).
//
// The fragments are read with a small tolerant tag reader: unknown elements keep their text and
// lose their tags, end tags without a start are dropped, and whatever is still open at the end
// of a fragment is closed, so every converted fragment is balanced HTML.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Scripture/BibleTypes.h"

namespace orinthe::samplelib {

// Links are recognised by their path ("book.asp", "verse.asp"), so any host serves.
inline constexpr const char* kLinkServer = "http://library.orinthe.invalid";

// A value URL-encoded as link parameters are: letters, digits and ! $ ' ( ) * - . _ @ stay, a
// blank becomes "+", every other byte "%" and two lower-case hexadecimal digits.
std::string UrlEncode(std::string_view value);
// kLinkServer + "/verse.asp?ref=" + the range in short form.
std::string VerseLink(const TVerseRange& range);
// kLinkServer + "/book.asp?pub=P&book=B&key=K".
std::string HeadwordLink(int32_t pub, int32_t book, std::string_view key);
// kLinkServer + "/book.asp?strongs=N".
std::string StrongsLink(std::string_view number);
// The anchor of a Strong's number with class "fsstrongs" around Text.
std::string StrongsAnchor(std::string_view text, std::string_view number);

// The book number (1-66) of an OSIS book name ("Gen", "1Cor", "Rev"); 0 for any other name.
int32_t OsisBookNumber(std::string_view osisName);
// The range of an osisRef ("John.3.16", "Ps.34.1-Ps.34.8", "Gen.13"); Start 0 when it names no
// book of the canon.
TVerseRange ParseOsisRef(std::string_view osisRef);

// Text of a module's "About" entry without its RTF control words.
std::string PlainAbout(std::string_view about);

// Where a paragraph begins in a Bible: a line break in paragraph layout, nothing in verse layout.
inline constexpr const char* kParagraphBreak = "<span class=\"ParaOnly parabreak\"></span>";

// The OSIS of one Bible verse as HTML.
struct TBibleVerseHtml {
    std::string Html;
    // A title that stands before the verse's text (a psalm's title), as HTML; may be empty.
    std::string Heading;
    // A subscription after the book's last verse ("Written to the Romans ..."), as HTML; may be
    // empty.
    std::string Subscription;
    // The Strong's numbers tagged in the verse, in text order, as "G3439" or "H430".
    std::vector<std::string> Strongs;
    // A paragraph begins before the verse's text.
    bool StartsParagraph = false;
};

// What runs across verses: quotations opened by a milestone and closed in a later verse.
struct TBibleMarkupState {
    std::map<std::string, bool> OpenQuotes;  // sID -> words of Jesus
    int32_t JesusQuotes = 0;
};

// Words of Jesus become "JesusWords" spans, added words italics, the divine name a
// "divineName" span, titles inside the text "title" spans, paragraph starts inside the text
// "parabreak" spans; notes are left out. With Strongs, every lemma "strong:G3439" of a word becomes
// a Strong's anchor "&lt;G3439&gt;" right behind the whole word (after "s" in
// "<w>tear</w>s"). A title after the end of the book's last chapter is its subscription.
TBibleVerseHtml BibleVerseToHtml(std::string_view osis, bool strongs, TBibleMarkupState& state);

// Commentary OSIS as HTML: paragraphs, headings, tables, bold and italic text, and scripture
// references as verse links.
std::string CommentaryToHtml(std::string_view osis);

// A Strong's dictionary entry (TEI) as HTML: the word, its transliteration and pronunciation,
// the definition, references to other numbers as Strong's anchors.
std::string LexiconEntryToHtml(std::string_view tei);

// The outline of one topic of a topical index (TEI): the topic's lines with their scripture
// references and "See" references, nested as the topic frame's outline reader expects (a "ul"
// list follows the "li" item it belongs to). "See" references link to the headword in the book
// of Links.
struct TTopicLinks {
    int32_t Pub = 0;
    int32_t Book = 0;
};
std::string TopicEntryToHtml(std::string_view tei, const TTopicLinks& links);

// The text of markup with its tags removed and white space collapsed (entities kept).
std::string MarkupText(std::string_view markup);

}  // namespace orinthe::samplelib
