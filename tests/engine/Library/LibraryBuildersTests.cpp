/*
 * Runs the library builder over a temporary folder tree with books, cross-reference collections,
 * sets and documents, and checks the lists it fills. Much of it concerns the cache: a build either
 * scans the library folder and writes a cache, or takes the cache when the folder and its count of
 * first-level entries still agree. The fixture keeps its lists across builds, so a test changes
 * the files, builds again and compares. A recording prompter collects what the user would be told.
 */
#include "engine/Library/LibraryBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "engine/Library/FolderScanners.h"
#include "engine/Library/LibraryCaches.h"
#include "engine/LibraryFixtures.h"
#include "engine/UserPrompts.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

// Each test starts from the same small library and with no cache file, so its first build has to
// scan.
class LibraryBuilderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        F.AddBook("bibles/kjv", 1, 1, "King James Version", "btBible");
        F.AddBook("mhc1", 1, 11, "Matthew Henry Vol. 1", "btCommentary");
        F.AddBook("mhc2", 1, 12, "Matthew Henry Vol. 2", "btCommentary");
        // A folder whose name begins with a dot is skipped, so "Deleted" must not turn up among
        // the titles.
        F.AddBook(".trash", 1, 5, "Deleted");
        F.AddXRef("tsk/tsk.mxp", 0, 893, "Treasury");
        F.AddSet("mhc.set", {{1, 11}, {1, 12}}, "MHC", "Matthew Henry's Commentary");
        F.AddDocument("sermon.html");
        // The capital extension and the subfolder are both deliberate: the file must be found,
        // with "Notes" as its category.
        F.AddDocument("Notes/Romans.HTM");
        F.AddDocument("readme.txt");
        F.AddDownload("page.html");
        F.Dir.Write("docs/list.vrs", "John 3:16");
    }

    // Builds into the fixture's lists; the builder's CacheUsed.
    bool Build(bool force = false, TLibraryBuilderOptions options = {}) {
        // Fixes the locale when a test leaves it open. Otherwise the machine's own environment
        // would decide which regional books appear.
        if (!options.UKLocale) options.UKLocale = false;
        TLibraryBuilder builder(std::move(options));
        // Each build replaces what the lists held before, so repeated builds don't add up.
        builder.Build(Books, XRefs, force, F.Folders(), Sets);
        return builder.CacheUsed();
    }

    // Sorted, because the order in which folders are scanned is no part of what is tested.
    // Capitals sort before small letters, which puts "sermon" last.
    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        for (const auto& b : Books) titles.push_back(b->Title);
        std::sort(titles.begin(), titles.end());
        return titles;
    }

    test::TLibraryFixture F;
    TRecordingPrompter Prompter;
    // Declared after Prompter and so destroyed before it: the recorder stays alive for as long as
    // it is installed.
    TScopedUserPrompter ScopedPrompter{Prompter};
    TLibraryBookList Books;
    TXRefBookList XRefs;
    TLibrarySetList Sets;
};

TEST_F(LibraryBuilderTest, FindsBooksCollectionsDocumentsAndSets) {
    EXPECT_FALSE(Build());
    EXPECT_EQ(Titles(),
              (std::vector<std::string>{"King James Version", "Matthew Henry Vol. 1",
                                        "Matthew Henry Vol. 2", "Romans", "Treasury", "sermon"}));
    const auto kjv = Books.FindBook(1, 1);
    ASSERT_NE(kjv, nullptr);
    EXPECT_EQ(kjv->FileName, F.Lib + "bibles/kjv/kjv.mbp");
    EXPECT_EQ(kjv->BookType, TBookType::btBible);
    EXPECT_GT(kjv->FileDate, 0);

    // A collection shows up twice, as a book in Books and as an entry with its verse range in
    // XRefs.
    const auto tsk = Books.FindBook(0, 893);
    ASSERT_NE(tsk, nullptr);
    EXPECT_EQ(tsk->BookType, TBookType::btCrossReference);
    EXPECT_EQ(tsk->Category, "Cross References");
    EXPECT_EQ(tsk->FileName, F.Lib + "tsk/tsk.mxp");
    EXPECT_GT(tsk->FileDate, 0);
    ASSERT_EQ(XRefs.Count(), 1);
    EXPECT_EQ(XRefs.GetXRefBook(0)->BookID, (TBookID{0, 893}));
    EXPECT_EQ(XRefs.GetXRefBook(0)->Books, "1-66");
    EXPECT_EQ(XRefs.GetXRefBook(0)->FileName, F.Lib + "tsk/tsk.mxp");

    const auto romans = Books.FindByFileName(F.Docs + "Notes/Romans.HTM");
    ASSERT_NE(romans, nullptr);
    EXPECT_EQ(romans->Origin, TBookOrigin::boMyDocument);
    EXPECT_EQ(romans->PubNum, -1);
    EXPECT_EQ(romans->Category, "Notes");
    EXPECT_EQ(romans->BookType, TBookType::btUnstructured);
    // No download scanner is installed here, and verse lists are never scanned.
    EXPECT_EQ(Books.FindByFileName(F.Downloads + "page.html"), nullptr);
    EXPECT_EQ(Books.FindByFileName(F.Docs + "list.vrs"), nullptr);

    ASSERT_EQ(Sets.Count(), 1);
    EXPECT_EQ(Sets.GetSet(0)->ShortName, "MHC");
    // Nothing in the standard library gives the user a message, so tests that count prompts start
    // from zero.
    EXPECT_TRUE(Prompter.Prompts.empty());
    EXPECT_TRUE(platform::FileExists(F.CacheFile()));
    EXPECT_TRUE(TLibraryBuilder().AddsPlannerBook());
}

