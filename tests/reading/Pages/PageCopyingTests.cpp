/*
 * Checks what a copy from a book page leaves on the clipboard, as HTML and as plain text. A test
 * opens a frame on a page written for it, selects part of it by script and starts the copy, whose
 * answer arrives later through the copier's OnCopied callback; the fixture counts these answers
 * and waits for the next one. The clipboard is first filled with a known text, so a refused copy
 * can be told from one that ran. The last tests start the copy with a click and with keys instead
 * of calling the copier.
 */
#include "reading/Pages/PageCopying.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "engine/UserPrompts.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Settings/CommandLines.h"
#include "reading/BookReading/Core/BookmarkMarkers.h"
#include "reading/Frames/BibleContentFrames.h"
#include "reading/ReadingTestSupport.h"
#include "readingcore/ReadingFixtures.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "support/FakeShell.h"
#include "support/RegisteredInstances.h"

namespace orinthe::test {

namespace {

// Publisher 11, book 1, literature in one section with a style sheet of its own: a plain
// paragraph with a search hit, a block the publisher marked, footnotes, hidden elements, styled
// elements and navigation furniture, and two pictures.
TBookDesc CopyBook() {
    return OneSectionBook(
        11, TBookType::btLiterature,
        {PageUnit("<p id=\"plain\">Alpha <span id=\"fssh\" style=\"background-color:#A6CAF0\">beta"
                  "</span> gamma</p>"),
         PageUnit("<div class=\"FsNoCopy\"><p id=\"locked\">Locked words here</p></div>"),
         PageUnit(
             "<p id=\"notes\">Text<sup id=\"m1\">1</sup> more and word<sup id=\"m2\">2</sup>,next"
             "<span class=\"fntext\" id=\"xm1\">The note</span><span class=\"fntext\" "
             "id=\"xm2\">Second note</span></p>"),
         PageUnit("<p id=\"hidden\">Shown <span style=\"display:none\">secret</span><span "
                  "class=\"gone\">gone</span><span class=\"ghost\">ghost</span> end</p>"),
         PageUnit("<p id=\"styled\"><span class=\"red\">Red</span> <span class=\"big\">Big</span> "
                  "<span class=\"bn\">navigation</span></p>"),
         PageUnit("<p><img id=\"pic\" src=\"pic.png\" width=\"40\" height=\"40\"> <img id=\"far\" "
                  "src=\"http://pictures.invalid/far.png\" width=\"40\" height=\"40\"></p>")},
        "<style>.red { color: red; } span.big { font-size: 20px; } .gone { display: none; } "
        ".ghost { visibility: hidden; } p { margin: 0; }</style>\r\n");
}

// Publisher 12, book 1, a Bible of a title and Genesis 1:1-3 in one section: each verse has an
// element of each layout, a Strong's number and an element of each class a copy leaves out.
TBookDesc CopyBible() {
    // The heading is given no verse reference, while each verse gets book 1, chapter 1 and its own
    // number, from which the copy's source line is built.
    std::vector<TUnitDesc> units{PageUnit("<h1>Genesis</h1>")};
    for (uint32_t v = 1; v <= 3; ++v)
        units.push_back(PageUnit(
            "<p id=\"v" + std::to_string(v) + "\"><span class=\"versenum\">" + std::to_string(v) +
                "</span> Verse " + std::to_string(v) +
                " <span class=\"VerseOnly\">[verse]</span><span class=\"ParaOnly\">[para]</span> "
                "words <a class=\"fsstrongs\" href=\"http://library.orinthe.invalid/"
                "book.asp?strongs=H7225\">&lt;H7225&gt;</a> <span class=\"scripture\">[s]</span>"
                "</p><span class=\"SmBlankLine\"></span>",
            MakeRef24(1, 1, v)));
    TBookDesc book = OneSectionBook(12, TBookType::btBible, std::move(units));
    book.Contents.Entries = {{1, 1, false, "Genesis", "", {}}};
    return book;
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The length is tested first because the subtraction is unsigned: for a text shorter than the
    // ending it would wrap to a huge position, and compare would throw.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Selects from the start of one element to the end of another (ids).
QString Select(const std::string& from, const std::string& to) {
    // This only builds the script; nothing is selected until it is passed to Evaluate. The range
    // takes in both named elements whole. An id that is not on the page makes the script fail, and
    // ids are inserted as they are, so they must hold no quotes.
    return QString(
               "(function(){var r=document.createRange();"
               "r.setStartBefore(document.getElementById('%1'));"
               "r.setEndAfter(document.getElementById('%2'));"
               "var s=window.getSelection();s.removeAllRanges();s.addRange(r);return 0;})()")
        .arg(QString::fromStdString(from), QString::fromStdString(to));
}

class PageCopyTest : public ::testing::Test {
  protected:
    test::TRegisteredInstance<THistoryManager> History;
    template <class TFrame>
    TFrame& Open(const TBookDesc& desc, const TParamLines& params, bool strongs = false) {
        // The book's folder is named after the publisher alone, so two books opened in one test
        // need different publisher numbers.
        auto reader = Fixture.Open(desc, "book" + std::to_string(desc.Pub));
        const std::string folder = reader->GetBaseFolder();
        // The two layout style sheets and the picture must be in the folder before the frame loads
        // a page that uses them.
        std::filesystem::create_directories(folder + "Linked");
        std::ofstream(folder + "Linked/verse.css") << "p { margin: 0; }\n";
        std::ofstream(folder + "Linked/paragraph.css") << "p { margin: 0; }\n";
        // The file is 8 by 8 pixels but the page shows it at 40 by 40, so the size of the copied
        // image tells whether it came from the file or from the screen.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(QString::fromStdString(folder + "pic.png"));
        auto book = LibraryBookOf(desc);
        book->HasStrongs = strongs;
        book->Title = desc.BookType == TBookType::btBible ? "Small Bible" : "Copy Book";
        book->ShortName = desc.BookType == TBookType::btBible ? "SB" : "CB";
        auto frame = std::make_unique<TFrame>();
        TFrame& f = *frame;
        f.resize(600, 500);
        f.show();
        f.AssignParams(&params);
        f.LoadBook(book, reader);
        f.AfterShow();
        // The answers are counted and not just flagged, so that a wait can tell a new answer from
        // the one before it.
        f.Copier().OnCopied = [this](bool copied) {
            ++Answers;
            LastCopied = copied;
        };
        // Moving the pointer into the list does not move the frame, so the reference returned
        // below stays valid until the fixture goes.
        Frames.push_back(std::move(frame));
        // A fatal assertion can be used only in a function that returns nothing, so this one
        // records the failure and goes on.
        EXPECT_TRUE(
            WaitFor([&] { return !f.Busy() && f.Browser()->IsReady() && f.Core().Position >= 0; }));
        Evaluate(*f.Browser(), "0");
        return f;
    }
    // Copies with the frame's copy and waits for its answer; whether anything was copied.
    bool Copy(TBookContentFrame& f, std::optional<QPoint> point = std::nullopt) {
        // Puts a known text on the clipboard first. If the copy is refused, this text must still
        // be there afterwards.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // The count is read before the copy starts, so the wait also ends if the answer comes
        // within the call itself.
        const int answers = Answers;
        f.Copier().CopySelection(point);
        EXPECT_TRUE(WaitFor([&] { return Answers > answers; }));
        return LastCopied;
    }
    static std::string Html() {
        return QApplication::clipboard()->mimeData()->html().toStdString();
    }
    static std::string Text() { return QApplication::clipboard()->text().toStdString(); }
    static QPoint CentreOf(TBookContentFrame& f, const std::string& id) {
        return ElementCentre(*f.Browser(), id);
    }

    TFakeShell Shell;
    TRecordingPrompter Prompter;
    // Declared after the prompter it refers to, so it is made later and destroyed earlier.
    TScopedUserPrompter ScopedPrompter{Prompter};
    TReadingFixture Fixture;
    std::vector<std::unique_ptr<TBookContentFrame>> Frames;
    int Answers = 0;
    bool LastCopied = false;
};

}  // namespace

TEST_F(PageCopyTest, CopiesOfABookPage) {
    auto& frame = Open<TBookContentFrame>(CopyBook(), {"sec=0"});
    struct TCase {
        const char* Name;
        std::string From, To;
        bool Refused;
        std::vector<std::string> InHtml;
        std::vector<std::string> NotInHtml;
        std::string Text;
    };
    // The second case starts and ends in free text, yet is refused because the marked block lies
    // between. The expected texts are split after \x94 on purpose: a hex escape takes in every hex
    // digit that follows, so the C of "Copy" would become part of it.
    const TCase cases[] = {
        {"refused inside a marked block", "locked", "locked", true, {}, {}, ""},
        {"refused across a marked block", "plain", "notes", true, {}, {}, ""},
        {"anchors go, hits are unwrapped",
         "fs0",
         "plain",
         false,
         {"beta"},
         {"fssm", "fssh", "A6CAF0"},
         "Alpha beta gamma\xE2\x80\x94"
         "Copy Book"},
        {"footnotes go; a marker before a blank goes, another becomes a blank",
         "notes",
         "notes",
         false,
         {"more"},
         {"The note", "Second note", "<sup"},
         "Text more and word ,next\xE2\x80\x94"
         "Copy Book"},
        {"hidden elements go",
         "hidden",
         "hidden",
         false,
         {"Shown"},
         {"secret", "gone", "ghost"},
         "Shown end\xE2\x80\x94"
         "Copy Book"},
        {"classes become inline styles; navigation goes",
         "styled",
         "styled",
         false,
         {"color: red", "font-size: 20px"},
         {"class=", "navigation"},
         "Red Big\xE2\x80\x94"
         "Copy Book"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Evaluate(*frame.Browser(), Select(c.From, c.To));
        // Prompts of the case before are dropped, so that the counts below belong to this copy
        // alone.
        Prompter.Prompts.clear();
        const bool copied = Copy(frame);
        EXPECT_EQ(copied, !c.Refused);
        if (c.Refused) {
            ASSERT_EQ(Prompter.Prompts.size(), 1u);
            EXPECT_EQ(Prompter.Prompts[0].Text, kNoCopyMessage);
            // A refused copy must leave the clipboard as it was and not empty it.
            EXPECT_EQ(Text(), "before");
            continue;
        }
        EXPECT_TRUE(Prompter.Prompts.empty());
        const std::string html = Html();
        for (const std::string& s : c.InHtml) EXPECT_NE(html.find(s), std::string::npos) << s;
        for (const std::string& s : c.NotInHtml) EXPECT_EQ(html.find(s), std::string::npos) << s;
        // The HTML holds the dash as an entity, while the plain text compared below holds the
        // character itself.
        EXPECT_TRUE(EndsWith(html, "&mdash;Copy Book")) << html;
        EXPECT_EQ(Text(), c.Text);
    }
}

TEST_F(PageCopyTest, BookmarkMarkersShownInThePageAreNotCopied) {
    auto& frame = Open<TBookContentFrame>(CopyBook(), {"sec=0"});
    const std::string marker = BookmarkMarkerHtml(4, true);
    // The marker goes inside the paragraph, at its start, so that selecting the paragraph takes it
    // in. Its markup is wrapped in single quotes for the script and so must contain none.
    Evaluate(*frame.Browser(),
             QString("document.getElementById('plain').insertAdjacentHTML('afterbegin', %1); 0")
                 .arg(QString::fromStdString("'" + marker + "'")));
    Evaluate(*frame.Browser(), Select("plain", "plain"));
    ASSERT_TRUE(Copy(frame));
    const std::string html = Html();
    EXPECT_EQ(html.find(kBookmarkMarkerClass), std::string::npos) << html;
    // The paragraph has no picture of its own, so any image tag in the copy could only come from
    // the marker.
    EXPECT_EQ(html.find("<img"), std::string::npos) << html;
    EXPECT_NE(html.find("Alpha"), std::string::npos) << html;
}

TEST_F(PageCopyTest, APictureIsCopiedAsAnImageFromTheBooksFolderOnly) {
    auto& frame = Open<TBookContentFrame>(CopyBook(), {"sec=0"});
    // With nothing selected, the point handed to the copy decides what is taken.
    Evaluate(*frame.Browser(), "window.getSelection().removeAllRanges(); 0");
    ASSERT_TRUE(Copy(frame, CentreOf(frame, "pic")));
    const QImage image = QApplication::clipboard()->image();
    ASSERT_FALSE(image.isNull());
    // The size is that of the file and not the 40 by 40 shown on the page.
    EXPECT_EQ(image.size(), QSize(8, 8));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::red));
    // A picture from elsewhere, and no picture at all, copy nothing.
    EXPECT_FALSE(Copy(frame, CentreOf(frame, "far")));
    EXPECT_FALSE(Copy(frame, CentreOf(frame, "plain")));
    EXPECT_EQ(Text(), "before");
    // The path begins with the folder's name as text but leads to /books/b/pic.png, so comparing
    // the beginnings alone would not be enough. The next line tries an address that is no file at
    // all.
    EXPECT_EQ(PictureFileInFolder("file:///books/a/../b/pic.png", "/books/a/"), "");
    EXPECT_EQ(PictureFileInFolder("http://x.invalid/pic.png", "/books/a/"), "");
}

TEST_F(PageCopyTest, CopiesOfABiblePage) {
    struct TCase {
        const char* Name;
        TParamLines Params;
        std::vector<std::string> InHtml;
        std::vector<std::string> NotInHtml;
    };
    // The two cases ask for opposite things: each wants the element of its own layout and must not
    // hold the other's. The Strong's number has to follow the setting, and the element of class
    // "scripture" is left out in both.
    const TCase cases[] = {
        {"verse layout, Strong's hidden",
         {"ref=Gen 1:1", "showpara=0", "showstrongs=0"},
         {"[verse]"},
         {"[para]", "<br>", "H7225", "[s]", "class=", "fssm"}},
        {"paragraph layout, Strong's shown",
         {"ref=Gen 1:1", "showpara=1", "showstrongs=1"},
         {"[para]", "<br>", "&nbsp;&lt;H7225&gt;", "font-family"},
         {"[verse]", "[s]", "class="}},
    };
    int pub = 12;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBookDesc desc = CopyBible();
        // Numbers the books 12 and 13, which gives each case a folder of its own.
        desc.Pub = pub++;
        auto& bible = Open<TBibleContentFrame>(desc, c.Params, true);
        // Selects two of the three verses, so the source line must give a range that stops before
        // the chapter's end.
        Evaluate(*bible.Browser(), Select("v1", "v2"));
        ASSERT_TRUE(Copy(bible));
        const std::string html = Html();
        for (const std::string& s : c.InHtml) EXPECT_NE(html.find(s), std::string::npos) << s;
        for (const std::string& s : c.NotInHtml) EXPECT_EQ(html.find(s), std::string::npos) << s;
        // The source line: the verses selected and the Bible's short name.
        EXPECT_TRUE(EndsWith(html, "<p>Gen 1:1-2 (SB)")) << html;
        // The HTML starts the source line with a new paragraph, the plain text with a line break.
        EXPECT_TRUE(EndsWith(Text(), "\nGen 1:1-2 (SB)")) << Text();
    }
}

