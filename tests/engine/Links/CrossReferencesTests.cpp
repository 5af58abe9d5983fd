/*
 * Tests the gathering of cross-references to one verse from books, notes, user documents and
 * collections, and the tree that shows them. The fixture writes small .xrf files into a temporary
 * folder and registers books in lists the tree points to; SetVerse then has documents and notes
 * refreshed by the upkeep, reads the files through the file manager and rebuilds entries and
 * nodes. Gathered shows the flat entries and Dump the node tree as text. Tree works with a fake
 * upkeep that records its calls, CompilerTree with the one that compiles documents.
 */
#include "engine/Links/CrossReferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/Books/ByteViews.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Books/FileTypes.h"
#include "engine/Documents/NoteFiles.h"
#include "engine/XRefFixtures.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Scripture/BibleUtils.h"
#include "platform/MappedFiles.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::TXRefFixture;
namespace fs = std::filesystem;

const TVerseRef kJohn316 = MakeVerseRef(43, 3, 16);

// Records what gathering asks of the compiler; notes live in one folder.
class TFakeUpkeep : public ICrossReferenceUpkeep {
  public:
    explicit TFakeUpkeep(std::string folder) : FFolder(std::move(folder)) {}
    void UpdateDocument(const TLibraryBook& book) override { Calls.push_back("doc " + book.Title); }
    // Bibles pass false as the last argument and so share one note file, bible.html; other books
    // get one named by their numbers, such as 2-1.html.
    std::string NoteFileName(const TLibraryBook& book) override {
        return GetNoteFileName(FFolder, book.PubNum, book.BookNum,
                               book.BookType != TBookType::btBible);
    }
    void UpdateNotes(const std::string& notesFile, const TLibraryBook& book) override {
        Calls.push_back("notes " + book.Title + " " + notesFile.substr(notesFile.rfind('/') + 1));
    }
    std::vector<std::string> Calls;

  private:
    std::string FFolder;
};

// Counts the files it maps.
class TCountingMapper : public platform::IFileMapper {
  public:
    std::shared_ptr<const platform::IMappedFile> MapReadOnly(const std::string& path) override {
        ++Maps[path];
        return platform::SystemFileMapper().MapReadOnly(path);
    }
    std::map<std::string, int> Maps;
};

class CrossReferenceTreeTest : public ::testing::Test {
  protected:
    CrossReferenceTreeTest() : FUpkeep(std::make_shared<TFakeUpkeep>(FDir.Folder() + "desk/")) {}

