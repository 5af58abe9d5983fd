/*
 * Passes settings calls on to whichever desktop is current at that moment, and keeps the named
 * handlers to run when a desktop loads. No desktop is held here, so the one settings object stays
 * usable across a switch.
 */
#include "shell/Desktops/Core/DesktopHooks.h"

#include <utility>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"
#include "shell/Desktops/Core/Desktops.h"

namespace orinthe {

namespace {

std::vector<std::pair<std::string, std::function<void()>>> GLoadingHandlers;

TDesktop& Current() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) throw EInternalException("DesktopHooks: no desktop is current");
    return *desktop;
}

}  // namespace

std::shared_ptr<IPropertyCategory> TCurrentDesktopSettings::OpenCategory(
    const std::string& category) {
    return Current().OpenCategory(category);
}

std::string TCurrentDesktopSettings::GetFolder() const {
    return Current().GetFolder();
}

TCurrentDesktopSettings& CurrentDesktopSettings() {
    static TCurrentDesktopSettings settings;
    return settings;
}

void AddDesktopLoadingHandler(const std::string& name, std::function<void()> handler) {
    // Replacing in place keeps the position: registering A, B and A again still runs A first.
    for (auto& [have, h] : GLoadingHandlers)
        if (have == name) {
            h = std::move(handler);
            return;
        }
    GLoadingHandlers.emplace_back(name, std::move(handler));
}

void RemoveDesktopLoadingHandler(const std::string& name) {
    std::erase_if(GLoadingHandlers, [&](const auto& entry) { return entry.first == name; });
}

void NotifyDesktopLoading() {
    // A copy: a handler may register or remove handlers.
    const auto handlers = GLoadingHandlers;
    // A handler removed by an earlier one still runs this round; one added waits for the next.
    for (const auto& [name, handler] : handlers)
        if (handler) handler();
}

}  // namespace orinthe
