/*
 * Checks the file that stores a scanned library between runs: its header, its book and
 * cross-reference records and the trailer naming the library folder. Tests save the fixture's
 * lists, sometimes overwrite chosen bytes, then open the file, ask whether it is valid and load
 * it. Validity looks at magic, version, stamp and folder, while damage in the body comes out
 * during loading. The helper functions wrap these steps and answer true or false where the class
 * raises.
 */
#include "engine/Library/LibraryCaches.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Environment.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// Sets no origin, so these books carry the default one. The date depends on the number, which
// gives each book its own.
TLibraryBookPtr LibraryBook(int32_t pub, int32_t num, const std::string& file) {
    auto b = std::make_shared<TLibraryBook>();
    b->PubNum = pub;
    b->BookNum = num;
    b->FileName = file;
    b->Title = "Book " + std::to_string(num);
    b->FileDate = 0x3A5C0000 + num;
    return b;
}

TXRefBookPtr XRef(int32_t num, const std::string& title) {
    auto x = std::make_shared<TXRefBook>();
    x->BookID = {0, num};
    x->Books = "1-66";
    x->FileName = "/lib/xref/" + title + ".mxp";
    x->Title = title;
    return x;
}

class LibraryCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // This book has an author, an attribute and a font while the next has none, so records
        // with and without lists follow each other in the file.
        auto bible = LibraryBook(1, 2, "/lib/kjv/kjv.mbp");
        bible->AddAuthor("Various", "");
        bible->SetAttribute("audio", "kjv");
        bible->AddFont("Ezra SIL");
        Books.Add(bible);
        Books.Add(LibraryBook(1, 3, "/lib/mhc/mhc.mbp"));
        XRefs.Add(XRef(893, "Treasury"));
    }

    std::string CacheFile() const { return Dir.Folder() + "Data/librarycache.dat"; }

    // Saves without naming a library folder, so the result is valid for a check that names none
    // either.
    std::string WrittenCache(int32_t stamp = 7) {
        TLibraryCache(CacheFile()).Save(Books, XRefs, stamp);
        return Dir.Read("Data/librarycache.dat");
    }

    test::TTempDir Dir;
    TLibraryBookList Books;
    TXRefBookList XRefs;
};

TEST_F(LibraryCacheTest, RoundTripsBooksAndCrossReferenceBooks) {
    const std::string bytes = WrittenCache(7);
    EXPECT_EQ(bytes.substr(0, 5), "ORLCX");

    TLibraryCache cache(CacheFile());
    cache.Open();
    ASSERT_TRUE(cache.IsValid(7));
    EXPECT_EQ(cache.Header().BookCount, 2);
    // The header takes 29 bytes, and the first book follows at once.
    EXPECT_EQ(cache.Header().BookOffset, 29);
    EXPECT_EQ(cache.Header().XRefCount, 1);

    TLibraryBookList books;
    // Load has to append: a book that is already in the list keeps its place.
    books.Add(LibraryBook(9, 9, "/already/there.mbp"));
    TXRefBookList xrefs;
    cache.Load(books, xrefs);
    cache.Close();

    ASSERT_EQ(books.Count(), 3);
    EXPECT_EQ(books[0]->BookNum, 9);  // existing items stay in front
    EXPECT_EQ(books[1]->FileName, "/lib/kjv/kjv.mbp");
    EXPECT_EQ(books[1]->GetAuthor(0).LastName, "Various");
    EXPECT_EQ(books[1]->GetAttribute("audio"), "kjv");
    EXPECT_EQ(*books[1]->Fonts, std::vector<std::string>{"Ezra SIL"});
    EXPECT_EQ(books[2]->GetBookID(), (TBookID{1, 3}));
    ASSERT_EQ(xrefs.Count(), 1);
    EXPECT_EQ(xrefs.GetXRefBook(0)->Title, "Treasury");
    EXPECT_EQ(xrefs.GetXRefBook(0)->BookID, (TBookID{0, 893}));
    EXPECT_EQ(xrefs.GetXRefBook(0)->Books, "1-66");
}

