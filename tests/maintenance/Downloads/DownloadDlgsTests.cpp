/*
 * Exercises the Downloads window, the install step that follows it, the backup window and the
 * downloading dialog against a loopback server and real files. For the Downloads window, a test
 * builds and serves packages, fills the list with Queue and then calls Open, which needs that
 * list. It presses the real buttons and compares the rows, the files under user/Downloads and the
 * requests the server recorded. The window deletes itself on closing, so a null Dialog is the sign
 * that it has closed. Other tests put the work on a separate thread while the test's thread serves
 * the windows.
 */
#include "maintenance/Downloads/DownloadDlgs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <future>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/Library/LibraryManagers.h"
#include "maintenance/Downloads/Core/DownloadQueues.h"
#include "maintenance/Install/BookBackupDlgs.h"
#include "maintenance/Downloads/FileDownloaderDlgs.h"
#include "maintenance/Install/QtInstallHosts.h"
#include "maintenancecore/Downloads/OnlineLibraryFixture.h"
#include "maintenancecore/Install/InstallFixture.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/MainWindow/UserPrompters.h"
#include "support/GuiPauses.h"
#include "support/TabOrders.h"
#include "support/TopLevels.h"
#include "support/ZipFixtures.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;

// Shortens the calls below; the time limit is the shared deadline unless a test gives its own in
// milliseconds.
bool WaitFor(const std::function<bool()>& condition, int ms = test::kDeadlineMs) {
    return orinthe::test::WaitFor(condition, ms);
}

