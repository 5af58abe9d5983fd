// The window manager's frame windows as the placement rules of shell/Content/Core read them:
// windows most recently active first, tabs in the order of their tab racks. What a frame shows (a
// Bible view, another book view, something else) is told by the describer the main window installs,
// since the book views are made in a layer above this one.
//
// Thread-safety: GUI thread only; a list is made for one decision and not kept.
#pragma once

#include <functional>

#include "shell/Content/Core/FramePlacements.h"

namespace orinthe {

class TContentFrame;
class TFrameWindow;
class TWindowManager;

class TFrameWindowList : public IFrameWindowList {
  public:
    using TDescribe = std::function<TTabView(TContentFrame* frame)>;

    // Without a describer every tab is tvOther.
    explicit TFrameWindowList(const TWindowManager& manager, TDescribe describe = {});

    int WindowCount() const override;
    int TabCount(int window) const override;
    TTabInfo Tab(int window, int tab) const override;
    int CurrentTab(int window) const override;
    bool Minimised(int window) const override;

    TFrameWindow* Window(int window) const;
    TContentFrame* Frame(int window, int tab) const;
    // The list's number of a window, -1 when it is not one of the manager's.
    int IndexOf(const TFrameWindow* window) const;

  private:
    const TWindowManager& FManager;
    TDescribe FDescribe;
};

}  // namespace orinthe
