/*
 * Runs query definitions against a small library on disk and checks which files a search reads, in
 * what order, and what it leaves in the result container. The fixture writes the books, builds the
 * library list and points Options at a desktop, an opener and a container. Some tests call
 * AddQueryBooks alone or RunQueryDefinition on the calling thread; the worker tests use
 * StartQueryDefinition, whose calls wait in a post queue until the test runs it. Direct runs into
 * a second container supply the expected results there. A last test checks that a query monitor
 * detaches from its query.
 */
#include "engine/Search/QueryUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bookwriter/LibraryWriter.h"
#include "engine/Books/FileOpeners.h"
#include "engine/DesktopFixtures.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/LibraryFixtures.h"
#include "engine/Search/SearchResults.h"
#include "engine/Search/SearchRuns.h"
#include "engine/SearchFixtures.h"
#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "platform/Files.h"
#include "support/PostQueues.h"

namespace orinthe {
namespace {

using test::Ref;
using test::TFolderDesktop;
using test::TPostQueue;

// Records the progress it is told and can set the cancel flag before a given book.
class TRecordingProgress : public ISearchProgress {
  public:
    void SearchStarted(int32_t bookCount) override {
        Events.push_back("start " + std::to_string(bookCount));
    }
    // The event is stored before the flag is set, so the book at which the search is cancelled
    // still shows in Events: with CancelAt 1 the list has "book 1 b.dat" and then "end".
    void SearchingBook(int32_t index, const std::string& fileName) override {
        Events.push_back("book " + std::to_string(index) + " " +
                         std::filesystem::path(fileName).filename().string());
        if (index == CancelAt) Cancel = true;
    }
    void SearchEnded() override { Events.push_back("end"); }

    std::vector<std::string> Events;
    // Books are numbered from 0, so -1 matches none of them and the flag stays clear.
    int32_t CancelAt = -1;
    // A search reads this through the pointer in Options.Cancel, so the object has to outlive the
    // run it is handed to.
    std::atomic<bool> Cancel{false};
};

// The hits, one line each, for comparing two searches.
std::vector<std::string> HitLines(const TSearchResults& results) {
    std::vector<std::string> lines;
    // A hit in book 30 of publisher number 3 at position 5, section 2, with one occurrence reads
    // "3:30 @5 section 2 x1". The stop test relies on the numbers standing first in the line.
    for (const TSearchHitPtr& hit : results.Hits())
        lines.push_back(std::to_string(hit->GetBookID().Pub) + ":" +
                        std::to_string(hit->GetBookID().Book) + " @" +
                        std::to_string(hit->GetPosition()) + " section " +
                        std::to_string(hit->Section) + " x" +
                        std::to_string(hit->Occurrences().Count()));
    return lines;
}

// Everything the results hold: the hits, the terms and the documents.
std::vector<std::string> Described(const TSearchResults& results) {
    // The order is kept, so two results compare equal only if their hits, terms and documents also
    // come in the same order.
    std::vector<std::string> lines = HitLines(results);
    for (const std::string& term : results.Terms()) lines.push_back("term " + term);
    for (const std::string& file : results.DocumentFiles())
        lines.push_back("document " + std::filesystem::path(file).filename().string());
    return lines;
}

std::string NotesPage(const std::string& body) {
    return "<html><head><title>Notes</title></head><body>" + body + "</body></html>";
}

// The unit goes into the anchor's id in decimal, unit 1 as "fs1". For the Bible notes it is a
// verse reference made by Ref, for the commentary's notes a plain unit number.
std::string NoteOn(uint32_t unit, const std::string& text) {
    return "<a name=\"fssm\" id=\"fs" + std::to_string(unit) + "\"></a><p>" + text + "</p>";
}

// A library of two Bibles (A, B), a commentary (C) and a user document, and a desktop folder
// that holds the Bibles' notes and the commentary's notes.
class QueryUtilsTest : public ::testing::Test {
  protected:
    // The books and the document have to be on disk before Build lists them. The notes files are
    // not part of the library and can follow it.
    QueryUtilsTest() {
        WriteBook("a", 3, 30, "btBible", test::SampleBible());
        WriteBook("b", 3, 31, "btBible", test::NewTestamentOnly());
        WriteBook("c", 4, 40, "btCommentary",
                  test::VerseBook({{Ref(test::kJohn, 3, 16), "Light on the famous verse."},
                                   {Ref(test::kJohn, 3, 17), "Nothing here."}},
                                  TBookType::btCommentary));
        F.AddDocument("sermon.html", NotesPage("<p>The light of the sermon.</p>"));

        TLibraryBuilderOptions options;
        options.CacheFileName = F.CacheFile();
        options.UKLocale = false;
        // Fills Books, from which A(), B(), C() and Sermon() look up their entries; a book written
        // after this call would not be found there.
        TLibraryBuilder(options).Build(Books, XRefs, false, F.Folders(), Sets);

        std::filesystem::create_directories(Desk);
        // One notes file serves both Bibles, whereas the commentary's file is named by its two
        // numbers, 4 and 40.
        F.Dir.Write("desk/bible.html", NotesPage(NoteOn(Ref(test::kJohn, 3, 16), "light note")));
        F.Dir.Write("desk/4-40.html", NotesPage(NoteOn(1, "commentary light note")));
        // Options only points at Desktop and Container. Both are declared before it in the
        // fixture, so they are destroyed after it.
        Options.Desktop = &Desktop;
        Options.Opener = NewFileOpener(Manager);
        Options.Results = &Container;
    }

