#include "shell/MainWindow/Core/MainFormHooks.h"

#include <stdexcept>

namespace orinthe {

std::vector<std::string> MissingMainFormHooks(const TMainFormHooks& hooks) {
    const struct {
        const char* Name;
        bool Given;
    } table[] = {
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
    };
    std::vector<std::string> missing;
    for (const auto& slot : table)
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

}  // namespace orinthe
