// The main window's hooks into the layers above the shell, as one set. The shell layer fills
// every slot from the layers' interfaces (shell/MainWindow/ShellLayers.h) and gives the set to
// the window once (TMainForm::SetHooks); a window under test may get only some of them.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Books/MorvaTypes.h"
#include "shell/Dialogs/Core/SupportInfos.h"

namespace orinthe {

class IPropertyCategory;

struct TMainFormHooks {
    // The reading views: after each desktop load (a Bible opens when no window came back).
    std::function<void()> OnLoadDesktop;
    // The reading views: "LinkAction" and the desktop's "AutoLink".
    std::function<void(bool linked)> OnLinkNewWindows;
    // Smart links: the desktop's default Bible and paragraph mode, at each desktop load and after
    // the program settings.
    std::function<void(TBookID bible, bool paragraphMode)> OnApplyDefaultBible;
    // The update checks (Ctrl forces a program check). It runs off the GUI thread: it returns at
    // once and calls Done with the result bits on the GUI thread from the event loop (or before it
    // returns); meanwhile "Check for Updates" is disabled.
    using TUpdateChecker = std::function<void(bool forced, std::function<void(uint8_t bits)> done)>;
    TUpdateChecker UpdateChecker;
    // The update checks: whether the active brand's news arrived, and its page.
    std::function<bool()> OnBrandNewsChanged;
    std::function<std::string()> OnBrandNewsPage;
    // The navigator: what it keeps in the desktop's "BookReading" besides "ShowLibrary" and
    // "LibraryWidth", written as the main window's place is saved and read as it is loaded.
    std::function<void(IPropertyCategory& reading)> OnSaveNavigator;
    std::function<void(IPropertyCategory& reading)> OnLoadNavigator;
    // The community pages (IShell::PostReloadCommunityLibrary): the community library's
    // categories downloaded again.
    std::function<void()> OnReloadCommunityLibrary;
    // The document window: opens a document in a new window (an empty name: a new document).
    // Without it (a window under test) "New Document" and "Open Document..." stay disabled.
    std::function<void(const std::string& fileName)> DocumentOpener;
    // The shop: the product catalogue's numbers for "Support Information".
    TCatalogVersionsSource CatalogVersions;
};

}  // namespace orinthe
