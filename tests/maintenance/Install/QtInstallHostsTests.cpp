/*
 * Tests the host that links install work on a background thread to windows on the GUI thread. The
 * tests start an install or a host call on a worker, serve the event loop meanwhile, and check
 * what both sides see: book tabs closing before their files change, quitting and cancelling
 * without half-installed books, and the Downloads window and reminders. The main form, the host
 * and the list of closings are shared by the fixture, and a worker must have ended before the
 * locals it captured go out of scope.
 */
#include "maintenance/Install/QtInstallHosts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "foundation/Settings/PropertyStreamImpl.h"
#include "maintenance/Downloads/Core/DownloadManagers.h"
#include "maintenance/Downloads/DownloadDlgs.h"
#include "maintenance/Install/Core/BookInstallUtils.h"
#include "maintenancecore/Install/InstallFixture.h"
#include "platform/Files.h"
#include "shell/Content/ContentContainers.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/Dialogs/Core/Reminders.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowManagers.h"
#include "support/RegisteredInstances.h"
#include "support/TopLevels.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

// A book frame that notes, as it closes, what its book's text file then holds.
class TWatchingFrame : public TContentFrame {
  public:
    TWatchingFrame(TBookID id, std::string file, std::vector<std::string>& closings)
        : FFile(std::move(file)), FClosings(closings) {
        BookID = id;
    }
    // Reads the file at the moment of closing, so the recorded text shows whether the tab closed
    // before or after the replacement.
    void Closing() override { FClosings.push_back(platform::ReadWholeFile(FFile)); }

  private:
    std::string FFile;
    // Refers to the fixture's list, which must outlive the frame.
    std::vector<std::string>& FClosings;
};

class QtInstallHostTest : public test::InstallFixture {
  protected:
    // Takes a file path relative to the temporary folder. The new frame is handed on to a window,
    // and the tests watch it through a QPointer to notice its deletion.
    TWatchingFrame* Frame(TBookID id, const std::string& file) {
        return new TWatchingFrame(id, Dir.Folder() + file, Closings);
    }
    // Declared before the form and so destroyed after it: frames still open when the form goes can
    // add to the list. The host, built on the form, is declared last and goes first.
    std::vector<std::string> Closings;
    TMainForm Form{nullptr};
    TQtInstallHost InstallHost{&Form};
};

TEST_F(QtInstallHostTest, AFolderInstallClosesTheBooksWindowsBeforeItsFilesAreReplaced) {
    using Clock = std::chrono::system_clock;
    InstallBook(12, 345, "Commentaries/XYZ");
    InstallBook(12, 346, "Commentaries/Other");
    // Dates the installed text two days back, so the disc's file written next is newer as well as
    // different.
    platform::SetFileDate(Dir.Folder() + "library/Commentaries/XYZ/12-345.dat",
                          Clock::now() - std::chrono::hours(48));
    Dir.Write("disc/12-345.dat", "new text");

    // The book in a window of its own, and in a second tab beside another book.
    const std::string text = "library/Commentaries/XYZ/12-345.dat";
    QPointer<TContentFrame> alone = Frame({12, 345}, text);
    Form.WindowManager()->OpenWindow(alone);
    QPointer<TContentFrame> other = Frame({12, 346}, "library/Commentaries/Other/12-346.dat");
    QPointer<TFrameWindow> otherWindow = Form.WindowManager()->OpenWindow(other);
    QPointer<TContentFrame> tab = Frame({12, 345}, text);
    otherWindow->AddFrame(tab);
    // Three frames in two windows: the book alone in one, and the other book with a second tab of
    // it in the next.
    ASSERT_EQ(Form.WindowManager()->GetWindowCount(), 2);

    // As a disc scan does: the install runs on a worker, the tabs close on the GUI thread.
    std::atomic<bool> done = false;
    TFolderInstall result;
    std::thread worker([&] {
        // The result is a plain variable written by the worker; it is read only after join, which
        // makes the write visible here.
        result =
            InstallBookFromFolder(Dir.Folder() + "disc", Dir.Folder() + "library/Commentaries/XYZ",
                                  {12, 345}, InstallHost);
        done = true;
    });
    // The outcome is kept and asserted only after join. An ASSERT here would leave the function
    // with the thread still joinable, and its destructor would then terminate the program.
    const bool finished = orinthe::test::WaitFor([&] { return done.load(); });
    // The worker may wait on the GUI thread: keep serving it until it ends.
    while (!done) QTest::qWait(10);
    worker.join();
    ASSERT_TRUE(finished);

    EXPECT_EQ(result.Result, TFolderInstallResult::firCopied);
    EXPECT_EQ(Dir.Read("library/Commentaries/XYZ/12-345.dat"), "new text");
    // Both tabs of the book closed while its old text was still in place; the other stayed.
    EXPECT_EQ(Closings, (std::vector<std::string>{"old text", "old text"}));
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return !alone && !tab; }));
    // The window that held only this book goes with its tab, while the one with the other book
    // stays with a single frame.
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return Form.WindowManager()->GetWindowCount() == 1; }));
    ASSERT_TRUE(otherWindow && other);
    EXPECT_EQ(Form.WindowManager()->GetWindow(0), otherWindow.data());
    EXPECT_EQ(otherWindow->Container().FrameCount(), 1);
}

