// The window-free rules of the two cross-reference windows: the collection window, which shows
// one installed collection for one verse (a root "Cross references for <verse>" over the verse's
// headings and references), and the cross-reference window, which is the pane alone. Also the
// links both open and the link the Bible window's pane opens for a click.
//
// Thread-safety: pure functions apart from the collection files read by ShowXRefVerse.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Documents/XRef.h"
#include "engine/Library/LibraryBooks.h"
#include "engine/Library/XRefBooks.h"
#include "engine/Links/JumpManagers.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

inline constexpr const char* kXRefRootCaption = "Cross references for %s";
inline constexpr const char* kTSKCaption = "Cross References";
inline constexpr const char* kTSKShortCaption = "XRefs";

// The whole Bible the window steps through.
inline constexpr TVerseRef kFirstBibleVerse = (1u << 16) | (1u << 8) | 1u;
inline constexpr TVerseRef kLastBibleVerse = (66u << 16) | (22u << 8) | 21u;

// What the window shows for a verse.
struct TXRefVerse {
    TVerseRef Verse = 0;
    std::string RootCaption;
    TXRefArray Items;
};

// The collection of that identifier among the library's; null when it is not installed.
TXRefBookPtr FindXRefBook(const TXRefBookList& books, TBookID id);
// The verse's entries of the collection; none when the collection is not in the list. Raises
// what reading its files raises.
std::optional<TXRefVerse> ShowXRefVerse(const TXRefBookList& books, TBookID id, TVerseRef verse);

// The verse a window opens at: its "ref" parameter when that is a verse, else Genesis 1:1.
TVerseRef XRefStartVerse(const TParamLines& params);
// One verse on (+1) or back (-1) within Genesis 1:1 to Revelation 22:21, across chapters and
// books; none past either end.
std::optional<TVerseRef> StepXRefVerse(TVerseRef from, int32_t direction);

// A heading has no second field.
bool IsXRefHeading(const TXRefItem& item);
// The link of a collection reference: the verse in the default Bible.
std::string XRefItemLink(const TXRefItem& item);
// The link of the root: the verse itself.
std::string XRefRootLink(TVerseRef verse);
// The link a click of the pane opens: the book at "sec" = |value|, "notes" = value < 0.
std::string XRefClickLink(const TLibraryBook& book, int32_t value);
// The cross-reference window of a verse (publisher 0, book -102) with "ref" abbreviated.
std::string TSKWindowLink(TVerseRef verse);

}  // namespace orinthe
