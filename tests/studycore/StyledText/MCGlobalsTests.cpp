/*
 * Checks when TMCGlobals creates its style manager and renderer, and that the shipped style file
 * and results template contain the names the program looks up. The first test takes one TMCGlobals
 * through failed, successful and repeated Init calls in that order; the other two read the real
 * data files.
 */
#include "study/StyledText/Core/MCGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "support/TempDir.h"

namespace orinthe::test {

namespace {

// The styles the search results list names.
const std::vector<std::string> kResultStyles = {
    "normal", "selected-sr", "normal-odd-sr", "normal-even-sr", "link", "sh", "v"};

// An empty string means no error. Only EInternalException is turned into text; any other exception
// escapes and fails the test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EInternalException& e) {
        return e.what();
    }
    return {};
}

TEST(StyledTextGlobals, AMissingFileOrStyleFailsAndCreatesNothing) {
    TTempDir dir;
    TMCGlobals globals;
    EXPECT_EQ(ErrorOf([&] { globals.Init(dir.Folder(), kResultStyles); }),
              dir.Folder() + "mcstyles.ini does not exist.");
    EXPECT_EQ(globals.StyleManager(), nullptr);

    // The section is written "[SH]" but asked for as "sh" below, so style names match without
    // regard to case.
    dir.Write("mcstyles.ini", "[normal]\n[SH]\nfontstyle=[fsBold]\n");
    // The folder may come without its trailing "/".
    const std::string folder = dir.Path().string();
    // The message names the first missing style in the caller's order: "normal" is there, so
    // "selected-sr" is reported.
    EXPECT_EQ(ErrorOf([&] { globals.Init(folder, kResultStyles); }),
              "The text style \"selected-sr\" is missing from " + dir.Folder() + "mcstyles.ini.");
    EXPECT_EQ(globals.StyleManager(), nullptr);

    // After two failures the same object can still be initialised, as neither left anything half
    // made.
    globals.Init(folder, {"normal", "sh"});
    ASSERT_NE(globals.StyleManager(), nullptr);
    ASSERT_NE(globals.TextRenderer(), nullptr);
    EXPECT_NE(globals.StyleManager()->FindStyle("sh"), nullptr);
    // Made once; a later caller's styles are still checked.
    TMCStyleManager* first = globals.StyleManager();
    // The pointer stays the same, so callers may keep it across later Init calls. A missing style
    // still fails even though the manager exists.
    globals.Init(folder, {"normal"});
    EXPECT_EQ(globals.StyleManager(), first);
    EXPECT_NE(ErrorOf([&] { globals.Init(folder, {"link"}); }), "");
}

TEST(StyledTextGlobals, TheShippedStylesHoldWhatTheResultsListAndTheMarkupName) {
    // File names are appended directly, so the data folder macro has to end with a "/".
    const TMCStyleManager manager(std::string(ORINTHE_SOURCE_DATA_DIR) + "mcstyles.ini");
    std::vector<std::string> names = kResultStyles;
    for (const char* markupTag : {"b", "i", "em"}) names.push_back(markupTag);
    EXPECT_EQ(manager.MissingStyles(names), std::vector<std::string>{});
    const TMCTextStyle* hit = manager.FindStyle("sh");
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->FontStyle.Has(TMCFontStyle::fsBold));
    // The search hit mark needs both its bold font and the flag that turns its background colour
    // on.
    EXPECT_TRUE(hit->Flags & mcfBackColor);
    const TMCTextStyle* link = manager.FindStyle("link");
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->FontStyle.Has(TMCFontStyle::fsUnderline));
}

TEST(StyledTextGlobals, TheShippedSearchResultsTemplateHoldsItsTags) {
    const std::string page =
        LoadFileString(std::string(ORINTHE_SOURCE_DATA_DIR) + "SearchResults.ht");
    // find is case-sensitive, so the template must spell its tags in exactly this lower-case form.
    for (const char* tag : {"<#searchterm>", "<#data>", "<#appname>"})
        EXPECT_NE(page.find(tag), std::string::npos) << tag;
    // The open "<table" leaves room for attributes, and ".OddRow" is the class the export gives to
    // alternate rows.
    EXPECT_NE(page.find("<table"), std::string::npos);
    EXPECT_NE(page.find(".OddRow"), std::string::npos);
}

}  // namespace

}  // namespace orinthe::test
