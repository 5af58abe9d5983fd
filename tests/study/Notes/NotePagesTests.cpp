// The note module in a real page: note files of both layouts shown in a browser view, driven by
// the note editor through its host. Insertion order, untouched notes, shading, edits, the Delete
// link with both answers, anchors pasted into note text and links that only mention "delete".
#include "study/Notes/NotePages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonValue>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Documents/DocCompiler.h"
#include "engine/Search/Queries.h"
#include "engine/Search/SearchResults.h"
#include "engine/SetFixtures.h"
#include "engine/UserPrompts.h"
#include "foundation/Scripture/BibleUtils.h"
#include "platform/Files.h"
#include "reading/Editing/EditorFrames.h"
#include "study/Notes/Core/NoteEditors.h"
#include "study/Notes/Core/NoteUtils.h"
#include "study/Search/Core/SearchResultRules.h"
#include "support/TempDir.h"
#include "ui/BrowserView.h"
#include "ui/ViewScripts.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

constexpr int kWaitMs = test::kPageWaitMs;

enum class TLayout { lNote, lEarlier };

// A note of the earlier layout: anchor, title table and text division straight in the body.
std::string EarlierNote(uint32_t key, const std::string& text) {
    const std::string n = std::to_string(key);
    return "<a id=\"" + n + "\"></a><table width=\"100%\"><tr><td class=\"tools\"><a id=\"" +
           DeleteLinkId(key) + "\" href=\"" + DeleteLinkHref(key) +
           "\">&nbsp;Delete&nbsp;</a></td><td class=\"notetitle\">Note " + n +
           "</td></tr></table><div class=\"notetext\" id=\"notetext" + n +
           "\" contenteditable=\"true\">" + text + "</div>\n";
}

std::string Note(TLayout layout, uint32_t key, const std::string& text) {
    return layout == TLayout::lNote ? CreateNoteElement(key, text, "Note " + std::to_string(key))
                                    : EarlierNote(key, text);
}

std::string NoteFile(const std::string& body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Notes</title></head>"
           "<body>\n" +
           body + "</body></html>";
}

// What ASaveWritesTheSameBytesForTheSameNotes writes, from either host: what is no note (the body
// tag among it) stays as the file has it, so the view's own editing switch never reaches it.
constexpr const char* kPinnedNoteLayoutSave = "\xEF\xBB\xBF" R"pin(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Notes</title></head><body>
<div class="note" id="note2"><a id="2"></a><table width="100%" border="0" cellpadding="0" cellspacing="2"><tr><td nowrap class="tools"><a id="deletelink2" href="javascript:deleteNote('2')" unselectable="on">&nbsp;Delete&nbsp;</a></td><td width="95%" class="notetitle" unselectable="on">Note 2</td></tr></table><div class="notetext" id="notetext2" unselectable="no" contenteditable="true">two</div></div><div class="note" id="note4"><a id="4"></a><table width="100%" border="0" cellpadding="0" cellspacing="2"><tr><td nowrap class="tools"><a id="deletelink4" href="javascript:deleteNote('4')" unselectable="on">&nbsp;Delete&nbsp;</a></td><td width="95%" class="notetitle" unselectable="on">Note 4</td></tr></table><div class="notetext" id="notetext4" unselectable="no" contenteditable="true">four on disk</div></div><div class="note" id="note9"><a id="9"></a><table width="100%" border="0" cellpadding="0" cellspacing="2"><tbody><tr><td nowrap="" class="tools"><a id="deletelink9" href="javascript:deleteNote('9')" unselectable="on">&nbsp;Delete&nbsp;</a></td><td width="95%" class="notetitle" unselectable="on">Note 9</td></tr></tbody></table><div class="notetext" id="notetext9" unselectable="no" contenteditable="true">&nbsp;&#233;ditednine</div></div><div class="note" id="note20"><a id="20"></a><table width="100%" border="0" cellpadding="0" cellspacing="2"><tr><td nowrap class="tools"><a id="deletelink20" href="javascript:deleteNote('20')" unselectable="on">&nbsp;Delete&nbsp;</a></td><td width="95%" class="notetitle" unselectable="on">Note 20</td></tr></table><div class="notetext" id="notetext20" unselectable="no" contenteditable="true">twenty on disk</div></div></body></html>)pin";
constexpr const char* kPinnedEarlierLayoutSave = "\xEF\xBB\xBF" R"pin(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Notes</title></head><body>
<a id="2"></a><table width="100%"><tr><td class="tools"><a id="deletelink2" href="javascript:deleteNote('2')">&nbsp;Delete&nbsp;</a></td><td class="notetitle">Note 2</td></tr></table><div class="notetext" id="notetext2" contenteditable="true">two</div>
<a id="4"></a><table width="100%"><tr><td class="tools"><a id="deletelink4" href="javascript:deleteNote('4')">&nbsp;Delete&nbsp;</a></td><td class="notetitle">Note 4</td></tr></table><div class="notetext" id="notetext4" contenteditable="true">four on disk</div>
<a id="9"></a><table width="100%"><tbody><tr><td class="tools"><a id="deletelink9" href="javascript:deleteNote('9')">&nbsp;Delete&nbsp;</a></td><td class="notetitle">Note 9</td></tr></tbody></table><div class="notetext" id="notetext9" contenteditable="true">&nbsp;&#233;ditednine</div>

