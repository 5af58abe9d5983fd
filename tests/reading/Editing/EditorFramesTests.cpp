// The HTML editor frame in a real page: loads, the saved bytes over repeated saves, read-only
// targets and failed writes, the links of the document, the hit markup, the modified state,
// commands and keys, the linking of what the user types, pastes or reparses, and the spelling
// check as the user types.
#include "reading/Editing/EditorFrames.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Environment.h"
#include "platform/Files.h"
#include "reading/Editing/SpellCheckDialogs.h"
#include "reading/ReadingTestSupport.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "support/RegisteredInstances.h"
#include "support/TabOrders.h"
#include "support/TempDir.h"
#include "ui/BrowserView.h"
#include "ui/ViewScripts.h"

namespace orinthe::test {

namespace {

class EditorFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Frame = std::make_unique<TEditorFrame>();
        Frame->resize(700, 500);
        Frame->show();
        Frame->OnLinkClick = [this](const std::string& url) { Links.push_back(url); };
        Frame->OnLinked = [this](int32_t n) { Linked.push_back(n); };
        Frame->TellUser = [this](const std::string& m) { Told.push_back(m); };
    }
    void Load(const std::string& html) {
        Frame->LoadHTML(html);
        WaitReady();
    }
    void WaitReady() {
        bool ready = false;
        Frame->WhenReady([&](bool) { ready = true; });
        ASSERT_TRUE(WaitFor([&] { return ready; }));
        Settle();
    }
    // Waits until the page answered every call made so far.
    void Settle() {
        bool done = false;
        Frame->CallBridge("editorInTableRow", {}, [&](const TBridgeValue&) { done = true; });
        ASSERT_TRUE(WaitFor([&] { return done; }));
    }
    QJsonValue Eval(const QString& script) { return EvalInView(Frame->Editor(), script); }
    std::string Body() { return Eval("document.body.innerHTML").toString().toStdString(); }
    std::string PlainText() {
        return Eval("document.body.textContent.replace(/\u00a0/g, ' ')").toString().toStdString();
    }
    bool Save(const std::string& file) {
        bool done = false, saved = false;
        Frame->SaveToFile(file, [&](bool ok) {
            saved = ok;
            done = true;
        });
        EXPECT_TRUE(WaitFor([&] { return done; }));
        return saved;
    }
    // Puts the caret at the end of the first text of the element and reports an edit.
    void Edit(const char* selector, const char* eventScript) {
        Linked.clear();
        Eval(QString("(function () { var e = document.querySelector('%1');"
                     " var t = e.lastChild; var r = document.createRange();"
                     " if (t && t.nodeType === 3) r.setStart(t, t.length); else r.setStart(e, 0);"
                     " r.collapse(true); var s = getSelection(); s.removeAllRanges();"
                     " s.addRange(r); %2; return 1; })()")
                 .arg(selector, eventScript));
    }
    void Typed(const char* selector) {
        Edit(selector,
             "e.dispatchEvent(new InputEvent('input', {inputType: 'insertText', data: ' ',"
             " bubbles: true}))");
        ASSERT_TRUE(WaitFor([&] { return !Linked.empty(); }));
    }

    // After a paste or drop of kPasteLines lines at the end of "#a"'s text (blanks collapsed for
    // HTML), or of too much (lines 0): the lines in under the busy box, or nothing in and the
    // refusal told, naming the source.
    static constexpr int kPasteLines = 20000;
    void ExpectPasted(int lines, bool html, const std::string& source = "The clipboard") {
        if (lines > 0) {
            QString busy;
            ASSERT_TRUE(WaitFor([&] {
                if (QWidget* box = BusyDialog())
                    if (auto* label = box->findChild<QLabel*>("MsgLabel")) busy = label->text();
                return Frame->GetModified();
            }));
            EXPECT_TRUE(busy.startsWith("Pasting ")) << busy.toStdString();
            EXPECT_EQ(Eval("document.querySelectorAll('#a div').length").toInt(),
                      (lines + 63) / 64);
            EXPECT_EQ(Eval("document.querySelectorAll('#a div br').length").toInt(),
                      lines - (lines + 63) / 64);
            // The text's two blanks stay; the HTML's collapse, as the page shows them.
            EXPECT_EQ(Eval("document.querySelector('#a div:last-child').lastChild.data").toString(),
                      QString(html ? "line %1 of the paste" : "line %1 of \u00a0the paste")
                          .arg(lines - 1));
            EXPECT_TRUE(Told.empty());
            ASSERT_TRUE(WaitFor([] { return BusyDialog() == nullptr; }));
            return;
        }
        ASSERT_TRUE(WaitFor([&] { return !Told.empty(); }));
        Settle();
        EXPECT_EQ(Body(), "<p id=\"a\">start</p>");
        EXPECT_FALSE(Frame->GetModified());
        ASSERT_EQ(Told.size(), 1u);
        EXPECT_EQ(Told[0].rfind(source + " holds about ", 0), 0u) << Told[0];
        EXPECT_NE(Told[0].find("at most 8 MB"), std::string::npos) << Told[0];
    }
    // A page with the caret (and the point returned) at the end of "#a"'s text, the editor
    // focused.
    QPoint LoadForPaste() {
        Load("<p id=a>start</p>");
        const QJsonValue at = Eval(
            "(function () { var t = document.getElementById('a').firstChild;"
            " var r = document.createRange(); r.setStart(t, 5); r.collapse(true);"
            " getSelection().removeAllRanges(); getSelection().addRange(r);"
            " var b = r.getBoundingClientRect(); return [b.left + 1, b.top + b.height / 2]; })()");
        // A busy box before took the window's activation.
        Frame->activateWindow();
        Frame->Editor().setFocus();
        EXPECT_TRUE(WaitFor([&] { return Frame->Editor().focusProxy()->hasFocus(); }));
        return {qRound(at[0].toDouble()), qRound(at[1].toDouble())};
    }
    // kPasteLines lines of text, or of HTML paragraphs, and a text and HTML past the bound.
    static std::string PasteText(bool html, bool tooLong) {
        std::string lines;
        for (int i = 0; i < kPasteLines; ++i)
            lines += html ? "<p>line " + std::to_string(i) + " of the paste</p>"
                          : "line " + std::to_string(i) + " of  the paste\n";
        if (!tooLong) return lines;
        if (!html) return std::string(static_cast<size_t>(kPasteLimitChars) + 1, 'x');
        std::string more;
        while (static_cast<int64_t>(more.size()) <= kPasteLimitChars) more += lines;
        return more;
    }

