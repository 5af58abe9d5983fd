// The two kinds of note manager on books made with the book writer, over a fake note page in a
// temporary desktop: which books they take, the file and key a position stands for, the titles of
// new notes, repeated positions and the reader swap of a Bible window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Scripture/BibleUtils.h"
#include "readingcore/ReadingFixtures.h"
#include "study/Notes/Core/BibleNoteManagers.h"
#include "study/Notes/Core/StdNoteManagers.h"
#include "studycore/Notes/NotePageFakes.h"

namespace orinthe {
namespace {

using ::testing::ElementsAre;

// Both manager classes are registered for each test, so a test gets the manager the registry picks
// for its book. Managers are locals of the tests and so are destroyed before the page and the
// desktop they were given.
class NoteManagerKindsTest : public ::testing::Test {
  protected:
    NoteManagerKindsTest() {
        FRegistry.Register(TBibleNoteManager::Class());
        FRegistry.Register(TStdNoteManager::Class());
    }

    std::unique_ptr<TNoteManager> Create(const std::shared_ptr<IBookReader>& reader) {
        return FRegistry.Create(reader, FPage, F.Desktop);
    }
    // The note the page shows after the position: its key and title.
    std::pair<uint32_t, std::string> Shown(TNoteManager& manager, int32_t position) {
        manager.ShowNotes(position);
        // The page's calls wait in its queue. Without the flush the model would still show the
        // state from before ShowNotes.
        FPage.Flush();
        // Showing a note shades it, and committing it takes the shading off or erases it, so the
        // first shaded note in key order is the one on show. Key 0 stands for none.
        for (const auto& [key, note] : FPage.Notes)
            if (note.Shaded) return {key, note.Title};
        return {0, "(none)"};
    }

