/*
 * Checks how a right click on a page becomes a quick search: first the word to look for, then the
 * books to search, then the search definition that joins them. ContextSearchWord works on the text
 * at the point and its neighbours alone, so its cases need no library. QuickSearchBooks picks
 * books from a library by the menu entry's tag, and those tests run on a fixture that fills
 * folders with small books and builds the library from them. MakeQuickSearch takes the results of
 * both.
 */
#include "reading/Pages/Core/QuickSearches.h"

#include <gtest/gtest.h>

#include "engine/Library/LibraryBuilders.h"
#include "engine/LibraryFixtures.h"

namespace orinthe::test {

namespace {

// Gives the same string as text and as HTML, with no class and no value, so it stands for a plain
// run of text. A case where text and markup differ has to fill in the four fields itself.
TPageText Plain(const std::string& text) {
    return {text, text, "", ""};
}

}  // namespace

TEST(QuickSearchesTest, SearchWordsOfARightClick) {
    struct TCase {
        const char* Name;
        TContextText Context;
        std::string Word;
        bool Strongs;
        bool Enabled;
        std::string Query;
    };
    // A context holds the text at the point, the text before it and the text after it. A closing
    // bracket looks only backward and an opening one only forward, which is why "(" with "x"
    // before it and nothing after finds no word. Angle brackets make the word a Strong's tag and
    // put its letter in upper case. The length limit is 21 characters: the Greek phrase has 16
    // characters in 30 bytes and stays enabled. With 22 the word is still returned, but the entry
    // is disabled.
    const TCase cases[] = {
        {"a word", {Plain("grace"), {}, {}}, "grace", false, true, "grace"},
        {"nothing at the point",
         {Plain(" "), Plain("before"), Plain("after")},
         "",
         false,
         false,
         ""},
        {"a closing bracket takes the word before",
         {Plain(")"), Plain("light"), Plain("and")},
         "light",
         false,
         true,
         "light"},
        {"a closing angle bracket too",
         {Plain("> x"), Plain("G26"), {}},
         "<G26>",
         true,
         true,
         "<G26>"},
        {"an opening bracket takes the word after",
         {Plain("("), Plain("a"), Plain("see")},
         "see",
         false,
         true,
         "see"},
        {"an opening angle bracket too",
         {Plain("<"), {}, Plain("H7225")},
         "<H7225>",
         true,
         true,
         "<H7225>"},
        {"a bracket with no word beside it", {Plain("("), Plain("x"), {}}, "", false, false, ""},
        {"a Strong's element gives its value",
         {{"agape", "agape", "FsStrongsNum", "g123"}, {}, {}},
         "<G123>",
         true,
         true,
         "<G123>"},
        {"Strong's tags leave the selection",
         {{"God &lt;G2316&gt; is", "God &lt;G2316&gt; is", "", ""}, {}, {}},
         "God is",
         false,
         true,
         "\"God is\""},
        {"a dash is a blank",
         {Plain("well-known"), {}, {}},
         "well known",
         false,
         true,
         "\"well known\""},
        {"a trailing dash goes", {Plain("word-"), {}, {}}, "word", false, true, "word"},
        {"21 characters",
         {Plain("abcdefghijklmnopqrstu"), {}, {}},
         "abcdefghijklmnopqrstu",
         false,
         true,
         "abcdefghijklmnopqrstu"},
        {"22 characters",
         {Plain("abcdefghijklmnopqrstuv"), {}, {}},
         "abcdefghijklmnopqrstuv",
         false,
         false,
         "abcdefghijklmnopqrstuv"},
        {"characters, not bytes",
         {Plain("\xCE\xB1\xCE\xB3\xCE\xB1\xCF\x80\xCE\xB7 \xCE\xB8\xCE\xB5"
                "\xCE\xBF\xCF\x85 \xCE\xB5\xCF\x83\xCF\x84\xCE\xB9\xCE\xBD"),
          {},
          {}},
         "\xCE\xB1\xCE\xB3\xCE\xB1\xCF\x80\xCE\xB7 \xCE\xB8\xCE\xB5\xCE\xBF\xCF\x85 "
         "\xCE\xB5\xCF\x83"
         "\xCF\x84\xCE\xB9\xCE\xBD",
         false,
         true,
         "\"\xCE\xB1\xCE\xB3\xCE\xB1\xCF\x80\xCE\xB7 \xCE\xB8\xCE\xB5\xCE\xBF\xCF\x85 \xCE\xB5\xCF"
         "\x83\xCF\x84\xCE\xB9\xCE\xBD\""},
        {"a quoted phrase",
         {{" in the beginning ", "<b>in the</b> beginning", "", ""}, {}, {}},
         "in the beginning",
         false,
         true,
         "\"in the beginning\""},
        {"entities decode",
         {{"salt &", "salt &amp;", "", ""}, {}, {}},
         "salt &",
         false,
         true,
         "\"salt &\""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TSearchWord w = ContextSearchWord(c.Context);
        EXPECT_EQ(w.Word, c.Word);
        EXPECT_EQ(w.Strongs, c.Strongs);
        EXPECT_EQ(w.Enabled, c.Enabled);
        // The query puts quotes around the word as soon as it contains a blank, so "well-known" is
        // searched as the phrase "well known", while a single word or a Strong's tag goes in bare.
        EXPECT_EQ(w.Query(), c.Query);
    }
}

TEST(QuickSearchesTest, TheTopicalTextIsTheWordWithoutQuotes) {
    const TSearchWord w = ContextSearchWord({Plain("living water"), {}, {}});
    EXPECT_EQ(w.Word, "living water");
    EXPECT_EQ(MakeQuickSearch(w, {})->Text, "\"living water\"");
}

TEST(QuickSearchesTest, StrongsBibleEntryNames) {
    // The name is the letter A and the publication number, then A and the book number. Reading it
    // back must use up the whole text, so "A1A2x" gives no book, while a negative number is
    // accepted.
    EXPECT_EQ(StrongsBibleEntryName({12, 345}), "A12A345");
    EXPECT_EQ(StrongsBibleEntryID("A12A345"), (TBookID{12, 345}));
    EXPECT_EQ(StrongsBibleEntryID("A-1A3"), (TBookID{-1, 3}));
    for (const char* bad : {"", "A", "A1", "A1A", "B1A2", "A1A2x", "AxA2"})
        EXPECT_FALSE(StrongsBibleEntryID(bad).has_value()) << bad;
}

class QuickSearchBooksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Publication and book number together make the ID that the expected lists below are
        // written in. The strongs flag decides whether a Bible can be offered for a Strong's
        // search.
        auto add = [&](const char* folder, int32_t pub, int32_t book, const char* type,
                       const char* category, bool strongs, const char* shortName) {
            TBookPropertiesDesc d;
            d.Pub = pub;
            d.Book = book;
            d.BookType = type;
            d.Category = category;
            d.HasStrongs = strongs;
            d.Title = folder;
            d.ShortName = shortName;
            Fixture.AddBook(folder, d);
        };
        add("kjv", 1, 1, "btBible", "Bibles", true, "KJV");
        add("asv", 1, 2, "btBible", "Bibles", false, "ASV");
        add("vol1", 2, 1, "btBible", "Bibles", true, "V1");
        add("vol2", 2, 2, "btBible", "Bibles", true, "V2");
        add("mhcc", 3, 1, "btCommentary", "Commentaries", false, "MHCC");
        // Ties 2/1 and 2/2 together as one set with its own short name. Searches that start from
        // one volume are expected to cover both.
        Fixture.AddSet("two.set", {{2, 1}, {2, 2}}, "TWO", "The Two Volumes");
        Fixture.AddXRef("tsk.mxp", 4, 1, "Cross references");
        // The library is built only after the folders are filled, because the rebuild takes its
        // books from them.
        Library = std::make_unique<TLibraryManager>(
            std::make_shared<TFixedPathSupplier>(Fixture.Folders()));
        TLibraryBuilderOptions options;
        options.CacheFileName = Fixture.CacheFile();
        Library->Rebuild(CreateLibraryBuilder(options).get(), true);
        // A listed Bible without its file, of the same category.
        auto listed = std::make_shared<TLibraryBook>();
        listed->PubNum = 1;
        listed->BookNum = 9;
        listed->BookType = TBookType::btBible;
        listed->HasStrongs = true;
        listed->Category = "Bibles";
        // Added by hand after the rebuild, since no folder holds a file for it. It separates the
        // searches that take in listed books from those that need a file.
        Library->Books().Add(listed);
    }
    // Sorts by publication and then by book, so the cases compare which books are chosen and not
    // the order they come in.
    std::vector<TBookID> Ids(const TLibraryBookList& books) {
        std::vector<TBookID> ids;
        for (const auto& b : books) ids.push_back(b->GetBookID());
        std::sort(ids.begin(), ids.end(), [](TBookID a, TBookID b) {
            return a.Pub != b.Pub ? a.Pub < b.Pub : a.Book < b.Book;
        });
        return ids;
    }
    TLibraryBookPtr Book(int32_t pub, int32_t book) {
        // Returns the library's own entry and not a copy, so a change to its category is seen by
        // the searches that follow.
        return Library->Books().FindByID({pub, book});
    }

