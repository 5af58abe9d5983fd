/*
 * Checks the download queue from its texts and file names to its storage and the prompt that fills
 * it. The manager keeps its items in downloads.ini inside its folder and reads them back when
 * constructed, so many tests build a second manager to see what was really saved. Package files on
 * disk matter too, since they decide the status of a loaded item and are removed with it. The size
 * list and the messages about missing books are plain functions of their input.
 */
#include "maintenance/Downloads/Core/DownloadManagers.h"

#include <gtest/gtest.h>

#include "maintenance/Downloads/Core/DownloadFileSizes.h"
#include "maintenancecore/Install/InstallFixture.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;

using DownloadManagersTest = test::InstallFixture;

// The set index and short name are filled in together, and only for a book in a set; the display
// name then gains the set in brackets, as in "Volume 1 (NIB)".
TLibraryBookPtr Book(int pub, int book, const std::string& title, const std::string& set = "") {
    auto b = std::make_shared<TLibraryBook>();
    b->PubNum = pub;
    b->BookNum = book;
    b->Title = title;
    if (!set.empty()) {
        b->SetIndex = 0;
        b->SetShortName = set;
    }
    return b;
}

// The percentage appears only while in progress, and -1 leaves it out. A package name must match
// as a whole: number, dash, number and .zip in either case. That keeps out folders, as in
// "../12-345.zip", and second extensions, as in "12-345.zip.exe".
TEST(DownloadManagers, StatusTextsAndPackageNames) {
    struct TCase {
        TDownloadStatus status;
        int percent;
        const char* text;
    } cases[] = {
        {dsPending, 0, "Pending"},
        {dsInProgress, 0, "In Progress (0%)"},
        {dsInProgress, 57, "In Progress (57%)"},
        {dsInProgress, -1, "In Progress"},
        {dsSkipped, 0, "Skip"},
        {dsUnavailable, 0, "Book not yet available for download"},
        {dsTransferError, 0, "Transfer error"},
        {dsCompleted, 0, "Completed"},
        {dsCancelled, 0, "Cancelled"},
    };
    for (const auto& c : cases) EXPECT_EQ(DownloadStatusText(c.status, c.percent), c.text);

    EXPECT_EQ(PackageFileName(TBookID{12, 345}), "12-345.zip");
    for (const char* good : {"12-345.zip", "0-895.ZIP"}) EXPECT_TRUE(IsPackageFileName(good));
    for (const char* bad : {"../12-345.zip", "12-345.zip.exe", "a-1.zip", "-1.zip", "1-.zip",
                            "12345.zip", "1-2-3.zip", "12-345.download", "/tmp/1-2.zip"})
        EXPECT_FALSE(IsPackageFileName(bad)) << bad;

    EXPECT_EQ(DownloadDisplayName(*Book(1, 2, "Volume 1", "NIB")), "Volume 1 (NIB)");
    EXPECT_EQ(DownloadDisplayName(*Book(1, 2, "Alone")), "Alone");
}

TEST_F(DownloadManagersTest, TheQueueRoundTripsThroughItsIniFile) {
    const std::string folder = Dir.Folder() + "Downloads/";
    {
        TDownloadManager manager(folder);
        EXPECT_EQ(manager.Count(), 0);
        // Add returns whether the package was queued already, not whether it succeeded. The first
        // call gives false; "12-345.ZIP" gives true, because case is ignored, and leaves the old
        // display name in place.
        EXPECT_FALSE(manager.Add(TBookID{12, 345}, "12-345.zip", "Twelve = [x]"));
        EXPECT_TRUE(manager.Add(TBookID{12, 345}, "12-345.ZIP", "again"));
        EXPECT_FALSE(manager.Add(TBookID{1, 2}, "1-2.zip", "One"));
    }
    // The status after loading follows from the folder: 1-2.zip exists and counts as completed,
    // 12-345.zip does not and stays pending.
    Dir.Write("Downloads/1-2.zip", "a finished package");
    TDownloadManager manager(folder);
    ASSERT_EQ(manager.Count(), 2);
    EXPECT_EQ(manager.GetItem(0).FileName, "12-345.zip");
    // The equals sign and brackets also have a meaning in an ini file, so the title must come back
    // unharmed.
    EXPECT_EQ(manager.GetItem(0).DisplayName, "Twelve = [x]");
    EXPECT_EQ(manager.GetItem(0).BookID, (TBookID{12, 345}));
    EXPECT_EQ(manager.GetItem(0).Status, dsPending);
    EXPECT_EQ(manager.GetItem(1).Status, dsCompleted);
    EXPECT_EQ(manager.CompletedCount(), 1);
    EXPECT_TRUE(manager.HasPending());
    EXPECT_EQ(manager.GetPartFilePath(manager.GetItem(0)), folder + "12-345.download");
}

