/*
 * Drives a book's contents pane, first alone and then inside a content frame. A shared fixture
 * writes a small book with tours and pictures to disk and opens a reader on it; the pane turns
 * that reader's contents and tours into tree rows and buttons. Places go in as unit positions and
 * come back as entry numbers, so position 6 is expected as entry 4. Label clicks and scroll bar
 * checks need a laid-out tree, so those tests show the pane and wait for it first.
 */
#include "reading/Frames/TOCManagers.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <filesystem>

#include "reading/Frames/BookContentFrames.h"
#include "reading/ReadingTestSupport.h"
#include "readingcore/ReadingFixtures.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Controls/CaptionTreeViews.h"
#include "shell/Toolbars/ImageButtons.h"
#include "support/RegisteredInstances.h"
#include "support/Waits.h"

namespace orinthe::test {
namespace {

// An 8 x 8 picture, white at the top-left corner and red elsewhere.
void WriteBmp(const std::string& path) {
    // RGB32 carries no alpha, so any transparency found later in a button's picture was added
    // after the file was read.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setPixel(0, 0, qRgb(255, 255, 255));
    ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

// A book in its own folder, "book/", with 8 units; contents: 0 "Part One" with "Chapter 1" (2)
// and "Chapter 2" (4); 3 "Part Two" with "Chapter 3" (6). Three tours: "Good" (book/good.bmp,
// Chapter 2 and Part Two), "Missing" (no file) and "Outside" (../outside.bmp, which exists).
struct TouredBook {
    TouredBook() {
        // QImage::save does not create folders, so "book/" has to exist before the first picture
        // is written.
        std::filesystem::create_directories(Fixture.Dir.Folder() + "book");
        WriteBmp(Fixture.Dir.Folder() + "book/good.bmp");
        WriteBmp(Fixture.Dir.Folder() + "outside.bmp");
        TBookDesc book = SmallBook(TBookType::btLiterature);
        // The contents refer to units up to 6, so the block needs more units than the last entry's
        // position.
        book.HeadBlocks.front().Blocks.front().Units.resize(8);
        for (size_t i = 0; i < 8; ++i)
            book.HeadBlocks.front().Blocks.front().Units[i].Html =
                "<p>Unit " + std::to_string(i) + "</p>";
        book.Contents.Entries = {ContentsEntry(0, 1, "Part One"), ContentsEntry(2, 2, "Chapter 1"),
                                 ContentsEntry(4, 2, "Chapter 2"), ContentsEntry(5, 1, "Part Two"),
                                 ContentsEntry(6, 2, "Chapter 3")};
        // A tour's items are numbers of contents entries, not unit positions: {2, 3} gives Chapter
        // 2 and Part Two, although unit 2 is where Chapter 1 starts.
        const auto tour = [](const char* title, const char* image, std::vector<uint32_t> items) {
            TTourDesc t;
            t.Title = title;
            t.Image = image;
            for (uint32_t e : items) t.Contents.Entries.push_back(ContentsEntry(e, 1, "to"));
            return t;
        };
        book.Tours = {tour("Good", "good.bmp", {2, 3}), tour("Missing", "missing.bmp", {1}),
                      tour("Outside", "../outside.bmp", {4})};
        // The book goes into "book/" too, which makes "good.bmp" a neighbour and "../outside.bmp"
        // a file above its folder.
        Reader = Fixture.Open(book, "book/toured");
    }
    // Declared before Reader, so it is destroyed after this struct's hold on the reader is gone.
    TReadingFixture Fixture;
    std::shared_ptr<IBookReader> Reader;
};

TEST(TOCManager, ToursGetButtonsAndFilterTheTreeAndOnlyTheBooksOwnPicturesAreRead) {
    TouredBook book;
    TReadingFixture plain;  // outlives the pane that reads its book
    TTOCManager pane;
    pane.resize(230, 465);
    pane.show();
    ASSERT_TRUE(orinthe::test::WaitExposed(&pane));
    pane.SetReader(book.Reader);
    const std::vector<TImageButton*>& buttons = pane.TourButtons();
    // One button for the whole contents comes first, then one per tour, so tour n has button n +
    // 1.
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[0]->State(), bsDown);
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(buttons[i]->State(), bsUp) << i;
    // The good picture is the file's, its corner colour transparent; the others stand in.
    EXPECT_EQ(buttons[1]->Picture().size(), QSize(8, 8));
    EXPECT_FALSE(buttons[1]->Picture().mask().isNull());
    EXPECT_NE(buttons[2]->Picture().size(), QSize(8, 8));
    // The outside picture is also 8 x 8, so a different size here shows that it was not loaded
    // even though it exists.
    EXPECT_NE(buttons[3]->Picture().size(), QSize(8, 8));

    QAbstractItemModel* model = pane.Tree()->model();
    EXPECT_EQ(model->rowCount(), 2);
    buttons[1]->Click();
    EXPECT_EQ(buttons[0]->State(), bsUp);
    EXPECT_EQ(model->rowCount(), 2);  // Chapter 2 and Part Two
    // The full tree also has two roots, so the count alone would not show the filter; the first
    // caption changes from "Part One" to "Chapter 2".
    EXPECT_EQ(model->index(0, 0).data().toString(), "Chapter 2");
    // Tours count from 0 here: tour 2 is "Outside", whose button is 3. That is why the click on
    // button 3 below releases it instead of choosing another tour.
    pane.SelectTour(2);
    EXPECT_EQ(buttons[1]->State(), bsUp);
    EXPECT_EQ(model->rowCount(), 1);
    buttons[3]->Click();  // up again: everything
    EXPECT_EQ(buttons[0]->State(), bsDown);
    EXPECT_EQ(model->rowCount(), 2);

    // A book without tours keeps only the two fixed buttons.
    pane.SetReader(plain.Open(SmallBook(TBookType::btLiterature), "plain"));
    EXPECT_TRUE(pane.TourButtons().empty());
}

TEST(TOCManager, APositionSelectsItsEntryOnlyWhileShownAndAClickReportsIt) {
    TouredBook book;
    TTOCManager pane;
    pane.resize(230, 465);
    pane.SetReader(book.Reader);
    pane.SelectPosition(6);  // hidden: remembered only
    EXPECT_EQ(pane.CurrentEntry(), -1);
    EXPECT_EQ(pane.State().SelectedEntry(), 4);
    pane.show();
    ASSERT_TRUE(orinthe::test::WaitExposed(&pane));
    pane.Reset();
    pane.SelectPosition(4);
    EXPECT_EQ(pane.CurrentEntry(), 2);

    std::vector<int32_t> reported;
    // Set after the selections above, so the list holds only what the click causes.
    pane.OnSelectEntry = [&](int32_t entry) { reported.push_back(entry); };
    TCaptionTreeView* tree = pane.Tree();
    // Row 0 under row 0 is Chapter 1, entry 1. Its label can be hit only while Part One is open,
    // which is left to the selection of Chapter 2 under the same parent.
    const QModelIndex chapter = tree->model()->index(0, 0, tree->model()->index(0, 0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->LabelRect(chapter).center());
    EXPECT_EQ(reported, std::vector<int32_t>{1});

    // In a pane narrower than an entry the entry stays whole and the pane scrolls sideways.
    pane.resize(60, 465);
    // Lets the layout that follows the resize run before widths are read.
    QCoreApplication::processEvents();
    const int caption = tree->fontMetrics().horizontalAdvance("Part One");
    EXPECT_GE(tree->header()->sectionSize(0), caption);
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
}

TEST(TOCManager, AnEntrySelectedInAPaneNarrowerThanItKeepsTheRootsInSight) {
    TouredBook book;
    TTOCManager pane;
    pane.resize(60, 120);
    pane.show();
    ASSERT_TRUE(orinthe::test::WaitExposed(&pane));
    pane.SetReader(book.Reader);
    pane.Reset();
    TCaptionTreeView* tree = pane.Tree();
    // Entries 4, 1 and 2 in turn, so the selection moves between both parents.
    for (int position : {6, 2, 4}) {
        pane.SelectPosition(position);
        QCoreApplication::processEvents();
        // A range above zero proves there is something to scroll; only then does a value of 0 mean
        // that the selection left the view at its left edge.
        EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0) << position;
        EXPECT_EQ(tree->horizontalScrollBar()->value(), 0) << position;
        // Qt keeps the current index and the selection apart, so being current does not prove the
        // row is highlighted.
        EXPECT_TRUE(tree->selectionModel()->isSelected(tree->currentIndex())) << position;
    }
}

TEST(TOCManager, ABookWithUnreadableTourPicturesOpensItsContentsMoveThePageAndANewBookKeepsIt) {
    // Declared before the frame, so the history is still registered while the frame is destroyed.
    test::TRegisteredInstance<THistoryManager> history;
    TouredBook book;
    // Both books outlive the frame, which closes its reader as it goes.
    TouredBook other;
    auto library = std::make_shared<TLibraryBook>();
    library->PubNum = 6;
    library->BookNum = 1;
    library->BookType = TBookType::btLiterature;
    library->Title = "Toured";
    TBookContentFrame frame;
    int fixUps = 0;
    frame.OnPageFixedUp = [&] { ++fixUps; };
    frame.resize(600, 400);
    frame.show();
    const TParamLines params;
    frame.AssignParams(&params);
    frame.LoadBook(library, book.Reader);
    frame.AfterShow();
    ASSERT_TRUE(WaitFrameIdle(frame, fixUps));
    frame.SetTOCVisible(true);
    TTOCManager* pane = frame.TOCManager();
    ASSERT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->TourButtons().size(), 4u);
    TCaptionTreeView* tree = pane->Tree();
    const QModelIndex partTwo = tree->model()->index(1, 0);
    const QModelIndex chapter3 = tree->model()->index(0, 0, partTwo);
    // Chapter 3 has no label to click until its parent is open, so the rectangle is taken after
    // this.
    tree->expand(partTwo);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->LabelRect(chapter3).center());
    EXPECT_TRUE(WaitFor([&] { return frame.Core().Position == 6 && !frame.Busy(); }));
    EXPECT_EQ(pane->CurrentEntry(), 4);

    // Another book at the same place: its pane shows the place too, not closed roots.
    auto otherBook = std::make_shared<TLibraryBook>(*library);
    // A different number makes the copy another book, though everything else in it is equal.
    otherBook->BookNum = 2;
    frame.LoadBook(otherBook, other.Reader);
    frame.GoToPosition(6);
    ASSERT_TRUE(WaitFor([&] { return frame.Core().Position == 6 && !frame.Busy(); }));
    // The frame can be at position 6 before its pane has followed, so the pane is waited for
    // separately. The pane and tree pointers date from the first book: one pane serves both.
    EXPECT_TRUE(WaitFor([&] { return pane->CurrentEntry() == 4; }));
    EXPECT_TRUE(tree->isExpanded(tree->model()->index(1, 0)));
}

}  // namespace
}  // namespace orinthe::test
