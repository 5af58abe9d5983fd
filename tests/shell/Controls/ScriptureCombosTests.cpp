#include "shell/Controls/ScriptureCombos.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "shell/Controls/DrillDownDlgs.h"
#include "support/TempDir.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

struct ComboWindow {
    explicit ComboWindow(int pointSize = 0) {
        auto* layout = new QVBoxLayout(&Window);
        Combo = new TScriptureCombo(&Window);
        Other = new QPushButton(QStringLiteral("Other"), &Window);
        if (pointSize > 0) {
            QFont f = Combo->font();
            f.setPointSize(pointSize);
            Combo->setFont(f);
        }
        layout->addWidget(Other);  // above: the picker opens below the combo
        layout->addWidget(Combo);
        Window.resize(300, 80);
        Window.show();
        EXPECT_TRUE(orinthe::test::WaitExposed(&Window));
    }
    TDrillDownFrame* Frame() const { return Combo->Picker()->Frame(); }
    // Clicks the cell that reads Text.
    void ClickCell(const std::string& text) {
        const auto& cells = Frame()->Model().Cells();
        const auto it = std::find(cells.begin(), cells.end(), text);
        ASSERT_NE(it, cells.end()) << text;
        const TRect r = Frame()->Model().CellRect(static_cast<int32_t>(it - cells.begin()));
        const QPoint at =
            Frame()->BoxOrigin() + QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        QTest::mouseClick(Frame(), Qt::LeftButton, {}, at);
    }
    // Walks the grid to the cell that reads Text with the arrow keys, then chooses it with
    // Enter. The keys reach the pop-up, as the platform delivers them while it shows.
    void KeyToCell(const std::string& text) {
        const auto& cells = Frame()->Model().Cells();
        const auto it = std::find(cells.begin(), cells.end(), text);
        ASSERT_NE(it, cells.end()) << text;
        const auto index = static_cast<int32_t>(it - cells.begin());
        QWidget* picker = Combo->Picker();
        if (!Frame()->KeyCellHot()) QTest::keyClick(picker, Qt::Key_Down);
        ASSERT_EQ(Frame()->HotCell(), 0) << text;
        for (int32_t i = 0; i < index / TDrillDownModel::RowsPerColumn; ++i)
            QTest::keyClick(picker, Qt::Key_Right);
        for (int32_t i = 0; i < index % TDrillDownModel::RowsPerColumn; ++i)
            QTest::keyClick(picker, Qt::Key_Down);
        ASSERT_EQ(Frame()->HotCell(), index) << text;
        QTest::keyClick(picker, Qt::Key_Return);
    }
    QWidget Window;
    TScriptureCombo* Combo;
    QPushButton* Other;
};

// The cells chosen in turn, at a font size (0: the default), and the text they give.
struct PickCase {
    int points;
    std::vector<std::string> cells;
    const char* text;
};
const PickCase kPicks[] = {
    {0, {"Jude", ":5"}, "Jude 1:5"},
    {0, {"Psalms", "119", ":176"}, "Psalms 119:176"},
    {0, {"Rev", "22", ":21"}, "Revelation 22:21"},
    {28, {"Psalms", "119", ":176"}, "Psalms 119:176"},
    {28, {"Rev", "22", ":21"}, "Revelation 22:21"},
};

TEST(ScriptureCombo, PickingWithTheMouseAtAnyFontSize) {
    for (const auto& c : kPicks) {
        ComboWindow w(c.points);
        QSignalSpy navigated(w.Combo, &TScriptureCombo::Navigated);
        QTest::mouseClick(w.Combo->DropButton(), Qt::LeftButton);
        ASSERT_TRUE(w.Combo->IsDropped());
        for (const auto& cell : c.cells) w.ClickCell(cell);
        EXPECT_EQ(w.Combo->text().toStdString(), c.text);
        EXPECT_FALSE(w.Combo->IsDropped());
        EXPECT_EQ(navigated.count(), 1);
    }
}

