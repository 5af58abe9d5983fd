// The book content frame's logic that needs no window: the shown book and its reader, the
// current section and position, the start position a link's parameters ask for, the parameters
// the frame applies, the table-of-contents rule of the first set-up, the content link written
// back, and the scroll a move makes. The frame (reading/Frames/BookContentFrames.h) holds one and
// does what it decides in the page.
//
// A volume of a multi-volume set is read through a reader over the whole set: the core keeps
// set-wide positions; the page's anchors and the content link hold positions of the volume that
// BookID names, converted here at the edges.
//
// Thread-safety: GUI thread only, like the reader it holds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Library/LibraryBooks.h"
#include "engine/Links/JumpManagers.h"
#include "engine/Readers/ReaderIntf.h"
#include "shell/Content/Core/ContentLinks.h"

namespace orinthe {

// The window parameters of book frames.
inline constexpr const char* kBlockParam = "block";
inline constexpr const char* kTocPathParam = "TocPath";
inline constexpr const char* kBookmarkParam = "bookmark";
inline constexpr const char* kNotesParam = "notes";
// The pen a desktop without one starts with, and the eraser.
inline constexpr int32_t kDefaultPen = 10;
inline constexpr int32_t kEraserPen = 12;

// The desktop options the frame reads, and the pen it may set.
struct TFrameOptions {
    bool ShowTOC = false;
    bool ShowTOCLit = true;
    int32_t HighlightColor = -1;
};

// What ApplyParameters asks of the frame's panes.
struct TAppliedParameters {
    bool OpenNotes = false;
    bool ShowTOC = false;
    // The desktop's pen was unset and is now kDefaultPen.
    bool PenChanged = false;
};

// The scroll of a move, by the first rule that applies.
struct TScrollPlan {
    enum TRule : uint8_t {
        spAnchor,  // ScrollToAnchor(Anchor, ToTop, OnlyIfHidden)
        spRange,   // ShowRange(Anchor, EndAnchor)
    };
    TRule Rule = spAnchor;
    std::string Anchor;
    std::string EndAnchor;
    bool ToTop = false;
    bool OnlyIfHidden = false;
    // Scroll to the page's bottom (0, 2147483647) first.
    bool BottomFirst = false;
};

inline constexpr int32_t kPageBottom = 2147483647;

class TBookFrameCore {
  public:
    // The book and its opened reader (over the whole set for a set volume). FirstVolume is the
    // set's first installed volume (ignored for other books).
    void SetBook(TLibraryBookPtr book, std::shared_ptr<IBookReader> reader,
                 TBookID firstVolume = {});
    const TLibraryBookPtr& Book() const { return FBook; }
    IBookReader& Reader() const;
    bool HasReader() const { return FReader != nullptr; }
    std::shared_ptr<IBookReader> ReaderPtr() const { return FReader; }
    // The set reader of a set volume, else null.
    ISetReader* SetReader() const { return FSetReader; }
    bool IsSetVolume() const { return FSetReader != nullptr; }
    bool IsBible() const;

    TBookID BookID;
    // The section shown, -1 when none; the current position, -1 when none.
    int32_t Section = -1;
    int32_t Position = -1;
    std::string HitText;
    int32_t Pen = kDefaultPen;

    // Volume and set positions; other books pass positions through.
    int32_t VolumeIndex() const;
    int32_t ToSetWide(int32_t volumePosition) const;
    int32_t ToVolume(int32_t setPosition) const;
    // The position an anchor id ("fs" + a volume position) names, set-wide; -1 when unreadable.
    int32_t PositionOfAnchor(const std::string& id) const;
    std::string AnchorOf(int32_t position) const;
    // The last text position of the book (or set).
    int32_t LastPosition() const;

    // The start position the parameters ask for, -1 when none.
    int32_t GetStartPosition(const TParamLines& params) const;
    // GetStartPosition, else the first topic entry of the contents, else position 1.
    int32_t StartPositionOrFirst(const TParamLines& params) const;
    // Takes the pen, the hits and the panes' wishes from the parameters. A changed hit text
    // forgets the section, so the next move renders the page again.
    TAppliedParameters ApplyParameters(const TParamLines& params, TFrameOptions& options);
    // Whether the TOC pane shows at the first set-up.
    static bool TOCShownAtSetup(const TLibraryBook& book, const TFrameOptions& options,
                                int32_t tocCount, const TParamLines& params);
    bool TOCShownAtSetup(const TFrameOptions& options, const TParamLines& params) const;
    // The content link ("BOOK:" + the book link with the current position, volume-local, and
    // the other parameters). Takes "pub", "book", "sec", "defbible" and "hl" out of the
    // parameters and sets "toc".
    std::string GetContentURL(TParamLines& params, bool tocVisible) const;
    // Whether the position lies outside the book (outside the volume for a set volume).
    bool OutOfRange(int32_t position) const;

    // The scroll of a move to the position once its section is shown.
    TScrollPlan PlanScroll(int32_t position, bool toTop, bool centred, bool keepScroll) const;
    // Previous and next sections from the shown one.
    bool CanGoNext() const;
    bool CanGoPrevious() const;
    // The start of the section count sections away from the shown one, -1 when there is none.
    int32_t StepSection(int32_t count) const;

  private:
    TLibraryBookPtr FBook;
    std::shared_ptr<IBookReader> FReader;
    ISetReader* FSetReader = nullptr;
    TBookID FFirstVolume;
};

// The integer of a text the way the frame reads its parameters: nullopt when it is no number.
std::optional<int32_t> ParamInteger(const std::string& text);
// The hexadecimal number of a "block" parameter before any "#"; nullopt when there is none.
std::optional<int32_t> HexBlock(const std::string& text);

}  // namespace orinthe
