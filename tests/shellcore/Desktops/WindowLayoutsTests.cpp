/*
 * Checks how the open windows of a desktop are stored, read back and made again, and how the main
 * window is placed. A TStoredLayout is written to a "WindowState" category and read with a limit
 * on its counts; RestoreWindowLayout then turns each stored link into a tab or window through an
 * IRestoreTarget, here a fake that records the calls. The placement tests feed plain rectangles to
 * functions that decide without a window system. Stored input may be damaged, so counts, indexes
 * and numbers are checked at their limits.
 */
#include "shell/Desktops/Core/WindowLayouts.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Settings/PropertyStreamIntf.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shellcore/ShellCoreFixtures.h"

namespace orinthe {
namespace {

// A "WindowState" category of an ini file in a fresh user folder.
class WindowLayouts : public ::testing::Test {
  protected:
    std::string FileName() const { return User.User + "WindowState.ini"; }
    // Asks for a stream on each call, so that a test can write in one block and read through
    // another object later.
    std::shared_ptr<IPropertyStream> Stream() { return CreatePropertyStream(FileName()); }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        Stream()->GetValues(kWindowStateCategory, lines);
        return lines;
    }
    TStoredLayout Read() {
        auto stream = Stream();
        std::vector<std::string> lines;
        stream->GetValues(kWindowStateCategory, lines);
        // The number of lines held is the upper limit for the counts in the file, since a window
        // or a link needs at least a key of its own.
        return ReadWindowLayout(*stream->GetCategory(kWindowStateCategory), lines.size());
    }
    static constexpr const char* kWindowStateCategory = "WindowState";
    test::TUserFolderFixture User;
};

TEST_F(WindowLayouts, SavingDropsEmptyLinksRenumbersSortsAndErasesTheOldLayout) {
    {
        auto stream = Stream();
        auto category = stream->GetCategory(kWindowStateCategory);
        // Plants an older, larger layout. Its keys for window 5 would survive if saving merely
        // wrote over the keys it needs.
        category->WriteInteger(kWindowCountKey, 6);
        category->WriteString("Window5Content0", "BOOK:book.asp?pub=9&book=9");
        category->WriteInteger("Window5ContentCount", 1);
    }
    // The empty links are not written and the rest move up: in the first window the selected index
    // 2 becomes 1, because the empty link before it is gone.
    const TStoredLayout saved = {
        {{10, 20, 300, 400},
         {"BOOK:book.asp?sec=5&pub=1&book=2", "", "FILE:/tmp/a%3Fb.html?caption=x&a=1"},
         2},
        {{0, 0, 50, 60}, {"", "TSK:ref=Gen 1:1", "EDIT:/docs/a?b&c.html"}, 0},
        {{1, 2, 3, 4}, {}, 0},
    };
    {
        auto stream = Stream();
        WriteWindowLayout(*stream->GetCategory(kWindowStateCategory), saved);
    }
    const std::vector<std::string> lines = Lines();
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("WindowCount=3"));
    // The parameters are sorted by name, so the same link gets the same text however it was put
    // together.
    EXPECT_TRUE(has("Window0Content0=BOOK:book.asp?book=2&pub=1&sec=5"));
    EXPECT_TRUE(has("Window0Content1=FILE:/tmp/a%3Fb.html?a=1&caption=x"));
    EXPECT_TRUE(has("Window0ContentCount=2"));
    EXPECT_TRUE(has("Window0Selected=1")) << "the selected tab counted among those written";
    EXPECT_TRUE(has("Window1Content0=TSK:ref=Gen 1:1"));
    EXPECT_TRUE(has("Window1Content1=EDIT:/docs/a?b&c.html")) << "a file name is not sorted";
    EXPECT_TRUE(has("Window2ContentCount=0"));
    EXPECT_TRUE(has("Window0Position.Right=300"));
    // rfind with position 0 tests the start of the line: it returns 0 when the line begins with
    // "Window5".
    for (const std::string& line : lines) EXPECT_NE(line.rfind("Window5", 0), 0u) << line;

