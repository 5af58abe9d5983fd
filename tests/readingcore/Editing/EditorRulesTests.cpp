// The editor's navigation decisions as a table, the first change's hit-mark removal, and saves
// on real files: the bytes written, a read-only file with Cancel and with OK, a failed write.
#include "reading/Editing/Core/EditorRules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

TEST(EditorRulesTest, NavigationsAreLoadsScrollsOrReportedLinks) {
    const TEditorNavState state{"file:///home/u/My%20Docs/note.html", "/home/u/other.html"};
    struct TCase {
        const char* Url;
        bool Own;
        TEditorNavigation Expected;
    };
    const std::vector<TCase> cases = {
        {"about:blank", true, {TEditorNavKind::enAllow, "", true, false}},
        {"file:///home/u/My Docs/./note.html", true, {TEditorNavKind::enAllow, "", false, true}},
        {"file:///home/u/other.html", true, {TEditorNavKind::enAllow, "", false, true}},
        {"#verse3", false, {TEditorNavKind::enAnchor, "verse3"}},
        {"about:blank#verse3", false, {TEditorNavKind::enAnchor, "verse3"}},
        {"about:blank/#verse3", false, {TEditorNavKind::enAnchor, "verse3"}},
        {"file:///home/u/My%20Docs/note.html#verse3", false, {TEditorNavKind::enAnchor, "verse3"}},
        {"http://example.org/page.html", false, {TEditorNavKind::enLinkClick, ""}},
        // Another page with "#" would replace the edited document.
        {"http://example.org/page.html#x", false, {TEditorNavKind::enLinkClick, ""}},
        {"file:///home/u/third.html#x", false, {TEditorNavKind::enLinkClick, ""}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Url);
        TEditorNavigation nav;
        ASSERT_EQ(IsOwnNavigation(c.Url, state, nav), c.Own);
        if (!c.Own) nav = LinkNavigation(c.Url, state);
        EXPECT_EQ(nav, c.Expected);
    }
}

TEST(EditorRulesTest, OnlyTheFirstChangeTakesTheHitMarksOut) {
    TEditorModified m;
    EXPECT_TRUE(m.SetModified(true));
    EXPECT_FALSE(m.SetModified(true));
    m.ForceModified = true;
    m.Saved();
    EXPECT_FALSE(m.Modified);
    EXPECT_FALSE(m.ForceModified);
    EXPECT_FALSE(m.SetModified(false));
    EXPECT_TRUE(m.SetModified(true));
}

class EditorSaveTest : public ::testing::Test {
  protected:
    std::string File() const { return FDir.Folder() + "doc.html"; }
    test::TTempDir FDir;
    TRecordingPrompter FPrompter;
};

TEST_F(EditorSaveTest, WritesSevenBitHtmlBehindAByteOrderMark) {
    ASSERT_TRUE(SaveEditorFile(File(), "<p>caf\xC3\xA9\xC2\xA0x</p>", FPrompter));
    const std::string bytes = platform::ReadWholeFile(File());
    EXPECT_EQ(bytes, "\xEF\xBB\xBF<p>caf&#233;&nbsp;x</p>");
    for (size_t i = 3; i < bytes.size(); ++i) EXPECT_LT(static_cast<uint8_t>(bytes[i]), 128u);
    EXPECT_TRUE(FPrompter.Prompts.empty());
}

TEST_F(EditorSaveTest, AReadOnlyFileIsAskedAbout) {
    FDir.Write("doc.html", "old");
    ASSERT_TRUE(platform::SetReadOnlyFlag(File(), true));

    FPrompter.Answers = {TPromptAnswer::paCancel};
    EXPECT_FALSE(SaveEditorFile(File(), "<p>new</p>", FPrompter));
    EXPECT_EQ(platform::ReadWholeFile(File()), "old");
    ASSERT_EQ(FPrompter.Prompts.size(), 1u);
    EXPECT_EQ(FPrompter.Prompts[0].Text,
              File() +
                  " is a read-only file and cannot be saved over. Press OK to mark the file "
                  "as writable and retry.");

    FPrompter.Answers = {TPromptAnswer::paOK};
    EXPECT_TRUE(SaveEditorFile(File(), "<p>new</p>", FPrompter));
    EXPECT_EQ(platform::ReadWholeFile(File()), "\xEF\xBB\xBF<p>new</p>");
    EXPECT_FALSE(platform::IsReadOnly(File()));
}

TEST_F(EditorSaveTest, AFailedWriteIsShownAndKeepsTheFile) {
    // Nothing can be renamed over a folder that holds a file.
    const std::string inside = FDir.Write("doc.html/keep", "kept");
    EXPECT_FALSE(SaveEditorFile(File(), "<p>new</p>", FPrompter));
    ASSERT_EQ(FPrompter.Prompts.size(), 1u);
    EXPECT_EQ(FPrompter.Prompts[0].Kind, TPromptKind::pkError);
    EXPECT_EQ(platform::ReadWholeFile(inside), "kept");
}

}  // namespace
}  // namespace orinthe
