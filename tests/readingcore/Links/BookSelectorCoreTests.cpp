/*
 * Tests which library books are offered in place of the one being shown, and which book an offered
 * entry opens. The fixture writes books and a set to disk, lets a library builder find them, then
 * adds one book by hand. BookSelectorEntries turns the library and the shown book's ID into a list
 * of captions with check marks. ChosenBook then turns an entry of that list into a book, or into
 * null for the checked one.
 */
#include "reading/Links/Core/BookSelectorCore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Library/LibraryBuilders.h"
#include "engine/LibraryFixtures.h"

namespace orinthe::test {

namespace {

// Two Bibles of different subtypes, a two-volume Bible set, a listed Bible without a file and a
// commentary filed among the Bibles; three commentaries, one of them study notes.
class BookSelectorCandidates : public ::testing::Test {
  protected:
    void SetUp() override {
        Add("kjv", 10, 1, "KJV", "btBible", "", "Bibles");
        Add("inter", 10, 2, "Interlinear", "btBible", "bstInterlinear", "Bibles");
        Add("vol1", 20, 1, "Volume One", "btBible", "", "Bibles");
        Add("vol2", 20, 2, "Volume Two", "btBible", "", "Bibles");
        Add("helps", 40, 1, "Bible Helps", "btCommentary", "", "Bibles");
        Add("alpha", 30, 1, "Alpha Notes", "btCommentary", "", "Commentaries");
        Add("study", 30, 2, "Study Notes", "btCommentary", "bstStudyNotes", "Commentaries");
        Add("beta", 30, 3, "Beta & Co", "btCommentary", "", "Commentaries");
        // Ties 20-1 and 20-2 together under one title. The expected lists therefore show "Two
        // Volume Bible" and neither "Volume One" nor "Volume Two".
        F.AddSet("two.set", {{20, 1}, {20, 2}}, "TwoV", "Two Volume Bible");
        Library =
            std::make_unique<TLibraryManager>(std::make_shared<TFixedPathSupplier>(F.Folders()));
        TLibraryBuilderOptions options;
        options.UKLocale = false;
        options.CacheFileName = F.Dir.Folder() + "librarycache.dat";
        // The books and the set have to be on disk by now, because the rebuild takes its list from
        // the folders.
        Library->Rebuild(CreateLibraryBuilder(options).get(), true);
        auto missing = std::make_shared<TLibraryBook>();
        missing->PubNum = 11;
        missing->BookNum = 1;
        missing->Title = "Missing Bible";
        missing->Category = "Bibles";
        // Put straight into the list after the rebuild, since a book with no file of its own
        // cannot come from the folders.
        Library->Books().Add(missing);
    }
    void Add(const std::string& folder, int32_t pub, int32_t book, const std::string& title,
             const std::string& type, const std::string& subType, const std::string& category) {
        TBookPropertiesDesc p;
        p.Pub = pub;
        p.Book = book;
        p.Title = title;
        p.BookType = type;
        p.SubType = subType;
        p.Category = category;
        F.AddBook(folder, p);
    }
    // Flattens the entries to strings, with "*" before a checked one, so that captions, marks and
    // order are compared at once. For 20-2 the last string is "*Two Volume Bible".
    std::vector<std::string> Captions(TBookID shown) {
        std::vector<std::string> out;
        for (const TBookSelectorEntry& e : BookSelectorEntries(*Library, shown))
            out.push_back((e.Checked ? "*" : "") + e.Caption);
        return out;
    }

    TLibraryFixture F;
    std::unique_ptr<TLibraryManager> Library;
};

TEST_F(BookSelectorCandidates, TheBooksOfTheShownKindAndCategory) {
    struct Case {
        TBookID shown;
        std::vector<std::string> captions;
    } cases[] = {
        // Bibles of every subtype; not the commentary among them, not the book without file.
        {{10, 1}, {"Interlinear", "*KJV", "Two Volume Bible"}},
        {{10, 2}, {"*Interlinear", "KJV", "Two Volume Bible"}},
        // A set once, checked for either of its volumes.
        {{20, 1}, {"Interlinear", "KJV", "*Two Volume Bible"}},
        {{20, 2}, {"Interlinear", "KJV", "*Two Volume Bible"}},
        // Commentaries of the shown subtype only.
        {{30, 1}, {"*Alpha Notes", "Beta && Co"}},
        {{30, 2}, {"*Study Notes"}},
        {{40, 1}, {"*Bible Helps"}},
        {{99, 9}, {}},
    };
    // An ID that is not in the library, such as 99-9, gives an empty list. The "&" of "Beta & Co"
    // is expected doubled, as menu captions take a single "&" for a shortcut mark.
    for (const Case& c : cases)
        EXPECT_EQ(Captions(c.shown), c.captions) << c.shown.Pub << "," << c.shown.Book;
}

TEST_F(BookSelectorCandidates, TheCheckedEntryChoosesNothing) {
    const auto entries = BookSelectorEntries(*Library, {20, 2});
    ASSERT_EQ(entries.size(), 3u);
    // Entry 2 is the set, checked because the shown 20-2 is one of its volumes, so there is no
    // other book to open.
    EXPECT_EQ(ChosenBook(entries[2]), nullptr);
    ASSERT_NE(ChosenBook(entries[1]), nullptr);
    EXPECT_EQ(ChosenBook(entries[1])->GetBookID(), (TBookID{10, 1}));
    // The set's entry stands for its first installed volume.
    const auto fromKjv = BookSelectorEntries(*Library, {10, 1});
    EXPECT_EQ(ChosenBook(fromKjv[2])->GetBookID(), (TBookID{20, 1}));
}

}  // namespace

}  // namespace orinthe::test
