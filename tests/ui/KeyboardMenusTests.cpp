#include "ui/KeyboardMenus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>
#include <optional>
#include <string>
#include "support/Waits.h"

namespace orinthe {
namespace {

// Qt's window gives the Menu key to the focus widget as a keyboard menu event at its corner.
void PressMenuKey(QWidget& focus) {
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), focus.mapToGlobal(QPoint()));
    QApplication::sendEvent(&focus, &event);
}

void PressShiftF10(QWidget& focus) {
    QTest::keyClick(focus.window()->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
}

// The trees' menus opened at the widget's corner or not at all: the item under the menu's
// place was not the current one (the library tree's book properties were out of reach).
TEST(KeyboardMenus, ShiftF10AndTheMenuKeyOpenATreesAndAListsMenuAtTheCurrentItem) {
    InstallKeyboardMenus(true);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tree = new QTreeView(&window);
    QStandardItemModel model;
    for (int i = 0; i < 40; ++i) {
        auto* group = new QStandardItem(QString("Group %1").arg(i));
        group->appendRow(new QStandardItem(QString("Book %1").arg(i)));
        model.appendRow(group);
    }
    tree->setModel(&model);
    auto* list = new QListWidget(&window);
    for (int i = 0; i < 40; ++i) list->addItem(QString("Item %1").arg(i));
    auto* edit = new QLineEdit("text", &window);
    for (QWidget* w : {static_cast<QWidget*>(tree), static_cast<QWidget*>(list),
                       static_cast<QWidget*>(edit)})
        layout->addWidget(w);
    window.resize(300, 500);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(orinthe::test::WaitActive(&window));

    std::optional<QString> opened;
    const auto watch = [&](QAbstractItemView* view) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(view, &QWidget::customContextMenuRequested, view, [&, view](QPoint at) {
            opened = view->indexAt(at).data().toString();
        });
    };
    watch(tree);
    watch(list);
    tree->expand(model.index(30, 0));
    tree->setCurrentIndex(model.index(0, 0, model.index(30, 0)));
    list->setCurrentRow(33);
    struct TCase {
        const char* Name;
        QAbstractItemView* View;
        void (*Press)(QWidget&);
        const char* Item;
    };
    const TCase cases[] = {
        {"tree, Shift+F10", tree, PressShiftF10, "Book 30"},
        {"tree, Menu key", tree, PressMenuKey, "Book 30"},
        {"list, Shift+F10", list, PressShiftF10, "Item 33"},
        {"list, Menu key", list, PressMenuKey, "Item 33"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        opened.reset();
        c.View->setFocus();
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return QApplication::focusWidget() == c.View; }));
        c.Press(*c.View);
        EXPECT_EQ(opened.value_or("(no menu)").toStdString(), c.Item);
    }
    // Any other widget gets a keyboard menu event at its caret.
    edit->setFocus();
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return QApplication::focusWidget() == edit; }));
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    std::optional<QPoint> at;
    QObject::connect(edit, &QWidget::customContextMenuRequested, edit, [&](QPoint p) { at = p; });
    PressShiftF10(*edit);
    ASSERT_TRUE(at.has_value());
    EXPECT_TRUE(edit->rect().contains(*at));
    // A widget with a handler of its own opens its menu itself.
    int handled = 0;
    SetKeyboardMenuHandler(*edit, [&handled] { ++handled; });
    at.reset();
    PressShiftF10(*edit);
    PressMenuKey(*edit);
    EXPECT_EQ(handled, 2);
    EXPECT_FALSE(at.has_value());
    InstallKeyboardMenus(false);
}

}  // namespace
}  // namespace orinthe
