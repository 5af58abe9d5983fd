/*
 * Checks that form fields typed into a page are kept in files and come back. The fixture loads a
 * one-section book into a shown frame and waits until the page is fixed up. The tests fill the
 * fields by script, then reload, save the state, switch books or ask to close, and look for the
 * .frm file in the documents folder. Its name joins publisher, book and form, as in 9-2-quiz.frm.
 * FixUps must go back to 0 before a further load, or the wait could end on the count the earlier
 * page left.
 */
#include "reading/Pages/PageForms.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Books/FileOpeners.h"
#include "engine/LibraryFixtures.h"
#include "engine/UserPrompts.h"
#include "reading/Frames/BookContentFrames.h"
#include "reading/ReadingTestSupport.h"
#include "readingcore/ReadingFixtures.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "support/FakeShell.h"
#include "support/RegisteredInstances.h"

namespace orinthe::test {

namespace {

namespace fs = std::filesystem;

// Publisher 9, book 2 (or another number): one section whose page holds a work sheet "quiz" and a
// form that is never kept.
TBookDesc WorkSheetBook(int32_t number = 2) {
    TBookDesc book;
    book.Pub = 9;
    book.Book = number;
    book.BookType = TBookType::btLiterature;
    book.UTF8 = true;
    THeadBlockDesc head;
    TTextBlockDesc s1;
    s1.Units.push_back(
        {"<p>Questions</p><form name=\"quiz\"><input type=\"text\" name=\"who\">"
         "<input type=\"checkbox\" name=\"agree\"><textarea name=\"answer\">"
         "</textarea><select name=\"pick\" multiple><option>a</option>"
         "<option>ab</option></select></form>"
         "<form name=\"fsNoSaveData\"><input type=\"text\" name=\"x\"></form>",
         {},
         {},
         {},
         false});
    head.Blocks = {s1};
    book.HeadBlocks = {head};
    return book;
}

class PageFormsTest : public ::testing::Test {
  protected:
    test::TRegisteredInstance<THistoryManager> History;
    void SetUp() override {
        const TBookDesc desc = WorkSheetBook();
        Reader = Fixture.Open(desc, "sheet");
        Book = LibraryBookOf(desc, "Sheet");
        Frame.resize(500, 400);
        Frame.show();
        // Set before LoadBook so that the first page's fix-up is counted; WaitIdle needs a count
        // above 0.
        Frame.OnPageFixedUp = [this] { ++FixUps; };
        const TParamLines params{"sec=0"};
        Frame.AssignParams(&params);
        Frame.LoadBook(Book, Reader);
        Frame.AfterShow();
        WaitIdle();
    }
    // A failed ASSERT returns from this function only, so a test that calls it runs on, already
    // marked as failed.
    void WaitIdle() { ASSERT_TRUE(WaitFrameIdle(Frame, FixUps)); }
    // Types into the work sheet as a reader would.
    void FillIn() {
        // Values set by script raise no input event, so one is dispatched by hand after the last
        // change. It bubbles, so listeners further up the page hear it too.
        Evaluate(*Frame.Browser(),
                 "var f = document.forms[0]; f.who.value = 'Ann'; f.agree.checked = true;"
                 "f.answer.value = 'one\\ntwo'; f.pick.options[1].selected = true;"
                 "document.forms[1].x.value = 'gone';"
                 "f.who.dispatchEvent(new Event('input', {bubbles: true})); 0");
        // The page's report arrives asynchronously. The first field of the first form is "who", so
        // its value shows when the report is in.
        ASSERT_TRUE(WaitFor([&] {
            const auto& forms = Frame.Browser()->Forms();
            return !forms.empty() && forms[0].Fields[0].Value == "Ann";
        }));
    }
    // Joins the fields with slashes. The filled sheet gives "Ann/true/one\ntwo/false/true/gone",
    // and an untouched one "/false//false/false/".
    std::string PageValues() {
        return Evaluate(*Frame.Browser(),
                        "var f = document.forms[0]; [f.who.value, f.agree.checked, "
                        "f.answer.value, f.pick.options[0].selected, f.pick.options[1].selected,"
                        "document.forms[1].x.value].join('/')")
            .toString()
            .toStdString();
    }

    TLibraryFixture Library;  // the documents folder
    TFakeShell Shell;
    TReadingFixture Fixture;
    std::shared_ptr<IBookReader> Reader;
    TLibraryBookPtr Book;
    // Declared after the book, the reader and the managers, so it is destroyed before them.
    TBookContentFrame Frame;
    int FixUps = 0;
};

TEST_F(PageFormsTest, WhatWasTypedIsSavedOnARenderAndBackAfterTheLoad) {
    FillIn();
    FixUps = 0;
    Frame.Reload(false);
    WaitIdle();
    EXPECT_TRUE(fs::exists(Library.Docs + "9-2-quiz.frm"));
    EXPECT_FALSE(fs::exists(Library.Docs + "9-2-fsNoSaveData.frm"));
    // The fields are polled, as they may be filled after the fix-up. Nothing follows the last
    // slash, because "gone" was typed into the form that is not kept.
    ASSERT_TRUE(WaitFor([&] { return PageValues() == "Ann/true/one\ntwo/false/true/"; }))
        << PageValues();
    // The restored values are what the page reports now.
    EXPECT_EQ(Frame.Browser()->Forms()[0].Fields[0].Value, "Ann");
}

TEST_F(PageFormsTest, ATabMoveOrASwitchToAnotherBookSavesTheFields) {
    FillIn();
    Frame.SaveState();
    EXPECT_TRUE(fs::exists(Library.Docs + "9-2-quiz.frm"));
    // With the first file out of the way, the check after SwitchBook proves that the switch wrote
    // a new one.
    fs::remove(Library.Docs + "9-2-quiz.frm");

    if (!FileManager()) CreateFileManager();
    CreateLibraryManager(std::make_shared<TFixedPathSupplier>(Library.Folders()));
    auto other = std::make_shared<TLibraryBook>();
    other->PubNum = 9;
    other->BookNum = 3;
    other->BookType = TBookType::btLiterature;
    other->Title = "Other sheet";
    other->FileName = WriteBook(WorkSheetBook(3), Fixture.Dir.Folder() + "other.dat");
    FixUps = 0;
    Frame.SwitchBook(other);
    WaitIdle();
    FreeLibraryManager();
    EXPECT_TRUE(fs::exists(Library.Docs + "9-2-quiz.frm"));
    // The other book's work sheet has its own file, none yet.
    EXPECT_EQ(PageValues(), "/false//false/false/");
}

TEST_F(PageFormsTest, AFormFileThatCannotBeWrittenIsReportedAndTheFrameCloses) {
    FillIn();
    // A directory under the file's name makes the write fail.
    fs::create_directories(Library.Docs + "9-2-quiz.frm");
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    // The failed save leads to one prompt naming the file, yet the frame still agrees to close.
    EXPECT_TRUE(Frame.CanClose());
    ASSERT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_NE(prompter.Prompts[0].Text.find("9-2-quiz.frm"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(Library.Docs + "9-2-quiz.frm"));
}

}  // namespace

}  // namespace orinthe::test
