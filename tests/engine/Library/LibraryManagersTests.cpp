/*
 * Drives a TLibraryManager through rebuilds, file notices, subscriptions and book lists, then
 * compares its books, sets, events and prompts with what is expected. Rebuilds get their books
 * either from a real builder over a temporary folder tree or from TListBuilder, which hands out
 * prepared books and can throw. TListener logs the manager's events with the book count at that
 * moment, so one log shows both their order and their timing. The file notifier is global state
 * that has to exist before a manager is created and outlive it. The plain tests at the end cover
 * date texts, the global manager and the access check for library folders.
 */
#include "engine/Library/LibraryManagers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <tuple>

#include "engine/Library/BookLists.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/Library/LibraryCaches.h"
#include "engine/LibraryFixtures.h"
#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/CommandLines.h"
#include "platform/DosDateTimes.h"
#include "platform/Files.h"
#include "support/UserDateLocales.h"

namespace orinthe {
namespace {

// The file name doubles as the title, so a book is recognizable by either. A date of 0 counts as
// unknown, and the default origin makes a library book; a user book needs pub -1, with num 0 while
// it has no number yet.
TLibraryBookPtr MakeBook(int32_t pub, int32_t num, const std::string& file, int32_t date = 0,
                         TBookOrigin origin = TBookOrigin::boLibrary) {
    auto b = std::make_shared<TLibraryBook>();
    b->PubNum = pub;
    b->BookNum = num;
    b->FileName = file;
    b->FileDate = date;
    b->Origin = origin;
    b->Title = file;
    return b;
}

// A builder that hands out given books and sets, and may fail after handing them out.
class TListBuilder : public ILibraryBuilder {
  public:
    // Clears the three lists before filling them, as a rebuild hands over the manager's own lists
    // with the previous content possibly still in them. The path set is ignored, so results depend
    // on Books and Sets alone.
    void Build(TLibraryBookList& books, TXRefBookList& xrefBooks, bool force,
               const TLibraryPathSet&, TLibrarySetList& sets) override {
        ++Builds;
        LastForce = force;
        books.Clear();
        xrefBooks.Clear();
        sets.Clear();
        // Copies keep the numbers and set data that the manager writes into its books out of this
        // builder's originals. A second rebuild therefore starts again from number 0.
        for (const auto& b : Books) books.Add(std::make_shared<TLibraryBook>(*b));
        // Sets go in as the same objects, not copies, which lets a test compare a found set with
        // its own pointer.
        for (const auto& s : Sets) sets.Add(s);
        // Thrown after the lists are filled, so the manager is left with a half-finished rebuild
        // that it has to put in order.
        if (Fail) throw std::runtime_error("the library folder went away");
    }
    // The manager asks this separately from Build, so the planner book is not among the books
    // handed out above.
    bool AddsPlannerBook() override { return Planner; }

    std::vector<TLibraryBookPtr> Books;
    std::vector<TLibrarySetPtr> Sets;
    bool Fail = false;
    bool Planner = false;
    int Builds = 0;
    bool LastForce = false;
};

// Records the events and what the library held at each.
class TListener {
  public:
    // Handlers are added here and removed in the destructor, so the manager must outlive the
    // listener. A listener local to a test body meets this, because TearDown frees the manager
    // after the body has ended.
    explicit TListener(TLibraryManager& m) : FManager(m) {
        m.OnRebuilding.Add(this, &TListener::Rebuilding);
        m.OnChanged.Add(this, &TListener::Changed);
    }
    ~TListener() {
        FManager.OnRebuilding.Remove(this, &TListener::Rebuilding);
        FManager.OnChanged.Remove(this, &TListener::Changed);
    }
    // The count is the one before the rebuild drops the old books, which makes "rebuilding 7"
    // proof that holders can still let go of the previous books at this point.
    void Rebuilding(TLibraryManager* sender) {
        EXPECT_EQ(sender, &FManager);
        Log.push_back("rebuilding " + std::to_string(sender->Books().Count()));
    }
    void Changed(TLibraryManager* sender) {
        EXPECT_EQ(sender, &FManager);
        Log.push_back("changed " + std::to_string(sender->Books().Count()));
    }
    std::vector<std::string> Log;

  private:
    TLibraryManager& FManager;
};

class LibraryManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The notifier comes first because the manager registers its handlers there while it is
        // being constructed.
        CreateFileNotifier();
        Manager = std::make_unique<TLibraryManager>(
            std::make_shared<test::TFixedPathSupplier>(F.Folders()));
    }
    void TearDown() override {
        // The reverse order of SetUp: the manager's destructor takes its handlers out of the
        // notifier, which must still exist then.
        Manager.reset();
        FreeFileNotifier();
    }

    // The builder lives for this one call, so the manager may use the pointer during Rebuild but
    // must not keep it.
    void RebuildFromFolders(bool force = false) {
        TLibraryBuilderOptions options;
        options.UKLocale = false;
        TLibraryBuilder builder(options);
        Manager->Rebuild(&builder, force);
    }

    // Sets the file's time to 1 June of the given year and returns the path, so the call can wrap
    // the one that creates the file.
    std::string WithDate(const std::string& file, int year) {
        platform::SetFileDate(file, test::LocalTime(year, 6, 1));
        return file;
    }

    void Notify(const std::string& file, TFileChangeKind kind) {
        FileNotifier()->Notify(file, kind);
    }

