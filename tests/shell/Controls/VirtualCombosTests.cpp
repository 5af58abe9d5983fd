#include "shell/Controls/VirtualCombos.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "shell/Controls/VirtualListBoxes.h"
#include "support/FakeListManagers.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

std::vector<std::string> Numbered(int n) {
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) items.push_back("item " + std::to_string(100000 + i));
    return items;
}

// A shown window holding one virtual combo.
struct ComboWindow {
    ComboWindow() {
        Combo = new TVirtualCombo(&Window);
        Combo->resize(200, 22);
        Window.resize(300, 60);
        Window.show();
        EXPECT_TRUE(orinthe::test::WaitExposed(&Window));
    }
    QWidget Window;
    TVirtualCombo* Combo;
};

TEST(VirtualCombo, AHugeListOpensAskingOnlyForAPage) {
    ComboWindow w;
    TVirtualCombo* combo = w.Combo;
    auto manager = std::make_shared<test::TFakeListManager>(Numbered(100000));
    combo->SetListManager(manager);
    combo->Controller().SpaceSelects = false;  // the item texts hold spaces
    manager->ItemCalls = 0;
    QTest::mouseClick(combo->DropButton(), Qt::LeftButton);
    ASSERT_TRUE(combo->List()->isVisible());
    combo->List()->grab();  // paints every shown row
    EXPECT_GT(manager->ItemCalls, 0);
    EXPECT_LE(manager->ItemCalls, 20);
    // Keys typed while the list shows reach the edit and filter the list.
    QTest::keyClicks(combo->List(), QStringLiteral("item 1000"));
    EXPECT_EQ(combo->text(), QStringLiteral("item 1000"));
    EXPECT_EQ(manager->Filter(), "item 1000");
    QTest::keyClick(combo->List(), Qt::Key_X);  // no match: refused
    EXPECT_EQ(combo->text(), QStringLiteral("item 1000"));
    QSignalSpy navigated(combo, &TVirtualCombo::Navigated);
    QTest::keyClick(combo->List(), Qt::Key_Down);
    QTest::keyClick(combo->List(), Qt::Key_Return);
    EXPECT_EQ(combo->text(), QStringLiteral("item 100001"));
    EXPECT_EQ(combo->ChosenIndex(), 1);
    EXPECT_EQ(navigated.count(), 1);
    EXPECT_FALSE(combo->List()->isVisible());
}

// The centre of a shown row of the list.
QPoint RowCentre(const TVirtualListBox& list, int32_t row) {
    const int h = QFontMetrics(list.font()).height();
    return {list.width() / 3, 2 + (row - list.TopIndex()) * h + h / 2};
}

TEST(VirtualListBox, DraggingOutsideTheRowsStepsOneRowAtATime) {
    struct Case {
        int32_t top;      // first row shown
        int32_t pressed;  // row pressed
        int dy;           // +1: drag below the list, -1: above it
    };
    const Case cases[] = {{0, 5, +1}, {50, 53, -1}, {92, 96, +1}};
    for (const auto& c : cases) {
        ComboWindow w;
        TVirtualCombo* combo = w.Combo;
        combo->SetListManager(std::make_shared<test::TFakeListManager>(Numbered(100)));
        QTest::mouseClick(combo->DropButton(), Qt::LeftButton);
        TVirtualListBox& list = *combo->List();
        ASSERT_TRUE(list.isVisible());
        list.SetTopIndex(c.top);
        ASSERT_EQ(list.TopIndex(), c.top);
        QTest::mousePress(&list, Qt::LeftButton, {}, RowCentre(list, c.pressed));
        ASSERT_EQ(list.ItemIndex(), c.pressed);

        // Beside the list nothing moves; below or above it one row at once, then one per tick.
        const int outsideY = c.dy > 0 ? list.height() + 10 : -10;
        QTest::mouseMove(&list, QPoint(list.width() + 10, outsideY));
        EXPECT_EQ(list.ItemIndex(), c.pressed);
        EXPECT_FALSE(list.AutoScrolling());
        QTest::mouseMove(&list, QPoint(list.width() / 3, outsideY));
        const int32_t first = std::clamp(c.pressed + c.dy, 0, 99);
        EXPECT_EQ(list.ItemIndex(), first);
        EXPECT_TRUE(list.AutoScrolling());
        const int32_t far = std::clamp(c.pressed + 4 * c.dy, 0, 99);
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return (list.ItemIndex() - far) * c.dy >= 0; }));
        const int32_t reached = list.ItemIndex();
        EXPECT_GE(reached, list.TopIndex());  // scrolled along
        EXPECT_LT(reached, list.TopIndex() + TListViewport::PageRows);
        EXPECT_GE(reached, 0);
        EXPECT_LE(reached, 99);

        // Back on a row: that row, and the next tick stops the stepping.
        const int32_t back = list.TopIndex() + 2;
        QTest::mouseMove(&list, RowCentre(list, back));
        EXPECT_EQ(list.ItemIndex(), back);
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return !list.AutoScrolling(); }));
        EXPECT_EQ(list.ItemIndex(), back);

        // Out again and released there: the stepping stops, and no row is chosen.
        QTest::mouseMove(&list, QPoint(list.width() / 3, outsideY));
        EXPECT_TRUE(list.AutoScrolling());
        const int32_t released = list.ItemIndex();
        QTest::mouseRelease(&list, Qt::LeftButton, {}, QPoint(list.width() / 3, outsideY));
        EXPECT_FALSE(list.AutoScrolling());
        EXPECT_EQ(list.ItemIndex(), released);
        EXPECT_TRUE(list.isVisible());
        EXPECT_EQ(combo->ChosenIndex(), -1);
    }
}

TEST(VirtualListBox, EightRowsAndDownOnTheLastScrollsByOne) {
    TVirtualListBox list(nullptr);
    list.SetListManager(std::make_shared<test::TFakeListManager>(Numbered(100)));
    EXPECT_EQ(list.height(), 8 * QFontMetrics(list.font()).height() + 4);
    list.SetItemIndex(7);
    EXPECT_EQ(list.TopIndex(), 0);
    list.SetItemIndex(8);
    EXPECT_EQ(list.TopIndex(), 1);
}

}  // namespace
}  // namespace orinthe
