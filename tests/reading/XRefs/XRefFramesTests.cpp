/*
 * Drives the cross-reference pane and the collection window over a small library built anew for
 * each test. Pane tests set a verse, wait until the number of gatherings reaches the expected
 * total with none pending, and read the captions out of the tree's model. Window tests open the
 * collection with parameter lines, then type, step or press keys and check the verse, the tree and
 * the links. Windows share verses through a sync manager, where a verse is first posted and then
 * broadcast. Panes and windows hold a plain pointer to the library, so they must be destroyed
 * before it.
 */
#include "reading/XRefs/XRefFrames.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bookwriter/TSKWriter.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Library/FileNotifiers.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/LibraryFixtures.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Scripture/BibleUtils.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "reading/Frames/ScriptureContentFrames.h"
#include "reading/ReadingTestSupport.h"
#include "reading/XRefs/Core/XRefWindows.h"
#include "reading/XRefs/XRefContentFrames.h"
#include "shell/Content/Core/ContentLinks.h"
#include "shell/Controls/CaptionTreeViews.h"
#include "shell/Controls/ComboPopups.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "support/RegisteredInstances.h"
#include "support/Waits.h"

namespace orinthe::test {
namespace {

const TVerseRef kJohn316 = MakeVerseRef(43, 3, 16);

// Lets the event loop run for the time given.
void Pump(int milliseconds) {
    // Runs for the full time, unlike WaitFor, which ends once its condition holds. That makes it
    // fit for showing that nothing more happens.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Every caption of the model, depth first (the nodes are read as they are visited).
void Captions(const QAbstractItemModel& model, const QModelIndex& parent, std::string& out) {
    // Writes a node before its children, one caption to a line. The row count is asked again on
    // each turn, so rows that appear during the walk are visited too.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        out += index.data().toString().toStdString() + "\n";
        Captions(model, index, out);
    }
}

// A library of a collection with entries for John 3:16 to 3:18 and a document that cites John
// 3:16, made with the book writer.
class XRefFrameTest : public ::testing::Test {
  protected:
    test::TRegisteredInstance<TToolbarManager> Toolbars{ORINTHE_RESOURCES_DIR};
    void SetUp() override {
        InitPropertyStreams();
        CreateFileNotifier();
        // Gathering opens the ".xrf" files through the program's file manager.
        if (!FileManager()) {
            CreateFileManager();
            // Remembered so that TearDown frees the file manager only if this fixture made it.
            FOwnsFileManager = true;
        }
        // A reference is book, chapter, first verse and last verse, so {45, 5, 8, 8} is the single
        // verse shown as "Ro 5:8". A group's title becomes a heading row; an empty title gives
        // none.
        std::vector<TTSKEntry> entries(3);
        entries[0].Groups = {{"Love", {{45, 5, 8, 8}, {62, 4, 9, 10}}}};
        entries[1].Groups = {{"", {{43, 1, 1, 1}}}};
        entries[2].Groups = {{"", {{43, 5, 24, 24}}}};
        // Each verse is paired with the index of its entry: John 3:16 uses entry 0 with the "Love"
        // group, 3:17 entry 1 and 3:18 entry 2. The collection is book 893 of publisher 0, the
        // numbers FindBook is given later.
        WriteTSKCollection(F.Lib + "tsk/tsk.mxp", {0, 893, "Treasury", "1-66"},
                           {{{43, 3, 16}, 0}, {{43, 3, 17}, 1}, {{43, 3, 18}, 2}}, entries);
        Document =
            F.AddDocument("Sermon.html", "<html><body><p>Read John 3:16 today.</p></body></html>");
        Library =
            std::make_unique<TLibraryManager>(std::make_shared<TFixedPathSupplier>(F.Folders()));
        TLibraryBuilderOptions options;
        options.UKLocale = false;
        options.CacheFileName = F.CacheFile();
        TLibraryBuilder builder(options);
        // Runs after the collection and the document are written, so that the library finds both.
        Library->Rebuild(&builder, true);
        Desktop = F.Dir.Folder() + "desktop/";
        std::filesystem::create_directories(Desktop);
    }
    // The pane goes first because it points into the library, and the notifier is freed once both
    // are gone.
    void TearDown() override {
        Pane.reset();
        Library.reset();
        FreeFileNotifier();
        if (FOwnsFileManager) FreeFileManager();
    }
    // The fixture owns the pane, so the reference holds until TearDown or the next call.
    TXRefFrame& MakePane() {
        Pane = std::make_unique<TXRefFrame>(Library.get(), Desktop);
        Pane->resize(271, 381);
        Pane->show();
        return *Pane;
    }
    // The count is the total since the pane was made, so a second gathering is awaited as 2. One
    // gathering too many makes the wait fail as well.
    bool Gathered(TXRefFrame& pane, int32_t count) {
        return WaitFor([&] { return pane.GatherCount() == count && !pane.GatheringPending(); });
    }
    std::string Shown(const TXRefFrame& pane) {
        std::string out;
        Captions(*pane.Model(), {}, out);
        return out;
    }

