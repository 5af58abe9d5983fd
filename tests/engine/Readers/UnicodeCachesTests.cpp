// Tests of the table-of-contents cache on disk: the version check, arrays of single books and of
// set volumes, and when a stored array is current.
#include "engine/Readers/UnicodeCaches.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bookwriter/BookWriter.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Library/LibraryScanners.h"
#include "engine/LibraryFixtures.h"
#include "engine/Readers/ContentsReaders.h"
#include "engine/Readers/Readers.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/MorvaPaths.h"
#include "platform/DosDateTimes.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// Runs a TTOCCache on real files in a temporary folder and checks both the bytes on disk and what
// Load gives back. A test first puts books and sets in FBuilder, then calls Rebuild so that
// FManager knows them, then CheckVersion, and only then stores and loads arrays. A book stays
// shared between the test and the library, so a new FileDate set through the test's pointer
// reaches the cache without another Rebuild. The last test takes the program-wide cache instead,
// which depends on the program's folder paths.
std::string Int32s(const std::vector<int32_t>& values) {
    std::string bytes;
    // The lowest byte goes first: 70000 (0x11170) gives 70 11 01 00, and -1 gives four FF bytes.
    for (int32_t v : values)
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((static_cast<uint32_t>(v) >> shift) & 0xFF);
    return bytes;
}

// A DOS date has no time zone, so the day is built as local time before it is packed.
int32_t DosDate(int year, unsigned month, unsigned day) {
    return platform::DateTimeToDosDateTime(test::LocalTime(year, month, day));
}

class TOCCacheTest : public ::testing::Test {
  protected:
    // FFolder is built from FDir, and FCache from FFolder and FManager, so the members must stay
    // declared in an order that has each one ready before it is used.
    TOCCacheTest()
        : FManager(std::make_shared<test::TFixedPathSupplier>(TLibraryPathSet{})),
          FFolder(FDir.Folder() + "Cache/"),
          FCache(FFolder, &FManager) {}

    // Registers an entry only. The .mbp file it names is not written, because the tests take the
    // book's date from FileDate. The entry is unknown to FManager until Rebuild.
    TLibraryBookPtr AddBook(int32_t pub, int32_t book, int32_t fileDate) {
        auto b = std::make_shared<TLibraryBook>();
        b->PubNum = pub;
        b->BookNum = book;
        b->FileName = FDir.Folder() + std::to_string(pub) + "-" + std::to_string(book) + ".mbp";
        b->FileDate = fileDate;
        FBuilder.Books.push_back(b);
        return b;
    }
    // The volumes are plain ids and need not be among the books added. The set's file name
    // matters: mhc.set is cached as mhc.toc and mhc.svc.
    void AddSet(const std::string& fileName, std::vector<TBookID> volumes) {
        auto set = std::make_shared<TLibrarySet>();
        set->FileName = fileName;
        set->Books = std::move(volumes);
        FBuilder.Sets.push_back(set);
    }
    void Rebuild() { FManager.Rebuild(&FBuilder, false); }

    test::TTempDir FDir;
    TLibraryManager FManager;
    test::TFixedLibraryBuilder FBuilder;
    std::string FFolder;
    TTOCCache FCache;
};

TEST_F(TOCCacheTest, FirstUseCreatesTheFolderAndTheVersionFile) {
    FCache.CheckVersion();
    ASSERT_TRUE(platform::FileExists(FFolder + "toccache.ver"));
    // Four integers, 16 bytes: the version, 3, and then three zeros.
    EXPECT_EQ(platform::ReadWholeFile(FFolder + "toccache.ver"), Int32s({3, 0, 0, 0}));
}

TEST_F(TOCCacheTest, AnotherVersionDropsTheArraysButNotTheStamps) {
    std::filesystem::create_directories(FFolder);
    platform::WriteFileAtomic(FFolder + "toccache.ver", Int32s({2, 0, 0, 0}));
    // The capitals in SET.TOC check that the extension is matched in either case.
    for (const char* name : {"1-2.toc", "SET.TOC", "set.svc", "notes.txt"})
        platform::WriteFileAtomic(FFolder + name, "x");
    FCache.CheckVersion();
    EXPECT_FALSE(platform::FileExists(FFolder + "1-2.toc"));
    EXPECT_FALSE(platform::FileExists(FFolder + "SET.TOC"));
    EXPECT_TRUE(platform::FileExists(FFolder + "set.svc"));
    EXPECT_TRUE(platform::FileExists(FFolder + "notes.txt"));
    EXPECT_EQ(platform::ReadWholeFile(FFolder + "toccache.ver"), Int32s({3, 0, 0, 0}));

    // The current version keeps what is there.
    platform::WriteFileAtomic(FFolder + "1-2.toc", "x");
    FCache.CheckVersion();
    EXPECT_TRUE(platform::FileExists(FFolder + "1-2.toc"));
}