// Keeps a picture of the window when ORINTHE_SHOT_DIR names a folder.
void Shot(QWidget& widget, const char* name) {
    const char* folder = std::getenv("ORINTHE_SHOT_DIR");
    if (!folder) return;
    widget.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

class DownloadDlgTest : public test::OnlineLibraryFixture {
  protected:
    // The user home is the same user/ folder that Queue, Exists and SizeOf work with, so code that
    // looks up the home by itself uses the Downloads folder the tests inspect.
    void SetUp() override {
        OnlineLibraryFixture::SetUp();
        Env.Variables["ORINTHE_USER_HOME"] = Dir.Folder() + "user/";
    }
    // Removes a window that a failed test left open; after a normal close the pointer is null and
    // the delete does nothing. This happens before the members are destroyed, because the window
    // was built on a reference to *Manager.
    void TearDown() override {
        delete Dialog.data();
        OnlineLibraryFixture::TearDown();
    }
    // A real package of the book (about 40 KB, stored), listed with its size.
    std::string MakePackage(int pub, int book, bool listed = true) {
        const std::string data = test::PackageData(pub, book);
        const std::string name = std::to_string(pub) + "-" + std::to_string(book);
        // The package is written outside user/Downloads, so Exists and SizeOf see just what the
        // download itself put there.
        const std::string zip = Dir.Folder() + "pkg-" + name + ".zip";
        test::WritePackage(zip, "Books/" + name,
                           {{name + ".mbp", test::MbpText(pub, book)},
                            {name + ".dat", data, test::TZipFixtureEntry::File, true}});
        std::string bytes = platform::ReadWholeFile(zip);
        // The listed size is that of the finished zip, not of the data inside it. With listed
        // false the caller decides whether the server's list names the book.
        if (listed) List(name, static_cast<int64_t>(bytes.size()));
        return bytes;
    }
    void List(const std::string& name, int64_t size) {
        Sizes += name + "=" + std::to_string(size) + "\r\n";
        Server.Serve("/downloadablebooks.asp", test::TReply::Text(Sizes));
    }
    void Serve(int pub, int book, test::TReply reply) {
        Server.Serve("/downloads/books/" + std::to_string(pub) + "-" + std::to_string(book) + ".zip",
                     std::move(reply));
    }
    // A throttled reply: 4 KB every 40 ms.
    static test::TReply Slow(const std::string& body) {
        // At this pace a package of about 40 KB takes ten blocks or so, roughly 400 ms, which
        // leaves time to press a button in the middle of the transfer.
        test::TReply reply = test::TReply::Text(body);
        reply.BlockSize = 4096;
        reply.BlockDelay = std::chrono::milliseconds(40);
        return reply;
    }
    // Replaces the manager, so a window opened on the previous one must be gone before this is
    // called again.
    void Queue(std::initializer_list<std::pair<int, int>> books) {
        Manager = std::make_unique<TDownloadManager>(Dir.Folder() + "user/Downloads/");
        for (auto [pub, book] : books)
            Manager->Add(TBookID{pub, book}, PackageFileName(TBookID{pub, book}),
                         "Book " + std::to_string(pub) + "-" + std::to_string(book));
    }
    // QDialog::open returns at once, unlike exec, so the test goes on beside the window. The
    // result is caught from the finished signal because the dialog can't be asked once it has
    // deleted itself.
    void Open() {
        Dialog = new TDownloadDlg(*Manager);
        Dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(Dialog, &QDialog::finished, [this](int result) { Result = result; });
        Dialog->open();
        ASSERT_TRUE(orinthe::test::WaitExposed(Dialog));
    }
    QTreeWidgetItem* Row(int index) const { return Dialog->ListView()->topLevelItem(index); }
    // Column 2 is the status. The row must exist, as topLevelItem returns null for an index out of
    // range.
    std::string StatusOf(int index) const { return Row(index)->text(2).toStdString(); }
    void Select(int index) { Dialog->ListView()->setCurrentItem(Row(index)); }
    bool Exists(const std::string& name) const {
        return fs::exists(Dir.Path() / "user" / "Downloads" / name);
    }
    // A missing file gives -1, so a wait such as SizeOf(...) > 8192 may start before the part file
    // exists, and an upper limit also holds when no part file is left.
    int64_t SizeOf(const std::string& name) const {
        std::error_code ec;
        auto size = fs::file_size(Dir.Path() / "user" / "Downloads" / name, ec);
        return ec ? -1 : static_cast<int64_t>(size);
    }
    // Start, and wait until the run stopped by itself.
    void RunToStop() {
        // The first wait sees the run begin; without it the second could pass before anything had
        // started. Both accept a null Dialog, since a run that fetches everything closes the
        // window. A failed ASSERT here leaves just this helper, so callers check Dialog again.
        QTest::mouseClick(Dialog->ControlButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return Dialog.isNull() || Dialog->Running(); }));
        ASSERT_TRUE(WaitFor([&] { return Dialog.isNull() || !Dialog->Running(); }));
    }
    // Close with the keep-or-discard question answered.
    void CloseWith(bool discard) {
        // The question is there as soon as the click returns, so it is opened without blocking.
        // Keeping the list is preselected, and discard has to switch to the other choice before
        // OK.
        QTest::mouseClick(Dialog->CloseButton(), Qt::LeftButton);
        TCancelDownloadsDlg* question = Dialog->CancelDialog();
        ASSERT_TRUE(question);
        EXPECT_EQ(question->windowTitle().toStdString(), kCancelDownloadsCaption);
        EXPECT_TRUE(question->KeepList()->isChecked());
        if (discard) question->DiscardList()->setChecked(true);
        QTest::mouseClick(question->OKButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return Dialog.isNull(); }));
    }

    std::string Sizes;
    std::unique_ptr<TDownloadManager> Manager;
    QPointer<TDownloadDlg> Dialog;
    // Empty until a window has finished, then the result code of the latest one.
    std::optional<int> Result;
};

// The window as it opens, a book the server does not list, and a close that keeps the list.
TEST_F(DownloadDlgTest, TabGoesRoundInTheOrderOfTheLayout) {
    Queue({{12, 1}, {12, 2}});
    Open();
    EXPECT_EQ(test::TabOrderMismatch(Dialog), "");
    CloseWith(false);
}

