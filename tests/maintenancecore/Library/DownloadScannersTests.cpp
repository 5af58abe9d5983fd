/*
 * Checks how downloaded HTML documents become library books. The scanner reads title, author, set
 * and category from META elements, and turns the last two into a category path through an
 * IDownloadCategoryPaths, replaced here by a small fake table. The tests go from splitting an
 * author's name, through reading one file and scanning a folder tree, up to a full library build
 * that uses the scanner.
 */
#include "maintenance/Library/Core/DownloadScanners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "engine/Library/LibraryBuilders.h"
#include "engine/UserPrompts.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::TTempDir;

// Paths of (set, category) pairs; any other pair has none.
class TFakePaths : public IDownloadCategoryPaths {
  public:
    std::string CategoryPath(int32_t setID, int32_t categoryID) const override {
        auto it = Paths.find({setID, categoryID});
        return it == Paths.end() ? std::string() : it->second;
    }
    // The entry for 0 and 0 makes it visible when absent or unreadable numbers are taken as 0: the
    // category is then "Zero", not empty.
    std::map<std::pair<int32_t, int32_t>, std::string> Paths{
        {{2, 5}, "Sermons\\Easter"}, {{0, 0}, "Zero"}};
};

// A new table for each scanner, because the scanner takes ownership of the one it is given.
std::unique_ptr<IDownloadCategoryPaths> FakePaths() { return std::make_unique<TFakePaths>(); }

std::string Page(const std::string& head, const std::string& body = "<p>text</p>") {
    return "<html><head>" + head + "</head><body>" + body + "</body></html>";
}

// The content goes in as it stands, so quotes and markup must already be written as entities.
std::string Meta(const std::string& name, const std::string& content) {
    return "<meta name=\"" + name + "\" content=\"" + content + "\">";
}

// The first comma divides last name from first name and both are trimmed. Later commas stay in the
// first name, so "Last, First, Middle" gives "Last" and "First, Middle".
TEST(DownloadScanners, SplitAuthorText) {
    struct TCase {
        const char* text;
        TAuthor author;
    } cases[] = {
        {"Spurgeon, Charles", {"Spurgeon", "Charles"}},
        {"  Spurgeon  ,   Charles H. ", {"Spurgeon", "Charles H."}},
        {" Augustine ", {"Augustine", ""}},
        {"Last, First, Middle", {"Last", "First, Middle"}},
        {",First", {"", "First"}},
        {"", {"", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitAuthorText(c.text), c.author) << c.text;
}

// A title is what makes a document a book; an author alone is not enough.
TEST(DownloadScanners, ReadBookFileTakesTheMetaInformation) {
    TTempDir dir;
    const std::string longLine(1 << 20, 'x');
    // An unknown set and category leave the category empty, but the document is still a book. "x2"
    // reads as 0, not 2, and so gives "Zero". A blank author gives no author at all, not an empty
    // one. The binary case passes its length because it begins with a zero byte, which would
    // otherwise end the string at once.
    struct TCase {
        const char* name;
        std::string html;
        bool isBook;
        std::string title, category;
        std::vector<TAuthor> authors;
    } cases[] = {
        {"full", Page(Meta("title", "Easter Sermon") + Meta("author", "Spurgeon, Charles") +
                      Meta("set", "2") + Meta("category", "5")),
         true, "Easter Sermon", "Sermons\\Easter", {{"Spurgeon", "Charles"}}},
        {"mixed case names, no comma",
         Page("<META NAME=\"Title\" CONTENT=\"A &amp; B\"><Meta name=AUTHOR content=\" Calvin \">"),
         true, "A & B", "Zero", {{"Calvin", ""}}},
        {"blank author, unknown category",
         Page(Meta("title", "T") + Meta("author", "  ") + Meta("set", "9") +
              Meta("category", "9")),
         true, "T", "", {}},
        {"bad numbers read 0", Page(Meta("title", "T") + Meta("set", "x2") + Meta("category", "")),
         true, "T", "Zero", {}},
        {"no META", Page("<title>Only a title element</title>"), false, "", "", {}},
        {"author without title", Page(Meta("author", "Luther, Martin")), false, "", "", {}},
        {"empty file", "", false, "", "", {}},
        {"not HTML at all", std::string("\0\1\2binary\xff\xfe", 12), false, "", "", {}},
        {"1 MB on one line after the META", Page(Meta("title", "Long"), longLine), true, "Long",
         "Zero", {}},
        {"1 MB on one line before the META", "<html><head><style>" + longLine + "</style>" +
                                                 Meta("title", "Late") + "</head></html>",
         true, "Late", "Zero", {}},
        {"unclosed META tag", "<html><head><meta name=\"title\" content=\"Cut" + longLine, false,
         "", "", {}},
        {"1 MB of unclosed tags", std::string(1 << 20, '<'), false, "", "", {}},
        {"unclosed comment hides the META", "<!-- " + Page(Meta("title", "Hidden")), false, "", "",
         {}},
    };
    TDownloadScanner scanner(dir.Folder(), FakePaths());
    // Numbers the files, since the case names contain spaces and commas and are only for messages.
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = dir.Write("doc" + std::to_string(n++) + ".html", c.html);
        TLibraryBookPtr book = scanner.ReadBookFile(file);
        // Stops the test on a wrong answer, so the checks below never touch a null book.
        ASSERT_EQ(book != nullptr, c.isBook) << c.name;
        if (!book) continue;
        EXPECT_EQ(book->Title, c.title) << c.name;
        EXPECT_EQ(book->Category, c.category) << c.name;
        EXPECT_EQ(book->Authors, c.authors) << c.name;
        EXPECT_EQ(book->Origin, TBookOrigin::boDownload) << c.name;
        EXPECT_EQ(book->BookType, TBookType::btUnstructured) << c.name;
        EXPECT_EQ(book->PubNum, -1) << c.name;
        EXPECT_EQ(book->FileName, file) << c.name;
        // The book keeps the file's date in DOS form, and above 0 means that a date was really
        // found.
        EXPECT_EQ(book->FileDate, FileDosDate(file)) << c.name;
        EXPECT_GT(book->FileDate, 0) << c.name;
    }
}

// The same missing file is an exception for the scanner's reader but a null result for the one-off
// reading.
TEST(DownloadScanners, UnreadableFiles) {
    TTempDir dir;
    TDownloadScanner scanner(dir.Folder(), FakePaths());
    EXPECT_THROW(scanner.ReadBookFile(dir.Folder() + "missing.html"), platform::EFileError);
    // The one-off reading of a downloaded file logs and gives no book.
    EXPECT_EQ(ReadDownloadedDocument(dir.Folder() + "missing.html"), nullptr);
}

// Both .html and .htm count, in any letter case and at any depth. The untitled page, the .txt file
// and the one in a folder starting with a dot must be left out, though the last two do have a
// title.
TEST(DownloadScanners, ScanWalksSubFoldersForHTMLDocuments) {
    TTempDir dir;
    const std::string titled = Page(Meta("title", "T"));
    dir.Write("a.html", titled);
    dir.Write("B.HTM", titled);
    dir.Write("sub/deeper/c.htm", titled);
    dir.Write("untitled.html", Page(""));
    dir.Write("notes.txt", titled);
    dir.Write(".hidden/d.html", titled);
    TLibraryBookList books;
    TXRefBookList xrefs;
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    TDownloadScanner scanner(dir.Folder(), FakePaths());
    scanner.Scan(books, xrefs);
    std::vector<std::string> names;
    for (int32_t i = 0; i < books.Count(); ++i) names.push_back(books.GetBook(i)->FileName);
    // The order in which a folder is walked is not fixed, so the names are sorted. Capitals sort
    // first, which puts B.HTM before a.html.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{dir.Folder() + "B.HTM", dir.Folder() + "a.html",
                                               dir.Folder() + "sub/deeper/c.htm"}));
    EXPECT_EQ(xrefs.Count(), 0);
    EXPECT_TRUE(prompter.Prompts.empty());
}