TEST_F(QtInstallHostTest, AQuitMidInstallLeavesEachBookAllOldOrAllNewAndJoinsTheWorker) {
    struct TBook {
        int Number;
        std::string Folder;
        // File names mapped to contents, as they are before the install and as they should be
        // after it.
        std::map<std::string, std::string> Old, New;
    };
    std::vector<TBook> books;
    std::vector<std::string> zips;
    for (int n = 0; n < 4; ++n) {
        TBook book{345 + n, "Bibles/B" + std::to_string(n), {}, {}};
        InstallBook(12, book.Number, book.Folder);
        book.Old = Files("library/" + book.Folder);
        const std::string name = "12-" + std::to_string(book.Number);
        const std::string zip = Dir.Folder() + name + ".zip";
        test::WritePackage(zip, book.Folder,
                           {{name + ".mbp", test::MbpText(12, book.Number)},
                            {name + ".dat", std::string(200000, 'n')},
                            {name + ".map", "new map"}});
        // The complete new state: the three packed files and an install.ini that names the book's
        // library folder.
        book.New = {{name + ".mbp", test::MbpText(12, book.Number)},
                    {name + ".dat", std::string(200000, 'n')},
                    {name + ".map", "new map"},
                    {"install.ini", "LibraryPath=" + book.Folder + "\r\n"}};
        books.push_back(book);
        zips.push_back(zip);
    }
    std::atomic<int> installed = 0;
    InstallHost.RunInBackground(
        [&] {
            for (const std::string& zip : zips) {
                // Checked between books, so a quit lets no further package start.
                if (InstallHost.Stopping()) return;
                if (InstallDownloadedBook(zip, InstallHost)) ++installed;
            }
        },
        [] {});
    // Called at once, so the quit may land before, within or between the installs. It must also
    // join the worker, which uses zips and installed by reference.
    InstallHost.FinishWork();  // the event loop has ended: the program quits
    // How many books got through depends on timing, so any number from 0 to 4 is right; what
    // counts is the state of each book below.
    EXPECT_LE(installed.load(), 4);
    for (const TBook& book : books) {
        const auto files = Files("library/" + book.Folder);
        // Whole folders are compared, so a mixture such as a new .dat beside the old .map equals
        // neither side and fails.
        EXPECT_TRUE(files == book.Old || files == book.New) << book.Folder;
    }
}

// The worker waits for the Downloads window without holding the GUI thread; closing the window
// or the program's end lets it go on.
TEST_F(QtInstallHostTest, TheWorkerWaitsForTheDownloadsWindowUntilItClosesOrTheEnd) {
    for (const bool closeIt : {true, false}) {
        SCOPED_TRACE(closeIt ? "closed" : "the end");
        // Each round gets a host of its own, because FinishWork ends it.
        TQtInstallHost host{&Form};
        std::filesystem::create_directories(Dir.Folder() + "downloads");
        TDownloadManager manager(Dir.Folder() + "downloads/");
        std::atomic<bool> returned = false;
        host.RunInBackground(
            [&] {
                host.ShowDownloadsWindow(manager);
                returned = true;
            },
            [] {});
        TDownloadDlg* window = nullptr;
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return (window = test::OpenTopLevel<TDownloadDlg>()); }));
        // Gives a worker that did not wait the time to return, so that the next check would catch
        // it.
        QTest::qWait(100);
        EXPECT_FALSE(returned.load());
        const auto start = std::chrono::steady_clock::now();
        if (closeIt) {
            window->done(QDialog::Rejected);
            EXPECT_TRUE(orinthe::test::WaitFor([&] { return returned.load(); }));
        }
        // In the second round the window is still open, and this call alone has to release the
        // worker. In the first it has already returned.
        host.FinishWork();
        EXPECT_TRUE(returned.load());
        // The bound shows that the worker is let go promptly in both rounds.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    }
}

