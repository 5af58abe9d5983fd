/*
 * Drives a combo over a list manager that counts how often it is asked for an item, to show that
 * opening a list of 100000 entries fetches about a page of them. The same test then types into the
 * open list, which filters it through the edit, and picks an entry by key. A second test checks
 * the height and scrolling of the list box alone.
 */
#include "shell/Controls/VirtualCombos.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "shell/Controls/VirtualListBoxes.h"
#include "support/FakeListManagers.h"

namespace orinthe {
namespace {

// Six-digit numbers keep the texts equally long, so "item 1000" begins just the hundred entries
// from "item 100000" to "item 100099".
std::vector<std::string> Numbered(int n) {
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) items.push_back("item " + std::to_string(100000 + i));
    return items;
}

TEST(VirtualCombo, AHugeListOpensAskingOnlyForAPage) {
    QWidget window;
    auto* combo = new TVirtualCombo(&window);
    combo->resize(200, 22);
    window.resize(300, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto manager = std::make_shared<test::TFakeListManager>(Numbered(100000));
    combo->SetListManager(manager);
    combo->Controller().SpaceSelects = false;  // the item texts hold spaces
    // Cleared after the set-up, so only the opening and painting are counted.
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
    // Down moves from the first match, "item 100000", to the second, and Return takes it.
    EXPECT_EQ(combo->text(), QStringLiteral("item 100001"));
    EXPECT_EQ(combo->ChosenIndex(), 1);
    EXPECT_EQ(navigated.count(), 1);
    EXPECT_FALSE(combo->List()->isVisible());
}

TEST(VirtualListBox, EightRowsAndDownOnTheLastScrollsByOne) {
    TVirtualListBox list(nullptr);
    list.SetListManager(std::make_shared<test::TFakeListManager>(Numbered(100)));
    EXPECT_EQ(list.height(), 8 * QFontMetrics(list.font()).height() + 4);
    list.SetItemIndex(7);
    EXPECT_EQ(list.TopIndex(), 0);
    // Index 7 is the eighth row and still fits; index 8 moves the top from 0 to 1.
    list.SetItemIndex(8);
    EXPECT_EQ(list.TopIndex(), 1);
}

}  // namespace
}  // namespace orinthe
