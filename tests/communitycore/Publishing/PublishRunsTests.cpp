/*
 * Checks the rules of the publish wizard's pages on their own, then drives whole publishing runs
 * against a stubbed service. A run gets a request, a listener and a poster that calls straight
 * through, so its reports reach the recording listener on the worker thread and are kept there as
 * lines of text. The tests compare those lines with what is expected, and look at what the stub
 * noted about operations, parts and withdrawals. The fixture points TMPDIR at its own folder
 * before a run starts, because a leftover encoded file shows as that folder not being empty.
 */
#include "community/Publishing/Core/PublishRuns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "community/Publishing/Core/PublishWizardRules.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Settings/CommandLines.h"
#include "maintenance/Connections/Core/URLManagers.h"
#include "maintenancecore/Downloads/OnlineFixture.h"
#include "platform/Files.h"
#include "support/PublisherStub.h"

namespace orinthe {
namespace {

using test::TPublisherStub;
using test::TRecordedRequest;

// On the category page Next depends on a choice having been made; the info page offers it without
// one and captions it Finish. The status page is an end in both directions: the next and the
// previous page are the page itself.
TEST(PublishWizardRules, ButtonsPagesAndInfo) {
    using P = TPublishPage;
    const struct {
        P Page;
        bool Chosen, Back, Next;
        const char* Caption;
    } cases[] = {
        {P::ppIntro, false, false, true, "&Next >"},
        {P::ppCategory, false, true, false, "&Next >"},
        {P::ppCategory, true, true, true, "&Next >"},
        {P::ppInfo, false, true, true, "Finish"},
        {P::ppStatus, true, false, false, "&Next >"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Page));
        const TPublishButtons b = PublishButtons(c.Page, c.Chosen);
        EXPECT_EQ(b.Back, c.Back);
        EXPECT_EQ(b.Next, c.Next);
        EXPECT_EQ(b.NextCaption, c.Caption);
    }
    EXPECT_EQ(NextPublishPage(P::ppInfo), P::ppStatus);
    EXPECT_EQ(NextPublishPage(P::ppStatus), P::ppStatus);
    EXPECT_EQ(PreviousPublishPage(P::ppCategory), P::ppIntro);
    EXPECT_EQ(PreviousPublishPage(P::ppStatus), P::ppStatus);
    EXPECT_EQ(PublishInfoProblem("", "k"), "The summary field must be filled in.");
    EXPECT_EQ(PublishInfoProblem("s", ""), "You must enter at least one keyword.");
    // Three spaces pass, so blanks are not trimmed before the summary is tested for being empty.
    EXPECT_EQ(PublishInfoProblem("   ", "k"), "");
}

// Keeps what the run reports, in order; runs on the worker (the poster calls at once).
class TRecordingListener : public IPublishListener {
  public:
    void PublishStatus(const std::string& text) override { Add("status " + text); }
    void PublishProgress(int32_t part, int32_t count) override {
        Add("progress " + std::to_string(part) + "/" + std::to_string(count));
        // Called after Add has released the mutex, so a callback may read Events without locking
        // itself out.
        if (OnProgress) OnProgress(part);
    }
    void PublishShortAccept() override { Add("short"); }
    void PublishMessage(const std::string& text) override { Add("message " + text); }
    void PublishError(const std::string& text) override { Add("error " + text); }
    void PublishEnded(bool complete) override { Add(complete ? "ended complete" : "ended"); }
    std::vector<std::string> Events() {
        std::lock_guard lock(FMutex);
        return FEvents;
    }
    // Events without the progress lines.
    std::vector<std::string> Steps() {
        std::vector<std::string> steps;
        // Events returns a copy, so the lock is not held while filtering. With position 0, rfind
        // can match at the start alone, which makes it a prefix test.
        for (const auto& e : Events())
            if (e.rfind("progress", 0) != 0) steps.push_back(e);
        return steps;
    }
    // Set it before the run starts: the worker reads it without taking the lock.
    std::function<void(int32_t)> OnProgress;