    void WriteBook(const std::string& name, int32_t pub, int32_t book, const std::string& type,
                   TBookDesc text) {
        // The text is taken by value so that the numbers can be set on it here; the text and the
        // properties have to carry the same pair, which is also what FindBook is asked for.
        text.Pub = pub;
        text.Book = book;
        TBookPropertiesDesc p;
        p.Pub = pub;
        p.Book = book;
        p.BookType = type;
        p.Title = name;
        // Each book gets a folder of its own: "b" ends up as b/b.dat with b/b.idx beside it, the
        // paths the tests remove.
        WriteLibraryBook(F.Lib + name, name, p, &text);
    }

    TLibraryBookPtr Book(int32_t pub, int32_t book) const {
        // An EXPECT is used because a GoogleTest ASSERT cannot stand in a function that returns a
        // value. A book not found is reported, and null goes on to the caller.
        auto b = Books.FindBook(pub, book);
        EXPECT_NE(b, nullptr);
        return b;
    }
    TLibraryBookPtr A() const { return Book(3, 30); }
    TLibraryBookPtr B() const { return Book(3, 31); }
    TLibraryBookPtr C() const { return Book(4, 40); }
    // A user document is found by its path instead of by numbers, and null is passed on without a
    // report, so MissingFilesAreLeftOut asserts it first.
    TLibraryBookPtr Sermon() const { return Books.FindByFileName(F.Docs + "sermon.html"); }

    // The order of the books is kept, and the order of the searched files depends on it: {A, B, C}
    // and {A, C, B} put the Bible notes in different places. The Bible range stays at its default.
    TQueryDefinition Definition(const std::string& text, std::vector<TLibraryBookPtr> books,
                                TSearchScopeFlags scope) const {
        TQueryDefinition d;
        d.Text = text;
        d.Scope = scope;
        TLibraryBookList list;
        for (auto& b : books) list.Add(b);
        d.SetBooks(list);
        return d;
    }

    // The files AddQueryBooks puts into a query, by name, with their types.
    std::vector<std::string> SearchedFiles(const TQueryDefinition& d) {
        // A new query for each call keeps the files of two definitions apart. Nothing is searched
        // here, but AddQueryBooks may write indexes to disk, and those stay for later calls in the
        // same test.
        TQuery query(Options.Opener);
        AddQueryBooks(d, query, Options);
        std::vector<std::string> files;
        for (const TSearchBook& b : query.Books())
            files.push_back(std::filesystem::path(b.FileName).filename().string() + " " +
                            std::to_string(b.BookType));
        return files;
    }