TEST_F(LibraryBuilderTest, CacheIsUsedUntilTheFirstLevelChanges) {
    ASSERT_FALSE(Build());
    const std::vector<std::string> first = Titles();

    // A change below the first level is not seen while the cache holds.
    F.AddBook("bibles/asv", 1, 2, "American Standard Version", "btBible");
    // "bibles" was there before, so the count of first-level entries is the same and the cache
    // still holds.
    EXPECT_TRUE(Build());
    EXPECT_EQ(Titles(), first);
    // Documents are scanned at every build, cache or not.
    F.AddDocument("new.htm");
    EXPECT_TRUE(Build());
    EXPECT_NE(Books.FindByFileName(F.Docs + "new.htm"), nullptr);
    // A new set file is read with the cache in use.
    F.AddSet("kjvset.set", {{1, 1}}, "KJV", "KJV Set");
    EXPECT_TRUE(Build());
    EXPECT_EQ(Sets.Count(), 2);

    // Force rescans and rewrites the cache.
    EXPECT_FALSE(Build(true));
    // The book added below "bibles" appears now, because the forced build read the folders again.
    EXPECT_NE(Books.FindBook(1, 2), nullptr);
    EXPECT_TRUE(Build());

    // A new first-level entry refuses the cache; so does a removed one.
    F.AddBook("easton", 1, 3, "Easton's Bible Dictionary", "btWordIndexed");
    EXPECT_FALSE(Build());
    EXPECT_NE(Books.FindBook(1, 3), nullptr);
    EXPECT_TRUE(Build());
    // Takes the count back down by one. The cache must agree exactly, so fewer entries refuse it
    // just as more do.
    std::filesystem::remove_all(F.Lib + "easton");
    EXPECT_FALSE(Build());
    EXPECT_EQ(Books.FindBook(1, 3), nullptr);
}

// A library B with as many top-level entries as library A must not show A's books.
TEST_F(LibraryBuilderTest, TheCacheOfOneLibraryFolderIsNoCacheOfAnother) {
    ASSERT_FALSE(Build());
    const std::string other = F.Dir.Folder() + "libB/";
    std::filesystem::create_directories(other + "one");
    TBookPropertiesDesc b1;
    b1.Pub = 7;
    b1.Book = 1;
    b1.Title = "B1";
    WriteBookProperties(b1, other + "one/one.mbp");
    TLibraryPathSet folders = F.Folders();
    // Starts at 1 because "one" is already an entry. The empty folders bring library B to the same
    // count as A, which leaves the folder's name as the one thing that can tell the caches apart.
    for (int32_t i = 1; i < LibraryCacheStamp(folders[0]); ++i)
        std::filesystem::create_directories(other + "empty" + std::to_string(i));
    ASSERT_EQ(LibraryCacheStamp(other), LibraryCacheStamp(folders[0]));
    folders[0] = other;
    TLibraryBuilderOptions options;
    options.UKLocale = false;
    // Build() works on the fixture's own folders, so library B needs a builder of its own.
    TLibraryBuilder builder(std::move(options));
    builder.Build(Books, XRefs, false, folders, Sets);
    EXPECT_FALSE(builder.CacheUsed());
    EXPECT_NE(Books.FindBook(7, 1), nullptr);
    EXPECT_EQ(Books.FindBook(1, 1), nullptr);
    // Library A's own cache is gone with it; its next build scans again.
    EXPECT_FALSE(Build());
    EXPECT_TRUE(Build());
}

