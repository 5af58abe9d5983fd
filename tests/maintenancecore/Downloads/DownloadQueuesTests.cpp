/*
 * Checks the prompt that offers downloaded books for installation, with a recording host, scripted
 * answers and an installer supplied by each test. If some book is still to be downloaded, the
 * downloads window comes first; then completed books are asked about, and a pending reminder is
 * left if any of them remain. The outcome is read from the host's calls, the prompts shown and a
 * fresh manager on the same folder. One test runs the prompt on a real thread to check who may
 * read the count meanwhile and what happens to a second prompt.
 */
#include "maintenance/Downloads/Core/DownloadQueues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <stdexcept>
#include <thread>

#include "foundation/Logs/AppLogs.h"
#include "maintenancecore/Install/InstallFixture.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;

class DownloadQueuesTest : public test::InstallFixture {
  protected:
    // Five books queued, the first four downloaded.
    void FillQueue() {
        fs::remove_all(Dir.Path() / "Downloads");
        {
            TDownloadManager setup(Dir.Folder() + "Downloads");
            for (int i = 1; i <= 5; ++i)
                setup.Add(TBookID{i, i}, PackageFileName(TBookID{i, i}),
                          "Book " + std::to_string(i));
        }
        // The zips are written once the setup manager is gone, so the manager a test opens
        // afterwards finds books 1 to 4 completed. Book 5 has no file and stays pending, which
        // brings up the downloads window.
        for (int i = 1; i <= 4; ++i)
            Dir.Write("Downloads/" + std::to_string(i) + "-" + std::to_string(i) + ".zip", "z");
    }
    std::vector<std::string> Queued() {
        std::vector<std::string> queued;
        // A new manager sees what was stored on disk rather than the state in memory; sorting
        // makes the comparison independent of queue order.
        TDownloadManager reloaded(Dir.Folder() + "Downloads");
        for (int i = 0; i < reloaded.Count(); ++i) queued.push_back(reloaded.GetItem(i).FileName);
        std::sort(queued.begin(), queued.end());
        return queued;
    }
};

// The prompt with an installer that answers false for one package and raises for another.
TEST_F(DownloadQueuesTest, ThePromptInstallsWhatItCanAndKeepsTheRest) {
    const std::string many =
        "There are 4 books downloaded and ready to install. Would you like to install these "
        "books now?";
    struct TCase {
        const char* title;
        std::vector<TPromptAnswer> answers;
        // The value handed to the completion callback: true once the user chose to install, even
        // though two of the four packages fail.
        bool installed;
        std::vector<std::string> left;  // file names left in the queue
        std::vector<std::string> calls;
    } cases[] = {
        {"yes installs, one fails and one raises",
         {TPromptAnswer::paYes},
         true,
         {"2-2.zip", "3-3.zip", "5-5.zip"},
         {"downloads window", "reminder pending"}},
        {"no leaves them",
         {TPromptAnswer::paNo},
         false,
         {"1-1.zip", "2-2.zip", "3-3.zip", "4-4.zip", "5-5.zip"},
         {"downloads window", "reminder pending"}},
        {"cancel and yes deletes the completed ones",
         {TPromptAnswer::paCancel, TPromptAnswer::paYes},
         false,
         {"5-5.zip"},
         {"downloads window"}},
        {"cancel and no keeps them",
         {TPromptAnswer::paCancel, TPromptAnswer::paNo},
         false,
         {"1-1.zip", "2-2.zip", "3-3.zip", "4-4.zip", "5-5.zip"},
         {"downloads window", "reminder pending"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        FillQueue();
        Host.Calls.clear();
        Prompter.Prompts.clear();
        Prompter.Answers.assign(c.answers.begin(), c.answers.end());
        TDownloadManager manager(Dir.Folder() + "Downloads");
        std::vector<std::string> tried;
        TManagerDownloadQueue queue(manager, Host, [&](const std::string& zip) {
            tried.push_back(fs::path(zip).filename());
            if (zip.find("3-3") != std::string::npos) throw std::runtime_error("no install.ini");
            if (zip.find("2-2") != std::string::npos) return false;
            // The installer removes the zip only when it succeeds; a refused or raising package
            // keeps its file.
            fs::remove(zip);
            return true;
        });
        int done = 0;
        bool installed = false;
        queue.RunPrompt(Prompter, [&](bool answer) {
            ++done;
            installed = answer;
        });
        EXPECT_EQ(done, 1);
        EXPECT_EQ(installed, c.installed);
        ASSERT_FALSE(Prompter.Prompts.empty());
        EXPECT_EQ(Prompter.Prompts[0].Text, many);
        EXPECT_EQ(Queued(), c.left);
        EXPECT_EQ(Host.Calls, c.calls);
        if (c.installed) {
            // Packages are tried from the end of the queue, so removing an installed entry does
            // not shift those still to come. The exception for book 3 does not keep 2 and 1 from
            // being tried.
            EXPECT_EQ(tried, (std::vector<std::string>{"4-4.zip", "3-3.zip", "2-2.zip", "1-1.zip"}));
            // The question and one message: the raised error is shown with the book's title and
            // the exception's text, while a plain false from the installer for book 2 brings up no
            // prompt.
            ASSERT_EQ(Prompter.Prompts.size(), 2u);
            EXPECT_NE(Prompter.Prompts[1].Text.find("Book 3 could not be installed"),
                      std::string::npos);
            EXPECT_NE(Prompter.Prompts[1].Text.find("no install.ini"), std::string::npos);
        }
    }
}

TEST_F(DownloadQueuesTest, OneCompletedBookIsAskedAboutInTheSingular) {
    {
        TDownloadManager setup(Dir.Folder() + "Downloads");
        setup.Add(TBookID{1, 1}, "1-1.zip", "One");
    }
    Dir.Write("Downloads/1-1.zip", "z");
    TDownloadManager manager(Dir.Folder() + "Downloads");
    TManagerDownloadQueue queue(manager, Host, [](const std::string&) { return true; });
    Prompter.Answers = {TPromptAnswer::paNo};
    // An empty completion callback is allowed.
    queue.RunPrompt(Prompter, {});
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Text, kOneBookReadyText);
    // Nothing is left to download, so the downloads window is not shown, only the reminder for the
    // book that was declined.
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"reminder pending"}));
}