    // The fallback -999 differs from the user numbers, which start at 1, and from the planner's
    // -100, so a missing book can't pass for a numbered one.
    int32_t NumberOf(const std::string& file) const {
        const auto b = Manager->Books().FindByFileName(file);
        return b ? b->BookNum : -999;
    }

    std::vector<std::string> PromptTexts() const {
        std::vector<std::string> t;
        for (const auto& p : Prompter.Prompts) t.push_back(p.Text);
        return t;
    }

    test::TLibraryFixture F;
    TRecordingPrompter Prompter;
    // Declared after Prompter because it refers to it: members are built in this order and
    // destroyed in reverse, so the reference stays valid for its whole life.
    TScopedUserPrompter ScopedPrompter{Prompter};
    std::unique_ptr<TLibraryManager> Manager;
};

// Covers a whole rebuild from disk, from reading folders to ordering, numbering, set data and
// events, and then a second one that replaces every book object.
TEST_F(LibraryManagerTest, RebuildFromRealFoldersOrdersNumbersAndAssignsSets) {
    F.AddBook("kjv", 1, 1, "King James Version", "btBible");
    F.AddBook("mhc1", 1, 11, "Matthew Henry Vol. 1", "btCommentary");
    F.AddBook("mhc2", 1, 12, "Matthew Henry Vol. 2", "btCommentary");
    F.AddXRef("tsk/tsk.mxp", 0, 893, "Treasury");
    F.AddSet("mhc.set", {{1, 11}, {1, 12}}, "MHC", "Matthew Henry's Commentary");
    // Written with b before a, so finding a.htm at index 5 below shows that the order does not
    // come from the order of creation.
    F.AddDocument("b.html");
    F.AddDocument("a.htm");
    TListener listener(*Manager);

    RebuildFromFolders();

    const TLibraryBookList& books = Manager->Books();
    // Three books, one cross-reference book, two documents and the planner that the builder asks
    // for make 7.
    ASSERT_EQ(books.Count(), 7);
    // Library books first (by identifier), then the documents.
    std::vector<TBookID> ids;
    for (const auto& b : books) ids.push_back(b->GetBookID());
    EXPECT_EQ(ids, (std::vector<TBookID>{
                       {0, -100}, {0, 893}, {1, 1}, {1, 11}, {1, 12}, {-1, 1}, {-1, 2}}));
    const auto planner = books.FindBook(0, -100);
    EXPECT_EQ(planner->Title, "Bible Reading Planner");
    EXPECT_EQ(planner->FileName, "BRP");
    EXPECT_EQ(planner->Category, "Devotionals");
    EXPECT_EQ(planner->BookType, TBookType::btDateIndexed);
    EXPECT_EQ(books[5]->FileName, F.Docs + "a.htm");

    // SetIndex counts from 0 into Sets(), and -1 means the book is in no set. The set's names are
    // copied into the book as well.
    const auto vol2 = books.FindBook(1, 12);
    EXPECT_EQ(vol2->SetIndex, 0);
    EXPECT_EQ(vol2->SetShortName, "MHC");
    EXPECT_EQ(vol2->SetLongName, "Matthew Henry's Commentary");
    EXPECT_EQ(books.FindBook(1, 1)->SetIndex, -1);
    // For a book in a set the flag chooses between the set's long and short name; a book outside
    // any set answers with its own title.
    EXPECT_EQ(Manager->GetBookTitle(*vol2, true), "Matthew Henry's Commentary");
    EXPECT_EQ(Manager->GetBookTitle(*vol2, false), "MHC");
    EXPECT_EQ(Manager->GetBookTitle(*books.FindBook(1, 1), true), "King James Version");
    EXPECT_TRUE(Manager->InSameSet({1, 11}, {1, 12}));
    EXPECT_FALSE(Manager->InSameSet({1, 1}, {1, 12}));
    // 9-9 is in no set, and an identifier without a set shares one with nobody.
    EXPECT_FALSE(Manager->InSameSet({1, 11}, {9, 9}));
    ASSERT_EQ(Manager->XRefBooks().Count(), 1);
    EXPECT_EQ(Manager->Sets().Count(), 1);

    // The first count is 0 because the manager starts empty and the event comes before the builder
    // runs; the second comes when all 7 books are in place.
    EXPECT_EQ(listener.Log, (std::vector<std::string>{"rebuilding 0", "changed 7"}));
    EXPECT_TRUE(Prompter.Prompts.empty());
    EXPECT_FALSE(platform::EntryExists(DuplicateBooksFileName()));

    // The next rebuild takes the library from the cache and drops the old books first.
    RebuildFromFolders();
    EXPECT_EQ(listener.Log,
              (std::vector<std::string>{"rebuilding 0", "changed 7", "rebuilding 7", "changed 7"}));
    // The pointer vol2 still holds the old book alive, so a new book can't sit at the same address
    // and the comparison proves that the object was replaced.
    EXPECT_NE(Manager->Books().FindBook(1, 12), vol2);
    EXPECT_EQ(Manager->Books().FindBook(1, 12)->SetIndex, 0);
}

