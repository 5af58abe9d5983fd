// The note editor over a fake note page in a temporary desktop: opening, showing and creating
// notes with their titles, dropping untouched notes, saving (byte-order mark, no shading, the
// note shown again), the Delete link, read-only files and answers that come after the editor.
#include "study/Notes/Core/NoteEditors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/UserPrompts.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"
#include "study/Notes/Core/NoteUtils.h"
#include "studycore/Notes/NotePageFakes.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Fixture with a note page that queues its work: what an editor asks of the page is answered when
// the test calls Flush. Checks before a Flush therefore see what the editor does at once, and
// checks after it see the effect of the answers.
class NoteEditorTest : public ::testing::Test {
  protected:
    NoteEditorTest() : FFile(FDir.Folder() + "bible.html") {}

    // The title callback makes the title from the key, so a new note 5 is called "Title 5". A note
    // that shows another title had it before the editor came.
    std::unique_ptr<TNoteEditor> Open() {
        auto editor = std::make_unique<TNoteEditor>(FPage, FFile);
        editor->SetTitleCallback(
            [](TNoteEditor&, uint32_t key) { return "Title " + std::to_string(key); });
        return editor;
    }
    std::string Saved() const { return platform::ReadWholeFile(FFile); }

    // The order of these members matters. FFile is built from FDir's folder, and FScoped takes a
    // reference to FPrompter, so each has to follow what it uses.
    test::TTempDir FDir;
    std::string FFile;
    test::TFakeNotePage FPage;
    TRecordingPrompter FPrompter;
    TScopedUserPrompter FScoped{FPrompter};
};

TEST_F(NoteEditorTest, OpeningShowsTheFileOrTheTemplateReadOnly) {
    auto editor = Open();
    // The file does not exist yet, so the page shows the template instead. Once it has been
    // written below, a new editor opens the file itself.
    EXPECT_EQ(FPage.Page, GetDataFile(dfData, "notetemplate.html"));
    EXPECT_FALSE(FPage.AllowEditing);
    EXPECT_TRUE(FPage.SaveHandler);
    EXPECT_TRUE(FPage.LinkHandler);
    EXPECT_EQ(editor->CurrentNote(), "");
    // The old editor has to go before the next one opens. Its destructor clears the handlers on
    // the shared page, and in a plain assignment that would happen after the new editor had set
    // its own.
    editor.reset();
    EXPECT_FALSE(FPage.SaveHandler);
    EXPECT_FALSE(FPage.LinkHandler);

    FDir.Write("bible.html", "<html></html>");
    editor = Open();
    EXPECT_EQ(FPage.Page, FFile);
}

TEST_F(NoteEditorTest, ShowingANoteCreatesItWithItsTitleAndShadesIt) {
    FPage.Notes[2] = {"Two", "kept", false};
    auto editor = Open();
    editor->ShowNote(5);
    // The current note changes at once, while NoteCreated and the title depend on the page's
    // answer and are checked after the Flush.
    EXPECT_EQ(editor->CurrentNote(), "5");
    FPage.Flush();
    EXPECT_TRUE(editor->NoteCreated());
    EXPECT_EQ(editor->Title(), "Title 5");
    EXPECT_EQ(FPage.Notes.at(5).Title, "Title 5");
    EXPECT_TRUE(FPage.Notes.at(5).Shaded);

    // Note 2 already exists, so it keeps the title "Two" and is not renamed to "Title 2" by the
    // callback.
    editor->ShowNote(2);
    FPage.Flush();
    EXPECT_FALSE(editor->NoteCreated());
    EXPECT_EQ(FPage.Notes.at(2).Title, "Two");
    // Note 5 was never typed into: it is gone as soon as another is shown.
    EXPECT_FALSE(FPage.Notes.contains(5));
    EXPECT_THAT(FPage.Calls, ElementsAre("show 5", "commit 5 keep", "show 2"));
}