TEST_F(DownloadDlgTest, AnUnlistedBookIsShownAndKept) {
    Serve(1, 1, test::TReply::Text(MakePackage(1, 1)));
    // Book 3-3 is neither listed nor served: it must end without a size, and the server must see
    // no request for its package.
    Queue({{1, 1}, {3, 3}});
    Open();
    QTreeWidget* list = Dialog->ListView();
    EXPECT_EQ(Dialog->windowTitle().toStdString(), "Downloads");
    EXPECT_EQ(list->headerItem()->text(0), "Name");
    EXPECT_EQ(list->headerItem()->text(1), "Size");
    EXPECT_EQ(list->headerItem()->text(2), "Status");
    EXPECT_EQ(list->columnWidth(0), 180);
    EXPECT_EQ(list->columnWidth(1), 60);
    EXPECT_EQ(list->columnWidth(2), 140);
    EXPECT_TRUE(Row(0)->textAlignment(1) & Qt::AlignRight);
    EXPECT_EQ(Row(0)->text(0), "Book 1-1");
    EXPECT_EQ(StatusOf(0), "Pending");
    EXPECT_EQ(Dialog->StatusLabel()->text().toStdString(), kReadyStatusText);
    EXPECT_EQ(Dialog->ControlButton()->text(), "Start Downloading");
    EXPECT_TRUE(Dialog->ControlButton()->isDefault());
    // Skip and Remove act on the selected row and nothing is selected yet; Select(1) below enables
    // both.
    EXPECT_FALSE(Dialog->SkipButton()->isEnabled());
    EXPECT_FALSE(Dialog->RemoveButton()->isEnabled());
    EXPECT_TRUE(Dialog->CloseButton()->isEnabled());
    Select(1);
    EXPECT_TRUE(Dialog->SkipButton()->isEnabled());
    EXPECT_TRUE(Dialog->RemoveButton()->isEnabled());

    RunToStop();
    // The window stays open because one book could not be fetched, unlike a run that completes the
    // whole list.
    ASSERT_TRUE(Dialog);
    EXPECT_EQ(StatusOf(0), "Completed");
    EXPECT_EQ(StatusOf(1), "Book not yet available for download");
    EXPECT_FALSE(Row(0)->text(1).isEmpty());
    EXPECT_TRUE(Row(1)->text(1).isEmpty());
    EXPECT_TRUE(Server.RequestsTo("/downloads/books/3-3.zip").empty());
    EXPECT_EQ(Dialog->StatusLabel()->text().toStdString(), kReadyStatusText);
    Shot(*Dialog, "w1-downloads-unlisted");

    CloseWith(false);
    EXPECT_EQ(Result, QDialog::Rejected);
    // A second manager on the same folder shows what was saved on disk, apart from what the first
    // one holds in memory.
    TDownloadManager reloaded(Dir.Folder() + "user/Downloads/");
    ASSERT_EQ(reloaded.Count(), 2);
    EXPECT_EQ(reloaded.GetItem(0).Status, dsCompleted);
    EXPECT_EQ(reloaded.GetItem(1).FileName, "3-3.zip");
}

// Pause during a transfer keeps the part file; Start resumes it from a whole block, and the
// window closes by itself once the book is fetched.
TEST_F(DownloadDlgTest, PauseKeepsThePartAndStartResumesAtAWholeBlock) {
    const std::string one = MakePackage(1, 1);
    Serve(1, 1, Slow(one));
    Queue({{1, 1}});
    Open();
    // The meter's worst pause is printed at the end for information; no check depends on it.
    test::TGuiPauseMeter pauses;
    QTest::mouseClick(Dialog->ControlButton(), Qt::LeftButton);
    // More than one block of 8192 bytes must have arrived, or the resume below would start at 0
    // and prove nothing.
    ASSERT_TRUE(WaitFor([&] { return SizeOf("1-1.download") > 12000; }));
    // rfind with position 0 tests that the text starts with the prefix; what follows the bracket
    // changes as the transfer goes on.
    ASSERT_TRUE(WaitFor([&] { return StatusOf(0).rfind("In Progress (", 0) == 0; }));
    EXPECT_EQ(Dialog->ControlButton()->text(), "Pause Downloading");
    EXPECT_EQ(Dialog->StatusLabel()->text().toStdString(), kRunningStatusText);
    EXPECT_FALSE(Dialog->CloseButton()->isEnabled());
    EXPECT_EQ(Row(0)->background(0).color(), QColor(QRgb(kMoneyGreen)));
    EXPECT_EQ(Row(0)->background(2).color(), QColor(QRgb(kMoneyGreen)));
    EXPECT_TRUE(Row(0)->font(2).bold());
    EXPECT_FALSE(Row(0)->font(0).bold());
    Shot(*Dialog, "w1-downloads-running");

    QTest::mouseClick(Dialog->ControlButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !Dialog->Running(); }));
    EXPECT_EQ(StatusOf(0), "Pending");
    // NoBrush means that the highlight was taken away, not painted over with another colour.
    EXPECT_EQ(Row(0)->background(0).style(), Qt::NoBrush);
    EXPECT_FALSE(Row(0)->font(2).bold());
    const int64_t kept = SizeOf("1-1.download");
    ASSERT_GT(kept, 8192);
    ASSERT_LT(kept, static_cast<int64_t>(one.size()));

    QTest::mouseClick(Dialog->ControlButton(), Qt::LeftButton);
    // With its one book fetched the window closes without a question, and the result is Accepted
    // instead of the Rejected that Close gives.
    ASSERT_TRUE(WaitFor([&] { return Dialog.isNull(); }));
    EXPECT_EQ(Result, QDialog::Accepted);
    auto requests = Server.RequestsTo("/downloads/books/1-1.zip");
    ASSERT_EQ(requests.size(), 2u);
    // Integer division rounds down to a whole block. With 20000 bytes kept, 20000 / 8192 is 2, so
    // the request asks for bytes=16384-.
    EXPECT_EQ(requests[1].Header("Range"), "bytes=" + std::to_string(kept / 8192 * 8192) + "-");
    // The bytes after the block boundary arrive twice, 16384 to 19999 in that example. Equality
    // with the package shows that they replaced the old ones and were not added behind them.
    EXPECT_EQ(platform::ReadWholeFile(Dir.Folder() + "user/Downloads/1-1.zip"), one);
    EXPECT_FALSE(Exists("1-1.download"));
    std::cout << "[ gui ] worst pause during a download: " << pauses.Worst() << " ms\n";
}