// Books of a folder that could not be read must come back once it can be: such a scan writes no
// cache, and the user hears once which folder it was.
TEST_F(LibraryBuilderTest, AScanThatSkippedAFolderWritesNoCache) {
    const std::string locked = F.Lib + "mhc1/";
    bool readable = false;
    TLibraryBuilderOptions options;
    // Replaces the folder listing and fails for one folder, so no file permission has to change.
    // The lambda refers to locals; flipping readable later affects the copies of options too.
    options.ListFolder = [&](const std::string& folder) {
        if (folder == locked && !readable)
            throw platform::EFileError("Permission denied", folder, EACCES);
        return platform::ListFolder(folder);
    };
    EXPECT_FALSE(Build(false, options));
    EXPECT_EQ(Books.FindBook(1, 11), nullptr);
    EXPECT_NE(Books.FindBook(1, 12), nullptr);
    // A cache written now would have the right count of entries and would hide the book of the
    // locked folder from later builds.
    EXPECT_FALSE(platform::FileExists(F.CacheFile()));
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_NE(Prompter.Prompts[0].Text.find(locked), std::string::npos);
    EXPECT_FALSE(Build(false, options));
    // Build() makes a new builder each time, so the memory of what was told outlives a single
    // builder.
    EXPECT_EQ(Prompter.Prompts.size(), 1u);  // told once
    readable = true;
    EXPECT_FALSE(Build(false, options));
    EXPECT_NE(Books.FindBook(1, 11), nullptr);
    EXPECT_TRUE(Build(false, options));
}

TEST_F(LibraryBuilderTest, CachedBuildEqualsScannedBuild) {
    Build();
    // Copies of the IDs and names, because the second build refills Books.
    std::vector<std::pair<TBookID, std::string>> scanned, cached;
    for (const auto& b : Books) scanned.push_back({b->GetBookID(), b->FileName});
    EXPECT_TRUE(Build());
    for (const auto& b : Books) cached.push_back({b->GetBookID(), b->FileName});
    std::sort(scanned.begin(), scanned.end());
    std::sort(cached.begin(), cached.end());
    EXPECT_EQ(cached, scanned);
    EXPECT_EQ(XRefs.Count(), 1);
}

TEST_F(LibraryBuilderTest, DamagedOrUnwritableCacheFallsBackToAScan) {
    Build();
    const std::string cache = platform::ReadWholeFile(F.CacheFile());
    // Makes sure that the cut below really shortens the file.
    ASSERT_GT(cache.size(), 60u);
    // Sixty bytes keep the 29-byte header but lose the end of the file, where the name of the
    // library folder is stored.
    platform::WriteFileAtomic(F.CacheFile(), cache.substr(0, 60));
    EXPECT_FALSE(Build());
    // Three books, one collection and two documents.
    EXPECT_EQ(Books.Count(), 6);
    // A cache that cannot be written leaves the build whole.
    TLibraryBuilderOptions options;
    // readme.txt is a file, so nothing can be created below it and writing the cache has to fail.
    options.CacheFileName = F.Dir.Folder() + "docs/readme.txt/cache.dat";
    EXPECT_FALSE(Build(false, options));
    EXPECT_EQ(Books.Count(), 6);
}

TEST_F(LibraryBuilderTest, RegionalBuiltInBooksFollowTheLocale) {
    F.AddBook("uk", 0, 71, "British form");
    F.AddBook("us", 0, 7, "Other form");
    // Shares its book number with the British form but not its publisher, and must be there in
    // both passes: the rule is about publisher 0.
    F.AddBook("other71", 5, 71, "Publisher 5, book 71");
    for (bool uk : {false, true}) {
        SCOPED_TRACE(uk ? "UK" : "elsewhere");
        TLibraryBuilderOptions options;
        options.UKLocale = uk;
        // Forced, because the first pass leaves a cache behind and the folders don't change before
        // the second.
        Build(true, options);
        EXPECT_EQ(Books.FindBook(0, 71) != nullptr, uk);
        EXPECT_EQ(Books.FindBook(0, 7) != nullptr, !uk);
        EXPECT_NE(Books.FindBook(5, 71), nullptr);
    }
}

TEST_F(LibraryBuilderTest, BookNineAlwaysHasRedWordsAndFontsAreFiltered) {
    TBookPropertiesDesc nine;
    nine.Pub = 0;
    nine.Book = 9;
    // The file says no, yet the built book must say yes.
    nine.HasRedWords = false;
    nine.Fonts = {"Ezra SIL", "Galatia SIL"};
    F.AddBook("nine", nine);
    TLibraryBuilderOptions options;
    // The filter keeps a font when it returns true, so "Ezra SIL" is dropped and "Galatia SIL"
    // stays on the book.
    options.FontNeedsInstall = [](const std::string& font) { return font == "Galatia SIL"; };
    Build(true, options);
    const auto book = Books.FindBook(0, 9);
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(book->HasRedWords);
    ASSERT_TRUE(book->Fonts.has_value());
    EXPECT_EQ(*book->Fonts, (std::vector<std::string>{"Galatia SIL"}));
    // Without a font filter every font is kept on the book.
    Build(true);
    EXPECT_EQ(Books.FindBook(0, 9)->Fonts->size(), 2u);
}

