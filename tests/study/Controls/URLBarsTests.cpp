// The URL bar under the offscreen platform: no buttons when the row fits, a held scroll button
// runs the row to its end, clicks fire only for a link pressed and released on itself, the hand
// cursor over links, a new layout on resize, and many items added at once laid out alike.
#include "study/Controls/URLBars.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace orinthe {
namespace {

struct TBarFixture {
    TURLBar Bar;
    std::vector<std::string> Clicked;

    explicit TBarFixture(int width) {
        Bar.OnClick = [this](const std::string& url) { Clicked.push_back(url); };
        Bar.resize(width, Bar.sizeHint().height());
        Bar.show();
        Bar.AddItem("Genesis", "");
        Bar.AddItem("Exodus", "book:ex");
        Bar.AddItem("Leviticus", "book:lev");
    }
    // The centre of an item, in widget coordinates (the client starts after the border).
    QPoint ItemPoint(int index) const {
        const TURLSpan span = Bar.Layout().ItemRect(index);
        return {1 + (span.Left + span.Right) / 2, Bar.height() / 2};
    }
    QPoint RightButton() const { return {Bar.width() - 4, Bar.height() / 2}; }
    QTimer* Timer() { return Bar.findChild<QTimer*>(); }
};

TEST(URLBar, ARowThatFitsShowsNoButtonsAndClicksOnlyLinks) {
    TBarFixture f(600);
    EXPECT_GE(f.Bar.height(), f.Bar.fontMetrics().height());
    EXPECT_EQ(f.Bar.ItemCount(), 3);
    EXPECT_FALSE(f.Bar.Layout().Scrollable());
    QTest::mouseClick(&f.Bar, Qt::LeftButton, {}, f.ItemPoint(1));
    QTest::mouseClick(&f.Bar, Qt::LeftButton, {}, f.ItemPoint(0));  // plain text
    EXPECT_EQ(f.Clicked, (std::vector<std::string>{"book:ex"}));
    // Pressed on one link and released on another: nothing.
    QTest::mousePress(&f.Bar, Qt::LeftButton, {}, f.ItemPoint(1));
    QTest::mouseRelease(&f.Bar, Qt::LeftButton, {}, f.ItemPoint(2));
    EXPECT_EQ(f.Clicked.size(), 1u);
    QTest::mouseClick(&f.Bar, Qt::LeftButton, {}, f.ItemPoint(2));
    EXPECT_EQ(f.Clicked.back(), "book:lev");
}

TEST(URLBar, TheHandShowsOverLinksOnly) {
    TBarFixture f(600);
    auto moveTo = [&f](QPoint p) {
        QMouseEvent move(QEvent::MouseMove, p, f.Bar.mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&f.Bar, &move);
        return f.Bar.cursor().shape();
    };
    EXPECT_EQ(moveTo(f.ItemPoint(1)), Qt::PointingHandCursor);
    EXPECT_EQ(moveTo(f.ItemPoint(0)), Qt::ArrowCursor);
    EXPECT_EQ(moveTo(QPoint(598, f.Bar.height() / 2)), Qt::ArrowCursor);
}

TEST(URLBar, HoldingTheRightButtonRunsTheRowToItsEnd) {
    TBarFixture f(600);
    for (int i = 0; i < 20; ++i)
        f.Bar.AddItem("Book " + std::to_string(i), "b" + std::to_string(i));
    ASSERT_TRUE(f.Bar.Layout().Scrollable());
    f.Bar.SetScrollSize(10);
    f.Bar.SetScrollDelay(1);
    ASSERT_NE(f.Timer(), nullptr);
    QTest::mousePress(&f.Bar, Qt::LeftButton, {}, f.RightButton());
    EXPECT_TRUE(f.Timer()->isActive());
    EXPECT_TRUE(f.Bar.Layout().ButtonPushed(TURLButton::ubRight));
    const int end = f.Bar.Layout().MaxScrollPos();
    // Waits on the bar's own timer; what is checked is where the row ends, not how fast.
    for (int i = 0; i < 2000 && f.Bar.Layout().ScrollPos() < end; ++i) QTest::qWait(1);
    EXPECT_EQ(f.Bar.Layout().ScrollPos(), end);
    EXPECT_FALSE(f.Bar.Layout().ButtonEnabled(TURLButton::ubRight));
    EXPECT_TRUE(f.Bar.Layout().ButtonEnabled(TURLButton::ubLeft));
    QTest::mouseRelease(&f.Bar, Qt::LeftButton, {}, f.RightButton());
    EXPECT_FALSE(f.Timer()->isActive());
    EXPECT_FALSE(f.Bar.Layout().ButtonPushed(TURLButton::ubRight));
    EXPECT_TRUE(f.Clicked.empty());
    f.Bar.grab();  // the buttons draw in both states
}

TEST(URLBar, ResizingLaysTheRowOutAgain) {
    TBarFixture f(600);
    f.Bar.resize(60, f.Bar.height());
    EXPECT_TRUE(f.Bar.Layout().Scrollable());
    EXPECT_TRUE(f.Bar.Layout().ButtonEnabled(TURLButton::ubRight));
    f.Bar.resize(600, f.Bar.height());
    EXPECT_FALSE(f.Bar.Layout().Scrollable());
    f.Bar.SetItemSpacing(20);
    EXPECT_EQ(f.Bar.Layout().ItemRect(1).Left, f.Bar.Layout().ItemRect(0).Right + 20);
    f.Bar.Clear();
    EXPECT_EQ(f.Bar.ItemCount(), 0);
    QTest::mouseClick(&f.Bar, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_TRUE(f.Clicked.empty());
}

TEST(URLBar, ItemsAddedAtOnceLayOutAsItemsAddedOneByOne) {
    TBarFixture one(120);
    TURLBar many;
    many.resize(120, one.Bar.height());
    many.show();
    many.AddItems({{"Genesis", ""}, {"Exodus", "book:ex"}, {"Leviticus", "book:lev"}});
    ASSERT_EQ(many.ItemCount(), 3);
    EXPECT_EQ(many.Layout().TotalWidth(), one.Bar.Layout().TotalWidth());
    EXPECT_EQ(many.Layout().Scrollable(), one.Bar.Layout().Scrollable());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(many.Layout().ItemRect(i), one.Bar.Layout().ItemRect(i));
        EXPECT_EQ(many.Layout().Items()[static_cast<size_t>(i)].URL,
                  one.Bar.Layout().Items()[static_cast<size_t>(i)].URL);
    }
}

}  // namespace
}  // namespace orinthe