    // The file name is only a place in lib/; no .mbp file is written. The caller may change the
    // returned book afterwards, as the list holds the same object.
    TLibraryBookPtr AddBook(int32_t pub, int32_t num, TBookType type, const std::string& title,
                            const std::string& category) {
        auto book = std::make_shared<TLibraryBook>();
        book->PubNum = pub;
        book->BookNum = num;
        book->BookType = type;
        book->Title = title;
        book->Category = category;
        book->FileName = FDir.Folder() + "lib/" + title + ".mbp";
        FBooks.Add(book);
        return book;
    }
    // An ".xrf" with one reference to the verse at the place, named by path.
    void WriteXRef(const std::string& xrefName, int32_t place, const std::string& path,
                   TVerseRef verse = kJohn316) {
        TXRefFixture f;
        // First and last verse are the same, so the reference covers a single verse. The place
        // goes in twice, the second time cast to unsigned.
        f.Add(
            static_cast<uint8_t>(VerseRefBook(verse)), static_cast<uint8_t>(VerseRefChapter(verse)),
            static_cast<uint8_t>(VerseRefVerse(verse)), static_cast<uint8_t>(VerseRefVerse(verse)),
            place, static_cast<uint32_t>(place), path);
        // FDir.Write takes a name relative to the temporary folder, so the folder prefix is cut
        // off; xrefName must therefore start with it.
        FDir.Write(xrefName.substr(FDir.Folder().size()), test::XRefFileBytes(f));
    }
    // A user document that the compiler upkeep brings up to date (CompilerTree).
    TLibraryBookPtr AddCompiledSermon() {
        auto doc = AddBook(-1, 1, TBookType::btUnstructured, "Sermon", "");
        doc->Origin = TBookOrigin::boMyDocument;
        // Replaces the lib/ name from AddBook with a page that exists, since the compiler has to
        // read its text.
        doc->FileName = FDir.Write("docs/Sermon.htm",
                                   "<html><body><p>Read John 3:16 today.</p></body></html>");
        return doc;
    }
    TCrossReferenceTree& CompilerTree() {
        // Each call makes a new tree and destroys the former one, so a reference from an earlier
        // call would dangle. The tests call it once and keep the reference.
        FCompilerTree = std::make_unique<TCrossReferenceTree>(
            &FBooks, &FXRefBooks, &FSets, std::make_shared<TDocumentIndexUpkeep>(""),
            NewFileOpener(FManager));
        return *FCompilerTree;
    }
    void WriteOwnXRef(const TLibraryBookPtr& book, int32_t place) {
        WriteXRef(XRefFileNameFor(book->FileName, book->PubNum), place, book->Title);
    }
    // Made on first use and kept for the rest of the test, so settings such as IncludeNotes and
    // the gathered entries last between calls.
    TCrossReferenceTree& Tree() {
        if (!FTree)
            FTree = std::make_unique<TCrossReferenceTree>(&FBooks, &FXRefBooks, &FSets, FUpkeep,
                                                          NewFileOpener(FManager));
        return *FTree;
    }
    // The entries gathered: the title of each book with its book and note counts.
    std::vector<std::string> Gathered() {
        std::vector<std::string> out;
        // Either list may be null when the book has no entries of that sort; it then counts as 0
        // in the text.
        for (const TBookXRef& e : Tree().XRefs())
            out.push_back(e.Book->Title + " " +
                          std::to_string(e.BookXRefs ? e.BookXRefs->GetCount() : 0) + "/" +
                          std::to_string(e.NoteXRefs ? e.NoteXRefs->GetCount() : 0));
        return out;
    }
    // The tree, one line per node: indentation, caption and the node's counts.
    std::string Dump() {
        std::string out;
        DumpNode(*Tree().GetRootNode(), 0, out);
        return out;
    }
    void DumpNode(TViewNode& node, int depth, std::string& out) {
        // static_cast doesn't check the type; this relies on the tree making its nodes as
        // TXRefViewNode.
        auto& x = static_cast<TXRefViewNode&>(node);
        // The root prints no line of its own, and its children start at depth 1 without
        // indentation, so an empty tree gives an empty string.
        if (depth > 0) {
            out += std::string(2 * (depth - 1), ' ') + Tree().ViewManager().GetNodeCaption(node);
            if (node.Book || node.Set)
                out += " " + std::to_string(x.GetBookXRefCount()) + "/" +
                       std::to_string(x.GetNoteXRefCount());
            out += "\n";
        }
        for (int32_t i = 0; i < node.ChildCount(); ++i) DumpNode(*node.GetChild(i), depth + 1, out);
    }

    test::TTempDir FDir;
    // Declaration order matters: the manager uses the mapper, and the trees point into the lists.
    // Members go in reverse order, so the trees are destroyed before what they point to.
    TCountingMapper FMapper;
    TFileManager FManager{FMapper};
    std::shared_ptr<TFakeUpkeep> FUpkeep;
    TLibraryBookList FBooks;
    TXRefBookList FXRefBooks;
    TLibrarySetList FSets;
    std::unique_ptr<TCrossReferenceTree> FTree;
    std::unique_ptr<TCrossReferenceTree> FCompilerTree;
};

