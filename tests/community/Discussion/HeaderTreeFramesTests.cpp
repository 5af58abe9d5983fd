/*
 * Shows small trees of message headers in the real tree frame and checks order, dates, bold rows,
 * selection, saved state, column width and the properties dialog. The fixture fills a root with
 * twelve conversations and hands it to the frame, which follows later changes to that root through
 * handlers on its nodes. For this reason a root has to outlive its use by a frame or be taken away
 * with SetHeaders and null. Much of the frame's work is done by timers and posted events, so
 * several tests let the event loop run before they look.
 */
#include "community/Discussion/HeaderTreeFrames.h"
#include "community/Discussion/Core/HeaderTreeRules.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "support/UserDateLocales.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

// A parent of 0 makes the header the start of its conversation. The subject spells out both
// numbers, so conversation 12, message 1 reads "c12m1" and a test can tell rows apart by text
// alone.
std::unique_ptr<THeaderNode> Header(int32_t conversation, int32_t message, int32_t parent,
                                    double date) {
    auto h = std::make_unique<THeaderNode>();
    h->ConversationID = conversation;
    h->MessageID = message;
    h->ParentID = parent;
    h->Date = date;
    h->Subject = "c" + std::to_string(conversation) + "m" + std::to_string(message);
    h->From = "Ann";
    return h;
}

class HeaderTreeFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each conversation is a day newer than the one before, which puts 12 on top. Reply 4 is
        // added ahead of reply 2, so that a tree showing plain insertion order would be caught.
        for (int32_t c = 1; c <= 12; ++c) {
            Root.AddHeader(Header(c, 1, 0, 40000 + c));
            Root.AddHeader(Header(c, 4, 1, 40000 + c));
            Root.AddHeader(Header(c, 2, 1, 40000 + c));
        }
        Frame.resize(700, 300);
        Frame.show();
        Frame.SetHeaders(5, &Root);
        // Keeps each reported header in order, so a test can check both which one was reported and
        // how often.
        Frame.OnSelect = [this](THeaderTreeFrame&, THeaderNode& header) {
            Selected.push_back(&header);
        };
    }
    QString Text(int row, int column = 0, const QModelIndex& parent = {}) {
        return Frame.Model()->index(row, column, parent).data().toString();
    }
    bool Bold(const QModelIndex& index) { return HeaderRowIsBold(*Frame.Tree(), index); }

    // Declared before Frame and so destroyed after it, because the frame works on these nodes.
    THeaderNode Root;
    THeaderTreeFrame Frame;
    std::vector<THeaderNode*> Selected;
};

// Days since 30 December 1899, as headers keep their local date-time.
double StoredDate(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    using namespace std::chrono;
    // Both dates are counted as calendar days without a zone, so a clock change between them
    // cannot shift the result.
    const auto days = sys_days(std::chrono::year(year) / std::chrono::month(month) /
                               std::chrono::day(day)) -
                      sys_days(std::chrono::year(1899) / December / std::chrono::day(30));
    // The time is the part of the day gone by: 9:30 is 34200 of 86400 seconds, so 1 December 2026
    // at 9:30 gives about 46357.3958.
    return double(days.count()) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

TEST(HeaderTreeDateTest, TheDateColumnShowsTheWallClockWithoutAZone) {
    struct {
        const char* Zone;
        const char* Locale;
        double Date;
        const char* Expected;
    } const cases[] = {
        {"Europe/Berlin", "en_GB", StoredDate(2026, 12, 1, 9, 30, 0), "01/12/2026 09:30:00"},
        {"Europe/Berlin", "en_GB", StoredDate(2026, 7, 1, 14, 5, 9), "01/07/2026 14:05:09"},
        {"Europe/Berlin", "de_DE", StoredDate(2026, 12, 1, 9, 30, 0), "01.12.2026 09:30:00"},
        {"America/New_York", "de_DE", StoredDate(2026, 7, 1, 14, 5, 9), "01.07.2026 14:05:09"},
        {"America/New_York", "en_GB", StoredDate(2026, 12, 1, 9, 30, 0), "01/12/2026 09:30:00"},
    };
    const char* savedZone = std::getenv("TZ");
    // Copied, because the text getenv points to may not survive the change of TZ. Afterwards
    // savedZone only tells whether the variable was set.
    const std::string zoneBefore = savedZone ? savedZone : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Zone) + " " + c.Locale);
        qputenv("TZ", c.Zone);
        // Makes the C library take up the new TZ; changing the variable alone may leave the former
        // zone in force.
        tzset();
        const test::TScopedDateLocale locale(c.Locale);
        THeaderNode root;
        root.AddHeader(Header(1, 1, 0, c.Date));
        // Made only after zone and locale are set, and after root, so that it is destroyed before
        // the nodes it shows.
        THeaderTreeFrame frame;
        frame.SetHeaders(5, &root);
        EXPECT_EQ(frame.Model()->index(0, DateColumn).data().toString().toStdString(),
                  c.Expected);
    }
    // A variable that was not set is removed again, since an empty TZ would be a setting of its
    // own.
    if (savedZone)
        qputenv("TZ", zoneBefore.c_str());
    else
        qunsetenv("TZ");
    tzset();
}

