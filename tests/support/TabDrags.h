// Tab drags as the platform would deliver them, for the tests of windows and frames: the posted
// calls of a drag run, and a drop lands on the widget under a point.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <memory>

#include "shell/Content/DocumentDragging.h"

namespace orinthe::test {

// Runs the posted calls (a few rounds, for calls that post more) and the deferred deletes.
inline void RunPosted() {
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Delivers the running tab drag as the platform would: to the widget under the point (in the
// top-level's coordinates) that takes drops, entering and then dropping. Whether it was taken.
inline bool DragAndDropAt(QWidget* topLevel, const QPoint& at) {
    QWidget* target = topLevel->childAt(at);
    while (target && !target->acceptDrops()) target = target->parentWidget();
    if (!target) return false;
    const QPoint local = target->mapFrom(topLevel, at);
    std::unique_ptr<QMimeData> data(TDocumentDrag::Current().MimeData());
    QDragEnterEvent enter(local, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(local), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

}  // namespace orinthe::test