TEST_F(PageCopyTest, TheVersesAreThoseOfTheFirstAndLastCharactersSelected) {
    auto& bible = Open<TBibleContentFrame>(CopyBible(), {"ref=Gen 1:1", "showpara=0"}, true);
    // From the blank end of verse 1 to the start of verse 3: only verse 2 holds characters
    // that are not blank, and the selection ends before verse 3's first one.
    Evaluate(*bible.Browser(),
             "(function(){var r=document.createRange();"
             "r.setStartAfter(document.getElementById('v1'));"
             "r.setEnd(document.getElementById('v3'),0);"
             "var s=window.getSelection();s.removeAllRanges();s.addRange(r);return 0;})()");
    ASSERT_TRUE(Copy(bible));
    const std::string html = Html();
    // Had the verses been taken from the elements the range touches, the line would read 1:1-3.
    EXPECT_TRUE(EndsWith(html, "<p>Gen 1:2 (SB)")) << html;
}

}  // namespace orinthe::test

namespace orinthe::test {

TEST_F(PageCopyTest, WithAuthoringCtrlAndAClickCopyTheContentsLink) {
    // The command line is set before the frame is opened and stays in force until the test ends.
    TScopedCommandLine commandLine({"authoring"});
    auto& frame = Open<TBookContentFrame>(CopyBook(), {"sec=0"});
    // The click itself starts the copy, so the fixture's Copy cannot be used and its preparation
    // is repeated here.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(frame.Browser()->focusProxy(), Qt::LeftButton, Qt::ControlModifier,
                      CentreOf(frame, "styled"));
    // Each test has a fixture of its own, so the count starts at 0 and the first answer is the
    // click's.
    ASSERT_TRUE(WaitFor([&] { return Answers > 0; }));
    EXPECT_TRUE(LastCopied);
    // The link names publisher 11, book 1, and its caption begins with "CB", the short name that
    // Open gives to a book that is not a Bible.
    EXPECT_EQ(Text(), BuildTOCAnchor({11, 1}, "All", "CB: All"));
}

}  // namespace orinthe::test

namespace orinthe::test {

TEST_F(PageCopyTest, CopyKeysRunTheFramesCopy) {
    auto& frame = Open<TBookContentFrame>(CopyBook(), {"sec=0"});
    Evaluate(*frame.Browser(), Select("styled", "styled"));
    for (Qt::Key key : {Qt::Key_C, Qt::Key_Insert}) {
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // The second key needs an answer of its own; a plain test for more than 0 would pass on
        // the first key's.
        const int answers = Answers;
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        // The event is delivered straight to the widget that takes the view's keyboard input, so
        // the outcome does not depend on which window has the focus.
        QCoreApplication::sendEvent(frame.Browser()->focusProxy(), &press);
        ASSERT_TRUE(WaitFor([&] { return Answers > answers; }));
        // The title at the end shows that the frame's own copy ran: the browser's built-in one
        // would add no source line.
        EXPECT_EQ(Text(),
                  "Red Big\xE2\x80\x94"
                  "Copy Book");
    }
}

}  // namespace orinthe::test
