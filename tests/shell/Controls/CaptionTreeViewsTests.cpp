/*
 * Sends mouse events to the tree's viewport and checks which of them count as a click on an entry.
 * The fixture owns the model and the shown view and collects the texts passed to OnEntryClick, so
 * a test reads the outcome from that list and from the folder's expanded state. The steps build on
 * one another: the folder opened by the first click has to stay open through the rest.
 */
#include "shell/Controls/CaptionTreeViews.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTest>
#include "support/Waits.h"

namespace orinthe {
namespace {

// A shown tree of a folder "New Testament" holding "John", and a leaf "Preface".
struct TreeWindow {
    TreeWindow() {
        auto* folder = new QStandardItem("New Testament");
        folder->appendRow(new QStandardItem("John"));
        Model.appendRow(folder);
        Model.appendRow(new QStandardItem("Preface"));
        Tree.setModel(&Model);
        Tree.resize(300, 200);
        Tree.OnEntryClick = [this](const QModelIndex& index) {
            Reported.push_back(index.data().toString());
        };
        Tree.show();
        EXPECT_TRUE(orinthe::test::WaitExposed(&Tree));
    }
    QPoint Caption(const QModelIndex& index) const { return Tree.LabelRect(index).center(); }
    QPoint RightOf(const QModelIndex& index) const {
        return {Tree.LabelRect(index).right() + 20, Tree.visualRect(index).center().y()};
    }
    // Declared before the view, so it is destroyed after it.
    QStandardItemModel Model;
    TCaptionTreeView Tree;
    QStringList Reported;
};

TEST(CaptionTreeView, AFolderCaptionTogglesAndReportsAndOtherClicksDoNothing) {
    TreeWindow w;
    const QModelIndex folder = w.Model.index(0, 0);
    const QModelIndex leaf = w.Model.index(1, 0);
    QWidget* port = w.Tree.viewport();

    QTest::mouseClick(port, Qt::LeftButton, {}, w.Caption(folder));
    EXPECT_TRUE(w.Tree.isExpanded(folder));
    EXPECT_EQ(w.Reported, QStringList{"New Testament"});

    w.Reported.clear();
    QTest::mouseClick(port, Qt::LeftButton, {}, w.RightOf(leaf));
    QTest::mouseClick(port, Qt::RightButton, {}, w.Caption(leaf));
    // Press and release fall on different captions, so neither entry is reported.
    QTest::mousePress(port, Qt::LeftButton, {}, w.Caption(folder));
    QTest::mouseRelease(port, Qt::LeftButton, {}, w.Caption(leaf));
    EXPECT_TRUE(w.Reported.isEmpty());
    EXPECT_TRUE(w.Tree.isExpanded(folder));

    // The library pane decides itself what a folder does.
    w.Tree.SetTogglesFolders(false);
    // The folder is open by now, so a toggle here would close it.
    QTest::mouseClick(port, Qt::LeftButton, {}, w.Caption(folder));
    EXPECT_TRUE(w.Tree.isExpanded(folder));
    EXPECT_EQ(w.Reported, QStringList{"New Testament"});
}

}  // namespace
}  // namespace orinthe
