// The bookmarks step of the start-up: the manager over whichever desktop is current, the note
// kinds in their order, and bookmark lists read again from the folder of a newly loaded desktop.
#include "study/StudyStartup.h"

#include <gtest/gtest.h>

#include "reading/Core/BookMarks.h"
#include "reading/Core/NoteManagers.h"
#include "shell/Core/DesktopHooks.h"
#include "shell/Core/Desktops.h"
#include "shell/Core/StartupStages.h"
#include "shellcore/ShellCoreFixtures.h"

namespace orinthe {
namespace {

TEST(StudyStartupTest, TheBookmarksStepServesEachLoadedDesktopFromItsOwnFolder) {
    test::TUserFolderFixture user;
    LoadLastDesktop();
    TStartupSequencer sequencer;
    sequencer.Add(1, kBookmarksStep, kBookmarksStep, nullptr);
    ProvideStudySteps(sequencer);
    ASSERT_TRUE(sequencer.IsAvailable(kBookmarksStep));
    sequencer.Run(1, false);
    sequencer.Run(1, false);
    ASSERT_NE(BookmarkManager(), nullptr);
    EXPECT_EQ(NoteManagerRegistry().Count(), 2);

    const TBookmarkListPtr first = BookmarkManager()->GetList(7, 42);
    first->Add(10, "ten", 0);
    EXPECT_EQ(first->FileName(), user.DesktopFolder("My Desktop") + "7-42.bkm");

    // The desktop loader tells of the new desktop before it makes its windows.
    SwitchDesktop("Second");
    NotifyDesktopLoading();
    EXPECT_EQ(BookmarkManager()->Count(), 0);
    const TBookmarkListPtr second = BookmarkManager()->GetList(7, 42);
    EXPECT_EQ(second->FileName(), user.DesktopFolder("Second") + "7-42.bkm");
    EXPECT_EQ(second->Count(), 0);
    // A window of the old desktop keeps the list it shows.
    EXPECT_EQ(first->Count(), 1);

    FreeBookmarks();
    EXPECT_EQ(BookmarkManager(), nullptr);
    NotifyDesktopLoading();
    FreeDesktop();
}

}  // namespace
}  // namespace orinthe