    TLibraryFixture F;
    std::unique_ptr<TLibraryManager> Library;
    std::unique_ptr<TXRefFrame> Pane;
    std::string Document;
    std::string Desktop;
    bool FOwnsFileManager = false;
    TContentSyncManager Syncing;
};

TEST_F(XRefFrameTest, VersesLessThan250msApartGatherOnceForTheLast) {
    TXRefFrame& pane = MakePane();
    pane.SetVerseLater(MakeVerseRef(43, 3, 17));
    pane.SetVerseLater(MakeVerseRef(43, 3, 18));
    pane.SetVerseLater(kJohn316);
    EXPECT_EQ(pane.LatentTimer()->interval(), 250);
    ASSERT_TRUE(Gathered(pane, 1));
    // Longer than the 250 ms interval, so a gathering left over from one of the earlier verses
    // would show in the count.
    Pump(400);
    EXPECT_EQ(pane.GatherCount(), 1);
    EXPECT_EQ(pane.Verse(), kJohn316);
    EXPECT_EQ(pane.RefLabel(), "Jn 3:16");
    const std::string shown = Shown(pane);
    EXPECT_NE(shown.find("Ro 5:8"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Reference 1"), std::string::npos) << shown;
}

TEST_F(XRefFrameTest, LoadingShowsUntilThePostedGatheringRunsAndTheLastVerseWins) {
    TXRefFrame& pane = MakePane();
    pane.SetVerse(MakeVerseRef(43, 3, 17));
    // Nothing is gathered inside the call: "Loading..." stands until the posted call.
    EXPECT_EQ(pane.GatherCount(), 0);
    ASSERT_EQ(pane.Model()->rowCount(), 1);
    EXPECT_EQ(pane.Model()->index(0, 0).data().toString(), "Loading...");
    // No events run between the two calls, so one gathering serves both and the count ends at 1.
    pane.SetVerse(kJohn316);
    ASSERT_TRUE(Gathered(pane, 1));
    EXPECT_EQ(pane.Verse(), kJohn316);
}

TEST_F(XRefFrameTest, TheSameVerseKeepsTheTreeItsExpansionAndScroll) {
    TXRefFrame& pane = MakePane();
    // Small enough that the expanded tree needs its scroll bar.
    pane.resize(200, 90);
    pane.SetVerse(kJohn316);
    ASSERT_TRUE(Gathered(pane, 1));
    pane.Tree()->expandAll();
    Pump(50);
    // The second top-level node is closed while the first stays open, so both states are checked
    // later. The index is used again after the second SetVerse, which relies on the model not
    // being rebuilt.
    const QModelIndex first = pane.Model()->index(1, 0);
    pane.Tree()->collapse(first);
    Pump(50);
    QScrollBar* bar = pane.Tree()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Scrolled to the end, because a rebuilt tree would start at the top and give another value.
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();

    pane.SetVerse(kJohn316);
    Pump(100);
    EXPECT_EQ(pane.GatherCount(), 1);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_FALSE(pane.Tree()->isExpanded(first));
    EXPECT_TRUE(pane.Tree()->isExpanded(pane.Model()->index(0, 0)));

    // Another verse starts from a new tree.
    pane.SetVerse(MakeVerseRef(43, 3, 17));
    ASSERT_TRUE(Gathered(pane, 2));
    // The document cites only 3:16, so nothing but the collection is left, and its untitled group
    // adds no heading.
    EXPECT_EQ(Shown(pane), "My Library\nCross References\nTreasury\nJn 1:1\n");
}

TEST_F(XRefFrameTest, ARemovedDocumentsNodeGoes) {
    TXRefFrame& pane = MakePane();
    pane.SetVerse(kJohn316);
    ASSERT_TRUE(Gathered(pane, 1));
    pane.Tree()->expandAll();
    ASSERT_NE(Shown(pane).find("Sermon"), std::string::npos);
    std::filesystem::remove(Document);
    // The tree is read straight after this call with no events run, so the node has to go within
    // the notification itself.
    FileNotifier()->Notify(Document, TFileChangeKind::fcRemoved);
    const std::string shown = Shown(pane);
    EXPECT_EQ(shown.find("Sermon"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Treasury"), std::string::npos) << shown;
    // The library took it out of the selection too.
    for (const auto& book : pane.Selection().Books) EXPECT_NE(book->FileName, Document);
}

TEST_F(XRefFrameTest, ARebuiltLibraryIsReadAgain) {
    TXRefFrame& pane = MakePane();
    pane.SetVerse(kJohn316);
    ASSERT_TRUE(Gathered(pane, 1));
    // Written after the pane was made, so the new option can only come in through the rebuild.
    F.Dir.Write("desktop/xrefoptions.ini", "[Options]\r\nMyDocuments=0\r\n");
    TLibraryBuilderOptions options;
    options.UKLocale = false;
    options.CacheFileName = F.CacheFile();
    TLibraryBuilder builder(options);
    Library->Rebuild(&builder, true);
    EXPECT_FALSE(pane.Selection().MyDocuments);
    for (const auto& book : pane.Selection().Books) EXPECT_NE(book->FileName, Document);
    // The verse shown is gathered again from the new books.
    ASSERT_TRUE(Gathered(pane, 2));
    EXPECT_EQ(Shown(pane).find("Sermon"), std::string::npos);
}

TEST_F(XRefFrameTest, AClickOnAReferenceGivesItsBookAndVerse) {
    TXRefFrame& pane = MakePane();
    TLibraryBookPtr clicked;
    int32_t value = 0;
    pane.OnXRefClick = [&](const TLibraryBookPtr& book, int32_t v) {
        clicked = book;
        value = v;
    };
    pane.SetVerse(kJohn316);
    ASSERT_TRUE(Gathered(pane, 1));
    pane.Tree()->expandAll();
    // Read from the inside out: "My Library", then "Cross References", then "Treasury", each the
    // first row of its parent.
    const QModelIndex treasury =
        pane.Model()->index(0, 0, pane.Model()->index(0, 0, pane.Model()->index(0, 0)));
    // Row 0 is the heading "Love", which is not hot, so the first reference is row 1.
    const QModelIndex romans = pane.Model()->index(1, 0, treasury);
    ASSERT_EQ(romans.data().toString(), "Ro 5:8");
    EXPECT_TRUE(pane.Tree()->IsHot(romans));
    EXPECT_FALSE(pane.Tree()->IsHot(pane.Model()->index(0, 0, treasury)));
    pane.Tree()->OnEntryClick(romans);
    ASSERT_TRUE(clicked);
    // The book handed over has the number -101, not the collection's own 893.
    EXPECT_EQ(clicked->GetBookID(), (TBookID{0, -101}));
    EXPECT_EQ(value, static_cast<int32_t>(MakeVerseRef(45, 5, 8)));
}

// The collection window over the same library.
class XRefContentFrameTest : public XRefFrameTest {
  protected:
    // The parameters are assigned before the book is loaded, so that "ref" and "linked" are in
    // place by then. Callers pass a temporary list, which is gone once the statement that calls
    // this ends.
    TXRefContentFrame& Open(const TParamLines& params) {
        Frame = std::make_unique<TXRefContentFrame>(Library.get(), &Syncing);
        Frame->resize(400, 300);
        Frame->show();
        Frame->AssignParams(&params);
        Frame->OwnLoadBook(Library->Books().FindBook(0, 893));
        return *Frame;
    }
    // Setting the text presses no key, so the change is passed on by hand.
    void Type(const std::string& text) {
        Frame->Toolbar()->FindEdit("Navigator")->setText(QString::fromStdString(text));
        Frame->NavigatorChanged();
    }
    // The window points into the library, so it must go before the base class frees that.
    void TearDown() override {
        Frame.reset();
        XRefFrameTest::TearDown();
    }
    std::unique_ptr<TXRefContentFrame> Frame;
};

TEST_F(XRefContentFrameTest, OpensUnlinkedAtGenesisAndNavigates) {
    TXRefContentFrame& frame = Open({});
    EXPECT_FALSE(frame.Linked());
    EXPECT_EQ(frame.Verse(), MakeVerseRef(1, 1, 1));
    EXPECT_EQ(frame.RootCaption(), "Cross references for Genesis 1:1");
    EXPECT_EQ(frame.GetCaption(), "Treasury");
    EXPECT_EQ(frame.NavigatorText(), "Genesis 1:1");

    // A verse alone keeps the book and chapter: from Genesis 1:1, ":5" leads to Genesis 1:5.
    Type(":5");
    EXPECT_EQ(frame.Verse(), MakeVerseRef(1, 1, 5));
    // Text that is no reference leaves the verse alone, and the navigator goes back to showing it.
    Type("no reference");
    EXPECT_EQ(frame.Verse(), MakeVerseRef(1, 1, 5));
    EXPECT_EQ(frame.NavigatorText(), "Genesis 1:5");

    Type("John 3:16");
    // The heading "Love" and its two references make three items, all under the one root row.
    EXPECT_EQ(frame.Items().size(), 3u);
    ASSERT_EQ(frame.Tree()->model()->rowCount(), 1);
    EXPECT_EQ(frame.Tree()->model()->rowCount(frame.Tree()->model()->index(0, 0)), 3);
    EXPECT_NE(frame.GetContentURL().find("ref=Jn+3%3a16"), std::string::npos)
        << frame.GetContentURL();
    frame.Step(+1);
    EXPECT_EQ(frame.Verse(), MakeVerseRef(43, 3, 17));

    // Values with "&", "=" and "%" come back from the saved link as they were.
    frame.SetParam("caption", "A&B=C%D");
    const std::string link = frame.GetContentURL();
    ASSERT_EQ(link.rfind("BOOK:", 0), 0u) << link;
    // Drops the five characters of "BOOK:" before the parameters are read back.
    const TParamLines read = ReadBookContentBody(link.substr(5));
    EXPECT_EQ(GetParamValue(read, "caption"), "A&B=C%D") << link;
    EXPECT_EQ(GetParamValue(read, "ref"), "Jn 3:17") << link;
    EXPECT_EQ(GetParamValue(read, "book"), "893") << link;
}

// Keys only: neither the focus nor the selection was drawn, and Enter followed nothing.
TEST_F(XRefContentFrameTest, TheKeysMoveAVisibleSelectionAndEnterFollowsTheReference) {
    TXRefContentFrame& frame = Open({"ref=Jn 3:16"});
    std::vector<std::string> followed;
    frame.OnFollowLink = [&](TContentFrame*, const std::string& link) { followed.push_back(link); };
    TCaptionTreeView* tree = frame.Tree();
    // F6 reaches the tree after the navigator (it went past the frame to the library pane).
    const std::vector<QWidget*> panes = frame.KeyPanes();
    ASSERT_EQ(panes.size(), 2u);
    EXPECT_EQ(panes[1], tree);
    // A widget has the keyboard focus only in the active window, so the window is activated before
    // the tree is given focus.
    frame.activateWindow();
    ASSERT_TRUE(orinthe::test::WaitActive(&frame));
    tree->setFocus();
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return tree->hasFocus(); }));
    const QModelIndex root = tree->model()->index(0, 0);
    tree->setCurrentIndex(root);
    // Down to the first reference (past any heading).
    size_t reference = 0;
    while (reference < frame.Items().size() && IsXRefHeading(frame.Items()[reference])) ++reference;
    ASSERT_LT(reference, frame.Items().size());
    // The root is current at the start, so row n takes n + 1 presses. Here the heading is row 0
    // and the reference row 1, which makes two.
    for (size_t i = 0; i <= reference; ++i) QTest::keyClick(tree, Qt::Key_Down);
    const QModelIndex row = tree->model()->index(static_cast<int>(reference), 0, root);
    EXPECT_EQ(tree->currentIndex(), row);
    EXPECT_TRUE(tree->selectionModel()->isSelected(row)) << "the current row is drawn chosen";
    // The current row is painted with a focus frame.
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = QRect(0, 0, 120, 18);
    QImage plain(120, 18, QImage::Format_ARGB32);
    QImage focused(120, 18, QImage::Format_ARGB32);
    // Paints the same row twice on white with only the focus flag changed, so any difference
    // between the images comes from the focus.
    for (QImage* image : {&plain, &focused}) {
        image->fill(Qt::white);
        QPainter painter(image);
        QStyleOptionViewItem o = option;
        o.state.setFlag(QStyle::State_HasFocus, image == &focused);
        tree->itemDelegate()->paint(&painter, o, row);
    }
    EXPECT_NE(plain, focused) << "no focus frame";
    QTest::keyClick(tree, Qt::Key_Return);
    tree->setCurrentIndex(root);
    // Return and Enter are separate key codes, so each is tried: Return on the reference, Enter on
    // the root, which follows the verse itself.
    QTest::keyClick(tree, Qt::Key_Enter);
    EXPECT_EQ(followed, (std::vector<std::string>{XRefItemLink(frame.Items()[reference]),
                                                  XRefRootLink(MakeVerseRef(43, 3, 16))}));
}

TEST_F(XRefContentFrameTest, StepsStopAtTheEndsOfTheBible) {
    TXRefContentFrame& frame = Open({"ref=Rev 22:21"});
    EXPECT_EQ(frame.Verse(), MakeVerseRef(66, 22, 21));
    // Revelation 22:21 is the last verse, and a step beyond it stays there instead of wrapping
    // round to Genesis.
    frame.ToolbarClick("NextBtn");
    EXPECT_EQ(frame.Verse(), MakeVerseRef(66, 22, 21));
    Type("Genesis 1:1");
    frame.ToolbarClick("PrevBtn");
    EXPECT_EQ(frame.Verse(), MakeVerseRef(1, 1, 1));
}

TEST_F(XRefContentFrameTest, ACollectionGoneFromTheLibraryShowsNothing) {
    TXRefContentFrame& frame = Open({"ref=Jn 3:16"});
    // A copy is renumbered, so the library keeps its own 893 and has no book 894.
    auto gone = std::make_shared<TLibraryBook>(*Library->Books().FindBook(0, 893));
    gone->BookNum = 894;
    frame.OwnLoadBook(gone);
    // Not even the root row is left, while the navigator still shows the verse, spelled out from
    // "Jn".
    EXPECT_EQ(frame.Tree()->model()->rowCount(), 0);
    EXPECT_EQ(frame.NavigatorText(), "John 3:16");
}

TEST_F(XRefContentFrameTest, ALinkedWindowDoesNotEchoTheVerseItReceives) {
    TContentSyncManager& sync = Syncing;
    int received = 0;
    // A second client that counts what it is sent; an echo from the window would raise the count.
    TClient* other = sync.AddClient(this, nullptr, [&](TClient*, TVerseRef) { ++received; });
    TXRefContentFrame& frame = Open({"linked=1"});
    ASSERT_TRUE(frame.Linked());

    // Posting only stores the verse; the broadcast delivers it to the linked window.
    sync.PostLocation(other, kJohn316);
    sync.Broadcast();
    EXPECT_EQ(frame.Verse(), kJohn316);
    // Nothing waits to go back to the sender.
    EXPECT_EQ(sync.PendingLocation(), 0u);
    // Had the window posted the verse back, this second broadcast would deliver it to the sender.
    sync.Broadcast();
    EXPECT_EQ(received, 0);

    // Its own moves go to the others.
    frame.Step(+1);
    EXPECT_EQ(sync.PendingLocation(), MakeVerseRef(43, 3, 17));
    sync.Broadcast();
    EXPECT_EQ(received, 1);
    // The callback refers to a local counter and the sync manager outlives the test body, so the
    // client is removed here.
    sync.RemoveClient(other);
}

TEST(TSKContentFrame, ShowsThePaneForTheVerseAndKeepsItInItsLink) {
    TTSKContentFrame frame(nullptr);
    const TParamLines params = {"ref=Jn 3:16"};
    frame.AssignParams(&params);
    frame.ShowReference();
    EXPECT_EQ(frame.GetCaption(), "Cross References");
    EXPECT_EQ(frame.GetShortCaption(), "XRefs");
    // The reference stands in this link unencoded, with its space and colon, unlike in the
    // collection window's link.
    EXPECT_EQ(frame.GetContentURL(), "TSK:ref=Jn 3:16");
    // The running timer shows that the verse has reached the pane and that its gathering is still
    // to come.
    EXPECT_TRUE(frame.XRefs()->LatentTimer()->isActive());
}

}  // namespace
}  // namespace orinthe::test
