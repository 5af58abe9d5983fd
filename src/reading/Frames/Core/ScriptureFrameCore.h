// The logic of the Scripture-keyed frames (commentaries and Bibles) that needs no window: the
// start position their parameters, the linked location and the book ask for, where a typed or
// linked verse takes them, the verse a position shows in the location box, and the start of
// the Bible's display options.
//
// Thread-safety: GUI thread only, like the reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Links/JumpManagers.h"
#include "engine/Readers/ReaderIntf.h"
#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

// Window parameters of the Bible frame.
inline constexpr const char* kShowParaParam = "showpara";
inline constexpr const char* kShowRedWordsParam = "showredwords";
inline constexpr const char* kShowStrongsParam = "showstrongs";
inline constexpr const char* kStrongsSearchedParam = "strongssearched";
inline constexpr const char* kXRefsParam = "xrefs";

// The start of the verse range a position covers; 0 when it covers none.
TVerseRef VerseAtPosition(IBookReader& Reader, int32_t Position);

// The verse shown for a position in a commentary's box: the requested verse while the entry
// at the position covers it (Requested kept), else the entry's first verse (Requested cleared).
TVerseRef CommentaryBoxVerse(IBookReader& Reader, int32_t Position, TVerseRef& Requested);

// Where a verse asked for takes the window: the position and the verse the book gives for it;
// none when the book lacks that Bible book or has no place for it.
struct TVerseTarget {
    int32_t Position = -1;
    TVerseRef Verse = 0;
};
// The commentary's entry of the verse.
std::optional<TVerseTarget> CommentaryTarget(IBookReader& Reader, TVerseRef Verse);
// The Bible's verse: in the chapter the book gives for it, the verse number kept (so a verse
// past the end of a chapter stays in that chapter, at the book's nearest entry).
std::optional<TVerseTarget> BibleTarget(IBookReader& Reader, TVerseRef Verse);

struct TScriptureStartInput {
    // What the book frame's own rules give (-1 none; a Bible verse travels below -1).
    int32_t BasePosition = -1;
    bool Linked = false;
    // The linked windows' current location.
    TVerseRef SharedLocation = 0;
    // For a set volume, its first verse; 0 for a single book.
    TVerseRef VolumeFirstVerse = 0;
};
// "ref" wins over "sec" and the rest; a linked window without a place starts at the shared
// location; without any, the first verse the book holds from Genesis 1:1 on.
int32_t CommentaryStartPosition(IBookReader& Reader, const TParamLines& Params,
                                const TScriptureStartInput& Input);
int32_t BibleStartPosition(IBookReader& Reader, const TParamLines& Params,
                           const TScriptureStartInput& Input);

// Whether a Bible window starts with Strong's numbers: an interlinear book always; a book
// without them never; "strongssearched" unless "showstrongs" is "0"; "showstrongs" as given;
// else the desktop's option.
bool StrongsShownAtStart(bool Interlinear, bool HasStrongs, bool DesktopStrongs,
                         const TParamLines& Params);

}  // namespace orinthe
