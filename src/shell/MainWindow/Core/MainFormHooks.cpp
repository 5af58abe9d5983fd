/*
 * Finds the callbacks left empty in a set and names them all in one std::logic_error, so a gap
 * shows at the check and not at the first call. MissingSlots does the filtering and
 * MissingMainFormHooks feeds it the window's hooks. CheckMainFormHooks throws on that list, while
 * CheckSlotSets joins lists already gathered from several sets.
 */
#include "shell/MainWindow/Core/MainFormHooks.h"

#include <algorithm>
#include <stdexcept>

namespace orinthe {

std::vector<std::string> MissingMainFormHooks(const TMainFormHooks& hooks) {
    // Listed by hand: a hook added to TMainFormHooks but not here would never be reported as
    // missing.
    return MissingSlots({
        {"OnLoadDesktop", bool(hooks.OnLoadDesktop)},
        {"OnLinkNewWindows", bool(hooks.OnLinkNewWindows)},
        {"OnApplyDefaultBible", bool(hooks.OnApplyDefaultBible)},
        {"UpdateChecker", bool(hooks.UpdateChecker)},
        {"OnBrandNewsChanged", bool(hooks.OnBrandNewsChanged)},
        {"OnBrandNewsPage", bool(hooks.OnBrandNewsPage)},
        {"OnSaveNavigator", bool(hooks.OnSaveNavigator)},
        {"OnLoadNavigator", bool(hooks.OnLoadNavigator)},
        {"OnReloadCommunityLibrary", bool(hooks.OnReloadCommunityLibrary)},
        {"DocumentOpener", bool(hooks.DocumentOpener)},
        {"CatalogVersions", bool(hooks.CatalogVersions)},
    });
}

std::vector<std::string> MissingSlots(std::initializer_list<TSlotGiven> slots) {
    std::vector<std::string> missing;
    for (const TSlotGiven& slot : slots)
        if (!slot.Given) missing.emplace_back(slot.Name);
    return missing;
}

void CheckMainFormHooks(const TMainFormHooks& hooks) {
    const std::vector<std::string> missing = MissingMainFormHooks(hooks);
    if (missing.empty()) return;
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    throw std::logic_error("The main window's hooks are missing: " + names);
}

// Names in pending are excused in every set, by exact match. With A missing x and y, B missing y,
// and y pending, the error reads "Missing slots: A: x" and B drops out.
void CheckSlotSets(const std::vector<TSlotSet>& sets, std::span<const std::string_view> pending) {
    std::string text;
    for (const TSlotSet& set : sets) {
        std::string names;
        for (const std::string& name : set.Missing)
            if (std::find(pending.begin(), pending.end(), name) == pending.end())
                names += (names.empty() ? "" : ", ") + name;
        if (!names.empty()) text += (text.empty() ? "" : "; ") + set.Name + ": " + names;
    }
    if (!text.empty()) throw std::logic_error("Missing slots: " + text);
}

}  // namespace orinthe