    test::TReadingFixture F;
    test::TFakeNotePage FPage;
    TNoteManagerRegistry FRegistry;
};

TEST_F(NoteManagerKindsTest, BiblesAndTheFourTextKindsHaveNotesAndNoOtherBook) {
    // An empty kind means that no class takes the book. Find, CanCreate and Create are asked
    // separately and must agree on each type.
    const std::vector<std::pair<TBookType, std::string>> cases = {
        {TBookType::btBible, "TBibleNoteManager"},
        {TBookType::btCommentary, "TStdNoteManager"},
        {TBookType::btWordIndexed, "TStdNoteManager"},
        {TBookType::btDateIndexed, "TStdNoteManager"},
        {TBookType::btLiterature, "TStdNoteManager"},
        {TBookType::btAtlas, ""},
        {TBookType::btLesson, ""},
        {TBookType::btUnstructured, ""},
        {TBookType::btNotes, ""},
        {TBookType::btVerseList, ""},
        {TBookType::btCrossReference, ""},
    };
    int n = 0;
    for (const auto& [type, kind] : cases) {
        auto reader = F.Open(test::SmallBook(type), "book" + std::to_string(n++));
        const TNoteManagerClass* found = FRegistry.Find(*reader);
        EXPECT_EQ(found ? found->Name : "", kind) << BookTypeToStr(type);
        EXPECT_EQ(FRegistry.CanCreate(*reader), !kind.empty());
        EXPECT_EQ(Create(reader) != nullptr, !kind.empty());
    }
}

TEST_F(NoteManagerKindsTest, BibleNotesAreKeyedByVerseInTheSharedFile) {
    auto manager = Create(F.Open(test::SmallBible(), "kjv"));
    ASSERT_NE(manager, nullptr);
    // The cast to a reference throws std::bad_cast when the registry picked the other class, so a
    // wrong kind fails here.
    auto& bible = dynamic_cast<TBibleNoteManager&>(*manager);
    EXPECT_EQ(bible.NoteEditor(), nullptr);
    // The first call with 0 does nothing: the window calls so after hiding the pane.
    manager->ShowNotes(0);
    EXPECT_EQ(bible.NoteEditor(), nullptr);

    // The key is the packed verse and not the position: position 2 gives the key of Genesis 1:2,
    // so another translation can find the same note.
    EXPECT_EQ(Shown(*manager, 2), std::pair(MakeVerseRef(1, 1, 2), std::string("Ge 1:2")));
    ASSERT_NE(bible.NoteEditor(), nullptr);
    EXPECT_EQ(bible.NoteEditor()->FileName(), F.DesktopFolder + "bible.html");
    // 17 is the length of "notetemplate.html", so just the end of the path is compared and the
    // folder does not matter.
    EXPECT_EQ(FPage.Page.substr(FPage.Page.size() - 17), "notetemplate.html");
    EXPECT_EQ(Shown(*manager, 4).second, "Ex 1:1");
    // Keys of places outside every verse.
    EXPECT_EQ(GetVerseNoteTitle(0), "(no verse)");
    EXPECT_EQ(GetVerseNoteTitle(MakeVerseRef(85, 1, 1)), "(no verse)");
}

TEST_F(NoteManagerKindsTest, TheSamePositionTwiceInARowDoesNothing) {
    auto manager = Create(F.Open(test::SmallBible(), "kjv"));
    Shown(*manager, 2);
    // Taken after Shown has flushed, so a later difference can come only from the repeated call.
    const size_t calls = FPage.Calls.size();
    manager->ShowNotes(2);
    FPage.Flush();
    EXPECT_EQ(FPage.Calls.size(), calls);
    // No text position is negative.
    manager->ShowNotes(-4);
    // A call still waiting in the queue would not be counted, so the queue is run before the sizes
    // are compared.
    FPage.Flush();
    EXPECT_EQ(FPage.Calls.size(), calls);
}

TEST_F(NoteManagerKindsTest, ANewBibleInTheWindowShowsItsOwnVerseAtTheSamePosition) {
    auto first = F.Open(test::SmallBible(7, 42), "kjv");
    // Another translation whose position 1 holds Exodus 1:1.
    TBookDesc other = test::SmallBible(9, 1);
    // The verses are changed in the description before the book is written, so the second book
    // differs in what its positions stand for.
    other.HeadBlocks[0].Blocks[1].Units[0].Verses = {MakeRef24(2, 1, 1)};
    other.HeadBlocks[0].Blocks[4].Units[0].Verses = {MakeRef24(2, 1, 4)};
    auto second = F.Open(other, "web");
    auto manager = Create(first);
    EXPECT_EQ(Shown(*manager, 1).second, "Ge 1:1");
    // The same position 1 follows. The manager must not treat it as a repeat, or the page would go
    // on showing Genesis 1:1.
    manager->SetReader(second);
    EXPECT_EQ(manager->Reader(), second);
    EXPECT_EQ(Shown(*manager, 1).second, "Ex 1:1");
    // Both translations edit the one file.
    EXPECT_EQ(dynamic_cast<TBibleNoteManager&>(*manager).NoteEditor()->FileName(),
              F.DesktopFolder + "bible.html");
}

TEST_F(NoteManagerKindsTest, OtherBooksAreKeyedByPositionInTheirOwnFile) {
    struct TCase {
        TBookDesc Book;
        int32_t Position;
        std::string File;
        std::string Title;
    };
    // The key is the position itself, so two positions of one book, as with the commentary's 1 and
    // 2, share a file but not a note.
    const std::vector<TCase> cases = {
        {test::SmallCommentary(), 1, "3-5.html", "Creation (Ge 1:1)"},
        {test::SmallCommentary(), 2, "3-5.html", "Creation (Ge 1:6)"},
        {test::SmallWordBook(), 2, "4-9.html", "Abel"},
        {test::SmallWordBook(), 1, "4-9.html", "Aaron"},
        {test::SmallBook(TBookType::btLiterature), 1, "6-1.html", "Contents"},
    };
    int n = 0;
    for (const TCase& c : cases) {
        // Each case has a page of its own, so the single note counted below is the one that this
        // case made.
        test::TFakeNotePage page;
        auto manager = FRegistry.Create(F.Open(c.Book, "b" + std::to_string(n++)), page, F.Desktop);
        manager->ShowNotes(c.Position);
        page.Flush();
        auto& std = dynamic_cast<TStdNoteManager&>(*manager);
        ASSERT_NE(std.NoteEditor(), nullptr);
        EXPECT_EQ(std.NoteEditor()->FileName(), F.DesktopFolder + c.File);
        ASSERT_EQ(page.Notes.size(), 1u);
        EXPECT_EQ(page.Notes.begin()->first, static_cast<uint32_t>(c.Position));
        EXPECT_EQ(page.Notes.begin()->second.Title, c.Title) << c.File << " " << c.Position;
    }
}

TEST_F(NoteManagerKindsTest, ManagersSaveThroughTheirEditorBeforeClosing) {
    auto manager = Create(F.Open(test::SmallWordBook(), "words"));
    bool closed = false;
    // No position was shown yet, so there is no editor to save through, and the answer comes at
    // once without a flush.
    manager->CanClose([&](bool ok) { closed = ok; });
    EXPECT_TRUE(closed);
    Shown(*manager, 1);
    // Typing marks the page as modified. The note must already be shown, because Type looks it up
    // with at().
    FPage.Type(1, "About Aaron");
    bool has = false;
    manager->HasNote(1, [&](bool h) { has = h; });
    FPage.Flush();
    EXPECT_TRUE(has);
    // Reset, or the true from the first call would satisfy the check below even if no answer came.
    closed = false;
    manager->CanClose([&](bool ok) { closed = ok; });
    // One flush is enough although the save queues a further step, because Flush runs until the
    // queue is empty.
    FPage.Flush();
    EXPECT_TRUE(closed);
    EXPECT_NE(F.Dir.Read("desktop/4-9.html").find("About Aaron"), std::string::npos);
}

}  // namespace
}  // namespace orinthe