// Skip goes on with the next book; Remove takes a book out; Discard drops what is unfinished
// with its part file and keeps what was fetched.
TEST_F(DownloadDlgTest, SkipRemoveAndDiscard) {
    const std::string one = MakePackage(1, 1);
    Serve(1, 1, Slow(one));
    Serve(2, 2, test::TReply::Text(MakePackage(2, 2)));
    // Book 4-4 is listed, so its missing request later on is due to its removal and not to a
    // missing size.
    MakePackage(4, 4);
    Queue({{1, 1}, {2, 2}, {4, 4}});
    Open();
    Select(2);
    QTest::mouseClick(Dialog->RemoveButton(), Qt::LeftButton);
    ASSERT_EQ(Dialog->ListView()->topLevelItemCount(), 2);

    QTest::mouseClick(Dialog->ControlButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return SizeOf("1-1.download") > 8192; }));
    Select(0);
    EXPECT_TRUE(Dialog->SkipButton()->isEnabled());
    // The book being fetched can be skipped but not removed.
    EXPECT_FALSE(Dialog->RemoveButton()->isEnabled());
    QTest::mouseClick(Dialog->SkipButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !Dialog->Running(); }));
    // A skipped book goes back to Pending with its part file, and the run ends without trying it
    // again. As it is unfinished, the window stays open.
    EXPECT_EQ(StatusOf(0), "Pending");
    EXPECT_EQ(StatusOf(1), "Completed");
    EXPECT_TRUE(Exists("2-2.zip"));
    EXPECT_TRUE(Exists("1-1.download"));
    EXPECT_TRUE(Server.RequestsTo("/downloads/books/4-4.zip").empty());

    // Discard empties the list of 1-1 and deletes its part file, while the completed 2-2 keeps
    // both its entry and its package.
    CloseWith(true);
    TDownloadManager reloaded(Dir.Folder() + "user/Downloads/");
    ASSERT_EQ(reloaded.Count(), 1);
    EXPECT_EQ(reloaded.GetItem(0).FileName, "2-2.zip");
    EXPECT_FALSE(Exists("1-1.download"));
    EXPECT_TRUE(Exists("2-2.zip"));
}