    // Differs from what was saved in just the ways writing changes it: no empty links, sorted
    // parameters and the moved selection.
    const TStoredLayout expected = {
        {{10, 20, 300, 400},
         {"BOOK:book.asp?book=2&pub=1&sec=5", "FILE:/tmp/a%3Fb.html?a=1&caption=x"},
         1},
        {{0, 0, 50, 60}, {"TSK:ref=Gen 1:1", "EDIT:/docs/a?b&c.html"}, 0},
        {{1, 2, 3, 4}, {}, 0},
    };
    EXPECT_EQ(Read(), expected);
}

// A count is trusted up to the number of keys in the category. The first file holds 3 keys, so at
// most 3 windows come back for a count of 2147483647. Negative counts and text that is no number
// must not get past the limit either.
TEST_F(WindowLayouts, DamagedCountsNeverReadPastTheKeysHeld) {
    const std::vector<std::string> files = {
        "WindowCount=2147483647\nWindow0ContentCount=1\nWindow0Content0=TSK:ref=Gen 1:1\n",
        "WindowCount=1\nWindow0ContentCount=2147483647\nWindow0Content0=TSK:ref=Gen 1:1\n",
        "WindowCount=2147483647\nWindow0ContentCount=2147483647\nWindow1ContentCount="
        "2147483647\n",
        "WindowCount=-3\nWindow0ContentCount=1\n",
        "WindowCount=abc\n",
    };
    for (const std::string& body : files) {
        SCOPED_TRACE(body);
        User.Write("WindowState.ini", "[WindowState]\n" + body);
        const size_t held = Lines().size();
        const TStoredLayout layout = Read();
        EXPECT_LE(layout.size(), held);
        // The links are added up over all windows: a limit for each window alone would still allow
        // windows times links.
        size_t links = 0;
        for (const TStoredWindow& w : layout) links += w.Links.size();
        EXPECT_LE(links, held);
    }
}

TEST_F(WindowLayouts, TheDesktopKeepsTheLayoutInItsWindowStateCategory) {
    TDesktop desktop(kDefaultDesktopName);
    const TStoredLayout layout = {{{1, 2, 3, 4}, {"TSK:ref=Gen 1:1"}, 0}};
    SaveWindowLayout(desktop, layout);
    EXPECT_TRUE(User.Exists("Desktops/My Desktop/WindowState.ini"));
    EXPECT_EQ(LoadWindowLayout(desktop), layout);

    User.Write("Desktops/My Desktop/WindowState.ini",
               "[WindowState]\nWindowCount=2147483647\nWindow0ContentCount=2147483647\n");
    // The category holds 2 keys, so the count is cut to 2 windows.
    EXPECT_EQ(LoadWindowLayout(desktop).size(), 2u);
}

// A window manager that records what the restore made.
class TFakeTarget : public IRestoreTarget {
  public:
    struct TWindow {
        std::vector<std::string> Tabs;
        TRect Bounds;
        int Selected = -1;
    };
    // Turns a tab into one line to compare: the prefix, the book number, the file name, a group
    // number other than 0, then the parameters. Book 1 gives "BOOK:1 pub=0 book=1 desktop=1".
    static std::string Describe(const TRestoreTab& tab) {
        std::string text = std::string(ContentPrefix(tab.Kind));
        if (tab.Book) text += std::to_string(tab.Book->BookNum);
        text += tab.FileName;
        if (tab.GroupID) text += std::to_string(tab.GroupID);
        for (const std::string& p : tab.Params) text += " " + p;
        return text;
    }
    // The returned number is an index into Windows. Windows are not removed, so the numbers stay
    // good for the whole restore; -1 says that no window was made.
    int OpenWindow(const TRestoreTab& tab) override {
        if (Fails(tab)) return -1;
        Windows.push_back({{Describe(tab)}, {}, -1});
        return static_cast<int>(Windows.size()) - 1;
    }
    // Needs a window number that OpenWindow returned, as the index is not checked. False leaves
    // the window as it was.
    bool AddTab(int window, const TRestoreTab& tab) override {
        if (Fails(tab)) return false;
        Windows[window].Tabs.push_back(Describe(tab));
        return true;
    }
    int TabCount(int window) override { return static_cast<int>(Windows[window].Tabs.size()); }
    void SetBounds(int window, const TRect& bounds) override { Windows[window].Bounds = bounds; }
    void SelectTab(int window, int tab) override { Windows[window].Selected = tab; }
    // Keeps the order of the calls, since the window raised last is the one on top.
    void BringToFront(int window) override { Fronts.push_back(window); }
    void OrderBar(const std::vector<int>& windows) override { Bar = windows; }
    bool Fails(const TRestoreTab& tab) const {
        return tab.Kind == ckFile && tab.FileName == FailingFile;
    }

