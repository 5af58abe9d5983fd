/*
 * Runs the same focus and popup checks on two navigator combos through a table of functions that
 * make the edit, drop its list and return its popup. A test loops over the table and builds a
 * fresh window for each row, with a button above the edit to take the focus first. The window has
 * to be shown, exposed and active before a test moves the focus or drops a popup.
 */
#include "shell/Controls/ComboPopups.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "shell/Controls/DrillDownDlgs.h"
#include "shell/Controls/ScriptureCombos.h"
#include "shell/Controls/VirtualCombos.h"
#include "shell/Controls/VirtualListBoxes.h"
#include "support/FakeListManagers.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

// Either navigator combo, with what the tests need of it.
struct Navigator {
    const char* name;
    std::function<TNavigatorEdit*(QWidget*)> make;
    std::function<void(TNavigatorEdit*)> drop;
    std::function<QWidget*(TNavigatorEdit*)> popup;
};

// The casts hold only because drop and popup are handed the edit that make of the same row
// returned.
const Navigator kNavigators[] = {
    {"scripture", [](QWidget* p) { return new TScriptureCombo(p); },
     [](TNavigatorEdit* e) { static_cast<TScriptureCombo*>(e)->DropDown(); },
     [](TNavigatorEdit* e) -> QWidget* { return static_cast<TScriptureCombo*>(e)->Picker(); }},
    {"virtual",
     [](QWidget* p) {
         auto* combo = new TVirtualCombo(p);
         combo->SetListManager(std::make_shared<test::TFakeListManager>(
             std::vector<std::string>{"Genesis", "Exodus", "Leviticus"}));
         return combo;
     },
     [](TNavigatorEdit* e) { static_cast<TVirtualCombo*>(e)->DropDown(); },
     [](TNavigatorEdit* e) -> QWidget* { return static_cast<TVirtualCombo*>(e)->List(); }},
};

struct NavigatorWindow {
    explicit NavigatorWindow(const Navigator& n) {
        auto* layout = new QVBoxLayout(&Window);
        // Created before the edit, so that Tab leads from here to the edit.
        Other = new QPushButton(QStringLiteral("Other"), &Window);
        Edit = n.make(&Window);
        layout->addWidget(Other);
        layout->addWidget(Edit);
        Window.resize(300, 80);
        Window.show();
        EXPECT_TRUE(orinthe::test::WaitExposed(&Window));
        Window.activateWindow();
        EXPECT_TRUE(orinthe::test::WaitActive(&Window));
    }
    QWidget Window;
    // Both children belong to Window, which deletes them.
    QPushButton* Other;
    TNavigatorEdit* Edit;
};

TEST(NavigatorCombos, FocusAndDoubleClickSelectTheWholeText) {
    for (const auto& n : kNavigators) {
        NavigatorWindow w(n);
        w.Edit->setText(QStringLiteral("Gen 1:1"));
        w.Edit->deselect();
        w.Other->setFocus();
        QTest::keyClick(w.Other, Qt::Key_Tab);
        ASSERT_TRUE(w.Edit->hasFocus()) << n.name;
        // Waited for, as the selection may come only after the focus has arrived.
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return w.Edit->selectedText() == w.Edit->text(); }))
            << n.name;
        // Cleared so that the double click has to select by itself; a plain line edit would take
        // just the word "Gen".
        w.Edit->deselect();
        QTest::mouseDClick(w.Edit, Qt::LeftButton, {}, QPoint(4, w.Edit->height() / 2));
        EXPECT_EQ(w.Edit->selectedText(), w.Edit->text()) << n.name;
    }
}

TEST(NavigatorCombos, PopupsOpenBelowTheEditAndStayOnTheScreen) {
    for (const auto& n : kNavigators) {
        NavigatorWindow w(n);
        const QRect avail = w.Window.screen()->availableGeometry();
        // The first corner leaves room below the edit. At the second a window 80 high starts 90
        // pixels above the bottom of the area, leaving about 10 for the popup.
        for (const QPoint corner :
             {avail.topLeft() + QPoint(20, 20),
              avail.bottomRight() - QPoint(w.Window.width(), w.Window.height() + 10)}) {
            w.Window.move(corner);
            ASSERT_TRUE(orinthe::test::WaitFor([&] { return w.Window.pos() == corner; })) << n.name;
            n.drop(w.Edit);
            QWidget* popup = n.popup(w.Edit);
            ASSERT_TRUE(popup->isVisible()) << n.name;
            const QRect g = popup->geometry();
            EXPECT_TRUE(avail.contains(g)) << n.name << " at " << corner.x() << "," << corner.y();
            const QPoint below = w.Edit->mapToGlobal(QPoint(0, w.Edit->height()));
            // The horizontal and vertical offsets are added up, so 2 across and 1 down still
            // passes.
            if (corner == avail.topLeft() + QPoint(20, 20))
                EXPECT_LE((g.topLeft() - below).manhattanLength(), 3) << n.name;
            else
                EXPECT_LT(g.top(), below.y()) << n.name;  // moved up to stay on the screen
            popup->hide();
        }
    }
}

}  // namespace
}  // namespace orinthe
