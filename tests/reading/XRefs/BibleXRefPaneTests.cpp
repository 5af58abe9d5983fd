// The cross-reference pane in the Bible window of the sample library's KJV. Skipped when the
// library has not been made.
#include <gtest/gtest.h>

#include <QSplitter>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Books/FileOpeners.h"
#include "engine/LibraryFixtures.h"
#include "foundation/Scripture/BibleUtils.h"
#include "reading/Frames/BibleContentFrames.h"
#include "reading/Frames/BookOpeners.h"
#include "reading/Frames/BookWindows.h"
#include "reading/ReadingTestSupport.h"
#include "reading/XRefs/XRefContentFrames.h"
#include "reading/XRefs/XRefFrames.h"
#include "shell/Content/ContentMakers.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "support/RegisteredInstances.h"

#ifndef ORINTHE_SAMPLELIB_DIR
// Lets the file compile when the build names no sample library folder.
#define ORINTHE_SAMPLELIB_DIR ""
#endif

namespace orinthe::test {

TEST(BibleXRefPane, FollowsTheVerseBesideTheTextAndOpensItsLinks) {
    const std::string root = ORINTHE_SAMPLELIB_DIR;
    // Looks for the collection before any manager is created, so a skipped run has nothing to
    // free.
    if (!std::filesystem::exists(root + "Library/SampleXRefs/SampleXRefs.mxp"))
        GTEST_SKIP() << "no sample library";
    TLibraryFixture user;
    test::TRegisteredInstance<THistoryManager> history;
    if (!FileManager()) CreateFileManager();
    test::TRegisteredInstance<TToolbarManager> toolbars(ORINTHE_RESOURCES_DIR);
    // The cache goes into the fixture's own folder, not into the sample library.
    TLibraryManager& library =
        CreateSampleLibraryManager(root, user.Dir.Folder() + "library.cache");
    const TLibraryBookPtr kjv = FindLibraryBook(library, "kjv.mbp");
    ASSERT_NE(kjv, nullptr);
    TBookOpener opener;
    TContentSyncManager sync;
    // The views are installed before the opener makes the frame, since the pane is expected to be
    // part of it.
    InstallXRefViews(opener, sync);
    TParamLines params = VerseParams(kjv, MakeVerseRef(43, 3, 16));
    // Asks for the pane to be open from the start.
    params.push_back("xrefs=1");
    std::unique_ptr<TContentFrame> made = opener.CreateFrame(kjv, params);
    auto* bible = dynamic_cast<TBibleContentFrame*>(made.get());
    ASSERT_NE(bible, nullptr);
    bible->resize(900, 500);
    bible->show();
    bible->AfterShow();
    ASSERT_TRUE(WaitFor([&] { return bible->DocumentComplete() && !bible->Busy(); }));

    // The pane stands right of the text and gathers the current verse.
    TXRefFrame* pane = bible->XRefPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    auto* split = bible->findChild<QSplitter*>("TOCSplitter");
    ASSERT_NE(split, nullptr);
    // A higher index in the splitter means further right.
    EXPECT_GT(split->indexOf(pane), split->indexOf(bible->Browser()));
    // Both conditions count: the pane can already hold the verse while its gathering is still
    // pending.
    ASSERT_TRUE(WaitFor(
        [&] { return pane->Verse() == MakeVerseRef(43, 3, 16) && !pane->GatheringPending(); }));
    // The second argument is the opposite of the state expected, so an answer that only handed it
    // back would fail the test. The check after clearing does the same the other way round.
    EXPECT_EQ(bible->Toolbar()->GetButtonState("XRefsBtn", bsUp), bsDown);

    // Its clicks and its tear-off button open links through the window.
    std::vector<std::string> links;
    bible->OnFollowLink = [&](TContentFrame*, const std::string& link) { links.push_back(link); };
    ASSERT_TRUE(pane->OnTearOff);
    pane->OnTearOff(pane);
    auto collection = std::make_shared<TLibraryBook>();
    collection->BookNum = -101;
    // Calls the handler directly with a verse number, which comes back as "sec" in the second
    // link.
    pane->OnXRefClick(collection, static_cast<int32_t>(MakeVerseRef(45, 5, 8)));
    ASSERT_EQ(links.size(), 2u);
    // The tear-off link carries the pane's verse as text, encoded: "Jn 3:16" becomes "Jn+3%3a16",
    // with "+" for the space and "%3a" for the colon.
    EXPECT_NE(links[0].find("pub=0&book=-102&ref=Jn+3%3a16"), std::string::npos) << links[0];
    EXPECT_NE(
        links[1].find("pub=0&book=-101&sec=" + std::to_string(MakeVerseRef(45, 5, 8)) + "&notes=0"),
        std::string::npos)
        << links[1];

    // A rebuilt library hides and empties the pane.
    ClearCrossReferences(bible);
    EXPECT_TRUE(pane->isHidden());
    EXPECT_EQ(pane->Verse(), 0u);
    EXPECT_EQ(bible->Toolbar()->GetButtonState("XRefsBtn", bsDown), bsUp);
    // The frame goes before the library manager whose book it shows.
    made.reset();
    FreeLibraryManager();
}

}  // namespace orinthe::test
