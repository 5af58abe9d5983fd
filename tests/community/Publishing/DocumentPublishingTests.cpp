/*
 * Drives the publishing wizard as a user would, with a stubbed server behind it, and checks what
 * it asks, sends and reports. The fixture sets up the brand, the URL manager, the document and the
 * logged-in user, all before Open(), which adds the category file and starts the wizard.
 * RunToStatus() then walks the pages up to the upload. Results are read from three shared places:
 * the requests Stub collected, the messages Shell counted and the Published counter.
 */
#include "community/Publishing/DocumentPublishing.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

#include <filesystem>

#include "community/CommunityWindowFixture.h"
#include "community/Library/CLTreeFrames.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Program/Brands.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/DataPaths.h"
#include "maintenance/Connections/Core/URLManagers.h"
#include "platform/Files.h"
#include "support/FakeShell.h"
#include "support/PublisherStub.h"
#include "support/TabOrders.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

using test::TPublisherStub;
using test::TRecordedRequest;

// The backslash puts category 3 under category 1, so the tree has two top rows: row 0 is Sermons
// with the child Easter, row 1 is Prayer. Click() and the expected category numbers depend on this
// layout.
constexpr const char* kInfo =
    "[Brands]\r\n4=7\r\n[Sets]\r\n7=Fennick\r\n[SetContents]\r\n7=1\r\n7=3\r\n7=4\r\n"
    "[Categories]\r\n1=Sermons\r\n3=Sermons\\Easter\r\n4=Prayer\r\n[Counts]\r\n1=2\r\n3=12\r\n";

class DocumentPublishingTest : public test::CommunityWindowFixture {
  protected:
    // The brands file has to be on disk before InitBrands() runs, and the service path has to be
    // served before a wizard can reach it.
    void SetUp() override {
        CommunityWindowFixture::SetUp();
        const std::string brands = GetUserDataFile(dfData, BrandsFileName);
        std::filesystem::create_directories(std::filesystem::path(brands).parent_path());
        platform::WriteFileAtomic(brands,
                                  "[4]\r\nName=Fennick\r\nPath=Fennick\r\nDefaultGroups=0\r\n");
        InitBrands(0, 0);
        SetCommandLineParams({});
        URLs.Emplace();
        Server.Serve(test::kServicePath,
                     [this](const TRecordedRequest& r) { return Stub.Handle(r); });
        std::string text = "<html><head><title>Advent</title></head><body>";
        // A fixed seed gives the same document on every run. The unsigned product wraps at 32
        // bits, which is well defined; the first step gives 3429651764, whose upper half is 52332,
        // and 52332 % 26 = 20 makes the letter 'u'. The upper half is used because the low bits of
        // such a generator repeat after short periods.
        uint32_t x = 7;
        while (text.size() < 60000) {
            x = x * 1103515245 + 12345;
            text += char('a' + (x >> 16) % 26);
        }
        Document = Dir.Write("My Documents/advent.html", text);
        Info.Author = "John Smith";
        Info.Title = "Advent";
        CurrentUser()->SetUser(9, "john", "John", "Smith");
    }
    void TearDown() override {
        URLs.Reset();
        FreeBrands();
        CommunityWindowFixture::TearDown();
    }
    // ORINTHE_SHOT_DIR keeps a picture of the wizard's pages.
    static void Shot(QWidget* widget, const char* name) {
        // Without the variable this returns before the wait, so ordinary runs lose no time here.
        const QByteArray folder = qgetenv("ORINTHE_SHOT_DIR");
        if (folder.isEmpty() || !widget) return;
        QTest::qWait(200);
        widget->grab().save(QString::fromUtf8(folder) + "/" + name);
    }
    // The category file is written here and not in SetUp(), so a test can also call
    // PublishDocument() without categories. The returned QPointer turns null once the dialog is
    // destroyed, which is how the tests notice its end.
    QPointer<TPublishDlg> Open() {
        Dir.Write("Data/clcache.dat", kInfo);
        return PublishDocument(Document, Info, nullptr, [this] { ++Published; });
    }
    // Selects a category with real mouse events. A child of -1 means the top-level row itself;
    // Click(dialog, 0, 0) opens Sermons and hits Easter. The parent must be expanded first, since
    // visualRect() is empty for a row that is not shown.
    void Click(TPublishDlg& dialog, int row, int child = -1) {
        QTreeView* tree = dialog.CategoryTree()->Tree();
        QModelIndex index = dialog.CategoryTree()->Model()->index(row, 0);
        if (child >= 0) {
            tree->expand(index);
            index = dialog.CategoryTree()->Model()->index(child, 0, index);
        }
        const QPoint at = tree->visualRect(index).center();
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
    }
    // Through the pages to the run.
    void RunToStatus(TPublishDlg& dialog) {
        dialog.NextButton()->click();
        Click(dialog, 1);
        dialog.NextButton()->click();
        dialog.Summary()->setPlainText("A summary");
        dialog.Keywords()->setText("advent");
        dialog.NextButton()->click();
        // A fatal assertion leaves just this helper; the calling test carries on after it.
        ASSERT_EQ(dialog.Page(), TPublishPage::ppStatus);
    }