TEST_F(LibraryManagerTest, DuplicateKeepsTheNewerFileAndListsTheOther) {
    const std::string older = WithDate(F.AddBook("kjv98", 1, 1, "KJV 1998"), 1998);
    const std::string newer = WithDate(F.AddBook("bibles/kjv99", 1, 1, "KJV 1999"), 1999);
    // Both passes expect the same kept book and the same list file; the switch silences the
    // message and changes nothing else.
    for (bool nodups : {false, true}) {
        SCOPED_TRACE(nodups ? "nodups" : "prompted");
        // The prompt contains formatted file dates, so the date locale has to be fixed for the
        // text comparison below.
        test::TScopedDateLocale dates("de_DE");
        Prompter.Prompts.clear();
        TScopedCommandLine params(nodups ? std::vector<std::string>{"-NoDups"}
                                         : std::vector<std::string>{});
        RebuildFromFolders(true);

        ASSERT_EQ(Manager->Books().Count(), 2);  // the book and the planner
        EXPECT_EQ(Manager->Books().FindBook(1, 1)->FileName, newer);
        // The list names the dropped copy with its full path, while the prompt below shows paths
        // relative to the library folder.
        EXPECT_EQ(platform::ReadWholeFile(DuplicateBooksFileName()), older + "\n");
        EXPECT_EQ(DuplicateBooksFileName(), F.User + "duplicatebooks.txt");
        if (nodups) {
            EXPECT_TRUE(Prompter.Prompts.empty());
        } else {
            ASSERT_EQ(Prompter.Prompts.size(), 1u);
            EXPECT_EQ(Prompter.Prompts[0].Kind, TPromptKind::pkError);
            // The kept file is named first and the dropped one second, with \r between the lines.
            // Both dates are shown so the user can see why the first was preferred.
            EXPECT_EQ(Prompter.Prompts[0].Text,
                      "Duplicate book: \rbibles/kjv99/kjv99.mbp (01.06.1999 12:00:00)\r"
                      "kjv98/kjv98.mbp (01.06.1998 12:00:00)");
        }
    }

    // A rebuild without duplicates deletes the list.
    std::filesystem::remove_all(F.Lib + "kjv98");
    RebuildFromFolders(true);
    EXPECT_FALSE(platform::EntryExists(DuplicateBooksFileName()));
}

// Uses prepared books to check which copy survives when several share an identifier, including
// cases where the date decides nothing.
TEST_F(LibraryManagerTest, DuplicateRunsAndTies) {
    struct TCase {
        const char* Name;
        std::vector<TLibraryBookPtr> Books;
        std::string Kept;
        std::string List;
    };
    // Packed DOS dates compare as plain numbers, a greater one being later. Just the order d1 < d2
    // < d3 matters for the cases.
    const int32_t d1 = 0x26000000, d2 = 0x27000000, d3 = 0x28000000;
    std::vector<TCase> cases;
    // Here b has the latest date, d3, and stays. The list then names c (d2) before a (d1), so the
    // dropped copies run from newer to older.
    cases.push_back(
        {"three copies, newest in the middle",
         {MakeBook(1, 1, "/l/a", d1), MakeBook(1, 1, "/l/b", d3), MakeBook(1, 1, "/l/c", d2)},
         "/l/b",
         "/l/c\n/l/a\n"});
    cases.push_back({"equal dates: the first stays",
                     {MakeBook(1, 1, "/l/first", d1), MakeBook(1, 1, "/l/second", d1)},
                     "/l/first",
                     "/l/second\n"});
    // Neither 0 nor -5 is a usable date, so there is no newer copy to prefer and the first one
    // stays, as with equal dates.
    cases.push_back({"unknown dates",
                     {MakeBook(1, 1, "/l/x", 0), MakeBook(1, 1, "/l/y", -5)},
                     "/l/x",
                     "/l/y\n"});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Cleared for every case so that the count below belongs to this case alone. After the
        // loop the prompts of the last case remain.
        Prompter.Prompts.clear();
        TListBuilder builder;
        builder.Books = c.Books;
        Manager->Rebuild(&builder, false);
        ASSERT_EQ(Manager->Books().Count(), 1);
        EXPECT_EQ(Manager->Books()[0]->FileName, c.Kept);
        EXPECT_EQ(platform::ReadWholeFile(DuplicateBooksFileName()), c.List);
        // One prompt per dropped copy: three copies give 2, two copies give 1.
        EXPECT_EQ(Prompter.Prompts.size(), c.Books.size() - 1);
    }
    // Reads what the last case left behind, so the case with unknown dates has to stay at the end
    // of the table.
    EXPECT_NE(Prompter.Prompts[0].Text.find("(unknown)"), std::string::npos);
}

// Documents share -1-0 until they are numbered, so treating equal identifiers as duplicates would
// drop all but one. The third book has library origin and the same identifier, and it must survive
// too.
TEST_F(LibraryManagerTest, UserBooksWithTheSameIdentifierAreNoDuplicates) {
    TListBuilder builder;
    builder.Books = {MakeBook(-1, 0, "/d/a.html", 0, TBookOrigin::boMyDocument),
                     MakeBook(-1, 0, "/d/b.html", 0, TBookOrigin::boMyDocument),
                     MakeBook(-1, 0, "/lib/odd.mbp", 5, TBookOrigin::boLibrary)};
    Manager->Rebuild(&builder, false);
    EXPECT_EQ(Manager->Books().Count(), 3);
    EXPECT_TRUE(Prompter.Prompts.empty());
}

