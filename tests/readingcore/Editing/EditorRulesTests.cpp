// The editor's navigation decisions as a table, the first change's hit-mark removal, and saves
// on real files: the bytes written, a read-only file with Cancel and with OK, a failed write.
#include "reading/Editing/Core/EditorRules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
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

// The save as the editor frame and the note editor run it: the question is answered later,
// after the save returned, as a box opened with open() answers.
TEST(EditorSavePlanTest, BytesQuestionsAndFailures) {
    struct TCase {
        const char* Name;
        bool ReadOnly;
        bool FolderInTheWay;  // nothing can be renamed over a folder that holds a file
        bool AnswerOK;        // when asked
        bool Saved;
        const char* Bytes;    // the file afterwards (null: as it was)
        size_t Told;
    };
    const TCase cases[] = {
        {"plain", false, false, false, true, "\xEF\xBB\xBF<p>caf&#233;&nbsp;x [ready]</p>", 0},
        {"read-only, Cancel", true, false, false, false, nullptr, 0},
        {"read-only, OK", true, false, true, true, "\xEF\xBB\xBF<p>caf&#233;&nbsp;x [ready]</p>", 0},
        {"a failed write", false, true, false, false, nullptr, 1},
    };
    for (const TCase& c : cases) {
        test::TTempDir dir;
        const std::string file = dir.Folder() + "doc.html";
        if (c.FolderInTheWay)
            dir.Write("doc.html/keep", "kept");
        else
            dir.Write("doc.html", "old");
        if (c.ReadOnly) {
            ASSERT_TRUE(platform::SetReadOnlyFlag(file, true));
        }
        std::vector<std::string> questions, told;
        std::function<void(bool)> pending;
        const TSavePrompts prompts{
            [&](const std::string& q, std::function<void(bool)> answer) {
                questions.push_back(q);
                pending = std::move(answer);
            },
            [&](const std::string& m) { told.push_back(m); }};
        std::optional<bool> saved;
        // As the note editor saves: the text written is made once the file may be written.
        WhenEditorFileWritable(file, prompts, [&](bool writable) {
            const std::string html = "<p>caf\xC3\xA9\xC2\xA0x</p>";
            saved = writable && WriteEditorFileTelling(
                                    file, html.substr(0, html.size() - 4) + " [ready]</p>", prompts);
        });
        EXPECT_EQ(questions.size(), c.ReadOnly ? 1u : 0u) << c.Name;
        if (c.ReadOnly) {
            EXPECT_EQ(questions[0], file + " is a read-only file and cannot be saved over. Press OK "
                                           "to mark the file as writable and retry.");
            // Nothing happens before the answer.
            EXPECT_FALSE(saved) << c.Name;
            EXPECT_EQ(platform::ReadWholeFile(file), "old");
            pending(c.AnswerOK);
        }
        ASSERT_TRUE(saved) << c.Name;
        EXPECT_EQ(*saved, c.Saved) << c.Name;
        EXPECT_EQ(told.size(), c.Told) << c.Name;
        const std::string kept = c.FolderInTheWay ? file + "/keep" : file;
        const char* bytes = c.FolderInTheWay ? "kept" : c.Bytes ? c.Bytes : "old";
        EXPECT_EQ(platform::ReadWholeFile(kept), bytes) << c.Name;
        EXPECT_EQ(platform::IsReadOnly(file), c.ReadOnly && !c.AnswerOK) << c.Name;
    }
}

// The engine pastes what it lays out quickly; the longest text form decides the way, the largest
// form of any kind (HTML or a picture too) the bound.
TEST(EditorRulesTest, APasteGoesToTheEngineInAsLinesOrIsRefusedBySize) {
    using W = TPasteWay;
    const struct {
        int64_t largest, text;
        W way;
    } cases[] = {
        {0, 0, W::pwEngine},
        {kEnginePasteChars, kEnginePasteChars, W::pwEngine},
        {kEnginePasteChars + 1, kEnginePasteChars + 1, W::pwPlainText},
        {kPasteLimitChars, kPasteLimitChars, W::pwPlainText},
        {kPasteLimitChars + 1, kPasteLimitChars + 1, W::pwRefused},
        // An HTML form alone, or longer than the text: its size counts, bound and way.
        {kPasteLimitChars * 4, kPasteLimitChars * 4, W::pwRefused},
        {kPasteLimitChars + 1, 100, W::pwRefused},
        // A picture past the bound, with a short text.
        {kPasteLimitChars + 1, 0, W::pwRefused},
        {kPasteLimitChars, 10, W::pwEngine},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyPaste(c.largest, c.text), c.way) << c.largest << " " << c.text;
    EXPECT_EQ(PasteTooLargeText(20 * 1024 * 1024),
              "The clipboard holds about 20 MB of text; the editor takes at most 8 MB in one "
              "paste. Nothing was pasted.");
    EXPECT_EQ(PasteTooLargeText(9 * 1024 * 1024, TPasteSource::psDrop),
              "The drop holds about 9 MB of text; the editor takes at most 8 MB in one "
              "paste. Nothing was pasted.");
    EXPECT_EQ(PasteTooLargeText(11 * 1024 * 1024, TPasteSource::psSelection),
              "The selection holds about 11 MB of text; the editor takes at most 8 MB in one "
              "paste. Nothing was pasted.");
}

// Paste is offered for what the editor can paste, never for an empty clipboard.
TEST(EditorRulesTest, PasteIsOfferedOnlyForAFormTheEditorPastes) {
    const struct {
        std::vector<std::string> formats;
        bool offered;
    } cases[] = {
        {{}, false},
        {{"application/x-qt-image-less"}, false},
        {{"text/plain"}, true},
        {{"text/plain;charset=utf-8"}, true},
        {{"text/html"}, true},
        {{"application/octet-stream", "image/png"}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(PasteOffered(c.formats), c.offered) << c.formats.size();
}

}  // namespace
}  // namespace orinthe