// The builder lists downloads only when it is given a way to make a scanner.
TEST(DownloadScanners, ARebuildListsDownloadedDocuments) {
    TTempDir dir;
    dir.Write("downloads/easter.html", Page(Meta("title", "Easter Sermon") + Meta("set", "2") +
                                            Meta("category", "5")));
    dir.Write("downloads/plain.html", Page(""));
    TLibraryPathSet folders;
    folders[static_cast<size_t>(TBookOrigin::boDownload)] = dir.Folder() + "downloads/";
    TLibraryBuilderOptions options;
    options.CacheFileName = dir.Folder() + "library.cache";
    options.UKLocale = false;

    // The order matters: options is shared by both cases, and a scanner once set is never taken
    // out again. The second case expects 1 and not 2 because plain.html has no title.
    struct TCase {
        bool installed;
        int32_t count;
    } cases[] = {{false, 0}, {true, 1}};
    for (const auto& c : cases) {
        if (c.installed)
            options.MakeDownloadScanner = [](const std::string& folder) {
                return std::make_unique<TDownloadScanner>(folder, FakePaths());
            };
        TLibraryBookList books;
        TXRefBookList xrefs;
        TLibrarySetList sets;
        TLibraryBuilder(options).Build(books, xrefs, true, folders, sets);
        int32_t downloads = 0;
        for (int32_t i = 0; i < books.Count(); ++i)
            if (books.GetBook(i)->Origin == TBookOrigin::boDownload) ++downloads;
        EXPECT_EQ(downloads, c.count) << c.installed;
        if (c.installed) {
            TLibraryBookPtr book = books.FindByFileName(dir.Folder() + "downloads/easter.html");
            ASSERT_NE(book, nullptr);
            EXPECT_EQ(book->Category, "Sermons\\Easter");
        }
    }
}

}  // namespace
}  // namespace orinthe
