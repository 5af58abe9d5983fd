/*
 * Plays through installing books from a disc folder with the real windows: the prompt for missing
 * books, the installer, the scan window and the install box. The fixture lists books as missing,
 * writes a disc into the temporary folder and starts a scan through the installer's own controls.
 * The tests then compare the log, the library files, the prompts and the shell messages with what
 * is expected. Most steps finish only while the event loop runs, so the tests poll with WaitFor
 * before they look at a result.
 */
#include "maintenance/Install/BookInstallers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "maintenance/Downloads/Core/DownloadManagers.h"
#include "maintenance/Install/BookInstallPromptDlgs.h"
#include "maintenance/Install/BookScanDlgs.h"
#include "maintenance/Install/Core/BookInstallUtils.h"
#include "maintenance/Install/QtInstallHosts.h"
#include "maintenance/Library/BookUpdateTypeDlgs.h"
#include "maintenance/Library/LibraryBookActionsImpl.h"
#include "maintenancecore/Install/InstallFixture.h"
#include "reading/ReadingTestSupport.h"
#include "shell/Content/ContentMakers.h"
#include "support/FakeShell.h"
#include "support/GuiPauses.h"
#include "support/TabOrders.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

using test::WaitFor;

// Under a real X server, ORINTHE_SCREENSHOTS names a folder for pictures of the windows.
void Snap(QWidget& widget, const char* name) {
    const QByteArray folder = qgetenv("ORINTHE_SCREENSHOTS");
    if (folder.isEmpty()) return;
    // Pending layout and paint events must run first, or the picture could show the window half
    // laid out.
    QApplication::processEvents();
    widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

class BookInstallerTest : public test::InstallFixture {
  protected:
    // Keeps the shared path inside the test's temporary folder, before a test body runs.
    BookInstallerTest() { SetMorvaPath(cpShared, Dir.Folder() + "shared"); }

    // Puts one and the same object into the library's list and into Missing, so a test can later
    // check by pointer that the installer was given this very book.
    TLibraryBookPtr ListBook(int pub, int book, const std::string& shortName) {
        auto b = std::make_shared<TLibraryBook>();
        b->PubNum = pub;
        b->BookNum = book;
        b->Title = shortName;
        b->ShortName = shortName;
        LibraryManager()->Books().Add(b);
        Missing.Add(b);
        return b;
    }
    // The folder must end with a slash, since the file name is appended as it stands:
    // "library/Walk/WalkDisc/" with 77 and 1 gives disc/library/Walk/WalkDisc/77-1.mbp. The 40
    // parts of 64 KiB add 2.5 MiB, so that the scan has real copying to do while the pauses of the
    // GUI thread are measured.
    void DiscBook(const std::string& folder, int pub, int book) {
        const std::string name = std::to_string(pub) + "-" + std::to_string(book);
        Dir.Write("disc/" + folder + name + ".mbp", test::MbpText(pub, book));
        for (int i = 0; i < 40; ++i)
            Dir.Write("disc/" + folder + "part" + std::to_string(i) + ".dat",
                      std::string(64 * 1024, 'x'));
    }

    // Clicks Begin Searching on the disc folder and waits until the scan window shows "OK",
    // timing the longest pause of the GUI thread meanwhile.
    TBookScanDlg* Search(TBookInstaller& installer) {
        installer.PathCombo()->setEditText(QString::fromStdString(Dir.Folder() + "disc"));
        test::TGuiPauseMeter pauses;
        QTest::mouseClick(installer.ScanButton(), Qt::LeftButton);
        // The click is handled synchronously, so the scan window must already exist here; no
        // waiting is needed.
        TBookScanDlg* scan = installer.ScanDialog();
        EXPECT_NE(scan, nullptr);
        if (!scan) return nullptr;
        // The scan window has one button for two jobs: it cancels while the scan runs and closes
        // the window once it reads "OK". Callers may click it to close only after this wait.
        EXPECT_TRUE(WaitFor([&] { return scan->CancelButton()->text() == "OK"; }));
        WorstPause = pauses.Worst();
        return scan;
    }

    test::TFakeShell FakeShell;
    TLibraryBookList Missing;
    qint64 WorstPause = 0;
};

TEST_F(BookInstallerTest, ADiscInstallsTheWantedBookAndTheLibraryIsRescannedOnce) {
    ListBook(12, 345, "XYZ");
    DiscBook("library/Commentaries/XYZ/", 12, 345);
    // The installer goes away by itself when it is done, so it is held in a QPointer that turns
    // null then; a plain pointer would dangle in the wait below.
    QPointer<TBookInstaller> installer = ShowBookInstaller(Missing, false, Host, nullptr);
    ASSERT_TRUE(installer);
    // Asks whether the option was hidden in its own right, whatever the state of the window around
    // it.
    EXPECT_FALSE(installer->UpdateAll()->isVisibleTo(installer));
    Snap(*installer, "book-installer");

    TBookScanDlg* scan = Search(*installer);
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->StatusLabel()->text(), "Done scanning this CD");
    EXPECT_EQ(scan->LogMemo()->toPlainText(), "Installed XYZ\nCompleted.");
    Snap(*scan, "book-scan");
    std::cout << "worst GUI pause during the scan: " << WorstPause << " ms\n";
    QTest::mouseClick(scan->CancelButton(), Qt::LeftButton);

    // The only wanted book is now installed, so closing the scan window is expected to close the
    // installer too, without a further click.
    EXPECT_TRUE(WaitFor([&] { return installer.isNull(); }));
    EXPECT_EQ(Dir.Read("library/Commentaries/XYZ/12-345.mbp"), test::MbpText(12, 345));
    // The count must be exactly one: a rescan for each installed file or each closed window would
    // show up here.
    EXPECT_EQ(std::count(FakeShell.Messages.begin(), FakeShell.Messages.end(),
                         TShellMessage::smRescanLibrary),
              1);
    EXPECT_TRUE(Prompter.Prompts.empty());
}

