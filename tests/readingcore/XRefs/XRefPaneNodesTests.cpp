/*
 * Tests the tree that shows a verse's cross references: which nodes it has, how they are
 * captioned, what a click gives and how a document is taken out. The fixture writes real reference
 * files to a temporary folder and lists their books. Gather then collects the references for John
 * 3:16 and hands the resulting root to the pane. Books and notes must therefore be added before
 * Gather is called, and a later change of verse needs another Reset of the pane.
 */
#include "reading/XRefs/Core/XRefPaneNodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bookwriter/TSKWriter.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Books/FileTypes.h"
#include "engine/XRefFixtures.h"
#include "foundation/Scripture/BibleUtils.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

const TVerseRef kJohn316 = MakeVerseRef(43, 3, 16);

// Gathering asks nothing of a compiler; the notes of every book are one file.
class TNotesUpkeep : public ICrossReferenceUpkeep {
  public:
    explicit TNotesUpkeep(std::string notes) : FNotes(std::move(notes)) {}
    void UpdateDocument(const TLibraryBook&) override {}
    // Only literature has notes here, so the collection and the document give no references
    // through this path.
    std::string NoteFileName(const TLibraryBook& book) override {
        return book.BookType == TBookType::btLiterature ? FNotes : std::string();
    }
    void UpdateNotes(const std::string&, const TLibraryBook&) override {}

  private:
    std::string FNotes;
};

// A collection with a heading and two references for John 3:16, a document with two references
// and a literature book with one reference in its notes.
class XRefPaneNodesTest : public ::testing::Test {
  protected:
    // The title also makes the file name, so titles must differ within a test. The book file
    // itself is never written; only reference files are, under names derived from this one.
    TLibraryBookPtr AddBook(int32_t pub, int32_t num, TBookType type, const std::string& title,
                            const std::string& category, TBookOrigin origin) {
        auto book = std::make_shared<TLibraryBook>();
        book->PubNum = pub;
        book->BookNum = num;
        book->BookType = type;
        book->Title = title;
        book->Category = category;
        book->Origin = origin;
        book->FileName = FDir.Folder() + "lib/" + title + ".htm";
        FBooks.Add(book);
        return book;
    }
    // Each place gives one reference on John 3:16 with ten times the place as its value and "p"
    // plus the place as its text: place 2 has value 20 and text "p2".
    void WriteXRef(const std::string& fileName, std::vector<int32_t> places) {
        test::TXRefFixture f;
        for (int32_t place : places)
            f.Add(43, 3, 16, 16, place, static_cast<uint32_t>(place) * 10,
                  "p" + std::to_string(place));
        // The file name must lie below the temporary folder, because that prefix is cut off to
        // give Write a relative name.
        FDir.Write(fileName.substr(FDir.Folder().size()), test::XRefFileBytes(f));
    }
    // The collection is entered twice under the same ID 0, 893: as a book in the library list, and
    // with its file in the list of cross-reference books.
    void AddCollection() {
        AddBook(0, 893, TBookType::btCrossReference, "Treasury", "Cross References",
                TBookOrigin::boLibrary);
        TXRefPropertiesDesc properties{0, 893, "Treasury", "1-66"};
        TTSKEntry entry;
        // One group of two references, Romans 5:8 and 1 John 4:9-10. The group's name becomes a
        // heading in the pane, beside its references rather than above them.
        entry.Groups = {{"Love", {{45, 5, 8, 8}, {62, 4, 9, 10}}}};
        auto xref = std::make_shared<TXRefBook>();
        xref->BookID = {0, 893};
        xref->Title = "Treasury";
        // John 3:16 is tied to entry 0, the only entry in the file.
        xref->FileName = WriteTSKCollection(FDir.Folder() + "lib/tsk.mxp", properties,
                                            {{{43, 3, 16}, 0}}, {entry});
        FXRefBooks.Add(xref);
    }
    void AddDocument() {
        FDocument =
            AddBook(-1, 1, TBookType::btUnstructured, "Sermon", "", TBookOrigin::boMyDocument);
        // A document's first reference has place and value 0, like a heading.
        WriteXRef(XRefFileNameFor(FDocument->FileName, FDocument->PubNum), {0, 2});
    }
    void AddNotedBook() {
        AddBook(7, 3, TBookType::btLiterature, "Literature", "Books", TBookOrigin::boLibrary);
        // The references are stored under the name of the notes file and not of the book's own
        // file, so they reach the tree as notes. The upkeep object is replaced here, and Gather
        // passes on whichever one is set by then.
        const std::string notes = FDir.Folder() + "notes.html";
        WriteXRef(XRefFileNameFor(notes, 7), {4});
        FUpkeep = std::make_shared<TNotesUpkeep>(notes);
    }
    // Returns the same FPane each time, so a reference kept from an earlier call shows the new
    // tree after a second one. Nodes from before the call must not be used again.
    TXRefPaneTree& Gather() {
        FTree = std::make_unique<TCrossReferenceTree>(&FBooks, &FXRefBooks, nullptr, FUpkeep,
                                                      NewFileOpener(FManager));
        FTree->IncludeNotes = true;
        FTree->SetVerse(kJohn316);
        FPane.Reset(FTree->GetRootNode());
        return FPane;
    }
    // The shown tree, one line per node: indentation, kind and caption; every node read.
    std::string Dump(TXRefPaneNode& node, int depth = 0) {
        std::string out;
        for (int32_t i = 0; i < FPane.ChildCount(node); ++i) {
            TXRefPaneNode& child = *FPane.Child(node, i);
            const TNodeDisplay d = FPane.Display(child);
            // A line has two spaces per level, the kind as a number (0 group, 1 book, 2 heading, 3
            // reference), the caption, and " +" if the node starts expanded.
            out += std::string(2 * depth, ' ') + std::to_string(static_cast<int>(d.Kind)) + " " +
                   d.Caption + (TXRefPaneTree::StartsExpanded(child) ? " +" : "") + "\n";
            out += Dump(child, depth + 1);
        }
        return out;
    }