// A transfer error's box holds the run: the next book is fetched only after OK.
TEST_F(DownloadDlgTest, ATransferErrorsBoxHoldsTheRunUntilOK) {
    test::TReply cut = test::TReply::Text(MakePackage(1, 1));
    // The connection ends after 20000 bytes of a package of about 40 KB, so the book fails in
    // mid-transfer.
    cut.CutAfter = 20000;
    Serve(1, 1, cut);
    Serve(2, 2, test::TReply::Text(MakePackage(2, 2)));
    Queue({{1, 1}, {2, 2}});
    Open();
    QTest::mouseClick(Dialog->ControlButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Dialog->ErrorBox() != nullptr; }));
    QPointer<QMessageBox> box = Dialog->ErrorBox();
    EXPECT_NE(box->text().toStdString().find("1-1.zip"), std::string::npos);
    EXPECT_EQ(StatusOf(0), "Transfer error");
    // Gives the run time to go on wrongly: if the box did not hold it, the request for 2-2 would
    // show up in this interval.
    QTest::qWait(300);
    EXPECT_TRUE(Dialog->Running());
    EXPECT_TRUE(Server.RequestsTo("/downloads/books/2-2.zip").empty());
    Shot(*box, "w1-downloads-error");
    box->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(WaitFor([&] { return !Dialog->Running(); }));
    EXPECT_EQ(Server.RequestsTo("/downloads/books/2-2.zip").size(), 1u);
    EXPECT_EQ(StatusOf(1), "Completed");
    // The failed book's part file is still there after the run has gone on and ended.
    EXPECT_TRUE(Exists("1-1.download"));
}

// Replies that are not the listed package leave no package behind and a window that still
// works: a body longer than listed, a redirect to a closed port, a server error.
TEST_F(DownloadDlgTest, HostileRepliesLeaveNoPackageAndAUsableWindow) {
    const std::string one = MakePackage(1, 1, false);
    // The true size is listed by hand, so the replies below are measured against a correct entry.
    List("1-1", static_cast<int64_t>(one.size()));
    struct TCase {
        const char* title;
        test::TReply reply;
    } cases[] = {
        {"longer than listed", test::TReply::Text(one + std::string(200000, 'x'))},
        {"redirect to a closed port",
         test::TReply::Redirect("http://127.0.0.1:" +
                                std::to_string(test::TLoopbackServer::ClosedPort()) + "/x.zip")},
        {"server error", test::TReply::Text("broken", 500)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The manager reads its saved list from this folder, so what the previous case left must
        // go before Queue makes a new one.
        fs::remove_all(Dir.Path() / "user" / "Downloads");
        Serve(1, 1, c.reply);
        Queue({{1, 1}});
        Open();
        QTest::mouseClick(Dialog->ControlButton(), Qt::LeftButton);
        // The condition itself presses OK, because a case may raise an error box or none, at a
        // moment the test can't foresee. The wait ends when the run has stopped and no box is
        // left.
        ASSERT_TRUE(WaitFor([&] {
            if (Dialog->ErrorBox()) Dialog->ErrorBox()->button(QMessageBox::Ok)->click();
            return !Dialog->Running() && !Dialog->ErrorBox();
        }));
        EXPECT_FALSE(Exists("1-1.zip"));
        // Even the reply with 200000 extra bytes may not make the part file larger than the listed
        // size. SizeOf gives -1 when there is no part file, which also passes.
        EXPECT_LE(SizeOf("1-1.download"), static_cast<int64_t>(one.size()));
        EXPECT_NE(StatusOf(0), "Completed");
        EXPECT_TRUE(Dialog->ControlButton()->isEnabled());
        EXPECT_TRUE(Dialog->CloseButton()->isEnabled());
        CloseWith(false);
    }
}

// The close box and Escape are Close, and do nothing while the run goes on.
TEST_F(DownloadDlgTest, EscapeActsAsCloseOnlyWhileStopped) {
    Serve(1, 1, Slow(MakePackage(1, 1)));
    Queue({{1, 1}});
    Open();
    QTest::mouseClick(Dialog->ControlButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Dialog->Running(); }));
    // Bytes in the part file, so that the stop below has something to keep.
    ASSERT_TRUE(WaitFor([&] { return SizeOf("1-1.download") > 0; }));
    QTest::keyClick(Dialog, Qt::Key_Escape);
    Dialog->close();
    // Lets pending events run, so that a close or a question set off by Escape or close() would
    // have appeared by now.
    QTest::qWait(50);
    ASSERT_TRUE(Dialog);
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_FALSE(Dialog->CancelDialog());
    QTest::mouseClick(Dialog->ControlButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !Dialog->Running(); }));
    // Once the run has stopped, the same close() brings up the question instead of closing at
    // once. OK with the preselected choice keeps the list and the part file.
    Dialog->close();
    ASSERT_TRUE(Dialog->CancelDialog());
    QTest::mouseClick(Dialog->CancelDialog()->OKButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Dialog.isNull(); }));
    EXPECT_TRUE(Exists("1-1.download"));
}