<a id="20"></a><table width="100%"><tr><td class="tools"><a id="deletelink20" href="javascript:deleteNote('20')">&nbsp;Delete&nbsp;</a></td><td class="notetitle">Note 20</td></tr></table><div class="notetext" id="notetext20" contenteditable="true">twenty on disk</div>
</body></html>)pin";

// Each case runs on a bare view with its note page host, and inside the notes pane's editor
// frame made a note page.
class NotePageTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (GetParam()) {
            FFrame = std::make_unique<TEditorFrame>();
            FFrame->resize(800, 600);
            FFrame->show();
            PrepareNoteEditorFrame(*FFrame);
            // The box of Delete, answered by the test's prompter once it would have opened.
            FFrame->ConfirmUser = [](const std::string& q, std::function<void(bool)> answer) {
                QTimer::singleShot(0, [q, answer] {
                    answer(UserPrompter().Ask(TPromptKind::pkConfirmation, q,
                                              TPromptButtons::pbYesNo,
                                              TPromptAnswer::paNo) == TPromptAnswer::paYes);
                });
            };
            FView = &FFrame->Editor();
            FHost = FFrame.get();
        } else {
            FOwnView = std::make_unique<TBrowserView>();
            FOwnView->resize(800, 600);
            FOwnView->show();
            FPageHost = std::make_unique<TNotePageHost>(*FOwnView);
            FView = FOwnView.get();
            FHost = FPageHost.get();
        }
    }
    void TearDown() override {
        FEditor.reset();
        FPageHost.reset();
        FOwnView.reset();
        FFrame.reset();
    }
    // Links that are no note's Delete link.
    void OnOtherLink(std::function<void(const std::string&)> followed) {
        if (FFrame) {
            FFrame->OnLinkClick = std::move(followed);
            return;
        }
        FPageHost->SetOtherLinkHandler([followed = std::move(followed)](const TLinkRequest& r) {
            followed(r.Url);
            return TLinkAction::laHandled;
        });
    }

    // Writes a note file of notes 2 and 9 (texts given) and opens it.
    void Open(TLayout layout, const std::string& two = "two", const std::string& nine = "nine") {
        Open(NoteFile(Note(layout, 2, two) + Note(layout, 9, nine)));
    }
    void Open(const std::string& fileText) {
        FEditor.reset();
        FFile = FDir.Folder() + "bible.html";
        platform::WriteFileAtomic(FFile, fileText);
        FEditor = std::make_unique<TNoteEditor>(*FHost, FFile);
        bool ready = false;
        FEditor->WaitUntilReady([&](bool ok) {
            EXPECT_TRUE(ok);
            ready = true;
        });
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return ready; }, kWaitMs)) << "note page not ready";
    }
    // Waits until the page has answered every call made so far.
    void Settle() {
        bool done = false;
        FHost->CallBridge(kNoteHasNoteFunction, {std::string("0")},
                          [&](const TBridgeValue&) { done = true; });
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return done; }, kWaitMs));
    }
    QJsonValue Eval(const QString& script) { return test::EvalInView(*FView, script); }
    // The keys of the notes in the body, in document order, whatever their layout; "+" after
    // a note of the current layout.
    std::vector<std::string> Keys() {
        Settle();
        return test::EvalTexts(
            *FView,
            QStringLiteral("Array.from(document.body.children).filter(function (e) {"
                           "  return e.tagName === 'A' || (e.tagName === 'DIV' && "
                           "e.classList.contains('note'));"
                           "}).map(function (e) {"
                           "  return e.tagName === 'A' ? e.id : e.firstElementChild.id + '+'; })"));
    }
    bool Saved() {
        bool done = false;
        bool saved = false;
        FEditor->Save([&](bool ok) {
            saved = ok;
            done = true;
        });
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return done; }, kWaitMs));
        Settle();
        return saved;
    }
    std::string FileText() { return platform::ReadWholeFile(FFile); }
    void Click(const std::string& id) {
        Eval(QString::fromStdString("document.getElementById('" + id + "').click()"));
    }
    // Real keys into the text of the note shown, after its end.
    void TypeIntoNote(uint32_t key, const QString& text) {
        Eval(QString::fromStdString(
            "var t = Array.from(document.querySelectorAll('.notetext')).filter(function (e) {"
            "  return e.isContentEditable && e.id === 'notetext" +
            std::to_string(key) +
            "'; })[0]; t.focus(); var r = document.createRange(); r.selectNodeContents(t);"
            "r.collapse(false); var s = getSelection(); s.removeAllRanges(); s.addRange(r);"));
        QTest::keyClicks(FView->focusProxy(), text);
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return FHost->GetModified(); }, kWaitMs));
    }
    // The pane's save key (the bare view has none: its host's save command).
    void CtrlS() {
        const std::string before = FileText();
        if (FFrame)
            QTest::keyClick(FView->focusProxy(), Qt::Key_S, Qt::ControlModifier);
        else
            FPageHost->FileSave();
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return !FHost->GetModified() && FileText() != before; },
                                    kWaitMs));
        Settle();
    }

    test::TTempDir FDir;
    std::string FFile;
    std::unique_ptr<TEditorFrame> FFrame;
    std::unique_ptr<TBrowserView> FOwnView;
    std::unique_ptr<TNotePageHost> FPageHost;
    TBrowserView* FView = nullptr;
    INoteEditorHost* FHost = nullptr;
    std::unique_ptr<TNoteEditor> FEditor;
    TRecordingPrompter FPrompter;
    TScopedUserPrompter FPrompterScope{FPrompter};
};

