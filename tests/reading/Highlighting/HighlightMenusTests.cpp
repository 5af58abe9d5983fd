// Highlighting a book-writer page in a real frame: the selection gets the pen (a record, the
// page coloured), the pen menu chooses the eraser and a click takes the highlight out again, an
// empty selection is told to the user, and a damaged file leaves the page without highlights.
#include "reading/Highlighting/HighlightMenus.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/UserPrompts.h"
#include "platform/Files.h"
#include "reading/Highlighting/Core/Highlighting.h"
#include "reading/ReadingTestSupport.h"
#include "readingcore/ReadingFixtures.h"
#include "support/FakeShell.h"

namespace orinthe::test {

namespace {

// Words are parted by single spaces and hold no markup, which SelectWords relies on when it turns
// word numbers into character offsets.
constexpr const char* kWords = "alpha beta gamma delta epsilon zeta eta theta";

// The frame is made by Open and not by SetUp, so that a test can first install a prompter or put a
// file into the desktop folder.
class HighlightFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Parts.HighlightPart = &Highlights;
        Parts.PensPart = &Pens;
        Desc = OneSectionBook(9, TBookType::btLiterature,
                              {PageUnit("<p id=\"a\">" + std::string(kWords) + "</p>"),
                               PageUnit("<p id=\"b\">iota kappa lambda</p>")});
    }
    void TearDown() override {
        // Destroys the frame while the parts, pens and highlights it points to still exist.
        Frame.reset();
    }
    // The callbacks are set before LoadBook so that no early fix-up is missed. A failed ASSERT in
    // here ends only this function, not the test that called it.
    void Open() {
        auto reader = Fixture.Open(Desc, "book9");
        auto book = LibraryBookOf(Desc, "Book 9");
        Frame = std::make_unique<TBookContentFrame>(&Parts);
        Frame->resize(500, 300);
        Frame->show();
        Frame->AssignParams(&Params);
        Frame->OnPageFixedUp = [this] { ++FixUps; };
        Frame->OnHighlighted = [this] { ++Highlighted; };
        Frame->LoadBook(book, reader);
        Frame->AfterShow();
        ASSERT_TRUE(WaitFrameIdle(*Frame, FixUps));
    }
    // Selects the words first to last (0-based) of paragraph "a".
    void SelectWords(int first, int last) {
        // Offsets are summed from word lengths plus one space each. For words 2 to 4 the start is
        // 6 + 5 = 11 and the end 11 + 6 + 6 + 7 = 30, as the last word adds no space. The
        // paragraph must still be one text node, so select before a highlight splits it.
        Evaluate(*Frame->Browser(),
                 QString("(function(){var t=document.getElementById('a').firstChild;"
                         "var w=t.data.split(' '),s=0,i;for(i=0;i<%1;i++)s+=w[i].length+1;"
                         "var e=s;for(i=%1;i<=%2;i++)e+=w[i].length+(i<%2?1:0);"
                         "var r=document.createRange();r.setStart(t,s);r.setEnd(t,e);"
                         "var g=getSelection();g.removeAllRanges();g.addRange(r);return 0;})()")
                     .arg(first)
                     .arg(last));
    }
    // Highlights, then waits until the page shows the list's state.
    void HighlightAndWait() {
        // The counts are taken before the click, so the waits below are met only by what this
        // click causes.
        const int before = Highlighted, fixUps = FixUps;
        Frame->HighlightSelectionClick();
        ASSERT_TRUE(WaitFor([&] { return Highlighted > before; }));
        ASSERT_TRUE(WaitFor([&] { return FixUps > fixUps && !Frame->Busy(); }));
        Evaluate(*Frame->Browser(), "0");
    }
    // Gives the text and computed background of the first u element, joined by "|", or an empty
    // string when the page has none.
    QString Coloured() {
        return Evaluate(*Frame->Browser(),
                        "(function(){var u=document.querySelector('u');return u?"
                        "u.textContent+'|'+getComputedStyle(u).backgroundColor:'';})()")
            .toString();
    }
    THighlightListPtr List() { return Highlights.GetBookList({9, 1}); }

    TFakeShell Shell;
    TReadingFixture Fixture;
    // The folder is supplied by a function that reads it from Fixture when called; Fixture is
    // declared earlier and so outlives this member.
    THighlightManager Highlights{[this] { return Fixture.DesktopFolder; }};
    THighlightPens Pens;
    TFakeBookFrameParts Parts;
    TBookDesc Desc;
    TParamLines Params;
    std::unique_ptr<TBookContentFrame> Frame;
    int FixUps = 0;
    int Highlighted = 0;
};