TEST_F(LibraryCacheTest, OnlyInstalledLibraryBooksAreCached) {
    // This entry and the next have the same default origin as the cached books, so leaving them
    // out takes more than a look at the origin.
    auto planner = LibraryBook(0, -100, "BRP");
    // A book without a file name, which must not reach the cache.
    auto listedOnly = LibraryBook(1, 4, "");
    auto document = LibraryBook(-1, 1, "/docs/a.htm");
    document->Origin = TBookOrigin::boMyDocument;
    auto download = LibraryBook(-1, 2, "/down/b.htm");
    download->Origin = TBookOrigin::boDownload;
    for (const auto& b : {planner, listedOnly, document, download}) Books.Add(b);
    WrittenCache();

    TLibraryCache cache(CacheFile());
    cache.Open();
    TLibraryBookList books;
    TXRefBookList xrefs;
    cache.Load(books, xrefs);
    ASSERT_EQ(books.Count(), 2);
    EXPECT_EQ(books[0]->BookNum, 2);
    EXPECT_EQ(books[1]->BookNum, 3);
}

TEST_F(LibraryCacheTest, LibraryOfDocumentsOnlyWritesAnEmptyBookPart) {
    Books.Clear();
    const std::string bytes = WrittenCache();
    TLibraryCache cache(CacheFile());
    cache.Open();
    EXPECT_EQ(cache.Header().BookCount, 0);
    EXPECT_EQ(cache.Header().BookOffset, 29);
    // Without books both parts begin at the same place, right behind the header.
    EXPECT_EQ(cache.Header().XRefOffset, 29);
    // The single collection takes 48 bytes: 8 for its ID, then "1-66" (4),
    // "/lib/xref/Treasury.mxp" (22) and "Treasury" (8), each behind a 2-byte length. With the
    // header that makes 77, plus the trailer.
    EXPECT_EQ(bytes.size(), 29u + 8 + 2 + 4 + 2 + 22 + 2 + 8 + kLibraryCacheTrailerSize);
}

