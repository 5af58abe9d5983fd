/*
 * Decides where a book should open by reading the window list and the library, and leaves the
 * opening itself to the caller. PlanOpenBook first settles which book is meant, swapping in a
 * Bible that can show the verse when the link asks for the default one, then looks for a window to
 * reuse, and only then plans a new frame. PlanOpenLibraryBook is the separate path for the library
 * pane. The searches return the first match, so the order of windows and tabs decides between
 * several.
 */
#include "shell/Content/Core/FramePlacements.h"

#include <charconv>
#include <limits>

#include "engine/Library/LibraryManagers.h"
#include "engine/Library/SetUtils.h"
#include "foundation/Books/MorvaUtils.h"
#include "foundation/Scripture/BibleRefs.h"
#include "shell/Content/Core/ContentLinks.h"

namespace orinthe {

namespace {

constexpr int32_t kFirstVerseBook = 1;
constexpr int32_t kLastVerseBook = 84;
constexpr int32_t kLastOTBook = 39;
constexpr int32_t kLastNTBook = 66;

// Books 1 to 39 need HasOT, 40 to 66 HasNT, and higher numbers HasApoc. The number is not
// range-checked here, so 0 would count as Old Testament; FindBibleForVerse tests the verse first.
bool CoversVerseBook(const TLibraryBook& book, int32_t verseBook) {
    if (verseBook <= kLastOTBook) return book.HasOT;
    if (verseBook <= kLastNTBook) return book.HasNT;
    return book.HasApoc;
}

bool IsBibleTab(const TTabInfo& tab) {
    return tab.View == TTabView::tvBible;
}

bool IsBookTab(const TTabInfo& tab) {
    return tab.View == TTabView::tvBook || tab.View == TTabView::tvBible;
}

// The tab's book when it is in the library and can show the verse.
TLibraryBookPtr Candidate(const TLibraryManager& library, TBookID id, TVerseRef verse) {
    TLibraryBookPtr book = library.Books().FindByID(id);
    if (book && !book->FileName.empty() && BookCanShowVerse(library, *book, verse)) return book;
    return nullptr;
}

}  // namespace

TVerseRef SecAsVerse(std::string_view sec) {
    int64_t value = 0;
    const char* first = sec.data();
    const char* last = sec.data() + sec.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole text must be a number: "12a" stops before its end and gives 0, as does empty text.
    if (error != std::errc() || end != last || sec.empty()) return 0;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (value > kMax || value < -kMax) return 0;
    // The sign is dropped, so "-1001" gives 1001. The range check above lets neither the negation
    // nor the cast overflow.
    return static_cast<TVerseRef>(value < 0 ? -value : value);
}

TVerseRef DefaultBibleVerse(const TParamLines& params) {
    const std::string ref = GetParamValue(params, kRefParam);
    // A "ref" that is present decides alone; "sec" is not tried when the reference cannot be
    // parsed.
    if (!ref.empty()) return ParseVerseRef(ref);
    return SecAsVerse(GetParamValue(params, kSecParam));
}

bool IsValidVerseBook(TVerseRef verse) {
    // A book byte alone is not enough: a value above 24 bits is no packed verse.
    if (verse > 0xFFFFFF) return false;
    const int32_t book = VerseRefBook(verse);
    return book >= kFirstVerseBook && book <= kLastVerseBook;
}

bool BookCanShowVerse(const TLibraryManager& library, const TLibraryBook& book, TVerseRef verse) {
    const int32_t verseBook = VerseRefBook(verse);
    if (CoversVerseBook(book, verseBook)) return true;
    // A negative SetIndex means there are no other volumes to ask. Otherwise a New Testament
    // volume still qualifies for Genesis when another volume of its set has the Old Testament.
    if (book.SetIndex < 0) return false;
    return ForEachSetVolume(library, book.SetIndex, [&](const TLibraryBookPtr& volume) {
        return CoversVerseBook(*volume, verseBook);
    });
}

TBibleChoice FindBibleForVerse(const IFrameWindowList& windows, const TLibraryManager& library,
                               TBookID defaultBible, TVerseRef verse) {
    if (!IsValidVerseBook(verse)) return {TBibleSearch::bsInvalidVerse, nullptr};
    auto found = [](TLibraryBookPtr book) { return TBibleChoice{TBibleSearch::bsFound, book}; };
    const int count = windows.WindowCount();
    // What is in view wins: the current tabs of all windows are tried before any tab behind them.
    // With three windows the order is the current tabs of 0, 1 and 2, then all Bible tabs of 1, 2
    // and 0, then the default Bible, then the library's first fitting Bible.
    for (int w = 0; w < count; ++w) {
        const int current = windows.CurrentTab(w);
        if (current < 0) continue;
        const TTabInfo tab = windows.Tab(w, current);
        if (!IsBibleTab(tab)) continue;
        if (auto book = Candidate(library, tab.Book, verse)) return found(book);
    }
    auto bibleTabsOf = [&](int w) -> TLibraryBookPtr {
        for (int t = 0; t < windows.TabCount(w); ++t) {
            const TTabInfo tab = windows.Tab(w, t);
            if (!IsBibleTab(tab)) continue;
            if (auto book = Candidate(library, tab.Book, verse)) return book;
        }
        return nullptr;
    };
    for (int w = 1; w < count; ++w)
        if (auto book = bibleTabsOf(w)) return found(book);
    if (count > 0)
        if (auto book = bibleTabsOf(0)) return found(book);
    if (auto book = Candidate(library, defaultBible, verse)) return found(book);
    for (const TLibraryBookPtr& book : library.Books())
        if (book->BookType == TBookType::btBible && !book->FileName.empty() &&
            BookCanShowVerse(library, *book, verse))
            return found(book);
    return {TBibleSearch::bsNone, nullptr};
}

TWindowTab FindWindowForBook(const IFrameWindowList& windows, const TLibraryManager& library,
                             TBookID book) {
    for (int w = 0; w < windows.WindowCount(); ++w)
        for (int t = 0; t < windows.TabCount(w); ++t) {
            const TBookID shown = windows.Tab(w, t).Book;
            // A tab without a book never counts as a match, not even when the book asked for is
            // null too.
            if (IsNullBookID(shown)) continue;
            // Another volume of the same set is enough, unlike in FindWindowShowing, which wants
            // the exact book.
            if (shown == book || library.InSameSet(shown, book)) return {w, t};
        }
    return {};
}

TWindowTab FindWindowShowing(const IFrameWindowList& windows, TBookID book) {
    for (int w = 0; w < windows.WindowCount(); ++w)
        for (int t = 0; t < windows.TabCount(w); ++t)
            if (windows.Tab(w, t).Book == book) return {w, t};
    return {};
}

int PlaceFrameWindow(const IFrameWindowList& windows, bool ctrlHeld) {
    // -1 stands for a new window, both without Ctrl and when no window has a book or Bible as its
    // current tab.
    if (!ctrlHeld) return -1;
    for (int w = 0; w < windows.WindowCount(); ++w) {
        const int current = windows.CurrentTab(w);
        if (current >= 0 && IsBookTab(windows.Tab(w, current))) return w;
    }
    return -1;
}

TOpenBookPlan PlanOpenBook(const IFrameWindowList& windows, const TLibraryManager& library,
                           TBookID defaultBible, const TLibraryBookPtr& book,
                           const TParamLines& params, bool newWindow) {
    TOpenBookPlan plan;
    // The book must not be null. The two early returns below leave the book asked for in the plan.
    plan.Book = book;
    if (book->BookType == TBookType::btBible && GetParamValue(params, kDefBibleParam) == "1") {
        const TBibleChoice choice =
            FindBibleForVerse(windows, library, defaultBible, DefaultBibleVerse(params));
        if (choice.Result == TBibleSearch::bsInvalidVerse) {
            plan.Kind = TOpenBookPlan::okInvalidVerse;
            return plan;
        }
        if (choice.Result == TBibleSearch::bsNone) {
            plan.Kind = TOpenBookPlan::okNoBible;
            return plan;
        }
        // From here on plan.Book counts, not book, so the reuse search and the link state follow
        // the chosen Bible.
        plan.Book = choice.Book;
    }
    // A forced new window skips only this search; the default Bible has been chosen by then either
    // way.
    if (!newWindow) {
        plan.Reuse = FindWindowForBook(windows, library, plan.Book->GetBookID());
        if (plan.Reuse.Found()) {
            plan.Kind = TOpenBookPlan::okReuse;
            plan.RestoreWindow = windows.Minimised(plan.Reuse.Window);
            return plan;
        }
    }
    plan.Kind = TOpenBookPlan::okCreate;
    const TBookType type = plan.Book->BookType;
    // Set only for a new frame; a plan that reuses a window returns before this.
    plan.Unlinked = (type == TBookType::btBible || type == TBookType::btCommentary) &&
                    GetParamValue(params, kLinkedParam) != kLinkedParamValue;
    return plan;
}

TLibraryOpen PlanOpenLibraryBook(const IFrameWindowList& windows, const TLibraryBook& book,
                                 TWindowTab& shownTab) {
    // Cleared first, so a position left from an earlier call cannot pass for a result; it holds
    // one only with loReuseShown.
    shownTab = {};
    // Books with negative numbers pass even without a file, which lets the planner (-100) reach
    // the reuse check below.
    if (book.FileName.empty() && book.BookNum >= 0) return TLibraryOpen::loOfferMissing;
    // A second window on one of the user's documents would let one copy's save undo the other's.
    if ((book.PubNum == 0 && book.BookNum == kReadingPlannerBook) ||
        book.Origin == TBookOrigin::boMyDocument) {
        shownTab = FindWindowShowing(windows, book.GetBookID());
        if (shownTab.Found()) return TLibraryOpen::loReuseShown;
    }
    return TLibraryOpen::loCreate;
}

}  // namespace orinthe