TEST_F(HighlightFrameTest, TheSelectionGetsThePenAndTheEraserTakesItOut) {
    Open();
    SelectWords(2, 4);
    HighlightAndWait();
    ASSERT_EQ(List()->GetCount(), 1);
    EXPECT_EQ(List()->GetItem(0).Pen, kDefaultPen);
    // The record keeps the first eight characters of the selection: "gamma", the space and "de".
    EXPECT_EQ(List()->GetItem(0).FirstChars, "gamma de");
    EXPECT_EQ(Coloured(), "gamma delta epsilon|rgb(255, 255, 128)");
    EXPECT_TRUE(platform::FileExists(HighlightFileName(Fixture.DesktopFolder, {9, 1})));

    // The eraser from the pen menu, then a click on the coloured words.
    Frame->ChoosePen();
    QMenu* menu = Pens.Menu();
    ASSERT_EQ(menu->actions().size(), kPenCount);
    EXPECT_EQ(menu->actions().back()->text(), QString(kHighlightEraserText));
    // trigger runs the action but does not close the popup, so the menu is hidden by hand.
    menu->actions().back()->trigger();
    menu->hide();
    EXPECT_EQ(Frame->CurrentPen(), kEraserPen);
    // The rectangle is measured from the viewport, as ClientPos is expected to be. Its centre lies
    // on the coloured words as long as they stand on one line.
    const QJsonValue centre = Evaluate(*Frame->Browser(),
                                       "(function(){var r=document.querySelector('u')"
                                       ".getBoundingClientRect();return [r.left+r.width/2,"
                                       "r.top+r.height/2];})()");
    TPageClick click;
    click.ClientPos = QPoint(qRound(centre[0].toDouble()), qRound(centre[1].toDouble()));
    const int before = Highlighted, fixUps = FixUps;
    emit Frame->Browser()->PageClicked(click);
    ASSERT_TRUE(WaitFor([&] { return Highlighted > before; }));
    ASSERT_TRUE(WaitFor([&] { return FixUps > fixUps && !Frame->Busy(); }));
    EXPECT_EQ(List()->GetCount(), 0);
    EXPECT_EQ(Coloured(), "");
    // Taking out the last highlight removes the file as well, so no empty one stays behind.
    EXPECT_FALSE(platform::FileExists(HighlightFileName(Fixture.DesktopFolder, {9, 1})));
}

TEST_F(HighlightFrameTest, AnEmptySelectionIsToldAndChangesNothing) {
    TRecordingPrompter prompter;
    // Installed before the frame opens, and declared after the prompter so that it is taken down
    // first.
    TScopedUserPrompter scoped(prompter);
    Open();
    Frame->HighlightSelectionClick();
    ASSERT_TRUE(WaitFor([&] { return !prompter.Prompts.empty(); }));
    EXPECT_EQ(prompter.Prompts[0].Text, kNoSelectionText);
    EXPECT_EQ(List()->GetCount(), 0);
}

TEST_F(HighlightFrameTest, ADamagedFileIsReportedAndTheBookShowsWithoutHighlights) {
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    const std::string file = HighlightFileName(Fixture.DesktopFolder, {9, 1});
    // One encoded record with two stray bytes behind it, enough for the file to count as damaged.
    const std::string bytes = EncodeHighlightRec({}) + "xy";
    std::filesystem::create_directories(Fixture.DesktopFolder);
    // Written before Open, because the error is expected while the book is being shown.
    platform::WriteFileAtomic(file, bytes);
    // Sends file errors to the same prompter, so that the message on opening and the one on
    // highlighting are counted together.
    Highlights.OnFileError = [&](const std::string& m) {
        prompter.ShowMessage(TPromptKind::pkError, m);
    };
    Open();
    ASSERT_TRUE(WaitFor([&] { return !prompter.Prompts.empty(); }));
    EXPECT_NE(prompter.Prompts[0].Text.find(file), std::string::npos);
    EXPECT_EQ(Coloured(), "");
    // Highlighting tells the same, and the file stays as it was.
    SelectWords(0, 1);
    Frame->HighlightSelectionClick();
    // The first message came from opening the book, so the second must come from this attempt.
    ASSERT_TRUE(WaitFor([&] { return prompter.Prompts.size() >= 2; }));
    // Compared byte for byte: a list that could not be read must not be saved over the user's
    // file.
    EXPECT_EQ(platform::ReadWholeFile(file), bytes);
}

}  // namespace
}  // namespace orinthe::test