TEST_F(LibraryManagerTest, UnwritableDuplicateListStillCompletesTheRebuild) {
    // A folder with content now stands under the list's name, so the file can neither be opened
    // for writing nor simply deleted.
    std::filesystem::create_directories(DuplicateBooksFileName() + "/blocker");
    TListBuilder builder;
    builder.Books = {MakeBook(-1, 0, "/d/a.html", 0, TBookOrigin::boMyDocument),
                     MakeBook(1, 1, "/l/a", 1), MakeBook(1, 1, "/l/b", 2)};
    TListener listener(*Manager);
    Manager->Rebuild(&builder, false);
    ASSERT_EQ(Manager->Books().Count(), 2);
    // The newer copy (date 2) was kept and sorted before the document, and the document got its
    // number, so the steps after the failed write did run.
    EXPECT_EQ(Manager->Books()[0]->FileName, "/l/b");
    EXPECT_EQ(Manager->Books()[1]->BookNum, 1);
    EXPECT_EQ(listener.Log, (std::vector<std::string>{"rebuilding 0", "changed 2"}));
}

// Pins down the state after a builder throws: the exception reaches the caller, yet the books
// already handed over must be usable.
TEST_F(LibraryManagerTest, FailingBuilderEndsTheRebuildWithoutChangedAndKeepsBooksSound) {
    auto set = std::make_shared<TLibrarySet>();
    set->ShortName = "Set";
    set->LongName = "The Set";
    set->Books = {TBookID{1, 1}};
    TListBuilder builder;
    builder.Books = {MakeBook(-1, 0, "/d/a.html", 0, TBookOrigin::boMyDocument),
                     MakeBook(1, 1, "/l/a", 1), MakeBook(1, 1, "/l/a-copy", 2)};
    builder.Sets = {set};
    builder.Fail = true;
    builder.Planner = true;
    TListener listener(*Manager);
    EXPECT_THROW(Manager->Rebuild(&builder, true), std::runtime_error);
    EXPECT_TRUE(builder.LastForce);
    // The holders heard only OnRebuilding; no duplicate box, no list, no planner book.
    EXPECT_EQ(listener.Log, (std::vector<std::string>{"rebuilding 0"}));
    EXPECT_TRUE(Prompter.Prompts.empty());
    EXPECT_FALSE(std::filesystem::exists(DuplicateBooksFileName()));
    // What the builder added stays, in its order, numbered and with its sets.
    ASSERT_EQ(Manager->Books().Count(), 3);
    EXPECT_EQ(Manager->Books()[0]->FileName, "/d/a.html");
    EXPECT_EQ(Manager->Books()[0]->BookNum, 1);
    EXPECT_EQ(Manager->Books()[1]->SetIndex, 0);
    EXPECT_EQ(Manager->Books()[1]->SetLongName, "The Set");

    // The next rebuild that works brings the books back to the holders.
    builder.Fail = false;
    Manager->Rebuild(&builder, false);
    // The two 3s mean different books. Before the second rebuild there are the document and both
    // copies of 1-1; after it, one copy is dropped and the planner added, which is 3 - 1 + 1.
    EXPECT_EQ(listener.Log,
              (std::vector<std::string>{"rebuilding 0", "rebuilding 3", "changed 3"}));
}

// Without a builder the manager works on the books it already has: duplicates, order, numbers and
// events are handled again, but nothing is read.
TEST_F(LibraryManagerTest, NullBuilderKeepsTheBooksAndRedoesTheRest) {
    TListBuilder builder;
    builder.Books = {MakeBook(1, 2, "/l/b"),
                     MakeBook(-1, 0, "/d/a.html", 0, TBookOrigin::boMyDocument)};
    Manager->Rebuild(&builder, false);
    // Put straight into the manager's list, past its own checks, to leave a duplicate of 1-2 for
    // the next rebuild. Its date 9 beats the unknown date of the first copy.
    Manager->Books().Add(MakeBook(1, 2, "/l/b2", 9));
    TListener listener(*Manager);
    Manager->Rebuild(nullptr, false);
    EXPECT_EQ(builder.Builds, 1);
    ASSERT_EQ(Manager->Books().Count(), 2);
    EXPECT_EQ(Manager->Books()[0]->FileName, "/l/b2");
    EXPECT_EQ(Manager->Books()[1]->BookNum, 1);
    // Two built books and the added one give 3 before; dropping the older 1-2 gives 2 after.
    EXPECT_EQ(listener.Log, (std::vector<std::string>{"rebuilding 3", "changed 2"}));
}

// 1-2 is named by both sets, and the earlier set in the list must win in every lookup: the book's
// own index and names, FindSetOfBook and InSameSet.
TEST_F(LibraryManagerTest, ABookInTwoSetsKeepsTheFirstAndALaterSetRenamesNothing) {
    auto setA = std::make_shared<TLibrarySet>();
    setA->ShortName = "A";
    setA->LongName = "Set A";
    setA->Books = {{1, 1}, {1, 2}};
    // A set that came later naming an installed volume of A, and a book of its own.
    auto setB = std::make_shared<TLibrarySet>();
    setB->ShortName = "B";
    setB->LongName = "Set B";
    setB->Books = {{1, 2}, {5, 5}, {7, 7}};
    TListBuilder builder;
    builder.Books = {MakeBook(1, 1, "/l/1"), MakeBook(1, 2, "/l/2"), MakeBook(7, 7, "/l/7")};
    builder.Sets = {setA, setB};
    Manager->Rebuild(&builder, false);
    const auto two = Manager->Books().FindBook(1, 2);
    EXPECT_EQ(Manager->Books().FindBook(1, 1)->SetIndex, 0);
    EXPECT_EQ(two->SetIndex, 0);
    EXPECT_EQ(two->SetShortName, "A");
    EXPECT_EQ(two->SetLongName, "Set A");
    EXPECT_EQ(Manager->Sets().FindSetOfBook({1, 2}), setA);
    EXPECT_TRUE(Manager->InSameSet({1, 1}, {1, 2}));
    // 7-7 is named by set B alone, so it gets index 1; B still works for books that A doesn't
    // claim.
    EXPECT_EQ(Manager->Books().FindBook(7, 7)->SetIndex, 1);
    struct TListed {
        TBookID ID;
        int32_t SetIndex;
    } listed[] = {{{5, 5}, 1}, {{1, 2}, 0}, {{9, 9}, -1}};
    // AssignSetIndex goes by the identifier, so 5-5 gets index 1 although no such book is
    // installed, and 9-9 ends at -1. It fills in the index and leaves the set names empty.
    for (const TListed& l : listed) {
        TLibraryBook book;
        book.PubNum = l.ID.Pub;
        book.BookNum = l.ID.Book;
        Manager->AssignSetIndex(book);
        EXPECT_EQ(book.SetIndex, l.SetIndex) << l.ID.Pub << "-" << l.ID.Book;
        EXPECT_TRUE(book.SetShortName.empty());
    }
}