TEST_F(TOCCacheTest, ABooksArrayComesBackWhileItsFileDateHolds) {
    TLibraryBookPtr book = AddBook(7, 21, DosDate(2020, 5, 1));
    Rebuild();
    FCache.CheckVersion();
    // These values are no real sort order. 70000 does not fit in 16 bits and -1 needs the sign, so
    // they show that whole signed 32-bit values survive.
    const std::vector<int32_t> order = {2, 0, 1, 70000, -1};
    FCache.Store({7, 21}, order);
    const std::string file = FFolder + "7-21.toc";
    ASSERT_TRUE(platform::FileExists(file));
    EXPECT_EQ(platform::ReadWholeFile(file), Int32s(order));
    // The array file itself carries the book's date, and Load compares the two to tell whether the
    // array is current.
    EXPECT_EQ(FileDosDate(file), book->FileDate);

    EXPECT_EQ(FCache.Load({7, 21}, 5), order);
    // The second argument is the number of entries the caller expects. The file holds five, so 4
    // and 6 are both refused although the date still matches.
    EXPECT_TRUE(FCache.Load({7, 21}, 4).empty());
    EXPECT_TRUE(FCache.Load({7, 21}, 6).empty());

    // The book was replaced: its cached array is stale until it is stored again.
    book->FileDate = DosDate(2021, 1, 2);
    EXPECT_TRUE(FCache.Load({7, 21}, 5).empty());
    FCache.Store({7, 21}, {1, 0});
    EXPECT_EQ(FileDosDate(file), book->FileDate);
    EXPECT_EQ(FCache.Load({7, 21}, 2), (std::vector<int32_t>{1, 0}));
}

TEST_F(TOCCacheTest, BooksOutsideTheLibraryOrWithoutADateAreNotCached) {
    // This book is in the library but has date 0, while 7:99 below is not in the library at all.
    // Neither gets a file.
    AddBook(7, 22, 0);
    Rebuild();
    FCache.CheckVersion();
    FCache.Store({7, 99}, {0});
    FCache.Store({7, 22}, {0});
    EXPECT_FALSE(platform::FileExists(FFolder + "7-99.toc"));
    EXPECT_FALSE(platform::FileExists(FFolder + "7-22.toc"));
    EXPECT_TRUE(FCache.Load({7, 99}, 1).empty());
    // A file of the same name dated 1980 does not pass for an unknown date either.
    platform::WriteFileAtomic(FFolder + "7-22.toc", Int32s({0}));
    EXPECT_TRUE(FCache.Load({7, 22}, 1).empty());
}

TEST_F(TOCCacheTest, ACutArrayFileGivesNothing) {
    TLibraryBookPtr book = AddBook(7, 23, DosDate(2020, 5, 1));
    Rebuild();
    FCache.CheckVersion();
    const std::string file = FFolder + "7-23.toc";
    // Two integers make eight bytes; with seven, the second one lacks its highest byte.
    platform::WriteFileAtomic(file, Int32s({1, 0}).substr(0, 7));
    // With the book's own date on the file, only its length can make Load refuse it.
    platform::SetFileDate(file, *platform::DosDateTimeToDateTime(book->FileDate));
    EXPECT_TRUE(FCache.Load({7, 23}, 2).empty());
}

