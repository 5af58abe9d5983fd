// Where content opens, decided without a widget: which Bible shows a verse link that asks for
// the default Bible, which frame window already shows a book (or a volume of its set), where a
// new frame goes (a new tab of the top book window when Ctrl is held, else a new window), and
// what opening a book from a link or from the library pane comes to. The decisions read the
// frame windows through IFrameWindowList, which the window manager implements; the main window
// carries them out.
//
// Thread-safety: pure functions over the library manager and the window list; GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Links/JumpManagers.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

class TLibraryManager;

inline constexpr const char* kNoBibleForVerseMessage =
    "There are no Bibles in your library that can display the requested scripture.";
inline constexpr const char* kInvalidScriptureLinkMessage = "Invalid scripture link";
inline constexpr const char* kLinkedParamValue = "1";

// What a tab shows, as far as placing content is concerned. A Bible view is a book view too.
enum class TTabView : uint8_t { tvOther, tvBook, tvBible };

struct TTabInfo {
    TBookID Book;
    TTabView View = TTabView::tvOther;
};

// The frame windows, most recently active first: window 0 is the active and top one.
class IFrameWindowList {
  public:
    virtual ~IFrameWindowList() = default;
    virtual int WindowCount() const = 0;
    // Tabs in tab order.
    virtual int TabCount(int window) const = 0;
    virtual TTabInfo Tab(int window, int tab) const = 0;
    // The tab shown, -1 when none.
    virtual int CurrentTab(int window) const = 0;
    virtual bool Minimised(int window) const = 0;
};

// A window and one of its tabs; Window -1 for none.
struct TWindowTab {
    int Window = -1;
    int Tab = -1;
    bool Found() const { return Window >= 0; }
    bool operator==(const TWindowTab&) const = default;
};

// "sec" as a verse: its absolute value, read as a 64-bit number; 0 when it is no number or its
// absolute value does not fit 32 bits.
TVerseRef SecAsVerse(std::string_view sec);
// The verse of a default-Bible link: "ref" read without context when it is not empty, else
// SecAsVerse("sec").
TVerseRef DefaultBibleVerse(const TParamLines& params);
// Books 1 to 84.
bool IsValidVerseBook(TVerseRef verse);
// The book's content covers the verse's book (Old Testament 1-39, New Testament 40-66,
// deuterocanonical 67 and above), or, for a set volume, any installed volume of its set does.
bool BookCanShowVerse(const TLibraryManager& library, const TLibraryBook& book, TVerseRef verse);

enum class TBibleSearch : uint8_t { bsFound, bsNone, bsInvalidVerse };

struct TBibleChoice {
    TBibleSearch Result = TBibleSearch::bsNone;
    TLibraryBookPtr Book;
};

// The first library book that can show the verse, in this order: the current tab of each window
// when it is a Bible view; every Bible tab of each window but the active one; every Bible tab of
// the active window; the desktop's default Bible; the library's Bibles with a file in list
// order. A verse outside books 1-84 is bsInvalidVerse.
TBibleChoice FindBibleForVerse(const IFrameWindowList& windows, const TLibraryManager& library,
                               TBookID defaultBible, TVerseRef verse);

// The first tab, windows most recently active first and tabs in order, that shows the book or
// another volume of its set.
TWindowTab FindWindowForBook(const IFrameWindowList& windows, const TLibraryManager& library,
                             TBookID book);
// The first window showing the book itself; for the reading planner, whose window is reused.
TWindowTab FindWindowShowing(const IFrameWindowList& windows, TBookID book);

// Where a new frame goes: with Ctrl, the first window whose current tab is a book view; -1 for a
// new window.
int PlaceFrameWindow(const IFrameWindowList& windows, bool ctrlHeld);

// What opening a book from a link comes to.
struct TOpenBookPlan {
    enum TKind : uint8_t {
        okReuse,         // bring Tab of Window to the front and give it the parameters
        okCreate,        // create a frame for Book, then place it (or a new window)
        okNoBible,       // the no-Bible message
        okInvalidVerse,  // "Invalid scripture link", then a silent abort
    };
    TKind Kind = okCreate;
    TLibraryBookPtr Book;
    TWindowTab Reuse;
    // okReuse: the window is minimised and comes back first.
    bool RestoreWindow = false;
    // okCreate: a new Bible or scripture view opens unlinked unless "linked" is "1".
    bool Unlinked = false;
};

// OpenBookWithParams: a Bible asked with "defbible=1" becomes the Bible found for the verse;
// unless NewWindow, a window already showing it (or its set) is reused.
TOpenBookPlan PlanOpenBook(const IFrameWindowList& windows, const TLibraryManager& library,
                           TBookID defaultBible, const TLibraryBookPtr& book,
                           const TParamLines& params, bool newWindow);

// What opening a book from the library pane comes to.
enum class TLibraryOpen : uint8_t {
    loCreate,        // a new frame, placed
    loReuseShown,    // the window showing the reading planner or the user's document is activated
    loOfferMissing,  // the book has no file: offer the books without a file
};
TLibraryOpen PlanOpenLibraryBook(const IFrameWindowList& windows, const TLibraryBook& book,
                                 TWindowTab& shownTab);

}  // namespace orinthe
