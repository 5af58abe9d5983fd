/*
 * Tests a picker that leads from a grid of books to chapters and then verses, building up one
 * packed reference on the way. ChooseCell goes a level deeper and BackUp a level up, and the
 * state, the texts and the cells follow the reference. The same cells are laid out column by
 * column in a box, which CellAt, CellRect and MoveCell translate between points, rectangles and
 * indexes. A list manager can supply the book names instead of the built-in ones.
 */
#include "shell/Controls/Core/DrillDownModels.h"

#include <gtest/gtest.h>

#include "support/FakeListManagers.h"

namespace orinthe {
namespace {

// Measures every character as 6 pixels wide, so the expected cell sizes can be worked out by hand
// without a real font.
TDrillDownMetrics Metrics(int32_t height = 13) {
    return {[](const std::string& s) { return static_cast<int32_t>(s.size()) * 6; }, height};
}

// Packs the book above bit 16, the chapter in bits 8 to 15 and the verse in the low 8 bits.
// Ref(65, 1, 5) is 65 * 65536 + 256 + 5 = 4260101. A zero part means that it has not been chosen
// yet.
constexpr TVerseRef Ref(int32_t b, int32_t c, int32_t v) {
    return (static_cast<TVerseRef>(b) << 16) | (static_cast<TVerseRef>(c) << 8) |
           static_cast<TVerseRef>(v);
}

// Finds a cell by its exact text, so tests need not know a book's position; -1 when no cell has
// it.
int32_t CellOf(const TDrillDownModel& m, const std::string& text) {
    const auto& cells = m.Cells();
    const auto it = std::find(cells.begin(), cells.end(), text);
    return it == cells.end() ? -1 : static_cast<int32_t>(it - cells.begin());
}

TEST(DrillDownModel, ChoosingByBookChapterAndVerse) {
    TDrillDownModel m(Metrics());
    EXPECT_EQ(m.State(), TDrillDownState::dsBooks);
    EXPECT_EQ(m.Cells().size(), 66u);
    EXPECT_EQ(m.Cells().front(), "Gen");
    EXPECT_EQ(m.DisplayText(), "");
    EXPECT_EQ(m.BackUpText(), "Close");

    // Genesis: 50 chapters, then 31 verses of chapter 1.
    ASSERT_TRUE(m.ChooseCell(0));
    EXPECT_EQ(m.State(), TDrillDownState::dsChapters);
    EXPECT_EQ(m.DisplayText(), "Genesis");
    EXPECT_EQ(m.BackUpText(), "<< Back");
    EXPECT_EQ(m.Cells().size(), 50u);
    EXPECT_EQ(m.Cells()[49], "50");
    ASSERT_TRUE(m.ChooseCell(0));
    EXPECT_EQ(m.State(), TDrillDownState::dsVerses);
    EXPECT_EQ(m.DisplayText(), "Genesis 1");
    EXPECT_EQ(m.Cells().size(), 31u);
    EXPECT_EQ(m.Cells()[0], ":1");
    ASSERT_TRUE(m.ChooseCell(0));
    EXPECT_EQ(m.State(), TDrillDownState::dsComplete);
    EXPECT_EQ(m.DisplayText(), "Genesis 1:1");
    EXPECT_EQ(m.Cells().size(), 31u);  // the verse grid stays
}

TEST(DrillDownModel, OneChapterBookGoesStraightToItsVerses) {
    TDrillDownModel m(Metrics());
    // With a single chapter there is nothing to choose, so chapter 1 is filled in and the chapter
    // grid skipped. The display text leaves the chapter out until a verse is chosen.
    ASSERT_TRUE(m.ChooseCell(CellOf(m, "Jude")));
    EXPECT_EQ(m.State(), TDrillDownState::dsVerses);
    EXPECT_EQ(m.DisplayText(), "Jude");
    EXPECT_EQ(m.Cells().size(), 25u);
    // Cells count from zero, so cell 4 is verse 5.
    ASSERT_TRUE(m.ChooseCell(4));
    EXPECT_EQ(m.DisplayText(), "Jude 1:5");
    EXPECT_EQ(m.Reference(), Ref(65, 1, 5));
}

TEST(DrillDownModel, BackingUpAtEveryLevel) {
    struct Case {
        TVerseRef start;
        TVerseRef after;
        // BackUp's result: false means there was no level left to go up to, and the picker should
        // close.
        bool stays;
    };
    const Case cases[] = {
        {Ref(1, 1, 1), Ref(1, 1, 0), true},  // verse chosen -> verse grid
        {Ref(1, 1, 0), Ref(1, 0, 0), true},  // verse grid -> chapter grid
        {Ref(1, 0, 0), 0, true},             // chapter grid -> books
        {0, 0, false},                       // books: close
    };
    for (const auto& c : cases) {
        TDrillDownModel m(Metrics());
        m.SetReference(c.start);
        EXPECT_EQ(m.BackUp(), c.stays) << c.start;
        EXPECT_EQ(m.Reference(), c.after) << c.start;
    }

    // Jude's verse grid, with or without a verse chosen, backs up to the books.
    TDrillDownModel jude(Metrics());
    jude.ChooseCell(CellOf(jude, "Jude"));
    ASSERT_TRUE(jude.BackUp());
    EXPECT_EQ(jude.State(), TDrillDownState::dsBooks);
    EXPECT_EQ(jude.Cells().size(), 66u);
    jude.ChooseCell(CellOf(jude, "Jude"));
    jude.ChooseCell(2);
    // The first step up clears only the verse; the second goes straight to the books, because a
    // book with one chapter has no chapter grid to return to.
    ASSERT_TRUE(jude.BackUp());
    EXPECT_EQ(jude.Reference(), Ref(65, 1, 0));
    ASSERT_TRUE(jude.BackUp());
    EXPECT_EQ(jude.State(), TDrillDownState::dsBooks);
}

TEST(DrillDownModel, EnterTextFillsMissingPartsInTheShortForm) {
    TDrillDownModel m(Metrics());
    // With no book there is nothing to complete, so the text is empty; once a book is set, a
    // missing chapter or verse becomes 1.
    EXPECT_EQ(m.EnterText(), "");
    m.SetReference(Ref(43, 0, 0));
    EXPECT_EQ(m.EnterText(), "John 1:1");
    m.SetReference(Ref(1, 0, 0));
    EXPECT_EQ(m.EnterText(), "Gen 1:1");
    m.SetReference(Ref(1, 3, 0));
    EXPECT_EQ(m.EnterText(), "Gen 3:1");
    m.SetReference(Ref(1, 3, 7));
    EXPECT_EQ(m.EnterText(), "Gen 3:7");
}

TEST(DrillDownModel, BooksComeFromTheListManager) {
    auto manager = std::make_shared<test::TFakeListManager>(
        std::vector<std::string>{"Genesis", "Xyzzy", "Revelation"});
    manager->SetFilter("gen");
    TDrillDownModel m(Metrics());
    m.SetListManager(manager);
    m.SetReference(0);
    EXPECT_EQ(manager->NameStyle, 0);
    // The earlier filter "gen" has been replaced, so the grid offers every book and not just the
    // matching ones.
    EXPECT_EQ(manager->Filter(), "*");
    EXPECT_EQ(m.Cells(), (std::vector<std::string>{"Genesis", "Xyzzy", "Revelation"}));
    // "Revelation" is the longest name: 10 characters of 6 pixels, plus a margin of 4.
    EXPECT_EQ(m.CellWidth(), 10 * 6 + 4);

    // A name the parser cannot read keeps the book grid.
    EXPECT_FALSE(m.ChooseCell(1));
    EXPECT_EQ(m.State(), TDrillDownState::dsBooks);
    EXPECT_EQ(m.Cells().size(), 3u);
    // The index is one past the last of the three cells.
    EXPECT_FALSE(m.ChooseCell(3));
    ASSERT_TRUE(m.ChooseCell(2));
    // The book number comes from reading the name, not from the cell's position: cell 2 gives book
    // 66.
    EXPECT_EQ(m.Reference(), Ref(66, 0, 0));
}

TEST(DrillDownModel, GridGeometry) {
    TDrillDownModel m(Metrics());
    m.SetReference(Ref(19, 0, 0));  // Psalms: 150 chapters
    // A column holds ten cells, so 150 chapters need 15 columns and 8 chapters need one.
    EXPECT_EQ(m.Columns(), 15);
    EXPECT_EQ(m.CellWidth(), 24);  // "000" is 18 pixels
    // The font height of 13 plus 2; ten such rows make the box height of 150.
    EXPECT_EQ(m.CellHeight(), 15);
    EXPECT_EQ(m.BoxWidth(), 15 * 24);
    EXPECT_EQ(m.BoxHeight(), 150);
    m.SetReference(Ref(22, 0, 0));  // Song of Solomon: 8 chapters
    EXPECT_EQ(m.Columns(), 1);
    // A single column would be only 24 pixels wide, but the box does not get narrower than 200.
    EXPECT_EQ(m.BoxWidth(), 200);
    // Wide texts: width + 4.
    TDrillDownModel wide(
        {[](const std::string& s) { return static_cast<int32_t>(s.size()) * 7; }, 13});
    wide.SetReference(Ref(1, 0, 0));
    // "000" now measures 21, and 21 + 4 exceeds the least width of 24; at 18 pixels the sum was
    // 22, so the minimum applied.
    EXPECT_EQ(wide.CellWidth(), 25);

    m.SetReference(Ref(19, 0, 0));
    struct Case {
        int32_t x, y, cell;
    };
    // Indexes run down each column before moving right: x = 14 * 24 and y = 135 is column 14, row
    // 9, thus cell 149. Points outside the cells give -1.
    const Case cases[] = {
        {0, 0, 0},    {23, 14, 0},         {24, 0, 10},      {0, 15, 1},
        {23, 149, 9}, {14 * 24, 135, 149}, {15 * 24, 0, -1},  // past the last cell
        {0, 150, -1},                                         // below the last row
        {-1, 0, -1},  {0, -1, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(m.CellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
    // Cell 11 is column 1, row 1, and the right and bottom edges are exclusive.
    EXPECT_EQ(m.CellRect(11), (TRect{24, 15, 48, 30}));
}

// Psalm 119 showed ":10(" for ":100": the cells took the width of "000" only.
TEST(DrillDownModel, CellsAreAsWideAsTheWidestTextOfTheGrid) {
    TDrillDownModel m(Metrics());
    m.SetReference(Ref(19, 119, 0));
    EXPECT_EQ(m.CellWidth(), 4 * 6 + 4);  // ":176" and a margin
    m.SetReference(Ref(43, 3, 0));
    EXPECT_EQ(m.CellWidth(), 24);  // ":36" is narrower than the least cell
}

TEST(DrillDownModel, ArrowStepsThroughTheGrid) {
    TDrillDownModel m(Metrics());
    m.SetReference(Ref(19, 0, 0));  // 150 chapters: 15 full columns
    TDrillDownModel jude(Metrics());
    jude.ChooseCell(CellOf(jude, "Jude"));  // 25 verses: a last column of 5
    struct Case {
        const TDrillDownModel* model;
        int32_t from;
        TCellMove move;
        int32_t to;
    };
    // Left and right move by a column of ten cells, up and down by one cell. Moving right into a
    // shorter last column lands on its last cell: 18 + 10 = 28 does not exist in Jude, so the
    // result is 24. In the last column itself, right stays put. From -1 or an index past the end,
    // a move starts at cell 0.
    const Case cases[] = {
        {&m, -1, TCellMove::cmDown, 0},      {&m, -1, TCellMove::cmRight, 0},
        {&m, 0, TCellMove::cmUp, 0},         {&m, 0, TCellMove::cmLeft, 0},
        {&m, 0, TCellMove::cmDown, 1},       {&m, 9, TCellMove::cmDown, 10},  // next column
        {&m, 10, TCellMove::cmUp, 9},        {&m, 3, TCellMove::cmRight, 13},
        {&m, 13, TCellMove::cmLeft, 3},      {&m, 145, TCellMove::cmRight, 145},
        {&m, 149, TCellMove::cmDown, 149},   {&m, 500, TCellMove::cmUp, 0},
        {&jude, 8, TCellMove::cmRight, 18},  {&jude, 18, TCellMove::cmRight, 24},  // shorter
        {&jude, 13, TCellMove::cmRight, 23}, {&jude, 24, TCellMove::cmRight, 24},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.model->MoveCell(c.from, c.move), c.to)
            << c.from << " " << static_cast<int>(c.move);
    TDrillDownModel none(Metrics());
    none.SetListManager(std::make_shared<test::TFakeListManager>(std::vector<std::string>{}));
    none.SetReference(0);
    // With no cells there is no first cell to start from, so the result stays -1.
    EXPECT_EQ(none.MoveCell(-1, TCellMove::cmDown), -1);
}

TEST(DrillDownModel, EveryCellFitsTheBoxAtALargeFont) {
    // Only the height grows here; character widths stay at 6 pixels.
    for (int32_t height : {13, 22, 40}) {
        TDrillDownModel m(Metrics(height));
        m.SetReference(Ref(19, 119, 0));
        ASSERT_EQ(m.Cells().size(), 176u);
        for (int32_t i = 0; i < 176; ++i) {
            const TRect r = m.CellRect(i);
            ASSERT_LE(r.Right, m.BoxWidth()) << height << " " << i;
            ASSERT_LE(r.Bottom, m.BoxHeight()) << height << " " << i;
            // The middle of each rectangle must map back to its own cell, which ties CellRect and
            // CellAt to the same layout.
            ASSERT_EQ(m.CellAt((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), i);
        }
        ASSERT_TRUE(m.ChooseCell(175));
        EXPECT_EQ(m.DisplayText(), "Psalms 119:176");
    }
}

}  // namespace
}  // namespace orinthe