// The installer's reminders are the shell's: the box offers "Don't show this message again", the
// switch is kept in the desktop's "Reminders.ini", and a switched-off reminder shows no more.
TEST_F(QtInstallHostTest, InstallRemindersKeepTheirSwitchInTheDesktop) {
    // The switch is stored with the desktop, so property streams and a loaded desktop must be
    // there before the first reminder.
    InitPropertyStreams();
    test::TRegisteredInstance<TDesktopSwitch> desktops;
    LoadLastDesktop();
    // Pairs the installer's reminder with the shell message whose text and key it must use.
    const struct {
        TInstallReminder Reminder;
        TReminderMessage Message;
    } cases[] = {
        {TInstallReminder::rmReplaceBook, TReminderMessage::rmReplaceBook},
        {TInstallReminder::rmPendingBookInstalls, TReminderMessage::rmPendingBookInstalls}};
    const auto shown = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TReminderDlg*>(w); d && d->isVisible()) return d;
        // The cast gives both return statements the same type, which the lambda's deduced return
        // type requires.
        return static_cast<TReminderDlg*>(nullptr);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ReminderKey(c.Message));
        // Joined before events are served again, so ShowReminder must return without waiting for
        // the box; if it waited for this thread, the join would never end.
        std::thread worker([&] { InstallHost.ShowReminder(c.Reminder); });
        worker.join();
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return shown() != nullptr; }));
        TReminderDlg* box = shown();
        EXPECT_EQ(box->findChild<QLabel*>("MsgMemo")->text().toStdString(),
                  ReminderText(c.Message));
        box->DontShow()->setChecked(true);
        box->OKButton()->click();
        // Written once the box has gone.
        const std::string file =
            "user/Desktops/" + std::string(kDefaultDesktopName) + "/Reminders.ini";
        EXPECT_TRUE(orinthe::test::WaitFor([&] {
            return shown() == nullptr && std::filesystem::exists(Dir.Path() / file) &&
                   Dir.Read(file).find(ReminderKey(c.Message) + "=1") != std::string::npos;
        }));

        // Switched off: the next one posts nothing that shows.
        InstallHost.ShowReminder(c.Reminder);
        bool after = false;
        // A queued call to the host runs after calls queued to it earlier. Once it has run, a box
        // posted by ShowReminder would have had its turn, so finding none is meaningful.
        QMetaObject::invokeMethod(
            &InstallHost, [&] { after = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return after; }));
        EXPECT_EQ(shown(), nullptr);
    }
}

// The install box counts the files unpacked; its Cancel (Escape) stops the install as a quit
// does: the old book and the package stay, nothing is staged, and the next install runs whole.
TEST_F(QtInstallHostTest, TheInstallBoxCountsTheFilesAndItsCancelKeepsTheOldBook) {
    InstallBook(12, 345, "Bibles/KJV");
    const auto oldFiles = Files("library/Bibles/KJV");
    const std::string zip = Dir.Folder() + "12-345.zip";
    test::WriteManyFilesPackage(zip, "Bibles/KJV", 30000);

    // Starts at -1 to tell "not yet returned" from 0 for a failed and 1 for a successful install.
    std::atomic<int> installed{-1};
    // Not atomic, unlike installed: the completion callback is relied on to run on this thread
    // while WaitFor serves events.
    bool finished = false;
    InstallHost.RunInBackground([&] { installed = InstallDownloadedBook(zip, InstallHost); },
                                [&] { finished = true; });
    QString text;
    ASSERT_TRUE(orinthe::test::WaitFor(
        [&] {
            QDialog* box = InstallHost.InstallBox();
            if (!box) return false;
            text = box->findChild<QLabel*>("MsgLabel")->text();
            // The total is the 30000 files asked for and three more. A count of 0 is passed over
            // so that Escape arrives with files already unpacked.
            return text.startsWith(QString(kInstallingBookText) + " ") &&
                   text.endsWith(" of 30003 files") && !text.contains("... 0 of");
        }))
        << text.toStdString();
    QTest::keyClick(InstallHost.InstallBox(), Qt::Key_Escape);
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return finished; }));
    EXPECT_EQ(installed.load(), 0);
    EXPECT_EQ(InstallHost.InstallBox(), nullptr);
    EXPECT_EQ(Files("library/Bibles/KJV"), oldFiles);
    // The package must survive the cancel, so the book can still be installed later.
    EXPECT_TRUE(std::filesystem::exists(zip));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.Path()))
        EXPECT_EQ(entry.path().filename().string().rfind(kInstallStagingPrefix, 0),
                  std::string::npos)
            << entry.path();
    EXPECT_TRUE(Prompter.Prompts.empty());

    const std::string small = Dir.Folder() + "small.zip";
    test::WritePackage(small, "Bibles/KJV",
                       {{"12-345.mbp", test::MbpText(12, 345)}, {"12-345.dat", "small"}});
    // Reset before the second run, or the wait below would end at once on the first run's result.
    finished = false;
    InstallHost.RunInBackground([&] { installed = InstallDownloadedBook(small, InstallHost); },
                                [&] { finished = true; });
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return finished; }));
    // The same host is used again, so this also shows that the earlier cancel does not carry over
    // to the next install.
    EXPECT_EQ(installed.load(), 1);
    EXPECT_EQ(Dir.Read("library/Bibles/KJV/12-345.dat"), "small");
}

}  // namespace
}  // namespace orinthe