TEST_P(NotePageTest, ANewNoteGoesBeforeTheFirstGreaterKeyInEitherLayout) {
    struct TCase {
        TLayout Layout;
        uint32_t Show;
        std::vector<std::string> Keys;
    };
    const std::vector<TCase> cases = {
        {TLayout::lNote, 5, {"2+", "5+", "9+"}},    {TLayout::lNote, 10, {"2+", "9+", "10+"}},
        {TLayout::lNote, 1, {"1+", "2+", "9+"}},    {TLayout::lEarlier, 5, {"2", "5+", "9"}},
        {TLayout::lEarlier, 10, {"2", "9", "10+"}}, {TLayout::lEarlier, 1, {"1+", "2", "9"}},
    };
    for (const TCase& c : cases) {
        Open(c.Layout);
        FEditor->SetTitleCallback(
            [](TNoteEditor&, uint32_t key) { return "Verse <" + std::to_string(key) + ">"; });
        FEditor->ShowNote(c.Show);
        EXPECT_EQ(Keys(), c.Keys) << c.Show;
        EXPECT_TRUE(FEditor->NoteCreated()) << c.Show;
        const std::string n = std::to_string(c.Show);
        // The title goes in as text; the new note is shaded.
        EXPECT_EQ(Eval(QString::fromStdString("document.querySelector('#note" + n +
                                              " td.notetitle').textContent"))
                      .toString()
                      .toStdString(),
                  "Verse <" + n + ">");
        EXPECT_EQ(Eval(QString::fromStdString("document.querySelector('#note" + n +
                                              " table').style.backgroundColor"))
                      .toString(),
                  "black");
    }
}