// A refused set's reason is read in the activity log without scrolling sideways: long lines
// wrap at the log's width.
TEST_F(BookInstallerTest, ARefusedSetsReasonWrapsInTheLog) {
    ListBook(77, 1, "WalkDisc");
    DiscBook("library/Walk/WalkDisc/", 77, 1);
    Dir.Write("disc/library/sets/a.set",
              "[Contents]\r\nCount=1\r\nbook0=77-1\r\n"
              "[Properties]\r\nLongname=Disc Set Of WalkDisc\r\n");
    // Claims the same book 77-1 as a.set. The first set is taken and this one refused, which is
    // why the expected reason names a.set as the holder.
    Dir.Write("disc/library/sets/b.set",
              "[Contents]\r\nCount=1\r\nbook0=77-1\r\n"
              "[Properties]\r\nLongname=Another Set With A Rather Long Name\r\n");
    QPointer<TBookInstaller> installer = ShowBookInstaller(Missing, false, Host, nullptr);
    ASSERT_TRUE(installer);
    TBookScanDlg* scan = Search(*installer);
    ASSERT_NE(scan, nullptr);
    QPlainTextEdit* log = scan->LogMemo();
    const QString text = log->toPlainText();
    const QString reason = "which the library holds in the set \"Disc Set Of WalkDisc\" (a.set)";
    EXPECT_TRUE(text.contains(reason)) << text.toStdString();
    // The refusal is wider than the log, and still nothing lies beyond its right edge.
    QString refusal;
    for (const QString& line : text.split('\n'))
        if (line.contains(reason)) refusal = line;
    // Guards the check that follows: a line that fits would need no wrapping and prove nothing. If
    // no line held the reason, refusal stays empty, its width is 0 and the test stops here.
    ASSERT_GT(log->fontMetrics().horizontalAdvance(refusal), log->viewport()->width());
    // Lets the log finish its layout before the scroll bar's range is read.
    QApplication::processEvents();
    // A maximum of 0 means there is nothing to scroll to sideways.
    EXPECT_EQ(log->horizontalScrollBar()->maximum(), 0);
    Snap(*scan, "book-scan-refused-set");
    QTest::mouseClick(scan->CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return installer.isNull(); }));
}

