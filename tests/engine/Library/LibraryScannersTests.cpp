/*
 * Builds a small library of books, a cross-reference file and a set in a temporary folder, scans
 * it and checks what comes out. The fixture writes the tree before each test. A test may then add
 * files of its own, and its Scan helper runs a test scanner that turns files into entries of the
 * shared book and cross-reference lists. Error messages go to a recording prompter instead of a
 * user. The last test carries the scan result on into the library cache and back.
 */
#include "engine/Library/LibraryScanners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "bookwriter/LibraryWriter.h"
#include "engine/Library/BookPropertiesModel.h"
#include "engine/Library/LibraryCaches.h"
#include "engine/Library/LibrarySets.h"
#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/IniFiles.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// Not derived from std::exception, so a handler for the standard exceptions does not catch it.
struct TFatalError {};

// A scanner of the kinds a library folder and a documents folder hold: book properties files,
// cross-reference property files and HTML documents.
class TTestScanner : public TLibraryScanner {
  public:
    using TLibraryScanner::TLibraryScanner;
    // Paths relative to the root, in the order the scanner handed the files over.
    std::vector<std::string> Seen;

  protected:
    // The name is appended to the folder as it stands, so the folder has to end in "/". The path
    // is recorded before the file type is looked at, which puts files that yield no book, and
    // files that fail, into Seen as well.
    void ProcessFile(const std::string& folder, const TScanEntry& entry, TLibraryBookList& books,
                     TXRefBookList& xrefBooks) override {
        const std::string path = folder + entry.Name;
        Seen.push_back(path.substr(RootFolder().size()));
        if (entry.Name == "fatal.mbp") throw TFatalError{};
        if (HasFileExt(entry.Name, ".mbp")) {
            // A file that cannot be read throws before Add runs, so it leaves no half-filled book
            // in the list.
            books.Add(BookFromProperties(LoadBookproperties(path), path, entry.Time));
        } else if (HasFileExt(entry.Name, ".mxp")) {
            // The file holds bare name=value lines, while the ini reader looks values up by
            // section. The added header puts them into a section "x".
            const TIniFile ini("[x]\n" + platform::ReadWholeFile(path));
            // A missing key reads as an empty string. For the two numbers std::stoi then throws
            // std::invalid_argument, before either list is touched.
            auto value = [&](const char* key) { return ini.ReadValue("x", key).value_or(""); };
            auto book = std::make_shared<TLibraryBook>();
            book->PubNum = std::stoi(value("pubnum"));
            book->BookNum = std::stoi(value("booknum"));
            book->BookType = TBookType::btCrossReference;
            book->Title = value("title");
            book->Category = "Cross References";
            book->FileName = path;
            book->FileDate = entry.Time;
            books.Add(book);
            // One file makes two entries: the book, and this record with the range of books it
            // covers. They share the ID, so it is taken only after both numbers are set.
            auto xref = std::make_shared<TXRefBook>();
            xref->BookID = book->GetBookID();
            xref->Books = value("books");
            xref->FileName = path;
            xref->Title = book->Title;
            xrefBooks.Add(xref);
        } else if (IsHtml(entry.Name)) {
            // The root goes along because the category is made from the folders between it and the
            // file.
            books.Add(
                CreateDocumentBook(path, entry.Time, TBookOrigin::boMyDocument, RootFolder()));
        }
    }

  private:
    // Case does not matter to HasFileExt: Notes.HTML is taken as a document in a test below.
    static bool IsHtml(const std::string& name) {
        return HasFileExt(name, ".htm") || HasFileExt(name, ".html");
    }
};

// The smallest text with content: one head block holding one text block with a single unit.
TBookDesc OneUnitText(int32_t pub, int32_t book) {
    TBookDesc text;
    text.Pub = pub;
    text.Book = book;
    THeadBlockDesc head;
    head.Blocks.push_back(TTextBlockDesc{{TUnitDesc{"<p>In the beginning</p>", {}, {}, {}}}});
    text.HeadBlocks.push_back(head);
    return text;
}

class LibraryScanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Lib = Dir.Folder() + "lib/";
        // The folder name doubles as the base name of the files, so "kjv" gives kjv/kjv.mbp. The
        // publisher is 1 for these books, and only the book number tells them apart.
        auto book = [&](const char* folder, int32_t num, const char* type, const char* title) {
            TBookPropertiesDesc p;
            p.Pub = 1;
            p.Book = num;
            p.BookType = type;
            p.Title = title;
            p.HasOT = true;
            p.HasNT = true;
            const TBookDesc text = OneUnitText(1, num);
            WriteLibraryBook(Lib + folder, folder, p, &text);
        };
        book("kjv", 1, "btBible", "King James Version");
        book("mhc1", 11, "btCommentary", "Matthew Henry Vol. 1");
        book("mhc2", 12, "btCommentary", "Matthew Henry Vol. 2");
        book("easton", 3, "btWordIndexed", "Easton's Bible Dictionary");
        book("daily", 4, "btDateIndexed", "Daily Light");
        // A complete book in a folder with a leading dot, so that only the folder's name can keep
        // it out of the results.
        book(".trash", 5, "btLiterature", "Deleted");
        WriteXRefProperties({0, 893, "Treasury", "1-66"}, Lib + "tsk/tsk.mxp");
        TSetFileDesc set;
        // These pairs must match the IDs of mhc1 and mhc2 above, since a set refers to its volumes
        // by ID and not by file.
        set.Volumes = {{1, 11}, {1, 12}};
        set.LongName = "Matthew Henry's Commentary";
        set.ShortName = "MHC";
        set.Category = "Commentaries";
        WriteSetFile(set, Lib + "sets/mhc.set");
        // Fits no branch of ProcessFile, but still shows up in Seen and counts as a top-level
        // entry for the cache stamp.
        Dir.Write("lib/readme.txt", "not a book");
    }

    // A new scanner and cleared lists let a test scan more than once without leftovers. Seen and
    // Skipped are copied after the scan, so they stay as they were if it throws.
    void Scan(const std::string& root, bool recursive = true) {
        TTestScanner scanner(root);
        scanner.SetRecursive(recursive);
        Books.Clear();
        XRefs.Clear();
        scanner.Scan(Books, XRefs);
        Seen = scanner.Seen;
        Skipped = scanner.SkippedFolders();
    }

    // Keeps the order of the list, so comparing the result checks the order of the scan too.
    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        for (const auto& b : Books) titles.push_back(b->Title);
        return titles;
    }

    test::TTempDir Dir;
    std::string Lib;
    TRecordingPrompter Prompter;
    // Holds on to Prompter, so it has to be declared after it: members are destroyed in reverse
    // order, and the prompter must outlive its use here.
    TScopedUserPrompter ScopedPrompter{Prompter};
    TLibraryBookList Books;
    TXRefBookList XRefs;
    std::vector<std::string> Seen;
    std::vector<std::string> Skipped;
};

TEST_F(LibraryScanTest, FindsEveryKindOfBook) {
    Scan(Lib);
    // The folders daily, easton, kjv, mhc1, mhc2 and tsk happen to sort like the titles. The list
    // is not sorted by title: the documents test gets Notes before Easter.Sunday.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Daily Light", "Easton's Bible Dictionary",
                                                  "King James Version", "Matthew Henry Vol. 1",
                                                  "Matthew Henry Vol. 2", "Treasury"}));
    // FindBook gives null for an unknown ID and the result is used unchecked, so ask only for
    // books known to be listed.
    const auto type = [&](int32_t pub, int32_t num) { return Books.FindBook(pub, num)->BookType; };
    EXPECT_EQ(type(1, 1), TBookType::btBible);
    EXPECT_EQ(type(1, 11), TBookType::btCommentary);
    EXPECT_EQ(type(1, 3), TBookType::btWordIndexed);
    EXPECT_EQ(type(1, 4), TBookType::btDateIndexed);
    EXPECT_EQ(type(0, 893), TBookType::btCrossReference);
    ASSERT_EQ(XRefs.Count(), 1);
    EXPECT_EQ(XRefs.GetXRefBook(0)->Books, "1-66");

    const auto kjv = Books.FindBook(1, 1);
    EXPECT_EQ(kjv->FileName, Lib + "kjv/kjv.mbp");
    EXPECT_TRUE(kjv->HasOT && kjv->HasNT);
    EXPECT_GT(kjv->FileDate, 0);
    EXPECT_TRUE(Prompter.Prompts.empty());
    // Hidden folders are not entered; the files of a book are all handed over.
    EXPECT_EQ(std::count(Seen.begin(), Seen.end(), ".trash/.trash.mbp"), 0);
    EXPECT_EQ(std::count(Seen.begin(), Seen.end(), "kjv/kjv.dat"), 1);
}