TEST_F(TOCCacheTest, SetVolumesShareOneArrayStampedWithEveryVolume) {
    AddBook(3, 1, DosDate(2019, 1, 1));
    TLibraryBookPtr second = AddBook(3, 2, DosDate(2019, 2, 1));
    AddSet("mhc.set", {{3, 1}, {3, 2}, {3, 9}});  // volume 3:9 is not installed
    Rebuild();
    FCache.CheckVersion();
    // Stored for volume 3:2 but kept under the set's name, so the array can be loaded through 3:1
    // as well.
    FCache.Store({3, 2}, {1, 0, 2});
    EXPECT_FALSE(platform::FileExists(FFolder + "3-2.toc"));
    EXPECT_EQ(platform::ReadWholeFile(FFolder + "mhc.toc"), Int32s({1, 0, 2}));
    // The stamp has three integers for each installed volume, in set order: publisher, book and
    // date. Volume 3:9 adds nothing, which leaves six integers.
    EXPECT_EQ(platform::ReadWholeFile(FFolder + "mhc.svc"),
              Int32s({3, 1, DosDate(2019, 1, 1), 3, 2, DosDate(2019, 2, 1)}));
    EXPECT_EQ(FCache.Load({3, 1}, 3), (std::vector<int32_t>{1, 0, 2}));

    // A volume with a new date, or one gone from the library, makes the stamp stale.
    second->FileDate = DosDate(2020, 2, 1);
    EXPECT_TRUE(FCache.Load({3, 1}, 3).empty());
    second->FileDate = DosDate(2019, 2, 1);
    // The old date makes the same files current again, so the refused Load did not delete them. It
    // also ties the next refusal to the removed volume alone.
    ASSERT_EQ(FCache.Load({3, 1}, 3).size(), 3u);
    // Takes out 3:2, the last book added. The list itself changes here, not a field of a shared
    // entry, so Rebuild is needed.
    FBuilder.Books.pop_back();
    Rebuild();
    EXPECT_TRUE(FCache.Load({3, 1}, 3).empty());
    FCache.Store({3, 1}, {0, 1, 2});
    EXPECT_EQ(platform::ReadWholeFile(FFolder + "mhc.svc"), Int32s({3, 1, DosDate(2019, 1, 1)}));
    EXPECT_EQ(FCache.Load({3, 1}, 3), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(TOCCacheTest, AMissingStampMakesASetArrayStale) {
    AddBook(3, 1, DosDate(2019, 1, 1));
    AddSet("one.set", {{3, 1}});
    Rebuild();
    FCache.CheckVersion();
    FCache.Store({3, 1}, {0});
    // The array one.toc stays in place with the right length; only its stamp is gone.
    platform::RemoveFile(FFolder + "one.svc");
    EXPECT_TRUE(FCache.Load({3, 1}, 1).empty());
}

// A damaged array on disk that still looks current is rebuilt by the headword list and stored
// over the damaged one.
TEST_F(TOCCacheTest, TheHeadwordListReplacesACurrentButDamagedArray) {
    TBookDesc desc;
    desc.Pub = 5;
    desc.Book = 6;
    desc.UTF8 = true;
    desc.BookType = TBookType::btWordIndexed;
    THeadBlockDesc head;
    TTextBlockDesc block;
    for (int i = 0; i < 3; ++i) block.Units.push_back(TUnitDesc{"<p>unit</p>", {}, {}, {}});
    head.Blocks.push_back(block);
    desc.HeadBlocks = {head};
    desc.Contents.Entries = {{0, 1, false, "Words", "", {}}};
    // Sorted, the headwords are a, b, c, which stand at 2, 0, 1 in this list. That is the array
    // expected at the end.
    desc.Headwords = {{"b", 0}, {"c", 1}, {"a", 2}};
    const std::string dat = WriteBook(desc, FDir.Folder() + "lexicon.dat");
    TLibraryBookPtr book = AddBook(5, 6, DosDate(2022, 3, 4));
    Rebuild();
    FCache.CheckVersion();
    const std::string file = FFolder + "5-6.toc";
    // Three entries and the right date pass the cache's own checks, but 0 occurs twice and 2 is
    // missing. Read as headwords this is b, b, c, so the filter "a" would find nothing.
    platform::WriteFileAtomic(file, Int32s({0, 0, 1}));
    platform::SetFileDate(file, *platform::DosDateTimeToDateTime(book->FileDate));

    TFileManager files;
    TBookReader reader;
    reader.Open(dat, NewFileOpener(files), {});
    auto topics = reader.GetMainTopics();
    topics->SetFilter("a", &FCache);
    ASSERT_EQ(topics->GetCount(), 1);
    EXPECT_EQ(topics->GetCaption(0, false), "a");
    EXPECT_EQ(platform::ReadWholeFile(file), Int32s({2, 0, 1}));
}

TEST(ProgramTOCCacheTest, LivesInTheSharedFoldersCacheFolder) {
    test::TLibraryFixture fixture;
    // Drops a cache that an earlier test may have left, so that the next call makes one in this
    // fixture's folder.
    FreeTOCCache();
    const std::shared_ptr<ITOCCache> cache = GetTOCCache();
    EXPECT_EQ(GetTOCCache(), cache);
    EXPECT_TRUE(platform::FileExists(fixture.Shared + "Cache/toccache.ver"));
    // GetTOCCache hands out the existing cache again, so it must be freed before the call without
    // paths can fail.
    FreeTOCCache();

    ResetMorvaPaths();
    EXPECT_THROW(GetTOCCache(), EInternalException);
}

}  // namespace
}  // namespace orinthe
