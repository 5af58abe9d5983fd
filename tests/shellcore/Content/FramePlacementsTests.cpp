/*
 * Checks the decisions made before a book is shown: which Bible serves a verse, which open tab
 * already has the book, and whether to reuse a window or create one. The functions only read a
 * list of windows and a library and return a choice, so plain data stands in for the desktop and a
 * fixed builder fills the library. The smaller decisions are checked alone first and then combined
 * in the opening plans, where book ids, window order and library order all affect the result.
 */
#include "shell/Content/Core/FramePlacements.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Library/LibraryBuilderIntf.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Library/PathSuppliers.h"

namespace orinthe {
namespace {

// Packs verse and chapter into the low two bytes and the book above them. Matthew 1:1 is 40 *
// 65536 + 256 + 1 = 2621697, a number that appears again in the section cases below.
constexpr TVerseRef Verse(int book, int chapter, int verse) {
    return static_cast<TVerseRef>((book << 16) | (chapter << 8) | verse);
}
constexpr TVerseRef kMatt = Verse(40, 1, 1);
constexpr TVerseRef kGen = Verse(1, 1, 1);
constexpr TVerseRef kTobit = Verse(67, 1, 1);

// Each id is a publication and a book number. kOutside is never added to the library, so it plays
// a tab whose book is gone.
constexpr TBookID kOT{1, 1}, kNT{1, 2}, kNT2{1, 3}, kDefault{1, 4}, kNoFile{1, 6},
    kCommentary{1, 7}, kVol1{2, 1}, kVol2{2, 2}, kOutside{9, 9}, kPlanner{0, -100};

// The library of every case: Bibles of one testament or the other, a two-volume set whose first
// volume has only the Old Testament, a Bible without a file and a commentary.
class TFixedLibrary : public ILibraryBuilder {
  public:
    void Build(TLibraryBookList& books, TXRefBookList&, bool, const TLibraryPathSet&,
               TLibrarySetList& sets) override {
        books.Clear();
        sets.Clear();
        auto add = [&](TBookID id, TBookType type, bool ot, bool nt, bool file = true) {
            auto b = std::make_shared<TLibraryBook>();
            b->PubNum = id.Pub;
            b->BookNum = id.Book;
            b->BookType = type;
            b->HasOT = ot;
            b->HasNT = nt;
            b->FileName = file ? "/lib/" + std::to_string(id.Book) + ".mbp" : "";
            books.Add(b);
        };
        // The order matters, because the last fallback takes the first Bible that fits. For
        // Matthew, kOT lacks the New Testament, kNoFile has no file and the commentary is no
        // Bible, so kNT wins; moving it behind kNT2 would change the expected results.
        add(kOT, TBookType::btBible, true, false);
        add(kNoFile, TBookType::btBible, true, true, false);
        add(kCommentary, TBookType::btCommentary, true, true);
        add(kNT, TBookType::btBible, false, true);
        add(kNT2, TBookType::btBible, false, true);
        add(kDefault, TBookType::btBible, true, true);
        add(kVol1, TBookType::btBible, true, false);
        add(kVol2, TBookType::btBible, false, true);
        add(kPlanner, TBookType::btLiterature, false, false);
        // The set ties the two volumes together, so that one can answer for a verse or a window of
        // the other.
        auto set = std::make_shared<TLibrarySet>();
        set->Books = {kVol1, kVol2};
        sets.Add(set);
    }
    bool AddsPlannerBook() override { return false; }
};

class TNoFolders : public IPathSupplier {
  public:
    std::string GetPath(int32_t) override { return {}; }
};

struct TFakeWindow {
    std::vector<TTabInfo> Tabs;
    int Current = 0;
    bool Minimised = false;
};

class TFakeWindows : public IFrameWindowList {
  public:
    TFakeWindows(std::vector<TFakeWindow> windows) : Items(std::move(windows)) {}
    int WindowCount() const override { return static_cast<int>(Items.size()); }
    int TabCount(int w) const override { return static_cast<int>(Items[w].Tabs.size()); }
    TTabInfo Tab(int w, int t) const override { return Items[w].Tabs[t]; }
    // A window without tabs reports -1 whatever Current says. The other lookups index directly, so
    // the caller must stay within the counts.
    int CurrentTab(int w) const override { return Items[w].Tabs.empty() ? -1 : Items[w].Current; }
    bool Minimised(int w) const override { return Items[w].Minimised; }
    std::vector<TFakeWindow> Items;
};

TTabInfo Bible(TBookID id) {
    return {id, TTabView::tvBible};
}
TTabInfo BookView(TBookID id) {
    return {id, TTabView::tvBook};
}
// A tab with a default id and view, which no search for a Bible or book view may pick.
TTabInfo Other() {
    return {};
}

class FramePlacements : public ::testing::Test {
  protected:
    // The builder lives only as long as this constructor and serves a single rebuild; the cases
    // then share its fixed contents.
    FramePlacements() : Library(std::make_shared<TNoFolders>()) {
        TFixedLibrary builder;
        Library.Rebuild(&builder, true);
    }
    TLibraryBookPtr Book(TBookID id) const { return Library.Books().FindByID(id); }
    TLibraryManager Library;
};

// Window 0 is the active one. The search goes through the current tab of every window, then the
// other tabs of the other windows, then the remaining tabs of the active window, then the default
// and last the library. In the third case kOT lacks Matthew, so kNT2 in window 1 beats kNT in
// window 0.
TEST_F(FramePlacements, BibleSearchOrder) {
    const TBookID none{};
    struct TCase {
        const char* Name;
        std::vector<TFakeWindow> Windows;
        TBookID Default;
        TVerseRef Verse;
        // Two failures are kept apart. Book 67 is a valid number that no Bible here covers, so it
        // gives bsNone, while books 0 and 85 are refused as bsInvalidVerse. 0x7F000000 | kMatt is
        // refused too, although its low bytes still spell Matthew, so the upper bits must not be
        // masked away.
        TBibleSearch Result;
        TBookID Expected;
    };
    const std::vector<TCase> cases = {
        {"every current tab comes before the other tabs",
         {{{Bible(kOT), Bible(kNT)}, 0}, {{Bible(kNT2)}, 0}},
         kDefault,
         kMatt,
         TBibleSearch::bsFound,
         kNT2},
        {"an Old-Testament-only current tab is skipped for the active window's next Bible",
         {{{Bible(kOT), Bible(kNT)}, 0}},
         kDefault,
         kMatt,
         TBibleSearch::bsFound,
         kNT},
        {"the other windows' Bible tabs come before the active window's",
         {{{Bible(kOT), Bible(kNT)}, 0}, {{Other(), Bible(kNT2)}, 0}},
         kDefault,
         kMatt,
         TBibleSearch::bsFound,
         kNT2},
        {"a current tab that is no Bible view is passed over",
         {{{BookView(kCommentary), Bible(kOT)}, 0}},
         none,
         kGen,
         TBibleSearch::bsFound,
         kOT},
        {"a set volume is taken when its set covers the verse",
         {{{Bible(kVol1)}, 0}},
         kDefault,
         kMatt,
         TBibleSearch::bsFound,
         kVol1},
        {"a tab whose book left the library is passed over",
         {{{Bible(kOutside)}, 0}},
         kDefault,
         kMatt,
         TBibleSearch::bsFound,
         kDefault},
        {"no window: the desktop default", {}, kDefault, kMatt, TBibleSearch::bsFound, kDefault},
        {"no default: the first library Bible with a file",
         {},
         none,
         kMatt,
         TBibleSearch::bsFound,
         kNT},
        {"nothing covers the deuterocanon",
         {{{Bible(kNT)}, 0}},
         kDefault,
         kTobit,
         TBibleSearch::bsNone,
         none},
        {"book 0 is no verse",
         {{{Bible(kNT)}, 0}},
         kDefault,
         Verse(0, 1, 1),
         TBibleSearch::bsInvalidVerse,
         none},
        {"book 85 is no verse", {}, kDefault, Verse(85, 1, 1), TBibleSearch::bsInvalidVerse, none},
        {"no reference at all", {}, kDefault, 0, TBibleSearch::bsInvalidVerse, none},
        {"bits above the book are no verse", {}, kDefault, 0x7F000000u | kMatt,
         TBibleSearch::bsInvalidVerse, none},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBibleChoice choice =
            FindBibleForVerse(TFakeWindows(c.Windows), Library, c.Default, c.Verse);
        EXPECT_EQ(choice.Result, c.Result);
        // A missing book is compared as the default id, which lets the failing cases share this
        // check without touching a null pointer.
        EXPECT_EQ(choice.Book ? choice.Book->GetBookID() : TBookID{}, c.Expected);
    }
}

// The sign is dropped, but the result may not exceed 2147483647: "-2147483648" would need one more
// and gives 0. The lowest 64-bit number has no positive counterpart, so negating it unchecked
// would overflow. The whole text must be a number, so "5x" is 0 and not 5.
TEST(SecAsVerse, TheAbsoluteValueWhenItFitsThirtyTwoBits) {
    const std::vector<std::pair<const char*, TVerseRef>> cases = {
        {"-5", 5},
        {"5", 5},
        {"2621697", 2621697},
        {"2147483647", 2147483647u},
        {"-2147483647", 2147483647u},
        {"-2147483648", 0},
        {"99999999999", 0},
        {"-9223372036854775808", 0},
        {"99999999999999999999999", 0},
        {"abc", 0},
        {"5x", 0},
        {"", 0},
        {"-", 0},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(SecAsVerse(text), expected) << text;
}

// A readable ref wins over sec, so "sec=-5" is ignored in the first check. Without ref the sign of
// sec is dropped, and 0 means that no verse was found.
TEST(DefaultBibleVerse, RefBeforeSec) {
    EXPECT_EQ(DefaultBibleVerse({"ref=Matt 1:1", "sec=-5"}), kMatt);
    EXPECT_EQ(DefaultBibleVerse({"sec=-" + std::to_string(kMatt)}), kMatt);
    EXPECT_EQ(DefaultBibleVerse({"sec=abc"}), 0u);
    EXPECT_EQ(DefaultBibleVerse({}), 0u);
}

TEST_F(FramePlacements, WindowForBookFindsTheBookOrAVolumeOfItsSet) {
    TFakeWindows windows(
        {{{Other(), BookView(kCommentary)}, 0}, {{Bible(kNT), Bible(kVol2)}, 0, true}});
    EXPECT_EQ(FindWindowForBook(windows, Library, kCommentary), (TWindowTab{0, 1}));
    EXPECT_EQ(FindWindowForBook(windows, Library, kVol2), (TWindowTab{1, 1}));
    // Volume 1 is not open itself; the tab with volume 2 of its set answers for it, even in a
    // minimised window.
    EXPECT_EQ(FindWindowForBook(windows, Library, kVol1), (TWindowTab{1, 1}));
    EXPECT_FALSE(FindWindowForBook(windows, Library, kOT).Found());
    // The Other() tab in window 0 carries this same default id, so an empty id has to be refused
    // before tabs are compared.
    EXPECT_FALSE(FindWindowForBook(windows, Library, TBookID{}).Found());
}

// The result is a window index, or -1 for a new window. Only the current tab counts: in the second
// case window 0 has its book view behind another tab, so window 1 is chosen.
TEST_F(FramePlacements, CtrlAddsToTheFirstWindowShowingABookView) {
    struct TCase {
        const char* Name;
        std::vector<TFakeWindow> Windows;
        bool Ctrl;
        int Expected;
    };
    const std::vector<TCase> cases = {
        {"without Ctrl a new window", {{{Bible(kNT)}, 0}}, false, -1},
        {"the first window whose current tab is a book view",
         {{{BookView(kCommentary), Other()}, 1}, {{Other(), Bible(kNT)}, 1}},
         true,
         1},
        {"a Bible view is a book view", {{{Bible(kNT)}, 0}}, true, 0},
        {"no book view: a new window", {{{Other()}, 0}, {{}, -1}}, true, -1},
        {"no windows: a new window", {}, true, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PlaceFrameWindow(TFakeWindows(c.Windows), c.Ctrl), c.Expected);
    }
}

TEST_F(FramePlacements, OpeningABookReusesItsWindowUnlessANewOneIsAsked) {
    TFakeWindows windows({{{Other()}, 0}, {{Bible(kOT), Bible(kVol2)}, 0, true}});

    // Volume 1 is asked for and the tab of volume 2 is reused. Its window is minimised, so the
    // plan also says to restore it.
    TOpenBookPlan plan = PlanOpenBook(windows, Library, kDefault, Book(kVol1), {}, false);
    EXPECT_EQ(plan.Kind, TOpenBookPlan::okReuse);
    EXPECT_EQ(plan.Reuse, (TWindowTab{1, 1}));
    EXPECT_TRUE(plan.RestoreWindow) << "the window is minimised";

    // kOT is already open in window 1, but the last argument asks for a new window and overrides
    // the reuse.
    plan = PlanOpenBook(windows, Library, kDefault, Book(kOT), {}, true);
    EXPECT_EQ(plan.Kind, TOpenBookPlan::okCreate);
    EXPECT_TRUE(plan.Unlinked);

    plan = PlanOpenBook(windows, Library, kDefault, Book(kNT), {"linked=1"}, false);
    EXPECT_EQ(plan.Kind, TOpenBookPlan::okCreate);
    EXPECT_FALSE(plan.Unlinked);

    plan = PlanOpenBook(TFakeWindows({}), Library, kDefault, Book(kCommentary), {}, false);
    EXPECT_TRUE(plan.Unlinked) << "a scripture view opens unlinked too";
}

// With only kOT open and no default, Matthew falls through to kNT from the library, which needs a
// new window, while Genesis stays in the open kOT tab. With "defbible=0" the unreadable sec does
// not matter, and the named book opens as it is.
TEST_F(FramePlacements, ADefaultBibleLinkTakesTheBibleFoundForItsVerse) {
    TFakeWindows windows({{{Bible(kOT)}, 0}});
    struct TCase {
        TParamLines Params;
        TOpenBookPlan::TKind Kind;
        TBookID Book;
    };
    const std::vector<TCase> cases = {
        {{"defbible=1", "ref=Matt 1:1"}, TOpenBookPlan::okCreate, kNT},
        {{"defbible=1", "sec=-" + std::to_string(kGen)}, TOpenBookPlan::okReuse, kOT},
        {{"defbible=1", "sec=" + std::to_string(kTobit)}, TOpenBookPlan::okNoBible, kNoFile},
        {{"defbible=1", "sec=abc"}, TOpenBookPlan::okInvalidVerse, kNoFile},
        {{"defbible=0", "sec=abc"}, TOpenBookPlan::okCreate, kNoFile},
    };
    for (const TCase& c : cases) {
        // The last parameter labels the case, so the line that tells cases apart must stay at the
        // end of each list.
        SCOPED_TRACE(c.Params.back());
        // The link names a Bible without a file; only "defbible=1" replaces it.
        const TOpenBookPlan plan =
            PlanOpenBook(windows, Library, TBookID{}, Book(kNoFile), c.Params, false);
        EXPECT_EQ(plan.Kind, c.Kind);
        // The plan holds a book even when no Bible was found or the verse was invalid; it is then
        // the one the link named.
        EXPECT_EQ(plan.Book->GetBookID(), c.Book);
    }
}

TEST_F(FramePlacements, TheLibraryPaneReusesOnlyTheWindowOfThePlannerOrOfAUserDocument) {
    // Built by hand and never added to the library, so it can only be recognised by what the book
    // itself carries.
    TLibraryBook document;
    document.PubNum = -1;
    document.BookNum = 5;
    document.Origin = TBookOrigin::boMyDocument;
    document.FileName = "/docs/notes.html";
    TFakeWindows windows({{{BookView(kNT), BookView(kPlanner)}, 0}, {{Other(), Other()}, 0}});
    // The tab gets just the document's id and keeps its default view, so the match cannot depend
    // on the kind of view.
    windows.Items[1].Tabs[1].Book = document.GetBookID();
    TWindowTab shown;
    EXPECT_EQ(PlanOpenLibraryBook(windows, *Book(kPlanner), shown), TLibraryOpen::loReuseShown);
    EXPECT_EQ(shown, (TWindowTab{0, 1}));
    // One of the user's documents never gets a second window.
    EXPECT_EQ(PlanOpenLibraryBook(windows, document, shown), TLibraryOpen::loReuseShown);
    EXPECT_EQ(shown, (TWindowTab{1, 1}));
    EXPECT_EQ(PlanOpenLibraryBook(windows, *Book(kNT), shown), TLibraryOpen::loCreate);
    // kNT is open in window 0 and still gets a new window. The variable held {1, 1} from the call
    // before, so this also proves that an old result is cleared.
    EXPECT_FALSE(shown.Found());
    EXPECT_EQ(PlanOpenLibraryBook(TFakeWindows({}), *Book(kPlanner), shown),
              TLibraryOpen::loCreate);
    EXPECT_EQ(PlanOpenLibraryBook(TFakeWindows({}), document, shown),
              TLibraryOpen::loCreate);
    // A book without a file name is neither opened nor reused; the caller is told to offer the
    // missing book instead.
    EXPECT_EQ(PlanOpenLibraryBook(windows, *Book(kNoFile), shown), TLibraryOpen::loOfferMissing);
}

}  // namespace
}  // namespace orinthe
