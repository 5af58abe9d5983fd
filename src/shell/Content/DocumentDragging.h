// The tab drag: a tab (or a frame's own drag source) is dragged to another frame window, or out
// to the bare work area for a window of its own. The live frame moves; nothing is made again
// from its content link. While the drag runs, every frame window shows a transparent drop target
// over itself (a page view would take the drop itself); the targets ask shell/Content/Core/TabDrops
// and only record what a drop does, which runs once the platform's drag has returned.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "shell/Content/Core/TabDrops.h"

class QMimeData;

namespace orinthe {

class TContentContainer;
class TContentFrame;

// The drag data of a tab: the process and the number of the drag.
inline constexpr const char* kTabDragMimeType = "application/x-orinthe-tab";

// The tab drag in progress; there is at most one.
class TDocumentDrag : public QObject {
    Q_OBJECT

  public:
    static TDocumentDrag& Current();

    // Drags Frame out of Source: Begin, then the platform's drag from a posted call (so that no
    // handler of the rack or the frame is on the stack while it runs), then Finish.
    void Start(TContentContainer* source, TContentFrame* frame);

    // The steps of Start. Begin is refused while a drag runs or when the frame is not in Source.
    bool Begin(TContentContainer* source, TContentFrame* frame);
    // Ends the drag: the drop targets go, then the recorded drop (if any) runs.
    void Finish();

    bool Live() const;
    TContentContainer* Source() const { return FSource; }
    TContentFrame* Frame() const { return FFrame; }
    // New drag data of the running drag; the caller owns it.
    QMimeData* MimeData() const;
    // The data belongs to the running drag of this process.
    bool IsOurs(const QMimeData* data) const;
    // The rule for a drop on Target's window (null: the bare work area).
    TTabDropAction Decide(const TContentContainer* target, bool targetClosing = false) const;
    // What the drop does; run by Finish.
    void SetDrop(std::function<void()> apply) { FDrop = std::move(apply); }

  signals:
    void Began();
    void Ended();

  private:
    QByteArray Token() const;
    QPointer<TContentContainer> FSource;
    QPointer<TContentFrame> FFrame;
    std::function<void()> FDrop;
    bool FLive = false;
    quint64 FSerial = 0;
};

// A transparent widget over a frame window (or any widget) while a tab drag runs. Decide tells
// what a drop here would do; Drop records it, with the drop point in the target's coordinates.
class TDropTarget : public QWidget {
    Q_OBJECT

  public:
    TDropTarget(QWidget* over, std::function<TTabDropAction()> decide,
                std::function<void(TTabDropAction, const QPoint&)> drop);

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void SetHot(bool hot);
    std::function<TTabDropAction()> FDecide;
    std::function<void(TTabDropAction, const QPoint&)> FDrop;
    bool FHot = false;
};

// Accepts a drag event (enter, move or drop) as a move when it carries the running tab drag and
// Decide allows it, else refuses it; what was decided. For widgets that take drag events
// themselves (the work area) as well as the drop targets.
TTabDropAction AnswerTabDrag(QDropEvent* event, const std::function<TTabDropAction()>& decide);

}  // namespace orinthe