// User book numbers act as lasting identifiers, so a number must neither move when other books go
// nor pass to another file.
TEST_F(LibraryManagerTest, UserBookNumbersStayPutAcrossAddsRemovesAndRebuilds) {
    // Two downloads and three documents: numbered in library order after the rebuild.
    TListBuilder builder;
    builder.Books = {MakeBook(-1, 0, F.Docs + "d1.html", 0, TBookOrigin::boMyDocument),
                     MakeBook(-1, 0, F.Downloads + "w1.html", 0, TBookOrigin::boDownload),
                     MakeBook(-1, 0, F.Docs + "d2.html", 0, TBookOrigin::boMyDocument),
                     MakeBook(-1, 0, F.Downloads + "w2.html", 0, TBookOrigin::boDownload),
                     MakeBook(-1, 0, F.Docs + "d3.html", 0, TBookOrigin::boMyDocument)};
    Manager->Rebuild(&builder, false);
    // Downloads are numbered before documents, whatever order the builder used: w1 and w2 get 1
    // and 2, then d1, d2 and d3 get 3, 4 and 5.
    EXPECT_EQ(NumberOf(F.Downloads + "w1.html"), 1);
    EXPECT_EQ(NumberOf(F.Downloads + "w2.html"), 2);
    EXPECT_EQ(NumberOf(F.Docs + "d1.html"), 3);
    EXPECT_EQ(NumberOf(F.Docs + "d3.html"), 5);

    // Removing download 1 moves no other book.
    Notify(F.Downloads + "w1.html", TFileChangeKind::fcRemoved);
    EXPECT_EQ(NumberOf(F.Downloads + "w1.html"), -999);
    EXPECT_EQ(NumberOf(F.Downloads + "w2.html"), 2);
    EXPECT_EQ(NumberOf(F.Docs + "d1.html"), 3);
    EXPECT_EQ(NumberOf(F.Docs + "d3.html"), 5);

    // A new document takes a number none had.
    const std::string added = F.AddDocument("Later/new.html");
    Notify(added, TFileChangeKind::fcAdded);
    // The highest number so far was 5, so this becomes 6. The 1 that w1 left free is not handed
    // out again, as something may still refer to it.
    EXPECT_EQ(NumberOf(added), 6);

    // A rebuild with fresh books for the same files gives them their numbers back.
    builder.Books.erase(builder.Books.begin() + 1);
    builder.Books.push_back(MakeBook(-1, 0, added, 0, TBookOrigin::boMyDocument));
    builder.Books.push_back(
        MakeBook(-1, 0, F.Docs + "brand-new.html", 0, TBookOrigin::boMyDocument));
    Manager->Rebuild(&builder, false);
    EXPECT_EQ(NumberOf(F.Downloads + "w2.html"), 2);
    EXPECT_EQ(NumberOf(F.Docs + "d2.html"), 4);
    EXPECT_EQ(NumberOf(added), 6);
    // The known files keep 2 to 6, so the one file not seen before gets 7.
    EXPECT_EQ(NumberOf(F.Docs + "brand-new.html"), 7);
    // No two user books share a number.
    std::vector<int32_t> numbers;
    for (const auto& b : Manager->Books()) numbers.push_back(b->BookNum);
    // adjacent_find compares neighbours only, so equal numbers have to be brought together by
    // sorting first.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
}

