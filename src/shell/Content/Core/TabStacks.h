// The stack of frames of one frame window without its widgets: the frames in most-recently-shown
// order (the first is current) and, apart from it, the tab order the user sees; which tab is
// selected; and the decision of a window's close button. The container widget keeps one of these
// and mirrors it into its rack and its frames' visibility.
//
// Thread-safety: none; owned by one GUI-thread object.
#pragma once

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace orinthe {

template <class F>
class TTabStack {
  public:
    int Count() const { return static_cast<int>(Frames.size()); }
    bool Contains(const F& f) const { return IndexOfFrame(f) >= 0; }
    // Most recently shown first.
    const std::vector<F>& ShownOrder() const { return Frames; }
    const std::vector<F>& TabOrder() const { return Tabs; }
    const F* Current() const { return Frames.empty() ? nullptr : &Frames.front(); }
    int SelectedTab() const { return Selected; }
    bool RackVisible() const { return Frames.size() >= 2; }
    int TabOf(const F& f) const {
        auto it = std::find(Tabs.begin(), Tabs.end(), f);
        return it == Tabs.end() ? -1 : static_cast<int>(it - Tabs.begin());
    }
    int IndexOfFrame(const F& f) const {
        auto it = std::find(Frames.begin(), Frames.end(), f);
        return it == Frames.end() ? -1 : static_cast<int>(it - Frames.begin());
    }

    // A new tab at the end, selected and current.
    void Add(const F& f) {
        if (Contains(f)) throw std::logic_error("Frame added twice");
        Frames.push_back(f);
        Tabs.push_back(f);
        BringToFront(f);
    }
    // Takes the frame out; the most recently shown of the rest becomes current and selected.
    void Remove(const F& f) {
        const int i = IndexOfFrame(f);
        const int t = TabOf(f);
        if (i < 0) throw std::logic_error("Content removal error");
        if (t < 0) throw std::logic_error("Cannot find tab");
        Frames.erase(Frames.begin() + i);
        Tabs.erase(Tabs.begin() + t);
        Selected = Frames.empty() ? -1 : TabOf(Frames.front());
    }
    void BringToFront(const F& f) {
        const int i = IndexOfFrame(f);
        if (i < 0) return;
        std::rotate(Frames.begin(), Frames.begin() + i, Frames.begin() + i + 1);
        Selected = TabOf(f);
    }
    void SelectTab(int tab) {
        if (tab >= 0 && tab < static_cast<int>(Tabs.size())) BringToFront(Tabs[tab]);
    }
    bool CanMove(int delta) const {
        const int to = Selected + delta;
        return Selected >= 0 && to >= 0 && to < static_cast<int>(Tabs.size());
    }
    // Swaps the selected tab with its neighbour Delta places away; it stays selected and current.
    bool Move(int delta) {
        if (!CanMove(delta)) return false;
        std::swap(Tabs[Selected], Tabs[Selected + delta]);
        Selected += delta;
        return true;
    }

  private:
    std::vector<F> Frames;
    std::vector<F> Tabs;
    int Selected = -1;
};

enum class TCloseAction { caNothing, caCloseWindow, caCloseTab };

// The close button of a frame window: with Shift, or with fewer than two frames, the whole window
// when all its frames agree; otherwise the current tab when its frame agrees.
TCloseAction CloseButtonAction(int frameCount, bool shift, const std::function<bool()>& canCloseAll,
                               const std::function<bool()>& canCloseCurrent);

}  // namespace orinthe