TEST_F(HeaderTreeFrameTest, OrderAndLiveChanges) {
    ASSERT_EQ(Frame.Model()->rowCount(), 12);
    EXPECT_EQ(Text(0), "c12m1");  // the newest conversation first
    const QModelIndex last = Frame.Model()->index(11, 0);
    EXPECT_EQ(last.data().toString(), "c1m1");
    EXPECT_EQ(Text(0, 0, last), "c1m2");  // replies in writing order
    EXPECT_EQ(Text(1, 0, last), "c1m4");
    // A new reply to the oldest conversation lifts it to the top, its rows kept.
    Root.AddHeader(Header(1, 9, 2, 40100));
    EXPECT_EQ(Text(0), "c1m1");
    const QModelIndex top = Frame.Model()->index(0, 0);
    EXPECT_EQ(Frame.Model()->rowCount(Frame.Model()->index(0, 0, top)), 1);
    // A new conversation appears as a row.
    Root.AddHeader(Header(20, 1, 0, 40200));
    EXPECT_EQ(Frame.Model()->rowCount(), 13);
    EXPECT_EQ(Text(0), "c20m1");
    // Reversing the Date column keeps replies in writing order.
    Frame.Model()->SetDescending(false);
    // Conversation 2, dated 40002, now leads: conversation 1 counts by its latest reply at 40100
    // and is no longer the oldest.
    EXPECT_EQ(Text(0), "c2m1");
    const QModelIndex c1 = Frame.Model()->IndexOf(Root.FindConversation(1));
    EXPECT_EQ(Text(0, 0, c1), "c1m2");
    // Letting go of the tree lets go of its handlers.
    Frame.SetHeaders(0, nullptr);
    EXPECT_FALSE(Root.GetChild(0)->OnReadChanged);
    // The model must not hear of this header any more, hence no rows below.
    Root.AddHeader(Header(21, 1, 0, 40300));
    EXPECT_EQ(Frame.Model()->rowCount(), 0);
}

TEST_F(HeaderTreeFrameTest, ReorderingControlsOfAServerDrawPlain) {
    auto h = Header(30, 1, 0, 40500);
    // The literals are split after the escapes because a hex escape takes in all hex digits that
    // follow: "\xAE" directly before "def" would be read as one long number.
    h->Subject =
        "abc\xE2\x80\xAE"
        "def\xE2\x81\xA6g";  // U+202E, U+2066
    h->From =
        "\xE2\x80\xAB"
        "Eve";
    Root.AddHeader(std::move(h));
    // The date 40500 is the newest, which puts the header in row 0.
    EXPECT_EQ(Text(0), "abcdefg");
    EXPECT_EQ(Text(0, 1), "Eve");
}

TEST_F(HeaderTreeFrameTest, BoldFollowsReadFlagsAndExpansion) {
    THeaderNode* start = Root.FindConversation(12);
    const QModelIndex index = Frame.Model()->IndexOf(start);
    EXPECT_TRUE(Bold(index));
    start->SetRead(true);
    EXPECT_TRUE(Bold(index));  // collapsed, replies unread
    // Once expanded, the row answers for its own flag alone, as the replies now show theirs.
    Frame.Tree()->expand(index);
    EXPECT_FALSE(Bold(index));
    const QModelIndex reply = Frame.Model()->index(0, 0, index);
    EXPECT_TRUE(Bold(reply));
    Frame.Tree()->collapse(index);
    start->GetChild(0)->SetRead(true);
    start->GetChild(1)->SetRead(true);
    // Collapsed again, the row stands for its replies too, and now none of them is unread.
    EXPECT_FALSE(Bold(index));
}