TEST_F(LibraryManagerTest, RealDocumentFolderThroughTheNotifier) {
    const std::string a = F.AddDocument("a.html");
    const std::string b = F.AddDocument("b.html");
    RebuildFromFolders();
    ASSERT_EQ(NumberOf(a), 1);
    ASSERT_EQ(NumberOf(b), 2);
    TListener listener(*Manager);

    const std::string c = F.AddDocument("Sermons/C.HTM");
    // The subfolder becomes the category, and the upper-case extension still counts as a document.
    Notify(c, TFileChangeKind::fcAdded);
    const auto cBook = Manager->Books().FindByFileName(c);
    ASSERT_NE(cBook, nullptr);
    EXPECT_EQ(cBook->Category, "Sermons");
    EXPECT_EQ(cBook->Origin, TBookOrigin::boMyDocument);
    EXPECT_EQ(cBook->BookNum, 3);

    // Not a document, a file that is gone, a second notice: nothing new.
    Notify(F.Dir.Write("docs/notes.txt", "x"), TFileChangeKind::fcAdded);
    Notify(F.Docs + "gone.html", TFileChangeKind::fcAdded);
    Notify(c, TFileChangeKind::fcAdded);
    // The planner, a, b and C make 4; none of the three notices above added a book.
    EXPECT_EQ(Manager->Books().Count(), 4);

    // A changed date is taken without an event.
    WithDate(a, 2001);
    Notify(a, TFileChangeKind::fcChanged);
    // Both sides are compared in packed DOS form, the form in which a book holds its date.
    EXPECT_EQ(Manager->Books().FindByFileName(a)->FileDate,
              platform::DateTimeToDosDateTime(test::LocalTime(2001, 6, 1)));

    std::filesystem::remove(a);
    Notify(a, TFileChangeKind::fcRemoved);
    Notify(F.Docs + "never.html", TFileChangeKind::fcRemoved);
    EXPECT_EQ(Manager->Books().FindByFileName(a), nullptr);
    EXPECT_EQ(NumberOf(b), 2);
    EXPECT_EQ(NumberOf(c), 3);
    // Two events for all the notices above: one for adding C, one for removing a. Ignored notices
    // and the changed date raise none, so holders don't refresh for nothing.
    EXPECT_EQ(listener.Log, (std::vector<std::string>{"changed 4", "changed 3"}));

    // A rebuild after all this keeps the numbers.
    RebuildFromFolders();
    // a had number 1 and is gone, yet b stays 2 although it is now the first document in order.
    EXPECT_EQ(NumberOf(b), 2);
    EXPECT_EQ(NumberOf(c), 3);
}

// A document of that name that comes back older must not find the old index and take it as
// current.
TEST_F(LibraryManagerTest, ARemovedDocumentTakesItsIndexAndCrossReferencesWithIt) {
    const std::string a = F.AddDocument("a.html");
    const std::string b = F.AddDocument("b.html");
    for (const std::string& doc : {a, b}) {
        // Write takes a path relative to the temporary folder, so that folder's part is cut off
        // the front of the full document path.
        F.Dir.Write(doc.substr(F.Dir.Folder().size()) + ".idx", "i");
        F.Dir.Write(doc.substr(F.Dir.Folder().size()) + ".xrf", "x");
    }
    RebuildFromFolders();
    std::filesystem::remove(a);
    Notify(a, TFileChangeKind::fcRemoved);
    EXPECT_FALSE(std::filesystem::exists(a + ".idx"));
    EXPECT_FALSE(std::filesystem::exists(a + ".xrf"));
    // A notice for a file that is still there removes nothing of it.
    Notify(b, TFileChangeKind::fcRemoved);
    EXPECT_TRUE(std::filesystem::exists(b + ".idx"));
    EXPECT_TRUE(std::filesystem::exists(b + ".xrf"));
}

TEST_F(LibraryManagerTest, DownloadsComeThroughTheReader) {
    std::vector<std::string> read;
    // The handler decides what a download is: a book is taken in and nullptr refuses the file. It
    // captures the local list by reference, so no download notice may reach the manager after this
    // test body ends.
    Manager->OnReadDownloadBook = [&](const std::string& file) -> TLibraryBookPtr {
        read.push_back(file);
        if (file.find("notabook") != std::string::npos) return nullptr;
        return CreateDocumentBook(file, 0, TBookOrigin::boDownload, F.Downloads);
    };
    TLibraryBookList mine;
    // A subscription is a list kept up to date by the manager for the given origins. The second
    // list, for documents, must stay empty while downloads come and go.
    Manager->Subscribe(&mine, {TBookOrigin::boDownload});
    TLibraryBookList documentsOnly;
    Manager->Subscribe(&documentsOnly, {TBookOrigin::boMyDocument});
    TListener listener(*Manager);

    const std::string page = F.AddDownload("page.html");
    Notify(page, TFileChangeKind::fcAdded);
    Notify(F.AddDownload("notabook.html"), TFileChangeKind::fcAdded);
    Notify(page, TFileChangeKind::fcChanged);  // not registered
    ASSERT_EQ(Manager->Books().Count(), 1);
    EXPECT_EQ(Manager->Books()[0]->BookNum, 1);
    ASSERT_EQ(mine.Count(), 1);
    // The subscriber's list holds the same object as the library, not a copy, so both see the
    // number 1 that the manager gave it.
    EXPECT_EQ(mine[0], Manager->Books()[0]);
    EXPECT_EQ(documentsOnly.Count(), 0);
    // The reader was asked for the page and for the refused file. The changed notice did not reach
    // it, or this would be 3.
    EXPECT_EQ(read.size(), 2u);

    Notify(page, TFileChangeKind::fcRemoved);
    EXPECT_EQ(mine.Count(), 0);
    // No rebuild took place, so the library started empty and has no planner: 1 after adding the
    // page, 0 after removing it. The refused file raised no event.
    EXPECT_EQ(listener.Log, (std::vector<std::string>{"changed 1", "changed 0"}));

    Manager->Unsubscribe(&mine);
    Notify(page, TFileChangeKind::fcAdded);
    EXPECT_EQ(mine.Count(), 0);
    // Just the documents list is still subscribed; the list taken out did not receive the page
    // when it was added again.
    EXPECT_EQ(Manager->SubscriptionCount(), 1);
}