    // Members are destroyed in reverse order, so the library goes before the fixture whose folders
    // it was built from. Keep this order.
    TLibraryFixture Fixture;
    std::unique_ptr<TLibraryManager> Library;
};

TEST_F(QuickSearchBooksTest, BooksPerEntry) {
    // The cross-reference collection shares the category of the commentary's search below.
    Book(4, 1)->Category = "Commentaries";
    // Both the commentary and the cross-reference collection are open, yet the search over open
    // books must return the commentary alone.
    TLibraryBookList open;
    open.Add(Book(3, 1));
    open.Add(Book(4, 1));
    struct TCase {
        const char* Name;
        TLibraryBookPtr Shown;
        int32_t Tag;
        TBookID Named;
        std::vector<TBookID> Books;
    };
    // The named book matters only for the Strong's Bible entry; the others start from the shown
    // book, its category, the library or the open books. The book 1/9 appears under its category
    // but not under the library, which needs files. An unknown named Bible or no shown book gives
    // an empty list and no error.
    const TCase cases[] = {
        {"this book", Book(1, 1), qtThisBook, {}, {{1, 1}}},
        {"this book, a set volume: the whole set", Book(2, 2), qtThisBook, {}, {{2, 1}, {2, 2}}},
        {"the category, listed books included",
         Book(1, 2),
         qtCategory,
         {},
         {{1, 1}, {1, 2}, {1, 9}, {2, 1}, {2, 2}}},
        {"the category without cross references", Book(3, 1), qtCategory, {}, {{3, 1}}},
        {"the library: books with files, no cross references",
         Book(1, 1),
         qtLibrary,
         {},
         {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}}},
        {"the open books without cross references", Book(1, 1), qtOpenBooks, {}, {{3, 1}}},
        {"a Strong's Bible", Book(3, 1), qtStrongsBible, {1, 1}, {{1, 1}}},
        {"a Strong's Bible of a set", Book(3, 1), qtStrongsBible, {2, 1}, {{2, 1}, {2, 2}}},
        {"an unknown Bible", Book(3, 1), qtStrongsBible, {7, 7}, {}},
        {"no shown book", nullptr, qtThisBook, {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Ids(QuickSearchBooks(*Library, c.Shown, c.Tag, c.Named, open)), c.Books);
    }
}