    test::TTempDir Dir;
    std::unique_ptr<TEditorFrame> Frame;
    std::vector<std::string> Links;
    std::vector<int32_t> Linked;
    std::vector<std::string> Told;
};

constexpr const char* kVerseHref = "http://library.orinthe.invalid/verse.asp?ref=";

}  // namespace

TEST_F(EditorFrameTest, TheStartDocumentIsReportedAndTheLastLoadWins) {
    bool ready = false;
    Frame->OnReady = [&] { ready = true; };
    ASSERT_TRUE(WaitFor([&] { return ready; }));
    Frame->LoadHTML("<p id=a>first</p>");
    Frame->LoadHTML("<p id=b>second</p>");
    WaitReady();
    EXPECT_EQ(Body(), "<p id=\"b\">second</p>");
    EXPECT_EQ(Eval("document.body.isContentEditable").toBool(), true);
    EXPECT_FALSE(Frame->GetModified());
}

TEST_F(EditorFrameTest, WithoutEditingADocumentStaysReadOnly) {
    Frame->SetAllowEditing(false);
    Load("<body contenteditable=true><p>text</p></body>");
    EXPECT_FALSE(Eval("document.body.isContentEditable").toBool());
    Frame->SetAllowEditing(true);
    Settle();
    EXPECT_TRUE(Eval("document.body.isContentEditable").toBool());
}

TEST_F(EditorFrameTest, SavedBytesAreSevenBitAndStayTheSameOverRepeatedSaves) {
    Load("<!DOCTYPE html><html><head><title>T</title></head><body><p>caf\xC3\xA9\xC2\xA0x</p>"
         "</body></html>");
    Frame->SetModified(true);
    const std::string file = Dir.Folder() + "doc.html";
    ASSERT_TRUE(Save(file));
    EXPECT_FALSE(Frame->GetModified());
    const std::string first = platform::ReadWholeFile(file);
    ASSERT_EQ(first.substr(0, 3), "\xEF\xBB\xBF");
    for (size_t i = 3; i < first.size(); ++i) ASSERT_LT(static_cast<uint8_t>(first[i]), 128u);
    EXPECT_NE(first.find("caf&#233;&nbsp;x"), std::string::npos) << first;
    EXPECT_EQ(first.find("contenteditable"), std::string::npos);
    EXPECT_EQ(first.find("Content-Security-Policy"), std::string::npos);
    // Opened and saved again and again, the file stays as it is.
    for (int i = 0; i < 3; ++i) {
        Frame->NavigateTo(file);
        WaitReady();
        ASSERT_TRUE(Save(file));
        EXPECT_EQ(platform::ReadWholeFile(file), first) << "save " << i;
    }
}

TEST_F(EditorFrameTest, AReadOnlyFileIsAskedAboutWithoutWaiting) {
    const std::string file = Dir.Write("doc.html", "old");
    ASSERT_TRUE(platform::SetReadOnlyFlag(file, true));
    Load("<p>new</p>");
    Frame->SetModified(true);
    std::vector<std::string> questions;
    bool answer = false;
    Frame->AskUser = [&](const std::string& q, std::function<void(bool)> done) {
        questions.push_back(q);
        done(answer);
    };
    EXPECT_FALSE(Save(file));
    EXPECT_EQ(platform::ReadWholeFile(file), "old");
    EXPECT_TRUE(Frame->GetModified());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], file +
                                " is a read-only file and cannot be saved over. Press OK to mark "
                                "the file as writable and retry.");
    answer = true;
    EXPECT_TRUE(Save(file));
    EXPECT_NE(platform::ReadWholeFile(file).find("<p>new</p>"), std::string::npos);
    EXPECT_FALSE(platform::IsReadOnly(file));
    EXPECT_FALSE(Frame->GetModified());
}

TEST_F(EditorFrameTest, AFailedWriteIsToldAndKeepsWhatWasThere) {
    // Nothing can be renamed over a folder that holds a file.
    const std::string inside = Dir.Write("doc.html/keep", "kept");
    Load("<p>new</p>");
    Frame->SetModified(true);
    EXPECT_FALSE(Save(Dir.Folder() + "doc.html"));
    EXPECT_EQ(Told.size(), 1u);
    EXPECT_EQ(platform::ReadWholeFile(inside), "kept");
    EXPECT_TRUE(Frame->GetModified());
}

TEST_F(EditorFrameTest, LinksOfTheDocumentNeverReplaceIt) {
    // Loaded as data, and past the view's data limit through the page scheme with a base element
    // of the view's: in-page links still scroll.
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "through the page scheme" : "as data");
        Links.clear();
        const std::string filler =
            large ? "<div hidden>" + std::string(TBrowserView::kDataLimit, 'x') + "</div>" : "";
        Load("<p><a id=l1 href='#far'>in page</a> <a id=l2 href='http://example.org/p.html#x'>"
             "other</a> <a id=l3 href='http://example.org/'>web</a> <a id=l4 href='javascript:"
             "document.body.setAttribute(\"ran\",1)'>script</a></p>" +
             filler + "<div style='height:3000px'></div><p id=far>far</p>");
        for (const char* id : {"l1", "l2", "l3", "l4"})
            Eval(QString("document.getElementById('%1').click(), 1").arg(id));
        ASSERT_TRUE(WaitFor([&] { return Links.size() >= 2; }));
        Settle();
        EXPECT_EQ(Links, (std::vector<std::string>{"http://example.org/p.html#x",
                                                   "http://example.org/"}));
        EXPECT_GT(Eval("window.scrollY").toDouble(), 1000);
        EXPECT_FALSE(Eval("document.body.hasAttribute('ran')").toBool());
        EXPECT_NE(Body().find("far"), std::string::npos);
    }
}

