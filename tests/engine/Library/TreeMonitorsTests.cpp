/*
 * Compares a documents folder on disk with the books of a library and checks which change notices
 * come out. The fixture installs the global file notifier and registers itself as listener;
 * SyncFolderWithLibrary then posts a notice per difference, which Changed turns into a line of
 * text for the tests to compare. Because the notifier is global, it is created before a test and
 * freed after it. Further tests cover the name filter, the folder listing and the life of the
 * monitor manager.
 */
#include "engine/Library/TreeMonitors.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Library/FolderScanners.h"
#include "engine/Library/LibraryScanners.h"
#include "platform/DosDateTimes.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

class FolderSyncTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CreateFileNotifier();
        FileNotifier()->Register(Dir.Folder(), TFileChangeKinds::All(),
                                 TFileChangeEvent(this, &FolderSyncTest::Changed));
        Docs = Dir.Folder() + "docs/";
    }
    void TearDown() override { FreeFileNotifier(); }

    void Changed(const std::string& fileName, TFileChangeKind kind) {
        Notices.push_back(std::to_string(static_cast<int>(kind)) + " " +
                          fileName.substr(Docs.size()));
    }

    // A document book of the library, as the scanner made it when the file was as it is now.
    TLibraryBookPtr Listed(const std::string& relative, TBookOrigin origin) {
        const std::string file = Docs + relative;
        auto book = CreateDocumentBook(file, FileDosDate(file), origin, Docs);
        Library.Add(book);
        return book;
    }

    void Sync(const std::string& skipFile = "") {
        // Notices from an earlier sync would otherwise add to the count, which matters where a
        // test syncs several times.
        Notices.clear();
        SyncFolderWithLibrary(Docs, IsHTMLFileName, TBookOrigin::boMyDocument, skipFile, &Library);
    }

    test::TTempDir Dir;
    std::string Docs;
    TLibraryBookList Library;
    std::vector<std::string> Notices;
};

TEST_F(FolderSyncTest, PostsRemovalsAdditionsAndDateChanges) {
    Dir.Write("docs/same.htm", "x");
    Dir.Write("docs/changed.htm", "x");
    Dir.Write("docs/Sub/new.html", "x");
    Dir.Write("docs/new.HTM", "x");
    Dir.Write("docs/notes.txt", "x");
    Dir.Write("docs/.hidden.htm", "x");
    Dir.Write("docs/.git/x.htm", "x");
    Listed("same.htm", TBookOrigin::boMyDocument);
    // The book's date no longer equals the file's, which is enough for a change notice; same.htm
    // keeps equal dates and stays silent.
    Listed("changed.htm", TBookOrigin::boMyDocument)->FileDate -= 2;
    Listed("gone.htm", TBookOrigin::boMyDocument)->FileDate = 77;
    Listed("download.htm", TBookOrigin::boDownload);  // another origin: not compared

    Sync();
    // Removals come first, then additions, then date changes. Sub/new.html stands before new.HTM,
    // as an upper-case S sorts before a lower-case n. The text file, the hidden file and the file
    // in the hidden folder add nothing.
    EXPECT_EQ(Notices, (std::vector<std::string>{"2 gone.htm", "0 Sub/new.html", "0 new.HTM",
                                                 "1 changed.htm"}));
}

TEST_F(FolderSyncTest, SkipFileGetsNoNotice) {
    Dir.Write("docs/new.htm", "x");
    Dir.Write("docs/changed.htm", "x");
    Listed("gone.htm", TBookOrigin::boMyDocument);
    Listed("changed.htm", TBookOrigin::boMyDocument)->FileDate = 1;
    for (const char* skip : {"new.htm", "gone.htm", "changed.htm"}) {
        SCOPED_TRACE(skip);
        Sync(Docs + skip);
        for (const auto& n : Notices) EXPECT_EQ(n.find(skip), std::string::npos) << n;
        // Three differences exist, one of each kind, and the skipped one drops out: 3 - 1 = 2.
        EXPECT_EQ(Notices.size(), 2u);
    }
}

TEST_F(FolderSyncTest, NamesDifferingInCaseAreDifferentFiles) {
    Dir.Write("docs/A.htm", "x");
    Listed("a.htm", TBookOrigin::boMyDocument);
    Sync();
    EXPECT_EQ(Notices, (std::vector<std::string>{"2 a.htm", "0 A.htm"}));
}

TEST_F(FolderSyncTest, WithoutALibraryEveryFileIsNew) {
    Dir.Write("docs/a.htm", "x");
    Notices.clear();
    SyncFolderWithLibrary(Docs, IsHTMLFileName, TBookOrigin::boMyDocument, "", nullptr);
    EXPECT_EQ(Notices, std::vector<std::string>{"0 a.htm"});
}

TEST_F(FolderSyncTest, WithoutANotifierNothingHappens) {
    Dir.Write("docs/a.htm", "x");
    // TearDown frees the notifier again, so freeing must work when none is left.
    FreeFileNotifier();
    EXPECT_NO_THROW(Sync());
    EXPECT_TRUE(Notices.empty());
}

TEST_F(FolderSyncTest, LinkedFoldersAreNotListed) {
    Dir.Write("docs/a.htm", "x");
    // The link points back to docs, so a listing that followed it would find a.htm again as
    // loop/a.htm and could go on without end.
    std::filesystem::create_directory_symlink(Dir.Path() / "docs", Dir.Path() / "docs/loop");
    TFileDateList list;
    ListFolderFiles(Docs, IsHTMLFileName, list);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list.begin()->second, FileDosDate(Docs + "a.htm"));
}

TEST(HtmlFilterTest, AdmitsHtmlNamesOnly) {
    EXPECT_TRUE(IsHTMLFileName("/a/b.htm"));
    EXPECT_TRUE(IsHTMLFileName("/a/b.HTML"));
    EXPECT_FALSE(IsHTMLFileName("/a/b.htmx"));
    EXPECT_FALSE(IsHTMLFileName("/a/htm"));
}

// The scanner and the folder sync take documents by one rule, so a hidden file neither comes
// with a rebuild nor goes with the next sync.
TEST_F(FolderSyncTest, HiddenFilesAreNoDocumentsForTheSyncNorTheScanner) {
    for (const char* name : {".draft.htm", ".htm", ".HTML"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsHTMLFileName(std::string("/a/") + name));
        EXPECT_FALSE(IsHTMLFileName(name));
    }
    Dir.Write("docs/.draft.htm", "x");
    Dir.Write("docs/a.htm", "x");
    TFileDateList list;
    ListFolderFiles(Docs, IsHTMLFileName, list);
    EXPECT_EQ(list.size(), 1u);
    TMyDocsScanner scanner(Docs);
    TLibraryBookList books;
    TXRefBookList xrefs;
    scanner.Scan(books, xrefs);
    ASSERT_EQ(books.Count(), 1);
    EXPECT_EQ(books[0]->FileName, Docs + "a.htm");
}

TEST(MonitorManagerTest, HoldsNoMonitors) {
    CreateMonitorManager();
    ASSERT_NE(MonitorManager(), nullptr);
    EXPECT_EQ(MonitorManager()->Count(), 0);
    FreeMonitorManager();
    EXPECT_EQ(MonitorManager(), nullptr);
}

}  // namespace
}  // namespace orinthe
