// The stack of content frames of one frame window: the frames in most-recently-shown order (the
// first is current) apart from the tab order of its rack, the tab menu, and the live move of a
// frame to another container (undock, drop): the frame widget itself moves, nothing is made again
// from its content link, so a frame without a link (an untitled document) moves as well.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Books/MorvaTypes.h"
#include "shell/Content/Core/TabStacks.h"

class QKeyEvent;
class QMenu;
class QAction;
class QWidget;

namespace orinthe {

class TContentFrame;
class TTabRack;

using TClosures = std::vector<int32_t>;

class TContentContainer : public QObject {
    Q_OBJECT

  public:
    // Host is the window's client area; rack and frames become its children.
    explicit TContentContainer(QWidget* host);
    ~TContentContainer() override;

    // "Undock": the receiver moves the frame into a new window.
    std::function<void(TContentFrame* frame)> OnUndock;
    // The window's captions, after the current frame changed or retitled.
    std::function<void(const std::string& caption, const std::string& shortCaption)> OnCaptions;
    // The last frame left (closed after agreeing, or moved away): the window closes without
    // asking again.
    std::function<void()> OnEmptied;

    bool Active() const { return FActive; }
    bool LoadFailed() const { return FLoadFailed; }
    // Why the last frame added failed: its error's message (maybe empty); none when it did not
    // fail or stopped silently.
    const std::optional<std::string>& LoadError() const { return FLoadError; }
    QWidget* Host() const { return FHost; }
    TTabRack* Rack() const { return FRack; }
    QMenu* TabMenu() const { return FTabMenu; }

    // Adds Frame as a new, selected tab; false (and LoadFailed) when setting it up raised: the
    // frame is taken out and freed and the container is as it was.
    bool AddFrame(TContentFrame* frame);
    // Closing, then the frame is freed.
    void RemoveFrame(TContentFrame* frame);
    // Takes the frame out without Closing; the caller gives it a new parent.
    void TakeFrame(TContentFrame* frame);
    // Moves a live frame of this container into Target as its new current tab.
    bool MoveFrameTo(TContentFrame* frame, TContentContainer& target);
    void BringFrameToFront(int index);
    bool Holds(const TContentFrame* frame) const {
        return FStack.Contains(const_cast<TContentFrame*>(frame));
    }
    // Starts dragging one of its frames to another window (shell/Content/DocumentDragging).
    void StartDrag(TContentFrame* frame);

    template <class C>
    int IndexOfClass() const {
        for (int i = 0; i < FrameCount(); ++i)
            if (dynamic_cast<C*>(Frame(i))) return i;
        return -1;
    }
    template <class C>
    bool HasFrameOfClass() const {
        return IndexOfClass<C>() >= 0;
    }
    template <class C>
    bool ShowFrameOfClass() {
        const int i = IndexOfClass<C>();
        if (i >= 0) BringFrameToFront(i);
        return i >= 0;
    }
    // Appends the frames of class C, most recently shown first.
    template <class C>
    void CollectFramesOfClass(std::vector<TContentFrame*>& list) const {
        for (int i = 0; i < FrameCount(); ++i)
            if (dynamic_cast<C*>(Frame(i))) list.push_back(Frame(i));
    }
    // The first frame (most recently shown first) the test holds for; -1 when none.
    int IndexWhere(const std::function<bool(const TContentFrame*)>& test) const;
    int IndexOfBook(TBookID id) const;
    bool HasBook(TBookID id) const { return IndexOfBook(id) >= 0; }
    bool ShowBook(TBookID id);
    bool ApplyParamsToBook(TBookID id, const std::vector<std::string>& params);
    bool CanClose();
    bool CurrentCanClose();
    void CloseCurrent();
    TContentFrame* Frame(int index) const;
    TContentFrame* Current() const;
    int FrameCount() const { return FStack.Count(); }
    void CollectFrames(std::vector<TContentFrame*>& list) const;
    // In tab order.
    void CollectContentURLs(std::vector<std::string>& list) const;
    int SelectedTab() const;
    void SelectTab(int index);
    void SetActive(bool value);
    TClosures CollectCloseCodes() const;
    void NotifyClose(int32_t code);
    void CloseDropDowns();
    void AppDeactivated();
    bool HandleChildKey(QKeyEvent* event);
    void AfterShowCurrent();
    void Undock();
    bool MoveTab(int delta);
    void UpdateMenu();
    // Places the rack and the frames over the host.
    void Layout();

    // The drop rule: a frame of another container moves here; one of this container stays.
    bool AcceptsDropFrom(const TContentContainer* source) const { return source && source != this; }
    void DropFrom(TContentContainer* source);

  private:
    bool Insert(TContentFrame* frame, bool freeOnFailure);
    void SendCaptions(TContentFrame* frame);
    void Attach(TContentFrame* frame);
    void Detach(TContentFrame* frame);
    void AfterLeaving();

    QPointer<QWidget> FHost;
    TTabRack* FRack = nullptr;
    QMenu* FTabMenu = nullptr;
    QAction* FUndockAction = nullptr;
    QAction* FMoveRightAction = nullptr;
    QAction* FMoveLeftAction = nullptr;
    QAction* FCloseAction = nullptr;
    TTabStack<TContentFrame*> FStack;
    bool FActive = false;
    bool FLoadFailed = false;
    std::optional<std::string> FLoadError;
};

}  // namespace orinthe
