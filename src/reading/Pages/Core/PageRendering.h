// The Qt-free half of rendering a section: the occurrence list of the page (search hits from the
// frame's hit text, the user highlights that start in the section), the highlight steps (prune,
// the end-of-book check, repair, setting aside), and the page itself from the reader. The frame
// (reading/Frames/BookContentFrames.h) hands the result to its browser view.
//
// Highlights reach this module through IHighlightSource, which the highlight manager implements;
// a record of a set volume holds positions of its own volume, converted to set-wide ones in both
// the selection of a section's records and the end-of-book check.
//
// Thread-safety: GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Index/IDXTypes.h"
#include "engine/UserPrompts.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

class TBookFrameCore;

// The markup around each search hit.
inline constexpr const char* kHitMarkupOn =
    "<span id=fssh style=\"background-color:#A6CAF0;color:black\">";
inline constexpr const char* kHitMarkupOff = "</span>";
inline constexpr const char* kHitId = "fssh";
// An end offset that marks a record as deleted.
inline constexpr uint16_t kDeletedOffset = 65535;
inline constexpr const char* kHighlightsIncompatibleText =
    "You appear to have updated to a newer version of this book.  Unfortunately, this\n"
    "has made your previous highlighting incompatible.  Old highlights will not be shown,\n"
    "but you can make new ones.";

// The pens' colours as 0xRRGGBB; pen 12 is the eraser.
inline constexpr int32_t kPenCount = 13;
const std::array<uint32_t, kPenCount>& PenColors();

// One user highlight, as stored.
struct THighlightRecord {
    int32_t StartPosition = 0;
    uint16_t StartOffset = 0;
    int32_t EndPosition = 0;
    uint16_t EndOffset = 0;
    uint8_t Pen = 0;
    std::string FirstChars;  // up to 8
    std::string LastChars;   // up to 8

    friend bool operator==(const THighlightRecord&, const THighlightRecord&) = default;
};

// The highlights of one book.
class IHighlightList {
  public:
    virtual ~IHighlightList() = default;
    virtual int32_t Count() = 0;
    virtual THighlightRecord Get(int32_t i) = 0;
    virtual void Set(int32_t i, const THighlightRecord& record) = 0;
    virtual void Delete(int32_t i) = 0;
    virtual void Save() = 0;
};

// Where the frame finds a book's highlights.
class IHighlightSource {
  public:
    virtual ~IHighlightSource() = default;
    // The book's list, or null when it has none.
    virtual std::shared_ptr<IHighlightList> GetList(TBookID book) = 0;
    // Sets the book's highlights aside (its file renamed with ".del") and forgets its list.
    virtual void Retire(TBookID book) = 0;
};

// The occurrence records of a highlight: its start (kind 0) and its end (kind 2) with their
// context (length byte, then up to 8 characters).
TOccurrence HighlightStart(const THighlightRecord& record);
TOccurrence HighlightEnd(const THighlightRecord& record);

// Deletes, from the last to the first, the records with end offset 65535 or with equal positions
// and an end offset below the start offset; saves the list when one went. The number deleted.
int32_t PruneHighlights(IHighlightList& list);

struct TRenderedPage {
    // UTF-8 for UTF-8 books, else the book's own bytes.
    std::string Html;
    bool UTF8 = false;
    int32_t Section = -1;
    // BookID changed to the volume that holds the section.
    bool VolumeChanged = false;
    // The highlights were set aside while rendering.
    bool HighlightsRetired = false;

    // The page as the view takes it, in UTF-8.
    std::string ViewHtml() const;
    // The bytes of a page file: a byte-order mark for a UTF-8 book, then the reader's bytes.
    std::string FileBytes() const;
};

// The page without the Strong's links (anchors of class "fsstrongs" that hold only text): a page
// that hides them does not carry them. An anchor with markup inside stays, and so does the rest.
std::string WithoutStrongsLinks(std::string_view html);

// Renders the section through the core's reader (section start and end, occurrence list,
// highlights, GetPage); the core's Section becomes the section. Highlights may be null (none).
// A Bible whose Strong's numbers are hidden and whose word scan passes over them gets its page
// without the links (WithoutStrongsLinks). A second assertion failure of the reader reaches the
// caller.
TRenderedPage RenderSectionPage(TBookFrameCore& core, int32_t section, IHighlightSource* highlights,
                                IUserPrompter& prompter);

// Validates every boundary of the book's highlights with the reader; a boundary the reader
// refuses ends the check with an error (the caller sets the highlights aside).
void CorrectHighlights(TBookFrameCore& core, IHighlightList& list);
// The "newer version" message, then the book's highlights are set aside.
void HighlightsIncompatible(TBookID book, IHighlightSource& highlights, IUserPrompter& prompter);

}  // namespace orinthe