TEST_P(NotePageTest, AnUntouchedNoteVanishesAndShadingIsNeverSaved) {
    for (const TLayout layout : {TLayout::lNote, TLayout::lEarlier}) {
        Open(layout);
        FEditor->ShowNote(5);
        FEditor->ShowNote(2);
        EXPECT_FALSE(FEditor->NoteCreated());
        std::vector<std::string> keys = Keys();
        EXPECT_EQ(keys.size(), 2u);
        EXPECT_EQ(Eval("document.getElementById('note5')").isNull(), true);

        // An edit in the page marks the document modified.
        EXPECT_FALSE(FHost->GetModified());
        Eval(
            "var t = document.getElementById('notetext2'); t.focus();"
            "document.execCommand('insertText', false, ' more')");
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return FHost->GetModified(); }, kWaitMs));
        ASSERT_TRUE(Saved());
        const std::string saved = FileText();
        EXPECT_TRUE(saved.starts_with("\xEF\xBB\xBF")) << saved;
        EXPECT_NE(saved.find("more"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("black"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("Content-Security-Policy"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("note5"), std::string::npos) << saved;
        EXPECT_FALSE(FHost->GetModified());
        // The pane shades the note it shows again after the save.
        EXPECT_EQ(Eval("document.getElementById('2').nextElementSibling.style.backgroundColor")
                      .toString(),
                  "black");
        // Saving again writes the same file: the view's own markup never piles up.
        FHost->SetModified(true);
        ASSERT_TRUE(Saved());
        EXPECT_EQ(FileText(), saved);
    }
}

TEST_P(NotePageTest, DeleteAsksAndRemovesTheNoteOnlyOnYes) {
    for (const TLayout layout : {TLayout::lNote, TLayout::lEarlier}) {
        FPrompter.Prompts.clear();
        FPrompter.Answers = {TPromptAnswer::paCancel, TPromptAnswer::paYes};
        Open(layout);
        const std::vector<std::string> before = Keys();
        Click(DeleteLinkId(9));
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return FPrompter.Prompts.size() == 1; }, kWaitMs));
        EXPECT_EQ(FPrompter.Prompts[0].Text, kDeleteNotePrompt);
        EXPECT_EQ(Keys(), before);
        EXPECT_FALSE(FHost->GetModified());

        Click(DeleteLinkId(9));
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return FPrompter.Prompts.size() == 2; }, kWaitMs));
        EXPECT_EQ(Keys().size(), 1u);
        EXPECT_TRUE(FHost->GetModified());
        ASSERT_TRUE(Saved());
        const std::string saved = FileText();
        EXPECT_EQ(saved.find("nine"), std::string::npos) << saved;
        EXPECT_NE(saved.find("two"), std::string::npos) << saved;
    }
}