    test::TLibraryFixture F;
    // Members are initialised in the order they are declared: Desk needs F, and Desktop needs
    // Desk. Moving one of them up would read a member that does not exist yet.
    std::string Desk = F.Dir.Folder() + "desk/";
    TFolderDesktop Desktop{Desk};
    TRecordingPrompter Prompter;
    // While this lives, prompts meant for the user land in Prompter, where the tests count them.
    // It has to be declared after Prompter so that it is destroyed before it.
    TScopedUserPrompter ScopedPrompter{Prompter};
    TFileManager Manager;
    TResultContainer Container;
    TSearchRunOptions Options;
    TLibraryBookList Books;
    TXRefBookList XRefs;
    TLibrarySetList Sets;
    const TSearchScopeFlags BooksAndNotes{TSearchScopeFlag::scfBooks, TSearchScopeFlag::scfNotes};
};

// The Bible notes follow the last of the neighbouring Bibles, and the commentary's notes follow
// the commentary itself. The number after each name is the type: 0 for a Bible, 1 for the
// commentary, 8 for notes.
TEST_F(QueryUtilsTest, BooksAndNotesAreSearchedInOrder) {
    EXPECT_EQ(
        SearchedFiles(Definition("light", {A(), B(), C()}, BooksAndNotes)),
        (std::vector<std::string>{"a.dat 0", "b.dat 0", "bible.html 8", "c.dat 1", "4-40.html 8"}));
    // The notes were compiled on the way.
    EXPECT_TRUE(platform::FileExists(Desk + "bible.idx"));
    EXPECT_TRUE(platform::FileExists(Desk + "4-40.idx"));

    // With the notes alone in scope the books still decide which notes are taken, though no book
    // file is added.
    EXPECT_EQ(SearchedFiles(Definition("light", {A(), B(), C()}, {TSearchScopeFlag::scfNotes})),
              (std::vector<std::string>{"bible.html 8", "4-40.html 8"}));
    EXPECT_EQ(SearchedFiles(Definition("light", {A(), C()}, {TSearchScopeFlag::scfBooks})),
              (std::vector<std::string>{"a.dat 0", "c.dat 1"}));
}

// The commentary splits the Bibles into two runs. The notes come after the first run, behind
// a.dat, and are not added a second time after b.dat.
TEST_F(QueryUtilsTest, TheBibleNotesAreSearchedOnceWhenBiblesAreApart) {
    EXPECT_EQ(
        SearchedFiles(Definition("light", {A(), C(), B()}, BooksAndNotes)),
        (std::vector<std::string>{"a.dat 0", "bible.html 8", "c.dat 1", "4-40.html 8", "b.dat 0"}));
}

TEST_F(QueryUtilsTest, MissingFilesAreLeftOut) {
    // Removed after the library was built, so B is still in the list and in the definition; it is
    // the absent file that keeps it out of the query. The Bible notes then follow A.
    std::filesystem::remove(F.Lib + "b/b.dat");
    std::filesystem::remove(Desk + "4-40.html");
    ASSERT_NE(Sermon(), nullptr);
    EXPECT_EQ(SearchedFiles(Definition("light", {A(), B(), C(), Sermon()}, BooksAndNotes)),
              (std::vector<std::string>{"a.dat 0", "bible.html 8", "c.dat 1", "sermon.html 7"}));
    // The document was brought up to date before it was added.
    EXPECT_TRUE(platform::FileExists(F.Docs + "sermon.html.idx"));

    // A reloaded definition has only the numbers of its books: no book file to search.
    TQueryDefinition loaded;
    loaded.SetBookArray({{TBookOrigin::boLibrary, 3, 30, TBookType::btBible, "", false}});
    EXPECT_TRUE(SearchedFiles(loaded).empty());
}

TEST_F(QueryUtilsTest, BookNotesWithoutTheirBookUseTheOldIndexOrAreLeftOut) {
    // Made while c.dat still exists, then used for both checks, so only the files on disk differ
    // between them.
    const TQueryDefinition d = Definition("light", {C()}, {TSearchScopeFlag::scfNotes});
    std::filesystem::remove(F.Lib + "c/c.dat");
    EXPECT_TRUE(SearchedFiles(d).empty());

    F.Dir.Write("desk/4-40.idx", "an index of before");
    // The time is set ten seconds before that of the notes, which makes the index plainly out of
    // date. Without the book it is still accepted, and since SearchedFiles does not search, its
    // contents do not matter.
    std::filesystem::last_write_time(
        Desk + "4-40.idx",
        std::filesystem::last_write_time(Desk + "4-40.html") - std::chrono::seconds(10));
    EXPECT_EQ(SearchedFiles(d), (std::vector<std::string>{"4-40.html 8"}));
}

TEST_F(QueryUtilsTest, NotesNeedADesktop) {
    // A missing desktop matters only when notes are in scope: books alone give their one file,
    // books and notes raise.
    Options.Desktop = nullptr;
    EXPECT_TRUE(SearchedFiles(Definition("light", {A()}, {TSearchScopeFlag::scfBooks})).size() ==
                1);
    EXPECT_THROW(SearchedFiles(Definition("light", {A()}, BooksAndNotes)), EInternalException);
}

TEST_F(QueryUtilsTest, ASearchPublishesItsHitsAndReportsProgress) {
    TRecordingProgress progress;
    Options.Progress = &progress;
    int changes = 0;
    // A local class cannot capture the counter, so it holds a reference. The same object and
    // method are given to Remove before the listener goes out of scope.
    struct TListener {
        int& Count;
        void Changed(TResultContainer*) { ++Count; }
    } listener{changes};
    Container.OnChange.Add(&listener, &TListener::Changed);

    const TQueryDefinition d = Definition("light OR lord", {A(), C()}, BooksAndNotes);
    ASSERT_TRUE(RunQueryDefinition(d, Options));
    Container.OnChange.Remove(&listener, &TListener::Changed);

    // Four files are announced for two books, since each brings its notes along, and they are
    // numbered from 0 through books and notes alike.
    EXPECT_EQ(progress.Events,
              (std::vector<std::string>{"start 4", "book 0 a.dat", "book 1 bible.html",
                                        "book 2 c.dat", "book 3 4-40.html", "end"}));
    // Two changes for the whole run over four files: listeners are not called once per book.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Container.QueryText(), "light OR lord");
    ASSERT_NE(Container.Results(), nullptr);
    std::vector<TBookID> books;
    for (const auto& hit : Container.Results()->Hits()) books.push_back(hit->GetBookID());
    // Bible A: Gen 1:3, John 3:19, John 3:20, John 4:1, Rev 22:21; the Bible notes; C's verse;
    // C's notes, under the negated book number.
    EXPECT_EQ(books, (std::vector<TBookID>{
                         {3, 30}, {3, 30}, {3, 30}, {3, 30}, {3, 30}, {0, 0}, {4, 40}, {4, -40}}));
    // One more than the eight hits, so one of the hits holds two occurrences.
    EXPECT_EQ(Container.OccurrenceCount(), 9);
    EXPECT_EQ(Container.Results()->Terms(), (std::vector<std::string>{"light", "lord"}));
    EXPECT_TRUE(Prompter.Prompts.empty());
}

TEST_F(QueryUtilsTest, ACancelledSearchIsReportedAndKeepsThePreviousResults) {
    ASSERT_TRUE(
        RunQueryDefinition(Definition("earth", {A()}, {TSearchScopeFlag::scfBooks}), Options));
    // Kept as a bare pointer so that the later comparison shows the container still holds this
    // very object, and not an equal copy.
    TSearchResults* previous = Container.Results();
    ASSERT_EQ(previous->GetHitCount(), 3);

    TRecordingProgress progress;
    // The flag goes up when the second of five files is announced. The remaining three are not
    // announced, yet the end still is.
    progress.CancelAt = 1;
    Options.Progress = &progress;
    Options.Cancel = &progress.Cancel;
    EXPECT_FALSE(RunQueryDefinition(Definition("light", {A(), B(), C()}, BooksAndNotes), Options));

    EXPECT_EQ(progress.Events,
              (std::vector<std::string>{"start 5", "book 0 a.dat", "book 1 b.dat", "end"}));
    EXPECT_EQ(Container.Results(), previous);
    EXPECT_EQ(Container.QueryText(), "earth");
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Kind, TPromptKind::pkError);
    EXPECT_EQ(Prompter.Prompts[0].Text, "Interrupted by ESC key.");
}

TEST_F(QueryUtilsTest, ATextThatDoesNotParseRaises) {
    try {
        // The text starts with an operator that has no left side. A document and notes are
        // included on purpose: had the books been added before the text was parsed, their indexes
        // would now be on disk.
        RunQueryDefinition(Definition("and god", {A(), Sermon()}, BooksAndNotes), Options);
        FAIL() << "no exception";
    } catch (const EInternalException& e) {
        EXPECT_STREQ(e.what(), kInvalidQueryMessage);
    }
    EXPECT_EQ(Container.Results(), nullptr);
    // Nothing was compiled for it.
    EXPECT_FALSE(platform::FileExists(Desk + "bible.idx"));
    EXPECT_FALSE(platform::FileExists(F.Docs + "sermon.html.idx"));
}

TEST_F(QueryUtilsTest, AMissingIndexPropagates) {
    // Only the index goes; a.dat stays, so the book is not left out as B is in
    // MissingFilesAreLeftOut, and the error comes out of the run.
    std::filesystem::remove(F.Lib + "a/a.idx");
    EXPECT_ANY_THROW(
        RunQueryDefinition(Definition("light", {A()}, {TSearchScopeFlag::scfBooks}), Options));
    EXPECT_EQ(Container.Results(), nullptr);
}

TEST_F(QueryUtilsTest, TheRangeNarrowsBiblesThatAreNotSearchedWhole) {
    TQueryDefinition d;
    d.Text = "light";
    // Verse 0 means the whole chapter, and 0 as the end leaves the start to define the range. A
    // hit outside it, such as Genesis 1:3, has to drop out.
    d.BibleRange = {Ref(test::kJohn, 3, 0), 0};  // John 3
    TLibraryBookList list;
    list.Add(A());
    d.SetBooks(list);
    ASSERT_TRUE(RunQueryDefinition(d, Options));
    EXPECT_EQ(Container.Results()->GetHitCount(), 2);  // John 3:19 and 3:20
}

// ---- The search on a worker

class SearchRunTest : public QueryUtilsTest {
  protected:
    // Starts the definition over the fixture's container; the end is recorded.
    void Start(const TQueryDefinition& d) {
        // The worker's calls are queued in Posts and run when the test runs the queue, so Ends,
        // Error and Shows change only at those moments.
        TSearchStartOptions start;
        start.Post = Posts.Poster();
        start.OnEnded = [this](TSearchEnd end, const std::exception_ptr& error) {
            Ends.push_back(end);
            Error = error;
        };
        start.OnShow = [this] {
            // Records the hit count together with the state, "5 searching" or "0 ended", so a test
            // can tell results shown early from results shown at the end.
            Shows.push_back(std::to_string(Container.Results()->GetHitCount()) +
                            (Container.Searching() ? " searching" : " ended"));
        };
        StartQueryDefinition(d, Options, std::move(start));
    }
    // Waits for any recorded end, so Ends has to be emptied before a second search in the same
    // test; a leftover entry would satisfy it at once.
    bool RunToTheEnd() {
        return Posts.RunUntil([this] { return !Ends.empty(); });
    }
    std::string ErrorText() const {
        try {
            // An exception_ptr can be read only by throwing it again. Without an error the text is
            // empty.
            if (Error) std::rethrow_exception(Error);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }

    TPostQueue Posts;
    std::vector<TSearchEnd> Ends;
    std::exception_ptr Error;
    // The hits in the container whenever the results were to be shown.
    std::vector<std::string> Shows;
};

TEST_F(SearchRunTest, HitsArriveBookByBookAndEndAsTheSearchOnTheCallingThread) {
    const TQueryDefinition d =
        Definition("light OR lord", {A(), B(), C(), Sermon()}, BooksAndNotes);
    TResultContainer oracle;
    // The copy shares the desktop and the opener but gets its own container and progress, so the
    // direct run leaves the fixture's container untouched.
    TSearchRunOptions direct = Options;
    direct.Results = &oracle;
    TRecordingProgress directProgress;
    direct.Progress = &directProgress;
    ASSERT_TRUE(RunQueryDefinition(d, direct));

    TRecordingProgress progress;
    Options.Progress = &progress;
    // How many hits the container holds at each growth while the search still runs.
    std::vector<int32_t> growth;
    struct TListener {
        std::vector<int32_t>& Growth;
        void Grew(TResultContainer* c) {
            // Growth reported after the search has ended is skipped, so the checks below speak
            // only of hits that arrived while it ran.
            if (c->Searching()) Growth.push_back(c->Results()->GetHitCount());
        }
    } listener{growth};
    Container.OnGrow.Add(&listener, &TListener::Grew);
    Start(d);
    // Checked before the test has run the queue: the state, the text and the number of files are
    // already set by the start.
    EXPECT_TRUE(Container.Searching());
    EXPECT_EQ(Container.QueryText(), "light OR lord");
    // a.dat, b.dat, bible.html, c.dat, 4-40.html and sermon.html.
    EXPECT_EQ(Container.SearchBookCount(), 6);
    ASSERT_TRUE(RunToTheEnd());
    Container.OnGrow.Remove(&listener, &TListener::Grew);

    EXPECT_EQ(Ends, std::vector<TSearchEnd>{TSearchEnd::seDone});
    EXPECT_FALSE(Container.Searching());
    // Bible A's five hits came first, then the others book by book, all before the end.
    ASSERT_FALSE(growth.empty());
    EXPECT_EQ(growth.front(), 5);
    EXPECT_TRUE(std::is_sorted(growth.begin(), growth.end()));
    // Sorted alone would also hold for a single jump from five to the full count; more than two
    // sizes prove steps in between.
    EXPECT_GT(std::set<int32_t>(growth.begin(), growth.end()).size(), 2u);
    EXPECT_EQ(growth.back(), oracle.Results()->GetHitCount());
    EXPECT_EQ(Described(*Container.Results()), Described(*oracle.Results()));
    EXPECT_EQ(Container.OccurrenceCount(), oracle.OccurrenceCount());
    EXPECT_EQ(Container.QueryText(), oracle.QueryText());
    EXPECT_EQ(progress.Events, directProgress.Events);
    EXPECT_EQ(Container.BooksSearched(), 6);
    // The document's hits name the document's line.
    EXPECT_EQ(Container.Results()->DocumentFiles().size(), 1u);
    EXPECT_TRUE(Prompter.Prompts.empty());
    // Shown once, with Bible A's hits.
    EXPECT_EQ(Shows, std::vector<std::string>{"5 searching"});

    // A search that finds nothing is shown at its end.
    Ends.clear();
    // Both records have to be empty: an old end would stop the wait at once, and an old entry
    // would spoil the comparison.
    Shows.clear();
    Start(Definition("zebra", {A(), B(), C()}, BooksAndNotes));
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(Shows, std::vector<std::string>{"0 ended"});
}

TEST_F(SearchRunTest, AStopKeepsTheHitsOfTheBooksSearchedAndAsksNothing) {
    const TQueryDefinition d = Definition("light", {A(), B(), C()}, BooksAndNotes);
    TResultContainer oracle;
    TSearchRunOptions direct = Options;
    direct.Results = &oracle;
    ASSERT_TRUE(RunQueryDefinition(d, direct));

    // Posts: the start, before book 0, before book 1 (A's hits): held there.
    Posts.HoldAt = 3;
    Start(d);
    ASSERT_TRUE(Posts.WaitHeld());
    Posts.RunQueued();
    EXPECT_TRUE(Container.Searching());
    // The stop has to come before the release. The other way round the worker could run on,
    // perhaps to its end, before it saw the stop.
    Container.StopSearch();
    Posts.Release();
    ASSERT_TRUE(RunToTheEnd());

    EXPECT_EQ(Ends, std::vector<TSearchEnd>{TSearchEnd::seStopped});
    EXPECT_FALSE(Error);
    EXPECT_EQ(Container.LastEnd(), TSearchEnd::seStopped);
    EXPECT_FALSE(Container.Searching());
    EXPECT_LT(Container.BooksSearched(), Container.SearchBookCount());
    // What was found is where the whole search begins: Bible A at least, nothing after B.
    const std::vector<std::string> expected = HitLines(*oracle.Results());
    const std::vector<std::string> found = HitLines(*Container.Results());
    // Strictly fewer hits show that the stop cut the search short. It also guards std::equal
    // below, which reads as many elements of expected as found has.
    ASSERT_LT(found.size(), expected.size());
    EXPECT_TRUE(std::equal(found.begin(), found.end(), expected.begin()));
    EXPECT_GE(found.size(), 3u);
    // Finding the text at offset 0 means the line starts with it. "3:3" begins "3:30" and "3:31",
    // the two Bibles, and neither the notes nor the commentary.
    for (const std::string& hit : found) EXPECT_EQ(hit.rfind("3:3", 0), 0u) << hit;
    EXPECT_TRUE(Prompter.Prompts.empty());
}

TEST_F(SearchRunTest, ABookThatFailsEndsTheSearchWithItsErrorAndKeepsTheHitsBefore) {
    // b.dat stays, so B is still part of the query and fails when its turn comes, between A and C.
    std::filesystem::remove(F.Lib + "b/b.idx");
    const TQueryDefinition d = Definition("light", {A(), B(), C()}, {TSearchScopeFlag::scfBooks});
    std::string directError;
    try {
        RunQueryDefinition(d, Options);
    } catch (const std::exception& e) {
        directError = e.what();
    }
    // ErrorText gives an empty text when there is no error, so an empty expectation would let a
    // lost error pass.
    ASSERT_FALSE(directError.empty());

    Start(d);
    ASSERT_TRUE(RunToTheEnd());
    EXPECT_EQ(Ends, std::vector<TSearchEnd>{TSearchEnd::seFailed});
    EXPECT_EQ(ErrorText(), directError);
    EXPECT_EQ(Container.LastEnd(), TSearchEnd::seFailed);
    ASSERT_NE(Container.Results(), nullptr);
    // Bible A's hits; C was never searched.
    TResultContainer onlyA;
    // A search of A alone gives the hits that must have survived; it runs into a container of its
    // own.
    TSearchRunOptions direct = Options;
    direct.Results = &onlyA;
    ASSERT_TRUE(RunQueryDefinition(Definition("light", {A()}, {TSearchScopeFlag::scfBooks}), direct));
    EXPECT_EQ(HitLines(*Container.Results()), HitLines(*onlyA.Results()));
}

TEST_F(SearchRunTest, ATextThatDoesNotParseRaisesAtOnceAndLeavesTheContainer) {
    // The error leaves the start itself, on the calling thread, and no queue has to be run to see
    // it.
    EXPECT_THROW(Start(Definition("and god", {A()}, BooksAndNotes)), EInternalException);
    EXPECT_EQ(Container.Results(), nullptr);
    EXPECT_FALSE(Container.Searching());
}

TEST_F(SearchRunTest, WhatAStoppedWorkerPostedDoesNothingOnceItsContainerIsGone) {
    // A new search in its place, results set at once, the container freed: each while the
    // worker is held inside a post; the calls still queued then must not reach anything.
    for (int way = 0; way < 3; ++way) {
        // On the heap, so that the third way can free it while calls of its search are still
        // queued.
        auto container = std::make_unique<TResultContainer>();
        Options.Results = container.get();
        // Each way gets a queue of its own, with its own hold. The fixture's Posts serves the
        // search that takes the old one's place.
        TPostQueue posts;
        posts.HoldAt = 3;
        TSearchStartOptions start;
        start.Post = posts.Poster();
        int ended = 0;
        start.OnEnded = [&ended](TSearchEnd, const std::exception_ptr&) { ++ended; };
        StartQueryDefinition(Definition("light", {A(), B(), C()}, BooksAndNotes), Options,
                             std::move(start));
        ASSERT_TRUE(posts.WaitHeld()) << way;
        posts.Release();
        if (way == 0) {
            // The new search has no callbacks; its end is seen by asking the container whether it
            // is still searching.
            StartQueryDefinition(Definition("earth", {A()}, {TSearchScopeFlag::scfBooks}),
                                 Options, {Posts.Poster(), {}, {}});
        } else if (way == 1) {
            container->SetResults(nullptr);
        } else {
            container.reset();
        }
        // Runs the old search's leftover calls after the container has changed hands; ended must
        // stay 0, since the old search may not report any more.
        posts.RunQueued();
        EXPECT_EQ(ended, 0) << way;
        if (way == 0) {
            ASSERT_TRUE(Posts.RunUntil([&] { return !container->Searching(); }));
            EXPECT_EQ(container->QueryText(), "earth");
            // The hits of "earth" in Bible A, and none of the old search's "light".
            EXPECT_EQ(container->Results()->GetHitCount(), 3);
        } else if (way == 1) {
            EXPECT_EQ(container->Results(), nullptr);
            EXPECT_FALSE(container->Searching());
        }
    }
    // The loop's containers are gone by now, so Options goes back to the one the fixture owns.
    Options.Results = &Container;
}

TEST(QueryMonitorTest, TheMonitorLetsGoOfTheQuery) {
    TFileManager manager;
    TQuery query(NewFileOpener(manager));
    TRecordingProgress progress;
    { TQueryMonitor monitor(query, progress); }
    query.SetText("god");
    // No such file exists, so Search raises. With the monitor already destroyed, nothing of that
    // run may reach progress.
    query.AddBook("/nowhere/none.dat", 0, {1, 1}, true);
    EXPECT_ANY_THROW(query.Search());
    EXPECT_TRUE(progress.Events.empty());
}

}  // namespace
}  // namespace orinthe
