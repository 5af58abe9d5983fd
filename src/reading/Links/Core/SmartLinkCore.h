// The window-free half of the verse pop-ups: what a scripture link shows when the mouse rests on
// it. TSmartLinkCore reads the verses of a link address through the reader of the default Bible
// (the source of every view's pop-up texts, TSmartLinkCache included) and builds the pop-up's
// page; THoverWatch decides when the mouse has come to rest; PlaceVersePopup puts the pop-up
// beside its link inside the work area. The pop-up window itself is reading/Links/SmartLinks.h.
//
// Texts handed out are UTF-8 (an 8-bit Bible's text is converted).
//
// Thread-safety: GUI thread only (the library manager's thread).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Links/SmartLinkCaches.h"
#include "engine/Readers/ReaderIntf.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Scripture/BibleTypes.h"
#include "foundation/Settings/PropertyStreamIntf.h"

namespace orinthe {

// How long the mouse must rest, in milliseconds.
inline constexpr int32_t kHoverInterval = 100;
inline constexpr int32_t kVersePopupWidth = 360;
// The element whose height the pop-up takes.
inline constexpr const char* kVersePopupElement = "fsPopup";
// The picture of the toolbar button that chooses the default Bible, an "orres:" resource.
inline constexpr const char* kSelectBiblePicture = "selectbible";
// The most verses a pop-up shows past its first.
inline constexpr int32_t kPopupVerseSpan = 9;
inline constexpr const char* kPopupCutFooter =
    "\r\n<hr><center><i>(Click link to see entire reference)</i></center>";

// The address a link's pop-up reads: its href in lower case; for a link with no "ref=" in it and
// no name, the verse link of its text (URL-encoded), so that a plain link whose text is a
// reference shows its verses.
std::string VersePopupAddress(std::string_view href, std::string_view name, std::string_view text);

// The message shown when the default Bible lacks the verses, naming the Bible.
std::string VerseNotFoundMessage(std::string_view bibleName);

// Where a pop-up of the given height goes beside its link (screen coordinates, exclusive right
// and bottom edges): 5 pixels right of the link, or 365 pixels left of it near the right edge
// of the work area; 1 pixel below it, or above it when it would end below the work area. A
// pop-up taller than the work area less 2 is cut to that and put at its top.
TRect PlaceVersePopup(const TRect& link, const TRect& workArea, int32_t height);

// When the mouse rests: armed at a link with the mouse's position, then asked at every tick of
// the hover timer with the position then. A tick at the position of the tick before fires once
// (the pop-up opens); any other tick takes the new position and waits for the next.
class THoverWatch {
  public:
    struct TPoint {
        int32_t X = 0;
        int32_t Y = 0;
        bool operator==(const TPoint&) const = default;
    };

    void Arm(TPoint mouse) {
        FArmed = true;
        FMouse = mouse;
    }
    void Disarm() { FArmed = false; }
    bool Armed() const { return FArmed; }
    // True when the pop-up is to open now (the watch is then disarmed).
    bool Tick(TPoint mouse);

  private:
    bool FArmed = false;
    TPoint FMouse;
};

class TSmartLinkCore {
  public:
    TSmartLinkCore() = default;
    ~TSmartLinkCore();
    TSmartLinkCore(const TSmartLinkCore&) = delete;
    TSmartLinkCore& operator=(const TSmartLinkCore&) = delete;

    // Set by the main window whenever the desktop or its default Bible changes.
    TBookID DefaultBible;
    bool ParagraphLayout = false;

    // The pop-up body of a link address: "?" when the address is no verse link or names no
    // chapter, or when the default Bible cannot be read; otherwise the verses (a whole chapter
    // shows verses 1-9, a longer range its first ten verses with the footer) or the message that
    // the Bible lacks them. Errors of the reader reach the caller.
    std::string GetVerseHTML(const std::string& address);
    // GetVerseHTML as the text source of a smart-link cache.
    TVerseHTMLSource VerseHTMLSource();

    // After GetVerseHTML: the heading's reference, the verses asked for, the Bible's title.
    const std::string& ReferenceText() const { return FReferenceText; }
    const TVerseRange& Range() const { return FRange; }
    const std::string& BibleName() const { return FBibleName; }

    // The style sheets of the Bible's page head for the section of the range's start, written
    // under ParagraphLayout: its "<link ...>" elements, then its "<style ...</style>" elements.
    // Empty without a reader or a start the Bible holds.
    std::string StylePart();
    // The whole pop-up page around a body from GetVerseHTML; the colours are CSS colours.
    std::string PopupPage(const std::string& html, const std::string& infoBackground,
                          const std::string& buttonFace);

    // True when a reader of the default Bible is open (opening it when needed).
    bool UseDefaultBible();
    // Opens a reader of the library book (dropping one of another book); false when the library
    // has no such book or it has no file.
    bool EnsureReader(TBookID bookID);
    void DropReader();
    bool HasReader() const { return FReader != nullptr; }
    // The folder of the open Bible, ending in "/"; empty without a reader.
    std::string BaseFolder();

  private:
    void ParseVerseLink(const std::string& address);

    std::shared_ptr<IBookReader> FReader;
    TBookID FReaderBook;
    std::string FReferenceText;
    TVerseRange FRange;
    std::string FBibleName;
};

}  // namespace orinthe