// IShell::PostPromptDownloadedBooks end to end: the queue fills, the main window runs the prompt on a worker,
// the Downloads window fetches the book and closes, the question is answered Yes and the book
// is in the library.
TEST_F(DownloadDlgTest, TheDownloadedBooksStepInstallsTheFetchedBook) {
    // The library manager must outlast the form, host and queue, so these live in an inner block
    // that ends before FreeLibraryManager.
    CreateLibraryManager(std::make_shared<test::TNoPathSupplier>());
    TMessageBoxPrompter boxes;
    TScopedUserPrompter useBoxes(boxes);
    Serve(1, 1, test::TReply::Text(MakePackage(1, 1)));
    {
        TMainForm form(nullptr);
        TQtInstallHost host(&form, &form);
        TProgramDownloadQueue program;
        TManagerDownloadQueue& queue = program.Init(host);
        form.Stages().SetDownloadQueue(&queue);
        auto book = std::make_shared<TLibraryBook>();
        book->PubNum = 1;
        book->BookNum = 1;
        book->Title = "Walk";
        QueueBookDownloads({book}, *program.Manager(), host);

        auto* window = test::OpenTopLevel<TDownloadDlg>();
        ASSERT_TRUE(window);
        EXPECT_EQ(queue.Count(), 1);
        // The GUI thread is free while the prompt waits for the window.
        EXPECT_TRUE(queue.Prompting());
        // The window deletes itself when the book is fetched, so a guarded pointer is needed to
        // see it go.
        QPointer<TDownloadDlg> downloads = window;
        QTest::mouseClick(window->ControlButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return downloads.isNull(); }));

        // The install question is reached through no object the test holds, so it is looked for
        // among the visible top-level windows.
        QMessageBox* question = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) question = b;
            return question != nullptr;
        }));
        EXPECT_EQ(question->text().toStdString(), kOneBookReadyText);
        question->button(QMessageBox::Yes)->click();
        ASSERT_TRUE(WaitFor([&] { return !queue.Prompting(); }));
        // After Yes the book has left the queue, its files lie in the library folder and the
        // downloaded zip is gone.
        EXPECT_EQ(program.Manager()->Count(), 0);
        EXPECT_TRUE(fs::exists(Dir.Path() / "library" / "Books" / "1-1" / "1-1.mbp"));
        EXPECT_FALSE(Exists("1-1.zip"));
        // The form was given a pointer to the queue above, so it is detached before
        // program.Free().
        DetachInstalledDownloadQueue(form, host);
        program.Free();
    }
    FreeLibraryManager();
}