// The bytes a save writes, pinned for both layouts: notes kept, one typed into, one deleted, one
// left empty, and the file changed on disk meanwhile (a note changed there, one added there).
TEST_P(NotePageTest, ASaveWritesTheSameBytesForTheSameNotes) {
    const std::map<TLayout, std::string> pinned = {
        {TLayout::lNote, kPinnedNoteLayoutSave},
        {TLayout::lEarlier, kPinnedEarlierLayoutSave},
    };
    for (const auto& [layout, bytes] : pinned) {
        FPrompter.Prompts.clear();
        FPrompter.Answers = {TPromptAnswer::paYes};
        Open(NoteFile(Note(layout, 2, "two") + Note(layout, 9, "nine") +
                      Note(layout, 12, "twelve") + Note(layout, 20, "twenty")));
        FEditor->SetTitleCallback(
            [](TNoteEditor&, uint32_t key) { return "Verse " + std::to_string(key); });
        FEditor->ShowNote(9);
        Eval("var t = document.getElementById('notetext9'); t.focus();"
             "document.execCommand('insertText', false, ' \u00e9dited')");
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return FHost->GetModified(); }, kWaitMs));
        Click(DeleteLinkId(12));
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return FPrompter.Prompts.size() == 1; }, kWaitMs));
        FEditor->ShowNote(15);
        Settle();
        // Another pane saved meanwhile: note 20 changed there and note 4 came in.
        platform::WriteFileAtomic(
            FFile, NoteFile(Note(layout, 2, "two") + Note(layout, 4, "four on disk") +
                            Note(layout, 9, "nine") + Note(layout, 12, "twelve") +
                            Note(layout, 20, "twenty on disk")));
        ASSERT_TRUE(Saved());
        EXPECT_EQ(FileText(), bytes) << FileText();
    }
}

TEST_P(NotePageTest, AnchorsPastedIntoNoteTextNeverCount) {
    const std::string pasted = "kept <a name=\"12\"></a>pasted <a id=\"1\"></a>text";
    for (const TLayout layout : {TLayout::lNote, TLayout::lEarlier}) {
        Open(layout, "two", pasted);
        // Key 12 is no note: a new one is made after 9, and the pasted anchor "1" does not
        // move key 5 behind note 9.
        FEditor->ShowNote(12);
        Settle();
        EXPECT_TRUE(FEditor->NoteCreated());
        FEditor->ShowNote(5);
        Settle();
        EXPECT_TRUE(FEditor->NoteCreated());
        const std::vector<std::string> keys = Keys();
        ASSERT_EQ(keys.size(), 3u);
        EXPECT_EQ(keys[1], "5+");
        // Dropping the empty notes 12 and 5 leaves note 9 and its text whole.
        FHost->SetModified(true);
        FEditor->ShowNote(2);
        ASSERT_TRUE(Saved());
        const std::string saved = FileText();
        EXPECT_NE(saved.find("pasted"), std::string::npos) << saved;
        EXPECT_NE(saved.find("name=\"12\""), std::string::npos) << saved;
        EXPECT_EQ(saved.find("note12"), std::string::npos) << saved;
        EXPECT_EQ(Keys().size(), 2u);
    }
}

TEST_P(NotePageTest, ALinkThatOnlyMentionsDeleteIsAnOrdinaryLink) {
    std::vector<std::string> followed;
    OnOtherLink([&](const std::string& url) { followed.push_back(url); });
    // Links in note 2's text: a web page about deleting, and a pasted Delete link of note 9.
    Open(TLayout::lNote,
         "<a id=\"web\" href=\"http://example.com/delete-me\">site</a> "
         "<a id=\"other\" href=\"javascript:deleteNote('9')\">x</a>");
    // The clicks reach the view in order: once the second one has, so has the first.
    Click("other");
    Click("web");
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return !followed.empty(); }, kWaitMs));
    EXPECT_EQ(followed, std::vector<std::string>{"http://example.com/delete-me"});
    EXPECT_TRUE(FPrompter.Prompts.empty());
    EXPECT_EQ(Keys().size(), 2u);
}

