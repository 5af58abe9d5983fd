// What the layers above the shell need of the current desktop: its settings whichever desktop is
// current when they are asked (a desktop switch makes a new one), and a word when the main
// window loads a desktop. The desktop loader calls NotifyDesktopLoading before it makes the
// windows of the desktop; the handlers drop what they hold of the desktop before (the bookmark
// lists are read again from the new desktop's folder).
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Search/QueryDefinitions.h"

namespace orinthe {

// The current desktop (CurrentDesktop) as settings. Asked while no desktop is current it raises
// EInternalException.
class TCurrentDesktopSettings : public IDesktopSettings {
  public:
    std::shared_ptr<IPropertyCategory> OpenCategory(const std::string& category) override;
    std::string GetFolder() const override;
};

// The program's one instance.
TCurrentDesktopSettings& CurrentDesktopSettings();

// Registers a handler under its name (a name given again replaces its handler).
void AddDesktopLoadingHandler(const std::string& name, std::function<void()> handler);
void RemoveDesktopLoadingHandler(const std::string& name);
// Runs the handlers in registration order.
void NotifyDesktopLoading();

}  // namespace orinthe