TEST_F(LibraryBuilderTest, BadFilesAreReportedAndTheBuildGoesOn) {
    TBookPropertiesDesc badType;
    badType.Pub = 4;
    badType.Book = 4;
    badType.BookType = "btNovel";
    F.AddBook("badtype", badType);
    F.AddXRef("old/old.mxp", 0, 0, "Unknown collection");
    // Announces 1000 books but lists one, which must be reported. The two entries after it, a set
    // without books and a folder with a set's extension, are passed over without a message.
    F.Dir.Write("lib/sets/broken.set", "[Contents]\nCount=1000\nbook0=1-1\n");
    F.Dir.Write("lib/sets/empty.set", "[Contents]\nCount=0\n");
    std::filesystem::create_directories(F.Lib + "sets/folder.set");
    Build(true);

    EXPECT_EQ(Books.FindBook(4, 4), nullptr);
    EXPECT_NE(Books.FindBook(1, 1), nullptr);
    EXPECT_EQ(XRefs.Count(), 1);
    ASSERT_EQ(Sets.Count(), 1);
    EXPECT_EQ(Sets.GetSet(0)->ShortName, "MHC");

    std::vector<std::string> texts;
    for (const auto& p : Prompter.Prompts) {
        EXPECT_EQ(p.Kind, TPromptKind::pkInformation);
        texts.push_back(p.Text);
    }
    // One message each for the book, the collection and the broken set. A message for empty.set or
    // folder.set would make it more.
    ASSERT_EQ(texts.size(), 3u);
    // Looks through the messages in any order, since the order of reports is not fixed here.
    auto has = [&](const std::string& s) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.find(s) != std::string::npos; });
    };
    EXPECT_TRUE(has("An error occurred processing the file " + F.Lib + "badtype/badtype.mbp"));
    EXPECT_TRUE(has("\"btNovel\" is not a valid book type"));
    EXPECT_TRUE(has("An invalid MXP file was found at " + F.Lib + "old/old.mxp"));
    EXPECT_TRUE(has("An error occurred processing the file " + F.Lib + "sets/broken.set"));
}

TEST_F(LibraryBuilderTest, EmptyFoldersAreNotScanned) {
    // Fills the lists first, so the zeros below also show that a build clears them.
    Build(true);
    TLibraryPathSet folders{"", F.Docs, "", ""};
    TLibraryBuilder builder(TLibraryBuilderOptions{{}, false, {}, {}, {}});
    builder.Build(Books, XRefs, true, folders, Sets);
    EXPECT_EQ(Books.Count(), 0);
    EXPECT_EQ(XRefs.Count(), 0);
    EXPECT_EQ(Sets.Count(), 0);
}

TEST(FolderScannersTest, VerseListScannerMakesVerseLists) {
    test::TTempDir dir;
    // The scanner must go into subfolders and accept the extension in capitals. The subfolder
    // becomes the category, and other.txt is left out.
    dir.Write("lists/Gospels/john.VRS", "John 3:16");
    dir.Write("lists/other.txt", "x");
    TVerseListScanner scanner(dir.Folder() + "lists");
    TLibraryBookList books;
    TXRefBookList xrefs;
    scanner.Scan(books, xrefs);
    ASSERT_EQ(books.Count(), 1);
    EXPECT_EQ(books[0]->PubNum, -2);
    EXPECT_EQ(books[0]->BookType, TBookType::btVerseList);
    EXPECT_EQ(books[0]->Origin, TBookOrigin::boVerseList);
    EXPECT_EQ(books[0]->Category, "Gospels");
    EXPECT_EQ(books[0]->Title, "john");
}

TEST(FolderScannersTest, UKLocaleComesFromTheEnvironment) {
    // LC_ALL decides when it is not empty, even as plain "C" against a British LANG. The territory
    // counts and not the language, so Welsh "cy_GB@euro" is UK.
    struct {
        const char* LcAll;
        const char* Lang;
        bool UK;
    } const cases[] = {
        {"", "en_GB.UTF-8", true},   {"", "en_US.UTF-8", false}, {"en_GB", "en_US.UTF-8", true},
        {"C", "en_GB.UTF-8", false}, {"", "cy_GB@euro", true},   {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.LcAll) + "/" + c.Lang);
        platform::TFakeEnvironment env;
        env.Variables["LC_ALL"] = c.LcAll;
        env.Variables["LANG"] = c.Lang;
        platform::TScopedEnvironment scoped(env);
        EXPECT_EQ(IsUKLocale(), c.UK);
    }
}

}  // namespace
}  // namespace orinthe
