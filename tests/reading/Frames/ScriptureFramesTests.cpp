/*
 * Runs Bible, commentary and word-book frames on small generated books and checks where they stand
 * after moves, clicks, link broadcasts, book switches and toolbar buttons. The fixture opens a
 * frame, waits for its page and keeps it in a list; a test then acts on it, lets the frames settle
 * and compares the navigator box, the frame's position and the hand marker in the page. Linked
 * frames meet in one sync manager, whose broadcast runs when the event loop is idle, so a check
 * made before settling would see the old verse. Further tests turn page selections into word
 * positions in the book and match windows to their help pages.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QWheelEvent>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "engine/Books/MapFiles.h"
#include "engine/Library/LibraryBooks.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Scripture/BibleUtils.h"
#include "reading/Files/FileContentFrames.h"
#include "reading/Frames/BibleContentFrames.h"
#include "reading/Frames/Core/ContentSyncing.h"
#include "reading/Frames/TopicContentFrames.h"
#include "reading/Frames/WordContentFrames.h"
#include "reading/Pages/Core/DOMUtils.h"
#include "reading/ReadingTestSupport.h"
#include "reading/XRefs/XRefContentFrames.h"
#include "readingcore/Frames/BookFrameFixtures.h"
#include "readingcore/ReadingFixtures.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Controls/ComboPopups.h"
#include "shell/Controls/ScriptureCombos.h"
#include "shell/Controls/VirtualCombos.h"
#include "shell/Controls/VirtualListBoxes.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/MainWindow/Core/MainCommands.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "support/FakeShell.h"
#include "support/RegisteredInstances.h"

namespace orinthe::test {

namespace {

// Book 43 is John, so John(3, 16) is John 3:16.
TVerseRef John(int32_t chapter, int32_t verse) {
    return MakeVerseRef(43, chapter, verse);
}

// Supplies what a frame needs around it: registered history and toolbar managers, a fake shell,
// and parts that lead to one shared sync manager. Frames made by Open belong to the fixture, so
// tests hold plain references to them.
class ScriptureFrameTest : public ::testing::Test {
  protected:
    test::TRegisteredInstance<THistoryManager> History;
    test::TRegisteredInstance<TToolbarManager> Toolbars{ORINTHE_RESOURCES_DIR};
    void SetUp() override {
        // Must come before the first Open, since frames are built on Parts and find the sync
        // manager there.
        Parts.SyncPart = &Syncing;
        BroadcastWhenIdle(Syncing);
    }
    // Closes the frames while the managers, the parts and the sync manager they use are still
    // alive.
    void TearDown() override { Frames.clear(); }
    // Builds a frame in the order it needs: parameters first, then the book, then AfterShow, and
    // returns once the page is idle. The number in desc names both the reader and the book, so
    // books opened in one test should have different numbers. The reference stays valid when more
    // frames are opened, because the list holds pointers and moves just those when it grows.
    template <class TFrame>
    TFrame& Open(const TBookDesc& desc, const TParamLines& params,
                 const std::function<void(TLibraryBook&)>& adjust = {}) {
        auto reader = Fixture.Open(desc, "book" + std::to_string(desc.Pub));
        auto book = LibraryBookOf(desc, "Book " + std::to_string(desc.Pub));
        // Flags such as HasStrongs have to be set here, before LoadBook gets the book.
        if (adjust) adjust(*book);
        auto frame = std::make_unique<TFrame>(&Parts);
        TFrame& f = *frame;
        f.resize(500, 300);
        f.show();
        f.AssignParams(&params);
        f.LoadBook(book, reader);
        f.AfterShow();
        Frames.push_back(std::move(frame));
        WaitIdle(f);
        return f;
    }
    // A position of 0 or more shows that the frame has found its place. ASSERT_TRUE leaves just
    // this function on a timeout, so the caller goes on and its own checks fail as well.
    static void WaitIdle(TBookContentFrame& f) {
        ASSERT_TRUE(
            WaitFor([&] { return !f.Busy() && f.Browser()->IsReady() && f.Core().Position >= 0; }));
        // The value is not used; the script makes one round trip to the page before the test goes
        // on.
        Evaluate(*f.Browser(), "0");
    }
    // One pass is not enough for linked frames: a frame already found idle can be set moving by a
    // broadcast that comes while another is waited for. Three rounds of events and waiting let
    // such a chain, from the leader to the shared verse to the followers, run out.
    static void Settle(std::initializer_list<TBookContentFrame*> frames) {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            for (TBookContentFrame* f : frames) WaitIdle(*f);
        }
    }
    // The verse number in front of the hand marker, "" without one.
    static QString MarkedVerse(TBookContentFrame& f) {
        // Gives "markers:0" or "markers:2" when the page does not have exactly one hand, and an
        // empty string when nothing stands before it, so a failed comparison tells the cases
        // apart.
        return Evaluate(*f.Browser(),
                        "(function(){var m=document.querySelectorAll('img.pointer');"
                        "if(m.length!==1)return 'markers:'+m.length;"
                        "var s=m[0].previousElementSibling;return s?s.textContent:'';})()")
            .toString();
    }
    // A wheel turn over the page, as the view's input widget gets it.
    static void Wheel(TBibleContentFrame& f, int delta, Qt::KeyboardModifiers modifiers) {
        // The web view hands its input to an inner widget, its focus proxy; an event sent to the
        // view itself would not take the path of a real wheel turn.
        QWidget* input = f.Browser()->focusProxy();
        ASSERT_NE(input, nullptr);
        // Just the angle is given, in eighths of a degree: 120 is one notch of 15 degrees. The
        // pixel delta stays empty, as with an ordinary mouse.
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        // sendEvent delivers before it returns, so an event on the stack is enough.
        QCoreApplication::sendEvent(input, &event);
    }
    // Navigate() is called directly, and what it does to the box can be checked at once; the page
    // and linked frames need Settle first.
    static void Type(TScriptureContentFrame& f, const std::string& text) {
        f.Toolbar()->FindEdit("Navigator")->setText(QString::fromStdString(text));
        f.Navigate();
    }

    // A script that selects a range in verse 3 of a page of John 3: p is the verse's paragraph,
    // t its last text node, n the element after the next anchor; the statements given set up
    // the range r.
    static QString SelectInVerse3(const QString& setUp) {
        // setUp is placed in front of a semicolon, so it needs none at its end. Earlier ranges are
        // removed first, which leaves the new one as the sole selection.
        return QString(
                   "(function(){var p=document.getElementById('fs3').nextElementSibling;"
                   "var t=p.lastChild;var n=document.getElementById('fs4').nextElementSibling;"
                   "var r=document.createRange();%1;"
                   "var s=getSelection();s.removeAllRanges();s.addRange(r);return 0;})()")
            .arg(setUp);
    }
    // The book location of the selection the script makes: the page gives the anchor before
    // each end and its HTML up to there, which are counted in the reader's HTML of the page.
    static std::optional<TBookLocation> SelectionLocation(TBibleContentFrame& f,
                                                          const QString& script,
                                                          uint8_t strongsAware) {
        // The selection has to stay in the page until both ends have been asked for below.
        Evaluate(*f.Browser(), script);
        std::optional<TBookPoint> points[2];
        for (int i = 0; i < 2; ++i) {
            QJsonValue v;
            // Tells a reply from no reply yet, since v alone could not: a null reply looks like
            // its starting value. Both are captured by reference and stay in scope during the
            // wait.
            bool done = false;
            f.Browser()->CallBridge("pointHtml",
                                    QJsonArray{QString(i == 0 ? "start" : "end"), 0, 0},
                                    [&](const QJsonValue& r) {
                                        v = r;
                                        done = true;
                                    });
            WaitFor([&] { return done; });
            const std::string anchor = v["anchor"].toString().toStdString();
            const std::string html = v["html"].toString().toStdString();
            // The bits chosen by strongsAware decide whether a tag such as <G25> in the text
            // counts as a word, and so shift the numbers of the words after it.
            points[i] = PagePointToBookPoint(
                {anchor, html}, f.PageHtml(),
                static_cast<TWordScanOptions>(f.Core().Reader().GetScanOptions(strongsAware)));
            // If one end cannot be placed there is no location; callers assert on that before they
            // compare.
            if (!points[i]) return std::nullopt;
        }
        return MakeBookLocation(*points[0], *points[1]);
    }

    TFakeShell Shell;
    TReadingFixture Fixture;
    TContentSyncManager Syncing;
    TFakeBookFrameParts Parts;
    // Declared last and therefore destroyed first, ahead of the Parts and Syncing that the frames
    // point to.
    std::vector<std::unique_ptr<TBookContentFrame>> Frames;
};

}  // namespace

TEST_F(ScriptureFrameTest, ABibleOpensAtItsVerseWithTheHandAfterTheVerseNumber) {
    auto& bible = Open<TBibleContentFrame>(JohnBible(21), {"ref=John 3:16"});
    EXPECT_EQ(bible.BoxLocation(), John(3, 16));
    EXPECT_EQ(bible.Toolbar()->GetEditText("Navigator"), "John 3:16");
    EXPECT_EQ(MarkedVerse(bible), "16");
    // The parameter is rewritten in the short form of the book's name, while the box keeps the
    // long one.
    EXPECT_EQ(GetParamValue(bible.Params, "ref"), "Jn 3:16");

    // A negative "sec" carries a verse.
    auto& other = Open<TBibleContentFrame>(
        JohnBible(22), {"sec=" + std::to_string(-static_cast<int32_t>(John(4, 2)))});
    EXPECT_EQ(other.BoxLocation(), John(4, 2));
    // A verse past the end of a chapter stays in it.
    Type(other, "John 3:99");
    Settle({&other});
    // Just the chapter is pinned down; the test leaves open which verse of John 3 is chosen.
    EXPECT_EQ(VerseRefChapter(other.BoxLocation()), 3);
}

// The steps form one chain: each expected verse follows from where the step before it ended, so a
// step added or moved changes the ones after it. John 3 has 36 verses, hence the start at 3:35,
// one step short of the chapter's end.
TEST_F(ScriptureFrameTest, VerseStepsKeysAndTheWheel) {
    auto& bible = Open<TBibleContentFrame>(JohnBible(23), {"ref=John 3:35"});
    // Verse is the place the frame must hold once Act has run and the frame has settled.
    struct TCase {
        std::function<void()> Act;
        TVerseRef Verse;
    };
    const TCase cases[] = {
        {[&] { bible.StepVerse(vsNextVerse); }, John(3, 36)},
        {[&] { bible.StepVerse(vsNextVerse); }, John(4, 1)},  // over the chapter's end
        {[&] { bible.StepVerse(vsPreviousVerse); }, John(3, 36)},
        {[&] {
             bible.HandleKey({Qt::Key_Up, 0});
         },
         John(3, 35)},
        {[&] {
             bible.HandleKey({Qt::Key_Down, 0});
         },
         John(3, 36)},
        {[&] { bible.WheelScroll(120); }, John(3, 35)},
        {[&] { bible.WheelScroll(-120); }, John(3, 36)},
        {[&] { bible.WheelScroll(0); }, John(3, 36)},
        {[&] { Wheel(bible, 120, Qt::NoModifier); }, John(3, 35)},
        {[&] { Wheel(bible, -120, Qt::NoModifier); }, John(3, 36)},
        {[&] { Wheel(bible, 120, Qt::ControlModifier); }, John(3, 36)},  // zooms instead
        {[&] { bible.StepVerse(vsNextChapter); }, John(4, 1)},
        {[&] { bible.StepVerse(vsPreviousChapter); }, John(3, 1)},
        // The toolbar's chapter buttons.
        {[&] { bible.Toolbar()->FindButton("NextChapterBtn")->Click(); }, John(4, 1)},
        {[&] { bible.Toolbar()->FindButton("PrevChapterBtn")->Click(); }, John(3, 1)},
        {[&] { bible.StepVerse(vsPreviousVerse); }, John(3, 1)},  // the book's start
    };
    int step = 0;
    for (const TCase& c : cases) {
        // The path is 3:35, 3:36, 4:1, 3:36 and so on. A positive wheel delta goes back a verse, a
        // negative one forward, and 0 leaves it alone. WheelScroll is called directly first, then
        // reached through real wheel events. A step to the previous chapter from 4:1 lands on 3:1,
        // not on the last verse, 3:36.
        c.Act();
        Settle({&bible});
        // Compared as text so that a failure prints readable verses; the step number finds the row
        // in the table.
        EXPECT_EQ(VerseRefToText(bible.BoxLocation(), 0, false), VerseRefToText(c.Verse, 0, false))
            << "step " << step;
        // The box and the hand are updated separately, the hand inside the page, so both are
        // checked.
        EXPECT_EQ(MarkedVerse(bible), QString::number(VerseRefVerse(c.Verse))) << "step " << step;
        ++step;
    }
}

TEST_F(ScriptureFrameTest, AMoveScrollsWithTheHandInPlace) {
    // Each verse starts with a block, so the hand takes a line of its own above the verse's text:
    // a scroll made before it came would leave it above the view.
    auto& bible = Open<TBibleContentFrame>(BlockVerseBible(38), {"ref=John 3:20"});
    // Rows run in order on one frame, and Verse is the verse in John 3 where that row must end.
    struct TCase {
        const char* Name;
        std::function<void()> Act;
        int32_t Verse;
    };
    const TCase cases[] = {
        {"opened", [] {}, 20},
        {"previous verse", [&] { bible.StepVerse(vsPreviousVerse); }, 19},
        {"typed", [&] { Type(bible, "John 3:30"); }, 30},
        {"previous verse", [&] { bible.StepVerse(vsPreviousVerse); }, 29},
        {"next verse", [&] { bible.StepVerse(vsNextVerse); }, 30},
        {"moved to the top", [&] { bible.MoveToPosition(bible.Core().Position - 5, true); }, 25},
    };
    // 1 when the whole hand lies between the top and bottom of the view, 0 when any of it is
    // outside, and -1 when there is not exactly one hand.
    const QString handInView =
        "(function(){var m=document.querySelectorAll('img.pointer');if(m.length!==1)return -1;"
        "var r=m[0].getBoundingClientRect();"
        "return r.top>=0&&r.bottom<=document.documentElement.clientHeight?1:0;})()";
    for (const TCase& c : cases) {
        // The verses run 20, 19, 30, 29, 30, 25. The first row does nothing, so it checks the
        // scroll made on opening. The last reads the position when it runs: one position per
        // verse, so five back from verse 30 is verse 25.
        c.Act();
        Settle({&bible});
        EXPECT_EQ(VerseRefVerse(bible.BoxLocation()), c.Verse) << c.Name;
        EXPECT_EQ(Evaluate(*bible.Browser(), handInView).toInt(), 1) << c.Name;
    }
}

TEST_F(ScriptureFrameTest, AUserScrollKeepsTheVerseAndAClickMovesIt) {
    auto& bible = Open<TBibleContentFrame>(JohnBible(24), {"ref=John 3:5"});
    auto& linked = Open<TBibleContentFrame>(JohnBible(25), {"ref=John 3:5"});
    // Both frames already stand at John 3:5, so a later change in the second can come just from
    // the first.
    bible.SetLinked(true, false);
    linked.SetLinked(true, false);
    // The trailing 0 gives the script a plain value to return. The scroll comes from the page, not
    // from a move of the frame, and so must not change the verse.
    Evaluate(*bible.Browser(), "window.scrollBy(0, 400); 0");
    Settle({&bible, &linked});
    EXPECT_EQ(bible.BoxLocation(), John(3, 5));
    EXPECT_EQ(MarkedVerse(bible), "5");
    EXPECT_EQ(linked.BoxLocation(), John(3, 5));

    // A click on the text of a verse makes it current (and the linked window follows); a click
    // on a bookmark marker does not.
    auto click = [&](const QString& selector) {
        // The element is scrolled into view before it is measured, because a click carries view
        // coordinates. The point is its centre: left 100 and width 40 give x = 120. The event
        // bubbles, so a handler higher up in the page gets it too.
        Evaluate(
            *bible.Browser(),
            QString(
                "(function(){var e=document.querySelector(\"%1\");e.scrollIntoView();"
                "var r=e.getBoundingClientRect();e.dispatchEvent(new MouseEvent('click',"
                "{bubbles:true,clientX:r.left+r.width/2,clientY:r.top+r.height/2}));return 0;})()")
                .arg(selector));
        Settle({&bible, &linked});
    };
    // Puts a bookmark image into the paragraph of verse 9. If the click on it were taken for a
    // click on the text, the box would go to John 3:9 instead of staying at 3:5.
    Evaluate(
        *bible.Browser(),
        "(function(){var a=document.getElementById('fs9');var p=a.nextElementSibling;"
        "var b=document.createElement('a');b.className='bkmk';var i=document.createElement('img');"
        "i.width=18;i.height=14;i.id='mark';b.appendChild(i);p.appendChild(b);return 0;})()");
    click("#mark");
    EXPECT_EQ(bible.BoxLocation(), John(3, 5));
    // Selects the paragraph right after the anchor of verse 12, which holds that verse's text.
    click("#fs12 + p");
    EXPECT_EQ(bible.BoxLocation(), John(3, 12));
    EXPECT_EQ(MarkedVerse(bible), "12");
    EXPECT_EQ(linked.BoxLocation(), John(3, 12));

    // A link inside a verse makes that verse current, and is followed.
    std::vector<std::string> followed;
    // Records the links the frame passes on, so the test sees that the click did more than move
    // the verse.
    bible.OnFollowLink = [&](TContentFrame*, const std::string& link) { followed.push_back(link); };
    // The link goes into verse 14 while the frame stands at verse 12, so that the move of the
    // verse can be seen as well.
    Evaluate(*bible.Browser(),
             "(function(){var a=document.createElement('a');a.id='out';a.textContent='see';"
             "a.href='http://library.orinthe.invalid/book.asp?pub=1&book=2';"
             "document.getElementById('fs14').nextElementSibling.appendChild(a);return 0;})()");
    click("#out");
    // The link is reported on its own path and time, so it is waited for apart from the move.
    ASSERT_TRUE(WaitFor([&] { return !followed.empty(); }));
    Settle({&bible, &linked});
    EXPECT_EQ(bible.BoxLocation(), John(3, 14));
    EXPECT_EQ(linked.BoxLocation(), John(3, 14));
}

TEST_F(ScriptureFrameTest, ACommentaryShowsTheVerseAskedForWhileItsEntryHoldsIt) {
    // Commentary positions are entries that cover a range: the first starts at 3:1, the second
    // holds 3:16 and 3:20, and the third starts at 3:22. With sec=1 alone the frame would stand at
    // the first entry.
    auto& comm = Open<TScriptureContentFrame>(JohnCommentary(31), {"ref=John 3:16", "sec=1"});
    EXPECT_EQ(comm.Core().Position, 2) << "ref beats sec";
    EXPECT_EQ(comm.BoxLocation(), John(3, 16));
    comm.MoveToPosition(3, true);
    Settle({&comm});
    // A move by position names no verse, so the box shows the first verse of the entry, 3:22.
    EXPECT_EQ(comm.BoxLocation(), John(3, 22));
    // A Bible book it lacks restores the box and leaves the window where it was.
    Type(comm, "Genesis 1:1");
    Settle({&comm});
    EXPECT_EQ(comm.Core().Position, 3);
    EXPECT_EQ(comm.Toolbar()->GetEditText("Navigator"), "John 3:22");
    // A bare number is no verse for this box, which gets its old text back. There is no Settle
    // before the check, so the text has to be restored by the time Navigate() returns.
    Type(comm, "300");
    EXPECT_EQ(comm.Toolbar()->GetEditText("Navigator"), "John 3:22");
}

TEST_F(ScriptureFrameTest, LinkingACommentaryAnnouncesOrFollows) {
    auto& bible = Open<TBibleContentFrame>(JohnBible(26), {"ref=John 3:20", "linked=1"});
    bible.SetLinked(true, true);
    Settle({&bible});
    // Asserted because the rest of the test starts from 3:20 as the shared verse.
    ASSERT_EQ(Syncing.Location(), John(3, 20));
    // Another commentary open: it follows the shared verse.
    Shell.OtherTabAnswer = true;
    // Opened unlinked at 3:2, which belongs to the first entry, so that standing at the second
    // after linking can come just from the shared verse 3:20.
    auto& comm = Open<TScriptureContentFrame>(JohnCommentary(32), {"ref=John 3:2", "linked=0"});
    comm.SetLinked(true, true);
    Settle({&comm, &bible});
    EXPECT_EQ(comm.Core().Position, 2);
    EXPECT_EQ(comm.BoxLocation(), John(3, 20));
    // The only commentary: it announces its own place and the Bible follows.
    Shell.OtherTabAnswer = false;
    // Also opened at 3:2, but what it announces is the start of its entry, 3:1. The Bible goes
    // from 3:20 to 3:1, and the commentary linked earlier goes back from the second entry to the
    // first.
    auto& alone = Open<TScriptureContentFrame>(JohnCommentary(33), {"ref=John 3:2", "linked=0"});
    alone.SetLinked(true, true);
    Settle({&alone, &comm, &bible});
    EXPECT_EQ(Syncing.Location(), John(3, 1));
    EXPECT_EQ(bible.BoxLocation(), John(3, 1));
    EXPECT_EQ(comm.Core().Position, 1);
}

TEST_F(ScriptureFrameTest, ThreeLinkedWindowsFollowATypedVerse) {
    auto& kjv = Open<TBibleContentFrame>(JohnBible(27), {"ref=John 3:1", "linked=1"});
    auto& web = Open<TBibleContentFrame>(JohnBible(28), {"ref=John 3:1", "linked=1"});
    auto& comm = Open<TScriptureContentFrame>(JohnCommentary(34), {"ref=John 3:1", "linked=1"});
    // The verse typed into one Bible must reach the other as the same verse, and the commentary as
    // the entry that covers it, the second.
    Type(kjv, "John 3:16");
    Settle({&kjv, &web, &comm});
    EXPECT_EQ(web.BoxLocation(), John(3, 16));
    EXPECT_EQ(MarkedVerse(web), "16");
    EXPECT_EQ(comm.BoxLocation(), John(3, 16));
    EXPECT_EQ(comm.Core().Position, 2);
    // The followers are not left deaf: the commentary's own move leads next.
    comm.MoveToPosition(3, true);
    Settle({&kjv, &web, &comm});
    // The third entry starts at 3:22, so that is the verse shared when the commentary leads. It
    // shows that a frame which has just followed can still send.
    EXPECT_EQ(Syncing.Location(), John(3, 22));
    EXPECT_EQ(kjv.BoxLocation(), John(3, 22));
    EXPECT_EQ(web.BoxLocation(), John(3, 22));
}

TEST_F(ScriptureFrameTest, ALinkedMoveThatArrivesWhileThePageLoadsIsDone) {
    auto& first = Open<TBibleContentFrame>(JohnBible(29), {"ref=John 3:1", "linked=1"});
    // The frame is put together by hand, since Open would wait for the page and the broadcast has
    // to arrive before that.
    auto reader = Fixture.Open(JohnBible(30), "late");
    auto book = std::make_shared<TLibraryBook>();
    // The numbers match the generated book, which is number 30 in its publication field and the
    // first book in it.
    book->PubNum = 30;
    book->BookNum = 1;
    book->BookType = TBookType::btBible;
    auto late = std::make_unique<TBibleContentFrame>(&Parts);
    late->resize(500, 300);
    late->show();
    const TParamLines params{"ref=John 3:1", "linked=1"};
    late->AssignParams(&params);
    late->LoadBook(book, reader);
    late->AfterShow();
    // The page of the late window is still loading.
    Syncing.PostLocation(first.SyncClient(), John(3, 8));
    // Broadcast at once instead of when idle: running the event loop here could let the page
    // finish loading.
    Syncing.Broadcast();
    Settle({&first, late.get()});
    // The move could not be carried out when it came; it has to be kept and done once the page is
    // ready.
    EXPECT_EQ(late->BoxLocation(), John(3, 8));
    // A second move, now with the page loaded, checks that holding back the first did not leave
    // the frame's sync client suspended.
    Syncing.PostLocation(first.SyncClient(), John(3, 9));
    Syncing.Broadcast();
    Settle({&first, late.get()});
    EXPECT_EQ(late->BoxLocation(), John(3, 9)) << "the window stayed deaf";
}

TEST_F(ScriptureFrameTest, ABookSwitchKeepsTheVerseAndTheOptions) {
    auto& bible = Open<TBibleContentFrame>(JohnBible(35), {"ref=John 3:7", "showpara=0"});
    // Turned off by showpara=0, and checked before the switch so that the same check afterwards
    // shows the option was carried over.
    EXPECT_FALSE(bible.Core().Reader().State().GetParagraphLayout());
    auto reader = Fixture.Open(JohnBible(36), "other");
    auto book = std::make_shared<TLibraryBook>();
    book->PubNum = 36;
    book->BookNum = 1;
    book->BookType = TBookType::btBible;
    // The steps of a switch, with the reader opened here.
    bible.Core().Position = -1;
    // A section belongs to the old book; with it gone, the verse is what carries the place across.
    RemoveParam(bible.Params, "sec");
    // BookSwitching brackets the load, false before it and true after AfterShow. The position was
    // set to -1 above, so the later wait cannot pass on the old book's place.
    bible.BookSwitching(false);
    bible.LoadBook(book, reader);
    bible.AfterShow();
    bible.BookSwitching(true);
    Settle({&bible});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(bible.Core().BookID, (TBookID{36, 1}));
    EXPECT_EQ(bible.BoxLocation(), John(3, 7));
    EXPECT_FALSE(bible.Core().Reader().State().GetParagraphLayout());
    EXPECT_EQ(MarkedVerse(bible), "7");
}

// A click into the page or leaving the program closes the navigator's list, of either kind.
TEST_F(ScriptureFrameTest, ThePageAndLeavingTheProgramCloseTheNavigatorsList) {
    auto& comm = Open<TScriptureContentFrame>(JohnCommentary(37), {"ref=John 3:2"});
    // The type and subtype are set before the load, so that the frame gets a Strong's word book
    // and builds the matching navigator.
    auto& word = Open<TWordContentFrame>(StrongsWordBook(), {"strongs=H430"}, [](TLibraryBook& b) {
        b.BookType = TBookType::btWordIndexed;
        b.SubType = TBookSubType::bstStrongsCompatible;
    });
    // The two frames have navigators of different classes: a scripture combo found on the toolbar
    // here, and a virtual combo with its own list in the word frame. Hence the pairs of functions
    // below, one to open a list and one to tell whether it is open.
    auto* scripture = dynamic_cast<TScriptureCombo*>(comm.Toolbar()->FindEdit("Navigator"));
    ASSERT_NE(scripture, nullptr);
    ASSERT_NE(word.Navigator(), nullptr);
    const std::vector<std::pair<std::function<void()>, std::function<bool()>>> kinds = {
        {[&] { scripture->DropDown(); }, [&] { return scripture->IsDropped(); }},
        {[&] { word.Navigator()->DropDown(); },
         [&] { return word.Navigator()->List()->isVisible(); }},
    };
    for (size_t i = 0; i < kinds.size(); ++i) {
        // The cast gives both sides of the choice a common type; the two frame classes are
        // unrelated except through their base.
        TBookContentFrame& frame = i == 0 ? static_cast<TBookContentFrame&>(comm) : word;
        // The list is opened afresh in each round, so both ways of closing are tried on both
        // kinds, four runs in all.
        for (const bool leave : {false, true}) {
            SCOPED_TRACE(std::to_string(i) + (leave ? " leave" : " page"));
            kinds[i].first();
            ASSERT_TRUE(kinds[i].second());
            if (leave)
                frame.AppDeactivated();
            else
                frame.CloseDropDowns();
            EXPECT_FALSE(kinds[i].second());
        }
    }
}

TEST_F(ScriptureFrameTest, EachDisplayButtonChangesThePageAndIsSaved) {
    // The verse text carries a Strong's link, so that showing or hiding the numbers has something
    // to change. The two flags tell the frame that the book offers what the Strong's and
    // red-letter buttons switch.
    auto& bible = Open<TBibleContentFrame>(
        JohnTextBible(70, "God so loved<a class=\"fsstrongs\" href=\"#\">&lt;G25&gt;</a>", false),
        {"ref=John 3:16"}, [](TLibraryBook& book) {
            book.HasStrongs = true;
            book.HasRedWords = true;
        });
    // PageChanges false means that the HTML is not compared; it does not demand that the page stay
    // the same.
    struct TCase {
        const char* Button;
        const char* Param;
        std::function<bool()> Option;
        bool PageChanges;
    };
    const TCase cases[] = {
        {"ModeBtn", "showpara", [&] { return bible.Core().Reader().State().GetParagraphLayout(); },
         true},
        {"StrongsBtn", "showstrongs",
         [&] { return bible.Core().Reader().State().GetShowStrongs(); }, true},
        {"RedBtn", "showredwords",
         [&] { return bible.Core().Reader().State().GetColorJesusWords(); }, false},
    };
    for (const TCase& c : cases) {
        // Two clicks on each button try both directions and put the option back before the next
        // button's turn.
        for (int round = 0; round < 2; ++round) {
            const bool before = c.Option();
            const std::string page = bible.PageHtml();
            bible.Toolbar()->FindButton(c.Button)->Click();
            Settle({&bible});
            // One click must show in three places: the reader's option, the saved parameter and
            // the button's look. An option that was on ends off, with "0" saved and the button up.
            EXPECT_EQ(c.Option(), !before) << c.Button;
            EXPECT_EQ(GetParamValue(bible.Params, c.Param), before ? "0" : "1") << c.Button;
            EXPECT_EQ(bible.Toolbar()->GetButtonState(c.Button, bsUp) == bsDown, !before)
                << c.Button;
            if (c.PageChanges) {
                EXPECT_NE(bible.PageHtml(), page) << c.Button;
            }
        }
    }
}

// A page whose Strong's numbers are hidden does not carry their links; the button shows them at
// once, the page kept at its verse.
TEST_F(ScriptureFrameTest, HiddenStrongsLinksAreLeftOutAndTheButtonBringsThemAtTheSamePlace) {
    auto& bible = Open<TBibleContentFrame>(
        JohnTextBible(71, "For God<a class=\"fsstrongs\" href=\"#\">&lt;G2316&gt;</a> so loved",
                      false),
        {"ref=John 3:20"}, [](TLibraryBook& book) { book.HasStrongs = true; });
    // Counts the links in the live page, where the button's effect shows after a reload; PageHtml
    // is checked separately below.
    const auto links = [&] {
        return Evaluate(*bible.Browser(), "document.querySelectorAll('a.fsstrongs').length")
            .toInt();
    };
    // Measured from the top of the view, so it stays the same when links change the layout only if
    // the scroll is adjusted to match.
    const auto verseTop = [&] {
        return Evaluate(*bible.Browser(),
                        "document.getElementById('v3-20').getBoundingClientRect().top")
            .toDouble();
    };
    ASSERT_FALSE(bible.Core().Reader().State().GetShowStrongs());
    EXPECT_EQ(links(), 0);
    // The search includes the start of the href attribute, so that it finds a link and not just
    // the class name somewhere else in the page.
    EXPECT_EQ(bible.PageHtml().find("fsstrongs\" href"), std::string::npos);
    // The page must be scrolled for the test to mean something: at the very top, verse 20 could
    // keep its place without any adjustment.
    ASSERT_GT(bible.Browser()->ScrollState().ScrollY, 0);
    const int32_t position = bible.Core().Position;
    const double top = verseTop();

    bible.Toolbar()->FindButton("StrongsBtn")->Click();
    // One link in each of the 36 verses of John 3, since the generated book repeats the same text.
    ASSERT_TRUE(WaitFor([&] { return links() == 36; }));
    Settle({&bible});
    EXPECT_EQ(bible.Core().Position, position);
    // Two pixels are allowed for rounding in the layout.
    EXPECT_NEAR(verseTop(), top, 2.0);

    bible.Toolbar()->FindButton("StrongsBtn")->Click();
    ASSERT_TRUE(WaitFor([&] { return links() == 0; }));
    Settle({&bible});
    EXPECT_EQ(bible.Core().Position, position);
    EXPECT_NEAR(verseTop(), top, 2.0);
}

TEST_F(ScriptureFrameTest, PagePointsAgreeWithTheReadersHtml) {
    auto& bible = Open<TBibleContentFrame>(JohnBible(37), {"ref=John 3:1"});
    // A location is two points, each a unit and a word in it. In unit 3 the verse number is word
    // 0, "Text" is 1, "of" is 2 and "this" is 3.
    struct TCase {
        QString Script;  // selects a range in the page
        TBookLocation Location;
    };
    // Unit 3 is "<p><span class=versenum>3</span> Text of this verse with words</p>".
    const TCase cases[] = {
        {SelectInVerse3(
             "r.setStart(p.firstChild.firstChild,0);r.setEnd(p.firstChild.firstChild,1)"),
         {{3, 0}, {3, 0}}},
        {SelectInVerse3("r.setStart(t,1);r.setEnd(t,5)"), {{3, 1}, {3, 1}}},
        {SelectInVerse3("r.setStart(t,6);r.setEnd(t,12)"), {{3, 2}, {3, 3}}},
        // Ending right after the next anchor.
        {SelectInVerse3(
             "r.setStart(t,9);r.setEndBefore(document.getElementById('fs4').nextElementSibling)"),
         {{3, 3}, {4, 3}}},
    };
    for (const TCase& c : cases) {
        // In " Text of this verse with words" offset 0 is a space, so 1 to 5 is "Text", word 1.
        // Offsets 6 to 12 stop inside "this", which still counts, giving words 2 to 3. Ending just
        // past the next anchor gives unit 4 with the word number of the start: {3, 3} to {4, 3}.
        const auto location = SelectionLocation(bible, c.Script, 1);
        ASSERT_TRUE(location) << c.Script.toStdString();
        EXPECT_EQ(*location, c.Location) << c.Script.toStdString();
    }
}

TEST_F(ScriptureFrameTest, PagePointsAgreeOnGreekAndOnEscapedStrongsTags) {
    // Verse 3 of each: "<p><span class=versenum>3</span> TEXT</p>", t its last text node (in
    // UTF-16 units). A Greek letter is one character, though two or three bytes in UTF-8.
    auto& greek = Open<TBibleContentFrame>(
        JohnTextBible(61,
                      "\xCE\x9F\xE1\xBD\x95\xCF\x84\xCF\x89\xCF\x82 \xCE\xB3\xE1\xBD\xB0\xCF\x81 "
                      "\xE1\xBC\xA0\xCE\xB3\xCE\xAC\xCF\x80\xCE\xB7\xCF\x83\xCE\xB5\xCE\xBD "
                      "\xE1\xBD\x81 \xCE\xB8\xCE\xB5\xE1\xBD\xB8\xCF\x82",
                      true),
        {"ref=John 3:1"});
    // A Strong's tag in its own element and one in the text, both escaped.
    auto& strongs = Open<TBibleContentFrame>(
        JohnTextBible(62,
                      "For God<a class=\"fsstrongs\" href=\"#\">&lt;G2316&gt;</a> so "
                      "loved&lt;G25&gt; the world",
                      false),
        {"ref=John 3:1"});
    // StrongsAware is passed on to the scan; the same range is tried with 1 and 0 to show how tags
    // shift the word numbers.
    struct TCase {
        const char* Name;
        TBibleContentFrame* Frame;
        uint8_t StrongsAware;
        const char* Range;  // n: the element after the next anchor
        TBookLocation Location;
    };
    // clang-format off
    const TCase cases[] = {
        // " Οὕτως γὰρ ἠγάπησεν ὁ θεὸς": the verse number is word 0.
        {"first Greek word", &greek, 1, "r.setStart(t,1);r.setEnd(t,6)", {{3, 1}, {3, 1}}},
        {"two Greek words", &greek, 1, "r.setStart(t,7);r.setEnd(t,19)", {{3, 2}, {3, 3}}},
        {"a Greek letter alone", &greek, 1, "r.setStart(t,20);r.setEnd(t,21)", {{3, 4}, {3, 4}}},
        {"to the next anchor, Greek", &greek, 1, "r.setStart(t,22);r.setEndBefore(n)",
         {{3, 5}, {4, 5}}},
        // " so loved<G25> the world" after "For God<G2316>": the tags are no words when aware.
        {"after both tags", &strongs, 1, "r.setStart(t,15);r.setEnd(t,18)", {{3, 5}, {3, 5}}},
        {"after both tags, not aware", &strongs, 0, "r.setStart(t,15);r.setEnd(t,18)",
         {{3, 7}, {3, 7}}},
        {"up to a tag's end", &strongs, 1, "r.setStart(t,4);r.setEnd(t,14)", {{3, 4}, {3, 4}}},
        {"up to a tag's end, not aware", &strongs, 0, "r.setStart(t,4);r.setEnd(t,14)",
         {{3, 5}, {3, 6}}},
        {"over the element's tag", &strongs, 1, "r.setStart(p.childNodes[1],1);r.setEnd(t,3)",
         {{3, 1}, {3, 3}}},
        {"to the next anchor, aware", &strongs, 1, "r.setStart(t,19);r.setEndBefore(n)",
         {{3, 6}, {4, 6}}},
        {"to the next anchor, not aware", &strongs, 0, "r.setStart(t,19);r.setEndBefore(n)",
         {{3, 8}, {4, 8}}},
    };
    // clang-format on
    for (const TCase& c : cases) {
        // When aware, the words are For 1, God 2, so 3, loved 4, the 5, world 6. Otherwise each
        // tag takes a number too: G2316 is 3 and G25 is 6, which makes "the" 7 and "world" 8. So
        // offsets 15 to 18, "the", give word 5 or 7. In the Greek, offsets 7 to 19 cover the
        // second and third words; counting UTF-8 bytes there would land elsewhere.
        const auto location = SelectionLocation(*c.Frame, SelectInVerse3(c.Range), c.StrongsAware);
        ASSERT_TRUE(location) << c.Name;
        EXPECT_EQ(*location, c.Location) << c.Name;
    }
}

}  // namespace orinthe::test

namespace orinthe::test {

// Sets the book's Strong's flag and subtype against the parameters. An interlinear shows its
// numbers even with showstrongs=0 and has the button disabled. In a book with numbers a searched
// number turns them on, unless showstrongs=0 says otherwise; in a book without them it has no
// effect.
TEST_F(ScriptureFrameTest, TheStrongsButtonFollowsTheBook) {
    struct TCase {
        const char* Name;
        bool HasStrongs;
        TBookSubType SubType;
        TParamLines Params;
        bool Enabled, Shown;
    };
    const TCase cases[] = {
        {"interlinear", false, TBookSubType::bstInterlinear, {"showstrongs=0"}, false, true},
        {"none", false, TBookSubType::bstNone, {"strongssearched=G25"}, false, false},
        {"searched", true, TBookSubType::bstNone, {"strongssearched=G25"}, true, true},
        {"searched, not shown",
         true,
         TBookSubType::bstNone,
         {"strongssearched=G25", "showstrongs=0"},
         true,
         false},
        {"asked for", true, TBookSubType::bstNone, {"showstrongs=1"}, true, true},
    };
    int32_t pub = 40;
    for (const TCase& c : cases) {
        // Counts up before use, so the cases take the numbers 41 to 45 and none shares a book with
        // another.
        const TBookDesc desc = JohnBible(++pub);
        auto reader = Fixture.Open(desc, "strongs" + std::to_string(pub));
        auto book = LibraryBookOf(desc);
        book->HasStrongs = c.HasStrongs;
        book->SubType = c.SubType;
        // The frame is not shown and no page is waited for: the button and the reader's state must
        // be right as soon as LoadBook returns.
        auto frame = std::make_unique<TBibleContentFrame>(&Parts);
        frame->AssignParams(&c.Params);
        frame->LoadBook(book, reader);
        EXPECT_EQ(frame->Toolbar()->IsItemEnabled("StrongsBtn"), c.Enabled) << c.Name;
        // The reader's state decides what the page shows; the button's look, checked next, has to
        // agree with it.
        EXPECT_EQ(reader->State().GetShowStrongs(), c.Shown) << c.Name;
        EXPECT_EQ(frame->Toolbar()->GetButtonState("StrongsBtn", bsUp) == bsDown, c.Shown)
            << c.Name;
    }
}

}  // namespace orinthe::test

namespace orinthe::test {

// Uses no fixture: the frames are made without a book, since the help context depends on the kind
// of window and not on what it shows. The toolbar and history managers are still registered before
// the first frame is built.
TEST(ScriptureFrameHelp, F1OverEachWindowFindsItsHelpPage) {
    test::TRegisteredInstance<TToolbarManager> toolbars(ORINTHE_RESOURCES_DIR);
    test::TRegisteredInstance<THistoryManager> history;
    const struct {
        const char* Name;
        std::function<TContentFrame*()> Make;
        int32_t Context;
    } cases[] = {
        {"Bible", [] { return new TBibleContentFrame; }, 1000},
        {"commentary", [] { return new TScriptureContentFrame; }, 1010},
        {"literature", [] { return new TLitContentFrame; }, 1040},
        {"topic", [] { return new TTopicContentFrame; }, 1050},
        {"TSK", [] { return new TTSKContentFrame(nullptr); }, 1080},
        {"file", [] { return new TFileContentFrame; }, 1100},
    };
    for (const auto& c : cases) {
        // The frame owns the widget created below as its child and deletes it along with itself.
        std::unique_ptr<TContentFrame> frame(c.Make());
        // What F1 asks of the focused page.
        auto* page = new QWidget(frame.get());
        // The question is put to a plain child widget, which has no context of its own, so the
        // answer has to come from the frame around it.
        EXPECT_EQ(HelpContextOf(page), c.Context) << c.Name;
        // The number alone is not enough: it must also lead to a page that exists in the source
        // data.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(ORINTHE_SOURCE_DATA_DIR) +
                                                     "Help/" + HelpPageName(c.Context)))
            << c.Name;
    }
    // The pages of the other layers' windows and dialogs: the document window, the discussion
    // group, the planner, the bookmark and options dialogs.
    for (const int32_t context : {1060, 1070, 1090, 3000, 3100}) {
        // These windows are not built here, so their context numbers are listed and just the pages
        // are checked.
        const std::string file =
            std::string(ORINTHE_SOURCE_DATA_DIR) + "Help/" + HelpPageName(context);
        QFile page(QString::fromStdString(file));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << file;
        const QByteArray html = page.readAll();
        // A title and a heading are the least a page must have, so an empty or cut-off page does
        // not pass.
        EXPECT_TRUE(html.contains("<title>") && html.contains("<h2>")) << file;
    }
}

}  // namespace orinthe::test
