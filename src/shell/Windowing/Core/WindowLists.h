// The window manager's list of frame windows without the widgets: most recently active first,
// each window's state (normal, minimised, maximised), the maximised mode of the whole set and the
// rules that say which window becomes active, which states change and whether an arrange follows.
// The manager widget applies what the list decides to its windows.
//
// Thread-safety: none; owned by one GUI-thread object.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

namespace orinthe {

enum class TWindowState { wsNormal = 0, wsMinimised = 1, wsMaximised = 2 };

// A button click on the window bar asks for the window's own state, except that a minimised window
// comes back maximised in maximised mode and normal otherwise.
TWindowState BarClickState(TWindowState own, bool maximisedMode);

template <class W>
class TWindowList {
  public:
    struct TChange {
        bool Arrange = false;     // an arrange follows
        std::optional<W> Active;  // the window to make active
    };

    bool AutoArrange = false;
    bool MaximisedMode = false;

    int Count() const { return static_cast<int>(Items.size()); }
    W Window(int i) const { return Items[i].Window; }
    std::vector<W> Windows() const {
        std::vector<W> out;
        for (auto& it : Items) out.push_back(it.Window);
        return out;
    }
    bool Contains(const W& w) const { return Find(w) >= 0; }
    TWindowState State(const W& w) const { return Items[Find(w)].State; }
    std::optional<W> ActiveWindow() const {
        if (Items.empty()) return std::nullopt;
        return Items.front().Window;
    }

    // A new window: maximised in maximised mode, then active. True when an arrange follows.
    bool Open(const W& w) {
        Items.push_back({w, MaximisedMode ? TWindowState::wsMaximised : TWindowState::wsNormal});
        Activate(w);
        return AutoArrange && !MaximisedMode;
    }
    // Moves the window to the head; false for a window not (or no longer) in the list.
    bool Activate(const W& w) {
        const int i = Find(w);
        if (i < 0) return false;
        std::rotate(Items.begin(), Items.begin() + i, Items.begin() + i + 1);
        return true;
    }
    // A window has closed: the one now at its position (or the last) becomes active.
    TChange Close(const W& w) {
        TChange c;
        const int i = Find(w);
        if (i < 0) return c;
        Items.erase(Items.begin() + i);
        if (!Items.empty()) c.Active = Items[std::min<int>(i, Count() - 1)].Window;
        c.Arrange = AutoArrange && !MaximisedMode;
        return c;
    }
    TChange ChangeState(const W& w, TWindowState state) {
        TChange c;
        const int i = Find(w);
        if (i < 0) return c;
        switch (state) {
            case TWindowState::wsNormal:
                if (Items[i].State == TWindowState::wsMinimised) {
                    Items[i].State = TWindowState::wsNormal;
                    c.Arrange = AutoArrange;
                } else if (Items[i].State == TWindowState::wsMaximised) {
                    RestoreAll();
                    c.Arrange = AutoArrange;
                }
                c.Active = w;
                break;
            case TWindowState::wsMinimised:
                Items[i].State = TWindowState::wsMinimised;
                for (auto& it : Items)
                    if (it.State != TWindowState::wsMinimised) {
                        c.Active = it.Window;
                        break;
                    }
                c.Arrange = AutoArrange;
                break;
            case TWindowState::wsMaximised:
                Items[i].State = TWindowState::wsMaximised;
                MaximisedMode = true;
                for (auto& it : Items)
                    if (it.State != TWindowState::wsMinimised) it.State = TWindowState::wsMaximised;
                c.Active = w;
                break;
        }
        return c;
    }
    // Ctrl+F6: forward the next window comes up and the one that was active goes to the bottom,
    // so that repeated steps visit every window; backward the bottom one comes up. Minimised
    // windows are passed over; none when no other window can come up.
    std::optional<W> Cycle(bool forward) {
        const std::vector<TItem> before = Items;
        for (int step = 1; step < Count(); ++step) {
            if (forward)
                std::rotate(Items.begin(), Items.begin() + 1, Items.end());
            else
                std::rotate(Items.rbegin(), Items.rbegin() + 1, Items.rend());
            if (Items.front().State != TWindowState::wsMinimised) return Items.front().Window;
        }
        Items = before;
        return std::nullopt;
    }
    TChange BarClick(const W& w) {
        const int i = Find(w);
        if (i < 0) return {};
        return ChangeState(w, BarClickState(Items[i].State, MaximisedMode));
    }
    // The windows an arrange tiles (not minimised, in list order); ends maximised mode.
    std::vector<W> BeginArrange() {
        if (MaximisedMode) RestoreAll();
        std::vector<W> out;
        for (auto& it : Items)
            if (it.State != TWindowState::wsMinimised) out.push_back(it.Window);
        return out;
    }

  private:
    struct TItem {
        W Window;
        TWindowState State;
    };
    std::vector<TItem> Items;

    int Find(const W& w) const {
        for (int i = 0; i < Count(); ++i)
            if (Items[i].Window == w) return i;
        return -1;
    }
    void RestoreAll() {
        MaximisedMode = false;
        for (auto& it : Items)
            if (it.State != TWindowState::wsMinimised) it.State = TWindowState::wsNormal;
    }
};

}  // namespace orinthe