TEST_F(LibraryScanTest, SetsGroupTheirVolumes) {
    Scan(Lib);
    TLibrarySetList sets;
    // The scan makes no set objects, so the sets folder is listed and loaded here. LoadLibrarySet
    // may return null, and such a file is left out.
    for (const auto& entry : platform::ListFolder(Lib + kSetsFolderName))
        if (HasFileExt(entry.Name, kSetFileExt))
            if (auto set = LoadLibrarySet(Lib + kSetsFolderName + "/" + entry.Name)) sets.Add(set);
    ASSERT_EQ(sets.Count(), 1);
    const auto& set = sets.GetSet(0);
    EXPECT_EQ(set->ShortName, "MHC");
    for (const TBookID& volume : set->Books) {
        const auto book = Books.FindByID(volume);
        ASSERT_NE(book, nullptr);
        EXPECT_EQ(book->BookType, TBookType::btCommentary);
        EXPECT_EQ(sets.FindSetOfBook(volume), set);
    }
    EXPECT_EQ(sets.FindSetOfBook({1, 1}), nullptr);
}

// The first file never closes its root element. The second is well-formed but lacks HasStrongs.
// Both get a message of their own and the scan goes on.
TEST_F(LibraryScanTest, BadFileIsReportedAndSkipped) {
    Dir.Write("lib/broken/broken.mbp", "<bookproperties><title>x</title>");
    Dir.Write("lib/nostrongs/nostrongs.mbp",
              "<bookproperties><bookinfo pubnum=\"9\" booknum=\"9\" booktype=\"btBible\"/>"
              "<HasRedWords>0</HasRedWords></bookproperties>");
    Scan(Lib);
    // Five books from properties files plus Treasury; neither bad file adds one.
    EXPECT_EQ(Books.Count(), 6);
    EXPECT_EQ(Books.FindBook(9, 9), nullptr);
    ASSERT_EQ(Prompter.Prompts.size(), 2u);
    const std::string file = Lib + "broken/broken.mbp";
    const std::string expected =
        "An error occurred processing the file " + file + ". The error message is:\r\n\r\n";
    // Only the start is compared, because the parser's own message follows it.
    EXPECT_EQ(Prompter.Prompts[0].Text.substr(0, expected.size()), expected);
    EXPECT_NE(Prompter.Prompts[0].Text.find("not well-formed"), std::string::npos);
    EXPECT_EQ(Prompter.Prompts[0].Kind, TPromptKind::pkInformation);
    EXPECT_NE(Prompter.Prompts[1].Text.find("HasStrongs"), std::string::npos);
}

TEST_F(LibraryScanTest, ErrorOutsideTheStandardOnesEndsTheScan) {
    // The name alone triggers the throw in ProcessFile, so the content can be empty.
    Dir.Write("lib/aaa/fatal.mbp", "");
    EXPECT_THROW(Scan(Lib), TFatalError);
}

TEST_F(LibraryScanTest, NonRecursiveScanEntersNoFolder) {
    // Default properties carry the title "Book", which is the one title expected below.
    Dir.Write("lib/top.mbp", BookPropertiesFileText(TBookPropertiesDesc{}));
    Scan(Lib, false);
    EXPECT_EQ(Titles(), std::vector<std::string>{"Book"});
    EXPECT_EQ(Seen, (std::vector<std::string>{"readme.txt", "top.mbp"}));
}

