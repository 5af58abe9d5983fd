// The main window's hooks into the layers above the shell, as one set. Each layer's install fills
// its own slots before the window starts; the program body checks the set with
// CheckMainFormHooks and gives it to the window once (TMainForm::SetHooks). A slot whose work
// lives in a pane that a start-up step makes later reaches it through a holder that step fills.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
    // The community pages: message 0x1540, the community library's categories downloaded again.
    std::function<void()> OnReloadCommunityLibrary;
    // The document window: opens a document in a new window (an empty name: a new document).
    // Without it (a window under test) "New Document" and "Open Document..." stay disabled.
    std::function<void(const std::string& fileName)> DocumentOpener;
    // The shop: the product catalogue's numbers for "Support Information".
    TCatalogVersionsSource CatalogVersions;
};

// The names of the required slots left empty, in the order above.
std::vector<std::string> MissingMainFormHooks(const TMainFormHooks& hooks);
// Throws std::logic_error naming every missing hook.
void CheckMainFormHooks(const TMainFormHooks& hooks);

// A slot of a set by name, and whether it was given.
struct TSlotGiven {
    const char* Name;
    bool Given;
};
// The names of the slots not given, in order.
std::vector<std::string> MissingSlots(std::initializer_list<TSlotGiven> slots);

// One set of slots the program body checks before the window starts, with its empty slots.
struct TSlotSet {
    std::string Name;
    std::vector<std::string> Missing;
};
// Slots of layers still being built in parallel: not checked until they provide them. Their
// layers take them off this list when they land.
inline constexpr std::string_view kPendingSlots[] = {"ShowOffers", "CommunityCategory"};
// Throws std::logic_error naming, set by set, every missing slot that is not pending, e.g.
// "Missing slots: the start-up steps: InitURLs(); the content makers: Unlink".
void CheckSlotSets(const std::vector<TSlotSet>& sets,
                   std::span<const std::string_view> pending = kPendingSlots);

}  // namespace orinthe
