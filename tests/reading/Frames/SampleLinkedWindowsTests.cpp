// Three linked windows on the bundled sample library: the KJV, the WEB and Matthew Henry's
// concise commentary. A verse typed into the KJV's box reaches the other two after the idle
// broadcast. Skipped when the library has not been made; a picture of the windows is saved in
// ORINTHE_SCREENSHOT_DIR when that is set.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>

#include <cstdlib>
#include <filesystem>

#include "engine/Books/FileOpeners.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/LibraryFixtures.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Scripture/BibleUtils.h"
#include "reading/Frames/BibleContentFrames.h"
#include "reading/Frames/BookWindows.h"
#include "reading/ReadingTestSupport.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Controls/ComboPopups.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowManagers.h"
#include "support/RegisteredInstances.h"

namespace orinthe::test {

// The three frames share one sync manager through their parts. The typed verse goes from the KJV's
// navigator to that manager, and the idle broadcast carries it to the other two, so the test must
// keep the event loop running while it waits.
TEST(SampleLinkedWindows, AVerseTypedInTheKjvReachesTheWebAndTheCommentary) {
    const std::string root = ORINTHE_SAMPLELIB_DIR;
    if (!std::filesystem::exists(root + "Library/mhcc")) GTEST_SKIP() << "no sample library";
    TLibraryFixture user;
    test::TRegisteredInstance<THistoryManager> history;
    if (!FileManager()) CreateFileManager();
    test::TRegisteredInstance<TToolbarManager> toolbars(ORINTHE_RESOURCES_DIR);
    // Declared before the parts and the window manager, so it is destroyed after them.
    TContentSyncManager syncing;
    BroadcastWhenIdle(syncing);
    TFakeBookFrameParts parts;
    // Set before the opener gets the parts, so the frames it opens can reach the sync manager.
    parts.SyncPart = &syncing;
    TLibraryManager& library =
        CreateSampleLibraryManager(root, user.Dir.Folder() + "library.cache");
    const TLibraryBookPtr kjv = FindLibraryBook(library, "kjv.mbp"),
                          web = FindLibraryBook(library, "web.mbp"),
                          mhcc = FindLibraryBook(library, "mhcc.mbp");
    ASSERT_TRUE(kjv && web && mhcc);

    TWindowManager windows;
    windows.resize(1280, 800);
    windows.show();
    TBookOpener opener(&parts);
    const std::vector<TLibraryBookPtr> books{kjv, web, mhcc};
    for (const TLibraryBookPtr& book : books) {
        TParamLines params = VerseParams(book, MakeVerseRef(43, 3, 1));
        // Opens the frame already linked; without it the frame would have to be linked by hand
        // before it could follow.
        params.push_back("linked=1");
        ASSERT_NE(OpenBookWindow(windows, opener, book, params), nullptr) << book->Title;
    }
    std::vector<TContentFrame*> all;
    windows.CollectFrames(all);
    std::vector<TScriptureContentFrame*> frames;
    // Sorts the frames into the order of books, whatever order CollectFrames gives: frames[0] is
    // the KJV, frames[1] the WEB and frames[2] the commentary. The checks below rely on these
    // indexes.
    for (const TLibraryBookPtr& book : books)
        for (TContentFrame* f : all)
            if (auto* s = dynamic_cast<TScriptureContentFrame*>(f); s && s->Core().Book() == book)
                frames.push_back(s);
    ASSERT_EQ(frames.size(), 3u);
    // A position below 0 means that the frame has no place in its book yet, so an idle frame with
    // a ready browser is still not enough.
    auto settled = [&] {
        for (TScriptureContentFrame* f : frames)
            if (f->Busy() || !f->Browser()->IsReady() || f->Core().Position < 0) return false;
        return true;
    };
    ASSERT_TRUE(WaitFor(settled));
    // Arranged before the verse is typed, so the scrolling checked later happens in the final
    // layout.
    windows.Arrange();
    ASSERT_TRUE(frames[0]->Linked() && frames[1]->Linked() && frames[2]->Linked());

    // Setting the text and calling Navigate() takes the place of key events, so the test does not
    // depend on keyboard focus.
    frames[0]->Toolbar()->FindEdit("Navigator")->setText("John 3:16");
    frames[0]->Navigate();
    const TVerseRef john316 = MakeVerseRef(43, 3, 16);
    // The result is kept instead of asserted at once, so that the message can first gather where
    // each window stopped and whether its sync client was left suspended. The boxes are compared,
    // not the positions, since a commentary entry can cover several verses.
    const bool followed = WaitFor([&] {
        return settled() && frames[1]->BoxLocation() == john316 &&
               frames[2]->BoxLocation() == john316;
    });
    std::string states;
    for (TScriptureContentFrame* f : frames)
        states += f->GetCaption() + ": " + VerseRefToText(f->BoxLocation(), 0, false) +
                  (syncing.IsSuspended(f->SyncClient()) ? " (suspended)\n" : "\n");
    ASSERT_TRUE(followed) << states;
    EXPECT_EQ(syncing.Location(), john316);
    for (TScriptureContentFrame* f : frames) {
        EXPECT_EQ(f->Toolbar()->GetEditText("Navigator"), "John 3:16") << f->GetCaption();
        // Verse 16 lies far enough down that a page still at its top has not followed, even if its
        // box has.
        EXPECT_GT(f->Browser()->ScrollState().ScrollY, 0) << f->GetCaption();
    }
    // The hand follows the verse's number.
    const QString hand =
        Evaluate(*frames[1]->Browser(),
                 "(function(){var m=document.querySelectorAll('img.pointer');if(m.length!==1)"
                 "return 'markers:'+m.length;var s=m[0].previousElementSibling;"
                 "return s&&s.classList.contains('versenum')?s.getAttribute('data-n'):'';})()")
            .toString();
    // The script gives "markers:2" for two hands and an empty string when the element before the
    // hand is not a verse number, so a failure shows what went wrong.
    EXPECT_EQ(hand.toStdString(), "16");
    const QString entry = Evaluate(*frames[2]->Browser(), "document.body.innerText").toString();
    EXPECT_FALSE(entry.isEmpty());

    // A variable that is set but empty counts as not set.
    if (const char* dir = std::getenv("ORINTHE_SCREENSHOT_DIR"); dir && *dir) {
        // Lets the views paint their new place before the picture is taken.
        QElapsedTimer painted;
        painted.start();
        // The condition is just a clock: WaitFor serves to keep events running for a little over
        // 800 ms, and its result is not needed.
        WaitFor([&] { return painted.elapsed() > 800; });
        const QImage image = windows.grab().toImage();
        EXPECT_TRUE(image.save(QString::fromStdString(std::string(dir) + "/linked-windows.png")));
    }
    windows.CloseAllWindows();
    FreeLibraryManager();
}

}  // namespace orinthe::test
