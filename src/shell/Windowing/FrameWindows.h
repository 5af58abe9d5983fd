// A frame window: our own child window inside the work area, with its caption, border and four
// caption buttons painted by the style's title bar, moved and sized by hand and kept inside the
// work area; it holds one tab container. Geometry and hit tests come from shell/Windowing/Core.
// Close hides the window, tells the manager and frees it by a posted call guarded with QPointer.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "foundation/Containers/Events.h"
#include "shell/Windowing/Core/WindowGeometry.h"
#include "shell/Windowing/Core/WindowLists.h"

namespace orinthe {

class TContentContainer;
class TContentFrame;

class TFrameWindow : public QWidget {
    Q_OBJECT

  public:
    explicit TFrameWindow(QWidget* workArea);
    ~TFrameWindow() override;

    std::function<void(TFrameWindow*)> OnActivate;
    std::function<void(TFrameWindow*)> OnClose;
    std::function<void(TFrameWindow*, TWindowState)> OnStateChange;
    std::function<void(TFrameWindow*, TContentFrame*)> OnUndock;
    // The work area in parent coordinates (the manager's client rectangle).
    std::function<QRect()> WorkArea;
    // The help button (the help system supplies it); gets the current frame.
    static inline std::function<void(TContentFrame*)> HelpHook;
    TEvent<TFrameWindow> CaptionEvent;

    TContentContainer& Container() const { return *FContainer; }
    const std::string& Caption() const { return FCaption; }
    const std::string& ShortCaption() const { return FShortCaption; }
    void SetCaption(const std::string& caption);
    void SetShortCaption(const std::string& caption);
    bool IsActive() const { return FActive; }
    bool IsClosing() const { return FClosing; }
    bool LoadFailed() const { return FLoadFailed; }
    // Why the frame added last failed (TContentContainer::LoadError).
    const std::optional<std::string>& LoadError() const;
    TWindowState WindowState() const { return FState; }
    QRect NormalBounds() const { return FNormalBounds; }
    void SetNormalBounds(const QRect& r) { FNormalBounds = r; }
    const TFrameLayout& Layout() const { return FLayout; }

    bool AddFrame(TContentFrame* frame);
    void SetActive(bool value);
    void SetWindowState(TWindowState state);
    bool CanClose();
    // Asks the frames; true when the window closed.
    bool Close();
    // Closes without asking (the frames already agreed, or left).
    void CloseNow();
    void CloseButton(bool shift);
    // What a click on a caption button does (Shift with the close button closes the tab only).
    void PressCaptionButton(THitArea button, bool shift);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void childEvent(QChildEvent* event) override;

  private:
    THitArea HitAt(const QPoint& p) const;
    void Relayout();
    void SetBoundsClamped(const QRect& r);

    TContentContainer* FContainer = nullptr;
    QWidget* FClient = nullptr;
    std::string FCaption, FShortCaption;
    TFrameLayout FLayout;
    int FCaptionHeight = 18;
    bool FActive = false, FClosing = false, FLoadFailed = false;
    TWindowState FState = TWindowState::wsNormal;
    QRect FNormalBounds;
    THitArea FHot = THitArea::haNothing, FDown = THitArea::haNothing;
    bool FPushed = false;
    THitArea FDrag = THitArea::haNothing;
    QPoint FDragStart;
    QRect FDragBounds;
};

// Closes a frame that refused to close while it asked or wrote (its answer now lets it), from
// the event loop: its tab when it is the current one of several, else its whole window. Nothing
// when the frame is in no window or gone by then.
void CloseFrameAgain(TContentFrame* frame);

}  // namespace orinthe
