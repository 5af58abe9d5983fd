/*
 * Runs the window manager, its window bar and the tabbed containers inside a hidden-free host
 * widget, with small frames that record the calls they get. A test opens windows through the
 * manager, acts on them by call, mouse or focus, and reads the result from the stacking order,
 * where GetWindow(0) is the front window, and from the frames' records. Windows and their buttons
 * are freed by posted calls, so the tests run RunPosted() before they check that something is gone
 * and hold such objects in a QPointer, which turns null on destruction. The drag tests share the
 * one object that TDocumentDrag::Current() returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QImage>
#include <QJsonValue>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

#include "shell/Content/ContentContainers.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Content/DocumentDragging.h"
#include "shell/Content/TabRacks.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowBars.h"
#include "shell/Windowing/WindowButtons.h"
#include "shell/Windowing/WindowManagers.h"
#include "support/TabDrags.h"
#include "ui/BrowserView.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

// A frame with a caption, an edit box holding typed text, and a recorder of the calls it gets.
class TTestFrame : public TContentFrame {
  public:
    explicit TTestFrame(std::string caption, bool agrees = true)
        : FCaption(std::move(caption)), FAgrees(agrees) {
        Edit = new QLineEdit(this);
    }
    // The flag is read at each call, so a test can create the frame first and make its caption
    // fail afterwards.
    std::string GetCaption() override {
        if (ThrowOnCaption) throw std::runtime_error("caption failed");
        return FCaption;
    }
    // A frame built with agrees set to false refuses to close for its whole life.
    bool CanClose() override { return FAgrees; }
    void Closing() override { ++ClosingCalls; }
    // Codes are appended, not overwritten, so a notice sent twice would show as two entries.
    void CloseNotify(int32_t code) override { Notified.push_back(code); }
    // What a toolbar's grab handle would call.
    void SetDragHandlers(const TStartDrag& startDrag) override { StartDrag = startDrag; }
    // Kept so that a test can start a drag as a grab handle would; empty until SetDragHandlers was
    // called.
    TStartDrag StartDrag;
    QLineEdit* Edit;
    int ClosingCalls = 0;
    bool ThrowOnCaption = false;
    std::vector<int32_t> Notified;

  private:
    std::string FCaption;
    bool FAgrees;
};

// Frames of two more classes, for the by-class operations.
class TNotesFrame : public TTestFrame {
  public:
    using TTestFrame::TTestFrame;
};
// Neither this class nor TNotesFrame derives from the other, so a search for one must not find the
// other.
class TMapFrame : public TTestFrame {
  public:
    using TTestFrame::TTestFrame;
};

using test::DragAndDropAt;
using test::RunPosted;

class WindowingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The expected positions in the tests follow from these sizes: a work area of 1000 x 600
        // at the host's origin, so host and work area points are the same, with the bar in the 25
        // pixels below. The bar is handed over before a window opens, so each window gets its
        // button.
        Host.resize(1000, 625);
        Manager = new TWindowManager(&Host);
        Manager->setGeometry(0, 0, 1000, 600);
        Bar = new TWindowBar(&Host);
        Bar->setGeometry(0, 600, 600, 25);
        Manager->SetWindowBar(Bar);
        Host.show();
    }
    // Parent of the manager and the bar, which it deletes along with itself; the two pointers
    // below own nothing.
    QWidget Host;
    TWindowManager* Manager = nullptr;
    TWindowBar* Bar = nullptr;
};

TEST_F(WindowingTest, WindowsOpenCascadedWithAButtonEach) {
    // Each window opens 20 pixels right of and below the one before. 800 x 480 is four fifths of
    // the 1000 x 600 area.
    const QRect expected[] = {{2, 4, 800, 480}, {22, 24, 800, 480}, {42, 44, 800, 480}};
    for (const QRect& e : expected) {
        TFrameWindow* w = Manager->OpenWindow(new TTestFrame("Book"));
        EXPECT_EQ(w->geometry(), e);
    }
    EXPECT_EQ(Bar->ButtonCount(), 3);
    EXPECT_EQ(Manager->GetWindow(0)->Caption(), "Book");
}

TEST_F(WindowingTest, TheFocusAnywhereInsideAWindowMakesItActive) {
    // Qt gives the focus only to widgets of the active window, so without this call focusWidget()
    // would not report the box.
    QApplication::setActiveWindow(&Host);
    auto* first = new TTestFrame("A");
    TFrameWindow* a = Manager->OpenWindow(first);
    auto* second = new TTestFrame("B");
    TFrameWindow* b = Manager->OpenWindow(second);
    ASSERT_EQ(Manager->GetWindow(0), b);
    // A box deep inside the page, as a browser's own widget is.
    auto* inner = new QWidget(first);
    auto* deep = new QLineEdit(inner);
    // A child added to a parent that is already visible stays hidden until shown, and a hidden box
    // cannot take the focus. The box was made before this call, so it appears together with its
    // parent.
    inner->show();
    deep->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), deep);
    EXPECT_EQ(Manager->GetWindow(0), a);
    EXPECT_TRUE(a->IsActive());
    EXPECT_FALSE(b->IsActive());
    second->Edit->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(Manager->GetWindow(0), b);
    EXPECT_FALSE(a->IsActive());
}

TEST_F(WindowingTest, AnInactiveCaptionHasAColourOfItsOwn) {
    TFrameWindow* a = Manager->OpenWindow(new TTestFrame("A"));
    TFrameWindow* b = Manager->OpenWindow(new TTestFrame("B"));
    ASSERT_TRUE(b->IsActive());
    ASSERT_FALSE(a->IsActive());
    // Left of the title, inside the caption bar.
    const QPoint at(3, 6);
    const QColor inactive = a->grab().toImage().pixelColor(at);
    const QColor active = b->grab().toImage().pixelColor(at);
    EXPECT_NE(inactive, active);
    // The colour group is named because a palette's current group follows the top-level window,
    // not which of the inner windows is active.
    EXPECT_EQ(active, b->palette().color(QPalette::Active, QPalette::Highlight));
}

TEST_F(WindowingTest, RightClickSelectsTheTabBeforeTheMenu) {
    TFrameWindow* w = Manager->OpenWindow(new TTestFrame("One"));
    w->AddFrame(new TTestFrame("Two"));
    TTabRack* rack = w->Container().Rack();
    ASSERT_TRUE(rack->isVisible());
    // Adding a frame selects its tab, so the right click on tab 0 below has a selection to change.
    EXPECT_EQ(rack->SelectedTab(), 1);
    QTest::mouseClick(rack, Qt::RightButton, {}, rack->TabRect(0).center());
    EXPECT_EQ(rack->SelectedTab(), 0);
    EXPECT_EQ(w->Caption(), "One");
    // The click left the menu open, and an open popup would go on taking mouse and key input.
    w->Container().TabMenu()->close();
}

TEST_F(WindowingTest, CloseCodeReachesEveryRemainingFrameOnce) {
    auto* a = new TTestFrame("A");
    auto* b = new TTestFrame("B");
    auto* results = new TTestFrame("Results");
    results->CloseCode = kSearchResultsCloseCode;
    Manager->OpenWindow(a)->AddFrame(b);
    TFrameWindow* r = Manager->OpenWindow(results);
    EXPECT_TRUE(r->Close());
    // Both frames sit in another window, and one of them behind the other's tab, yet each holds
    // exactly one code. The checks come before RunPosted(), so the notice must go out within
    // Close() itself.
    EXPECT_EQ(a->Notified, std::vector<int32_t>{100});
    EXPECT_EQ(b->Notified, std::vector<int32_t>{100});
    RunPosted();
}

TEST_F(WindowingTest, ClosingTheLastTabFreesTheWindowAndItsButtonAfterTheLoop) {
    auto* f = new TTestFrame("Only");
    QPointer<TFrameWindow> w = Manager->OpenWindow(f);
    w->Container().CloseCurrent();
    // The frame hears of its closing at once, while the window lives on until the posted calls
    // run.
    EXPECT_EQ(f->ClosingCalls, 1);
    EXPECT_TRUE(w);  // nothing freed inside the handler
    RunPosted();
    EXPECT_FALSE(w);
    EXPECT_EQ(Manager->GetWindowCount(), 0);
    // Looks for the widgets themselves rather than asking ButtonCount(), so a button the bar had
    // forgotten but not freed would still be found.
    EXPECT_EQ(Bar->findChildren<QWidget*>("WindowButton").size(), 0);
}

TEST_F(WindowingTest, ARefusingFrameKeepsItsWindow) {
    QPointer<TFrameWindow> w = Manager->OpenWindow(new TTestFrame("Busy", false));
    // Three ways of closing are tried in turn: the close button, Close() and closing all windows.
    // The posted calls run before the check, so a delayed freeing would show as well.
    w->CloseButton(false);
    EXPECT_FALSE(w->Close());
    Manager->CloseAllWindows();
    RunPosted();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Manager->GetWindowCount(), 1);
}

TEST_F(WindowingTest, AFrameWhoseCaptionThrowsLeavesTheContainerAsItWas) {
    TFrameWindow* w = Manager->OpenWindow(new TTestFrame("Good"));
    auto* bad = new TTestFrame("Bad");
    bad->ThrowOnCaption = true;
    // The exception does not reach the caller; the failure shows as a false result and in
    // LoadFailed().
    EXPECT_FALSE(w->AddFrame(bad));
    EXPECT_TRUE(w->LoadFailed());
    // Frames and tabs have to stay in step: a frame without its tab, or the reverse, would break
    // the close below.
    EXPECT_EQ(w->Container().FrameCount(), 1);
    EXPECT_EQ(w->Container().Rack()->TabCount(), 1);
    EXPECT_EQ(w->Caption(), "Good");
    w->Container().CloseCurrent();  // no "Cannot find tab" later
    RunPosted();
}

TEST_F(WindowingTest, OneArrangeAfterRestoring) {
    Manager->SetAutoArrange(true);
    // Read after automatic arranging was turned on, so an arrange caused by the switch is not
    // counted.
    const int before = Manager->ArrangeCount();
    Manager->SetRestoring(true);
    for (int i = 0; i < 4; ++i) Manager->OpenWindow(new TTestFrame("W"));
    EXPECT_EQ(Manager->ArrangeCount(), before);
    Manager->SetRestoring(false);
    Manager->Arrange();
    // Opening four windows while restoring adds nothing; ending the restore and the explicit call
    // together add exactly one.
    EXPECT_EQ(Manager->ArrangeCount(), before + 1);
    // Half of the area's 1000 pixels: four windows leave room for two side by side.
    EXPECT_EQ(Manager->GetWindow(0)->width(), 500);
}

TEST_F(WindowingTest, MaximisedModeCoversNewWindowsAndABarClickBringsBackMaximised) {
    TFrameWindow* a = Manager->OpenWindow(new TTestFrame("A"));
    TFrameWindow* b = Manager->OpenWindow(new TTestFrame("B"));
    Manager->ChangeWindowState(a, TWindowState::wsMinimised);
    Manager->ChangeWindowState(b, TWindowState::wsMaximised);
    TFrameWindow* c = Manager->OpenWindow(new TTestFrame("C"));
    // Opened while b is maximised, so it fills the work area instead of taking a place in the
    // cascade.
    EXPECT_EQ(c->geometry(), Manager->rect());
    Manager->BarClick(a);
    // The window was normal before it was minimised, yet it returns maximised, because the mode
    // belongs to the manager and is still on.
    EXPECT_EQ(a->WindowState(), TWindowState::wsMaximised);
    EXPECT_EQ(Manager->GetWindow(0), a);
    Manager->ChangeWindowState(c, TWindowState::wsNormal);
    // Setting one window back to normal ends the mode for the others too.
    EXPECT_EQ(b->WindowState(), TWindowState::wsNormal);
    EXPECT_FALSE(Manager->MaximisedMode());
}

TEST_F(WindowingTest, LiveMovesKeepTypedTextAndAnEmptiedSourceCloses) {
    auto* typed = new TTestFrame("Typed");
    auto* untitled = new TTestFrame("untitled");  // no content link
    TFrameWindow* source = Manager->OpenWindow(typed);
    source->AddFrame(untitled);
    typed->Edit->setText("my words");
    QPointer<TFrameWindow> src(source);
    TFrameWindow* target = Manager->OpenWindow(new TTestFrame("Target"));

    // Undock the untitled frame into a window of its own.
    source->Container().SelectTab(source->Container().Rack()->IndexOfFrame(untitled));
    source->Container().Undock();
    // The source, the target and the new window of the undocked frame.
    EXPECT_EQ(Manager->GetWindowCount(), 3);
    EXPECT_EQ(Manager->GetWindow(0)->Container().Current(), untitled);
    // No closing call: the frame itself was moved, not closed and opened again.
    EXPECT_EQ(untitled->ClosingCalls, 0);

    // Drop the typed frame on the target: the source's last frame left, so it closes.
    target->Container().DropFrom(&source->Container());
    EXPECT_EQ(target->Container().Current(), typed);
    EXPECT_EQ(typed->Edit->text(), "my words");
    EXPECT_EQ(typed->ClosingCalls, 0);
    // The emptied source is freed by a posted call, so it may be gone only after this line.
    RunPosted();
    EXPECT_FALSE(src);
    EXPECT_EQ(Manager->GetWindowCount(), 2);

    // A drop on the frame's own container changes nothing.
    target->Container().DropFrom(&target->Container());
    // Still the target's first frame and the typed one; the drop neither doubled nor removed a
    // frame.
    EXPECT_EQ(target->Container().FrameCount(), 2);
}

TEST_F(WindowingTest, CloseButtonClosesATabOrWithShiftTheWindow) {
    TFrameWindow* w = Manager->OpenWindow(new TTestFrame("A"));
    w->AddFrame(new TTestFrame("B"));
    w->AddFrame(new TTestFrame("C"));
    // Without Shift one of the three tabs goes; with it the window closes although two tabs
    // remain.
    w->CloseButton(false);
    EXPECT_EQ(w->Container().FrameCount(), 2);
    QPointer<TFrameWindow> p(w);
    w->CloseButton(true);
    RunPosted();
    EXPECT_FALSE(p);
}

TEST_F(WindowingTest, TwoWindowsWithTabsPaintOverTheEmptyWorkArea) {
    // Taken before a window opens, as the picture to compare with.
    const QImage empty = Host.grab().toImage();
    TFrameWindow* a = Manager->OpenWindow(new TTestFrame("Genesis"));
    a->AddFrame(new TTestFrame("Exodus"));
    Manager->OpenWindow(new TTestFrame("Psalms"));
    const QImage shown = Host.grab().toImage();
    EXPECT_NE(shown, empty);
    // Not one colour: frames, captions and tabs are painted.
    EXPECT_NE(shown.pixel(10, 10), shown.pixel(500, 300));
    // When the variable holds a path, the picture is saved there for viewing; the test's result
    // does not depend on it.
    if (const QByteArray out = qgetenv("ORINTHE_WINDOWING_SHOT"); !out.isEmpty())
        shown.save(QString::fromLocal8Bit(out));
}

TEST_F(WindowingTest, ActivateByClassBringsBackTheFirstWindowHoldingOne) {
    auto* notes = new TNotesFrame("Notes");
    TFrameWindow* a = Manager->OpenWindow(notes);
    auto* plain = new TTestFrame("Plain");
    a->AddFrame(plain);
    TFrameWindow* b = Manager->OpenWindow(new TTestFrame("B"));
    ASSERT_EQ(a->Container().Current(), plain);

    // Before runs once b is in front and the plain frame is the current tab of a; Expected is the
    // state of a after its activation.
    struct TCase {
        const char* Name;
        std::function<void()> Before;
        TWindowState Expected;
    };
    const TCase cases[] = {
        {"behind another window", [] {}, TWindowState::wsNormal},
        {"minimised", [&] { Manager->ChangeWindowState(a, TWindowState::wsMinimised); },
         TWindowState::wsNormal},
        {"minimised while the others are maximised",
         [&] {
             // The maximised mode is on when a is minimised, so a has to come back maximised
             // rather than normal.
             Manager->ChangeWindowState(b, TWindowState::wsMaximised);
             Manager->ChangeWindowState(a, TWindowState::wsMinimised);
         },
         TWindowState::wsMaximised},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A case starts from what the last one left, with a in front and its notes showing. These
        // two steps put b in front again and hide the notes behind the plain tab.
        b->SetActive(true);
        a->Container().BringFrameToFront(
            a->Container().IndexWhere([&](const TContentFrame* f) { return f == plain; }));
        c.Before();
        ASSERT_EQ(Manager->GetWindow(0), b);
        EXPECT_TRUE(Manager->ActivateByClass<TNotesFrame>());
        EXPECT_EQ(Manager->GetWindow(0), a);
        EXPECT_TRUE(a->IsActive());
        EXPECT_FALSE(b->IsActive());
        // Raising the window is not enough: the notes were behind another tab, which has to be
        // changed as well.
        EXPECT_EQ(a->Container().Current(), notes);
        EXPECT_EQ(a->WindowState(), c.Expected);
        EXPECT_TRUE(a->isVisible());
    }
    // With no frame of the class the call returns false and leaves the front window where it was.
    EXPECT_FALSE(Manager->ActivateByClass<TMapFrame>());
    EXPECT_EQ(Manager->GetWindow(0), a);
}

TEST_F(WindowingTest, CloseWindowsOfClassClosesOnlyThoseAndARefusalStays) {
    // Of the four windows, this one has the notes in a second tab beside a plain frame. It still
    // counts as holding the class and closes whole, plain frame included.
    QPointer<TFrameWindow> withNotes = Manager->OpenWindow(new TTestFrame("A"));
    withNotes->AddFrame(new TNotesFrame("Notes"));
    QPointer<TFrameWindow> without = Manager->OpenWindow(new TMapFrame("Map"));
    QPointer<TFrameWindow> refusing = Manager->OpenWindow(new TNotesFrame("Busy", false));
    QPointer<TFrameWindow> last = Manager->OpenWindow(new TNotesFrame("Notes 2"));
    std::vector<TContentFrame*> notes;
    Manager->CollectFramesOfClass<TNotesFrame>(notes);
    // Collects from all three windows that have such a frame, the refusing one included, since
    // collecting does not ask whether a frame may close.
    EXPECT_EQ(notes.size(), 3u);
    EXPECT_FALSE(without->Container().HasFrameOfClass<TNotesFrame>());
    Manager->CloseWindowsOfClass<TNotesFrame>();
    RunPosted();
    EXPECT_FALSE(withNotes);
    EXPECT_FALSE(last);
    ASSERT_TRUE(without && refusing);
    EXPECT_TRUE(refusing->isVisible());
    // Four windows less the two that closed: the map and the refusing one stay, each with its
    // button.
    EXPECT_EQ(Manager->GetWindowCount(), 2);
    EXPECT_EQ(Bar->ButtonCount(), 2);
}

TEST_F(WindowingTest, TheWindowPopupClosesTheWindowOfTheRightClickedButton) {
    QPointer<TFrameWindow> a = Manager->OpenWindow(new TTestFrame("A"));
    QPointer<TFrameWindow> busy = Manager->OpenWindow(new TTestFrame("Busy", false));
    QAction* close = Bar->WindowPopup()->findChild<QAction*>("CloseWindowAction");
    ASSERT_TRUE(close);
    // The refusing window comes first, so the second round also shows that the popup moves on to
    // another window after a refused close.
    for (TFrameWindow* w : {busy.data(), a.data()}) {
        QPointer<TWindowButton> button = Bar->FindButton(w);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::RightButton, {}, button->rect().center());
        EXPECT_TRUE(Bar->WindowPopup()->isVisible());
        EXPECT_EQ(Bar->PopupWindow(), w);
        close->trigger();
        Bar->WindowPopup()->hide();
        RunPosted();
        // The button must be gone exactly when its window closed, and still be there for the
        // window that refused.
        EXPECT_EQ(static_cast<bool>(button), w == busy.data());
    }
    EXPECT_FALSE(a);
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->isVisible());
    EXPECT_EQ(Bar->ButtonCount(), 1);
    // The popup's last window has been freed, so the bar must not go on naming it.
    EXPECT_EQ(Bar->PopupWindow(), nullptr);
}

TEST_F(WindowingTest, TabDragsMoveTheLiveFrameToAnotherWindowOrOutToANewOne) {
    enum TWhere { wOtherWindow, wOwnWindow, wWorkArea };
    // Taken tells whether the drop is accepted. A source with one tab closes when that tab leaves,
    // so two windows become 1; a tab pulled out of two gets a new window, so two become 3. A lone
    // tab dropped on the work area is refused.
    const struct {
        const char* Name;
        int SourceFrames;
        TWhere Where;
        bool Taken;
        int Windows;  // after the drop, once the posted calls ran
    } cases[] = {
        {"to another window", 2, wOtherWindow, true, 2},
        {"a window's only tab to another window", 1, wOtherWindow, true, 1},
        {"onto its own window", 2, wOwnWindow, false, 2},
        {"out to the work area", 2, wWorkArea, true, 3},
        {"a window's only tab out to the work area", 1, wWorkArea, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Arranging would move the windows away from the places set below, and the drop points
        // would miss them.
        Manager->SetAutoArrange(false);
        TFrameWindow* target = Manager->OpenWindow(new TTestFrame("Target"));
        target->setGeometry(500, 300, 300, 200);
        auto* dragged = new TTestFrame("Dragged");
        QPointer<TFrameWindow> source = Manager->OpenWindow(dragged);
        source->setGeometry(10, 10, 300, 200);
        for (int i = 1; i < c.SourceFrames; ++i) source->AddFrame(new TTestFrame("Other"));
        // The frames added after it took the selection, so the dragged one is made current again.
        source->Container().SelectTab(source->Container().Rack()->IndexOfFrame(dragged));
        dragged->Edit->setText("typed");

        ASSERT_TRUE(TDocumentDrag::Current().Begin(&source->Container(), dragged));
        // One drop target for each of the two windows, there only while the drag lasts.
        EXPECT_EQ(Manager->findChildren<TDropTarget*>().size(), 2u);
        // The target covers x 500 to 800 and y 300 to 500, the source x 10 to 310 and y 10 to 210.
        // So (650, 400) hits the target, (150, 100) the source, and (150, 250) lies below the
        // source and left of the target, on the bare work area.
        const QPoint at = c.Where == wOtherWindow ? QPoint(650, 400)
                          : c.Where == wOwnWindow ? QPoint(150, 100)
                                                  : QPoint(150, 250);
        EXPECT_EQ(DragAndDropAt(&Host, at), c.Taken);
        // Nothing moves before the platform's drag returned.
        EXPECT_EQ(source->Container().Current(), dragged);
        // The accepted drop was only noted; the frame changes its container here, and the drop
        // targets go away.
        TDocumentDrag::Current().Finish();
        EXPECT_EQ(Manager->findChildren<TDropTarget*>().size(), 0u);

        TFrameWindow* holder = c.Where == wOtherWindow && c.Taken ? target
                               : c.Where == wWorkArea && c.Taken  ? Manager->GetWindow(0)
                                                                  : source.data();
        ASSERT_TRUE(holder);
        EXPECT_EQ(holder->Container().Current(), dragged);
        // The window with the dragged frame is in front in each case; after a refused drop that is
        // the source, which was opened last.
        EXPECT_EQ(Manager->GetWindow(0), holder);
        EXPECT_EQ(dragged->Edit->text(), "typed");
        EXPECT_EQ(dragged->ClosingCalls, 0);
        // At the drop point, moved up to keep its 480 pixels inside the area.
        if (c.Where == wWorkArea && c.Taken) {
            // Dropped at y 250, a height of 480 would reach 730, past the area's 600, so y becomes
            // 600 - 480 = 120. Across, 150 + 800 = 950 fits and x stays.
            EXPECT_EQ(holder->pos(), QPoint(150, 120));
        }
        RunPosted();
        EXPECT_EQ(Manager->GetWindowCount(), c.Windows);
        EXPECT_EQ(Bar->ButtonCount(), c.Windows);

        // The next case counts windows from zero, so this one leaves none behind.
        Manager->CloseAllWindows();
        RunPosted();
        ASSERT_EQ(Manager->GetWindowCount(), 0);
    }
}

TEST_F(WindowingTest, DraggingATabStartsAPlatformDragThatEndsWithoutADrop) {
    // Elsewhere the platform's drag would wait for a real pointer.
    if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "offscreen only";
    TFrameWindow* w = Manager->OpenWindow(new TTestFrame("One"));
    w->AddFrame(new TTestFrame("Two"));
    Manager->OpenWindow(new TTestFrame("Other"));
    TTabRack* rack = w->Container().Rack();
    QSignalSpy began(&TDocumentDrag::Current(), &TDocumentDrag::Began);
    QSignalSpy ended(&TDocumentDrag::Current(), &TDocumentDrag::Ended);
    const QPoint press = rack->TabRect(0).center();
    QTest::mousePress(rack, Qt::LeftButton, {}, press);
    // Two pixels beyond the distance at which Qt takes a press and move for a drag.
    const QPoint far = press + QPoint(QApplication::startDragDistance() + 2, 0);
    // Built by hand to report the left button as held during the move, with no button as the cause
    // of the event.
    QMouseEvent move(QEvent::MouseMove, far, rack->mapToGlobal(far), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(rack, &move);
    // The drag is announced and its drop targets are up within the mouse move; the platform's part
    // is posted and has not run yet.
    EXPECT_EQ(began.count(), 1);
    EXPECT_TRUE(TDocumentDrag::Current().Live());
    EXPECT_EQ(Manager->findChildren<TDropTarget*>().size(), 2u);
    // A second drag while one runs is refused.
    EXPECT_FALSE(TDocumentDrag::Current().Begin(&w->Container(), w->Container().Current()));
    RunPosted();  // the platform's drag; offscreen it ends at once, dropped nowhere
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(TDocumentDrag::Current().Live());
    EXPECT_EQ(Manager->findChildren<TDropTarget*>().size(), 0u);
    // A drag that ends without a drop leaves frames and windows as they were.
    EXPECT_EQ(w->Container().FrameCount(), 2);
    EXPECT_EQ(Manager->GetWindowCount(), 2);
    QTest::mouseRelease(rack, Qt::LeftButton, {}, far);

    // A frame's own drag source starts the same drag, from whichever container holds it now.
    auto* single = new TTestFrame("Single");
    TFrameWindow* other = Manager->OpenWindow(single);
    // The handler was set while the window opened. Calling an empty one would throw, hence the
    // assertion.
    ASSERT_TRUE(single->StartDrag);
    single->StartDrag(single);
    EXPECT_EQ(began.count(), 2);
    // Read while the drag still runs, before the posted calls end it.
    EXPECT_EQ(TDocumentDrag::Current().Source(), &other->Container());
    RunPosted();
    EXPECT_EQ(ended.count(), 2);
}

// A frame that is one page view.
class TPageFrame : public TContentFrame {
  public:
    // The layout has no margins, so the view fills the frame and takes on its size in whichever
    // container holds it.
    TPageFrame() {
        View = new TBrowserView(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(View);
    }
    std::string GetCaption() override { return "Page"; }
    TBrowserView* View;
};

constexpr int kPageWaitMs = test::kDeadlineMs;

// What the page itself says of its scroll position and address.
std::pair<int, QString> AskPage(TBrowserView* view) {
    // The script's answer comes through a callback, so the function waits until done is set or the
    // time runs out. A position of -1 means that no number came back; the address is read from the
    // view.
    bool done = false;
    std::pair<int, QString> answer{-1, {}};
    view->RunScript("window.scrollY", [&](const QJsonValue& v) {
        answer.first = v.toInt(-1);
        done = true;
    });
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return done; }, kPageWaitMs));
    answer.second = view->url().toString();
    return answer;
}

TEST_F(WindowingTest, AScrolledPageViewMovesLiveWithItsPageAndScroll) {
    auto* frame = new TPageFrame;
    TFrameWindow* source = Manager->OpenWindow(frame);
    source->AddFrame(new TTestFrame("Stays"));
    source->Container().SelectTab(source->Container().Rack()->IndexOfFrame(frame));
    std::string html = "<!DOCTYPE html><html><body style=\"margin:0\">";
    // 80 paragraphs of 100 pixels make a page 8000 high, far more than the view shows, so it can
    // scroll to 1500.
    for (int i = 0; i < 80; ++i)
        html += "<p style=\"margin:0;height:100px\">Unit " + std::to_string(i) + "</p>";
    frame->View->LoadHtml(html + "</body></html>", QUrl("file:///tmp/moved.html"),
                          TPageTrust::ptContent);
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return frame->View->IsReady(); }, kPageWaitMs));
    bool scrolled = false;
    frame->View->ScrollTo(0, 1500, [&](const TScrollState&) { scrolled = true; });
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return scrolled; }, kPageWaitMs));
    const auto before = AskPage(frame->View);
    ASSERT_EQ(before.first, 1500);
    // Watching starts after the first load is complete, so a signal counted from here on would
    // mean that a move loaded the page again.
    QSignalSpy reloaded(frame->View, &TBrowserView::PageReady);

    // Undocked into a window of its own, then dragged onto a third window.
    source->Container().Undock();
    // The undocked window comes to the front, which is how the test gets hold of it.
    QPointer<TFrameWindow> undocked = Manager->GetWindow(0);
    ASSERT_NE(undocked, source);
    EXPECT_EQ(undocked->Container().Current(), frame);
    EXPECT_EQ(AskPage(frame->View), before);

    TFrameWindow* target = Manager->OpenWindow(new TTestFrame("Target"));
    // The target covers x 600 to 900 and y 350 to 550, clear of the undocked window, so the drop
    // at (700, 450) lands on it.
    target->setGeometry(600, 350, 300, 200);
    undocked->setGeometry(10, 10, 300, 200);
    ASSERT_TRUE(TDocumentDrag::Current().Begin(&undocked->Container(), frame));
    EXPECT_TRUE(DragAndDropAt(&Host, QPoint(700, 450)));
    TDocumentDrag::Current().Finish();
    EXPECT_EQ(target->Container().Current(), frame);
    EXPECT_EQ(AskPage(frame->View), before);
    // The view's own record of the scroll position has to agree with what the page's script
    // reported.
    EXPECT_EQ(frame->View->ScrollState().ScrollY, 1500);
    EXPECT_EQ(reloaded.count(), 0);

    // The undocked window lost its only frame and closes.
    RunPosted();
    EXPECT_FALSE(undocked);
    // The first window, kept open by its second frame, and the target.
    EXPECT_EQ(Manager->GetWindowCount(), 2);
}

}  // namespace
}  // namespace orinthe
