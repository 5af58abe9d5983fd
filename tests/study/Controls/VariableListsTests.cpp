// The variable-height list box under the offscreen platform: painting measures only the rows it
// shows (again after a resize), an empty list is filled with the window colour, mouse presses on
// hot spots, rows and draggable rows, keys, the wheel, the scroll bar and cursor reports.
#include "study/Controls/VariableLists.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orinthe {
namespace {

// A list of Count rows of RowHeight pixels, each drawn in a colour of its own; rows carry a hot
// spot in their first 20 pixels. Every callback is recorded.
struct TListFixture {
    static constexpr int RowHeight = 20;

    TVariableListBox List;
    std::vector<int> Measured;
    std::vector<int> Clicked;
    std::vector<std::pair<int, int>> HotSpotClicks;
    std::vector<QPoint> HotSpotPoints;
    std::vector<std::string> CursorReports;
    int SelectionChanges = 0;

    explicit TListFixture(int count, QSize size = {300, 200}) {
        List.OnMeasureItem = [this](const QFont&, int index, int) {
            Measured.push_back(index);
            return RowHeight;
        };
        List.OnDrawItem = [](QPainter& painter, int index, const QRect& cell, bool) {
            painter.fillRect(cell, RowColour(index));
        };
        List.OnCheckHotSpot = [this](int, const QRect&, const QPoint& p) {
            HotSpotPoints.push_back(p);
            return p.x() < 20 ? 7 : 0;
        };
        List.OnHotSpotClick = [this](int index, int hotSpot) {
            HotSpotClicks.push_back({index, hotSpot});
        };
        List.OnItemClick = [this](int index) { Clicked.push_back(index); };
        List.OnSelectionChange = [this] { ++SelectionChanges; };
        List.OnCursorMove = [this](int index, const QRect&, const QPoint& p) {
            CursorReports.push_back(std::to_string(index) + "@" + std::to_string(p.x()) + "," +
                                    std::to_string(p.y()));
        };
        List.resize(size);
        List.show();
        List.SetItemCount(count);
    }