TEST_P(NotePageTest, ANoteHoldingOnlyAPictureOrTableIsKept) {
    for (const TLayout layout : {TLayout::lNote, TLayout::lEarlier}) {
        Open(layout, "<img alt=\"\">", "<table><tr><td> </td></tr></table>");
        FEditor->ShowNote(2);
        FEditor->ShowNote(9);
        FEditor->ShowNote(5);
        EXPECT_EQ(Keys().size(), 3u);
        FEditor->ShowNote(2);
        EXPECT_EQ(Keys().size(), 2u);
    }
}

TEST_P(NotePageTest, TheShippedTemplateTakesTheFirstNote) {
    Open(platform::ReadWholeFile(std::string(ORINTHE_SOURCE_DATA_DIR) + kNoteTemplateFile));
    FEditor->ShowNote(3);
    EXPECT_EQ(Keys(), std::vector<std::string>{"3+"});
    EXPECT_FALSE(Eval("document.body.isContentEditable").toBool());
    EXPECT_TRUE(Eval("document.getElementById('notetext3').isContentEditable").toBool());
}

TEST_P(NotePageTest, HasNoteAnswersFromThePage) {
    Open(TLayout::lEarlier, "two", " \n ");
    std::vector<bool> answers;
    for (uint32_t key : {2u, 9u, 5u})
        FEditor->HasNote(key, [&](bool has) { answers.push_back(has); });
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return answers.size() == 3; }, kWaitMs));
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));
}

TEST_P(NotePageTest, ANoteWrittenInThePageIsFoundByTheNotesSearchWithItsVerseAndWords) {
    test::TSetFixture set;
    const TVerseRef key = MakeVerseRef(1, 1, 1);
    Open(NoteFile(""));
    FEditor->SetTitleCallback([](TNoteEditor&, uint32_t) { return std::string("Ge 1:1"); });
    FEditor->ShowNote(key);
    Eval(
        QString::fromStdString("var t = document.getElementById('notetext" + std::to_string(key) +
                               "'); t.focus();"
                               "document.execCommand('insertText', false, 'Light on the waters')"));
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return FHost->GetModified(); }, kWaitMs));
    ASSERT_TRUE(Saved());

    // The file as the page saved it, indexed and searched as the search dialog does.
    const TCompileResult compiled = CompileDocument(FFile, 0, 0, nullptr);
    ASSERT_EQ(compiled.Status, TCompileStatus::csCompiled) << compiled.Error << FileText();
    TQuery query(set.Openers()());
    query.SetText("waters");
    query.AddBook(FFile, kSearchBookNotes, {0, 0}, true);
    query.Search();
    std::unique_ptr<TSearchResults> results = query.TakeResults();
    ASSERT_EQ(results->GetHitCount(), 1) << FileText();
    EXPECT_EQ(results->Hits()[0]->GetPosition(), static_cast<int32_t>(key));

    TSearchResultSources sources;
    sources.Library = set.Manager.get();
    sources.DefaultBible = [](TBookID& bible) {
        bible = {50, 1};
        return true;
    };
    sources.DesktopFolder = [this] { return FDir.Folder(); };
    sources.Openers = set.Openers();
    TSearchResultRules rules(sources);
    EXPECT_EQ(rules.GetColumnText(*results, 0, kBookColumn), "NOTES: Bible");
    const std::string description = rules.GetColumnText(*results, 0, kDescriptionColumn);
    EXPECT_NE(description.find("<b>Ge 1:1</b>"), std::string::npos) << description;
    const std::string context = rules.GetColumnText(*results, 0, kContextColumn);
    EXPECT_NE(context.find("Light on the <sh>waters</sh>"), std::string::npos) << context;
}

