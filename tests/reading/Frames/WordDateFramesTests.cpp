/*
 * Drives real reading frames through their own widgets and checks the position, toolbar and picker
 * that result. TShownFrame sets up the managers, then shows a frame, gives it its parameters,
 * loads a fixture book and counts the page fix-ups. Navigation finishes after the call that starts
 * it, so the tests call WaitIdle before they read the new state. The reading fixture is declared
 * ahead of the frame in each test, so it outlives the frame that reads from it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <chrono>
#include <filesystem>

#include "foundation/Containers/Registrations.h"
#include "platform/Clock.h"
#include "reading/Frames/Core/ContentSyncing.h"
#include "reading/Frames/DateContentFrames.h"
#include "reading/Frames/ScriptureContentFrames.h"
#include "reading/Frames/TOCManagers.h"
#include "reading/Frames/WordContentFrames.h"
#include "reading/ReadingTestSupport.h"
#include "readingcore/Frames/BookFrameFixtures.h"
#include "readingcore/ReadingFixtures.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Controls/CaptionTreeViews.h"
#include "shell/Controls/VirtualCombos.h"
#include "shell/Toolbars/ImageButtons.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "support/RegisteredInstances.h"
#include "support/Waits.h"

namespace orinthe::test {
namespace {

// Sets only the identity, kind and title; the title comes from the number, so number 2 gives "Book
// 2". The other fields keep their defaults.
TLibraryBookPtr LibraryBook(int32_t pub, int32_t number, TBookType type,
                            TBookSubType subType = TBookSubType::bstNone) {
    auto book = std::make_shared<TLibraryBook>();
    book->PubNum = pub;
    book->BookNum = number;
    book->BookType = type;
    book->SubType = subType;
    book->Title = "Book " + std::to_string(number);
    return book;
}

// The program's toolbars and history, before any frame is made.
struct TFrameManagers {
    // As the base of TShownFrame these are constructed before its members and destroyed after
    // them, so both managers exist for the frame's whole life, its destructor included.
    test::TRegisteredInstance<THistoryManager> History;
    test::TRegisteredInstance<TToolbarManager> Toolbars{ORINTHE_RESOURCES_DIR};
};

// A frame shown and loaded with the parameters.
template <typename TFrame>
struct TShownFrame : TFrameManagers {
    // The order is that of a window being opened: shown, given its parameters, loaded, then told
    // that it is shown. The frame receives the address of Params, so Params is a member, declared
    // before Frame to outlive it.
    TShownFrame(const TLibraryBookPtr& book, std::shared_ptr<IBookReader> reader,
                TParamLines params, IBookFrameParts* parts = nullptr)
        : Params(std::move(params)), Frame(parts) {
        // Set before LoadBook so that the first fix-up is counted too. It captures this, so the
        // struct must stay where it was made.
        Frame.OnPageFixedUp = [this] { ++FixUps; };
        Frame.resize(700, 500);
        Frame.show();
        Frame.AssignParams(&Params);
        Frame.LoadBook(book, std::move(reader));
        Frame.AfterShow();
    }
    // Waits twice. The first wait can end while an event that starts another navigation is still
    // queued; processing the events lets it start, and the second wait covers it. False if either
    // wait fails.
    bool WaitIdle() {
        const bool idle = WaitFrameIdle(Frame, FixUps);
        QCoreApplication::processEvents();
        return idle && WaitFrameIdle(Frame, FixUps);
    }
    TParamLines Params;
    TFrame Frame;
    int FixUps = 0;
};

// Shown means that the item exists, lies at x 0 or more and is visible, which in Qt also needs its
// parents to be shown. An unknown name gives false, so a missing button fails a check instead of
// crashing.
bool ItemShown(TUIToolbar& toolbar, const char* name) {
    QWidget* item = toolbar.FindItem(name);
    return item && item->x() >= 0 && item->isVisible();
}

}  // namespace

// The positions used here and in the next two tests: H430 is at 2, H7225 at 3, G25 at 4, G26 at 5
// and G27 at 6. The H words form the first group and the G words the second.
TEST(WordContentFrame, OpensAtAStrongsNumberAndTheGroupsAndTheHeadwordBoxMoveIt) {
    TReadingFixture fixture;
    TShownFrame<TWordContentFrame> shown(
        LibraryBook(11, 2, TBookType::btWordIndexed, TBookSubType::bstStrongsCompatible),
        fixture.Open(StrongsWordBook(), "strongs"), {"strongs=H430"});
    TWordContentFrame& frame = shown.Frame;
    ASSERT_TRUE(shown.WaitIdle());
    EXPECT_EQ(frame.Core().Position, 2);
    ASSERT_NE(frame.Navigator(), nullptr);
    // The box holds the bare number; the letter comes from the group, so "430" in the first group
    // makes the current word "H430".
    EXPECT_EQ(frame.Navigator()->text(), "430");
    EXPECT_EQ(frame.SubCombo()->count(), 2);
    EXPECT_TRUE(ItemShown(*frame.Toolbar(), "SubCombo"));
    EXPECT_EQ(frame.CurrentWord(), "H430");

    // The second group jumps to its first headword.
    frame.SubCombo()->setCurrentIndex(1);
    // setCurrentIndex from code does not emit activated, which Qt keeps for a user's choice, so
    // the test emits it by hand.
    emit frame.SubCombo()->activated(1);
    ASSERT_TRUE(shown.WaitIdle());
    EXPECT_EQ(frame.Core().Position, 4);
    EXPECT_EQ(frame.Navigator()->text(), "25");
    EXPECT_EQ(frame.CurrentWord(), "G25");

    // Typing a headword and Enter.
    frame.activateWindow();
    // A widget has the keyboard focus only while its window is active, so the activation is
    // awaited before setFocus.
    ASSERT_TRUE(orinthe::test::WaitActive(&frame));
    frame.Navigator()->setFocus();
    // Removes the "25" left by the jump, so that the box holds just the typed number.
    frame.Navigator()->clear();
    QTest::keyClicks(frame.Navigator(), "27");
    QTest::keyClick(frame.Navigator(), Qt::Key_Return);
    ASSERT_TRUE(shown.WaitIdle());
    // The typed 27 is looked up in the group chosen above, which leads to G27 at position 6.
    EXPECT_EQ(frame.Core().Position, 6);
    EXPECT_EQ(frame.Navigator()->text(), "27");
    // A position of the other group selects it.
    frame.MoveToPosition(2, true);
    ASSERT_TRUE(shown.WaitIdle());
    EXPECT_EQ(frame.SubCombo()->currentIndex(), 0);
    EXPECT_EQ(frame.Navigator()->text(), "430");
}

TEST(WordContentFrame, AKeyOpensItsEntryAndTheSavedLinkKeepsTheSectionNotTheKey) {
    TReadingFixture fixture;
    TShownFrame<TWordContentFrame> shown(
        LibraryBook(11, 2, TBookType::btWordIndexed, TBookSubType::bstStrongsCompatible),
        fixture.Open(StrongsWordBook(), "strongs"), {"key=\"26\"", "prefix=greek"});
    ASSERT_TRUE(shown.WaitIdle());
    // The key is looked up in the group that the prefix names, so 26 among the Greek words is G26
    // at position 5. The link below must carry that resolved position.
    EXPECT_EQ(shown.Frame.Core().Position, 5);
    const std::string link = shown.Frame.GetContentURL();
    EXPECT_NE(link.find("sec=5"), std::string::npos) << link;
    EXPECT_EQ(link.find("key="), std::string::npos) << link;
}

TEST(WordContentFrame, ALinkedWindowOpensAtTheSharedWord) {
    // The manager and the parts stand outside the inner block because the frame holds pointers to
    // them and has to be destroyed first.
    TContentSyncManager syncing;
    TFakeBookFrameParts parts;
    parts.SyncPart = &syncing;
    // Set before the frame exists, so the frame has to ask for the current word on opening; no
    // later change would tell it.
    syncing.SetWord("G26");
    {
        TReadingFixture fixture;
        TShownFrame<TWordContentFrame> shown(
            LibraryBook(11, 2, TBookType::btWordIndexed, TBookSubType::bstStrongsCompatible),
            fixture.Open(StrongsWordBook(), "strongs"), {"linked=1"}, &parts);
        ASSERT_TRUE(shown.WaitIdle());
        EXPECT_TRUE(shown.Frame.Linked());
        EXPECT_EQ(shown.Frame.Core().Position, 5);
        EXPECT_FALSE(shown.Frame.ShowWord("G"));  // one letter is no word
        // The letter may be lower case: h7225 finds H7225 at position 3.
        EXPECT_TRUE(shown.Frame.ShowWord("h7225"));
        ASSERT_TRUE(shown.WaitIdle());
        EXPECT_EQ(shown.Frame.Core().Position, 3);
        // A window that resumes catches up with the word set meanwhile (a desktop restore).
        TClient* client = shown.Frame.SyncClient();
        ASSERT_NE(client, nullptr);
        syncing.Suspend(client);
        // Changed while the client is suspended, so the move from position 3 to 6 is expected once
        // Resume has run.
        syncing.SetWord("G27");
        syncing.Resume(client);
        ASSERT_TRUE(shown.WaitIdle());
        EXPECT_EQ(shown.Frame.Core().Position, 6);
        EXPECT_FALSE(syncing.IsSuspended(client));
    }
    // Clears the word after the frame is gone, so this change reaches no window.
    syncing.SetWord("");
}

TEST(DateContentFrame, OpensAtTodayAndShowsTheReadingsOfTheDay) {
    // The clock is replaced before the frame is made, since the frame takes today from it on
    // opening. No section is passed, so 14 March comes from the clock alone.
    platform::TManualClock clock;
    platform::TScopedClock scoped(clock);
    SetDay(clock, 2026, 3, 14);
    TReadingFixture fixture;
    TShownFrame<TDateContentFrame> shown(LibraryBook(12, 3, TBookType::btDateIndexed),
                                         fixture.Open(DevotionalBook(), "daily"), {});
    TDateContentFrame& frame = shown.Frame;
    ASSERT_TRUE(shown.WaitIdle());
    EXPECT_EQ(frame.Core().Position, static_cast<int32_t>(DevotionalPosition(3, 14)));
    ASSERT_NE(frame.Picker(), nullptr);
    // The book's days carry no year. The picker therefore stays within the clock's year, 1 January
    // to 31 December 2026, and its format shows no year.
    EXPECT_TRUE(frame.NoYears());
    EXPECT_EQ(frame.Picker()->date(), QDate(2026, 3, 14));
    EXPECT_EQ(frame.Picker()->minimumDate(), QDate(2026, 1, 1));
    EXPECT_EQ(frame.Picker()->maximumDate(), QDate(2026, 12, 31));
    EXPECT_FALSE(frame.Picker()->displayFormat().contains('y'));
    EXPECT_EQ(frame.SubCombo()->count(), 3);
    EXPECT_TRUE(ItemShown(*frame.Toolbar(), "SubCombo"));

    // A reading of the day.
    frame.SubCombo()->setCurrentIndex(2);
    emit frame.SubCombo()->activated(2);
    ASSERT_TRUE(shown.WaitIdle());
    // The readings of a day take consecutive positions, so the entry with index 2 is the day's
    // first position plus 2.
    EXPECT_EQ(frame.Core().Position, static_cast<int32_t>(DevotionalPosition(3, 14)) + 2);
    EXPECT_EQ(frame.SubCombo()->currentIndex(), 2);

    // A day of one reading hides the box; it comes back with a day of three. The toolbar's
    // buttons step by day.
    ASSERT_TRUE(ItemShown(*frame.Toolbar(), "NextBtn"));
    ASSERT_TRUE(ItemShown(*frame.Toolbar(), "PrevBtn"));
    frame.Toolbar()->FindButton("NextBtn")->Click();
    ASSERT_TRUE(shown.WaitIdle());
    EXPECT_EQ(frame.Core().Position, static_cast<int32_t>(DevotionalPosition(3, 15)));
    EXPECT_FALSE(ItemShown(*frame.Toolbar(), "SubCombo"));
    // Only the return of the box is checked here; which of the day's three readings opens is left
    // open.
    frame.Toolbar()->FindButton("PrevBtn")->Click();
    ASSERT_TRUE(shown.WaitIdle());
    EXPECT_TRUE(ItemShown(*frame.Toolbar(), "SubCombo"));

    // A picked date.
    frame.Picker()->setDate(QDate(2026, 5, 1));
    // QDateEdit reports a date set from code as well, so unlike the combo box it needs no signal
    // emitted by hand.
    ASSERT_TRUE(shown.WaitIdle());
    EXPECT_EQ(frame.Core().Position, static_cast<int32_t>(DevotionalPosition(5, 1)));
}

TEST(DateContentFrame, ARestoredWindowOpensAtTodayAndBackGoesToTheSavedDay) {
    platform::TManualClock clock;
    platform::TScopedClock scoped(clock);
    SetDay(clock, 2026, 3, 14);
    TReadingFixture fixture;
    // Parameters are name=value lines, so the saved position is passed as text.
    const std::string january1 = std::to_string(DevotionalPosition(1, 1));
    TShownFrame<TDateContentFrame> shown(LibraryBook(12, 3, TBookType::btDateIndexed),
                                         fixture.Open(DevotionalBook(), "daily"),
                                         {"sec=" + january1, "desktop=1"});
    ASSERT_TRUE(shown.WaitIdle());
    // With the desktop parameter the saved section does not decide where the book opens; it
    // becomes the place that GoBack returns to.
    EXPECT_EQ(shown.Frame.Core().Position, static_cast<int32_t>(DevotionalPosition(3, 14)));
    // The parameter is used up on opening, so the same lines no longer mark a restore.
    EXPECT_FALSE(HasParam(shown.Frame.Params, kDesktopParam));
    shown.Frame.GoBack();
    ASSERT_TRUE(shown.WaitIdle());
    EXPECT_EQ(shown.Frame.Core().Position, static_cast<int32_t>(DevotionalPosition(1, 1)));
}

TEST(TourMenu, ABookWithToursShowsTheButtonAndAPictureThatCannotBeReadKeepsTheBookOpen) {
    TReadingFixture fixture;
    // The book is opened as "book/toured", so this is the folder in which its tour pictures are
    // looked for.
    std::filesystem::create_directories(fixture.Dir.Folder() + "book");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(fixture.Dir.Folder() + "book/good.bmp"), "BMP"));
    TBookDesc desc = SmallBook(TBookType::btLiterature);
    desc.Contents.Entries = {ContentsEntry(0, 1, "One"), ContentsEntry(1, 1, "Two")};
    // Each tour has a single contents entry against the book's two, which is how the row count at
    // the end tells a tour from the whole contents.
    const auto tour = [](const char* title, const char* picture) {
        TTourDesc t;
        t.Title = title;
        t.Image = picture;
        t.Contents.Entries = {ContentsEntry(1, 1, "to")};
        return t;
    };
    // Only the first picture lies in the book's folder; the second names no file there and the
    // third is an absolute path elsewhere. All three tours still get their menu item.
    desc.Tours = {tour("Good", "good.bmp"), tour("Missing", "missing.bmp"),
                  tour("Outside", "/etc/passwd")};
    TShownFrame<TLitContentFrame> shown(LibraryBook(6, 1, TBookType::btLiterature),
                                        fixture.Open(desc, "book/toured"), {});
    ASSERT_TRUE(shown.WaitIdle());
    TLitContentFrame& frame = shown.Frame;
    ASSERT_NE(frame.Toolbar(), nullptr);
    EXPECT_TRUE(ItemShown(*frame.Toolbar(), "TourBtn"));
    // Right after the contents button.
    EXPECT_GT(frame.Toolbar()->FindItem("TourBtn")->x(), frame.Toolbar()->FindItem("TOCBtn")->x());
    QMenu* menu = frame.TourMenu();
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[1]->text(), "Missing");
    // Items are named "ti" and their zero-based index, so the second one is "ti1".
    EXPECT_EQ(menu->actions()[1]->objectName(), "ti1");
    // value(0) gives an invalid size when the icon has none, so a picture that was not loaded
    // fails the check without an out-of-range access.
    EXPECT_EQ(menu->actions()[0]->icon().availableSizes().value(0), QSize(8, 8));
    // An item is its picture's height and 8 pixels high, and as wide as caption, picture and 12.
    menu->ensurePolished();
    menu->adjustSize();
    EXPECT_EQ(menu->actionGeometry(menu->actions()[0]).height(), 8 + 8);
    // Only a lower bound: the items of a menu column share the width of the widest, and "Missing"
    // is longer than "Good".
    EXPECT_GE(menu->actionGeometry(menu->actions()[0]).width(),
              menu->fontMetrics().horizontalAdvance("Good") + 8 + 12);
    // Choosing a tour shows the contents with the tour's entries only.
    frame.SetTOCVisible(false);
    menu->actions()[0]->trigger();
    EXPECT_TRUE(frame.IsTOCVisible());
    // The buttons run one ahead of the menu: the tour at menu index 0 has button 1.
    EXPECT_EQ(frame.TOCManager()->TourButtons()[1]->State(), bsDown);
    EXPECT_EQ(frame.TOCManager()->Tree()->model()->rowCount(), 1);

    // A book without tours hides the button.
    TReadingFixture plain;
    TShownFrame<TLitContentFrame> other(LibraryBook(6, 1, TBookType::btLiterature),
                                        plain.Open(SmallBook(TBookType::btLiterature), "plain"),
                                        {});
    ASSERT_TRUE(other.WaitIdle());
    EXPECT_FALSE(ItemShown(*other.Frame.Toolbar(), "TourBtn"));
    EXPECT_TRUE(other.Frame.TourMenu()->isEmpty());
}

TEST(BookContentFrame, GoingBackToABookTheLibraryLostStaysWhereItIs) {
    TReadingFixture fixture;
    TShownFrame<TBookContentFrame> shown(LibraryBook(8, 3, TBookType::btLiterature),
                                         fixture.Open(SectionedBook(), "sections"), {"sec=20"});
    ASSERT_TRUE(shown.WaitIdle());
    // Position 40 belongs to the unknown book, so it must not be applied to the open one. Both the
    // position 20 and the book's identity have to survive the call.
    shown.Frame.GoToLocation(TBookID{77, 77}, 40);
    ASSERT_TRUE(shown.WaitIdle());
    EXPECT_EQ(shown.Frame.Core().Position, 20);
    EXPECT_EQ(shown.Frame.BookID, (TBookID{8, 3}));
}

}  // namespace orinthe::test