    static QRgb RowColour(int index) { return QColor::fromHsv((index * 37) % 360, 200, 200).rgb(); }
    QWidget* Viewport() { return List.viewport(); }
    // Paints the list as the screen would and returns the viewport's image.
    QImage Paint() { return Viewport()->grab().toImage(); }
    std::set<int> MeasuredSet() const { return {Measured.begin(), Measured.end()}; }
    void MoveTo(QPoint p) {
        QMouseEvent move(QEvent::MouseMove, p, Viewport()->mapToGlobal(p), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
    }
    void Wheel(int delta) {
        const QPoint p(50, 50);
        QWheelEvent wheel(p, Viewport()->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Viewport(), &wheel);
    }
};

TEST(VariableListBox, PaintingMeasuresOnlyTheRowsItShowsAndMeasuresAgainAfterAResize) {
    TListFixture f(7000);
    const int rowsShown =
        (f.Viewport()->height() + TListFixture::RowHeight - 1) / TListFixture::RowHeight;
    const QImage image = f.Paint();
    EXPECT_EQ(image.pixel(100, 5), TListFixture::RowColour(0));
    EXPECT_EQ(image.pixel(100, 25), TListFixture::RowColour(1));
    ASSERT_FALSE(f.Measured.empty());
    EXPECT_EQ(*f.MeasuredSet().rbegin(), rowsShown - 1);   // the last row partly shown
    EXPECT_EQ(f.Measured.size(), f.MeasuredSet().size());  // each once
    f.Paint();
    EXPECT_EQ(f.Measured.size(), f.MeasuredSet().size());

    // A narrower list measures its rows again; a shorter one keeps them.
    f.Measured.clear();
    f.List.resize(f.List.width(), f.List.height() - 30);
    f.Paint();
    EXPECT_TRUE(f.Measured.empty());
    f.List.resize(f.List.width() - 40, f.List.height());
    f.Paint();
    EXPECT_EQ(f.MeasuredSet().count(0), 1u);
    EXPECT_LE(*f.MeasuredSet().rbegin(), rowsShown - 1);
}

// Rows of 20, 30 and 25 pixels: every row measured while the keys move down is drawn.
TEST(VariableListBox, EveryRowMeasuredByTheKeysIsDrawn) {
    const std::vector<std::pair<Qt::Key, const char*>> keys = {
        {Qt::Key_End, "End"}, {Qt::Key_PageDown, "Page Down"}, {Qt::Key_Down, "Down"}};
    for (const auto& [key, name] : keys) {
        TListFixture f(200);
        std::set<int> drawn;
        f.List.OnMeasureItem = [&f](const QFont&, int index, int) {
            f.Measured.push_back(index);
            constexpr int kHeights[] = {20, 30, 25};
            return kHeights[index % 3];
        };
        f.List.OnDrawItem = [&drawn](QPainter&, int index, const QRect&, bool) {
            drawn.insert(index);
        };
        f.List.setFocus();
        f.List.SetItemIndex(0);
        f.Paint();
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(&f.List, key);
            f.Paint();
        }
        for (int index : f.MeasuredSet())
            EXPECT_EQ(drawn.count(index), 1u) << name << ": row " << index;
    }
}

TEST(VariableListBox, AnEmptyListIsFilledWithTheWindowColour) {
    TListFixture f(3);
    f.Paint();
    f.List.SetItemCount(0);
    const QImage image = f.Paint();
    const QColor base = f.List.palette().color(QPalette::Base);
    for (QPoint p : {QPoint(1, 1), QPoint(150, 10), QPoint(150, 100), QPoint(10, 180)})
        EXPECT_EQ(image.pixelColor(p), base) << p.x() << "," << p.y();
    EXPECT_EQ(f.List.verticalScrollBar()->maximum(), 0);
    // Below the last row as well.
    f.List.SetItemCount(2);
    EXPECT_EQ(f.Paint().pixelColor(150, 100), base);
}

TEST(VariableListBox, AHotSpotClickSelectsTheRowAndFiresOnlyTheHotSpot) {
    TListFixture f(10);
    f.List.OnAllowDrag = [](int, const QRect&, const QPoint&) { return true; };
    int drags = 0;
    f.List.OnStartDrag = [&drags](int) { ++drags; };
    QTest::mouseClick(f.Viewport(), Qt::LeftButton, {}, QPoint(10, 45));
    EXPECT_EQ(f.List.ItemIndex(), 2);
    EXPECT_EQ(f.SelectionChanges, 1);
    EXPECT_EQ(f.HotSpotClicks, (std::vector<std::pair<int, int>>{{2, 7}}));
    ASSERT_FALSE(f.HotSpotPoints.empty());
    EXPECT_EQ(f.HotSpotPoints.back(), QPoint(10, 5));  // in the row's own coordinates
    EXPECT_TRUE(f.Clicked.empty());
    f.MoveTo(QPoint(40, 45));
    EXPECT_EQ(drags, 0);

    // Off the hot spot a draggable row starts a drag once the mouse moves far enough.
    QTest::mousePress(f.Viewport(), Qt::LeftButton, {}, QPoint(100, 65));
    EXPECT_EQ(f.List.ItemIndex(), 3);
    QMouseEvent move(QEvent::MouseMove, QPoint(100, 95), f.Viewport()->mapToGlobal(QPoint(100, 95)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.Viewport(), &move);
    QTest::mouseRelease(f.Viewport(), Qt::LeftButton, {}, QPoint(100, 95));
    EXPECT_EQ(drags, 1);
    EXPECT_TRUE(f.Clicked.empty());

    // Without a drag, a row click.
    f.List.OnAllowDrag = nullptr;
    QTest::mouseClick(f.Viewport(), Qt::LeftButton, {}, QPoint(100, 85));
    EXPECT_EQ(f.Clicked, (std::vector<int>{4}));
    // A right press on the hot spot is a plain click.
    QTest::mouseClick(f.Viewport(), Qt::RightButton, {}, QPoint(10, 5));
    EXPECT_EQ(f.Clicked, (std::vector<int>{4, 0}));
    EXPECT_EQ(f.HotSpotClicks.size(), 1u);
    // Below the rows nothing happens.
    f.List.SetItemCount(2);
    QTest::mouseClick(f.Viewport(), Qt::LeftButton, {}, QPoint(100, 150));
    EXPECT_EQ(f.Clicked.size(), 2u);
}

TEST(VariableListBox, KeysSelectAndScrollEnterClicks) {
    TListFixture f(100);
    f.List.setFocus();
    f.List.SetItemIndex(5);
    QTest::keyClick(&f.List, Qt::Key_Return);
    EXPECT_EQ(f.Clicked, (std::vector<int>{5}));
    EXPECT_EQ(f.List.ItemIndex(), 5);

    QTest::keyClick(&f.List, Qt::Key_End);
    EXPECT_EQ(f.List.ItemIndex(), 99);
    EXPECT_TRUE(f.List.IsVisible(99, false));
    // The last row ends at the bottom; the row above the top one shows its lower part.
    EXPECT_EQ(f.List.ItemRect(99).bottom() + 1, f.Viewport()->height());
    EXPECT_EQ(f.List.verticalScrollBar()->value(), f.List.TopIndex());
    const QImage end = f.Paint();
    EXPECT_EQ(end.pixel(100, f.List.ItemRect(99).top() + 5), TListFixture::RowColour(99));
    EXPECT_EQ(end.pixel(100, 0), TListFixture::RowColour(f.List.TopIndex() - 1));
    QTest::keyClick(&f.List, Qt::Key_Down);
    EXPECT_EQ(f.List.ItemIndex(), 99);

    QTest::keyClick(&f.List, Qt::Key_Home);
    EXPECT_EQ(f.List.ItemIndex(), 0);
    EXPECT_EQ(f.List.TopIndex(), 0);
    QTest::keyClick(&f.List, Qt::Key_Up);
    EXPECT_EQ(f.List.ItemIndex(), 0);
    QTest::keyClick(&f.List, Qt::Key_PageDown);
    EXPECT_EQ(f.List.ItemIndex(), f.List.VisibleCount());

    // The owner's key handler comes first.
    f.List.OnKeyDown = [](QKeyEvent* e) { return e->key() == Qt::Key_Down; };
    const int before = f.List.ItemIndex();
    QTest::keyClick(&f.List, Qt::Key_Down);
    EXPECT_EQ(f.List.ItemIndex(), before);
}

TEST(VariableListBox, TheWheelAndTheScrollBarMoveByWholeRows) {
    TListFixture f(50);
    f.Wheel(-120);
    EXPECT_EQ(f.List.TopIndex(), 1);
    f.Wheel(-240);
    EXPECT_EQ(f.List.TopIndex(), 3);
    f.Wheel(60);  // half a notch waits for the other half
    EXPECT_EQ(f.List.TopIndex(), 3);
    f.Wheel(60);
    EXPECT_EQ(f.List.TopIndex(), 2);
    f.Wheel(1200);
    EXPECT_EQ(f.List.TopIndex(), 0);
    EXPECT_EQ(f.List.ItemIndex(), -1);  // scrolling never selects

    QScrollBar* bar = f.List.verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 49);
    EXPECT_EQ(bar->pageStep(), f.List.VisibleCount());
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(f.List.TopIndex(), f.List.VisibleCount());
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(f.List.TopIndex(), 49);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(f.List.TopIndex(), 48);
    f.List.SetTopIndex(10);
    EXPECT_EQ(bar->value(), 10);
    // A new count scrolls back to the top and the bar follows.
    f.List.SetItemCount(5);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->maximum(), 4);
    EXPECT_EQ(f.List.TopIndex(), 0);
}