TEST_F(EditorFrameTest, TheFirstChangeTakesTheHitsOutKeepingTheirText) {
    Load("<p>a <span id=fssh>&lt;G3439&gt;</span> b <b name=fssa>hit</b></p>");
    Frame->SetModified(true);
    Settle();
    EXPECT_EQ(Body(), "<p>a &lt;G3439&gt; b hit</p>");
}

TEST_F(EditorFrameTest, ModifiedFollowsTheUsersEditsButNotUndo) {
    Load("<p>text</p>");
    int changes = 0;
    Frame->OnChange = [&] { ++changes; };
    Edit("p", "e.dispatchEvent(new InputEvent('input', {inputType: 'historyUndo', bubbles: true}))");
    Settle();
    EXPECT_FALSE(Frame->GetModified());
    Frame->ExecuteCommand("undobtn");
    Settle();
    EXPECT_FALSE(Frame->GetModified());
    Frame->ExecuteCommand("BoldBtn");
    Settle();
    EXPECT_TRUE(Frame->GetModified());
    EXPECT_GT(changes, 0);
    Frame->SetModified(false);
    Edit("p", "e.dispatchEvent(new InputEvent('input', {inputType: 'insertText', data: 'x',"
              " bubbles: true}))");
    ASSERT_TRUE(WaitFor([&] { return Frame->GetModified(); }));
}

TEST_F(EditorFrameTest, KeysSaveAndSwallowAndDeleteRows) {
    Load("<table><tr id=r1><td>one</td></tr><tr><td>two</td></tr></table>");
    int saves = 0;
    Frame->OnFileSave = [&] { ++saves; };
    QWidget* input = Frame->Editor().focusProxy();
    ASSERT_NE(input, nullptr);
    Frame->FocusEditor();
    QTest::keyClick(input, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return saves == 1; }));
    Edit("#r1 td", "0");
    QTest::keyClick(input, Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return Body().find("one") == std::string::npos; }));
    EXPECT_TRUE(Frame->GetModified());
    EXPECT_NE(Body().find("two"), std::string::npos);
}

TEST_F(EditorFrameTest, AReferenceTypedWithABlankBecomesAVerseLink) {
    struct TCase {
        const char* Text;
        const char* Linked;  // empty: nothing links
    };
    const std::vector<TCase> cases = {
        {"see John 3:16 ", "John 3:16"},
        {"read 1 John 1:9 ", "1 John 1:9"},
        {"see the light ", ""},
        {"love &lt;G25&gt; ", "&lt;G25&gt;"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        Load(std::string("<p>") + c.Text + "</p>");
        Typed("p");
        Settle();
        const std::string body = Body();
        if (*c.Linked == 0) {
            EXPECT_EQ(body.find("<a"), std::string::npos) << body;
            continue;
        }
        EXPECT_NE(body.find(std::string(">") + c.Linked + "</a>"), std::string::npos) << body;
        EXPECT_TRUE(Frame->GetModified());
    }
    // The caret stays after the link: what is typed next is no part of it.
    Load("<p>see John 3:16 </p>");
    Typed("p");
    Settle();
    EXPECT_EQ(Eval("getSelection().anchorNode.parentNode.tagName").toString(), "P");
    EXPECT_NE(Body().find(std::string(kVerseHref) + "Jn+3%3a16"), std::string::npos);
}

TEST_F(EditorFrameTest, EnterLinksTheLineBeforeItButNotThePreviousParagraph) {
    Load("<p id=a>see John 3:16</p><p id=b>x</p>");
    Edit("#a", "e.dispatchEvent(new InputEvent('beforeinput', {inputType: 'insertParagraph',"
               " bubbles: true, cancelable: true})); e.dispatchEvent(new InputEvent('input',"
               " {inputType: 'insertParagraph', bubbles: true}))");
    ASSERT_TRUE(WaitFor([&] { return !Linked.empty(); }));
    EXPECT_EQ(Linked.back(), 1);
    // At the start of a paragraph the look-back has nothing.
    Load("<p id=a>see John 3:16</p><p id=b></p>");
    Edit("#b", "e.dispatchEvent(new InputEvent('beforeinput', {inputType: 'insertParagraph',"
               " bubbles: true, cancelable: true})); e.dispatchEvent(new InputEvent('input',"
               " {inputType: 'insertParagraph', bubbles: true}))");
    ASSERT_TRUE(WaitFor([&] { return !Linked.empty(); }));
    EXPECT_EQ(Linked.back(), 0);
    EXPECT_EQ(Body().find("<a"), std::string::npos);
}

// Real keys into the page: the engine makes the new paragraph, the link goes in behind the
// caret, and what is typed next stays in the new paragraph. A Strong's tag is linked by the
// blank after it, which stays where it was typed.
TEST_F(EditorFrameTest, EnterLinksTheLineAndTheCaretStaysInTheNewParagraph) {
    struct TCase {
        const char* Html;    // the document; the caret goes into #p
        bool AtStart;        // the caret at the start of #p, else at its end
        const char* Before;  // typed before Enter, at a typist's pace where a "|" stands
        const char* After;   // typed after the link went in
        int Links;           // links made by Enter
        // Every link of the document: its text, a tab and the end of its href.
        std::vector<std::string> Anchors;
        std::vector<std::string> Paragraphs;
    };
    const std::vector<TCase> cases = {
        {"<p id=p><br></p>", false, "Gen 1:1", "abc", 1, {"Gen 1:1\t1%3a1"}, {"Gen 1:1", "abc"}},
        {"<p id=p><br></p>",
         false,
         "Ro 8:28",
         "mispeled ",
         1,
         {"Ro 8:28\t8%3a28"},
         {"Ro 8:28", "mispeled "}},
        {"<p id=p><br></p>", false, "1 John 1:9", "", 1, {"1 John 1:9\t1%3a9"}, {"1 John 1:9", ""}},
        {"<p id=p>John 3:16 x</p>", true, "", "ab", 0, {}, {"", "abJohn 3:16 x"}},
        {"<p id=p><br></p>",
         false,
         "love <G25> |and more ",
         "",
         0,
         {"<G25>\tstrongs=G25"},
         {"love <G25> and more ", ""}},
        {"<p id=p><br></p>", false, "x <H7225> |y z", "w", 0, {"<H7225>\tstrongs=H7225"},
         {"x <H7225> y z", "w"}},
        {"<p id=p><br></p>", false, "one <G26> |two", "", 0, {"<G26>\tstrongs=G26"},
         {"one <G26> two", ""}},
        {"<p id=p><br></p>", false, "see John 3:16 |and <G25> ", "", 0,
         {"John 3:16\t3%3a16", "<G25>\tstrongs=G25"}, {"see John 3:16 and <G25> ", ""}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Before) + "/" + c.After);
        Load(c.Html);
        Frame->FocusEditor();
        Edit("#p", c.AtStart ? "r.setStart(e.firstChild, 0); r.collapse(true); s.removeAllRanges();"
                               " s.addRange(r)"
                             : "0");
        QWidget* input = Frame->Editor().focusProxy();
        ASSERT_NE(input, nullptr);
        // Keys reach the page apart from the bridge's calls: wait for the text itself, then for
        // the scans its characters started, so that the next report is the Enter's.
        std::string typed;
        for (const QString& part : QString(c.Before).split('|')) {
            QTest::keyClicks(input, part);
            typed += part.toStdString();
            ASSERT_TRUE(WaitFor([&] { return PlainText().find(typed) != std::string::npos; }))
                << Body();
            Settle();
            Settle();
        }
        Linked.clear();
        QTest::keyClick(input, Qt::Key_Return);
        ASSERT_TRUE(WaitFor([&] { return !Linked.empty(); }));
        EXPECT_EQ(Linked.back(), c.Links) << Body();
        QTest::keyClicks(input, c.After);
        std::string expected;
        for (size_t i = 0; i < c.Paragraphs.size(); ++i)
            expected += (i == 0 ? "" : "|") + c.Paragraphs[i];
        const auto paragraphs = [&] {
            return Eval("Array.from(document.querySelectorAll('body > p'), function (p) {"
                        " return p.textContent.replace(/\u00a0/g, ' '); }).join('|')")
                .toString()
                .toStdString();
        };
        WaitFor([&] { return paragraphs() == expected; });
        Settle();
        EXPECT_EQ(paragraphs(), expected) << Body();
        const QJsonArray links =
            Eval("Array.from(document.querySelectorAll('a'), function (a) {"
                 " return [a.textContent, a.getAttribute('href'),"
                 " a.parentNode === document.querySelector('body > p')]; })")
                .toArray();
        ASSERT_EQ(links.size(), static_cast<int>(c.Anchors.size())) << Body();
        for (int i = 0; i < links.size(); ++i) {
            const QJsonArray link = links.at(i).toArray();
            const std::string& want = c.Anchors[static_cast<size_t>(i)];
            const std::string hrefEnd = want.substr(want.find('\t') + 1);
            const std::string href = link.at(1).toString().toStdString();
            EXPECT_EQ(link.at(0).toString().toStdString(), want.substr(0, want.find('\t')));
            EXPECT_TRUE(href.size() >= hrefEnd.size() &&
                        href.compare(href.size() - hrefEnd.size(), hrefEnd.size(), hrefEnd) == 0)
                << href;
            // In the first paragraph, not nested in another link.
            EXPECT_TRUE(link.at(2).toBool()) << Body();
        }
        // The caret is in the last paragraph, after what was typed there.
        EXPECT_EQ(Eval("(function () { var n = getSelection().anchorNode;"
                       " while (n && n.nodeName !== 'P') n = n.parentNode;"
                       " return n === document.querySelector('body > p:last-child'); })()")
                      .toBool(),
                  true)
            << Body();
    }
}