TEST_F(DownloadManagersTest, LoadSkipsSectionsWithoutABookOrAPackageName) {
    // Only the first section is usable. The next ones have book number 0, no book number, one that
    // is no number, and a name that leads out of the folder. The last repeats the first name in
    // another case, and the first one wins.
    Dir.Write("Downloads/downloads.ini",
              "[1-1.zip]\r\nDisplayName=Kept\r\nPubNum=1\r\nBookNum=1\r\n"
              "[2-0.zip]\r\nDisplayName=No book\r\nPubNum=2\r\nBookNum=0\r\n"
              "[3-3.zip]\r\nDisplayName=Missing book\r\nPubNum=3\r\n"
              "[4-4.zip]\r\nDisplayName=Bad number\r\nPubNum=4\r\nBookNum=x\r\n"
              "[../../etc/x.zip]\r\nDisplayName=Outside\r\nPubNum=5\r\nBookNum=5\r\n"
              "[1-1.ZIP]\r\nDisplayName=Twice\r\nPubNum=1\r\nBookNum=1\r\n");
    TDownloadManager manager(Dir.Folder() + "Downloads");
    ASSERT_EQ(manager.Count(), 1);
    EXPECT_EQ(manager.GetItem(0).DisplayName, "Kept");
}

TEST_F(DownloadManagersTest, AnUpdateBracketSavesOnceAtItsEnd) {
    const std::string ini = Dir.Folder() + "Downloads/downloads.ini";
    TDownloadManager manager(Dir.Folder() + "Downloads");
    // Brackets nest: two begins make a depth of 2, the first end leaves 1 and writes nothing, the
    // second reaches 0 and saves.
    manager.BeginUpdate();
    manager.BeginUpdate();
    manager.Add(TBookID{1, 1}, "1-1.zip", "A");
    manager.EndUpdate();
    EXPECT_FALSE(fs::exists(ini));
    manager.EndUpdate();
    EXPECT_TRUE(fs::exists(ini));
    EXPECT_FALSE(manager.Modified());
    // An end without a beginning stays at 0 and still saves what changed.
    manager.EndUpdate();
    manager.BeginUpdate();
    manager.Add(TBookID{2, 2}, "2-2.zip", "B");
    manager.EndUpdate();
    // Had the extra end left the depth at -1, the last bracket would have run through 0 and back
    // to -1 instead of 1 and 0, and its book could have stayed unsaved.
    EXPECT_EQ(TDownloadManager(Dir.Folder() + "Downloads").Count(), 2);
}

TEST_F(DownloadManagersTest, PurgeAndDeleteRemoveTheRightFiles) {
    TDownloadManager manager(Dir.Folder() + "Downloads");
    for (int i = 1; i <= 4; ++i)
        manager.Add(TBookID{i, i}, PackageFileName(TBookID{i, i}), "B" + std::to_string(i));
    // All four books get a part file, so the checks can tell a purge of the cancelled ones from a
    // sweep of the folder.
    for (int i = 1; i <= 4; ++i) {
        Dir.Write("Downloads/" + std::to_string(i) + "-" + std::to_string(i) + ".download", "part");
    }
    Dir.Write("Downloads/2-2.zip", "zip");
    Dir.Write("Downloads/4-4.zip", "zip");
    // Items are counted from 0, so this is book 1. Books 1 and 4 are cancelled, 2 is completed and
    // 3 stays pending.
    manager.GetItem(0).Status = dsCancelled;
    manager.GetItem(1).Status = dsCompleted;
    manager.GetItem(3).Status = dsCancelled;  // a completed package the user removed
    // Takes the cancelled items out of the queue along with their part file or finished package.
    // Positions shift afterwards: book 3 moves from index 2 to 1, and to 0 once the completed book
    // is gone.
    manager.PurgeCancelled();
    ASSERT_EQ(manager.Count(), 2);
    EXPECT_FALSE(fs::exists(Dir.Path() / "Downloads/1-1.download"));
    EXPECT_FALSE(fs::exists(Dir.Path() / "Downloads/4-4.zip"));
    EXPECT_TRUE(fs::exists(Dir.Path() / "Downloads/2-2.zip"));
    EXPECT_TRUE(fs::exists(Dir.Path() / "Downloads/3-3.download"));
    manager.DeleteCompleted();
    ASSERT_EQ(manager.Count(), 1);
    EXPECT_EQ(manager.GetItem(0).FileName, "3-3.zip");
    EXPECT_FALSE(fs::exists(Dir.Path() / "Downloads/2-2.zip"));
    // A new manager finds one item, so the deletion reached the ini file as well.
    EXPECT_EQ(TDownloadManager(Dir.Folder() + "Downloads").Count(), 1);
}

