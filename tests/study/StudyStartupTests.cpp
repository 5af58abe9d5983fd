// The bookmarks step of the start-up: the manager over whichever desktop is current, the note
// kinds in their order, and bookmark lists read again from the folder of a newly loaded desktop.
#include "study/StudyStartup.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>

#include "reading/BookReading/BookmarkMarkerPages.h"
#include "reading/BookReading/Core/BookMarks.h"
#include "reading/BookReading/Core/NoteManagers.h"
#include "readingcore/ReadingFixtures.h"
#include "shell/Desktops/Core/DesktopHooks.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Startup/Core/StartupStages.h"
#include "shellcore/ShellCoreFixtures.h"
#include "support/RegisteredInstances.h"
#include "ui/BrowserView.h"
#include "ui/ViewScripts.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

TEST(StudyStartupTest, TheBookmarksStepServesEachLoadedDesktopFromItsOwnFolder) {
    test::TUserFolderFixture user;
    test::TRegisteredInstance<TDesktopSwitch> desktops;
    LoadLastDesktop();
    TStudyBookmarks bookmarks;
    bookmarks.Init();
    bookmarks.Init();
    ASSERT_NE(bookmarks.Manager(), nullptr);
    EXPECT_EQ(NoteManagerRegistry().Count(), 2);

    const TBookmarkListPtr first = bookmarks.Manager()->GetList(7, 42);
    first->Add(10, "ten", 0);
    EXPECT_EQ(first->FileName(), user.DesktopFolder("My Desktop") + "7-42.bkm");

    // The desktop loader tells of the new desktop before it makes its windows.
    SwitchDesktop("Second");
    NotifyDesktopLoading();
    EXPECT_EQ(bookmarks.Manager()->Count(), 0);
    const TBookmarkListPtr second = bookmarks.Manager()->GetList(7, 42);
    EXPECT_EQ(second->FileName(), user.DesktopFolder("Second") + "7-42.bkm");
    EXPECT_EQ(second->Count(), 0);
    // A window of the old desktop keeps the list it shows.
    EXPECT_EQ(first->Count(), 1);

    bookmarks.Free();
    EXPECT_EQ(bookmarks.Manager(), nullptr);
    NotifyDesktopLoading();
    desktops.Reset();
}

// A bookmark page's markers over the program's manager, on a page of unit anchors.
class TMarkedPage {
  public:
    explicit TMarkedPage(TBookmarkManager& manager) {
        FView.resize(600, 400);
        FView.show();
        std::string html = "<html><body>";
        for (int i = 1; i <= 3; ++i)
            html += "<a name=\"fssm\" id=\"fs" + std::to_string(i) + "\"></a><p>Unit " +
                    std::to_string(i) + "</p>";
        FView.LoadHtml(html + "</body></html>", QUrl("file:///tmp/"), TPageTrust::ptContent);
        FMarkers.SetBookmarkList(manager.GetList(7, 42));
        bool shown = false;
        FMarkers.SetMarkersVisible(true, [&](int32_t) { shown = true; });
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return shown; }, test::kPageWaitMs));
    }
    std::string Filled() {
        return test::EvalInView(FView,
                                "Array.from(document.querySelectorAll('img[src$=\"BkMkOn\"]'))"
                                ".map(function (i) { return i.id; }).join(' ')")
            .toString()
            .toStdString();
    }

    TBrowserView FView;
    TBookmarkMarkerPage FMarkers{FView};
};

TEST(StudyStartupTest, ABookmarkMadeInAPageIsThereAfterARestart) {
    test::TUserFolderFixture user;
    test::TRegisteredInstance<TDesktopSwitch> desktops;
    LoadLastDesktop();
    TStudyBookmarks bookmarks;
    bookmarks.Init();
    {
        TMarkedPage page(*bookmarks.Manager());
        EXPECT_EQ(page.Filled(), "");
        test::TReadingFixture books;
        const std::shared_ptr<IBookReader> bible = books.Open(test::SmallBible(), "bible");
        TAcceptingAddBookmarkDialog dialog;
        page.FView.SetLinkHandler([&](const TLinkRequest& r) {
            return page.FMarkers.HandleLink(r.Url, *bible, dialog) ? TLinkAction::laHandled
                                                                   : TLinkAction::laRefuse;
        });
        test::EvalInView(page.FView, "document.getElementById('bkmk2').click()");
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return page.Filled() == "bkmk2"; }, test::kPageWaitMs));
        EXPECT_EQ(bookmarks.Manager()->GetList(7, 42)->GetItem(0).Name, "Ge 1:2 - Genesis");
    }
    bookmarks.Free();

    // The next start reads the bookmark from the desktop's file.
    bookmarks.Init();
    {
        TMarkedPage page(*bookmarks.Manager());
        EXPECT_EQ(page.Filled(), "bkmk2");
    }
    bookmarks.Free();
    desktops.Reset();
}

}  // namespace
}  // namespace orinthe