TEST_F(HeaderTreeFrameTest, HeldDownKeyReportsOnlyWhereItStops) {
    Frame.Tree()->setFocus();
    Frame.Tree()->setCurrentIndex(Frame.Model()->index(0, 0));
    // The presses come 20 ms apart, each before the selection timer has run out, so none of the
    // rows passed on the way is reported.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(Frame.Tree(), Qt::Key_Down);
        QTest::qWait(20);
    }
    EXPECT_TRUE(Selected.empty());
    EXPECT_TRUE(Frame.SelectionTimer()->isActive());
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return !Selected.empty(); }));
    ASSERT_EQ(Selected.size(), 1u);
    EXPECT_EQ(Selected[0], Frame.FocusedHeader());
    // The rows are collapsed, so ten steps down from conversation 12 end at row 10, which is
    // conversation 2.
    EXPECT_EQ(Frame.Model()->index(10, 0).data().toString(), "c2m1");
    EXPECT_EQ(Selected[0]->ConversationID, 2);
    // Waits on to make sure that no second report follows.
    QTest::qWait(300);
    EXPECT_EQ(Selected.size(), 1u);
}

TEST_F(HeaderTreeFrameTest, TreeStateSurvivesAReload) {
    const QModelIndex c7 = Frame.Model()->IndexOf(Root.FindConversation(7));
    Frame.Tree()->expand(c7);
    // Replies stand in writing order, 2 and then 4, so row 1 is message 4.
    Frame.Tree()->setCurrentIndex(Frame.Model()->index(1, 0, c7));
    Frame.SaveTreeState();
    // Saving and restoring go in pairs: a second save before a restore throws, and so does a
    // second restore.
    EXPECT_THROW(Frame.SaveTreeState(), std::logic_error);
    // Taking the headers away and giving them back rebuilds the rows, so the earlier index is no
    // longer of use and is looked up again below.
    Frame.SetHeaders(5, nullptr);
    Frame.SetHeaders(5, &Root);
    Frame.RestoreTreeState();
    EXPECT_THROW(Frame.RestoreTreeState(), std::logic_error);
    const QModelIndex again = Frame.Model()->IndexOf(Root.FindConversation(7));
    EXPECT_TRUE(Frame.Tree()->isExpanded(again));
    EXPECT_FALSE(Frame.Tree()->isExpanded(Frame.Model()->IndexOf(Root.FindConversation(8))));
    ASSERT_TRUE(Frame.FocusedHeader());
    EXPECT_EQ(Frame.FocusedHeader()->MessageID, 4);
    EXPECT_EQ(Frame.FocusedHeader()->ConversationID, 7);
}

TEST_F(HeaderTreeFrameTest, ExpandingScrollsToTheFirstUnread) {
    THeaderNode root;
    root.AddHeader(Header(1, 1, 0, 40000));
    // Message 50 becomes the 49th of 59 replies, far below what a frame 300 pixels high can show,
    // so it is visible only if the tree has scrolled.
    for (int32_t m = 2; m <= 60; ++m) root.AddHeader(Header(1, m, 1, 40000));
    for (int32_t c = 2; c <= 5; ++c) root.AddHeader(Header(c, 1, 0, 39000));
    root.MarkAllRead();
    root.FindInConversation(1, 50)->SetRead(false);
    Frame.SetHeaders(5, &root);
    const QModelIndex conversation = Frame.Model()->IndexOf(root.FindConversation(1));
    Frame.Tree()->expand(conversation);
    // The scrolling is checked after a turn of the event loop, when the expanded rows have been
    // laid out.
    QTest::qWait(0);
    const QModelIndex unread = Frame.Model()->IndexOf(root.FindInConversation(1, 50));
    const QRect rect = Frame.Tree()->visualRect(unread);
    EXPECT_TRUE(Frame.Tree()->viewport()->rect().contains(rect)) << rect.y();
    EXPECT_TRUE(Frame.Tree()->isExpanded(conversation));
    // This root is local and dies before the fixture's frame, so the frame has to let go of it
    // first.
    Frame.SetHeaders(0, nullptr);
}

}  // namespace
}  // namespace orinthe