TEST_F(QuickSearchBooksTest, StrongsBiblesWithTheirFiles) {
    std::vector<std::string> captions, names;
    // The ASV has no Strong's numbers and 1/9 has no file, so neither is listed. The volumes of a
    // set each get an entry with their own ID but share the set's short name, hence "TWO" twice.
    for (const TStrongsBibleEntry& e : StrongsBibleEntries(*Library)) {
        captions.push_back(e.ShortName);
        names.push_back(e.Name);
    }
    // Names and captions are sorted apart from each other, so the lists do not show which caption
    // belongs to which name.
    std::sort(names.begin(), names.end());
    std::sort(captions.begin(), captions.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A1A1", "A2A1", "A2A2"}));
    EXPECT_EQ(captions, (std::vector<std::string>{"KJV", "TWO", "TWO"}));
}

TEST_F(QuickSearchBooksTest, AQuickSearchOverItsBooks) {
    const TSearchWord w = ContextSearchWord({Plain("grace"), {}, {}});
    // The shown book is one volume of a set, so the definition has to hold two books, and both the
    // word and the whole-Bible range must come through.
    const auto definition =
        MakeQuickSearch(w, QuickSearchBooks(*Library, Book(2, 1), qtThisBook, {}, {}));
    EXPECT_EQ(definition->Text, "grace");
    ASSERT_EQ(definition->GetBookCount(), 2);
    EXPECT_EQ(definition->GetBook(0).Pub, 2);
    EXPECT_EQ(definition->BibleRange, kWholeBibleRange);
}

}  // namespace orinthe::test