TEST(VariableListBox, MovingFromRowThreeToFourReportsThreeLeftThenFour) {
    TListFixture f(10);
    f.MoveTo(QPoint(50, 65));
    f.MoveTo(QPoint(50, 85));
    EXPECT_EQ(f.CursorReports, (std::vector<std::string>{"3@50,5", "3@-1,-1", "4@50,5"}));
    EXPECT_EQ(f.Viewport()->cursor().shape(), Qt::ArrowCursor);
    f.MoveTo(QPoint(5, 85));
    EXPECT_EQ(f.Viewport()->cursor().shape(), Qt::PointingHandCursor);
    f.CursorReports.clear();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.Viewport(), &leave);
    f.MoveTo(QPoint(50, 25));
    EXPECT_EQ(f.CursorReports, (std::vector<std::string>{"-1@-1,-1", "1@50,5"}));
}

TEST(VariableListBox, FailingOwnersNeverBreakPainting) {
    TListFixture f(10);
    f.List.OnMeasureItem = [](const QFont&, int index, int) -> int {
        if (index == 1) throw std::runtime_error("no reader");
        return TListFixture::RowHeight;
    };
    f.List.OnDrawItem = [](QPainter& painter, int index, const QRect& cell, bool) {
        if (index == 2) throw std::runtime_error("bad markup");
        painter.fillRect(cell, TListFixture::RowColour(index));
    };
    f.List.ResetItemHeights();
    QImage image;
    EXPECT_NO_THROW(image = f.Paint());
    EXPECT_GT(f.List.GetItemHeight(1), 0);  // a default height
    const int row3 = f.List.ItemRect(3).top();
    EXPECT_EQ(image.pixel(100, row3 + 2), TListFixture::RowColour(3));
    EXPECT_EQ(image.pixel(100, f.List.ItemRect(2).top() + 2),
              f.List.palette().color(QPalette::Base).rgb());
}

}  // namespace
}  // namespace orinthe