  private:
    void Add(const std::string& e) {
        std::lock_guard lock(FMutex);
        FEvents.push_back(e);
    }
    std::mutex FMutex;
    std::vector<std::string> FEvents;
};

class PublishRuns : public test::OnlineFixture {
  protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        SetCommandLineParams({});
        URLs.Emplace();
        Server.Serve(test::kServicePath,
                     [this](const TRecordedRequest& r) { return Stub.Handle(r); });
        TempFolder = Dir.Folder() + "tmp/";
        std::filesystem::create_directories(TempFolder);
        Env.Variables["TMPDIR"] = TempFolder;
        // Little to compress: several parts.
        std::string text = "<html><body>";
        // The fixed seed and unsigned wraparound give the same letters each time. One of 26
        // letters holds about 4.7 bits, so 60000 characters shrink to some 35000 bytes at best,
        // about 47000 characters of Base64, which fill three parts of 16384.
        uint32_t x = 12345;
        while (text.size() < 60000) {
            x = x * 1103515245 + 12345;
            text += char('a' + (x >> 16) % 26);
        }
        Request.FileName = Dir.Write("My Documents/advent.html", text);
        Request.UserID = 9;
        Request.Author = "John Smith";
        Request.Title = "Advent";
        Request.Category = 3;
        Request.Summary = "A summary";
        Request.Keywords = "advent";
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the URL manager goes while the online fixture still stands.
        URLs.Reset();
        OnlineFixture::TearDown();
    }
    // Runs Request to its end and returns the steps. Listener belongs to the fixture and keeps
    // earlier events, so a second call in the same test would return the steps of both runs; tests
    // that loop over cases use a listener of their own.
    std::vector<std::string> Run() {
        TPublishRun run(Request, Listener, [](std::function<void()> call) { call(); });
        // Set before Start, since OnProgress may use Current from the worker, and cleared after
        // WaitFor, before the run it points to is destroyed.
        Current = &run;
        run.Start();
        run.WaitFor();
        Current = nullptr;
        EXPECT_TRUE(std::filesystem::is_empty(TempFolder)) << "the encoded file is left";
        return Listener.Steps();
    }

    TRegistered<TURLManager> URLs;
    TPublisherStub Stub;
    TRecordingListener Listener;
    TPublishRequest Request;
    // Not owned, and null outside Run, so a test that builds its own TPublishRun cannot cancel
    // through it.
    TPublishRun* Current = nullptr;
    std::string TempFolder;
};

TEST_F(PublishRuns, Success) {
    const std::vector<std::string> expected = {"status Registering document...",
                                               "status Preparing document...",
                                               "status Uploading document...",
                                               "status Finalizing document...",
                                               "status Activating document...",
                                               "status Complete.",
                                               "ended complete"};
    EXPECT_EQ(Run(), expected);
    EXPECT_EQ(Stub.Title, "Advent");
    const auto events = Listener.Events();
    // The report for the first part already carries the final count: with three parts stored for
    // document 42 the line is "progress 1/3".
    EXPECT_NE(std::find(events.begin(), events.end(),
                        "progress 1/" + std::to_string(Stub.Parts[42].size())),
              events.end());
    EXPECT_GT(Stub.Parts[42].size(), 2u);
    EXPECT_TRUE(Stub.Cancelled.empty());
}