    std::vector<TWindow> Windows;
    std::vector<int> Fronts;
    std::vector<int> Bar;
    std::string FailingFile = "/broken";
};

// Book links name books 1 (with a file) and 2 (listed, without a file).
bool ResolveBook(const std::string& body, TLibraryBookPtr& book, TParamLines& params) {
    params = ReadBookContentBody(body);
    const std::string number = GetParamValue(params, "book");
    if (number != "1" && number != "2") return false;
    book = std::make_shared<TLibraryBook>();
    // The number is "1" or "2" here, so the conversion cannot throw.
    book->BookNum = std::stoi(number);
    book->FileName = number == "1" ? "/lib/b1.mbp" : "";
    return true;
}

// A document starts a window of its own and becomes the current one, so the tabs after it land
// there. A tab that cannot be made is passed over without ending the restore. In book links
// "desktop" is set to 1 whatever was stored. A group number has to be a whole number from 1 to
// 2147483647: "2x" has a tail and 99999999999 does not fit.
TEST(RestorePlan, EachStoredTabBecomesATabAWindowOrNothing) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Links;
        std::vector<std::vector<std::string>> Windows;
    };
    const std::vector<TCase> cases = {
        {"a document opens its own window and takes the tabs after it",
         {"BOOK:book.asp?pub=0&book=1", "EDIT:/docs/n.html", "BOOK:book.asp?pub=0&book=1&sec=3"},
         {{"BOOK:1 pub=0 book=1 desktop=1"},
          {"EDIT:/docs/n.html", "BOOK:1 pub=0 book=1 sec=3 desktop=1"}}},
        {"a verse list restores nothing", {"VLIST:abc", "COMPARE:x", "JUNK"}, {}},
        {"a book without a file or outside the library is skipped",
         {"BOOK:book.asp?pub=0&book=2", "BOOK:book.asp?pub=0&book=7", "TSK:ref=Gen 1:1"},
         {{"TSK: ref=Gen 1:1"}}},
        {"a file name holding ? restores whole",
         {"FILE:/tmp/a%3Fb.html?caption=x%26y"},
         {{"FILE:/tmp/a?b.html caption=x&y"}}},
        {"defbible goes, desktop comes",
         {"book:book.asp?book=1&defbible=1&pub=0&desktop=0"},
         {{"BOOK:1 book=1 pub=0 desktop=1"}}},
        {"a frame that fails leaves the next tab to make the window",
         {"FILE:/broken", "TSK:ref=Gen 1:1", "FILE:/broken", "FILE:/ok"},
         {{"TSK: ref=Gen 1:1", "FILE:/ok"}}},
        {"an empty document name restores nothing", {"EDIT:", ""}, {}},
        {"a group window comes back by its number; a damaged number restores nothing",
         {"DGROUP:20", "dgroup:0", "DGROUP:-4", "DGROUP:2x", "DGROUP:99999999999", "DGROUP:",
          "DGROUP:2147483647"},
         {{"DGROUP:20", "DGROUP:2147483647"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeTarget target;
        // Empty bounds and selection 0 keep the window's place out of this test; the tabs alone
        // are compared.
        RestoreWindowLayout({{{}, c.Links, 0}}, ResolveBook, target);
        std::vector<std::vector<std::string>> made;
        for (const auto& w : target.Windows) made.push_back(w.Tabs);
        EXPECT_EQ(made, c.Windows);
    }
}

TEST(RestorePlan, BoundsAndSelectionGoToTheCurrentWindowAndTheFirstStoredEndsOnTop) {
    TFakeTarget target;
    // The first stored window becomes two: the TSK tab makes window 0, the document makes window 1
    // and takes "/a" and "/b". The bounds and the selection then go to window 1, the current one
    // at the end. The third makes nothing, so it must not put its bounds on another window.
    const TStoredLayout layout = {
        {{10, 10, 200, 200}, {"TSK:ref=Gen 1:1", "EDIT:/d.html", "FILE:/a", "FILE:/b"}, 5},
        {{}, {"FILE:/c", "FILE:/d"}, -3},
        {{5, 5, 6, 6}, {"VLIST:x"}, 0},
    };
    const std::vector<int> made = RestoreWindowLayout(layout, ResolveBook, target);
    ASSERT_EQ(made, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(target.Windows[0].Bounds, TRect{}) << "the document took the rest of the window";
    EXPECT_EQ(target.Windows[1].Bounds, (TRect{10, 10, 200, 200}));
    EXPECT_EQ(target.Windows[1].Selected, 2) << "5 of 3 tabs selects the last";
    EXPECT_EQ(target.Windows[2].Bounds, TRect{}) << "an empty position is not applied";
    EXPECT_EQ(target.Windows[2].Selected, 0) << "-3 selects the first";
    // Raising from the last window to the first leaves window 0 on top, which is the most recently
    // active one in the stored order.
    EXPECT_EQ(target.Fronts, (std::vector<int>{2, 1, 0})) << "the first made ends on top";
}

// The bar stood KJV | Planner | MHCC with MHCC active; the windows are stored most recently
// active first, so a restore in that order alone turned the bar round.
TEST_F(WindowLayouts, TheWindowBarComesBackInTheOrderItStoodIn) {
    struct TCase {
        const char* Name;
        std::vector<int32_t> Places;
        std::vector<int> Bar;
    };
    // Places are given by stored window: with {2, 0, 1} window 1 stands first, window 2 next and
    // window 0 last, so the bar is {1, 2, 0}. A place of -1 means none is known; such windows
    // follow the others and keep their order among themselves.
    const TCase cases[] = {
        {"stored places", {2, 0, 1}, {1, 2, 0}},
        {"no places: the order of the layout", {-1, -1, -1}, {0, 1, 2}},
        {"unknown places go last", {-1, 0, -1}, {1, 0, 2}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TStoredLayout layout;
        for (const int32_t place : c.Places) {
            // The size before the push gives each window its own file name: "/f0", "/f1", "/f2".
            TStoredWindow window{{}, {"FILE:/f" + std::to_string(layout.size())}, 0};
            window.BarPosition = place;
            layout.push_back(window);
        }
        TFakeTarget target;
        RestoreWindowLayout(layout, ResolveBook, target);
        EXPECT_EQ(target.Bar, c.Bar);
    }
    // A document splits a window in two: both stand where the stored one stood, in order.
    TStoredLayout split = {{{}, {"FILE:/a"}, 0}, {{}, {"FILE:/b", "EDIT:/d.html"}, 0}};
    split[0].BarPosition = 1;
    split[1].BarPosition = 0;
    TFakeTarget target;
    RestoreWindowLayout(split, ResolveBook, target);
    EXPECT_EQ(target.Bar, (std::vector<int>{1, 2, 0}));
    // And the place is kept in the desktop.
    auto stream = Stream();
    auto category = stream->GetCategory("WindowState");
    WriteWindowLayout(*category, split);
    // The limit of 100 is far above the keys written, so it does not cut anything here.
    EXPECT_EQ(ReadWindowLayout(*category, 100), split);
}

// The index is held between 0 and count - 1. With no tabs there is nothing to select and the
// result is -1, which callers must be ready for.
TEST(RestorePlan, SelectedClamp) {
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> cases = {
        {5, 2, 1}, {-3, 2, 0}, {1, 2, 1}, {0, 1, 0}, {0, 0, -1}, {2147483647, 3, 2}};
    for (const auto& [selected, count, expected] : cases)
        EXPECT_EQ(ClampSelected(selected, count), expected) << selected << " of " << count;
}

TEST_F(WindowLayouts, MainPlacementFirstStartAndStoredPlace) {
    // The margin is a sixteenth of the work area and the size seven eighths, rounded down: 1080 /
    // 16 gives 67 and 1080 * 7 / 8 gives 945, so the bottom is 1012. The window also starts
    // maximised.
    EXPECT_EQ(FirstStartPlacement({0, 0, 1920, 1080}),
              (TMainPlacement{{120, 67, 1800, 1012}, true}));
    // Work area of a second screen, 1280 by 1024: its own left and top have to be added to the
    // margins of 80 and 64.
    EXPECT_EQ(FirstStartPlacement({1920, 30, 3200, 1054}),
              (TMainPlacement{{1920 + 80, 30 + 64, 1920 + 80 + 1120, 30 + 64 + 896}, true}));

    auto stream = Stream();
    auto category = stream->GetCategory("MainForm");
    const TRect area{0, 0, 1920, 1080};
    // Nothing is stored yet, so the first start placement stands in.
    EXPECT_EQ(ReadMainPlacement(*category, area), FirstStartPlacement(area));
    for (const TMainPlacement& placement :
         {TMainPlacement{{10, 20, 810, 620}, false}, TMainPlacement{{0, 0, 5, 5}, true}}) {
        WriteMainPlacement(*category, placement);
        EXPECT_EQ(ReadMainPlacement(*category, area), placement);
    }
    // Left equals right. A rectangle without a width would give a window that cannot be seen, so
    // it counts as not stored; the 5 by 5 one above is kept.
    category->WriteRect(kFormPosKey, {10, 10, 10, 500});
    EXPECT_EQ(ReadMainPlacement(*category, area), FirstStartPlacement(area)) << "no width";
}

// A shown window is never taken out of its state and put back: the window manager that already
// maximised its frame would leave it painted at the old size.
TEST(MainPlacement, AShownWindowChangesOnlyWhatDiffersAndItsStateOnce) {
    const TRect normal{87, 56, 1312, 844};
    const TRect other{10, 10, 810, 610};
    const TRect screen{0, 0, 1400, 881};
    struct TCase {
        const char* Name;
        TMainPlacement Wanted;
        bool Shown, Maximised;
        TRect Current, CurrentNormal;
        TPlacementSteps Steps;
    };
    const TCase cases[] = {
        {"first show, maximised", {normal, true}, false, false, other, other, {true, true, false, false}},
        {"first show, normal", {normal, false}, false, false, other, other, {true, true, false, false}},
        {"same desktop again, maximised", {normal, true}, true, true, screen, normal, {}},
        {"same desktop again, normal", {normal, false}, true, false, normal, normal, {}},
        {"maximised, other normal bounds", {other, true}, true, true, screen, normal,
         {false, false, false, true}},
        {"normal to maximised", {other, true}, true, false, normal, normal, {true, true, false, false}},
        {"normal, maximised in place", {normal, true}, true, false, normal, normal,
         {false, true, false, false}},
        {"maximised to normal", {other, false}, true, true, screen, normal,
         {false, true, true, false}},
        {"normal moved", {other, false}, true, false, normal, normal, {true, false, false, false}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PlanMainPlacement(c.Wanted, c.Shown, c.Maximised, c.Current, c.CurrentNormal),
                  c.Steps)
            << c.Name;
}

// icewm restored the window to the size Qt mapped it at, the maximised one: Restore did nothing
// and that size was then saved as the normal bounds.
TEST(MainPlacement, TheNormalBoundsAreKeptApartFromTheMaximisedFrame) {
    const TRect area{0, 19, 1400, 874};
    const TRect normal{87, 54, 1312, 819};
    const TRect maximised{0, 19, 1400, 874};
    // Holds the work area, the bounds for the normal state and the maximised frame last seen, and
    // uses the first and last to tell a true normal size from a maximised one reported too early.
    TNormalBounds bounds;
    bounds.SetWorkArea(area);
    bounds.SetNormal(normal);
    bounds.SeenNormal(maximised);  // mapped at the maximised size before the state came
    // The frame is smaller than the work area, starting at 40 instead of 19, so both rectangles
    // have to be recognised.
    bounds.SeenMaximised({0, 40, 1400, 874});
    EXPECT_EQ(bounds.Normal(), normal);
    struct TCase {
        const char* Name;
        TRect RestoredAt;
        bool PutBack;
    };
    // Whatever differs from the normal bounds kept is put back; when the manager has restored the
    // window correctly, it is left alone.
    const TCase cases[] = {
        {"left at the mapped size", maximised, true},
        {"left at the maximised frame", {0, 40, 1400, 874}, true},
        {"put at the normal bounds by the manager", normal, false},
        {"elsewhere", {10, 10, 600, 500}, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(bounds.PutBackOnRestore(c.RestoredAt), c.PutBack) << c.Name;
    // What the user moves or sizes the normal window to is kept; the maximised size never is.
    bounds.SeenNormal({100, 100, 900, 700});
    EXPECT_EQ(bounds.Normal(), (TRect{100, 100, 900, 700}));
    // 1400 by 834 is the size of the maximised frame seen above, only 5 to the right, so comparing
    // positions would miss it.
    bounds.SeenNormal({5, 40, 1405, 874});
    EXPECT_EQ(bounds.Normal(), (TRect{100, 100, 900, 700})) << "the maximised size, moved";
    // Neither the frame nor its size, but it covers the work area from 19 to 874 and is turned
    // down for that.
    bounds.SeenNormal({0, 0, 1400, 900});
    EXPECT_EQ(bounds.Normal(), (TRect{100, 100, 900, 700})) << "over the whole work area";
    EXPECT_FALSE(TNormalBounds().PutBackOnRestore(normal)) << "nothing kept: nothing put back";
}

// A rectangle that touches a screen stays, even if part of it hangs over. Otherwise it is centred
// on the first screen in the list: 800 by 600 gets left (1920 - 800) / 2 = 560 and top (1080 -
// 600) / 2 = 240. The size is kept unless the screen is smaller.
TEST(MainPlacement, ARectangleOnNoScreenMovesOntoThePrimaryOne) {
    const std::vector<TRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    struct TCase {
        TRect Bounds;
        TRect Expected;
    };
    const std::vector<TCase> cases = {
        {{100, 100, 900, 700}, {100, 100, 900, 700}},
        {{3000, 500, 3500, 900}, {3000, 500, 3500, 900}},  // partly on the second screen
        {{4000, 100, 4800, 700}, {560, 240, 1360, 840}},
        {{-5000, -5000, -4000, -2000}, {460, 0, 1460, 1080}},  // cut to the screen's height
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const TCase& c : cases) EXPECT_EQ(MoveOntoScreens(c.Bounds, screens), c.Expected);
    // With no screens known there is nowhere to move to, and the rectangle comes back unchanged.
    EXPECT_EQ(MoveOntoScreens({4000, 0, 4100, 100}, {}), (TRect{4000, 0, 4100, 100}));
}

TEST(LastContext, EveryBookComesBackFromItsText) {
    for (int32_t book = 1; book <= 84; ++book) {
        // A verse packs the book above bit 16, the chapter above bit 8 and the verse below that:
        // book 40, chapter 1, verse 1 is 0x280101.
        const TVerseRef verse = static_cast<TVerseRef>((book << 16) | (1 << 8) | 1);
        const std::string text = LastContextText(verse);
        ASSERT_FALSE(text.empty()) << book;
        EXPECT_EQ(LastContextVerse(text), verse) << text;
    }
    EXPECT_EQ(LastContextText(0), "");
    // Book 85 is the first past the range. The text is empty for it as for 0, and a text that
    // names no verse gives 0 back.
    EXPECT_EQ(LastContextText(85u << 16 | 0x101), "");
    EXPECT_EQ(LastContextVerse(""), 0u);
    EXPECT_EQ(LastContextVerse("no verse here"), 0u);
}

// A negative width, or one above the form's, is taken as not usable and becomes 200. The limits
// themselves are valid: 1000 of 1000 and 0 are kept.
TEST(MainPlacement, LibraryWidthFallsBackTo200) {
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> cases = {
        {-1, 1000, 200}, {1001, 1000, 200}, {1000, 1000, 1000}, {300, 1000, 300}, {0, 1000, 0}};
    for (const auto& [stored, form, expected] : cases)
        EXPECT_EQ(LibraryPaneWidth(stored, form), expected) << stored;
}

}  // namespace
}  // namespace orinthe