TEST_F(NoteEditorTest, NotesShownInQuickSuccessionEachGetCommitted) {
    auto editor = Open();
    // Three requests are queued before the page answers the first. Notes 1 and 2 were never typed
    // into, so both are dropped on the way and note 3 alone remains.
    editor->ShowNote(1);
    editor->ShowNote(2);
    editor->ShowNote(3);
    FPage.Flush();
    EXPECT_EQ(FPage.Notes.size(), 1u);
    EXPECT_TRUE(FPage.Notes.at(3).Shaded);
}

TEST_F(NoteEditorTest, SavingWritesTheTypedNoteUnshadedAndShowsItAgain) {
    auto editor = Open();
    editor->ShowNote(7);
    FPage.Flush();
    FPage.Type(7, "In the beginning");
    bool saved = false;
    editor->Save([&](bool ok) { saved = ok; });
    FPage.Flush();
    EXPECT_TRUE(saved);
    const std::string text = Saved();
    // The file starts with the three bytes of the UTF-8 byte-order mark. Shading belongs to the
    // display, so it is missing from the file but back on the page after the save.
    EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF<html>"));
    EXPECT_THAT(text, HasSubstr("7 Title 7: In the beginning\n"));
    EXPECT_THAT(text, Not(HasSubstr("[shaded]")));
    EXPECT_FALSE(FPage.Modified);
    EXPECT_TRUE(FPage.Notes.at(7).Shaded);
}

// The page is asked once for the document and the changed notes; the rest of the save is the
// editor's own. Then the pane shows the note again and takes the notes written.
TEST_F(NoteEditorTest, ASaveAsksThePageOnceAndShowsTheNoteAgain) {
    auto editor = Open();
    editor->ShowNote(7);
    FPage.Flush();
    FPage.Type(7, "once");
    // Resets the records, so that the counts below cover the save and not the showing of the note
    // before it.
    FPage.PageCalls = 0;
    FPage.Calls.clear();
    editor->Save();
    FPage.Flush();
    EXPECT_EQ(FPage.Saves, 1);
    EXPECT_THAT(FPage.Calls, ElementsAre("commit 7 keep", "commit 7 keep", "show 7"));
    EXPECT_EQ(FPage.PageCalls, 4);
    EXPECT_THAT(Saved(), HasSubstr("7 Title 7: once"));
}

TEST_F(NoteEditorTest, AnUnchangedFileIsNotWrittenAndAnEmptyCurrentNoteComesBack) {
    auto editor = Open();
    editor->ShowNote(7);
    FPage.Flush();
    bool saved = false;
    editor->Save([&](bool ok) { saved = ok; });
    FPage.Flush();
    // Having nothing to write counts as success: the callback gets true although no file was
    // created. Note 7 is still empty but stays on the page because it is the one being shown.
    EXPECT_TRUE(saved);
    EXPECT_FALSE(platform::FileExists(FFile));
    EXPECT_TRUE(FPage.Notes.contains(7));

    FPage.Notes[3] = {"Three", "text", false};
    // Marks the page as changed by hand, since note 3 was put there without typing. CanClose then
    // has something to save, and the empty note 7 is left out of the file.
    FPage.Modified = true;
    editor->CanClose([&](bool ok) { saved = ok; });
    FPage.Flush();
    EXPECT_THAT(Saved(), Not(HasSubstr("7 Title 7")));
    EXPECT_THAT(Saved(), HasSubstr("3 Three: text"));
}

TEST_F(NoteEditorTest, TheFramesSaveCommandSaves) {
    auto editor = Open();
    editor->ShowNote(1);
    FPage.Flush();
    FPage.Type(1, "x");
    // The handler that the editor registered on the page when it opened; calling it has the same
    // effect as Save without a callback.
    FPage.SaveHandler();
    FPage.Flush();
    EXPECT_THAT(Saved(), HasSubstr("1 Title 1: x"));
}