// How a failure is told depends on where it happens. A refused registration or failed finalizing
// gives a status and a message, a failed activation a status alone, and a fault while registering
// an error without that status. A fault during the upload still lets finalizing be tried, and its
// text is appended to the finalizing message.
TEST_F(PublishRuns, RefusalsAndFailuresAreToldAndNeverWithdrawTheDocument) {
    const std::string finalizeBox =
        "message The Community Library was unable to receive and publish the document. Please "
        "try again later.";
    const struct {
        TPublisherStub::TMode Mode;
        std::vector<std::string> Tail;  // the last steps
    } cases[] = {
        {TPublisherStub::TMode::Refuse,
         {"status Not complete due to errors.",
          "message There was an error registering your document with the Community Library "
          "server. Please try again later.",
          "ended"}},
        {TPublisherStub::TMode::RefuseNegative,
         {"status Not complete due to errors.",
          "message There was an error registering your document with the Community Library "
          "server. Please try again later.",
          "ended"}},
        {TPublisherStub::TMode::CorruptPart,
         {"status Finalizing document...", "status Not complete due to errors.", finalizeBox,
          "ended"}},
        {TPublisherStub::TMode::Inactive,
         {"status Activating document...", "status Not complete due to errors.", "ended"}},
        {TPublisherStub::TMode::Fault,
         {"status Registering document...",
          "error The publishing service reported an error: Disk full on server", "ended"}},
        {TPublisherStub::TMode::UploadFault,
         {"status Finalizing document...", "status Not complete due to errors.",
          finalizeBox + "\nThe publishing service reported an error: Disk full on server", "ended"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        Stub.Mode = c.Mode;
        // One stub serves all the cases, so what it noted for the previous case has to go before
        // the next one is judged.
        Stub.Cancelled.clear();
        Stub.Operations.clear();
        TRecordingListener listener;
        {
            // The inner block destroys the run before the folder and the steps are examined.
            TPublishRun run(Request, listener, [](std::function<void()> call) { call(); });
            run.Start();
            run.WaitFor();
        }
        EXPECT_TRUE(std::filesystem::is_empty(TempFolder));
        const auto steps = listener.Steps();
        // This has to be fatal: with fewer steps than the tail, the iterator below would point
        // before the beginning.
        ASSERT_GE(steps.size(), c.Tail.size());
        EXPECT_EQ(std::vector<std::string>(steps.end() - c.Tail.size(), steps.end()), c.Tail);
        EXPECT_TRUE(Stub.Cancelled.empty());
    }
}

// A short accept is told once for each part but does not end the run, which still completes.
TEST_F(PublishRuns, ShortAcceptsAreToldAndTheChecksumDecides) {
    Stub.Mode = TPublisherStub::TMode::ShortAccept;
    const auto steps = Run();
    EXPECT_EQ(static_cast<size_t>(std::count(steps.begin(), steps.end(), "short")),
              Stub.Parts[42].size());
    EXPECT_EQ(steps.back(), "ended complete");
}

TEST_F(PublishRuns, CancelDuringASlowUploadSkipsFinalising) {
    Stub.PartDelay = std::chrono::milliseconds(200);
    Listener.OnProgress = [this](int32_t part) {
        // Runs on the worker inside the report for part 2, so the cancel arrives in the middle of
        // the upload.
        if (part == 2) Current->Cancel();
    };
    const auto steps = Run();
    // Guards the index below, which would wrap around if there were a single step.
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[steps.size() - 2], "status Cancelled.");
    EXPECT_EQ(steps.back(), "ended");
    EXPECT_EQ(std::count(Stub.Operations.begin(), Stub.Operations.end(), "FinalizeDocument"), 0);
    EXPECT_TRUE(Stub.Cancelled.empty());  // a cancelled upload is not withdrawn
    EXPECT_LT(Stub.Parts[42].size(), 4u);
}

// Both files fail before anything is registered, so the stub sees no operation and the run gives
// three steps.
TEST_F(PublishRuns, EmptyOrMissingFileNeverReachesTheServer) {
    for (const std::string& file :
         {Dir.Write("My Documents/empty.html", ""), Dir.Folder() + "My Documents/gone.html"}) {
        SCOPED_TRACE(file);
        Request.FileName = file;
        TRecordingListener listener;
        {
            TPublishRun run(Request, listener, [](std::function<void()> call) { call(); });
            run.Start();
        }
        const auto steps = listener.Steps();
        ASSERT_EQ(steps.size(), 3u);
        EXPECT_EQ(steps[0], "status Not complete due to errors.");
        // The text after the colon depends on the cause, so just the beginning is compared.
        EXPECT_EQ(steps[1].rfind("message The document " + file + " cannot be published: ", 0), 0u)
            << steps[1];
    }
    EXPECT_TRUE(Stub.Operations.empty());
}

}  // namespace
}  // namespace orinthe