// Both Bibles share bible.xrf, yet its one reference must appear once, in a "My Bible Notes" entry
// that stands where the first Bible, KJV, would. The upkeep is still asked for each of the two
// Bibles, and Beta, without a note .xrf, shows 0 notes.
TEST_F(CrossReferenceTreeTest, BibleNotesCountOnceBesideTheBooksOwnFiles) {
    auto kjv = AddBook(1, 1, TBookType::btBible, "KJV", "Bibles");
    auto a = AddBook(2, 1, TBookType::btCommentary, "Alpha", "Commentaries");
    auto niv = AddBook(1, 2, TBookType::btBible, "NIV", "Bibles");
    auto b = AddBook(2, 2, TBookType::btCommentary, "Beta", "Commentaries");
    WriteOwnXRef(a, 5);
    WriteOwnXRef(b, 6);
    WriteOwnXRef(kjv, 7);  // a Bible's own file is not asked
    WriteXRef(FDir.Folder() + "desk/bible.xrf", -1, "Jn 3:16");
    WriteXRef(FDir.Folder() + "desk/2-1.xrf", -2, "NOTES: Alpha");

    Tree().IncludeNotes = true;
    Tree().SetVerse(kJohn316);
    EXPECT_EQ(Gathered(),
              (std::vector<std::string>{"My Bible Notes 0/1", "Alpha 1/1", "Beta 1/0"}));
    EXPECT_EQ(FUpkeep->Calls,
              (std::vector<std::string>{"notes KJV bible.html", "notes Alpha 2-1.html",
                                        "notes NIV bible.html", "notes Beta 2-2.html"}));
    EXPECT_EQ(Dump(),
              "My Library\n"
              "  Bibles\n"
              "    My Bible Notes 0/1\n"
              "  Commentaries\n"
              "    Alpha 1/1\n"
              "    Beta 1/0\n");
    auto* notes =
        static_cast<TXRefViewNode*>(Tree().GetRootNode()->GetChild(0)->GetChild(0)->GetChild(0));
    // The place -1 was written as 0xFFFFFFFF in the unsigned field and reads back as -1 when taken
    // as int32_t.
    EXPECT_EQ(notes->GetNoteXRef(0),
              (TXRefItemW{-1, static_cast<int32_t>(0xFFFFFFFFu), "Jn 3:16"}));
    EXPECT_EQ(notes->GetBookOfNoteXRef(0), Tree().NotesBook());
    EXPECT_EQ(FManager.OpenFileCount(), 0u);

    FUpkeep->Calls.clear();
    Tree().IncludeNotes = false;
    // Setting the same verse again still gathers anew, which is how the changed IncludeNotes takes
    // effect.
    Tree().SetVerse(kJohn316);
    EXPECT_EQ(Gathered(), (std::vector<std::string>{"Alpha 1/0", "Beta 1/0"}));
    EXPECT_TRUE(FUpkeep->Calls.empty());

    // Nothing refers to John 3:17, so the entries and nodes of the previous verse must be gone.
    Tree().SetVerse(MakeVerseRef(43, 3, 17));
    EXPECT_TRUE(Gathered().empty());
    EXPECT_EQ(Dump(), "");
}

TEST_F(CrossReferenceTreeTest, DocumentsAreBroughtUpToDateAndNamedInTheirNode) {
    auto doc = AddBook(-1, 4, TBookType::btUnstructured, "Sermon", "Talks");
    doc->Origin = TBookOrigin::boMyDocument;
    doc->FileName = FDir.Folder() + "docs/Sermon.htm";
    // A document's .xrf name is appended to the full file name, extension included, whereas the
    // note file bible.html goes with bible.xrf.
    WriteXRef(FDir.Folder() + "docs/Sermon.htm.xrf", 3, "Sermon - Love");
    Tree().IncludeNotes = true;  // documents have no notes
    Tree().SetVerse(kJohn316);
    EXPECT_EQ(FUpkeep->Calls, (std::vector<std::string>{"doc Sermon"}));
    EXPECT_EQ(Dump(),
              "My Documents\n"
              "  Talks\n"
              "    Sermon 1/0\n");
    auto* node =
        static_cast<TXRefViewNode*>(Tree().GetRootNode()->GetChild(0)->GetChild(0)->GetChild(0));
    EXPECT_EQ(node->FileName, doc->FileName);
    EXPECT_EQ(node->GetBookXRef(0), (TXRefItemW{3, 3, "Sermon - Love"}));
}