// A narrower or wider window shows the line of the word that was at the top.
TEST_F(EditorFrameTest, AResizeKeepsTheTopWordAtTheTop) {
    std::string html;
    for (int i = 1; i <= 60; ++i) {
        html += "<p id=p" + std::to_string(i) + ">Paragraph " + std::to_string(i) + " ";
        for (int w = 0; w < 40; ++w) html += "word" + std::to_string(w) + " ";
        html += "</p>";
    }
    Load(html);
    // The third line of paragraph 33 at the top.
    Eval(
        "(function () { var p = document.getElementById('p33'); p.scrollIntoView(true);"
        " var line = parseFloat(getComputedStyle(p).lineHeight) || 18;"
        " window.scrollBy(0, Math.round(line * 2.2)); return 1; })()");
    ASSERT_TRUE(WaitFor([&] {
        const QString top = Eval("window.__orinthe.call('editorTopWord', [])").toString();
        return top.startsWith("word");
    }));
    const QString noted = Eval("window.__orinthe.call('editorTopWord', [])").toString();
    const QString topParagraph =
        "(function () { var r = document.caretRangeFromPoint(5, 5), n = r && r.startContainer;"
        " while (n && n.nodeName !== 'P') n = n.parentNode; return n ? n.id : ''; })()";
    ASSERT_EQ(Eval(topParagraph).toString(), "p33");
    for (const QSize size : {QSize(1400, 700), QSize(700, 500), QSize(420, 500)}) {
        SCOPED_TRACE(size.width());
        Frame->resize(size);
        ASSERT_TRUE(
            WaitFor([&] { return Eval("window.innerWidth").toInt() == Frame->Editor().width(); }));
        Settle();
        EXPECT_TRUE(WaitFor([&] { return Eval(topParagraph).toString() == "p33"; }));
        // The noted word itself is on the top line.
        const double top =
            Eval(
                "(function () { var r = document.createRange(), t = document.getElementById('p33')"
                ".firstChild, at = t.data.indexOf('" +
                noted.section(' ', 0, 0) +
                " ');"
                " r.setStart(t, at); r.setEnd(t, at + 1); return r.getBoundingClientRect().top;"
                " })()")
                .toDouble();
        EXPECT_GT(top, -3.0);
        EXPECT_LT(top, 25.0);
        EXPECT_EQ(Eval("window.__orinthe.call('editorTopWord', [])").toString(), noted);
    }
}

