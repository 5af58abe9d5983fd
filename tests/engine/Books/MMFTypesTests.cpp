/*
 * Drives the file manager through openers on real files in a temporary folder. Opens and closes
 * are counted by path, while a view keeps its bytes readable by itself, even after the close. A
 * closed file may stay mapped for its next open, within a ceiling, and is used again only if the
 * path still leads to the same unchanged file. The counting mapper tells a shared or kept mapping
 * from a new one.
 */
#include "engine/Books/MMFTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/Books/FileOpeners.h"
#include "foundation/Containers/GlobalTypes.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// Copies by the view's size, since a mapped text has no zero byte at its end.
std::string Bytes(const TMemoryMappedObject& view) {
    return {reinterpret_cast<const char*>(view.Base()), view.Size()};
}

// Counts the files it maps, to see sharing.
class TCountingMapper : public platform::IFileMapper {
  public:
    // Counts before mapping, so an attempt that fails is counted too.
    std::shared_ptr<const platform::IMappedFile> MapReadOnly(const std::string& path) override {
        ++Maps;
        return platform::SystemFileMapper().MapReadOnly(path);
    }
    // Atomic because the parallel tests map files from several threads.
    std::atomic<int> Maps{0};
};

// The order of the members matters: the manager is given the mapper, so the mapper must be
// constructed before it and destroyed after it.
class FileManager : public ::testing::Test {
  protected:
    test::TTempDir FDir;
    TCountingMapper FMapper;
    TFileManager FManager{FMapper};
};

TEST_F(FileManager, SharesOneFileByUseCount) {
    const std::string path = FDir.Write("Book.dat", "0123456789");
    FManager.Open(path);
    FManager.Open(path);
    EXPECT_EQ(FMapper.Maps, 1);
    EXPECT_EQ(FManager.UseCount(path), 2);
    EXPECT_EQ(FManager.Size(path), 10);

    FManager.Close(path);
    EXPECT_EQ(FManager.Size(path), 10);
    FManager.Close(path);
    // -1 means not open, which differs from the 0 of an empty file.
    EXPECT_EQ(FManager.Size(path), -1);
    EXPECT_EQ(FManager.OpenFileCount(), 0u);
    // Closing a path that is not open does nothing.
    FManager.Close(path);
    EXPECT_EQ(FManager.OpenFileCount(), 0u);
}

// Needs a file system that tells case apart. On another one the second write would replace the
// first file.
TEST_F(FileManager, PathsThatDifferInCaseAreTwoFiles) {
    const std::string upper = FDir.Write("Book.dat", "upper");
    const std::string lower = FDir.Write("book.dat", "lower case");
    auto opener = NewFileOpener(FManager);
    auto a = opener->Open(upper);
    auto b = opener->Open(lower);
    EXPECT_EQ(Bytes(*a), "upper");
    EXPECT_EQ(Bytes(*b), "lower case");
    EXPECT_EQ(FManager.OpenFileCount(), 2u);
    opener->Close(upper);
    opener->Close(lower);
}

TEST_F(FileManager, MissingFileRaisesAndLeavesTheListUnchanged) {
    const std::string path = FDir.Folder() + "missing.dat";
    try {
        FManager.Open(path);
        FAIL() << "no error";
    } catch (const EFileAccessError& e) {
        // The whole text is compared, with its line break and the system's own wording for a
        // missing file.
        EXPECT_EQ(std::string(e.what()), "Error trying to access " + path +
                                             ".\r\nThe message was: No such file or directory");
    }
    // A failed open must leave no entry behind, or a later open would find a file that was never
    // mapped.
    EXPECT_EQ(FManager.OpenFileCount(), 0u);
    EXPECT_EQ(FManager.Size(path), -1);
}

TEST_F(FileManager, AFolderIsNoBookFile) {
    // On POSIX systems a folder can be opened for reading, so a successful open call alone does
    // not prove that the path is a file.
    EXPECT_THROW(FManager.Open(FDir.Folder()), EFileAccessError);
}

