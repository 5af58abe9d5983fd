// Reading and writing Strong's numbers: recognising a tag in text, the number of a tag text, and
// the text of a number. Pure functions; safe from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/Scripture/StrongsTypes.h"

namespace orinthe {

// Recognises a tag at text[pos] ("&lt;G0430&gt;", "(h7225)", "[G25a]"): the letter G or H in
// either case, digits, one optional letter a-f or A-F, the closing delimiter of the same pair.
// On success ref holds the tag (its text with the letter upper-cased and without leading zeros;
// PrevEnd the end of the tag it held before) and pos is past the closing delimiter; otherwise
// nothing changes.
bool MatchStrongsTag(std::string_view text, std::size_t& pos, TStrongsRef& ref);

// The number and suffix of a tag text such as "G430", "h7225" or "G25a" (a last letter is the
// suffix, kept in lower case; a Hebrew number is complemented). False, with number 0 and a blank
// suffix, when the text is no Strong's number: shorter than 2 characters, not starting with G or H,
// no decimal number between the letter and the suffix, or a number above 32,767 (the stored field
// is 16 bits). The position is left 0.
bool ParseStrongsNumber(std::string_view text, TStrongsNumber& num);

// "G" or "H", the number, and the suffix when it is not a blank: the inverse of
// ParseStrongsNumber.
std::string StrongsNumberToText(const TStrongsNumber& num);

}  // namespace orinthe