TEST_F(LibraryCacheTest, ValidityNeedsMagicVersionAndStamp) {
    const std::string good = WrittenCache(7);
    struct TCase {
        const char* Name;
        std::string Bytes;
        int32_t Stamp;
        bool Valid;
    };
    // Overwrites bytes in place, so the length and the other fields stay as written.
    auto with = [&](size_t offset, std::string bytes) {
        std::string s = good;
        s.replace(offset, bytes.size(), bytes);
        return s;
    };
    // The magic is compared without regard to letter case, but the stamp has to be equal, not
    // merely close. The zero header asks for stamp 0, so its own fields can't pass for a match.
    // Files too short for a header must open without raising and count as not valid.
    const TCase cases[] = {
        {"as written", good, 7, true},
        {"magic in other letter case", with(0, "orlCx"), 7, true},
        {"other magic", with(0, "ORLCY"), 7, false},
        {"version 13", with(5, std::string("\x0D\0\0\0", 4)), 7, false},
        {"stamp one above", good, 8, false},
        {"stamp one below", good, 6, false},
        {"zero header", with(0, std::string(29, '\0')), 0, false},
        {"shorter than a header", good.substr(0, 20), 7, false},
        {"empty file", "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Dir.Write("Data/librarycache.dat", c.Bytes);
        TLibraryCache cache(CacheFile());
        cache.Open();
        EXPECT_EQ(cache.IsValid(c.Stamp), c.Valid);
    }
}

// Two libraries may have the same count of top-level entries: the cache of one is no cache of
// the other.
TEST_F(LibraryCacheTest, ACacheIsValidOnlyForTheFolderItWasWrittenFor) {
    TLibraryCache(CacheFile()).Save(Books, XRefs, 7, "/home/u/LibraryA");
    TLibraryCache cache(CacheFile());
    cache.Open();
    // Saved without the closing slash and given back with it, so both spellings of the folder must
    // match below.
    EXPECT_EQ(cache.Folder(), "/home/u/LibraryA/");
    EXPECT_TRUE(cache.IsValid(7, "/home/u/LibraryA/"));
    EXPECT_TRUE(cache.IsValid(7, "/home/u/LibraryA"));
    EXPECT_FALSE(cache.IsValid(7, "/home/u/LibraryB/"));
    // A cache that names a folder is not valid for a caller that names none.
    EXPECT_FALSE(cache.IsValid(7));
    TLibraryBookList books;
    TXRefBookList xrefs;
    EXPECT_FALSE(LoadLibraryCache(CacheFile(), 7, books, xrefs, "/home/u/LibraryB/"));
    // A refused cache leaves the caller's lists as they were, and the file in place for the next
    // call.
    EXPECT_EQ(books.Count(), 0);
    EXPECT_TRUE(LoadLibraryCache(CacheFile(), 7, books, xrefs, "/home/u/LibraryA/"));
    EXPECT_EQ(books.Count(), 2);
    // A file without the folder trailer (an older cache) names no folder.
    std::string bytes = Dir.Read("Data/librarycache.dat");
    // The 17 is the length of "/home/u/LibraryA/". Cutting the name and the fixed part of the
    // trailer leaves just header and records.
    bytes.resize(bytes.size() - kLibraryCacheTrailerSize - 17);
    Dir.Write("Data/librarycache.dat", bytes);
    TLibraryCache old(CacheFile());
    old.Open();
    // No folder is a different answer from an empty one: a cache saved without a folder is valid
    // for a check without a folder, while this file is not.
    EXPECT_EQ(old.Folder(), std::nullopt);
    EXPECT_FALSE(old.IsValid(7));
}

TEST_F(LibraryCacheTest, MissingFileLeavesTheCacheClosed) {
    TLibraryCache cache(CacheFile());
    // Opening a file that isn't there raises nothing. The cache stays closed, and the calls below
    // must cope with that.
    cache.Open();
    EXPECT_FALSE(cache.IsOpen());
    EXPECT_FALSE(cache.IsValid(0));
    EXPECT_FALSE(cache.Delete());
    TLibraryBookList books;
    TXRefBookList xrefs;
    EXPECT_FALSE(LoadLibraryCache(CacheFile(), 0, books, xrefs));
}

TEST_F(LibraryCacheTest, DamagedBodyIsRefusedWholeAndThrownAway) {
    const std::string good = WrittenCache(7);
    auto with = [&](size_t offset, std::string bytes) {
        std::string s = good;
        s.replace(offset, bytes.size(), bytes);
        return s;
    };
    struct TCase {
        const char* Name;
        std::string Bytes;
    };
    // The body cut short; the folder trailer stays at the end.
    auto cut = [&](size_t length) {
        // Keeps the trailer, so the file still passes the validity check and the damage is met in
        // Load.
        return good.substr(0, length) + good.substr(good.size() - kLibraryCacheTrailerSize);
    };
    // The numbers are stored low byte first. From offset 9 come book count, book offset and
    // cross-reference count, 4 bytes each, so 00 00 01 00 at 13 puts the books at 65536. The first
    // book's author count lies at 59, behind an empty category and a 16-byte file name. The last
    // case sets the length of that category to 65535.
    const TCase cases[] = {
        {"cut inside the last record", cut(good.size() - kLibraryCacheTrailerSize - 3)},
        {"cut inside the first book", cut(40)},
        {"huge book count", with(9, std::string("\x00\x00\x00\x10", 4))},
        {"negative book count", with(9, std::string("\xFF\xFF\xFF\xFF", 4))},
        {"book offset past the end", with(13, std::string("\x00\x00\x01\x00", 4))},
        {"book offset inside the header", with(13, std::string("\x03\0\0\0", 4))},
        {"huge cross-reference count", with(17, std::string("\x00\x00\x00\x7F", 4))},
        {"huge author count",
         with(29 + 4 + 4 + 1 + 1 + 2 + 16 + 2, std::string("\x00\x00\x00\x7F", 4))},
        {"text running past the end", with(29 + 8 + 2, "\xFF\xFF")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Dir.Write("Data/librarycache.dat", c.Bytes);
        TLibraryCache cache(CacheFile());
        cache.Open();
        // The header must pass in each case; otherwise the test would not reach the body.
        ASSERT_TRUE(cache.IsValid(7));
        TLibraryBookList books;
        TXRefBookList xrefs;
        EXPECT_THROW(cache.Load(books, xrefs), ELibraryCacheError);
        // Records read before the damaged spot must not be handed over either: loading gives the
        // whole cache or nothing.
        EXPECT_EQ(books.Count(), 0);
        EXPECT_EQ(xrefs.Count(), 0);
        cache.Close();

        // The helper turns the exception into false and deletes the file, so the next build scans
        // and writes a new one.
        EXPECT_FALSE(LoadLibraryCache(CacheFile(), 7, books, xrefs));
        EXPECT_EQ(books.Count(), 0);
        EXPECT_FALSE(std::filesystem::exists(CacheFile()));
    }
}

TEST_F(LibraryCacheTest, HelpersUseAValidCacheAndLeaveAStaleOne) {
    ASSERT_TRUE(SaveLibraryCache(CacheFile(), Books, XRefs, 3));
    TLibraryBookList books;
    TXRefBookList xrefs;
    // A wrong stamp is no damage. The file stays and still loads below with the stamp it was saved
    // under.
    EXPECT_FALSE(LoadLibraryCache(CacheFile(), 4, books, xrefs));
    EXPECT_TRUE(std::filesystem::exists(CacheFile()));  // stale, rewritten by the next build
    EXPECT_TRUE(LoadLibraryCache(CacheFile(), 3, books, xrefs));
    EXPECT_EQ(books.Count(), 2);
    EXPECT_EQ(xrefs.Count(), 1);
}

TEST_F(LibraryCacheTest, UnwritablePlaceIsLoggedNotFatal) {
    // A file where the cache's folder should be: no one can create the cache there.
    Dir.Write("blocked", "x");
    const std::string file = Dir.Folder() + "blocked/librarycache.dat";
    // The helper reports the failure as false, where the class itself raises.
    EXPECT_FALSE(SaveLibraryCache(file, Books, XRefs, 1));
    EXPECT_THROW(TLibraryCache(file).Save(Books, XRefs, 1), platform::EFileError);
    EXPECT_EQ(Dir.Read("blocked"), "x");
}

TEST_F(LibraryCacheTest, StampCountsTopLevelEntriesThatAreNotHidden) {
    const std::string lib = Dir.Folder() + "lib/";
    Dir.Write("lib/kjv/kjv.mbp", "x");
    Dir.Write("lib/readme.txt", "x");
    Dir.Write("lib/.hidden", "x");
    Dir.Write("lib/.cache/a", "x");
    // The folder kjv and the file readme.txt count; the file and the folder that begin with a dot
    // do not.
    EXPECT_EQ(LibraryCacheStamp(lib), 2);

    // A book inside an existing folder leaves the stamp as it was; a new folder changes it.
    Dir.Write("lib/kjv/more.mbp", "x");
    EXPECT_EQ(LibraryCacheStamp(lib), 2);
    Dir.Write("lib/mhc/mhc.mbp", "x");
    EXPECT_EQ(LibraryCacheStamp(lib), 3);
    // A folder that doesn't exist gives 0 and raises nothing.
    EXPECT_EQ(LibraryCacheStamp(Dir.Folder() + "missing/"), 0);
}

TEST(LibraryCacheFileNameTest, LivesInTheUserDataFolder) {
    platform::TFakeEnvironment env;
    env.Variables["ORINTHE_USER_HOME"] = "/home/tester/orinthe-data/";
    // Declared after env, so the real environment is back before the fake one is destroyed.
    platform::TScopedEnvironment scoped(env);
    const std::string name = LibraryCacheFileName();
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix.
    EXPECT_EQ(name.rfind("/home/tester/orinthe-data/", 0), 0u) << name;
    EXPECT_EQ(std::filesystem::path(name).filename(), "librarycache.dat");
}

}  // namespace
}  // namespace orinthe