// The "Book Backup" window opens for the backup and closes on every way out.
TEST_F(DownloadDlgTest, TheBookBackupWindowShowsTheBackupAndCloses) {
    TRecordingPrompter prompter;
    TScopedUserPrompter usePrompter(prompter);
    Dir.Write("library/bibles/12-345.mbp", "<bookproperties/>");
    for (int i = 0; i < 20; ++i) Dir.Write("library/bibles/part" + std::to_string(i) + ".dat", "x");
    // Holds the worker at its first step until the test has looked (and pressed Cancel).
    class THeldBackupDlg : public TBookBackupDlg {
      public:
        // Called on the worker. The first call shows its position and then blocks until the test
        // fulfils Go. The exchange lets later calls pass, which is also necessary because
        // get_future may be called just once on a promise.
        void SetPosition(int32_t position) override {
            TBookBackupDlg::SetPosition(position);
            if (!Held.exchange(true)) Go.get_future().wait();
        }
        std::atomic<bool> Held{false};
        std::promise<void> Go;
    };
    TLibraryBook book;
    book.PubNum = 12;
    book.BookNum = 345;
    book.FileName = Dir.Folder() + "library/bibles/12-345.mbp";
    struct TCase {
        const char* title;
        bool cancel;
    } cases[] = {{"written", false}, {"cancelled", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        prompter.Answers = {TPromptAnswer::paYes};
        // Each case needs a new window, since Go can be fulfilled once and Held must start as
        // false.
        THeldBackupDlg window;
        // -1 means that the backup is still running; 0 and 1 are its answers, so a wait for >= 0
        // is a wait for the end.
        std::atomic<int> answer{-1};
        std::thread worker([&] { answer = BackupBook(book, window) ? 1 : 0; });
        ASSERT_TRUE(WaitFor([&] { return window.isVisible() && window.Held.load(); }));
        EXPECT_EQ(window.windowTitle().toStdString(), kBookBackupCaption);
        Shot(window, "w1-book-backup");
        // Cancel is pressed while the worker is held at its first step, so the outcome does not
        // depend on how fast the backup runs.
        if (c.cancel) QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
        window.Go.set_value();
        // Waits here before the join, so that the thread serving the window isn't blocked while
        // the worker is still busy.
        ASSERT_TRUE(WaitFor([&] { return answer.load() >= 0; }));
        worker.join();
        EXPECT_EQ(answer.load(), c.cancel ? 0 : 1);
        ASSERT_TRUE(WaitFor([&] { return !window.isVisible(); }));
        EXPECT_EQ(window.ProgressBar()->maximum() >= 1, true);
    }
}

// The "Downloading" dialog watching a work that runs on another thread: it opens as the work
// starts, shows the count, and its Cancel stops the work.
TEST_F(DownloadDlgTest, TheDownloadingDialogWatchesAWorkRunElsewhere) {
    const std::string zip = Dir.Folder() + "pages.zip";
    // The 200000 bytes make about 49 blocks of 4096, which at 40 ms each take close to two
    // seconds. That is long enough to find the dialog and press Cancel.
    test::WriteZipFixture(zip, {{"news.html", std::string(200000, 'n'), test::TZipFixtureEntry::File,
                                 true}});
    test::TReply slow = test::TReply{.File = zip};
    slow.BlockSize = 4096;
    slow.BlockDelay = std::chrono::milliseconds(40);
    Server.Serve("/pages.zip", slow);
    Server.Serve("/fast.zip", test::TReply{.File = zip});
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "to the end");
        TFileDownloadWatch watch;
        TFileDownloadWork work(Dir.Folder() + "work/");
        work.AddItem(Server.URL(cancel ? "/pages.zip" : "/fast.zip"), Dir.Folder() + "target/", "",
                     0);
        std::atomic<bool> ended{false};
        std::thread worker([&] {
            work.Execute(watch);
            ended = true;
        });
        // The fast download may be over before a dialog is ever seen, so either event ends the
        // wait. Just the slow, cancelled case insists on a dialog, through the else branch below.
        ASSERT_TRUE(WaitFor([&] { return watch.Dialog() != nullptr || ended.load(); }));
        if (QPointer<TFileDownloaderDlg> dialog = watch.Dialog()) {
            EXPECT_EQ(dialog->windowTitle(), "Downloading");
            if (cancel) {
                // Waits for the count to appear, so that Cancel is pressed once the work has
                // reached its file.
                ASSERT_TRUE(WaitFor([&] { return dialog->CountLabel()->text() == "File 1 of 1"; }));
                Shot(*dialog, "w1-downloading-watch");
                QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
            }
        } else {
            EXPECT_FALSE(cancel);
        }
        ASSERT_TRUE(WaitFor([&] { return ended.load(); }));
        worker.join();
        // The dialog goes away after the work has ended, both when it ran to the end and when it
        // was cancelled.
        ASSERT_TRUE(WaitFor([&] { return watch.Dialog() == nullptr; }));
        EXPECT_EQ(work.Items()[0].ResultCode, cancel ? rfCancelled : rfAllCopied);
    }
}

// CustomizeWindowHint replaces the default decorations, so the title is asked for by its own flag
// and the close, minimise, maximise and system menu hints must be absent. Escape must still lead
// to the question, as the close button does.
TEST_F(DownloadDlgTest, TheWindowHasNoBorderIconsAndEscapeStillAsksToClose) {
    Queue({{1, 1}});
    Open();
    const Qt::WindowFlags flags = Dialog->windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowSystemMenuHint));
    QTest::keyClick(Dialog, Qt::Key_Escape);
    ASSERT_TRUE(Dialog->CancelDialog());
    QTest::mouseClick(Dialog->CancelDialog()->OKButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return Dialog.isNull(); }));
}

}  // namespace
}  // namespace orinthe
