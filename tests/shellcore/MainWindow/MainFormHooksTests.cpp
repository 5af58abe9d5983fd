// The check of the main window's hooks before the program gives them to the window.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Settings/PropertyStreamIntf.h"
#include "shell/MainWindow/Core/MainFormHooks.h"

namespace orinthe {
namespace {

// Every hook gets a callable that does nothing, as the check asks whether a hook is set and
// doesn't need a useful one. A newly required hook has to be added here and to the list of names
// in the test below, or the test of the full set fails.
TMainFormHooks EveryHook() {
    TMainFormHooks hooks;
    hooks.OnLoadDesktop = [] {};
    hooks.OnLinkNewWindows = [](bool) {};
    hooks.OnApplyDefaultBible = [](TBookID, bool) {};
    hooks.UpdateChecker = [](bool, std::function<void(uint8_t)>) {};
    hooks.OnBrandNewsChanged = [] { return false; };
    hooks.OnBrandNewsPage = [] { return std::string(); };
    hooks.OnSaveNavigator = [](IPropertyCategory&) {};
    hooks.OnLoadNavigator = [](IPropertyCategory&) {};
    hooks.OnReloadCommunityLibrary = [] {};
    hooks.DocumentOpener = [](const std::string&) {};
    hooks.CatalogVersions = [] { return TCatalogVersions(); };
    return hooks;
}

// Turns the outcome of the check into text: "" means that it passed. Only std::logic_error is
// caught, so an exception of another kind fails the calling test.
std::string CheckMessage(const TMainFormHooks& hooks) {
    try {
        CheckMainFormHooks(hooks);
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return "";
}

TEST(MainFormHooks, EveryMissingHookIsNamed) {
    const std::vector<std::string> all = {
        "OnLoadDesktop",   "OnLinkNewWindows",   "OnApplyDefaultBible",
        "UpdateChecker",   "OnBrandNewsChanged", "OnBrandNewsPage",
        "OnSaveNavigator", "OnLoadNavigator",    "OnReloadCommunityLibrary",
        "DocumentOpener",  "CatalogVersions"};
    // Compared as a vector, so the names have to come in this fixed order as well as be complete.
    EXPECT_EQ(MissingMainFormHooks(TMainFormHooks()), all);
    const std::string none = CheckMessage(TMainFormHooks());
    for (const std::string& name : all)
        EXPECT_NE(none.find(name), std::string::npos) << name << " in: " << none;

    // The set as the program fills it passes.
    TMainFormHooks full = EveryHook();
    EXPECT_TRUE(MissingMainFormHooks(full).empty());
    EXPECT_NO_THROW(CheckMainFormHooks(full));

    // One layer that forgot its install: only its hooks are named.
    TMainFormHooks noUpdates = EveryHook();
    // Assigning nullptr empties a std::function, which is the same state as a hook that was never
    // installed.
    noUpdates.UpdateChecker = nullptr;
    noUpdates.OnBrandNewsPage = nullptr;
    EXPECT_EQ(MissingMainFormHooks(noUpdates),
              (std::vector<std::string>{"UpdateChecker", "OnBrandNewsPage"}));
    EXPECT_EQ(CheckMessage(noUpdates),
              "The main window's hooks are missing: UpdateChecker, OnBrandNewsPage");
}

// Each set is a name with its missing slots. Slots are joined by ", " and sets by "; ", and a set
// with nothing to report is left out of the message. Pending slots are removed first, so a set
// that holds only those, such as ShowOffers, passes, while "CommunityCategory" beside "Unlink"
// leaves just "Unlink".
TEST(SlotSets, EachMissingSlotIsNamedWithItsSetUnlessItIsPending) {
    struct {
        const char* Name;
        std::vector<TSlotSet> Sets;
        std::string Message;  // empty: the check passes
    } cases[] = {
        {"all given", {{"the hooks", {}}, {"the steps", {}}}, ""},
        {"one set", {{"the hooks", {}}, {"the steps", {"InitURLs()"}}},
         "Missing slots: the steps: InitURLs()"},
        {"two sets",
         {{"the services", {"RunActivity", "RescanLibrary"}}, {"the makers", {"Unlink"}}},
         "Missing slots: the services: RunActivity, RescanLibrary; the makers: Unlink"},
        {"pending only", {{"the services", {"ShowOffers"}}, {"the makers", {"CommunityCategory"}}},
         ""},
        {"pending beside a missing one", {{"the makers", {"CommunityCategory", "Unlink"}}},
         "Missing slots: the makers: Unlink"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Fresh for each case and left empty when nothing is thrown, which is how a passing check
        // matches an empty Message.
        std::string message;
        try {
            CheckSlotSets(c.Sets);
        } catch (const std::logic_error& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.Message);
    }
    // Without the pending list the parallel layers' slots are named too.
    EXPECT_THROW(CheckSlotSets({{"the services", {"ShowOffers"}}}, {}), std::logic_error);
}

}  // namespace
}  // namespace orinthe
