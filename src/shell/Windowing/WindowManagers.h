// The main window's work area: owns every frame window, opens them (cascaded, or parked for an
// auto-arrange), keeps the activation order and the states of the whole set (shell/Windowing/Core's
// window list decides, this applies), tiles them, tells the remaining frames the close codes of a
// closed window and finds the window that shows a book. The window that holds the focus widget is
// the active one. Its keys go to the shell's menu shortcuts.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

#include "foundation/Books/MorvaTypes.h"
#include "shell/Content/Core/TabDrops.h"
#include "shell/Windowing/Core/WindowLists.h"
#include "shell/Windowing/WindowBars.h"

namespace orinthe {

class TContentContainer;
class TContentFrame;
class TDropTarget;
class TFrameWindow;

class TWindowManager : public QWidget {
    Q_OBJECT

  public:
    explicit TWindowManager(QWidget* parent = nullptr);
    ~TWindowManager() override;

    bool Orientation = false;

    void SetWindowBar(TWindowBar* bar);
    TWindowBar* WindowBar() const { return FBar; }
    TFrameWindow* OpenWindow(TContentFrame* frame);
    // A new window for a live frame of Source, which keeps it when the new window cannot take
    // it (then no window is left open); null then.
    TFrameWindow* MoveToNewWindow(TContentContainer& source, TContentFrame* frame);
    void BringWindowToFront(TFrameWindow* window);
    void WindowClosed(TFrameWindow* window);
    void ChangeWindowState(TFrameWindow* window, TWindowState state);
    void BarClick(TFrameWindow* window);
    // Ctrl+F6: the next window (backward: the previous one) comes to the front, the one that
    // was in front going to the back of the order (TWindowList::Cycle); null when no other
    // window can come.
    TFrameWindow* CycleWindows(bool forward);
    void Arrange();
    bool AutoArrange() const { return FList.AutoArrange; }
    void SetAutoArrange(bool value);
    bool MaximisedMode() const { return FList.MaximisedMode; }
    void CloseAllWindows();
    using TFrameTest = std::function<bool(const TContentFrame*)>;
    // The first window (most recently active first) holding a frame of class C comes back when
    // minimised (as a bar click would bring it), becomes active and shows that frame; false when
    // no window holds one.
    template <class C>
    bool ActivateByClass() {
        return ActivateWhere([](const TContentFrame* f) { return dynamic_cast<const C*>(f); });
    }
    // Closes, from the last window to the first, every window holding a frame of class C (each
    // asks its frames first).
    template <class C>
    void CloseWindowsOfClass() {
        CloseWindowsWhere([](const TContentFrame* f) { return dynamic_cast<const C*>(f); });
    }
    bool ActivateWhere(const TFrameTest& test);
    void CloseWindowsWhere(const TFrameTest& test);
    TFrameWindow* FindWindowByBook(TBookID id) const;
    int GetWindowCount() const { return FList.Count(); }
    // Most recently active first.
    TFrameWindow* GetWindow(int index) const { return FList.Window(index); }
    void CollectFrames(std::vector<TContentFrame*>& list) const;
    template <class C>
    void CollectFramesOfClass(std::vector<TContentFrame*>& list) const {
        std::vector<TContentFrame*> all;
        CollectFrames(all);
        for (TContentFrame* f : all)
            if (dynamic_cast<C*>(f)) list.push_back(f);
    }
    void SetRestoring(bool value) { FArranging = value; }
    int ArrangeCount() const { return FArrangeCount; }
    TWindowState StateOf(TFrameWindow* window) const { return FList.State(window); }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The bare work area takes a tab drag for a new window.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void FocusChanged(QWidget* now);
    TFrameWindow* OpenWindowWith(const std::function<bool(TFrameWindow*)>& fill);
    // While a tab drag runs, each window has a drop target over it.
    void ShowDropTargets();
    void HideDropTargets();
    void AddDropTarget(TFrameWindow* window);
    TTabDropAction AnswerDrag(QDropEvent* event);
    std::vector<QPointer<TDropTarget>> FDropTargets;
    bool FDropTargetsShown = false;
    void Apply(const TWindowList<TFrameWindow*>::TChange& change);
    void ApplyStates();
    TWindowList<TFrameWindow*> FList;
    QPointer<TWindowBar> FBar;
    bool FInStateChange = false, FArranging = false, FClosingAll = false;
    int FArrangeCount = 0;
};

}  // namespace orinthe