TEST(ScriptureCombo, PickingWithKeysAloneAtAnyFontSize) {
    for (const auto& c : kPicks) {
        ComboWindow w(c.points);
        QSignalSpy navigated(w.Combo, &TScriptureCombo::Navigated);
        w.Combo->setFocus();
        QTest::keyClick(w.Combo, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(w.Combo->IsDropped());
        for (const auto& cell : c.cells) {
            w.KeyToCell(cell);
            EXPECT_EQ(w.Combo->IsDropped(), &cell != &c.cells.back()) << cell;
        }
        EXPECT_EQ(w.Combo->text().toStdString(), c.text);
        EXPECT_EQ(navigated.count(), 1);
    }
}

TEST(ScriptureCombo, GridKeysLeaveTheEditKeysAlone) {
    ComboWindow w;
    w.Combo->setFocus();
    QTest::keyClick(w.Combo, Qt::Key_F4);
    ASSERT_TRUE(w.Combo->IsDropped());
    QWidget* picker = w.Combo->Picker();
    // Before Up or Down, Left, Right and Backspace edit the text.
    QTest::keyClicks(picker, QStringLiteral("Jn"));
    QTest::keyClick(picker, Qt::Key_Left);
    QTest::keyClick(picker, Qt::Key_Backspace);
    EXPECT_EQ(w.Combo->text(), QStringLiteral("n"));
    EXPECT_EQ(w.Frame()->HotCell(), -1);
    // Walking the grid: Backspace backs up, the next grid starts at its first cell.
    w.KeyToCell("Gen");
    w.KeyToCell("3");
    EXPECT_EQ(w.Frame()->Model().DisplayText(), "Genesis 3");
    QTest::keyClick(picker, Qt::Key_Backspace);
    EXPECT_EQ(w.Frame()->Model().State(), TDrillDownState::dsChapters);
    EXPECT_EQ(w.Frame()->HotCell(), 0);
    EXPECT_EQ(w.Combo->text(), QStringLiteral("n"));
    QTest::keyClick(picker, Qt::Key_Backspace);
    EXPECT_EQ(w.Frame()->Model().State(), TDrillDownState::dsBooks);
    QTest::keyClick(picker, Qt::Key_Backspace);  // "Close"
    EXPECT_FALSE(w.Combo->IsDropped());
    // A new drop-down starts without a key cell.
    QTest::keyClick(w.Combo, Qt::Key_F4);
    EXPECT_EQ(w.Frame()->HotCell(), -1);
    EXPECT_EQ(w.Frame()->Model().State(), TDrillDownState::dsBooks);
}

// The main window gives F4 to "Arrange Now"; in the combo it drops the picker.
TEST(ScriptureCombo, F4DropsThePickerWhereTheWindowHasAnF4Shortcut) {
    ComboWindow w;
    QAction arrange(&w.Window);
    arrange.setShortcut(QKeySequence(Qt::Key_F4));
    w.Window.addAction(&arrange);
    QSignalSpy arranged(&arrange, &QAction::triggered);
    w.Combo->setFocus();
    QTest::keyClick(w.Combo, Qt::Key_F4);
    EXPECT_TRUE(w.Combo->IsDropped());
    EXPECT_EQ(arranged.count(), 0);
    // Elsewhere F4 is the window's. Under xcb without a window manager the window is never
    // active, and its shortcuts never fire.
    if (QGuiApplication::platformName() != "offscreen") return;
    w.Combo->CloseUp();
    w.Other->setFocus();
    QTest::keyClick(w.Other, Qt::Key_F4);
    EXPECT_EQ(arranged.count(), 1);
}

TEST(ScriptureCombo, EnterWithOnlyABookAndTypingWhileThePickerShows) {
    ComboWindow w;
    QSignalSpy navigated(w.Combo, &TScriptureCombo::Navigated);
    w.Combo->DropDown();
    ASSERT_TRUE(w.Combo->IsDropped());
    QTest::keyClicks(w.Combo->Picker(), QStringLiteral("Jn 3"));
    EXPECT_EQ(w.Combo->text(), QStringLiteral("Jn 3"));
    EXPECT_TRUE(w.Combo->IsDropped());
    w.ClickCell("John");
    QTest::keyClick(w.Combo->Picker(), Qt::Key_Return);
    EXPECT_EQ(w.Combo->text(), QStringLiteral("John 1:1"));
    EXPECT_EQ(navigated.count(), 1);
    // Closed: Enter navigates with the typed text.
    w.Combo->setText(QStringLiteral("nonsense"));
    QTest::keyClick(w.Combo, Qt::Key_Return);
    EXPECT_EQ(w.Combo->text(), QStringLiteral("nonsense"));
    EXPECT_EQ(navigated.count(), 2);
}

// A book of one chapter shows its verses at once under its name alone, and backs up from
// them to the books; a book of many backs up through its chapters.
TEST(ScriptureCombo, BackUpAndClose) {
    const struct {
        const char* cell;
        const char* shown;
        bool oneChapter;
    } kBooks[] = {
        {"Gen", "Genesis", false},  {"Ob", "Obadiah", true},    {"Philem", "Philemon", true},
        {"2 John", "2 John", true}, {"3 John", "3 John", true}, {"Jude", "Jude", true},
    };
    for (const auto& b : kBooks) {
        ComboWindow w;
        w.Combo->DropDown();
        w.ClickCell(b.cell);
        EXPECT_EQ(w.Frame()->Model().DisplayText(), b.shown);
        if (!b.oneChapter) {
            EXPECT_EQ(w.Frame()->Model().State(), TDrillDownState::dsChapters);
            w.ClickCell("1");
            EXPECT_EQ(w.Frame()->Model().DisplayText(), std::string(b.shown) + " 1");
        }
        EXPECT_EQ(w.Frame()->Model().State(), TDrillDownState::dsVerses) << b.shown;
        w.Frame()->BackUp();
        if (!b.oneChapter) {
            EXPECT_EQ(w.Frame()->Model().State(), TDrillDownState::dsChapters);
            w.Frame()->BackUp();
        }
        EXPECT_EQ(w.Frame()->Model().State(), TDrillDownState::dsBooks) << b.shown;
        EXPECT_EQ(w.Frame()->Model().DisplayText(), "");
        EXPECT_TRUE(w.Combo->IsDropped());
        w.Frame()->BackUp();  // "Close"
        EXPECT_FALSE(w.Combo->IsDropped());
    }
}

// Outside presses reach the pop-up window, as the platform delivers them while it shows.
void PressOutside(TScriptureCombo& combo, QWidget& target) {
    const QPoint global = target.mapToGlobal(target.rect().center());
    QTest::mouseClick(combo.Picker(), Qt::LeftButton, {}, combo.Picker()->mapFromGlobal(global));
}

TEST(ScriptureCombo, AClickElsewhereClosesThePickerAClickInsideDoesNot) {
    ComboWindow w;
    w.Combo->DropDown();
    ASSERT_TRUE(w.Combo->IsDropped());
    QTest::mouseClick(w.Frame(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(w.Combo->IsDropped());
    PressOutside(*w.Combo, *w.Combo);  // the edit box leaves it open
    EXPECT_TRUE(w.Combo->IsDropped());
    PressOutside(*w.Combo, *w.Other);
    EXPECT_FALSE(w.Combo->IsDropped());
    w.Combo->DropDown();
    PressOutside(*w.Combo, *w.Combo->DropButton());
    EXPECT_FALSE(w.Combo->IsDropped());
}

// Pixels darker than the grid's background inside Area: the cell texts.
int DarkPixels(const QImage& image, const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 100) ++dark;
    return dark;
}

TEST(ScriptureCombo, LosingTheFocusClosesThePicker) {
    ComboWindow w;
    w.Window.activateWindow();
    ASSERT_TRUE(orinthe::test::WaitActive(&w.Window));
    w.Combo->setFocus();
    QTest::keyClick(w.Combo, Qt::Key_F4);
    ASSERT_TRUE(w.Combo->IsDropped());
    QTest::keyClick(w.Combo->Picker(), Qt::Key_Tab);
    EXPECT_FALSE(w.Combo->IsDropped());
    EXPECT_TRUE(w.Other->hasFocus());
    w.Combo->DropDown();
    ASSERT_TRUE(w.Combo->IsDropped());
    w.Other->setFocus();
    EXPECT_FALSE(w.Combo->IsDropped());
}

TEST(ScriptureCombo, ThePickerShowsItsVerseGrid) {
    ComboWindow w;
    w.Combo->DropDown();
    w.ClickCell("John");
    w.ClickCell("3");
    TDrillDownWindow* picker = w.Combo->Picker();
    ASSERT_TRUE(orinthe::test::WaitExposed(picker));
    // The box inside its frame line, in the picker's coordinates.
    const QRect box(w.Frame()->pos() + w.Frame()->BoxOrigin(),
                    QSize(w.Frame()->Model().BoxWidth(), w.Frame()->Model().BoxHeight()));
    const QImage image = picker->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(DarkPixels(image, box), 200);  // the 36 verse numbers

    // What the screen shows where the picker lies (a real one under Xvfb).
    const QRect onScreen = picker->geometry().translated(-picker->screen()->geometry().topLeft());
    QImage shot;
    const bool painted = orinthe::test::WaitFor([&] {
        shot = picker->screen()
                   ->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
                   .toImage();
        return DarkPixels(shot, box) > 200;
    });
    EXPECT_TRUE(painted) << shot.width() << "x" << shot.height();
    if (const char* out = std::getenv("ORINTHE_SHOT")) shot.save(QString::fromUtf8(out));
}

}  // namespace
}  // namespace orinthe