// The check is over when its dialog closes, by Close or by Escape; a second request only
// raises it.
TEST_F(EditorFrameTest, TheSpellingCheckIsOverWhenItsDialogCloses) {
    if (!platform::FileExists("/usr/share/hunspell/en_US.dic"))
        GTEST_SKIP() << "hunspell-en-us is not installed";
    Load("<p>the xylophonne</p>");
    int before = 0, after = 0;
    Frame->OnBeforeSpellCheck = [&] { ++before; };
    Frame->OnAfterSpellCheck = [&] { ++after; };
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        Frame->SpellCheck();
        auto* dialog = Frame->findChild<QDialog*>("SpellCheckDialog");
        ASSERT_NE(dialog, nullptr);
        Frame->SpellCheck();
        EXPECT_EQ(Frame->findChildren<QDialog*>("SpellCheckDialog").size(), 1);
        EXPECT_EQ(after, escape ? 1 : 0);
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->findChild<QPushButton*>("SpellClose")->click();
        EXPECT_EQ(after, escape ? 2 : 1);
        ASSERT_TRUE(WaitFor([&] { return !Frame->findChild<QDialog*>("SpellCheckDialog"); }));
    }
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 2);
}

TEST_F(EditorFrameTest, TabGoesRoundTheSpellingDialogInTheOrderOfItsLayout) {
    if (!platform::FileExists("/usr/share/hunspell/en_US.dic"))
        GTEST_SKIP() << "hunspell-en-us is not installed";
    Load("<p>the xylophonne</p>");
    Frame->SpellCheck();
    auto* dialog = Frame->findChild<QDialog*>("SpellCheckDialog");
    ASSERT_NE(dialog, nullptr);
    // Its controls are enabled once the first misspelt word is shown; a busy machine shows it late.
    auto* changeTo = dialog->findChild<QLineEdit*>("SpellChangeTo");
    ASSERT_NE(changeTo, nullptr);
    ASSERT_TRUE(WaitFor([&] { return changeTo->isEnabled(); }));
    EXPECT_EQ(test::TabOrderMismatch(dialog), "");
    dialog->findChild<QPushButton*>("SpellClose")->click();
}

TEST_F(EditorFrameTest, APasteLinksItsReferencesAndTags) {
    Load("<p id=p>x</p>");
    Edit("#p",
         "e.dispatchEvent(new Event('paste', {bubbles: true}));"
         " e.firstChild.data = 'x John 3:16 and Acts 2:38 <G25>';"
         " r = document.createRange(); r.setStart(e.firstChild, e.firstChild.length);"
         " s.removeAllRanges(); s.addRange(r);"
         " e.dispatchEvent(new InputEvent('input', {inputType: 'insertFromPaste', bubbles: true}))");
    ASSERT_TRUE(WaitFor([&] { return !Linked.empty(); }));
    Settle();
    EXPECT_EQ(Linked.back(), 3) << Body();
    EXPECT_EQ(Eval("document.querySelectorAll('a').length").toInt(), 3);
    EXPECT_EQ(Eval("document.querySelectorAll('a.fsstrongs').length").toInt(), 1);
}

