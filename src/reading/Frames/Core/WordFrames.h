// The word-book frame's rules that need no window: the sync-word group a prefix names, the
// position of a Strong's number, where the frame opens, the word it announces to linked windows
// and what the headword and group combos show for a position.
//
// A word travels between linked windows as its group's first letter and the headword ("H430");
// that first letter picks the group again, ASCII letter case ignored, so group names longer than
// one letter ("Hebrew") work too.
//
// Thread-safety: GUI thread only, like the readers they read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Readers/ReaderIntf.h"
#include "shell/Content/Core/ContentLinks.h"

namespace orinthe {

// The window parameter naming a headword's group ("strongs" and "key" are the shell's).
inline constexpr const char* kPrefixParam = "prefix";

// The contents' sync-word group of a prefix: the first whose name equals it, else (for a prefix
// of one character) the first whose name begins with it, ASCII case ignored; -1 when none.
int32_t FindSyncGroup(ITOCReader& toc, std::string_view prefix);

// The position of a Strong's text ("H430", at least 2 characters). A Strong's-compatible book
// looks the rest up in the group its first character picks (-1 without such a group, Current
// when the group has no such entry); other books take the first position tagged with the
// number (-1 when none).
int32_t FindStrongsPosition(IBookReader& reader, bool strongsCompatible, const std::string& text,
                            int32_t current);

struct TWordStartInput {
    // The book frame's start position (-1 when its parameters ask for none).
    int32_t BasePosition = -1;
    std::string Strongs, Key, Prefix;
    bool StrongsCompatible = false;
    bool Linked = false;
    // The linked windows' current word.
    std::string SyncWord;
    // The first row of the headword list.
    std::string FirstItem;
    int32_t CurrentPosition = -1;
};

// Where the frame opens: the Strong's number, the key (quotes removed), the linked word, the
// first headword (of group 0 when the contents have groups); -1 when none applies.
int32_t WordStartPosition(IBookReader& reader, const TWordStartInput& input);

// The word a linked window announces: for a Strong's-compatible book the selected group's first
// letter and the headword (the headword alone without a group, empty without a headword); for
// other books the first Strong's number of the top section, empty when the book has none.
std::string CurrentWord(IBookReader& reader, bool strongsCompatible, const std::string& groupName,
                        const std::string& headword, int32_t topPosition);

// What the combos show for a position.
struct TWordCombos {
    // The group to select (-1: leave the group combo alone).
    int32_t Group = -1;
    // The row of the whole list ("*") to select, -1 for none.
    int32_t Topic = -1;
    // Without a row: the text the headword box shows instead.
    bool SetText = false;
    std::string Text;
};
TWordCombos WordCombosAt(IBookReader& reader, int32_t position, int32_t currentGroup);

}  // namespace orinthe