TEST_F(CrossReferenceTreeTest, EachXRefIsMappedOnceForEveryGathering) {
    auto doc = AddBook(-1, 4, TBookType::btUnstructured, "Sermon", "Talks");
    doc->Origin = TBookOrigin::boMyDocument;
    doc->FileName = FDir.Folder() + "docs/Sermon.htm";
    const std::string xref = FDir.Folder() + "docs/Sermon.htm.xrf";
    WriteXRef(xref, 3, "Sermon - Love");
    for (int i = 0; i < 3; ++i) {
        Tree().SetVerse(kJohn316);
        ASSERT_EQ(Gathered(), (std::vector<std::string>{"Sermon 1/0"}));
    }
    // Three gatherings share one mapping, though no file counts as open after them.
    EXPECT_EQ(FMapper.Maps[xref], 1);
    EXPECT_EQ(FManager.OpenFileCount(), 0u);
    // A new compile writes the file anew: the next gathering reads the new one.
    WriteXRef(xref, 5, "Sermon - Grace");
    Tree().SetVerse(kJohn316);
    EXPECT_EQ(FMapper.Maps[xref], 2);
    auto* node =
        static_cast<TXRefViewNode*>(Tree().GetRootNode()->GetChild(0)->GetChild(0)->GetChild(0));
    EXPECT_EQ(node->GetBookXRef(0), (TXRefItemW{5, 5, "Sermon - Grace"}));
}

TEST_F(CrossReferenceTreeTest, CompilerUpkeepMakesTheDocumentsCrossReferences) {
    auto doc = AddCompiledSermon();
    TCrossReferenceTree& tree = CompilerTree();
    tree.SetVerse(kJohn316);
    ASSERT_EQ(tree.XRefs().size(), 1u);
    EXPECT_EQ(tree.XRefs()[0].Book, doc);
    EXPECT_EQ(tree.XRefs()[0].BookXRefs->GetCount(), 1);
    tree.SetVerse(MakeVerseRef(43, 3, 17));
    EXPECT_TRUE(tree.XRefs().empty());
}

TEST_F(CrossReferenceTreeTest, CollectionsAreSearchedOnlyWhenTheirBookIsChosen) {
    auto treasury = AddBook(0, 893, TBookType::btCrossReference, "Treasury", "Cross References");
    // Both collections hold the same entry, but a library book exists for 893 alone, so only tsk
    // may contribute.
    for (auto [id, name] : {std::pair{893, "tsk"}, std::pair{894, "nasb"}}) {
        auto xref = std::make_shared<TXRefBook>();
        xref->BookID = TBookID{0, id};
        xref->Title = std::string(name) + " title";
        xref->FileName = FDir.Folder() + "lib/" + name + ".mxp";
        FXRefBooks.Add(xref);
        test::TTSKEntry entry;
        // One group gives three lines: index 0 is the heading Love, then comes Romans 5:8, and
        // index 2 is 1 John 4:9-10. Hence the count 3 in the tree.
        entry.Groups = {{"Love", {{45, 5, 8, 8}, {62, 4, 9, 10}}}};
        FDir.Write(std::string("lib/") + name + ".idx", test::TSKIndexBytes({{{43, 3, 16}, 0}}));
        FDir.Write(std::string("lib/") + name + ".dat", test::TSKDataBytes({entry}));
    }
    Tree().SetVerse(kJohn316);
    ASSERT_EQ(Tree().CollectionBooks().Count(), 1);
    const TLibraryBookPtr& collection = Tree().CollectionBooks()[0];
    // The collection is a book made up for the tree, with a number of its own; its category is
    // that of the chosen library book.
    EXPECT_EQ(collection->GetBookID(), (TBookID{0, kCrossReferenceBookNum}));
    EXPECT_EQ(collection->Category, treasury->Category);
    EXPECT_EQ(Dump(),
              "My Library\n"
              "  Cross References\n"
              "    tsk title 3/0\n");
    auto* node =
        static_cast<TXRefViewNode*>(Tree().GetRootNode()->GetChild(0)->GetChild(0)->GetChild(0));
    EXPECT_EQ(node->GetBookXRef(0).Text, "Love");
    EXPECT_EQ(node->GetBookXRef(2).Text, "1Jn 4:9-10");
    EXPECT_EQ(node->GetBookOfXRef(1), collection);
}