    test::TTempDir FDir;
    TFileManager FManager;
    TLibraryBookList FBooks;
    TXRefBookList FXRefBooks;
    std::shared_ptr<ICrossReferenceUpkeep> FUpkeep = std::make_shared<TNotesUpkeep>("");
    TLibraryBookPtr FDocument;
    // The tree works on the lists and the file manager above, and the pane on the tree's root, so
    // they are declared in this order and destroyed in reverse.
    std::unique_ptr<TCrossReferenceTree> FTree;
    TXRefPaneTree FPane;
};

// A node starts expanded when it is its parent's only child. "Books" has a sibling and stays
// closed, while "Literature" below it is alone and opens; even the single reference "p4" carries
// the mark.
TEST_F(XRefPaneNodesTest, NodesShowTheirKindsAndCaptions) {
    AddCollection();
    AddDocument();
    AddNotedBook();
    TXRefPaneTree& pane = Gather();
    // Groups, then books, then headings and references; documents' references are numbered.
    EXPECT_EQ(Dump(pane.Root()),
              "0 My Library\n"
              "  0 Books\n"
              "    1 Literature +\n"
              "      3 p4 +\n"
              "  0 Cross References\n"
              "    1 Treasury +\n"
              "      2 Love\n"
              "      3 Ro 5:8\n"
              "      3 1Jn 4:9-10\n"
              "0 My Documents\n"
              "  1 Sermon +\n"
              "    3 Reference 1\n"
              "    3 Reference 2\n");
}

TEST_F(XRefPaneNodesTest, SingleChildrenOpenDownToTheReferences) {
    AddCollection();
    TXRefPaneTree& pane = Gather();
    // With the collection alone, each level down to the book has one node, so the whole path is
    // open. The heading and the two references are siblings and carry no mark.
    EXPECT_EQ(Dump(pane.Root()),
              "0 My Library +\n"
              "  0 Cross References +\n"
              "    1 Treasury +\n"
              "      2 Love\n"
              "      3 Ro 5:8\n"
              "      3 1Jn 4:9-10\n");
    // A verse without references leaves the tree empty.
    FTree->SetVerse(MakeVerseRef(1, 1, 1));
    pane.Reset(FTree->GetRootNode());
    EXPECT_EQ(pane.ChildCount(pane.Root()), 0);
    EXPECT_FALSE(pane.HasChildren(pane.Root()));
}