TEST(DownloadFileSizes, SizeLinesAreReadByBook) {
    // Spaces around the parts are dropped, a colon works like the dash, and the first of two lines
    // for a book wins: 1-2 stays 1234, not 999. A size that is missing, negative or no number
    // reads as -1, the same as for a book not listed.
    TDownloadBookSizes sizes({"1-2=1234", "12-345=notanumber", "bad line", "3-0=5", "-1-4=9",
                              "7:8=77", " 9-9 = 99 ", "5-5=-3", "6-6=", "1-2=999"});
    struct TCase {
        TBookID id;
        int64_t size;
    } cases[] = {{{1, 2}, 1234}, {{12, 345}, -1}, {{3, 0}, -1}, {{7, 8}, 77},
                 {{9, 9}, 99},   {{5, 5}, -1},    {{6, 6}, -1}, {{4, 4}, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(sizes.GetSize(c.id), c.size) << c.id.Pub << "-" << c.id.Book;
    // More than the books with a usable size, so a book whose size cannot be read is still listed.
    EXPECT_EQ(sizes.Books().size(), 7u);
}

// The count includes the clicked book, so 4 missing gives "3 other books" and 1 leaves the second
// sentence out. Without a clicked book the full count is shown.
TEST(DownloadManagers, MissingBooksMessages) {
    auto clicked = Book(1, 1, "The KJV");
    struct TCase {
        const TLibraryBook* book;
        int count;
        const char* text;
    } cases[] = {
        {nullptr, 1, "Your library is missing 1 book."},
        {nullptr, 3, "Your library is missing 3 books."},
        {clicked.get(), 1, "The KJV is not installed.\r\r"},
        {clicked.get(), 2, "The KJV is not installed.\r\rYour library is also missing 1 other book."},
        {clicked.get(), 4, "The KJV is not installed.\r\rYour library is also missing 3 other books."},
    };
    for (const auto& c : cases) EXPECT_EQ(MissingBooksMessage(c.book, c.count), c.text);
}

// Answers with a preset choice and records the message, with the two flags appended as text so
// that a test can search for them.
class TScriptedPrompt : public IInstallPromptUI {
  public:
    TInstallPromptAnswer Ask(const std::string& message, bool showChoices, bool showCD) override {
        Asked.push_back(message + (showChoices ? " [choices]" : "") + (showCD ? " [cd]" : ""));
        return Answer;
    }
    std::vector<std::string> Asked;
    TInstallPromptAnswer Answer;
};

// The flag in the answer limits the download to the clicked book: true queues "One", false queues
// both. With no clicked book it has no effect and both are queued.
TEST_F(DownloadManagersTest, ThePromptQueuesTheChosenBooks) {
    auto clicked = Book(1, 1, "One");
    std::vector<TLibraryBookPtr> missing{clicked, Book(2, 2, "Two", "S")};
    struct TCase {
        TLibraryBookPtr book;
        TInstallPromptAnswer answer;
        std::vector<std::string> queued;
        bool posted;
    } cases[] = {
        {clicked, {TInstallChoice::icCancel, false}, {}, false},
        {clicked, {TInstallChoice::icFromInternet, true}, {"One"}, true},
        {clicked, {TInstallChoice::icFromInternet, false}, {"One", "Two (S)"}, true},
        {nullptr, {TInstallChoice::icFromInternet, true}, {"One", "Two (S)"}, true},
    };
    for (const auto& c : cases) {
        // Must come before the manager is constructed, which would otherwise load the books queued
        // by the previous case.
        fs::remove_all(Dir.Path() / "Downloads");
        Host.Calls.clear();
        TDownloadManager manager(Dir.Folder() + "Downloads");
        TScriptedPrompt prompt;
        prompt.Answer = c.answer;
        PromptInstallMissingBooks(c.book, missing, prompt, manager, Host);
        ASSERT_EQ(prompt.Asked.size(), 1u);
        // The choices make sense only when a book was clicked; the CD is not offered in any case.
        EXPECT_EQ(prompt.Asked[0].find("[choices]") != std::string::npos, c.book != nullptr);
        EXPECT_EQ(prompt.Asked[0].find("[cd]"), std::string::npos);
        std::vector<std::string> queued;
        for (int i = 0; i < manager.Count(); ++i) queued.push_back(manager.GetItem(i).DisplayName);
        EXPECT_EQ(queued, c.queued);
        // The host is called once for an accepted prompt, not once for each book, and not at all
        // after a cancel.
        EXPECT_EQ(Host.Calls.size(), c.posted ? 1u : 0u);
    }
}

}  // namespace
}  // namespace orinthe