// Two notes panes on the one "bible.html" (a KJV and a WEB window), as the program makes them.
class TwoNotePanesTest : public ::testing::Test {
  protected:
    struct TPane {
        std::unique_ptr<TEditorFrame> Frame;
        std::unique_ptr<TNoteEditor> Editor;
    };
    TPane Open() {
        TPane pane;
        pane.Frame = std::make_unique<TEditorFrame>();
        pane.Frame->resize(600, 300);
        pane.Frame->show();
        PrepareNoteEditorFrame(*pane.Frame);
        pane.Editor = std::make_unique<TNoteEditor>(*pane.Frame, FFile);
        bool ready = false;
        pane.Editor->WaitUntilReady([&](bool) { ready = true; });
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return ready; }, kWaitMs));
        return pane;
    }
    static void Type(TPane& pane, uint32_t key, const std::string& text) {
        pane.Editor->ShowNote(key);
        test::EvalInView(pane.Frame->Editor(),
                         QString::fromStdString("var t = document.getElementById('notetext" +
                                                std::to_string(key) +
                                                "'); t.focus(); document.execCommand("
                                                "'selectAll'); document.execCommand("
                                                "'insertText', false, '" + text + "')"));
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return pane.Frame->GetModified(); }, kWaitMs));
    }
    static void Save(TPane& pane) {
        bool done = false;
        pane.Editor->Save([&](bool ok) {
            EXPECT_TRUE(ok);
            done = true;
        });
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return done; }, kWaitMs));
    }
    // The text of a note in a pane's page, once the page answered every call.
    static std::string Text(TPane& pane, uint32_t key) {
        bool settled = false;
        pane.Frame->CallBridge(kNoteHasNoteFunction, {std::string("0")},
                               [&](const TBridgeValue&) { settled = true; });
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return settled; }, kWaitMs));
        return test::EvalInView(pane.Frame->Editor(),
                                QString::fromStdString("(function () { var t = "
                                                       "document.getElementById('notetext" +
                                                       std::to_string(key) +
                                                       "'); return t ? t.textContent : ''; })()"))
            .toString()
            .toStdString();
    }

    test::TTempDir FDir;
    const std::string FFile = FDir.Folder() + "bible.html";
    TRecordingPrompter FPrompter;
    TScopedUserPrompter FPrompterScope{FPrompter};
};

TEST_F(TwoNotePanesTest, SavedInTurnAndAtExitEachKeepsTheOthersNotes) {
    const uint32_t john316 = MakeVerseRef(43, 3, 16), john317 = MakeVerseRef(43, 3, 17);
    // The file as a first note's save leaves it: the shipped template.
    platform::WriteFileAtomic(
        FFile, platform::ReadWholeFile(std::string(ORINTHE_SOURCE_DATA_DIR) + kNoteTemplateFile));
    TPane kjv = Open();
    TPane web = Open();
    Type(kjv, john316, "KJV note");
    Type(web, john317, "WEB note");
    Save(kjv);
    Save(web);
    std::string file = platform::ReadWholeFile(FFile);
    EXPECT_NE(file.find("KJV note"), std::string::npos) << file;
    EXPECT_NE(file.find("WEB note"), std::string::npos) << file;
    // Each pane took the other's note.
    EXPECT_EQ(Text(web, john316), "KJV note");
    EXPECT_EQ(Text(kjv, john317), "WEB note");

    // One note typed in both: the later save wins, in the file and in both panes.
    Type(kjv, john316, "first");
    Save(kjv);
    Type(web, john316, "second");
    Type(web, john317, "WEB again");
    // At exit each pane saves as it closes.
    bool closed = false;
    web.Editor->CanClose([&](bool) { closed = true; });
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return closed; }, kWaitMs));
    closed = false;
    kjv.Editor->CanClose([&](bool) { closed = true; });
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return closed; }, kWaitMs));
    EXPECT_EQ(Text(kjv, john316), "second");
    for (TPane* pane : {&kjv, &web}) {
        pane->Editor.reset();
        pane->Frame.reset();
    }

    // The next start shows both notes in both.
    TPane again = Open();
    again.Editor->ShowNote(john316);
    EXPECT_EQ(Text(again, john316), "second");
    EXPECT_EQ(Text(again, john317), "WEB again");
    file = platform::ReadWholeFile(FFile);
    EXPECT_EQ(file.find("first"), std::string::npos) << file;
}