TEST_F(LibraryManagerTest, HandlersAreRegisteredForSetFoldersOnlyAndRemovedAtTheEnd) {
    EXPECT_EQ(FileNotifier()->Count(), 2);
    // Destroying the manager must empty the notifier, since a handler left there would call into a
    // freed object.
    Manager.reset();
    EXPECT_EQ(FileNotifier()->Count(), 0);
    // With the library folder as the sole folder set, there is nothing to watch and no handler is
    // registered.
    Manager = std::make_unique<TLibraryManager>(
        std::make_shared<test::TFixedPathSupplier>(TLibraryPathSet{F.Lib, "", "", ""}));
    EXPECT_EQ(FileNotifier()->Count(), 0);
    EXPECT_EQ(Manager->GetFolder(0), F.Lib);
    Manager->SetFolder(3, "/x/docs");
    // SetFolder adds the closing slash, so file names can be appended directly to a folder.
    EXPECT_EQ(Manager->GetFolder(3), "/x/docs/");
    // Valid folder indexes run from 0 to 3; the next one raises instead of returning an empty
    // name.
    EXPECT_THROW(Manager->GetFolder(4), EInternalException);
}

TEST_F(LibraryManagerTest, DeleteCacheOnExit) {
    F.AddBook("kjv", 1, 1, "KJV");
    RebuildFromFolders();
    ASSERT_TRUE(platform::FileExists(F.CacheFile()));
    Manager.reset();
    EXPECT_TRUE(platform::FileExists(F.CacheFile()));
    Manager =
        std::make_unique<TLibraryManager>(std::make_shared<test::TFixedPathSupplier>(F.Folders()));
    // The flag belongs to the manager object and takes effect in its destructor. This manager
    // never rebuilt anything, so the deletion doesn't depend on having used the cache.
    Manager->DeleteCacheOnExit = true;
    Manager.reset();
    EXPECT_FALSE(platform::FileExists(F.CacheFile()));
}

// A book list names books that aren't installed. They join the library without a file name, while
// books that are installed win over their entries in the list.
TEST_F(LibraryManagerTest, ListedBooksAreMergedWithoutFiles) {
    F.AddBook("kjv", 1, 1, "KJV");
    F.AddSet("vols.set", {{9, 1}, {9, 2}}, "V", "Volumes");
    RebuildFromFolders();
    const std::string list = F.Dir.Write(
        "shared/Data/booklist.xml",
        "<books>"
        "<book pubnum=\"9\" booknum=\"1\" title=\"Volume 1\" shortname=\"V1\" category=\"Sets\"/>"
        "<book pubnum=\"1\" booknum=\"1\" title=\"Installed\"/>"
        "<book pubnum=\"7\" booknum=\"7\" title=\"Seven\" category=\"Misc\"/>"
        "<book pubnum=\"7\" booknum=\"7\" title=\"Seven again\"/>"
        "</books>");
    // Makes sure the file lies where AddListedBooks looks when called without a name; otherwise
    // the merge would quietly add nothing.
    ASSERT_EQ(BookListFileName(), list);
    TListener listener(*Manager);
    Manager->AddListedBooks();

    // KJV and the planner were there; the list adds 9-1 and 7-7. Its entry for 1-1 is skipped
    // because that book is installed, and the second 7-7 because the first was taken.
    EXPECT_EQ(Manager->Books().Count(), 4);
    EXPECT_EQ(Manager->Books().FindBook(1, 1)->Title, "KJV");
    const auto seven = Manager->Books().FindBook(7, 7);
    ASSERT_NE(seven, nullptr);
    EXPECT_TRUE(seven->FileName.empty());
    EXPECT_EQ(seven->Origin, TBookOrigin::boLibrary);
    EXPECT_EQ(seven->Category, "Misc");
    const auto volume = Manager->Books().FindBook(9, 1);
    EXPECT_EQ(volume->ShortName, "V1");
    // The set file names 9-1 although no such volume was installed, so the listed book still finds
    // its set.
    EXPECT_EQ(volume->SetIndex, 0);
    // Merging raises no event, so a caller that shows the books has to refresh by itself.
    EXPECT_TRUE(listener.Log.empty());

    TLibraryBookList without;
    Manager->GetBooksWithoutFile(without);
    ASSERT_EQ(without.Count(), 2);
    // Sorted by identifier: 7-7 comes before 9-1 although the list file has them the other way
    // round.
    EXPECT_EQ(without[0], seven);
    EXPECT_EQ(without[1], volume);

    // Installed books by category: a file and a book number above 0 (no planner, no list).
    TLibraryBookList all;
    Manager->GetBooksInCategory("", all);
    ASSERT_EQ(all.Count(), 1);
    EXPECT_EQ(all[0]->Title, "KJV");
    TLibraryBookList misc;
    Manager->GetBooksInCategory("MISC", misc);
    // Categories compare without case, so MISC would match the listed 7-7; it is left out because
    // it has no file.
    EXPECT_EQ(misc.Count(), 0);
}

TEST_F(LibraryManagerTest, MissingBookListAddsNothingAndBadOneRaises) {
    F.AddBook("kjv", 1, 1, "KJV");
    RebuildFromFolders();
    EXPECT_NO_THROW(Manager->AddListedBooks());
    EXPECT_NO_THROW(Manager->AddListedBooks(""));
    EXPECT_EQ(Manager->Books().Count(), 2);
    // This text lacks the closing tag, the second one below is well-formed but has a pubnum that
    // is not a number. Both must raise the same exception type.
    F.Dir.Write("shared/Data/booklist.xml",
                "<books><book pubnum=\"7\" booknum=\"7\"/><book pubnum=\"x\" booknum=\"1\"/>");
    EXPECT_THROW(Manager->AddListedBooks(), EBookListError);
    F.Dir.Write(
        "shared/Data/booklist.xml",
        "<books><book pubnum=\"7\" booknum=\"7\"/><book pubnum=\"x\" booknum=\"1\"/></books>");
    EXPECT_THROW(Manager->AddListedBooks(), EBookListError);
    // Both bad lists begin with a usable entry for 7-7. The count is still KJV and the planner, so
    // a list is merged whole or not at all.
    EXPECT_EQ(Manager->Books().Count(), 2);
}

