// The current desktop for the layers above the shell, and the word sent when a desktop loads.
#include "shell/Desktops/Core/DesktopHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shellcore/ShellCoreFixtures.h"

namespace orinthe {
namespace {

TEST(DesktopHooksTest, TheSettingsFollowTheCurrentDesktop) {
    test::TUserFolderFixture user;
    // Taken before a desktop exists and used throughout: the one object looks up the current
    // desktop on each call. Without a registered TDesktopSwitch it throws rather than answer with
    // some folder.
    TCurrentDesktopSettings& settings = CurrentDesktopSettings();
    EXPECT_THROW(settings.GetFolder(), EInternalException);
    TRegistered<TDesktopSwitch> desktops;
    desktops.Emplace();
    LoadLastDesktop();
    EXPECT_EQ(settings.GetFolder(), user.DesktopFolder("My Desktop"));
    SwitchDesktop("Other");
    EXPECT_EQ(settings.GetFolder(), user.DesktopFolder("Other"));
    settings.OpenCategory("Notes")->WriteString("Key", "value");
    EXPECT_TRUE(user.Exists("Desktops/Other/Notes.ini"));
    // Takes the switch away, and with it the current desktop, so the same object throws again.
    desktops.Reset();
    EXPECT_THROW(settings.OpenCategory("Notes"), EInternalException);
}

// A second handler under a taken name replaces the first: the first call gives "a2" and "b", with
// "a2" ahead though added last. The lambdas hold a reference to the local vector, so both names
// are removed before the test ends.
TEST(DesktopHooksTest, LoadingHandlersRunInOrderOncePerName) {
    std::vector<std::string> calls;
    AddDesktopLoadingHandler("a", [&] { calls.push_back("a"); });
    AddDesktopLoadingHandler("b", [&] { calls.push_back("b"); });
    AddDesktopLoadingHandler("a", [&] { calls.push_back("a2"); });
    NotifyDesktopLoading();
    RemoveDesktopLoadingHandler("a");
    NotifyDesktopLoading();
    RemoveDesktopLoadingHandler("b");
    NotifyDesktopLoading();
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "b", "b"}));
}

}  // namespace
}  // namespace orinthe
