/*
 * Checks the topic search from choosing books to opening a result. SetScope picks the books and
 * applies the text it is given, SetSearchText then narrows the topics as the user types, and
 * Results, the labels and ResultLink reflect the latest of the two. A search therefore needs a
 * scope before typed text can find anything. The tests share one library of dictionaries, a topics
 * book, another word-indexed book and a set of volumes.
 */
#include "study/Search/Core/TopicSearchRules.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Readers/BookReadingUtils.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Links/LinkUtils.h"
#include "readingcore/Frames/TopicBookFixtures.h"
#include "support/FakeShell.h"

namespace orinthe::test {
namespace {

class TopicSearchTest : public ::testing::Test {
  protected:
    TTopicSearch NewSearch() {
        // The callback captures the fixture, so a search must not outlive the test that made it.
        return TTopicSearch(Library.Manager, [this](const TLibraryBookPtr& book) {
            ++Opened;
            return OpenBookReader(book, *Library.Manager, Library.Openers());
        });
    }
    // Joins topic and book name, as in "Jerusalem DS", so one comparison covers both the content
    // and the order of the results.
    std::vector<std::string> Rows(const TTopicSearch& search) {
        std::vector<std::string> rows;
        for (const TTopicResult& r : search.Results()) rows.push_back(r.Text + " " + r.BookName);
        return rows;
    }

