// Replacement of letters and marks that a display cannot show: accented Latin letters of the
// extended blocks, Greek letters with diacritics, combining marks and Hebrew points are replaced
// by their base letters or deleted. Contents and headword captions, cross-reference captions and
// the reading views pass their texts through here. Qt's font fallback shows every character, so
// the setting is off by default and the texts stay as they are.
// The setting is an atomic global: it may be read and changed from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orinthe {

// How much of the replacement applies.
enum class TLetterReplacement : uint8_t {
    lrNone,   // texts unchanged (the default)
    lrLatin,  // accented letters of Latin Extended-B and Latin Extended Additional become their
              // base letter; six combining marks (U+0304, U+0306, U+0307, U+030C, U+0313,
              // U+035E) are deleted
    lrFull,   // as lrLatin, and: Greek letters with diacritics become the plain Greek letter,
              // combining marks and Hebrew points are deleted, and U+0259 becomes "e"
};

TLetterReplacement LetterReplacement();
void SetLetterReplacement(TLetterReplacement mode);

// The texts are UTF-8 (malformed bytes read as U+FFFD). Without a mode argument they follow the
// setting above.
std::string ReplaceUnsupportedLetters(std::string_view text);
std::string ReplaceUnsupportedLetters(std::string_view text, TLetterReplacement mode);
std::u32string ReplaceUnsupportedLetters(std::u32string_view text, TLetterReplacement mode);

std::string ReplaceUnsupportedMarks(std::string_view text);
std::string ReplaceUnsupportedMarks(std::string_view text, TLetterReplacement mode);
std::u32string ReplaceUnsupportedMarks(std::u32string_view text, TLetterReplacement mode);

}  // namespace orinthe
