// The canon the program knows: 84 books with their names, chapter and verse counts; packing,
// comparing and printing of verse references and ranges; stepping a verse cursor; and the
// book-name vocabulary of the reference parser. All tables are constant, so every function may
// be called from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

inline constexpr int32_t kBibleBookCount = 84;
// Book number of a recognised non-biblical work: parsed, never reported.
inline constexpr int32_t kNonBiblicalBook = 85;

// Raises std::out_of_range when a part is outside 0-255.
TVerseRef MakeVerseRef(int32_t Book, int32_t Chapter, int32_t Verse);
// True when the book byte is not 1-84 (the null reference included).
bool IsInvalidVerseRef(TVerseRef Ref);
// All four bytes equal.
bool SameVerseRef(TVerseRef A, TVerseRef B);
// Book, chapter and verse equal.
bool SameVerseKey(TVerseRef A, TVerseRef B);

// The packed 3-byte form used inside book files: verse, chapter, book.
TVerseRef ReadPackedVerseRef(const uint8_t* P);
void WritePackedVerseRef(TVerseRef Ref, uint8_t* P);

// Comparisons use the low 24 bits (book, chapter, verse) and return negative, 0 or positive.
int32_t VerseKeyDiff(TVerseRef A, TVerseRef B);  // key of B minus key of A
// A and B each point at a packed 3-byte reference; key of A minus key of B.
int32_t CompareVerseRefs(const uint8_t* A, const uint8_t* B);
int32_t CompareVerses(TVerseRef A, TVerseRef B);
// By Start, then by Stop.
int32_t CompareVerseRanges(const TVerseRange& A, const TVerseRange& B);
// Range points at a packed 6-byte range (start, end; an end verse 0 runs to the end of its
// chapter), Verse at a packed 3-byte reference. 0 when the verse lies in the range, positive when
// the range lies after it, negative when the range lies before it.
int32_t CompareVerseToRange(const uint8_t* Range, const uint8_t* Verse);
// Inclusive bounds; a Stop of 0 is the Start (a single reference).
bool RangesOverlap(const TVerseRange& A, const TVerseRange& B);

// Book 1-84, otherwise EInternalException "Book out of range".
int32_t ChapterCount(int32_t Book);
// EInternalException for a book outside 1-84 or a chapter above the book's count,
// std::out_of_range for chapter 0.
int32_t VerseCount(int32_t Book, int32_t Chapter);

// Form 0 full ("Genesis"), 1 short ("Gen"), 2 abbreviation ("Ge"); another form gives "".
// A book outside 1-84 raises EInternalException.
std::string GetBibleName(int32_t Book, int32_t Form);
// "John 3:16"; with OmitBook " 3:16". Psalm 151 in forms 0 and 1 carries no chapter.
std::string VerseRefToText(TVerseRef Ref, int32_t Form, bool OmitBook);
// "John 3:16-18", "John 3:16-4:2", "Genesis 50:26-Exodus 1:1".
std::string RangeToText(const TVerseRange& Range, int32_t Form, bool OmitBook);

// Move Current one verse on (back), across chapters and books, skipping chapters without
// verses. From the null reference the first step gives the first (last) verse the range covers;
// from a whole chapter or book, the first verse it covers (the last verse before it). Past the
// range, Current becomes the null reference. A whole chapter or book as Start or Stop covers all
// its verses; Stop 0 covers Start alone. Each returns the new Current.
TVerseRef NextVerseInRange(TVerseCursor& Cursor);
TVerseRef PrevVerseInRange(TVerseCursor& Cursor);

// One entry of the parser's book-name table: a lower-case name without blanks, its book (0 for
// an ordinal word, 85 for a non-biblical work) and the shortest prefix accepted (0: whole name).
struct TBibleAbbrev {
    std::string_view Name;
    uint8_t Book;
    uint8_t MinLength;
};

// The 187 entries, sorted by byte value.
std::span<const TBibleAbbrev> BibleAbbrevs();

}  // namespace orinthe
