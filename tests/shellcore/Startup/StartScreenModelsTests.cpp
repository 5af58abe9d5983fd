// The start screen's link commands and the stepping between start pages.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/Startup/Core/StartScreenModels.h"

namespace orinthe {
namespace {

TEST(StartScreen, LinksChooseByTheirHrefAsWritten) {
    // The text behind "!" is the command, whatever stands before it: "x/y!prod=12" gives
    // "prod=12". One javascript link maps to "shop", while others are followed as ordinary links.
    struct Case {
        const char* href;
        const char* command;  // null: followed
    } cases[] = {
        {"!discuss", "discuss"},
        {"x/y!prod=12", "prod=12"},
        {"javascript:AboutBrowse()", "shop"},
        {"javascript:other()", nullptr},
        {"page2.html", nullptr},
        {"http://example.org/a", nullptr},
        {"!", ""},
    };
    for (const Case& c : cases) {
        const auto command = StartScreenLinkCommand(c.href);
        // A lone "!" gives an empty command, which still differs from no command at all; comparing
        // optionals keeps the two apart.
        if (c.command)
            EXPECT_EQ(command, std::optional<std::string>(c.command)) << c.href;
        else
            EXPECT_FALSE(command) << c.href;
    }
}

TEST(StartScreen, ArrowsAndTheIndexReturned) {
    TStartPageStepper one(1, 0);
    EXPECT_FALSE(one.ArrowsShown());
    TStartPageStepper three(3, 0);
    EXPECT_FALSE(three.PreviousVisible());
    EXPECT_TRUE(three.NextVisible());
    // The result is -1 while the stepper stands on the page it started with, and the page index
    // once it has moved, here 2.
    EXPECT_EQ(three.ResultIndex(), -1);
    three.Next();
    three.Next();
    // Next reports whether it moved; on the last page it returns false and the index stays.
    EXPECT_FALSE(three.Next());
    EXPECT_TRUE(three.PreviousVisible());
    EXPECT_FALSE(three.NextVisible());
    EXPECT_EQ(three.ResultIndex(), 2);
    EXPECT_EQ(TStartPageStepper(3, 2).ResultIndex(), -1);
    // A start index past the end is pulled back to the last page, 9 of 3 pages to 2, and with no
    // pages it becomes 0.
    EXPECT_EQ(TStartPageStepper(3, 9).Index(), 2);
    EXPECT_EQ(TStartPageStepper(0, 4).Index(), 0);
}

}  // namespace
}  // namespace orinthe