TEST_F(CrossReferenceTreeTest, DamagedCollectionEntryIsLoggedNotRaised) {
    InitAppLog();
    AddBook(0, 893, TBookType::btCrossReference, "Treasury", "Cross References");
    auto xref = std::make_shared<TXRefBook>();
    xref->BookID = TBookID{0, 893};
    xref->FileName = FDir.Folder() + "lib/tsk.mxp";
    FXRefBooks.Add(xref);
    // The index sends the verse to position 70000, while the data file is written without entries,
    // so reading the entry fails.
    FDir.Write("lib/tsk.idx", test::TSKIndexBytes({{{43, 3, 16}, 70000}}));
    FDir.Write("lib/tsk.dat", test::TSKDataBytes({}));
    const size_t lines = GetAppLog().size();
    EXPECT_NO_THROW(Tree().SetVerse(kJohn316));
    EXPECT_TRUE(Tree().XRefs().empty());
    EXPECT_GT(GetAppLog().size(), lines);
    FreeAppLog();
}

TEST_F(CrossReferenceTreeTest, SetNodeListsItsVolumesInSetOrder) {
    auto two = AddBook(3, 2, TBookType::btCommentary, "Vol 2", "Commentaries");
    auto one = AddBook(3, 1, TBookType::btCommentary, "Vol 1", "Commentaries");
    auto set = std::make_shared<TLibrarySet>();
    set->LongName = "The Set";
    set->Category = "Commentaries";
    // Volume order comes from here, not from the book list, where Vol 2 was added first: index 0
    // of the node belongs to Vol 1 and index 1 to Vol 2.
    set->Books = {TBookID{3, 1}, TBookID{3, 2}};
    FSets.Add(set);
    // Index 0 refers to the one set in FSets and ties both books to it.
    one->SetIndex = two->SetIndex = 0;
    WriteOwnXRef(two, 20);
    WriteOwnXRef(one, 10);
    Tree().SetVerse(kJohn316);
    EXPECT_EQ(Gathered(), (std::vector<std::string>{"Vol 2 1/0", "Vol 1 1/0"}));
    EXPECT_EQ(Dump(),
              "My Library\n"
              "  Commentaries\n"
              "    The Set 2/0\n");
    auto* node =
        static_cast<TXRefViewNode*>(Tree().GetRootNode()->GetChild(0)->GetChild(0)->GetChild(0));
    EXPECT_EQ(node->GetBookOfXRef(0), one);
    EXPECT_EQ(node->GetBookOfXRef(1), two);
    EXPECT_EQ(node->GetBookXRef(1).Start, 20);
}

// One damaged ".xrf" must not take the cross-references of every other book with it.
TEST_F(CrossReferenceTreeTest, DamagedXRefFileIsSkippedAndClosed) {
    AddBook(2, 1, TBookType::btCommentary, "Alpha", "Commentaries");
    WriteOwnXRef(AddBook(2, 2, TBookType::btCommentary, "Beta", "Commentaries"), 5);
    std::string bytes = test::XRefFileBytes(TXRefFixture{});
    // Cuts a well-formed file down to 20 bytes, so it exists but its content is incomplete.
    bytes.resize(20);
    FDir.Write("lib/Alpha.xrf", bytes);
    // The second round shows that the failure leaves nothing behind that would disturb a later
    // gathering.
    for (int round = 0; round < 2; ++round) {
        ASSERT_NO_THROW(Tree().SetVerse(kJohn316));
        EXPECT_EQ(Gathered(), (std::vector<std::string>{"Beta 1/0"}));
        EXPECT_EQ(FManager.OpenFileCount(), 0u);
    }
    // A book's own file is left for its installer.
    EXPECT_TRUE(fs::exists(FDir.Folder() + "lib/Alpha.xrf"));
}