    TRegistered<TURLManager> URLs;
    test::TFakeShell Shell;
    TPublisherStub Stub;
    std::string Document;
    TDocumentInfo Info;
    // Raised by the callback that Open() passes in: 1 after a finished upload, still 0 after
    // cancelled ones.
    int Published = 0;
};

// The second call lacks both the file and the categories, and the last prompt must be the one
// about the file.
TEST_F(DocumentPublishingTest, WithoutCategoriesOrFileNoWizard) {
    EXPECT_EQ(PublishDocument(Document, Info, nullptr, {}), nullptr);
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Text, NoCategoriesForPublishing);
    EXPECT_EQ(PublishDocument(Dir.Folder() + "gone.html", Info, nullptr, {}), nullptr);
    EXPECT_EQ(Prompter.Prompts.back().Text,
              "The file " + Dir.Folder() + "gone.html was not found.");
}

TEST_F(DocumentPublishingTest, PagesCategoryChoiceAndInfoChecks) {
    QPointer<TPublishDlg> dialog = Open();
    ASSERT_TRUE(dialog);
    // The window must be on screen before clicks can be aimed at tree rows and focus can be
    // checked.
    ASSERT_TRUE(orinthe::test::WaitExposed(dialog));
    EXPECT_EQ(dialog->windowTitle(), "Publishing Wizard");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("Author")->text(), "John Smith");
    EXPECT_FALSE(dialog->BackButton()->isEnabled());
    Shot(dialog, "g3-wizard-1-intro.png");
    dialog->NextButton()->click();
    EXPECT_EQ(dialog->Page(), TPublishPage::ppCategory);
    EXPECT_FALSE(dialog->NextButton()->isEnabled());
    Click(*dialog, 1);  // Prayer, a leaf
    EXPECT_TRUE(dialog->NextButton()->isEnabled());
    EXPECT_EQ(dialog->Category(), 4);
    Click(*dialog, 0);  // Sermons, a parent: the choice goes
    EXPECT_FALSE(dialog->NextButton()->isEnabled());
    Click(*dialog, 0, 0);  // Sermons\Easter
    EXPECT_EQ(dialog->Category(), 3);
    Shot(dialog, "g3-wizard-2-category.png");
    dialog->NextButton()->click();
    EXPECT_EQ(dialog->NextButton()->text(), "Finish");
    EXPECT_EQ(dialog->focusWidget(), dialog->Summary());
    dialog->NextButton()->click();
    EXPECT_EQ(Prompter.Prompts.back().Text, "The summary field must be filled in.");
    // Text set by code is cut as well: 200 characters go in and 120 stay.
    dialog->Summary()->setPlainText(QString(200, 'x'));
    EXPECT_EQ(dialog->Summary()->toPlainText().size(), 120);
    // Three spaces get past the summary check, so the next complaint is about the keywords and the
    // page stays ppInfo.
    dialog->Summary()->setPlainText("   ");
    dialog->NextButton()->click();
    EXPECT_EQ(Prompter.Prompts.back().Text, "You must enter at least one keyword.");
    EXPECT_EQ(dialog->Page(), TPublishPage::ppInfo);
    dialog->BackButton()->click();
    EXPECT_EQ(dialog->Page(), TPublishPage::ppCategory);
    // Easter is still chosen after going back, so Next is enabled without another click.
    EXPECT_TRUE(dialog->NextButton()->isEnabled());
    dialog->NextButton()->click();
    dialog->Keywords()->setText("advent");
    Shot(dialog, "g3-wizard-3-info.png");
    dialog->NextButton()->click();
    EXPECT_EQ(dialog->Page(), TPublishPage::ppStatus);
    EXPECT_FALSE(dialog->BackButton()->isEnabled());
    EXPECT_FALSE(dialog->NextButton()->isEnabled());
    // The upload runs on a worker, so its end has to be waited for.
    ASSERT_TRUE(WaitFor([&] { return dialog->DoneLabel()->isVisible(); }));
    EXPECT_EQ(dialog->StatusLine()->text(), "Complete.");
    EXPECT_EQ(dialog->CancelButton()->text(), "Close");
    EXPECT_EQ(Published, 1);
    // The main window is told to fetch the community library's tree again.
    EXPECT_EQ(Shell.CountOf(TShellMessage::smReloadCommunityLibrary), 1);
    Shot(dialog, "g3-wizard-4-complete.png");
    dialog->CancelButton()->click();
    EXPECT_TRUE(WaitFor([&] { return dialog.isNull(); }));
}