TEST_F(FileManager, EmptyFileOpensAsAnEmptyView) {
    const std::string path = FDir.Write("empty.dat", "");
    auto opener = NewFileOpener(FManager);
    auto view = opener->Open(path);
    EXPECT_EQ(view->Size(), 0u);
    // The system refuses to map zero bytes, so an empty file has no address. Code that uses Base
    // must look at the size first.
    EXPECT_EQ(view->Base(), nullptr);
    EXPECT_EQ(opener->GetFileSize(path), 0);
    // Reading it gives the damaged-file error, not a crash.
    EXPECT_THROW(view->View().U32(0), EBookReadError);
    opener->Close(path);
}

TEST_F(FileManager, ViewsOutliveTheirFileAndTheManager) {
    const std::string path = FDir.Write("Book.dat", "still here");
    std::unique_ptr<TMemoryMappedObject> view;
    {
        // The manager and its opener end with this block, while the view declared outside goes on.
        TFileManager manager;
        auto opener = NewFileOpener(manager);
        view = opener->Open(path);
        // Two opens and one close leave the use count at 1 when the manager is destroyed.
        auto second = opener->Open(path);
        opener->Close(path);
        // The manager frees the still-open file with itself.
    }
    EXPECT_EQ(Bytes(*view), "still here");
}

// Writes the file in place, as "cp new old" does: the same inode, truncated and rewritten.
void RewriteInPlace(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The stream is flushed and closed on return, so the caller finds the new content on disk.
    out << content;
}

// Regression: a book file copied over an open one shrank under its mapping, and the next read
// past the new end killed the program with SIGBUS.
TEST_F(FileManager, AFileChangedInPlaceIsRefusedByOldViewsAndMappedAnewByNewOpens) {
    // 10000 bytes take three pages of 4096. Cut to 5 bytes, the file no longer backs the later
    // two, and touching them would raise the signal.
    const std::string path = FDir.Write("Book.dat", std::string(10000, 'a'));
    auto opener = NewFileOpener(FManager);
    const auto old = opener->Open(path);
    EXPECT_NO_THROW(old->View().CheckUnchanged());
    RewriteInPlace(path, "short");
    try {
        old->View().CheckUnchanged();
        FAIL() << "no error";
    } catch (const EBookReadError& e) {
        EXPECT_NE(std::string(e.what()).find("Book.dat"), std::string::npos) << e.what();
    }
    const auto fresh = opener->Open(path);
    // The path is still open through the old view, yet the changed file is mapped again instead of
    // shared.
    EXPECT_EQ(Bytes(*fresh), "short");
    EXPECT_NO_THROW(fresh->View().CheckUnchanged());
    EXPECT_EQ(FMapper.Maps, 2);
    // Both opens are counted on the new file.
    EXPECT_EQ(FManager.UseCount(path), 2);
    // Closing goes by path, so these two calls also end the open made before the rewrite.
    opener->Close(path);
    opener->Close(path);
    EXPECT_EQ(FManager.OpenFileCount(), 0u);
}

// A rename puts another file under the path and leaves the old one's bytes alone. Old views
// therefore stay valid here, unlike after a rewrite in place.
TEST_F(FileManager, AFileReplacedByRenameKeepsOldViewsWholeAndOpensTheNewOne) {
    const std::string path = FDir.Write("Book.dat", "old bytes");
    auto opener = NewFileOpener(FManager);
    const auto old = opener->Open(path);
    const std::string next = FDir.Write("Book.dat.new", "new");
    std::filesystem::rename(next, path);
    EXPECT_NO_THROW(old->View().CheckUnchanged());
    EXPECT_EQ(Bytes(*old), "old bytes");
    // The view is gone at the end of this statement, but the open still counts until a Close, so
    // the file is in use when it is removed below.
    EXPECT_EQ(Bytes(*opener->Open(path)), "new");
    // Removed while open: the open file is still whole and opens again.
    std::filesystem::remove(path);
    EXPECT_EQ(Bytes(*opener->Open(path)), "new");
}