TEST_F(NoteEditorTest, HasNoteAnswersByCallback) {
    FPage.Notes[1] = {"One", "  text ", false};
    FPage.Notes[2] = {"Two", " \n ", false};
    auto editor = Open();
    std::vector<bool> answers;
    // Note 1 has text, note 2 has just white space, which counts as no note, and note 3 does not
    // exist. The answers arrive with the Flush, in the order of the questions.
    for (uint32_t key : {1u, 2u, 3u})
        editor->HasNote(key, [&](bool has) { answers.push_back(has); });
    EXPECT_TRUE(answers.empty());
    FPage.Flush();
    EXPECT_THAT(answers, ElementsAre(true, false, false));
}

TEST(DeleteLinkKeyTest, OnlyANotesOwnDeleteLinkDeletesAndOnlyThatNote) {
    // The link is given by its address, the id of its element and the key of the note it stands
    // in, which is empty outside the notes.
    struct TCase {
        TNoteLinkRequest Link;
        std::optional<uint32_t> Key;
    };
    // Either the address or the element id is enough, but it must name the very note that holds
    // the link. The match is exact: a trailing space in the address spoils it, and "05" is not
    // accepted as key 5.
    const std::vector<TCase> cases = {
        {{"javascript:deleteNote('5')", "deletelink5", "5"}, 5},
        {{"javascript:deleteNote('5')", "", "5"}, 5},
        {{"", "deletelink5", "5"}, 5},
        // A link in note 5 whose address merely contains "delete", or names another note.
        {{"https://example.com/delete-account", "", "5"}, std::nullopt},
        {{"javascript:deleteNote('7')", "", "5"}, std::nullopt},
        {{"javascript:deleteNote('5') ", "", "5"}, std::nullopt},
        {{"", "deletelink7", "5"}, std::nullopt},
        // Outside every note.
        {{"javascript:deleteNote('5')", "deletelink5", ""}, std::nullopt},
        {{"javascript:deleteNote('05')", "", "05"}, std::nullopt},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DeleteLinkKey(c.Link), c.Key) << c.Link.Url << " " << c.Link.ElementId;
}

TEST_F(NoteEditorTest, DeleteAsksAndRemovesTheNoteOnlyOnYes) {
    FPage.Notes[5] = {"Five", "my text", false};
    FPage.Notes[6] = {"Six", "other", false};
    auto editor = Open();
    const TNoteLinkRequest link{"javascript:deleteNote('5')", "deletelink5", "5"};

    // The answer must be ready before the Flush, which is when the question is asked. The handler
    // returns true in any case, as the link is dealt with even if the user then says no.
    FPrompter.Answers = {TPromptAnswer::paNo};
    EXPECT_TRUE(FPage.LinkHandler(link));
    // The question opens without waiting in the link's handler: the frame answers later.
    EXPECT_TRUE(FPrompter.Prompts.empty());
    FPage.Flush();
    EXPECT_TRUE(FPage.Notes.contains(5));
    EXPECT_FALSE(FPage.Modified);
    ASSERT_EQ(FPrompter.Prompts.size(), 1u);
    EXPECT_EQ(FPrompter.Prompts[0].Text, kDeleteNotePrompt);

    FPrompter.Answers = {TPromptAnswer::paYes};
    EXPECT_TRUE(FPage.LinkHandler(link));
    FPage.Flush();
    EXPECT_FALSE(FPage.Notes.contains(5));
    EXPECT_TRUE(FPage.Notes.contains(6));
    // Removing the note has to mark the page as changed, because Save writes nothing for an
    // unchanged page and the note would still be in the file.
    EXPECT_TRUE(FPage.Modified);
    editor->Save();
    FPage.Flush();
    EXPECT_THAT(Saved(), Not(HasSubstr("my text")));
    EXPECT_THAT(Saved(), HasSubstr("other"));
}

