// The grab handle of a reading window's toolbar drags its frame like a tab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include "reading/Frames/BookContentFrames.h"
#include "reading/Frames/TopicContentFrames.h"
#include "reading/XRefs/XRefContentFrames.h"
#include "shell/Content/ContentContainers.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Content/DocumentDragging.h"
#include "shell/Toolbars/GrabHandles.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowManagers.h"
#include "support/RegisteredInstances.h"
#include "support/TabDrags.h"

namespace orinthe::test {
namespace {

// A book frame with the Bible toolbar, as the Bible frame places it.
class TToolbarBookFrame : public TBookContentFrame {
  public:
    // The constructor asks the toolbar manager for the toolbar, so one has to be registered before
    // such a frame is made.
    TToolbarBookFrame() { PlaceToolbar(ToolbarManager()->CreateToolbar("BibleToolbar")); }
};

}  // namespace

// Each case opens two windows side by side, drags the only frame of one by its handle and drops it
// on the other. The frame must change windows, and the window left empty must close.
TEST(GrabHandleDragTest, AOneTabWindowsHandleDragsItsFrameIntoAnotherWindow) {
    if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "offscreen only";
    test::TRegisteredInstance<TToolbarManager> toolbars(ORINTHE_RESOURCES_DIR);
    test::TRegisteredInstance<THistoryManager> history;
    // The handle's name differs in case between the toolbars, so each row gives the one its
    // toolbar uses.
    const struct {
        const char* Name;
        std::function<TContentFrame*()> Make;
        const char* Handle;
    } cases[] = {
        {"book window", [] { return new TToolbarBookFrame; }, "GrabHandle"},
        {"topic window", [] { return new TTopicContentFrame; }, "grabhandle"},
        {"cross-reference window", [] { return new TXRefContentFrame; }, "GrabHandle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QWidget host;
        host.resize(1000, 600);
        // The host owns the manager and is made anew for each case, so no window is carried over
        // into the next.
        auto* manager = new TWindowManager(&host);
        manager->setGeometry(0, 0, 1000, 600);
        manager->SetAutoArrange(false);
        host.show();
        TFrameWindow* target = manager->OpenWindow(new TToolbarBookFrame);
        // This rectangle covers x from 500 to 900 and y from 300 to 550. The drop at (700, 450) is
        // inside it and well clear of the source window, which ends at x = 410.
        target->setGeometry(500, 300, 400, 250);
        TContentFrame* dragged = c.Make();
        // A guarded pointer, because the source window is expected to be deleted while the test
        // still asks about it.
        QPointer<TFrameWindow> source = manager->OpenWindow(dragged);
        source->setGeometry(10, 10, 400, 250);
        auto* bar = dragged->findChild<TUIToolbar*>();
        ASSERT_NE(bar, nullptr);
        auto* handle = qobject_cast<TGrabHandle*>(bar->FindItem(c.Handle));
        ASSERT_NE(handle, nullptr);

        QSignalSpy began(&TDocumentDrag::Current(), &TDocumentDrag::Began);
        const QPoint press = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, press);
        // Two pixels beyond the drag distance, so that a single move is enough to start the drag.
        const QPoint far = press + QPoint(QApplication::startDragDistance() + 2, 0);
        QMouseEvent move(QEvent::MouseMove, far, handle->mapToGlobal(far), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        ASSERT_EQ(began.count(), 1);
        EXPECT_EQ(TDocumentDrag::Current().Source(), &source->Container());
        EXPECT_EQ(TDocumentDrag::Current().Frame(), dragged);
        EXPECT_TRUE(DragAndDropAt(&host, QPoint(700, 450)));
        TDocumentDrag::Current().Finish();
        QTest::mouseRelease(handle, Qt::LeftButton, {}, far);
        RunPosted();  // the posted platform drag finds the drag over; the emptied source closes

        EXPECT_EQ(target->Container().Current(), dragged);
        EXPECT_TRUE(source.isNull());
        EXPECT_EQ(manager->GetWindowCount(), 1);
        // The windows are closed and the posted work is run while the host still exists, before
        // the end of the pass destroys it.
        manager->CloseAllWindows();
        RunPosted();
    }
}

}  // namespace orinthe::test