// A user document's damaged ".xrf" goes with its index, so its next compile rebuilds both.
TEST_F(CrossReferenceTreeTest, DamagedXRefOfADocumentIsRebuiltAtItsNextCompile) {
    auto doc = AddCompiledSermon();
    TCrossReferenceTree& tree = CompilerTree();
    tree.SetVerse(kJohn316);
    ASSERT_EQ(tree.XRefs().size(), 1u);
    FDir.Write("docs/Sermon.htm.xrf", std::string(20, '\xFF'));
    // This gathering meets the damaged file, gives no entry and removes the index; the next
    // SetVerse then compiles anew and finds the reference again.
    ASSERT_NO_THROW(tree.SetVerse(kJohn316));
    EXPECT_TRUE(tree.XRefs().empty());
    EXPECT_FALSE(fs::exists(doc->FileName + ".idx"));
    tree.SetVerse(kJohn316);
    ASSERT_EQ(tree.XRefs().size(), 1u);
    EXPECT_EQ(tree.XRefs()[0].BookXRefs->GetCount(), 1);
    EXPECT_EQ(FManager.OpenFileCount(), 0u);
}

TEST_F(CrossReferenceTreeTest, ClearVerseKeepsWhatWasGathered) {
    WriteOwnXRef(AddBook(2, 1, TBookType::btCommentary, "Alpha", "Commentaries"), 5);
    // Bits 24 to 30 are set on top of the verse; Verse() returns the plain reference, and
    // gathering still finds John 3:16.
    Tree().SetVerse(kJohn316 | 0x7F000000u);
    EXPECT_EQ(Tree().Verse(), kJohn316);
    Tree().ClearVerse();
    EXPECT_EQ(Tree().Verse(), 0u);
    EXPECT_EQ(Gathered(), (std::vector<std::string>{"Alpha 1/0"}));
    EXPECT_EQ(Tree().GetRootNode()->ChildCount(), 1);
}

TEST(XRefViewNode, CrossReferenceIndexesRunAcrossTheEntries) {
    auto first = std::make_shared<TLibraryBook>();
    auto second = std::make_shared<TLibraryBook>();
    auto third = std::make_shared<TLibraryBook>();
    auto list = [](std::vector<int32_t> starts) {
        TXRefArray items;
        for (int32_t s : starts) items.push_back({s, s, std::to_string(s)});
        return std::make_shared<TXRefList>(items, "", false);
    };
    // Indexes count on from one entry's list to the next, and null or empty lists take up none.
    // Book lists of 2, 0, 0 and 3 items make 5, so index 2 is the third book's first item (3) and
    // index 4 its last (5).
    TXRefViewNode node;
    node.AddBookXRef({first, list({1, 2}), list({9})});
    node.AddBookXRef({second, nullptr, nullptr});
    node.AddBookXRef({second, list({}), nullptr});
    node.AddBookXRef({third, list({3, 4, 5}), list({8})});
    EXPECT_EQ(node.GetBookXRefCount(), 5);
    EXPECT_EQ(node.GetNoteXRefCount(), 2);
    EXPECT_EQ(node.GetBookXRef(1).Start, 2);
    EXPECT_EQ(node.GetBookXRef(2).Start, 3);
    EXPECT_EQ(node.GetBookXRef(4).Start, 5);
    EXPECT_EQ(node.GetBookOfXRef(2), third);
    EXPECT_EQ(node.GetNoteXRef(1).Start, 8);
    EXPECT_EQ(node.GetBookOfNoteXRef(1), third);
    // 5 is one past the last valid index; a node without entries has no valid index, so even 0
    // throws there.
    EXPECT_THROW(node.GetBookXRef(5), EInternalException);
    EXPECT_THROW(node.GetBookXRef(-1), EInternalException);
    EXPECT_THROW(node.GetBookOfNoteXRef(2), EInternalException);
    EXPECT_THROW(TXRefViewNode().GetBookXRef(0), EInternalException);
}

TEST(NoteFileNames, PerBookOrOneForAllBibles) {
    // A missing slash after the folder is added, and -7 gives the same name as 7. With false as
    // last argument the numbers play no part.
    EXPECT_EQ(GetNoteFileName("/d/desk", 12, -7, true), "/d/desk/12-7.html");
    EXPECT_EQ(GetNoteFileName("/d/desk/", 12, 7, true), "/d/desk/12-7.html");
    EXPECT_EQ(GetNoteFileName("/d/desk/", 1, 1, false), "/d/desk/bible.html");
}

}  // namespace
}  // namespace orinthe