TEST_F(FileManager, OpenersMakeSeparateViewsOfOneFile) {
    const std::string path = FDir.Write("Book.dat", "shared");
    auto first = NewFileOpener(FManager);
    auto second = NewFileOpener(FManager);
    auto a = first->Open(path);
    auto b = second->Open(path);
    // Two view objects, one mapping: the same address shows that nothing was mapped twice or
    // copied.
    EXPECT_EQ(a->Base(), b->Base());
    EXPECT_EQ(FMapper.Maps, 1);
    EXPECT_EQ(first->GetFileSize(path), 6);
    a.reset();  // freeing a view does not close the file
    EXPECT_EQ(FManager.UseCount(path), 2);
    first->Close(path);
    second->Close(path);
    // The size is asked of the shared manager, so both closes count, whichever opener made them.
    EXPECT_EQ(second->GetFileSize(path), -1);
    EXPECT_EQ(Bytes(*b), "shared");
}

TEST_F(FileManager, ParallelOpensAndClosesKeepTheCountsRight) {
    const std::string path = FDir.Write("Book.dat", "threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Each thread has its own opener, and the manager is what they share. With an open and
            // a close in each round, the file can pass between open and kept at any moment.
            auto opener = NewFileOpener(FManager);
            for (int i = 0; i < 200; ++i) {
                auto view = opener->Open(path);
                EXPECT_EQ(Bytes(*view), "threads");
                opener->Close(path);
            }
        });
    for (auto& t : threads) t.join();
    // 800 opens and 800 closes must cancel out. A lost update would leave a count above zero or
    // drop the file too early.
    EXPECT_EQ(FManager.OpenFileCount(), 0u);
}

TEST_F(FileManager, AClosedFileStaysMappedForItsNextOpen) {
    const std::string path = FDir.Write("Book.dat", "kept");
    auto opener = NewFileOpener(FManager);
    opener->Open(path);
    opener->Close(path);
    EXPECT_EQ(FManager.OpenFileCount(), 0u);
    EXPECT_EQ(FManager.KeptFileCount(), 1u);
    // A kept file counts as closed to callers, although it is still mapped.
    EXPECT_EQ(FManager.Size(path), -1);
    EXPECT_EQ(Bytes(*opener->Open(path)), "kept");
    EXPECT_EQ(FMapper.Maps, 1);
    // The open took the file out of the kept ones and back into use without mapping it.
    EXPECT_EQ(FManager.KeptFileCount(), 0u);
    opener->Close(path);
    // Drops the kept mapping, so the next open has to map the file again.
    FManager.ReleaseKeptFiles();
    EXPECT_EQ(FManager.KeptFileCount(), 0u);
    EXPECT_EQ(Bytes(*opener->Open(path)), "kept");
    EXPECT_EQ(FMapper.Maps, 2);
    opener->Close(path);
}

TEST_F(FileManager, ABookClosedUnderTheCeilingReopensAndReadsRight) {
    // The ceiling is 2. Each file is closed before the next is opened, so the files compete only
    // for being kept.
    TFileManager manager(FMapper, 2);
    auto opener = NewFileOpener(manager);
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        paths.push_back(FDir.Write("Book" + std::to_string(i) + ".dat", "book " + std::to_string(i)));
        opener->Open(paths.back());
        opener->Close(paths.back());
        EXPECT_LE(manager.KeptFileCount(), 2u);
    }
    // The longest closed went first; the last two are kept.
    EXPECT_EQ(FMapper.Maps, 5);
    // Book 4 was closed last and is still kept, so the count of maps stays at 5. Book 0 was pushed
    // out, and its open below makes it 6.
    EXPECT_EQ(Bytes(*opener->Open(paths[4])), "book 4");
    EXPECT_EQ(FMapper.Maps, 5);
    EXPECT_EQ(Bytes(*opener->Open(paths[0])), "book 0");
    EXPECT_EQ(FMapper.Maps, 6);
    opener->Close(paths[0]);
    opener->Close(paths[4]);
    EXPECT_EQ(manager.OpenFileCount(), 0u);
    EXPECT_EQ(manager.KeptFileCount(), 2u);
}