// A clipboard too long for the engine's own paste (which lays it out for minutes) goes in as
// plain lines, from the menu and from the key alike; past the limit it is refused and told, and
// outside editable text nothing goes in.
TEST_F(EditorFrameTest, ALongPasteLandsAsPlainLinesAndOneTooLongIsRefused) {
    std::string lines;
    const int kLines = 20000;
    for (int i = 0; i < kLines; ++i) lines += "line " + std::to_string(i) + " of  the paste\n";
    ASSERT_GT(static_cast<int64_t>(lines.size()), kEnginePasteChars);
    const std::string tooLong(static_cast<size_t>(kPasteLimitChars) + 1, 'x');
    struct {
        const char* what;
        const std::string& text;
        bool byKey;
        bool editable;
        int lines;  // the lines the paste put in; 0 for none
    } cases[] = {
        {"the menu", lines, false, true, kLines},
        {"Ctrl+V", lines, true, true, kLines},
        {"too long", tooLong, false, true, 0},
        {"not editable", lines, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Told.clear();
        Frame->SetAllowEditing(c.editable);
        Load("<p id=a>start</p>");
        Eval("var r = document.createRange(); r.setStart(document.getElementById('a').firstChild,"
             " 5); r.collapse(true); getSelection().removeAllRanges(); getSelection().addRange(r)");
        QGuiApplication::clipboard()->setText(QString::fromStdString(c.text));
        if (c.byKey) {
            Frame->Editor().setFocus();
            ASSERT_TRUE(WaitFor([&] { return Frame->Editor().focusProxy()->hasFocus(); }));
            QTest::keyClick(Frame->Editor().focusProxy(), Qt::Key_V, Qt::ControlModifier);
        } else {
            Frame->Paste();
        }
        if (c.lines > 0) {
            ASSERT_TRUE(WaitFor([&] { return Frame->GetModified(); }));
            // Lines in blocks of 64, broken by BRs.
            EXPECT_EQ(Eval("document.querySelectorAll('#a div').length").toInt(),
                      (c.lines + 63) / 64);
            EXPECT_EQ(Eval("document.querySelectorAll('#a div br').length").toInt(),
                      c.lines - (c.lines + 63) / 64);
            EXPECT_EQ(Eval("document.querySelector('#a div').firstChild.data").toString(),
                      QString("line 0 of \u00a0the paste"));
            EXPECT_EQ(Eval("document.querySelector('#a div:last-child').lastChild.data").toString(),
                      QString("line %1 of \u00a0the paste").arg(kLines - 1));
            EXPECT_TRUE(Told.empty());
            continue;
        }
        Settle();
        EXPECT_EQ(Body(), "<p id=\"a\">start</p>");
        EXPECT_FALSE(Frame->GetModified());
        if (c.text.size() > static_cast<size_t>(kPasteLimitChars)) {
            ASSERT_EQ(Told.size(), 1u);
            EXPECT_NE(Told[0].find("at most 8 MB"), std::string::npos) << Told[0];
        }
    }
}

// Every way a paste or a drop comes in passes one bound and one lines path, whatever form the
// data has: Ctrl+Shift+V (the engine's plain-text paste), Shift+Insert, a drop from outside the
// page and a clipboard of HTML alone. Between the engine's size and the bound the text lands as
// lines under the busy box; past the bound nothing goes in and the refusal is told.
TEST_F(EditorFrameTest, EveryPasteAndDropOfAnyFormKeepsTheBoundAndTheLinesPath) {
    test::TRegisteredInstance<TBusyBox> busyBox;
    ASSERT_GT(static_cast<int64_t>(PasteText(false, false).size()), kEnginePasteChars);
    enum TWay { wCtrlShiftV, wShiftInsert, wDrop, wCtrlV, wMenu };
    const struct {
        const char* what;
        TWay way;
        bool html, tooLong;
    } cases[] = {
        {"Ctrl+Shift+V", wCtrlShiftV, false, false},
        {"Ctrl+Shift+V past the bound", wCtrlShiftV, false, true},
        {"Shift+Insert", wShiftInsert, false, false},
        {"a drop", wDrop, false, false},
        {"a drop past the bound", wDrop, false, true},
        {"HTML alone", wCtrlV, true, false},
        {"HTML alone past the bound", wCtrlV, true, true},
        {"HTML alone by the menu", wMenu, true, false},
        {"HTML dropped past the bound", wDrop, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Told.clear();
        const QPoint point = LoadForPaste();
        auto* mime = new QMimeData;
        const QString data = QString::fromStdString(PasteText(c.html, c.tooLong));
        if (c.html)
            mime->setHtml(data);
        else
            mime->setText(data);
        QWidget* keys = Frame->Editor().focusProxy();
        if (c.way == wDrop) {
            QDragEnterEvent enter(point, Qt::CopyAction, mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(&Frame->Editor(), &enter);
            QDragMoveEvent move(point, Qt::CopyAction, mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(&Frame->Editor(), &move);
            QDropEvent drop(point, Qt::CopyAction, mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(&Frame->Editor(), &drop);
            // The page takes the drop with the input after it.
            QTest::mouseMove(keys, point + QPoint(1, 0));
            delete mime;
        } else {
            QGuiApplication::clipboard()->setMimeData(mime);
            if (c.way == wCtrlShiftV)
                QTest::keyClick(keys, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
            else if (c.way == wShiftInsert)
                QTest::keyClick(keys, Qt::Key_Insert, Qt::ShiftModifier);
            else if (c.way == wMenu)
                Frame->Paste();
            else
                QTest::keyClick(keys, Qt::Key_V, Qt::ControlModifier);
        }
        ExpectPasted(c.tooLong ? 0 : kPasteLines, c.html,
                     c.way == wDrop ? "The drop" : "The clipboard");
    }
}

// The middle button pastes the X selection (on a real X server only): the same bound and the
// same lines path.
using EditorPasteOnScreen = EditorFrameTest;
TEST_F(EditorPasteOnScreen, TheMiddleButtonsSelectionKeepsTheBoundAndTheLinesPath) {
    if (!QGuiApplication::clipboard()->supportsSelection())
        GTEST_SKIP() << "no selection on this platform";
    test::TRegisteredInstance<TBusyBox> busyBox;
    for (const bool tooLong : {false, true}) {
        SCOPED_TRACE(tooLong ? "past the bound" : "lines");
        Told.clear();
        const QPoint point = LoadForPaste();
        QGuiApplication::clipboard()->setText(QString::fromStdString(PasteText(false, tooLong)),
                                              QClipboard::Selection);
        QTest::mouseClick(Frame->Editor().focusProxy(), Qt::MiddleButton, {}, point);
        ExpectPasted(tooLong ? 0 : kPasteLines, false, "The selection");
    }
}

// Paste is offered when the clipboard holds something to paste, and greyed when it is empty.
TEST_F(EditorFrameTest, PasteIsGreyedOnAnEmptyClipboard) {
    Load("<p id=p>text</p>");
    const auto pasteOffered = [&](const char* at = "#p") {
        Edit(at,
             "e.dispatchEvent(new MouseEvent('contextmenu', {bubbles: true,"
             " cancelable: true, button: 2, clientX: 5, clientY: 5}))");
        EXPECT_TRUE(
            WaitFor([&] { return Frame->ContextMenu() && Frame->ContextMenu()->isVisible(); }));
        // The page answers whether the caret is in editable text.
        Settle();
        bool enabled = false;
        for (QAction* a : Frame->ContextMenu()->actions())
            if (a->text() == "Paste") enabled = a->isEnabled();
        Frame->ContextMenu()->close();
        return enabled;
    };
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(pasteOffered());
    QGuiApplication::clipboard()->setText("");
    EXPECT_FALSE(pasteOffered());
    QGuiApplication::clipboard()->setText("some words");
    EXPECT_TRUE(pasteOffered());
    auto* html = new QMimeData;
    html->setHtml("<b>bold</b>");
    QGuiApplication::clipboard()->setMimeData(html);
    EXPECT_TRUE(pasteOffered());
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(pasteOffered());
    // A page of editable parts, as the notes: Paste only in one of them.
    Frame->SetAllowEditing(false);
    Load("<p id=title>title</p><div id=p contenteditable=true>note</div>");
    QGuiApplication::clipboard()->setText("some words");
    EXPECT_TRUE(pasteOffered());
    EXPECT_FALSE(pasteOffered("#title"));
}

TEST_F(EditorFrameTest, ReparseRenewsAVerseLinksAddressAndKeepsItsText) {
    Load(std::string("<p><a id=keep href='") + kVerseHref +
         "Jn+3%3a15'>see John 3:16 here</a> and Acts 2:38</p>");
    Frame->ReparseSelection();
    ASSERT_TRUE(WaitFor([&] { return !Linked.empty(); }));
    Settle();
    EXPECT_EQ(Linked.back(), 2);
    EXPECT_EQ(Eval("document.getElementById('keep').textContent").toString(), "see John 3:16 here");
    EXPECT_EQ(Eval("document.getElementById('keep').getAttribute('href')").toString(),
              QString(kVerseHref) + "Jn+3%3a16");
    EXPECT_EQ(Eval("document.querySelectorAll('a').length").toInt(), 2);
    EXPECT_TRUE(Frame->GetModified());
}

TEST_F(EditorFrameTest, LinksOfAScanGoInOnlyWhereTheTextIsAsItWas) {
    Load("<p id=p>see John 3:16 now</p>");
    // The text changes between the scan and its links.
    const QJsonValue n = Eval(
        "(function () { var o = window.__orinthe; var s = o.call('editorScanSelection', []);"
        " document.getElementById('p').firstChild.data = 'see Jude 1:3 now';"
        " return o.call('editorApplyLinks', [s.scan, [{start: 4, end: 13, kind: 'wrap',"
        " url: 'http://x/verse.asp?ref=Jn+3%3a16'}], false]); })()");
    EXPECT_EQ(n.toInt(-1), 0);
    EXPECT_EQ(Body().find("<a"), std::string::npos);
}

TEST_F(EditorFrameTest, ManyLinksGoStraightIntoTheText) {
    std::string html = "<p>";
    for (int i = 1; i <= 60; ++i) html += "see John 3:" + std::to_string(i % 30 + 1) + " and ";
    Load(html + "</p>");
    Frame->ReparseSelection();
    ASSERT_TRUE(WaitFor([&] { return !Linked.empty(); }));
    EXPECT_EQ(Linked.back(), 60);
    EXPECT_EQ(Eval("document.querySelectorAll('a').length").toInt(), 60);
    EXPECT_TRUE(Frame->GetModified());
}

// The note and message editors have the file menu too; what their owner does not answer is
// greyed, and Save follows the document's changes.
TEST_F(EditorFrameTest, TheFileMenuOffersWhatTheOwnerAnswers) {
    using Items = std::vector<std::pair<std::string, bool>>;
    test::TRegisteredInstance<TToolbarManager> toolbars(ORINTHE_RESOURCES_DIR);
    for (const char* toolbar : {"NotesToolbar", "MessageToolbar"}) {
        SCOPED_TRACE(toolbar);
        Frame = std::make_unique<TEditorFrame>();
        Frame->show();
        Frame->SetToolbar(toolbar);
        ASSERT_NE(Frame->Toolbar()->FindButton("filebtn"), nullptr);
        int saves = 0;
        Frame->OnFileSave = [&] { ++saves; };
        Load("<p>text</p>");
        const auto dropFileMenu = [&]() -> QMenu* {
            Frame->ExecuteCommand("filebtn");
            QMenu* menu = nullptr;
            EXPECT_TRUE(WaitFor([&] {
                for (QMenu* m : Frame->findChildren<QMenu*>())
                    if (m->isVisible()) menu = m;
                return menu != nullptr;
            }));
            return menu;
        };
        const auto itemsOf = [](QMenu* menu) {
            Items items;
            for (QAction* a : menu->actions())
                items.emplace_back(a->text().toStdString(), a->isEnabled());
            return items;
        };
        QMenu* menu = dropFileMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(
            itemsOf(menu),
            (Items{{"New", false}, {"Open...", false}, {"Save", false}, {"Save As...", false}}));
        menu->close();
        Frame->SetForceModified(true);
        menu = dropFileMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(
            itemsOf(menu),
            (Items{{"New", false}, {"Open...", false}, {"Save", true}, {"Save As...", false}}));
        menu->actions()[2]->trigger();
        EXPECT_EQ(saves, 1);
        menu->close();
    }
}

TEST_F(EditorFrameTest, TheContextMenuOffersTheRowOnlyInATable) {
    Load("<table><tr><td id=cell>one</td></tr></table><p id=p>text</p>");
    const auto menuFor = [&](const char* selector) -> std::vector<std::pair<std::string, bool>> {
        Edit(selector, "e.dispatchEvent(new MouseEvent('contextmenu', {bubbles: true,"
                       " cancelable: true, button: 2, clientX: 5, clientY: 5}))");
        EXPECT_TRUE(WaitFor([&] { return Frame->ContextMenu() && Frame->ContextMenu()->isVisible(); }));
        Settle();
        QTest::qWait(50);
        std::vector<std::pair<std::string, bool>> items;
        for (QAction* a : Frame->ContextMenu()->actions())
            if (!a->isSeparator()) items.emplace_back(a->text().toStdString(), a->isEnabled());
        Frame->ContextMenu()->close();
        return items;
    };
    const auto rowEnabled = [](const std::vector<std::pair<std::string, bool>>& items) {
        for (const auto& [text, enabled] : items)
            if (text == "Delete Table Row") return enabled;
        return false;
    };
    const auto inTable = menuFor("#cell");
    ASSERT_EQ(inTable.size(), 6u);
    EXPECT_EQ(inTable.back().first, "&Reparse");
    EXPECT_TRUE(rowEnabled(inTable));
    EXPECT_FALSE(rowEnabled(menuFor("#p")));
}

TEST_F(EditorFrameTest, TheSpellingCheckChangesAWordInTheDocument) {
    if (!platform::FileExists("/usr/share/hunspell/en_US.dic"))
        GTEST_SKIP() << "hunspell-en-us is not installed";
    Load("<p>the xylophonne and the xylophonne</p>");
    QWidget* dialog = OpenSpellCheckDialog(*Frame);
    ASSERT_NE(dialog, nullptr);
    auto* word = dialog->findChild<QLabel*>("SpellWord");
    auto* ignore = dialog->findChild<QPushButton*>("SpellIgnore");
    // Each answer waits until the dialog has read the document again.
    const auto shown = [&](const QString& text) {
        return WaitFor([&] { return ignore->isEnabled() && word->text() == text; });
    };
    // The word named is selected in the text, occurrence by occurrence.
    const auto selected = [&](int offset) {
        return WaitFor([&] {
            return Eval("getSelection().toString() + '@' + getSelection().anchorOffset")
                       .toString() == QString("xylophonne@%1").arg(offset);
        });
    };
    ASSERT_TRUE(shown("xylophonne"));
    EXPECT_TRUE(selected(4));
    dialog->findChild<QPushButton*>("SpellChange")->click();
    EXPECT_FALSE(ignore->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return Body() == "<p>the xylophone and the xylophonne</p>"; }))
        << Body();
    EXPECT_TRUE(Frame->GetModified());
    ASSERT_TRUE(shown("xylophonne"));
    EXPECT_TRUE(selected(22));
    ignore->click();
    ASSERT_TRUE(WaitFor([&] { return word->text() == "The spelling check is complete."; }));
    dialog->close();
}

namespace {

// The engine's spelling check, with the dictionary of the build; it reads the dictionary folder
// when the first view is made, so this sets it before the frame.
class EditorSpellingTest : public EditorFrameTest {
  protected:
    void SetUp() override {
        if (!platform::FileExists(ORINTHE_DICTIONARY_DIR "en-US.bdic"))
            GTEST_SKIP() << "the build converted no spelling dictionary";
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DICTIONARIES_PATH"))
            qputenv("QTWEBENGINE_DICTIONARIES_PATH", ORINTHE_DICTIONARY_DIR);
        // The user's words and the engine's dictionaries live in the test's user folder.
        Env.Executable = platform::Environment().ExecutablePath();
        Env.Home = Dir.Folder();
        Env.Variables["ORINTHE_USER_HOME"] = Dir.Folder();
        Scoped = std::make_unique<platform::TScopedEnvironment>(Env);
        EditorFrameTest::SetUp();
    }
    void TearDown() override {
        EditorFrameTest::TearDown();
        Scoped.reset();
    }
    QPoint CentreOfWord(const char* word) {
        const QJsonValue box = Eval(
            QString("(function () { var p = document.getElementById('p');"
                    " var t = p.firstChild; var i = t.data.indexOf('%1');"
                    " var r = document.createRange(); r.setStart(t, i);"
                    " r.setEnd(t, i + %2); var b = r.getBoundingClientRect();"
                    " return [Math.round(b.left + b.width / 2), Math.round(b.top + b.height / 2)];"
                    " })()")
                .arg(word)
                .arg(std::strlen(word)));
        return QPoint(box.toArray().at(0).toInt(), box.toArray().at(1).toInt());
    }
    // The menu of a right click on the word, once the engine has checked it (it underlines in
    // the background, so the click is repeated until the menu is whole).
    std::vector<std::string> MenuAt(const char* word, const std::string& awaited) {
        std::vector<std::string> items;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000) {
            QTest::mouseClick(Frame->Editor().focusProxy(), Qt::RightButton, {},
                              CentreOfWord(word));
            if (!WaitFor([&] { return Frame->ContextMenu() && Frame->ContextMenu()->isVisible(); }))
                continue;
            QTest::qWait(300);
            items.clear();
            for (QAction* a : Frame->ContextMenu()->actions())
                if (!a->isSeparator()) items.push_back(a->text().toStdString());
            if (awaited.empty() || std::find(items.begin(), items.end(), awaited) != items.end())
                break;
            Frame->ContextMenu()->close();
            QTest::qWait(200);
        }
        return items;
    }
    // Whether the engine takes the word as spelt right: a right click on it shows the editor's
    // menu alone (the engine rechecks in the background, so the click is repeated).
    bool SpeltRight(const char* word) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 30000) {
            const std::vector<std::string> items = MenuAt(word, "");
            if (Frame->ContextMenu()) Frame->ContextMenu()->close();
            if (!items.empty() && items.front() == "Cut") return true;
            QTest::qWait(300);
        }
        return false;
    }

    platform::TFakeEnvironment Env;
    std::unique_ptr<platform::TScopedEnvironment> Scoped;
};

}  // namespace

TEST_F(EditorSpellingTest, AMisspeltWordsMenuOffersItsSuggestionsAndOneReplacesIt) {
    Load("<p id=p>We recieve the word</p>");
    Frame->Editor().setFocus();
    QTest::mouseClick(Frame->Editor().focusProxy(), Qt::LeftButton, {}, CentreOfWord("word"));
    const std::vector<std::string> items = MenuAt("recieve", "receive");
    ASSERT_NE(std::find(items.begin(), items.end(), "receive"), items.end())
        << (items.empty() ? std::string("no menu") : items.front());
    // The suggestions come first, then adding or ignoring the word, above the editor's own
    // commands; the engine selected the word, which may be cut or copied.
    EXPECT_EQ(items.front(), "receive");
    EXPECT_EQ(items.back(), "&Reparse");
    EXPECT_NE(std::find(items.begin(), items.end(), "&Add to Dictionary"), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), "&Ignore All"), items.end());
    for (QAction* a : Frame->ContextMenu()->actions())
        if (a->text() == "Cut" || a->text() == "Copy") {
            EXPECT_TRUE(WaitFor([&] { return a->isEnabled(); })) << a->text().toStdString();
        }
    for (QAction* a : Frame->ContextMenu()->actions())
        if (a->text() == "receive") a->trigger();
    ASSERT_TRUE(WaitFor([&] { return Body() == "<p id=\"p\">We receive the word</p>"; }))
        << Body();
    EXPECT_TRUE(Frame->GetModified());
    // A word spelt right has the editor's menu alone.
    if (Frame->ContextMenu()) Frame->ContextMenu()->close();
    const std::vector<std::string> plain = MenuAt("word", "");
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain.front(), "Cut");
}