TEST_F(BookInstallerTest, ADiscWithoutTheBooksSaysSoAndTheWindowStaysForTheNext) {
    ListBook(12, 345, "XYZ");
    Dir.Write("disc/library/other.txt", "no books here");
    // Built on the stack rather than by ShowBookInstaller, because this window has to outlast the
    // failed scan and take a second click.
    TBookInstaller installer(Missing, Host);
    installer.show();

    TBookScanDlg* scan = Search(installer);
    ASSERT_NE(scan, nullptr);
    QTest::mouseClick(scan->CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !Prompter.Prompts.empty(); }));
    EXPECT_EQ(Prompter.Prompts[0].Text, kNoBooksFromDiscText);
    EXPECT_TRUE(installer.isVisible());
    // The book was not found, so it must still be wanted when the next disc is searched.
    EXPECT_EQ(installer.Wanted().Count(), 1);

    // A folder that is not there: the question, and Cancel ends the click.
    Prompter.Prompts.clear();
    // The answer has to be queued before the click, since the question is asked and answered
    // inside it; the checks after the click therefore need no wait.
    Prompter.Answers.push_back(TPromptAnswer::paCancel);
    installer.PathCombo()->setEditText(QString::fromStdString(Dir.Folder() + "no-disc"));
    QTest::mouseClick(installer.ScanButton(), Qt::LeftButton);
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Text, kInsertDiscText);
    EXPECT_EQ(installer.ScanDialog(), nullptr);
}

// A disc book of many files shows the install box with its count; Cancel in the box or in the scan
// window stops the copy midway: the old book stays whole, nothing is staged, the scan ends.
TEST_F(BookInstallerTest, CancelMidwayThroughADiscBookKeepsTheOldBookAndStagesNothing) {
    // So many files that the copy is still under way when the test sees the box and cancels.
    constexpr int kParts = 20000;
    for (const bool fromBox : {true, false}) {
        SCOPED_TRACE(fromBox ? "the install box" : "the scan window");
        // Both rounds use the same folders and the same library list, so what the first round left
        // must go before the second writes its book.
        std::filesystem::remove_all(Dir.Path() / "library");
        std::filesystem::remove_all(Dir.Path() / "disc");
        LibraryManager()->Books().Clear();
        WriteManyFilesDiscBook("Bibles/KJV", kParts);
        // Snapshot of the installed book before the scan starts; the cancelled copy must leave
        // names and contents equal to it.
        const auto oldFiles = Files("library/Bibles/KJV");

        TQtInstallHost host;
        TLibraryBookList wanted;
        QPointer<TBookScanDlg> scan =
            ScanLibraryDisc(Dir.Folder() + "disc", wanted, true, host, nullptr, {});
        QString text;
        ASSERT_TRUE(orinthe::test::WaitFor(
            [&] {
                QDialog* box = host.InstallBox();
                if (!box) return false;
                text = box->findChild<QLabel*>("MsgLabel")->text();
                // Waits for a count past zero, such as "57 of 20002 files", where 20002 is kParts
                // + 2. Cancelling at "0 of" would stop the copy before a file was unpacked and
                // would not test the midway case. The text is kept outside the lambda so a timeout
                // can print the last one seen.
                return text.startsWith(QString(kInstallingBookText) + " ") &&
                       text.endsWith(" of " + QString::number(kParts + 2) + " files") &&
                       !text.contains("... 0 of");
            }))
            << text.toStdString();
        if (fromBox)
            QTest::keyClick(host.InstallBox(), Qt::Key_Escape);
        else
            QTest::mouseClick(scan->CancelButton(), Qt::LeftButton);
        // Either way of cancelling must end the whole scan, which shows when the button turns to
        // "OK".
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return scan->CancelButton()->text() == "OK"; }));
        EXPECT_TRUE(WaitFor([&] { return host.InstallBox() == nullptr; }));
        EXPECT_EQ(Files("library/Bibles/KJV"), oldFiles);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.Path()))
            EXPECT_EQ(entry.path().filename().string().rfind(kInstallStagingPrefix, 0),
                      std::string::npos)
                << entry.path();
        EXPECT_EQ(scan->InstalledCount(), 0);
        EXPECT_NE(scan->LogMemo()->toPlainText().indexOf("could not be installed"), -1)
            << scan->LogMemo()->toPlainText().toStdString();
        // The same button that cancelled above now closes the window. The wait below matters as
        // well: host and wanted belong to this round and must outlive the scan window.
        QTest::mouseClick(scan->CancelButton(), Qt::LeftButton);
        EXPECT_TRUE(WaitFor([&] { return scan.isNull(); }));
        EXPECT_TRUE(Prompter.Prompts.empty());
    }
}