// Compares the tab order with the layout page by page; an empty string means no mismatch. A leaf
// is clicked on the category page because Next stays disabled without one and the info page could
// not be reached.
TEST_F(DocumentPublishingTest, TabGoesRoundEachPageInTheOrderOfItsLayout) {
    QPointer<TPublishDlg> dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(test::TabOrderMismatch(dialog), "") << "intro";
    dialog->NextButton()->click();
    Click(*dialog, 1);
    EXPECT_EQ(test::TabOrderMismatch(dialog), "") << "category";
    dialog->NextButton()->click();
    ASSERT_EQ(dialog->Page(), TPublishPage::ppInfo);
    EXPECT_EQ(test::TabOrderMismatch(dialog), "") << "info";
    dialog->reject();
}

TEST_F(DocumentPublishingTest, CancelThenCloseAndTheCloseBoxDuringTheRun) {
    // Slows the stub down so that the upload is still under way when the test cancels or closes.
    Stub.PartDelay = std::chrono::milliseconds(300);
    {
        QPointer<TPublishDlg> dialog = Open();
        RunToStatus(*dialog);
        ASSERT_TRUE(
            WaitFor([&] { return dialog->StatusLine()->text() == "Uploading document..."; }));
        dialog->CancelButton()->click();
        ASSERT_TRUE(WaitFor([&] { return dialog->StatusLine()->text() == "Cancelled."; }));
        // The status text may change before the worker has ended. Both are waited for, because
        // closing during the run takes the other path, tested in the second block.
        ASSERT_TRUE(WaitFor([&] { return !dialog->Running(); }));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(Stub.Cancelled.empty()) << "a cancelled upload is left to the server";
        dialog->CancelButton()->click();
        EXPECT_TRUE(WaitFor([&] { return dialog.isNull(); }));
    }
    {
        QPointer<TPublishDlg> dialog = Open();
        RunToStatus(*dialog);
        ASSERT_TRUE(
            WaitFor([&] { return dialog->StatusLine()->text() == "Uploading document..."; }));
        // Closing during the run must not destroy the dialog at once: it has to exist right after
        // close() and goes away later, when the wait below sees the pointer turn null.
        dialog->close();
        EXPECT_FALSE(dialog.isNull()) << "freed while the worker runs";
        EXPECT_TRUE(WaitFor([&] { return dialog.isNull(); }));
        EXPECT_TRUE(Stub.Cancelled.empty());
    }
    // Stub gathers operations from both blocks, so this covers the cancelled run and the closed
    // one together.
    EXPECT_EQ(std::count(Stub.Operations.begin(), Stub.Operations.end(), "FinalizeDocument"), 0);
    EXPECT_EQ(Published, 0);
    EXPECT_EQ(Shell.CountOf(TShellMessage::smReloadCommunityLibrary), 0);
}

}  // namespace
}  // namespace orinthe
