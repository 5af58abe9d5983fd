/*
 * Runs one tab drag at a time through a single shared object. Start begins the drag and posts the
 * platform's drag; while that runs, targets check the event's data against the current token, ask
 * Decide and may leave a closure through SetDrop, which Finish runs at the end. FLive and FSerial
 * tie the posted call and the drag data to their own drag, and the QPointers allow for widgets
 * destroyed meanwhile.
 */
#include "shell/Content/DocumentDragging.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

#include "shell/Content/ContentContainers.h"
#include "shell/Content/ContentFrames.h"
#include "ui/PostedCalls.h"

namespace orinthe {

TDocumentDrag& TDocumentDrag::Current() {
    static TDocumentDrag drag;
    return drag;
}

bool TDocumentDrag::Begin(TContentContainer* source, TContentFrame* frame) {
    if (FLive || !source || !frame || !source->Holds(frame)) return false;
    FSource = source;
    FFrame = frame;
    // A closure left by SetDrop outside a drag must not run at the end of this one.
    FDrop = nullptr;
    FLive = true;
    ++FSerial;
    emit Began();
    return true;
}

void TDocumentDrag::Finish() {
    if (!FLive) return;
    // Cleared first, so that a Finish called from a slot of Ended returns at once.
    FLive = false;
    // The closure runs last, after Source() and Frame() have become null, so it must carry what it
    // needs itself. It may begin a new drag.
    std::function<void()> drop = std::move(FDrop);
    FDrop = nullptr;
    emit Ended();
    FSource = nullptr;
    FFrame = nullptr;
    if (drop) drop();
}

void TDocumentDrag::Start(TContentContainer* source, TContentFrame* frame) {
    if (!Begin(source, frame)) return;
    const quint64 serial = FSerial;
    QPointer<QWidget> dragSource = source->Host() ? source->Host()->window() : nullptr;
    PostCall(this, "TabDrag", [this, serial, dragSource] {
        // A call posted for drag 3 does nothing once drag 3 has finished or the serial is 4.
        if (serial != FSerial || !FLive) return;
        if (dragSource && Live()) {
            auto* drag = new QDrag(dragSource.data());
            drag->setMimeData(MimeData());
            drag->exec(Qt::MoveAction);  // Qt frees the drag object afterwards
        }
        // exec runs an event loop, in which this drag may end and another begin; the later one
        // must not be finished here. Without a platform drag this still emits Ended.
        if (serial == FSerial) Finish();
    });
}

bool TDocumentDrag::Live() const {
    return FLive && FSource && FFrame && FSource->Holds(FFrame);
}

QByteArray TDocumentDrag::Token() const {
    // Process 4120 on its seventh drag gives "4120:7"; the process number tells apart two running
    // copies of the program, whose serials can coincide.
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(FSerial);
}

QMimeData* TDocumentDrag::MimeData() const {
    auto* data = new QMimeData;
    data->setData(kTabDragMimeType, Token());
    return data;
}

bool TDocumentDrag::IsOurs(const QMimeData* data) const {
    return FLive && data && data->hasFormat(kTabDragMimeType) &&
           data->data(kTabDragMimeType) == Token();
}

TTabDropAction TDocumentDrag::Decide(const TContentContainer* target, bool targetClosing) const {
    TTabDropQuery q;
    q.Live = Live();
    q.OverWindow = target != nullptr;
    q.SameContainer = target && target == FSource;
    q.TargetClosing = targetClosing;
    const TContentContainer* source = FSource.data();
    q.SourceFrames = source ? source->FrameCount() : 0;
    return DecideTabDrop(q);
}

TTabDropAction AnswerTabDrag(QDropEvent* event, const std::function<TTabDropAction()>& decide) {
    const TTabDropAction action =
        TDocumentDrag::Current().IsOurs(event->mimeData()) ? decide() : TTabDropAction::tdRefuse;
    if (action == TTabDropAction::tdRefuse) {
        event->ignore();
    } else {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
    return action;
}

TDropTarget::TDropTarget(QWidget* over, std::function<TTabDropAction()> decide,
                         std::function<void(TTabDropAction, const QPoint&)> drop)
    : QWidget(over), FDecide(std::move(decide)), FDrop(std::move(drop)) {
    setObjectName("DropTarget");
    setAcceptDrops(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(over->rect());
    // Puts the target above its siblings so that it gets the drag events; a child made after its
    // parent was shown stays hidden until shown itself.
    raise();
    show();
}

void TDropTarget::SetHot(bool hot) {
    if (hot == FHot) return;
    FHot = hot;
    update();
}

void TDropTarget::dragEnterEvent(QDragEnterEvent* event) {
    SetHot(AnswerTabDrag(event, FDecide) != TTabDropAction::tdRefuse);
}

void TDropTarget::dragMoveEvent(QDragMoveEvent* event) {
    SetHot(AnswerTabDrag(event, FDecide) != TTabDropAction::tdRefuse);
}

void TDropTarget::dragLeaveEvent(QDragLeaveEvent*) {
    SetHot(false);
}

void TDropTarget::dropEvent(QDropEvent* event) {
    SetHot(false);
    // Decided afresh, since the source or target may have changed since the last move event.
    const TTabDropAction action = AnswerTabDrag(event, FDecide);
    if (action != TTabDropAction::tdRefuse && FDrop) FDrop(action, event->position().toPoint());
}

void TDropTarget::paintEvent(QPaintEvent*) {
    // Transparent; a frame in the highlight colour while a drop here would be taken.
    if (!FHot) return;
    QPainter p(this);
    QPen pen(palette().color(QPalette::Highlight), 3);
    p.setPen(pen);
    // The 3-pixel pen is centred on the outline: at width 100 the sides lie at x 1 and 98 and
    // cover 0-2 and 97-99, inside the widget.
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}

}  // namespace orinthe
