// The verse pop-ups over a cross-reference tree and the nodes' hints.
#include "reading/XRefs/XRefPopups.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>

#include "engine/Books/FileOpeners.h"
#include "engine/LibraryFixtures.h"
#include "foundation/Containers/Registrations.h"
#include "reading/Links/SmartLinks.h"
#include "reading/ReadingTestSupport.h"
#include "shell/Controls/CaptionTreeViews.h"
#include "support/Waits.h"

namespace orinthe::test {
namespace {

// Both rows get the same pair of events, a mouse move and then a tooltip request. Any difference
// in outcome therefore comes from whether the row counts as a reference.
TEST(XRefPopups, AReferenceShowsItsVersesWithoutAHintOverThem) {
    if (!FileManager()) CreateFileManager();
    TLibraryFixture library;
    CreateLibraryManager(std::make_shared<TFixedPathSupplier>(library.Folders()));
    AddJohnBible(library.Lib);
    TRegistered<TSmartLinkManager> smartLinks;
    TSmartLinkManager& manager = smartLinks.Emplace();
    manager.SetDefaultBible(TBookID{5, 1});
    {
        QStandardItemModel model;
        for (const char* caption : {"Heading", "John 3:16"}) {
            auto* item = new QStandardItem(caption);
            // Each row carries its own hint text, so the missing hint over the reference is due to
            // the popups and not to an empty tooltip role.
            item->setToolTip(caption);
            model.appendRow(item);
        }
        TCaptionTreeView tree;
        tree.setModel(&model);
        tree.resize(300, 200);
        tree.show();
        ASSERT_TRUE(orinthe::test::WaitExposed(&tree));
        // The first callback accepts only row 1, "John 3:16", and the second gives the reference
        // text to look up. Row 0 is thus refused and keeps its ordinary hint.
        TXRefPopups popups(
            &tree, [](const QModelIndex& index) { return index.row() == 1; },
            [](const QModelIndex& index) {
                return index.data().toString().toStdString();
            });
        QWidget* viewport = tree.viewport();
        // visualRect is in viewport coordinates, so the events go to the viewport. sendEvent
        // returns after delivery, which lets the pop-up be checked at once, while the hint's
        // appearing and hiding are waited for.
        const auto hover = [&](int row) {
            const QPoint at = tree.visualRect(model.index(row, 0)).center();
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QHelpEvent hint(QEvent::ToolTip, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &hint);
        };
        // A heading has its hint; a reference its verses, and no hint covers them.
        hover(0);
        EXPECT_FALSE(popups.PopupShown());
        EXPECT_TRUE(WaitFor([] { return QToolTip::isVisible(); }));
        hover(1);
        EXPECT_TRUE(popups.PopupShown());
        EXPECT_TRUE(WaitFor([] { return !QToolTip::isVisible(); }));
        // Another request with no move before it, as when the mouse rests on the row. It must not
        // bring the hint back over the shown verses.
        QHelpEvent again(QEvent::ToolTip, tree.visualRect(model.index(1, 0)).center(),
                         QCursor::pos());
        QApplication::sendEvent(viewport, &again);
        EXPECT_FALSE(QToolTip::isVisible());
        hover(0);
        EXPECT_FALSE(popups.PopupShown());
        // The hint belongs to the whole application, so the one the heading brought up would
        // otherwise stay on into later tests.
        QToolTip::hideText();
    }
    smartLinks.Reset();
    FreeLibraryManager();
}

}  // namespace
}  // namespace orinthe::test