// A word added from the menu is spelt right at once and after a restart, when the engine starts
// with the user's words; one ignored is spelt right for the session.
TEST_F(EditorSpellingTest, AWordTheUserAddedIsNotUnderlinedNowNorAfterARestart) {
    // As after a restart: the word is among the user's words before the engine starts (the
    // engine starts once a process, with the first view).
    platform::WriteFileAtomic(Dir.Folder() + "Tolvane.adu", "Melchisedec\n");
    Load("<p id=p>We recieve the word of Melchisedec and Jephunneh</p>");
    Frame->Editor().setFocus();
    QTest::mouseClick(Frame->Editor().focusProxy(), Qt::LeftButton, {}, CentreOfWord("word"));
    EXPECT_TRUE(SpeltRight("Melchisedec"));
    for (const char* caption : {"&Add to Dictionary", "&Ignore All"}) {
        const char* word = *caption == '&' && caption[1] == 'A' ? "recieve" : "Jephunneh";
        SCOPED_TRACE(word);
        const std::vector<std::string> items = MenuAt(word, caption);
        ASSERT_NE(std::find(items.begin(), items.end(), caption), items.end());
        for (QAction* a : Frame->ContextMenu()->actions())
            if (a->text() == caption) a->trigger();
        Frame->ContextMenu()->close();
        EXPECT_TRUE(SpeltRight(word));
    }
    // Added for good, ignored only now.
    const std::string words = platform::ReadWholeFile(Dir.Folder() + "Tolvane.adu");
    EXPECT_EQ(words, "Melchisedec\nrecieve\n");
}

}  // namespace orinthe::test
