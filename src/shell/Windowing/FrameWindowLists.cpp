/*
 * Presents the window manager's windows and their tabs by number, for code that decides where a
 * frame goes. Nothing is cached: each call asks the manager or a window's tab rack again, so a
 * number holds only until the windows or tabs change. Window numbers must be valid, as the tab
 * queries dereference the window directly.
 */
#include "shell/Windowing/FrameWindowLists.h"

#include "shell/Content/ContentContainers.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Content/TabRacks.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowBars.h"
#include "shell/Windowing/WindowManagers.h"

namespace orinthe {

// The manager is held by reference and must outlive this list.
TFrameWindowList::TFrameWindowList(const TWindowManager& manager, TDescribe describe)
    : FManager(manager), FDescribe(std::move(describe)) {}

int TFrameWindowList::WindowCount() const {
    return FManager.GetWindowCount();
}

TFrameWindow* TFrameWindowList::Window(int window) const {
    return FManager.GetWindow(window);
}

int TFrameWindowList::IndexOf(const TFrameWindow* window) const {
    for (int i = 0; i < WindowCount(); ++i)
        if (Window(i) == window) return i;
    return -1;
}

int TFrameWindowList::TabCount(int window) const {
    return Window(window)->Container().Rack()->TabCount();
}

TContentFrame* TFrameWindowList::Frame(int window, int tab) const {
    return Window(window)->Container().Rack()->FrameOfTab(tab);
}

TTabInfo TFrameWindowList::Tab(int window, int tab) const {
    TContentFrame* frame = Frame(window, tab);
    // A tab without a frame gives a default TTabInfo, and the describer is not called.
    if (!frame) return {};
    return {frame->BookID, FDescribe ? FDescribe(frame) : TTabView::tvOther};
}

int TFrameWindowList::CurrentTab(int window) const {
    if (TabCount(window) == 0) return -1;
    return Window(window)->Container().SelectedTab();
}

bool TFrameWindowList::Minimised(int window) const {
    return FManager.StateOf(Window(window)) == TWindowState::wsMinimised;
}

}  // namespace orinthe