TEST_F(FileManager, ABookInUseIsNotClosedUnderItsReaderByTheCeiling) {
    // With a ceiling of 1 the three files in use go past it. The ceiling limits what is kept and
    // never takes a file from its reader.
    TFileManager manager(FMapper, 1);
    auto opener = NewFileOpener(manager);
    std::vector<std::unique_ptr<TMemoryMappedObject>> views;
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(FDir.Write("Book" + std::to_string(i) + ".dat", "book " + std::to_string(i)));
        views.push_back(opener->Open(paths.back()));
    }
    // Over the ceiling with files in use: all of them stay open and readable.
    EXPECT_EQ(manager.OpenFileCount(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(manager.UseCount(paths[i]), 1);
        EXPECT_EQ(manager.Size(paths[i]), 6);
        EXPECT_EQ(Bytes(*views[i]), "book " + std::to_string(i));
    }
    // The one closed is not kept while the others fill the ceiling.
    opener->Close(paths[1]);
    EXPECT_EQ(manager.KeptFileCount(), 0u);
    EXPECT_EQ(Bytes(*views[1]), "book 1");
    EXPECT_EQ(Bytes(*opener->Open(paths[1])), "book 1");
    // After each of the first two closes a file is still in use and fills the ceiling of 1, so
    // nothing is kept. Only the last close leaves room, hence one kept file.
    for (const std::string& path : paths) opener->Close(path);
    EXPECT_EQ(manager.OpenFileCount(), 0u);
    EXPECT_EQ(manager.KeptFileCount(), 1u);
}

TEST_F(FileManager, AKeptFileReplacedOrRemovedOpensWhatIsThereNow) {
    const std::string path = FDir.Write("Book.dat", "old bytes");
    auto opener = NewFileOpener(FManager);
    opener->Open(path);
    opener->Close(path);
    const std::string next = FDir.Write("Book.dat.new", "new");
    std::filesystem::rename(next, path);
    // The kept mapping still holds the old bytes. Using it by path alone would give them back
    // here.
    EXPECT_EQ(Bytes(*opener->Open(path)), "new");
    opener->Close(path);
    // The file is closed but kept at this point, so the rewrite happens under a mapping that no
    // view holds.
    RewriteInPlace(path, "in place");
    EXPECT_EQ(Bytes(*opener->Open(path)), "in place");
    opener->Close(path);
    // Removed after its close: the kept mapping is no reason to open it.
    std::filesystem::remove(path);
    EXPECT_THROW(opener->Open(path), EFileAccessError);
    EXPECT_EQ(FManager.OpenFileCount(), 0u);
    // The failed open also drops the kept mapping of the removed file.
    EXPECT_EQ(FManager.KeptFileCount(), 0u);
}

TEST_F(FileManager, ParallelReadersOverTheCeilingReadTheirOwnBooks) {
    // Four threads with a file each can go past the ceiling of 3, so files are pushed out while
    // others are being read.
    TFileManager manager(FMapper, 3);
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i)
        paths.push_back(FDir.Write("Book" + std::to_string(i) + ".dat", "book " + std::to_string(i)));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            auto opener = NewFileOpener(manager);
            for (int i = 0; i < 300; ++i) {
                // 3 and 8 have no common factor, so each thread goes through all eight books, for
                // t = 0 in the order 0, 3, 6, 1, 4, 7, 2, 5.
                const size_t k = static_cast<size_t>((i * 3 + t) % 8);
                auto view = opener->Open(paths[k]);
                EXPECT_EQ(Bytes(*view), "book " + std::to_string(k));
                opener->Close(paths[k]);
                // Read again after the close, when another thread may already have pushed the file
                // out. The view alone must keep the bytes.
                EXPECT_EQ(Bytes(*view), "book " + std::to_string(k));
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(manager.OpenFileCount(), 0u);
    EXPECT_LE(manager.KeptFileCount(), 3u);
}

// The global manager belongs to the whole process. The test expects none at the start, and frees
// its own at the end so that it leaves none behind.
TEST(GlobalFileManager, OpenersNeedTheManager) {
    EXPECT_THROW(NewFileOpener(), EInternalException);
    CreateFileManager();
    // A second creation is refused instead of replacing the manager that openers may be using.
    EXPECT_THROW(CreateFileManager(), EInternalException);
    test::TTempDir dir;
    const std::string path = dir.Write("Book.dat", "abc");
    auto opener = NewFileOpener();
    auto view = opener->Open(path);
    EXPECT_EQ(opener->GetFileSize(path), 3);
    opener->Close(path);
    FreeFileManager();
    EXPECT_THROW(NewFileOpener(), EInternalException);
}

}  // namespace
}  // namespace orinthe
