/*
 * Drives the download dialog from opening to closing against a loopback server and a temporary
 * folder. A test registers replies on the server, then calls Run, which queues one item, opens the
 * dialog, lets the test act on it and waits for it to go. The outcome is read from the answer, the
 * item's result code, the files in the target folder and the prompts caught by the recording
 * prompter.
 */
#include "maintenance/Downloads/FileDownloaderDlgs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>

#include "engine/UserPrompts.h"
#include "reading/ReadingTestSupport.h"
#include "support/GuiPauses.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "support/ZipFixtures.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;
using test::WaitFor;

class FileDownloaderDlgTest : public ::testing::Test {
  protected:
    // Runs the dialog over one item until it closed; the answer, or nullopt when it never did.
    std::optional<bool> Run(const std::string& path,
                            const std::function<void(TFileDownloaderDlg&)>& whileRunning = {}) {
        TFileDownloadWork work(Dir.Folder() + "work/");
        Work = &work;
        work.AddItem(Server.URL(path), Dir.Folder() + "target/", "", 0);
        std::optional<bool> answer;
        QPointer<TFileDownloaderDlg> dialog =
            RunFileDownloader(work, nullptr, [&](bool ran) { answer = ran; });
        EXPECT_TRUE(dialog);
        test::TGuiPauseMeter pauses;
        if (whileRunning && dialog) whileRunning(*dialog);
        // The answer alone is not enough: work lives in this stack frame, so the dialog using it
        // must be gone before Run returns.
        EXPECT_TRUE(WaitFor([&] { return answer.has_value() && dialog.isNull(); })) << path;
        Code = work.Items()[0].ResultCode;
        WorstPause = std::max(WorstPause, pauses.Worst());
        Work = nullptr;
        return answer;
    }
    std::vector<std::string> TargetFiles() const {
        std::vector<std::string> names;
        // With an error code, a missing target folder gives an empty list instead of an exception.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(Dir.Path() / "target", ec))
            names.push_back(entry.path().filename().string());
        return names;
    }

    test::TTempDir Dir;
    test::TLoopbackServer Server;
    TRecordingPrompter Prompter;
    TScopedUserPrompter UsePrompter{Prompter};
    TFileDownloadWork* Work = nullptr;
    uint8_t Code = 0;
    qint64 WorstPause = 0;
};

TEST_F(FileDownloaderDlgTest, FilesArriveAndFailuresCopyNothingWithAMessage) {
    const std::string zip = Dir.Folder() + "pages.zip";
    test::WriteZipFixture(zip, {{"sub/news.html", "<p>news</p>"}});
    Server.Serve("/pages.zip", test::TReply{.File = zip});
    // The text opens with the ZIP signature but holds no archive, so the transfer succeeds and the
    // failure comes from unpacking.
    Server.Serve("/bad.zip", test::TReply::Text("PK\x03\x04 this is no archive"));

    EXPECT_EQ(Run("/pages.zip"), true);
    EXPECT_EQ(Code, rfAllCopied);
    EXPECT_EQ(TargetFiles(), std::vector<std::string>{"news.html"});
    EXPECT_TRUE(Prompter.Prompts.empty());

    // Clears the first run's news.html, which would otherwise be taken for a file copied by a
    // failed download.
    fs::remove_all(Dir.Path() / "target");
    for (const char* path : {"/missing.zip", "/bad.zip"}) {
        Prompter.Prompts.clear();
        EXPECT_EQ(Run(path), false) << path;
        EXPECT_EQ(Code, rfFailed) << path;
        EXPECT_TRUE(TargetFiles().empty()) << path;
        ASSERT_EQ(Prompter.Prompts.size(), 1u) << path;
        EXPECT_EQ(Prompter.Prompts[0].Kind, TPromptKind::pkError);
    }
}

TEST_F(FileDownloaderDlgTest, CancelStopsAThrottledTransferAndMarksTheItem) {
    // 512 KiB in blocks of 4 KiB makes 128 blocks; at 20 ms each the transfer takes about 2.5
    // seconds, long enough to click Cancel midway.
    test::TReply slow = test::TReply::Text(std::string(512 * 1024, 'x'));
    slow.BlockSize = 4096;
    slow.BlockDelay = std::chrono::milliseconds(20);
    Server.Serve("/slow.dat", slow);

    const auto answer = Run("/slow.dat", [](TFileDownloaderDlg& dialog) {
        ASSERT_TRUE(WaitFor([&] { return dialog.ProgressBar()->value() > 0; }));
        EXPECT_EQ(dialog.CountLabel()->text(), "File 1 of 1");
        EXPECT_EQ(dialog.WaitLabel()->text(), kOneFileWaitText);
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    });
    // Cancelling still answers true, unlike a failed download; only the result code tells it from
    // a finished one.
    EXPECT_EQ(answer, true);
    EXPECT_EQ(Code, rfCancelled);
    EXPECT_TRUE(TargetFiles().empty());
    EXPECT_TRUE(Prompter.Prompts.empty());
    std::cout << "worst GUI pause during the download: " << WorstPause << " ms\n";
}

}  // namespace
}  // namespace orinthe