TEST_F(NoteEditorTest, AnOrdinaryLinkIsLeftToTheFrame) {
    FPage.Notes[5] = {"Five", "see <a href='https://x/delete'>", false};
    auto editor = Open();
    // False tells the frame to follow the link itself. The word "delete" in an address is not
    // enough to start a deletion, so no question appears either.
    EXPECT_FALSE(FPage.LinkHandler({"https://x/delete", "", "5"}));
    FPage.Flush();
    EXPECT_TRUE(FPrompter.Prompts.empty());
    EXPECT_TRUE(FPage.Notes.contains(5));
}

TEST_F(NoteEditorTest, AReadOnlyFileIsWrittenOnlyWhenTheUserAgrees) {
    FDir.Write("bible.html", "old");
    platform::SetReadOnlyFlag(FFile, true);
    auto editor = Open();
    editor->ShowNote(1);
    FPage.Flush();
    FPage.Type(1, "new");

    FPrompter.Answers = {TPromptAnswer::paCancel};
    // Starts as true, so the false below can only come from the callback.
    bool saved = true;
    editor->Save([&](bool ok) { saved = ok; });
    FPage.Flush();
    EXPECT_FALSE(saved);
    EXPECT_EQ(Saved(), "old");
    // After a refusal the page must still count as changed; otherwise the second Save would find
    // nothing to write.
    EXPECT_TRUE(FPage.Modified);
    ASSERT_EQ(FPrompter.Prompts.size(), 1u);
    EXPECT_EQ(FPrompter.Prompts[0].Text,
              FFile +
                  " is a read-only file and cannot be saved over. Press OK to mark the file "
                  "as writable and retry.");

    // On OK the editor clears the read-only flag and writes again within the same Save, so the
    // user does not have to repeat the command.
    FPrompter.Answers = {TPromptAnswer::paOK};
    editor->Save([&](bool ok) { saved = ok; });
    FPage.Flush();
    EXPECT_TRUE(saved);
    EXPECT_THAT(Saved(), HasSubstr("1 Title 1: new"));
    EXPECT_FALSE(platform::IsReadOnly(FFile));
}

TEST_F(NoteEditorTest, AFailedWriteIsReportedAndKeepsTheChange) {
    // The folders in this path do not exist, which makes the write fail without any read-only
    // question.
    const std::string missing = FDir.Folder() + "no/such/folder/1-1.html";
    auto editor = std::make_unique<TNoteEditor>(FPage, missing);
    editor->ShowNote(1);
    FPage.Flush();
    FPage.Type(1, "x");
    bool saved = true;
    editor->Save([&](bool ok) { saved = ok; });
    FPage.Flush();
    EXPECT_FALSE(saved);
    EXPECT_TRUE(FPage.Modified);
    ASSERT_EQ(FPrompter.Prompts.size(), 1u);
    EXPECT_EQ(FPrompter.Prompts[0].Kind, TPromptKind::pkError);
    EXPECT_THAT(FPrompter.Prompts[0].Text, HasSubstr(missing));
    // The pane that closes hears it, and asks before it lets the notes go.
    bool canClose = true;
    // CanClose tries to save again and passes the failure on as false, so the pane does not close
    // over text that was never written.
    editor->CanClose([&](bool ok) { canClose = ok; });
    FPage.Flush();
    EXPECT_FALSE(canClose);
    EXPECT_TRUE(FPage.Modified);
}

TEST_F(NoteEditorTest, ASaveAnsweredAfterTheEditorIsGoneStillWritesTheFile) {
    auto editor = Open();
    editor->ShowNote(1);
    FPage.Flush();
    FPage.Type(1, "late");
    editor->Save();
    // The page still owes its answer when the editor is destroyed. What runs on that answer must
    // therefore hold all it needs for writing and not reach back into the editor.
    editor.reset();
    FPage.Flush();
    EXPECT_THAT(Saved(), HasSubstr("late"));
}

}  // namespace
}  // namespace orinthe