TEST_F(LibraryScanTest, LinksToFoldersAreNotFollowed) {
    // Following this link would lead back into lib without end, and following the next would walk
    // the whole file system. The third points to a file, which is treated differently.
    std::filesystem::create_directory_symlink(Dir.Path() / "lib", Dir.Path() / "lib/kjv/loop");
    std::filesystem::create_directory_symlink("/", Dir.Path() / "lib/root");
    std::filesystem::create_symlink(Dir.Path() / "lib/kjv/kjv.mbp", Dir.Path() / "lib/alias.mbp");
    Scan(Lib);
    // The linked book file is listed (a second time); the linked folders add nothing.
    EXPECT_EQ(Books.Count(), 7);
    // The entry keeps the path of the link, not that of its target.
    EXPECT_EQ(Books.FindByFileName(Lib + "alias.mbp")->Title, "King James Version");
}

TEST_F(LibraryScanTest, DocumentsGetTheirFolderAsCategory) {
    const std::string docs = Dir.Folder() + "docs";  // no trailing "/": the scan adds it
    Dir.Write("docs/Sermons/2004/Easter.Sunday.htm", "<html></html>");
    Dir.Write("docs/Notes.HTML", "<html></html>");
    Dir.Write("docs/list.txt", "");
    Scan(docs);
    ASSERT_EQ(Books.Count(), 2);
    EXPECT_EQ(Books[0]->Title, "Notes");
    EXPECT_EQ(Books[0]->Category, "");
    EXPECT_EQ(Books[1]->Title, "Easter.Sunday");
    EXPECT_EQ(Books[1]->Category, "Sermons\\2004");
}

TEST_F(LibraryScanTest, MissingRootScansNothing) {
    Scan(Dir.Folder() + "missing/");
    EXPECT_EQ(Books.Count(), 0);
    EXPECT_TRUE(Prompter.Prompts.empty());
    // Not there is not unreadable: the library cache may still be written.
    EXPECT_TRUE(Skipped.empty());
}

// TTestScanner overrides only ProcessFile, so the base class answers here, with null even for a
// file that exists.
TEST_F(LibraryScanTest, BaseScannerReadsNoBookFile) {
    TTestScanner scanner(Lib);
    EXPECT_EQ(scanner.ReadBookFile(Lib + "kjv/kjv.mbp"), nullptr);
}

// The library side of a build: scan, cache, and the next start reads the cache until the library
// folder changes at its top level.
TEST_F(LibraryScanTest, CacheOfAScannedLibraryRoundTripsUntilStale) {
    Scan(Lib);
    // Lies outside lib, so writing the cache does not change the stamp of the library. Its folder
    // does not exist yet, and saving has to create it.
    const std::string cacheFile = Dir.Folder() + "user/Data/librarycache.dat";
    const int32_t stamp = LibraryCacheStamp(Lib);
    EXPECT_EQ(stamp, 8);  // six book folders, sets and readme.txt; .trash is hidden
    ASSERT_TRUE(SaveLibraryCache(cacheFile, Books, XRefs, stamp));

    TLibraryBookList cached;
    TXRefBookList cachedXRefs;
    ASSERT_TRUE(LoadLibraryCache(cacheFile, LibraryCacheStamp(Lib), cached, cachedXRefs));
    ASSERT_EQ(cached.Count(), Books.Count());
    for (int32_t i = 0; i < Books.Count(); ++i) {
        EXPECT_EQ(cached[i]->GetBookID(), Books[i]->GetBookID());
        EXPECT_EQ(cached[i]->FileName, Books[i]->FileName);
        EXPECT_EQ(cached[i]->FileDate, Books[i]->FileDate);
        EXPECT_EQ(cached[i]->Title, Books[i]->Title);
    }
    EXPECT_EQ(cachedXRefs.Count(), 1);

    // One more top-level folder, so the stamp is no longer the 8 stored in the cache. The load
    // must then fail and leave the list empty.
    WriteLibraryBook(Lib + "new", "new", TBookPropertiesDesc{});
    TLibraryBookList stale;
    EXPECT_FALSE(LoadLibraryCache(cacheFile, LibraryCacheStamp(Lib), stale, cachedXRefs));
    EXPECT_EQ(stale.Count(), 0);
}

}  // namespace
}  // namespace orinthe
