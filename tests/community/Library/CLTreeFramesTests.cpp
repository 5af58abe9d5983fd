#include "community/Library/CLTreeFrames.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QTest>
#include <QTreeView>

#include "community/Library/Core/CLCategories.h"
#include "foundation/Settings/IniFiles.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

// Reads the style a row is drawn with, as the tree's own delegate gives it.
class TStyleProbe : public TCaptionTreeDelegate {
  public:
    using TCaptionTreeDelegate::TCaptionTreeDelegate;
    QFont FontOf(const QModelIndex& index) const {
        QStyleOptionViewItem option;
        initStyleOption(&option, index);
        return option.font;
    }
};

QImage ImageOf(const QVariant& decoration) {
    return decoration.value<QIcon>().pixmap(16, 16).toImage();
}

QImage StandardImage(QStyle::StandardPixmap which) {
    return QApplication::style()->standardIcon(which).pixmap(16, 16).toImage();
}

// Two sets: "Fennick" with the category "A" holding "A\B" and the leaf "C"; "Second" with the
// leaf "D".
class CLTreeFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ParseCommunityLibraryInfo(
            TIniFile("[Brands]\r\n100=7\r\n101=9\r\n[Sets]\r\n7=Fennick\r\n9=Second\r\n"
                     "[SetContents]\r\n7=1\r\n7=3\r\n7=4\r\n9=5\r\n"
                     "[Categories]\r\n1=A\r\n3=A\\B\r\n4=C\r\n5=D\r\n"),
            Tree, {{100, 101}, [](TBookID) { return false; }});
        Frame.resize(320, 362);
        Frame.show();
        Frame.SetTree(&Tree);
        View = dynamic_cast<TCaptionTreeView*>(Frame.Tree());
        ASSERT_NE(View, nullptr);
        ASSERT_TRUE(orinthe::test::WaitExposed(&Frame));
    }
    QModelIndex Row(std::initializer_list<int> path) {
        QModelIndex index;
        for (int row : path) index = Frame.Model()->index(row, 0, index);
        return index;
    }
    // The cursor after the mouse moved onto the row's caption.
    Qt::CursorShape MoveOnto(const QModelIndex& index) {
        const QPoint at = View->visualRect(index).topLeft() + QPoint(30, 4);
        QMouseEvent move(QEvent::MouseMove, at, View->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(View->viewport(), &move);
        return View->viewport()->cursor().shape();
    }

    TCommunityLibraryTree Tree;
    TCLTreeFrame Frame;
    TCaptionTreeView* View = nullptr;
};

// Leaf categories are the tree's links: under the mouse the hand cursor and the underline; a
// set and a category with sub-categories get neither.
TEST_F(CLTreeFrameTest, OnlyALeafCategoryIsHot) {
    View->expandAll();
    const TStyleProbe probe(View);
    const struct {
        const char* Name;
        QModelIndex Index;
        bool Hot;
    } cases[] = {
        {"set", Row({0}), false},
        {"category with children", Row({0, 0}), false},
        {"leaf below a category", Row({0, 0, 0}), true},
        {"leaf of a set", Row({0, 1}), true},
        {"leaf of the second set", Row({1, 0}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(c.Index.isValid());
        EXPECT_EQ(MoveOnto(c.Index), c.Hot ? Qt::PointingHandCursor : Qt::ArrowCursor);
        EXPECT_EQ(View->HotIndex(), c.Index);
        EXPECT_EQ(probe.FontOf(c.Index).underline(), c.Hot);
    }
    // The underline leaves with the mouse.
    const QModelIndex leaf = Row({0, 1});
    MoveOnto(leaf);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(View, &leave);
    EXPECT_FALSE(probe.FontOf(leaf).underline());
    EXPECT_EQ(View->viewport()->cursor().shape(), Qt::ArrowCursor);
}

// A set or a category with sub-categories shows the open folder while it is expanded, the closed
// one while it is not; a leaf shows the leaf image either way.
TEST_F(CLTreeFrameTest, AnExpandedNodeShowsTheOpenImage) {
    const QImage open = StandardImage(QStyle::SP_DirOpenIcon);
    const QImage closed = StandardImage(QStyle::SP_DirClosedIcon);
    const QImage leaf = StandardImage(QStyle::SP_FileIcon);
    ASSERT_NE(open, closed);
    const auto image = [](const QModelIndex& index) {
        return ImageOf(index.data(Qt::DecorationRole));
    };
    const QModelIndex set = Row({0});
    const QModelIndex category = Row({0, 0});
    EXPECT_EQ(image(set), closed);
    View->expand(set);
    EXPECT_EQ(image(set), open);
    EXPECT_EQ(image(category), closed);
    View->expand(category);
    EXPECT_EQ(image(category), open);
    EXPECT_EQ(image(Row({0, 0, 0})), leaf);
    EXPECT_EQ(image(Row({0, 1})), leaf);
    View->collapse(category);
    EXPECT_EQ(image(category), closed);
    EXPECT_EQ(image(set), open);
}

}  // namespace
}  // namespace orinthe
