// Occurrence text: the compact one-line form in which the occurrences of the search hits of one
// section travel to a view (the link parameter "hl", content links in desktop files).
//
//   D  one decimal digit (1-6): the number of radix-64 digits of P
//   P  D radix-64 digits: the text position of the first occurrence
//   d  one decimal digit (1-6): radix-64 digits of each position difference
//   w  one decimal digit (1-6): radix-64 digits of each word number
//   then per occurrence, in ascending order: its position's difference from the one before (the
//   first's from P, so 0) in d digits, and its word number in w digits.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/Index/IDXTypes.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

// What the occurrence text needs of one search hit: its book, the section that holds it and its
// occurrences.
struct THitOccurrences {
    TBookID BookID;
    int32_t Section = 0;
    const TOccurrenceList* Occurrences = nullptr;
};

// The text of the run of neighbouring hits that share hit Index's section and book (the hits
// before and after it with the same section and book). Index moves to the hit after the run.
// The run's occurrences are written in ascending order, each (position, word) once; a run without
// occurrences gives the empty text. An Index outside the hits, a null list or a negative position
// raises EInternalException.
std::string OccurrenceListsToText(std::span<const THitOccurrences> hits, int32_t& index);

// Adds the occurrences of the text to List as hits: kind 1, index 0, zero context. A damaged
// text (a digit count outside 1-6, a record cut short, a word number above 65535, a position
// beyond 2^31 - 1) raises EInternalException and adds nothing. The empty text adds nothing.
void TextToOccurrenceList(std::string_view text, TOccurrenceList& list);

}  // namespace orinthe
