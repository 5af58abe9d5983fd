// The word scanner: splits the HTML of a book page or a user document into words numbered in text
// order, and on the way finds scripture references, Strong's tags, sentence starts and open link
// anchors. Its word numbers are the ones of the word index, the hit markup and the position
// mapping, so its rules decide what a word is for the whole program:
//   - a word is a run of apostrophes, ASCII digits and word letters (a Unicode letter or
//     combining mark: in 8-bit text by the byte's Windows-1252 character, in UTF-8 text by the
//     code point); a "," between a digit and three more digits stays inside it (1,000);
//   - tags, entities that are no letters, white space and punctuation separate words.
// Also the helpers the page builders share with it (entities, word skipping, sentence breaks).
//
// Positions are byte offsets into the text given to each call; the text is never read outside
// its bounds, and a zero byte ends it as its end does. A scanner is used by one thread at a time;
// the free functions are safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/StrongsTypes.h"

namespace orinthe {

// Four option bytes, byte 0 lowest:
//   0  a Strong's tag takes the word number of the word before it (with a Strong's record
//      attached it is reported as the word "<G430>"; without one it is skipped, not counted);
//   1  apostrophes belong to words (a word may begin with one and keeps trailing ones);
//   2  the text is UTF-8: entities are decoded inside words, and words with characters above
//      127 are returned lower-cased in compatibility decomposition (NFKD), in UTF-8;
//   3  carried for the book reader; the scanner does not read it.
using TWordScanOptions = uint32_t;

constexpr TWordScanOptions MakeScanOptions(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return static_cast<TWordScanOptions>(b0) | (static_cast<TWordScanOptions>(b1) << 8) |
           (static_cast<TWordScanOptions>(b2) << 16) | (static_cast<TWordScanOptions>(b3) << 24);
}

// "No position" for the optional positions below.
inline constexpr std::size_t kNoPos = std::string_view::npos;

// Longest decoded word, in characters; a longer run of word characters goes on as the next word.
inline constexpr std::size_t kMaxDecodedWord = 255;

// The character of the entity at text[pos] (an "&"), pos moved past it and a following ";":
// "&#" and decimal digits, "&#x" and hexadecimal digits, or a name from the HTML 4.01 table (and
// "apos"), looked up case-sensitively. Every digit of a numeric entity is read; a value above
// U+10FFFF or a surrogate gives U+FFFD, 0 gives 0. An unknown name gives 0 with pos right after
// the "&".
char32_t DecodeHTMLEntity(std::string_view text, std::size_t& pos);

// Where the tag that begins at text[pos] (a "<") ends: the position of its ">". A ">" inside a
// quoted attribute value (a quote right after "=") does not end it; a quote still open at the
// next "<" or at the end of the text falls back to the first ">". kNoPos when no ">" follows.
std::size_t FindTagEnd(std::string_view text, std::size_t pos);

// One attribute of a tag; the value is a view into the tag's text (empty without "=").
struct TTagAttribute {
    std::string Name;  // lower-case
    std::string_view Value;
};
// The attributes of a tag, from the end of its name to its ">": name=value pairs with the
// value quoted (either quote) or not, and names without a value.
std::vector<TTagAttribute> ReadTagAttributes(std::string_view attrs);
// The first attribute of that (lower-case) name; null when the tag has none.
const TTagAttribute* FindTagAttribute(const std::vector<TTagAttribute>& attributes,
                                      std::string_view name);

// When text[pos] opens a raw-text element (script, style, textarea, any case), the position after
// its closing tag, or the end of the text when it never closes; kNoPos otherwise. What such an
// element holds is no text of the page: it is neither indexed nor linked.
std::size_t RawTextElementEnd(std::string_view text, std::size_t pos);

// Moves pos past apostrophes, digits (with thousands groups) and word letters. Without
// apostrophesInWords, trailing apostrophes are given back. utf8 tells how to read bytes above 127.
void SkipWordChars(std::string_view text, std::size_t& pos, bool apostrophesInWords,
                   bool utf8 = false);

// Moves pos to the next apostrophe, digit, word letter or entity of a word character, skipping
// tags, other entities and everything else; at the end of the text pos is its size.
void SkipToWordStart(std::string_view text, std::size_t& pos, bool utf8 = false);

// Reads the UTF-8 word at pos: apostrophes, digits with thousands groups, word characters, and
// entities of word characters (decoded). An entity of anything else ends the word and is passed
// over, except a Strong's tag ("&lt;G430&gt;") right after the word, where pos stops. A word with
// a character above 127 is lower-cased and put into NFKD. The word may come out empty (pos at an
// entity that is no word character).
void ReadDecodedWord(std::string_view text, std::size_t& pos, std::string& word);

// Whether a sentence ends at text[pos]: a ".", "!" or "?" that does not look like an initial or
// one of the abbreviations "Cf", "lit", "St" and is followed by what can start a sentence; or a
// tag BR, DIV, H?, IMG, LI, P, PRE (or a name they begin with, so <b> and <i> count too).
bool IsSentenceBreak(std::string_view text, std::size_t pos, bool utf8 = false);

// Called with each word and its number.
using TWordEvent = std::function<void(const std::string& word, int32_t index)>;

class TWordScanner {
  public:
    explicit TWordScanner(TWordScanOptions options);