TEST_F(XRefPaneNodesTest, ClicksGiveTheBookAndValue) {
    AddCollection();
    AddDocument();
    AddNotedBook();
    TXRefPaneTree& pane = Gather();
    // A path lists the row to take at each level: {0, 1, 0, 1} leads through My Library, Cross
    // References and Treasury to Ro 5:8.
    const auto at = [&](std::vector<int32_t> path) {
        TXRefPaneNode* node = &pane.Root();
        for (int32_t row : path) node = pane.Child(*node, row);
        return node;
    };
    struct Case {
        std::vector<int32_t> Path;
        bool Clicks;
        TBookID Book;
        int32_t Value;
        bool PopsUp;
    };
    // The value depends on the source. A collection reference gives its target verse, under the
    // shared number kCrossReferenceBookNum instead of 893. A document gives the stored value, 20
    // for place 2, and its first reference clicks although its value is 0. A note gives its place
    // negated, so place 4 becomes -4 and its stored 40 is not used.
    const std::vector<Case> cases = {
        {{0}, false, {}, 0, false},           // group
        {{0, 1, 0}, false, {}, 0, false},     // book
        {{0, 1, 0, 0}, false, {}, 0, false},  // heading
        {{0, 1, 0, 1}, true, {0, kCrossReferenceBookNum}, int32_t(MakeVerseRef(45, 5, 8)), true},
        {{1, 0, 0}, true, {-1, 1}, 0, false},  // document
        {{1, 0, 1}, true, {-1, 1}, 20, false},
        {{0, 0, 0, 0}, true, {7, 3}, -4, false},  // a note
    };
    for (const Case& c : cases) {
        TXRefPaneNode* node = at(c.Path);
        ASSERT_NE(node, nullptr);
        const std::optional<TXRefClick> click = pane.Click(*node);
        EXPECT_EQ(click.has_value(), c.Clicks) << pane.Display(*node).Caption;
        EXPECT_EQ(pane.IsCollectionReference(*node), c.PopsUp) << pane.Display(*node).Caption;
        // Also keeps a missing click from being dereferenced; the check above has already reported
        // it.
        if (!click || !c.Clicks) continue;
        EXPECT_EQ(click->Book->GetBookID(), c.Book) << pane.Display(*node).Caption;
        EXPECT_EQ(click->Value, c.Value) << pane.Display(*node).Caption;
    }
}

TEST_F(XRefPaneNodesTest, ARemovedDocumentLeavesTheTree) {
    AddCollection();
    AddDocument();
    TXRefPaneTree& pane = Gather();
    // Not read yet: nothing to take out, but it is left out when it is read.
    EXPECT_EQ(pane.FindDocument(FDocument->FileName), nullptr);
    pane.ForgetDocument(FDocument->FileName);
    // Row 0 is My Library and row 1 My Documents. The group remains even when its only document is
    // left out.
    TXRefPaneNode* documents = pane.Child(pane.Root(), 1);
    EXPECT_EQ(pane.ChildCount(*documents), 0);

    // Read already: found and taken out, the rows behind it move up.
    Gather();
    // Called only to read every node, since FindDocument finds a document only once its node has
    // been read.
    Dump(pane.Root());
    TXRefPaneNode* node = pane.FindDocument(FDocument->FileName);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(pane.Display(*node).Caption, "Sermon");
    EXPECT_EQ(pane.FindDocument(FDocument->FileName + "x"), nullptr);
    // Taken before Remove, as the node is not to be used afterwards.
    TXRefPaneNode* parent = node->Parent;
    pane.Remove(*node);
    EXPECT_EQ(pane.ChildCount(*parent), 0);
    EXPECT_EQ(pane.FindDocument(FDocument->FileName), nullptr);
}

TEST(XRefPaneLoading, TheLoadingNodeIsAHeading) {
    TXRefPaneTree pane;
    pane.ResetLoading();
    EXPECT_TRUE(pane.IsLoading());
    ASSERT_EQ(pane.ChildCount(pane.Root()), 1);
    const TXRefPaneNode& loading = *pane.Child(pane.Root(), 0);
    EXPECT_EQ(pane.Display(loading), (TNodeDisplay{"Loading...", TXRefNodeKind::nkHeading}));
    EXPECT_FALSE(pane.Click(loading));
    EXPECT_FALSE(pane.HasChildren(loading));
    // Resetting to no root ends the loading state and leaves an empty tree, without the loading
    // node.
    pane.Reset(nullptr);
    EXPECT_FALSE(pane.IsLoading());
    EXPECT_EQ(pane.ChildCount(pane.Root()), 0);
}

}  // namespace
}  // namespace orinthe