// Hand-edited files. A note anchored by name is a note like any other: saves of another note
// keep it in the pane and in the file, byte for byte.
TEST_P(NotePageTest, ANoteAnchoredByNameSurvivesSavesOfAnother) {
    std::string named = CreateNoteElement(2818833, "named note", "Jn 3:17");
    named.replace(named.find("<a id=\"2818833\">"), 16, "<a name=\"2818833\">");
    const std::string file =
        "\xEF\xBB\xBF" + NoteFile("<p>Kept by hand &eacute;</p>\n" + named + "\n" +
                                  Note(TLayout::lEarlier, 2818840, "later"));
    Open(file);
    FEditor->ShowNote(2818832);
    TypeIntoNote(2818832, "first");
    CtrlS();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"2818832+", "+", "2818840"}));
    EXPECT_EQ(Eval("document.getElementById('notetext2818833').textContent").toString(),
              "named note");
    TypeIntoNote(2818832, " again");
    CtrlS();
    // The new note went in before the named one; every other byte is the file's.
    const std::string saved = FileText();
    const size_t at = file.find(named);
    ASSERT_TRUE(saved.starts_with(file.substr(0, at))) << saved;
    ASSERT_TRUE(saved.ends_with(file.substr(at))) << saved;
    const std::string added = saved.substr(at, saved.size() - file.size());
    EXPECT_NE(added.find(">first again</div></div>"), std::string::npos) << added;
    EXPECT_TRUE(added.starts_with("<div class=\"note\" id=\"note2818832\">")) << added;
    EXPECT_EQ(added.find("background"), std::string::npos) << added;
}

// A note anchor inside a paragraph is no note: a move to its verse makes a note of its own and
// shades only that; the paragraph, its table and its text stay in the file byte for byte and take
// no keys, and no save writes the shading.
TEST_P(NotePageTest, AnAnchorInAParagraphIsNoNoteAndNothingShadedIsSaved) {
    const std::string loose =
        "<p><a id=\"2818832\"></a></p><table><tr><td>Jn 3:16</td></tr></table>"
        "<div class=\"notetext\" id=\"notetext2818832\" contenteditable=\"true\">p note</div>\n";
    const std::string after = CreateNoteElement(2818833, "after", "Jn 3:17");
    const std::string file = "\xEF\xBB\xBF" + NoteFile(loose + after + "\n");
    Open(file);
    FEditor->ShowNote(2818833);
    TypeIntoNote(2818833, " typed");
    CtrlS();
    FEditor->ShowNote(2818832);
    Settle();
    EXPECT_TRUE(FEditor->NoteCreated());
    EXPECT_EQ(Eval("document.getElementById('note2818833').getAttribute('style')").toString(), "");
    EXPECT_EQ(Eval("document.querySelector('#note2818832 table').style.backgroundColor").toString(),
              "black");
    EXPECT_EQ(Eval("document.getElementById('notetext2818832').isContentEditable").toBool(), false);
    TypeIntoNote(2818832, "new");
    CtrlS();
    const std::string saved = FileText();
    EXPECT_EQ(saved.find("background"), std::string::npos) << saved;
    const size_t at = file.find(after);
    ASSERT_TRUE(saved.starts_with(file.substr(0, at))) << saved;
    ASSERT_TRUE(saved.ends_with("</div></div>\n</body></html>")) << saved;
    TNoteFileParts parts;
    ASSERT_TRUE(SplitNoteFile(saved, parts));
    ASSERT_EQ(parts.Notes.size(), 2u);
    EXPECT_EQ(parts.Notes[0].Text, "new");
    EXPECT_EQ(parts.Notes[1].Text, "after typed");
    EXPECT_EQ(parts.Others[0], file.substr(0, at));
}

INSTANTIATE_TEST_SUITE_P(Hosts, NotePageTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& host) {
                             return host.param ? "EditorFrame" : "PageHost";
                         });

}  // namespace
}  // namespace orinthe