// A package the user deleted after its install failed is fetched again, not installed from a
// file that is gone.
TEST_F(DownloadQueuesTest, AZipDeletedAfterAFailedInstallIsDownloadedAgain) {
    {
        TDownloadManager setup(Dir.Folder() + "Downloads");
        setup.Add(TBookID{1, 1}, "1-1.zip", "One");
    }
    Dir.Write("Downloads/1-1.zip", "z");
    TDownloadManager manager(Dir.Folder() + "Downloads");
    std::vector<std::string> tried;
    TManagerDownloadQueue queue(manager, Host, [&](const std::string& zip) {
        tried.push_back(zip);
        return false;
    });
    Prompter.Answers = {TPromptAnswer::paYes};
    queue.RunPrompt(Prompter, {});
    ASSERT_EQ(tried.size(), 1u);

    // The same manager still holds the entry as completed when the file disappears, so the second
    // prompt has to check the disk again and set the entry back to pending.
    fs::remove(Dir.Path() / "Downloads" / "1-1.zip");
    Host.Calls.clear();
    Prompter.Prompts.clear();
    queue.RunPrompt(Prompter, {});
    EXPECT_EQ(tried.size(), 1u);
    EXPECT_TRUE(Prompter.Prompts.empty());
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"downloads window"}));
    ASSERT_EQ(manager.Count(), 1);
    EXPECT_EQ(manager.GetItem(0).Status, dsPending);
}

// A host whose background is a real thread; Done waits for the test to take it.
class TThreadHost : public test::TRecordingInstallHost {
  public:
    ~TThreadHost() override {
        // Destroying a thread that is still joinable ends the program, so the worker is joined
        // first.
        if (Worker.joinable()) Worker.join();
    }
    void RunInBackground(std::function<void()> work, std::function<void()> done) override {
        // The worker hands the completion over instead of calling it, so the test decides when it
        // runs and on which thread. Good for one prompt per host: a promise can be set only once.
        Worker = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
            work();
            Done.set_value(std::move(done));
        });
    }
    std::thread Worker;
    std::promise<std::function<void()>> Done;
};

// While a prompt runs, the manager is its thread's: the window's thread reads the count the
// prompt began with, and a second prompt is dropped.
TEST_F(DownloadQueuesTest, ASecondPromptWhileOneRunsIsDropped) {
    FillQueue();
    TDownloadManager manager(Dir.Folder() + "Downloads");
    TThreadHost host;
    std::promise<void> inWindow, leaveWindow;
    host.OnDownloadsWindow = [&] {
        // The user discards book 5 in the window.
        manager.Delete(4);
        inWindow.set_value();
        leaveWindow.get_future().wait();
    };
    TManagerDownloadQueue queue(manager, host, [](const std::string&) { return false; });
    Prompter.Answers = {TPromptAnswer::paNo};
    int done = 0;
    queue.RunPrompt(Prompter, [&](bool) { ++done; });
    // Waits until the worker stands inside the window, which guarantees that the first prompt is
    // running when the second is tried.
    inWindow.get_future().wait();
    EXPECT_TRUE(queue.Prompting());
    // The worker has already deleted an entry, yet the count is still the 5 from the start of the
    // prompt.
    EXPECT_EQ(queue.Count(), 5);
    InitAppLog();
    queue.RunPrompt(Prompter, [&](bool) { ++done; });
    const auto log = GetAppLog();
    FreeAppLog();
    EXPECT_NE(std::find(log.begin(), log.end(), kPromptRunningLog), log.end());
    leaveWindow.set_value();
    // Blocks until the worker has finished its work; the completion has not run yet, so done is
    // still 0.
    auto finish = host.Done.get_future().get();
    EXPECT_EQ(done, 0);
    finish();
    // Only the first prompt's callback ran; the dropped one never gets an answer, just a log line.
    // From here the count comes out as 4.
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(queue.Prompting());
    EXPECT_EQ(queue.Count(), 4);
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"downloads window", "reminder pending"}));
}

}  // namespace
}  // namespace orinthe