TEST_F(LibraryManagerTest, CategoriesCompareWithoutCase) {
    TListBuilder builder;
    auto a = MakeBook(1, 1, "/l/a");
    a->Category = "Bibles";
    auto b = MakeBook(1, 2, "/l/b");
    b->Category = "BIBLES";
    auto c = MakeBook(1, 3, "/l/c");
    // Begins with the wanted name to show that the whole category is compared, not just its start.
    c->Category = "Bibles2";
    builder.Books = {a, b, c};
    Manager->Rebuild(&builder, false);
    TLibraryBookList list;
    Manager->GetBooksInCategory("bibles", list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0]->FileName, "/l/a");
    EXPECT_EQ(list[1]->FileName, "/l/b");
}

// The time is left out when it is midnight, and dates of 0 or below give a fixed text in any of
// these locales.
TEST(LibraryManagerModuleTest, BookFileDatesAreInTheUsersFormat) {
    // 5 March keeps day and month apart in the results: 3/5 in en_US against 05/03 in en_GB. The
    // last argument is the hour.
    const int32_t midnight = platform::DateTimeToDosDateTime(test::LocalTime(1999, 3, 5, 0));
    const int32_t afternoon = platform::DateTimeToDosDateTime(test::LocalTime(1999, 3, 5, 14));
    const std::tuple<const char*, int32_t, const char*> cases[] = {
        {"C", 0, "(unknown)"},
        {"de_DE", -3, "(unknown)"},
        {"C", midnight, "1999-03-05"},
        {"C", afternoon, "1999-03-05 14:00:00"},
        {"en_US", midnight, "3/5/1999"},
        {"en_US", afternoon, "3/5/1999 2:00:00 PM"},
        {"en_GB", afternoon, "05/03/1999 14:00:00"},
        {"de_DE", midnight, "05.03.1999"},
        {"de_DE", afternoon, "05.03.1999 14:00:00"},
    };
    for (auto [locale, date, text] : cases) {
        test::TScopedDateLocale dates(locale);
        EXPECT_EQ(FormatBookFileDate(date), text) << locale << " " << date;
    }
}

TEST(LibraryManagerModuleTest, GlobalManager) {
    EXPECT_EQ(LibraryManager(), nullptr);
    // No fixture runs here, so this test creates no file notifier. The empty path set leaves the
    // manager without a folder to register handlers for.
    TLibraryManager& m =
        CreateLibraryManager(std::make_shared<test::TFixedPathSupplier>(TLibraryPathSet{}));
    EXPECT_EQ(LibraryManager(), &m);
    FreeLibraryManager();
    EXPECT_EQ(LibraryManager(), nullptr);
}

TEST(LibraryAccessTest, DiscsReadOnlyAndWritableFolders) {
    test::TTempDir dir;
    const std::string folder = dir.Folder();
    // Mount tables hold resolved paths, while the temporary folder may be reached through a
    // symbolic link; the invented mount lines need the real one.
    const std::string real = std::filesystem::canonical(dir.Path()).string();
    // The fields are device, mount point, file system type and options. The root line covers every
    // path, so a more specific mount has to win over it for a disc to be found.
    const std::string mounts = "sysfs /sys sysfs rw 0 0\n/dev/sda1 / ext4 rw 0 0\n";
    EXPECT_EQ(FolderAccess(folder, mounts), laWritable);
    const std::string disc = "/dev/sr0 " + real + " iso9660 ro 0 0\n";
    EXPECT_EQ(FolderAccess(folder, mounts + disc), laDisc);
    EXPECT_EQ(FolderAccess(folder + "sub/", mounts + disc), laDisc);
    // The mount point is the folder's path plus an x, a neighbour that merely begins with the same
    // characters. It must not count as the folder's mount.
    const std::string sibling = "/dev/sr0 " + real + "x udf ro 0 0\n";
    EXPECT_EQ(FolderAccess(folder, mounts + sibling), laWritable);
    // Mount tables write a space in a path as \040, which must be decoded before it is compared
    // with the folder. The path need not exist, since the table alone settles that it is a disc.
    const std::string spaced = "/dev/sr0 /media/My\\040Disc udf ro 0 0\n";
    EXPECT_EQ(FolderAccess("/media/My Disc/library/", mounts + spaced), laDisc);
    // Root may write regardless of permission bits, so the read-only case can't be produced when
    // the tests run as root.
    if (geteuid() != 0) {
        std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        EXPECT_EQ(FolderAccess(folder, mounts), laReadOnly);
        // Write permission is given back so that the temporary folder can be emptied and removed
        // afterwards.
        std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
    }
    EXPECT_EQ(LibraryAccess(), laWritable);
    DetectLibraryAccess(folder);
    EXPECT_EQ(LibraryAccess(), laWritable);
    // The detected access is kept for the whole process, so it is put back to the starting value
    // for tests that run later.
    SetLibraryAccess(laWritable);
}

}  // namespace
}  // namespace orinthe
