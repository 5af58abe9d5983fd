// The help pages as shipped (the contents links every page, each page its neighbours, the keys
// page names every key of the main window), the help window's history and where it opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/Core/MainCommands.h"

namespace orinthe {
namespace {

// The macro's value is joined directly to "Help/", so it has to end with a path separator.
const std::string kHelpFolder = std::string(ORINTHE_SOURCE_DATA_DIR) + "Help/";

// Binary mode keeps the page's bytes and line ends as they are on disk. A file that can't be
// opened gives an empty string, not an error, so a caller has to test for empty text itself.
std::string ReadPage(const std::string& name) {
    std::ifstream in(kHelpFolder + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Group 1 ends at the first '#', so "12.html#keys" gives "12.html" and a link within the page such
// as "#top" gives "". Targets come back in page order with repeats kept, which is what lets the
// contents test compare order as well as membership.
std::vector<std::string> Links(const std::string& html) {
    static const std::regex href("href=\"([^\"#]*)[^\"]*\"");
    std::vector<std::string> links;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), href);
         it != std::sregex_iterator(); ++it)
        links.push_back((*it)[1]);
    return links;
}

TEST(HelpPages, TheContentsLinksEveryPageInItsOrderAndEveryPageIsListed) {
    std::vector<std::string> expected;
    for (const THelpPage& page : HelpPages()) expected.push_back(HelpPageName(page.Context));
    // The whole vectors are compared, so a repeated, extra or misplaced link on the contents page
    // fails just as a missing one does.
    EXPECT_EQ(Links(ReadPage("index.html")), expected);
    std::set<std::string> listed(expected.begin(), expected.end());
    static const std::regex numbered("[0-9]+\\.html");
    for (const auto& entry : std::filesystem::directory_iterator(kHelpFolder)) {
        const std::string name = entry.path().filename().string();
        // This is the other direction: a numbered page on disk that the table doesn't hold.
        // regex_match needs the full name to fit, so "12.html" is checked and "index.html" is
        // passed over.
        if (std::regex_match(name, numbered)) {
            EXPECT_TRUE(listed.count(name)) << name;
        }
    }
}

TEST(HelpPages, EachPageLinksTheContentsAndItsNeighboursAndCarriesItsTitle) {
    for (const THelpPage& page : HelpPages()) {
        const std::string name = HelpPageName(page.Context);
        SCOPED_TRACE(name);
        const std::string html = ReadPage(name);
        // A failed ASSERT leaves the whole test, so the pages after an unreadable one aren't
        // checked in that run.
        ASSERT_FALSE(html.empty());
        const THelpNeighbours around = HelpNeighbours(name);
        // The line is searched for byte by byte. A page with other spacing, another attribute
        // order or a line break inside the paragraph fails even if its links are right.
        const std::string line =
            "<p class=\"nav\"><a href=\"index.html\">Contents</a> | <a href=\"" + around.Previous +
            "\">Previous</a> | <a href=\"" + around.Next + "\">Next</a></p>";
        EXPECT_NE(html.find(line), std::string::npos) << "no line: " << line;
        EXPECT_NE(html.find(std::string("<title>") + page.Title + "</title>"), std::string::npos);
        // An empty link points within the same page. Any other has to be a file in the help
        // folder, so a web address in a page would fail here too.
        for (const std::string& link : Links(html))
            EXPECT_TRUE(link.empty() || std::filesystem::is_regular_file(kHelpFolder + link))
                << link;
    }
    EXPECT_EQ(HelpNeighbours("index.html").Next, "");
}

TEST(HelpPages, TheKeysPageNamesEveryKeyOfTheMainWindow) {
    const std::string html = ReadPage(HelpPageName(kKeysHelpContext));
    // These keys are written out by hand and required in addition to the shortcuts of the command
    // table, which the loop below appends.
    std::vector<std::string> keys{"F1",
                                  "F6",
                                  "Shift+F6",
                                  "Ctrl+Tab",
                                  "Ctrl+Shift+Tab",
                                  "Ctrl+F6",
                                  "Ctrl+Shift+F6",
                                  "Alt+Left",
                                  "Alt+Right"};
    // Commands without a shortcut and dead ones are left out. cfHidden isn't looked at, so a
    // hidden command with a live shortcut still has to be on the page.
    for (const TMainCommand& command : kMainCommands)
        if (*command.Shortcut && !(command.Flags & cfDead)) keys.push_back(command.Shortcut);
    // The tags are part of the search text, so "F6" isn't satisfied by an entry for "Shift+F6".
    for (const std::string& key : keys)
        EXPECT_NE(html.find("<kbd>" + key + "</kbd>"), std::string::npos) << key;
}

TEST(HelpHistory, BackAndForwardGoOverThePagesShownAndANewPageDropsThoseAhead) {
    THelpHistory history;
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_EQ(history.GoBack(), "");
    history.Visit("a");
    // Visiting the page already shown adds no entry: after "c", two steps back reach "a" and
    // CanGoBack is then false.
    history.Visit("a");
    history.Visit("b");
    history.Visit("c");
    EXPECT_EQ(history.GoBack(), "b");
    EXPECT_EQ(history.GoBack(), "a");
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_EQ(history.GoForward(), "b");
    // The history stands at "b" here, so "c" is dropped and the pages become a, b, d.
    history.Visit("d");
    EXPECT_FALSE(history.CanGoForward());
    // A step past the end returns "" and leaves the position alone, which is why the next step
    // back from "d" gives "b".
    EXPECT_EQ(history.GoForward(), "");
    EXPECT_EQ(history.GoBack(), "b");
    EXPECT_EQ(history.GoBack(), "a");
    EXPECT_EQ(history.Current(), "a");
}

TRect Box(int32_t left, int32_t top, int32_t width, int32_t height) {
    return {left, top, left + width, top + height};
}

TEST(HelpPlacement, TheHelpWindowOpensBesideTheAskingWindowAndNeverOverADialog) {
    const TRect screen = Box(0, 0, 1400, 900);
    const TRect settings = Box(457, 264, 485, 371);  // Program Settings, centred
    // Width 760 and height 560 are used where there is room, with an 8 pixel gap: a dialog ending
    // at 440 puts the window at 448, and the top is (900 - 560) / 2 = 170. Program Settings ends
    // at 942, so 950 leaves a width of 450. Beside a dialog ending at 1100 only 292 remain, so the
    // window takes 320 from 1080 and covers 20 pixels of it.
    const struct {
        const char* Name;
        TRect Kept;
        TRect Asking;
        TRect Expected;
    } cases[] = {
        {"a small dialog at the left: right of it",
         {},
         Box(40, 300, 400, 300),
         Box(448, 170, 760, 560)},
        {"a small dialog at the right: left of it",
         {},
         Box(1000, 300, 380, 300),
         Box(232, 170, 760, 560)},
        {"Program Settings: narrower, right of it", {}, settings, Box(950, 170, 450, 560)},
        {"a wide dialog: the least width over its edge",
         {},
         Box(300, 100, 800, 700),
         Box(1080, 170, 320, 560)},
        {"a wide dialog nearer the right edge: at the left",
         {},
         Box(300, 100, 850, 700),
         Box(0, 170, 320, 560)},
        {"the main window, maximised: at the right edge", {}, screen, Box(640, 170, 760, 560)},
        {"no window asks: mid-screen", {}, {}, Box(320, 170, 760, 560)},
        {"near the bottom: moved up onto the screen",
         {},
         Box(40, 700, 300, 200),
         Box(348, 340, 760, 560)},
        {"kept clear of the dialog: stays", Box(1000, 50, 390, 400), settings,
         Box(1000, 50, 390, 400)},
        {"kept over the dialog: beside it at its size", Box(500, 300, 400, 500), settings,
         Box(950, 200, 400, 500)},
        {"kept over the main window: stays", Box(100, 100, 500, 400), screen,
         Box(100, 100, 500, 400)},
    };
    for (const auto& c : cases) {
        const TRect placed = PlaceHelpWindow(c.Kept, c.Asking, screen);
        EXPECT_EQ(placed, c.Expected)
            << c.Name << ": " << placed.Left << "," << placed.Top << " "
            << placed.Right - placed.Left << "x" << placed.Bottom - placed.Top;
        // Strict comparisons mean that windows which merely touch don't overlap. An asking window
        // as large as the screen is exempt, since nothing could be placed clear of it.
        const bool hides = !(c.Asking == screen) && placed.Left < c.Asking.Right &&
                           c.Asking.Left < placed.Right && placed.Top < c.Asking.Bottom &&
                           c.Asking.Top < placed.Bottom;
        if (hides) {
            EXPECT_LT(std::min(placed.Right, c.Asking.Right) - std::max(placed.Left, c.Asking.Left),
                      kHelpMinWidth / 4)
                << c.Name;
        }
    }
    // The screen is smaller than 760 by 560, so the window shrinks to fill it.
    EXPECT_EQ(PlaceHelpWindow({}, {}, Box(0, 0, 640, 480)), Box(0, 0, 640, 480))
        << "a small screen";
}

}  // namespace
}  // namespace orinthe
