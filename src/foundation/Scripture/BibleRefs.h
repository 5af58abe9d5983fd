// The scripture reference parser. It finds references such as "John 3:16-18", "1 Cor. 13",
// "II Kings 2:11", "Jude 5" or "vv. 3 and 5" in running 8-bit text that may hold HTML markup and
// entities, one reference per call, and turns each into a verse range. The caller's TBibleRef
// carries the context from one call to the next, so that a list such as "John 3:16, 18; 4:2" is
// read as a sequence of calls on the same text.
//
// Every call gets the caller's whole text and a position in it. The parser reads only inside that
// text; it looks back before the position where a reference may begin earlier (a numeral before a
// book name, an enclosing link tag), which lets a scanner parse in the middle of a page.
//
// The functions keep no state of their own; a TBibleRef is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

using TRefParseOptions = uint16_t;

// Book names may begin with a lower-case letter, a chapter needs no book, and a bare number
// after a blank or a verse word is a verse. Without it the parser is strict.
inline constexpr TRefParseOptions rpoLenient = 0x0001;
// A number with a dot before a digit (3.16) is no reference while no book is pending.
inline constexpr TRefParseOptions rpoSkipDecimals = 0x0002;
// Only the blank is white space, so a reference never runs over a line break.
inline constexpr TRefParseOptions rpoSingleLine = 0x0004;
// Not read by the parser: the word scanner keeps parenthesis groups with it.
inline constexpr TRefParseOptions rpoKeepGroups = 0x0008;
// A range may start at a reference without a chapter, and a range word takes whatever follows.
inline constexpr TRefParseOptions rpoOpenRanges = 0x0010;
// Only the first two tokens may form the reference; "(" stops it.
inline constexpr TRefParseOptions rpoFirstTwoTokens = 0x0020;
// "ch", "chap", "chapter" and the like mark a chapter.
inline constexpr TRefParseOptions rpoChapterWords = 0x0040;
// A book name standing alone may begin with a lower-case letter.
inline constexpr TRefParseOptions rpoLowerCaseBook = 0x0080;
// A reference needs a book and either a chapter or a book word that is not ambiguous;
// "Psalm 151" is then not Psalms.
inline constexpr TRefParseOptions rpoNeedBook = 0x0100;
// An ambiguous book word ("Acts", "job", "Song") is no book without a chapter after it or when it
// begins with a lower-case letter.
inline constexpr TRefParseOptions rpoStrictAmbiguous = 0x0200;

enum TTokenKind : int32_t {
    tkBlank = 0,
    tkWord = 1,
    tkComma = 2,
    tkRange = 3,
    tkNumber = 4,
    tkChapterWord = 6,
    tkVerseWord = 7,
};

// The result of one parse and the context of the next, kept by the caller between calls.
struct TBibleRef {
    // Saved ranges of enclosing parenthesis groups (PushRange, PopRange).
    TBibleRanges Ranges;
    // The reference found; before a call, the context that supplies missing parts.
    TVerseRef Start = 0;
    // Its end, 0 for a single reference.
    TVerseRef Stop = 0;
    // The matched characters: an offset into the text the match was made in. After a failed
    // call MatchLength is 0 and MatchStart is where the next attempt should begin.
    std::size_t MatchStart = 0;
    int32_t MatchLength = 0;
    // The text MatchStart refers to (its first character); null before the first call.
    const char* MatchText = nullptr;
    // Context saved for the next parenthesis group, and restored when a group closes.
    TVerseRef SavedStart = 0;
    TVerseRef SavedContext = 0;

    // True when MatchStart refers to Text (the same buffer).
    bool HasMatchIn(std::string_view Text) const {
        return MatchText != nullptr && MatchText == Text.data();
    }
    std::size_t MatchEnd() const { return MatchStart + static_cast<std::size_t>(MatchLength); }
    // The next parse reads another text, even one in the same buffer: the last match is
    // forgotten, the context is kept.
    void NewText() {
        MatchText = nullptr;
        MatchStart = 0;
        MatchLength = 0;
    }
};

// Reads one reference in Text from Pos on. True when one was found: Ref.Start and Ref.Stop hold
// it, Ref.MatchStart and Ref.MatchLength locate it in Text. Never fails on input.
bool ParseScriptureRef(std::string_view Text, std::size_t Pos, TBibleRef& Ref,
                       TRefParseOptions Options);

// The start of the reference at the start of Text, read leniently; 0 when there is none.
TVerseRef ParseVerseRef(std::string_view Text);
// The same, with Context supplying a missing book or chapter.
TVerseRef ParseVerseRefIn(std::string_view Text, TVerseRef Context);
// The first reference or range in Text, read leniently with chapter words and open ranges. With
// VerseRequired, the first one that names a verse, or else the last one found. Range is (0, 0)
// and the result false when there is none.
bool FindRefRange(std::string_view Text, TVerseRef Context, bool VerseRequired, TVerseRange& Range);

// Saves (Start, Stop) on entering a parenthesis group and starts the group from the saved start,
// the saved context or Stop, whichever first has a book.
void PushRange(TBibleRef& Ref);
// Restores the last saved range; with SaveContext it also becomes the saved context. False when
// nothing was saved.
bool PopRange(TBibleRef& Ref, bool SaveContext);

// The vocabulary of the parser, public for its tests and for the scanner.

// Binary search of a byte-sorted array, case-sensitive. Index is where Key is or would be.
bool FindSortedString(std::span<const std::string_view> Strings, std::string_view Key,
                      int32_t& Index);

// Looks a book name up in the book-name table, ignoring blanks, one trailing "." and case.
// Strict compares the name as a prefix of the table's names and gives a negative book (a weak
// match) when the name is shorter than its entry wants.
bool LookupBookName(std::string_view Text, int32_t& Book, bool Strict);
// Words that are also ordinary English words or names ("Job", "Acts", "Son"), case-sensitive.
bool IsAmbiguousWord(std::string_view Word);
// Words that never name a book on their own ("is", "song", ...), case-sensitive.
bool IsNonBookWord(std::string_view Word);
// "2" for "II", "4" for "IV", "1"-"4" for "First"-"Fourth", "0" for anything else.
std::string OrdinalValue(std::string_view Word);
// The number a token begins with: "16ff." is 16, "5a" is 5; 0 unless it begins with 1-9.
int32_t TokenNumber(std::string_view Token);
// The kind of a token. Continuing and Context decide what "and" marks.
TTokenKind GetTokenType(std::string_view Token, TRefParseOptions Options, bool Continuing,
                        TVerseRef Context);

}  // namespace orinthe