namespace orinthe {
namespace {

// The Subject column follows the frame's width, except while a column border is dragged.
TEST_F(HeaderTreeFrameTest, SubjectWidthWaitsForABorderDrag) {
    QHeaderView* header = Frame.Tree()->header();
    // Mouse events of a header view arrive at its viewport, so presses are sent there.
    QWidget* grip = header->viewport();
    const auto subject = [&] { return header->sectionSize(SubjectColumn); };
    // Worked out anew on each call, as the right edge of Subject moves with every resize.
    const auto border = [&] {
        return QPoint(header->sectionViewportPosition(SubjectColumn) + subject(), header->height() / 2);
    };
    const auto settle = [&](int width) {
        Frame.resize(width, 300);
        QApplication::processEvents();
    };
    settle(800);
    const int fitted = subject();
    settle(900);
    // The whole gain of 100 pixels goes to Subject; the other columns keep their width.
    EXPECT_EQ(subject(), fitted + 100);

    struct TCase {
        const char* Name;
        bool OnBorder;
        int Drag;
        // Tells whether the column follows a resize while the button is still down.
        bool Fits;
    };
    const TCase cases[] = {
        {"pressed on a border", true, 0, false},
        {"border dragged", true, 30, false},
        {"pressed inside a section", false, 0, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Brings each case back to the same width, whatever the one before did.
        settle(900);
        const QPoint at = c.OnBorder ? border() : QPoint(20, header->height() / 2);
        QTest::mousePress(grip, Qt::LeftButton, {}, at);
        if (c.Drag) QTest::mouseMove(grip, at + QPoint(c.Drag, 0));
        // Measured after the move, so a drag of 30 pixels is already in it and only the resize is
        // tested.
        const int before = subject();
        settle(1000);
        // A press on the border counts as a drag even before the mouse has moved.
        EXPECT_EQ(Frame.DraggingBorder(), !c.Fits);
        if (c.Fits)
            EXPECT_EQ(subject(), before + 100);
        else
            EXPECT_EQ(subject(), before);
        QTest::mouseRelease(grip, Qt::LeftButton, {}, at + QPoint(c.Drag, 0));
        EXPECT_FALSE(Frame.DraggingBorder());
        // The next resize after the release fits again.
        settle(1100);
        // From 800 to 1100 the frame gains 300, and the width dragged by hand is given up.
        EXPECT_EQ(subject(), fitted + 300);
    }
    // A release the header never saw (another widget took the mouse) ends the drag as well.
    settle(900);
    QTest::mousePress(grip, Qt::LeftButton, {}, border());
    QTest::mouseRelease(Frame.Tree()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    settle(1000);
    EXPECT_FALSE(Frame.DraggingBorder());
    EXPECT_EQ(subject(), fitted + 200);
}

// A Ctrl+click released on the row it was pressed on opens "Header Properties" for its header,
// wherever on the row: caption, the space right of it, the indentation, the expand button. A
// click without Ctrl opens nothing.
TEST_F(HeaderTreeFrameTest, ACtrlClickAnywhereOnARowShowsItsProperties) {
    QTreeView* tree = Frame.Tree();
    const QModelIndex top = Frame.Model()->index(0, 0);
    tree->expand(top);
    const QModelIndex reply = Frame.Model()->index(0, 0, top);
    ASSERT_TRUE(reply.isValid());
    // The click returns no dialog, so it is looked up by object name among the visible top-level
    // windows.
    const auto shown = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w);
                d && d->objectName() == "HeaderPropDlg" && d->isVisible())
                return d;
        return static_cast<QDialog*>(nullptr);
    };
    // Offsets are built from this, as it sets where the expand button and the outer indentation
    // lie. With an indentation of 20, a reply's item starts at 40, so -23 lands at 17, in the
    // outer level, and -3 at 37, beside the caption.
    const int indent = tree->indentation();
    // x from the row's item start (negative: inside the indentation).
    const struct {
        const char* Name;
        QModelIndex Row;
        int X;
        Qt::KeyboardModifiers Keys;
        bool Opens;
    } cases[] = {
        {"reply caption", reply, 10, Qt::ControlModifier, true},
        {"reply right of the caption", reply, 200, Qt::ControlModifier, true},
        {"reply indentation", reply, -indent - 3, Qt::ControlModifier, true},
        {"reply button place", reply, -3, Qt::ControlModifier, true},
        {"reply indentation, no Ctrl", reply, -indent - 3, Qt::NoModifier, false},
        {"top caption", top, 10, Qt::ControlModifier, true},
        {"top expand button", top, -indent / 2, Qt::ControlModifier, true},
        {"top expand button, no Ctrl", top, -indent / 2, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Measured for each case, since a click on the expand button may change the layout.
        const QRect item = tree->visualRect(c.Row);
        const QPoint at(item.left() + c.X, item.center().y());
        ASSERT_GE(at.x(), 0);
        const THeaderNode* header = THeaderTreeModel::Node(c.Row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, c.Keys, at);
        if (!c.Opens) {
            // Nothing can be waited for when no dialog is expected, so a fixed pause gives a wrong
            // one time to appear.
            QTest::qWait(50);
            EXPECT_EQ(shown(), nullptr);
            continue;
        }
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return shown() != nullptr; }));
        QDialog* dialog = shown();
        EXPECT_EQ(dialog->findChild<QLabel*>("MessageID")->text().toInt(), header->MessageID);
        EXPECT_EQ(dialog->findChild<QLabel*>("ConversationID")->text().toInt(),
                  header->ConversationID);
        // Deleted at once, so that the next case cannot find this dialog and take it for its own.
        delete dialog;
    }
}

}  // namespace
}  // namespace orinthe