TEST_F(BookInstallerTest, TheMissingBooksPromptLeadsToTheInstallerForTheChosenBooks) {
    TLibraryBookPtr clicked = ListBook(12, 345, "XYZ");
    ListBook(12, 346, "Other");
    // With nothing to install no window opens; the caller gets null and the user a message
    // instead.
    EXPECT_EQ(ShowBookInstaller({}, false, Host, nullptr), nullptr);
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Text, kNoMissingBooksText);

    PromptInstallMissingBooks(clicked, Missing, Host, nullptr);
    auto* prompt = qobject_cast<TBookInstallPromptDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(prompt, nullptr);
    // The clicked book is named by itself and left out of the count: two books are missing, so "1
    // other book" remains.
    EXPECT_EQ(prompt->MsgLabel()->text().toStdString(),
              "XYZ is not installed.\n\nYour library is also missing 1 other book.");
    EXPECT_TRUE(prompt->AllMissing()->isChecked());
    Snap(*prompt, "install-missing-books");
    // Narrows the choice from both missing books to the clicked one, which the installer's wanted
    // list must reflect.
    prompt->OnlyPrimary()->setChecked(true);
    QTest::mouseClick(prompt->CDButton(), Qt::LeftButton);

    // The installer replaces the prompt as the active modal window only after events have run, so
    // the test polls for the window's type.
    ASSERT_TRUE(WaitFor([] {
        return qobject_cast<TBookInstaller*>(QApplication::activeModalWidget()) != nullptr;
    }));
    auto* installer = qobject_cast<TBookInstaller*>(QApplication::activeModalWidget());
    ASSERT_EQ(installer->Wanted().Count(), 1);
    EXPECT_EQ(installer->Wanted()[0], clicked);
    QTest::mouseClick(installer->DoneButton(), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
}

TEST_F(BookInstallerTest, TabGoesRoundEachWindowInTheOrderOfItsLayout) {
    TLibraryBookPtr clicked = ListBook(12, 345, "XYZ");
    ListBook(12, 346, "Other");
    DiscBook("library/Commentaries/XYZ/", 12, 345);
    PromptInstallMissingBooks(clicked, Missing, Host, nullptr);
    auto* prompt = qobject_cast<TBookInstallPromptDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(test::TabOrderMismatch(prompt), "") << "prompt";
    // The prompt is modal and would block the installer opened next.
    prompt->reject();
    QPointer<TBookInstaller> installer = ShowBookInstaller(Missing, false, Host, nullptr);
    ASSERT_TRUE(installer);
    EXPECT_EQ(test::TabOrderMismatch(installer), "") << "installer";
    TBookScanDlg* scan = Search(*installer);
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(test::TabOrderMismatch(scan), "") << "scan";
    QTest::mouseClick(scan->CancelButton(), Qt::LeftButton);
    // The disc holds only one of the two missing books, so the installer may stay open for the
    // other. The QPointer tells whether there is still a window to close.
    if (installer) installer->DoneButton()->click();
    EXPECT_TRUE(WaitFor([&] { return installer.isNull(); }));
}

TEST_F(BookInstallerTest, UpdateFromCDOpensTheInstallerWithItsUpdateOption) {
    TLibraryBookPtr book = ListBook(12, 345, "XYZ");
    TLibraryBookActionsImpl actions(nullptr);
    actions.SetInstallHost(&Host);
    // Queued before UpdateBooks is called, so that it fires from the event loop that runs while
    // the question is open. It then waits for the dialog and picks the CD; the type is checked
    // again because the wait may have timed out.
    QTimer::singleShot(0, [] {
        WaitFor([] {
            return qobject_cast<TBookUpdateTypeDlg*>(QApplication::activeModalWidget()) != nullptr;
        });
        if (auto* dialog = qobject_cast<TBookUpdateTypeDlg*>(QApplication::activeModalWidget()))
            QTest::mouseClick(dialog->FromCDButton(), Qt::LeftButton);
    });
    actions.UpdateBooks({book}, "");

    ASSERT_TRUE(WaitFor([] {
        return qobject_cast<TBookInstaller*>(QApplication::activeModalWidget()) != nullptr;
    }));
    auto* installer = qobject_cast<TBookInstaller*>(QApplication::activeModalWidget());
    // The counterpart of the plain install, where the same option is hidden.
    EXPECT_TRUE(installer->UpdateAll()->isVisibleTo(installer));
    EXPECT_EQ(installer->Wanted().Count(), 1);
    QTest::mouseClick(installer->DoneButton(), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
}

}  // namespace
}  // namespace orinthe