    // Scans from pos (moved forward) up to limit (exclusive; kNoPos: the end of the text).
    // stopIndex: the scan stops before the word whose number would equal it; -1 selects marker
    // mode, which also stops at a "<", at "@@" and at "~~" and finds marked references
    // "__...__". A call also ends at a scripture reference (RefFound, after the word that began
    // it), a marked reference (MarkedRefFound, after it) or a Strong's tag (StrongsFound, after
    // it). Returns the start of the last opening "a" tag not closed again in this call, or
    // kNoPos (not tracked in marker mode).
    std::size_t ScanWords(std::string_view text, std::size_t& pos, int32_t stopIndex,
                          std::size_t limit = kNoPos);

    TWordScanOptions Options() const { return FOptions; }

    // The next call scans another text, even one in the same buffer: forgets the previous word
    // start and the attached reference record's last match.
    void NewText();

    // Owner-set state, as the owner needs it.
    TWordEvent OnWord;                  // may be unset
    int32_t WordIndex = 0;              // number of the next word; counts across calls
    TBibleRef* BibleRef = nullptr;      // null: no reference detection
    TRefParseOptions RefOptions = 0;    // parse options passed to the parser
    TStrongsRef* StrongsRef = nullptr;  // null: no tag reporting

    // Results of the last call.
    bool RefFound = false;
    bool MarkedRefFound = false;
    bool StrongsFound = false;
    int32_t WordCount = 0;               // words reported in the call
    std::string Word;                    // the current word
    std::size_t PrevWordStart = kNoPos;  // start of the word before the current one, or the
                                         // last tag; the owner may clear it (kNoPos)
    std::size_t SentenceStart = kNoPos;  // where the last sentence began in the call

  private:
    enum class TTagResult { None, Found, Skipped };

    bool IsWordStartAt(std::string_view text, std::size_t pos) const;
    TTagResult TryStrongsTag(std::string_view text, std::size_t& pos, bool marker);
    void ReportWord(std::string_view text, std::size_t pos);
    bool ScanMarkedRef(std::string_view text, std::size_t& pos);

    TWordScanOptions FOptions;
    bool FStrongsWords;  // option byte 0
    bool FApostrophes;   // option byte 1
    bool FUtf8;          // option byte 2
    std::size_t FWordStart = kNoPos;
    const char* FLastText = nullptr;  // the text of the previous call, for PrevWordStart
};

// Where an excerpt that has come to pos ends: the next sentence break, passing over tags, then
// any closing punctuation.
size_t SentenceExcerptEnd(std::string_view text, size_t pos, bool utf8);

}  // namespace orinthe