    TTopicLibrary Library;
    int Opened = 0;
};

TEST_F(TopicSearchTest, ScopesChooseBooksByCategoryWithASetOnce) {
    struct Case {
        TTopicScope scope;
        std::vector<TBookID> books;
    };
    // Book 22-1 is in neither category, so it appears under tsAll alone. The vectors are compared
    // in order, so the order of the books is pinned as well.
    const Case cases[] = {
        // Every word-indexed book with a file; the set through its first volume only.
        {TTopicScope::tsAll, {{20, 1}, {21, 1}, {22, 1}, {30, 1}}},
        {TTopicScope::tsDictionaries, {{20, 1}, {30, 1}}},
        {TTopicScope::tsTopics, {{21, 1}}},
        {TTopicScope::tsDictionariesAndTopics, {{20, 1}, {21, 1}, {30, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<TBookID> books;
        for (const TLibraryBookPtr& b : TopicScopeBooks(*Library.Manager, c.scope))
            books.push_back(b->GetBookID());
        EXPECT_EQ(books, c.books) << static_cast<int>(c.scope);
    }
    // The category compares without case; a book without a file is never searched.
    TLibraryBook book;
    book.BookType = TBookType::btWordIndexed;
    book.Category = "TOPICS";
    book.FileName = "x.mbp";
    EXPECT_TRUE(TopicScopeTakes(TTopicScope::tsTopics, book));
    // tsAll is the widest scope, so here only the empty file name can be the reason for the
    // refusal.
    book.FileName.clear();
    EXPECT_FALSE(TopicScopeTakes(TTopicScope::tsAll, book));

    TTopicSearch search = NewSearch();
    search.SetScope(TTopicScope::tsAll, "");
    EXPECT_EQ(search.BookCountLabel(), "(Searching 4 books)");
    search.SetScope(TTopicScope::tsTopics, "");
    // The set counted as one book in the 4 above, and the wording stays plural even for 1.
    EXPECT_EQ(search.BookCountLabel(), "(Searching 1 books)");
}

TEST_F(TopicSearchTest, TwoCharactersStartTheSearchAndResultsSortByWordThenBook) {
    TTopicSearch search = NewSearch();
    search.SetScope(TTopicScope::tsAll, "");
    TFakeShell shell;
    using M = TShellMessage;
    // The return value tells whether the text changed, not whether anything was found: one
    // character returns true with an empty list.
    EXPECT_TRUE(search.SetSearchText("j", &shell));
    EXPECT_TRUE(search.Results().empty());
    EXPECT_EQ(search.ResultCountLabel(), "(Found 0 topics)");
    // One character does not search: no progress either.
    EXPECT_TRUE(shell.Messages.empty());

    EXPECT_TRUE(search.SetSearchText("je", &shell));
    // The word decides first and the book name second, so the four "Jerusalem" rows stand together
    // as DA, DS, NT, OW.
    EXPECT_EQ(Rows(search),
              (std::vector<std::string>{"Jeremiah DS", "Jericho NT", "Jerusalem DA",
                                        "Jerusalem DS", "Jerusalem NT", "Jerusalem OW",
                                        "Jesus DA"}));
    EXPECT_EQ(search.ResultCountLabel(), "(Found 7 topics)");
    // The first search reports its progress, one step per book, then ends it.
    EXPECT_EQ(shell.Messages, (std::vector<M>{M::smSearchProgressStart, M::smSearchProgressStep,
                                              M::smSearchProgressStep, M::smSearchProgressStep,
                                              M::smSearchProgressStep, M::smSearchProgressEnd}));
    EXPECT_EQ(shell.ProgressSteps, 4);
    // Steps count from 0, so the last of four is 3. The set takes a single step although it has
    // several volumes.
    EXPECT_EQ(shell.ProgressStep, 3);
    // Only the case changed: no new search. Later searches report nothing.
    EXPECT_FALSE(search.SetSearchText("JE", &shell));
    EXPECT_TRUE(search.SetSearchText("jerus", &shell));
    EXPECT_EQ(search.Results().size(), 4u);
    // The six messages are those of the first search: one start, four steps and one end.
    EXPECT_EQ(shell.Messages.size(), 6u);
    // Back to one character: the list empties.
    EXPECT_TRUE(search.SetSearchText("J", &shell));
    EXPECT_TRUE(search.Results().empty());
}

TEST_F(TopicSearchTest, AScopeChangeAppliesTheTypedTextToItsBooks) {
    TTopicSearch search = NewSearch();
    search.SetScope(TTopicScope::tsAll, "");
    ASSERT_TRUE(search.SetSearchText("jer", nullptr));
    // The typed text goes in with the scope, so the list is right without another SetSearchText.
    // "Jeremiah DS" drops out because its book is not in the new scope.
    search.SetScope(TTopicScope::tsTopics, "jer");
    EXPECT_EQ(Rows(search), (std::vector<std::string>{"Jericho NT", "Jerusalem NT"}));
}

TEST_F(TopicSearchTest, AResultOfASetOpensItsVolumeAtItsOwnPosition) {
    TTopicSearch search = NewSearch();
    search.SetScope(TTopicScope::tsDictionaries, "");
    ASSERT_TRUE(search.SetSearchText("jeru", nullptr));
    ASSERT_EQ(Rows(search), (std::vector<std::string>{"Jerusalem DA", "Jerusalem DS"}));
    EXPECT_EQ(search.ResultLink(0), CreateExtendedBookURL(20, 1, {{"sec", int64_t{1}}}));
    // Jerusalem is the second topic of the set's second volume.
    EXPECT_EQ(search.ResultLink(1), CreateExtendedBookURL(30, 2, {{"sec", int64_t{1}}}));
    // Two results make 1 the last valid index, and one past it throws instead of giving an empty
    // link.
    EXPECT_THROW(search.ResultLink(2), EInternalException);
}

TEST_F(TopicSearchTest, ABookThatCannotBeOpenedIsLeftOut) {
    // The file has to go before SetScope, because the book count is already expected to be lower
    // straight after that call.
    std::filesystem::remove(Library.Library.Lib + "other/other.dat");
    TTopicSearch search = NewSearch();
    search.SetScope(TTopicScope::tsAll, "je");
    // The book that fails to open is dropped from the count, 3 instead of 4, and does not stop the
    // others from being searched.
    EXPECT_EQ(search.BookCount(), 3);
    // The text differs from the "je" given with the scope, so this counts as a change. Only
    // "Jerusalem OW" is absent from the usual four rows.
    ASSERT_TRUE(search.SetSearchText("jerusalem", nullptr));
    EXPECT_EQ(Rows(search), (std::vector<std::string>{"Jerusalem DA", "Jerusalem DS",
                                                      "Jerusalem NT"}));
}

}  // namespace
}  // namespace orinthe::test
