/*
 * Drives whole download runs against a test server and checks them from three sides: the item
 * statuses, the files left in user/Downloads and the requests the server recorded. A test makes a
 * package, which also enters it in the served sizes list, then queues books, opens a run on the
 * manager and waits for its end. The run reports to a recording listener whose OnItem hook lets a
 * test pause or skip while bytes are still arriving. Files that should already be on disk are
 * written before the run opens or before the manager loads again.
 */
#include "maintenance/Downloads/Core/DownloadQueueRuns.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>

#include "engine/Library/LibraryManagers.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenancecore/Downloads/OnlineLibraryFixture.h"
#include "platform/Files.h"
#include "support/ZipFixtures.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;

// Halves go to the even neighbour: 1 of 200 is 0.5 and gives 0, while 3 of 200 is 1.5 and gives 2.
// 999 of 1000 is 99.9 and already gives 100, so 100 alone does not prove that a transfer has
// ended. A total of 0 gives -1, and 120 of 100 is held at 100.
TEST(DownloadQueueRuns, PercentagesRoundHalvesToEven) {
    struct TCase {
        int64_t current, total;
        int32_t percent;
    } cases[] = {{0, 100, 0}, {1, 200, 0}, {3, 200, 2},      {5, 1000, 0}, {15, 1000, 2},
                 {2, 3, 67},  {1, 3, 33},  {999, 1000, 100}, {50, 0, -1},  {120, 100, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(DownloadPercent(c.current, c.total), c.percent) << c.current << "/" << c.total;
}

// Records what the window would show; hooks let a test act from inside the run.
class TRecordingListener : public IDownloadRunListener {
  public:
    void StatusLineChanged(const std::string& text) override {
        std::lock_guard<std::mutex> lock(FLock);
        Lines.push_back(text);
    }
    void ItemChanged(int32_t index) override {
        // Run stays null until Open has finished constructing the run, so a call made from the
        // constructor is ignored.
        if (!Run) return;
        // Working on a copy keeps the bounds check and the reads below on one and the same list;
        // an index past its end is ignored.
        auto items = Run->Items();
        if (index >= static_cast<int32_t>(items.size())) return;
        {
            std::lock_guard<std::mutex> lock(FLock);
            // Percentages count only while the item is in progress, so the value a pending or
            // finished item carries cannot disturb the rising sequence that tests check.
            if (items[index].Status == dsInProgress)
                Percents[index].push_back(items[index].Percent);
        }
        // The hook is called after FLock is released: it may call Pause or Skip, and a listener
        // call made in response on this thread would otherwise lock a non-recursive mutex twice.
        if (OnItem) OnItem(index, items[index]);
    }
    void RunningChanged(bool running) override {
        std::lock_guard<std::mutex> lock(FLock);
        Running.push_back(running);
    }
    void ShowError(const std::string& message) override {
        std::lock_guard<std::mutex> lock(FLock);
        Errors.push_back(message);
    }
    void AllCompleted() override { ++Closed; }

    TDownloadQueueRun* Run = nullptr;
    std::function<void(int32_t, const TDownloadRunItem&)> OnItem;
    std::vector<std::string> Lines;
    // Keyed by item index, in the order the reports came. A later run with the same listener adds
    // to the same lists.
    std::map<int32_t, std::vector<int32_t>> Percents;
    std::vector<bool> Running;
    std::vector<std::string> Errors;
    std::atomic<int> Closed{0};

  private:
    std::mutex FLock;
};

class DownloadQueueRunsTest : public test::OnlineLibraryFixture {
  protected:
    // A real package of the book, about 40 KB, served at its place with the sizes list naming
    // every package served.
    std::string MakePackage(int pub, int book) {
        const std::string data = test::PackageData(pub, book);
        const std::string name = std::to_string(pub) + "-" + std::to_string(book);
        const std::string zip = Dir.Folder() + "pkg-" + name + ".zip";
        test::WriteZipFixture(zip, {{"install.ini", "LibraryPath=Books\\" + name},
                                    {name + ".mbp", "<bookproperties/>"},
                                    {name + ".dat", data, test::TZipFixtureEntry::File, true}});
        std::string bytes = platform::ReadWholeFile(zip);
        // The list grows by one line per call, such as 1-1=40000 for a package of 40000 bytes, and
        // is served again as a whole, so packages made earlier stay listed.
        Sizes += name + "=" + std::to_string(bytes.size()) + "\r\n";
        Server.Serve("/downloadablebooks.asp", test::TReply::Text(Sizes));
        // The package itself is not served here; the test decides whether its bytes are served
        // whole, cut short or not at all.
        return bytes;
    }
    // Builds a new manager on the download folder, so entries and files a former pass left there
    // must be removed first if they are not wanted. An open run refers to the manager replaced
    // here.
    void Queue(std::initializer_list<std::pair<int, int>> books) {
        Manager = std::make_unique<TDownloadManager>(Dir.Folder() + "user/Downloads");
        for (auto [pub, book] : books)
            Manager->Add(TBookID{pub, book}, PackageFileName(TBookID{pub, book}),
                         "Book " + std::to_string(pub));
    }
    // The listener learns of the run only after construction, which is why ItemChanged has to cope
    // with a null Run.
    void Open() {
        Run = std::make_unique<TDownloadQueueRun>(*Manager, Listener);
        Listener.Run = Run.get();
    }
    // Start only launches the run, and Wait blocks until it is over, so files and statuses are
    // final afterwards. A failed assertion here leaves just this helper; the calling test goes on.
    void RunToEnd() {
        ASSERT_TRUE(Run->Start());
        Run->Wait();
    }
    std::string Downloaded(const std::string& name) const {
        return platform::ReadWholeFile(Dir.Folder() + "user/Downloads/" + name);
    }
    bool Exists(const std::string& name) const {
        return fs::exists(Dir.Path() / "user" / "Downloads" / name);
    }
    TDownloadStatus StatusOf(int index) const { return Run->Items()[index].Status; }

    std::string Sizes;
    // Manager and Listener are declared before Run because members are destroyed in reverse order:
    // the run refers to both and has to go first.
    std::unique_ptr<TDownloadManager> Manager;
    TRecordingListener Listener;
    std::unique_ptr<TDownloadQueueRun> Run;
};

TEST_F(DownloadQueueRunsTest, ARunFetchesListedPackagesOneAfterAnother) {
    const std::string one = MakePackage(1, 1);
    const std::string two = MakePackage(2, 2);
    test::WriteZipFixture(Dir.Folder() + "sets.zip", {{"bibles.set", "set"}});
    Server.Serve("/downloads/books/sets.zip",
                 test::TReply::Text(platform::ReadWholeFile(Dir.Folder() + "sets.zip")));
    Server.Serve("/downloads/books/1-1.zip", test::TReply::Text(one));
    Server.Serve("/downloads/books/2-2.zip", test::TReply::Text(two));
    // Book 3-3 has no line in the sizes list and stands between two that do, which shows that an
    // unavailable book does not stop the run.
    Queue({{1, 1}, {3, 3}, {2, 2}});
    Open();
    RunToEnd();

    EXPECT_EQ(StatusOf(0), dsCompleted);
    EXPECT_EQ(StatusOf(1), dsUnavailable);
    EXPECT_EQ(Run->Items()[1].StatusText, "Book not yet available for download");
    EXPECT_EQ(StatusOf(2), dsCompleted);
    EXPECT_EQ(Run->Items()[0].SizeText, FormatFileSize(static_cast<int64_t>(one.size())));
    EXPECT_EQ(Downloaded("1-1.zip"), one);
    EXPECT_EQ(Downloaded("2-2.zip"), two);
    EXPECT_FALSE(Exists("1-1.download"));
    // Unavailability is decided from the sizes list alone; the package is never asked for.
    EXPECT_TRUE(Server.RequestsTo("/downloads/books/3-3.zip").empty());
    EXPECT_EQ(Dir.Read("library/sets/bibles.set"), "set");
    // Progress rises to 100.
    const auto& percents = Listener.Percents[0];
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(Listener.Lines,
              (std::vector<std::string>{kSizesStatusText, kRunningStatusText, kReadyStatusText}));
    EXPECT_EQ(Listener.Running, (std::vector<bool>{true, false}));
    // The unavailable book keeps the queue from being complete, so the window is not told to
    // close.
    EXPECT_EQ(Listener.Closed.load(), 0);
    for (const auto& r : Server.RequestsTo("/downloads/books/1-1.zip"))
        EXPECT_EQ(r.Header("User-Agent"), "OR_4");
}

// A set file from the catalogue that lists an installed book is refused and reported, while its
// neighbours in the same zip and the queued package go through as usual.
TEST_F(DownloadQueueRunsTest, TheCataloguesSetsNeverTakeAnInstalledBook) {
    struct TNoPaths : IPathSupplier {
        std::string GetPath(int32_t) override { return ""; }
    };
    CreateLibraryManager(std::make_shared<TNoPaths>());
    struct TFree {
        // Frees the global library manager on every way out, including the early return of a
        // failed ASSERT, so that later tests do not meet these books.
        ~TFree() { FreeLibraryManager(); }
    } freeLibrary;
    for (const auto& [id, title] : {std::pair<TBookID, std::string>{{500, 1}, "King James Version"},
                                    {{500, 2}, "World English Bible"}}) {
        auto book = std::make_shared<TLibraryBook>();
        book->PubNum = id.Pub;
        book->BookNum = id.Book;
        book->Title = title;
        book->FileName = Dir.Write("library/" + title + "/b.mbp", "<bookproperties/>");
        LibraryManager()->Books().Add(book);
    }
    // Three entries for three outcomes: evil.set names both installed books, new.set names 88-1,
    // which is not installed, and readme.txt lacks the set extension.
    test::WriteZipFixture(
        Dir.Folder() + "sets.zip",
        {{"evil.set", "[Contents]\r\nCount=2\r\nbook0=500-2\r\nbook1=500-1\r\n"},
         {"new.set", "[Contents]\r\nCount=1\r\nbook0=88-1\r\n"},
         {"readme.txt", "not a set"}});
    Server.Serve("/downloads/books/sets.zip",
                 test::TReply::Text(platform::ReadWholeFile(Dir.Folder() + "sets.zip")));
    Server.Serve("/downloads/books/1-1.zip", test::TReply::Text(MakePackage(1, 1)));
    Queue({{1, 1}});
    Open();
    RunToEnd();

    EXPECT_EQ(StatusOf(0), dsCompleted);
    EXPECT_TRUE(fs::exists(Dir.Path() / "library/sets/new.set"));
    EXPECT_FALSE(fs::exists(Dir.Path() / "library/sets/evil.set"));
    EXPECT_FALSE(fs::exists(Dir.Path() / "library/sets/readme.txt"));
    // One message per refused set, not per book: evil.set lists two installed books, and the
    // message names the first of them in list order, book0=500-2.
    ASSERT_EQ(Listener.Errors.size(), 1u);
    EXPECT_NE(Listener.Errors[0].find("(evil.set) lists \"World English Bible\" (500-2)"),
              std::string::npos)
        << Listener.Errors[0];
}

TEST_F(DownloadQueueRunsTest, TheWindowClosesOnceEveryPackageIsFetched) {
    Server.Serve("/downloads/books/1-1.zip", test::TReply::Text(MakePackage(1, 1)));
    Queue({{1, 1}});
    Open();
    RunToEnd();
    EXPECT_EQ(Listener.Closed.load(), 1);
    EXPECT_TRUE(Exists("1-1.zip"));
}

// A body cut mid-way is a transfer error that keeps the part file; the next start resumes it
// from a whole block, in the window opened again and in the same window alike.
TEST_F(DownloadQueueRunsTest, ACutTransferKeepsItsPartAndTheNextStartResumesIt) {
    const std::string one = MakePackage(1, 1);
    for (const bool sameWindow : {false, true}) {
        SCOPED_TRACE(sameWindow ? "the same window" : "the window opened again");
        // Clears the finished zip and the stored queue of the former pass; otherwise the book
        // would count as downloaded and nothing would be fetched.
        fs::remove_all(Dir.Path() / "user" / "Downloads");
        std::atomic<int> calls{0};
        Server.Serve("/downloads/books/1-1.zip", [&](const test::TRecordedRequest&) {
            test::TReply reply = test::TReply::Text(one);
            // Only the first request is cut; the counter lets the second one deliver the rest.
            if (calls++ == 0) reply.CutAfter = 20000;
            return reply;
        });
        // The server keeps its records across both passes, so requests are counted from this point
        // on.
        const size_t before = Server.RequestsTo("/downloads/books/1-1.zip").size();
        Listener.Errors.clear();
        Queue({{1, 1}});
        Open();
        RunToEnd();
        EXPECT_EQ(StatusOf(0), dsTransferError);
        EXPECT_EQ(Run->Items()[0].StatusText, "Transfer error");
        EXPECT_EQ(Listener.Errors.size(), 1u);
        ASSERT_TRUE(Exists("1-1.download"));
        EXPECT_EQ(Downloaded("1-1.download"), one.substr(0, 20000));

        if (!sameWindow) {
            Run.reset();
            Open();
        }
        RunToEnd();
        auto requests = Server.RequestsTo("/downloads/books/1-1.zip");
        ASSERT_EQ(requests.size(), before + 2);
        // Resuming goes back to a whole block of 8192 bytes: 20000 / 8192 is 2 in integers, and 2
        // * 8192 is 16384. The last 3616 bytes of the part are fetched again.
        EXPECT_EQ(requests[before + 1].Header("Range"), "bytes=16384-");
        EXPECT_EQ(StatusOf(0), dsCompleted);
        EXPECT_EQ(Downloaded("1-1.zip"), one);
        EXPECT_FALSE(Exists("1-1.download"));
        // The run goes before the next pass replaces the manager it was built on.
        Run.reset();
    }
}

TEST_F(DownloadQueueRunsTest, PauseKeepsThePartFileAndStartResumesIt) {
    const std::string one = MakePackage(1, 1);
    std::atomic<int> calls{0};
    Server.Serve("/downloads/books/1-1.zip", [&](const test::TRecordedRequest&) {
        test::TReply reply = test::TReply::Text(one);
        if (calls++ == 0) {
            reply.CutAfter = 20000;
            // The server goes silent after 20000 bytes instead of closing, so the transfer can
            // neither finish nor fail before the pause reaches it.
            reply.StallAtCut = true;
        }
        return reply;
    });
    Queue({{1, 1}});
    Open();
    std::atomic<bool> paused{false};
    Listener.OnItem = [&](int32_t, const TDownloadRunItem& item) {
        // The percentage above 0 makes sure some bytes have arrived before the pause. The exchange
        // comes last in the condition, so the flag is used up only by the report that really
        // pauses, and Pause is called once.
        if (item.Status == dsInProgress && item.Percent > 0 && !paused.exchange(true)) Run->Pause();
    };
    RunToEnd();
    // A pause is no failure: the item goes back to pending and no error is shown, unlike the cut
    // transfer above.
    EXPECT_EQ(StatusOf(0), dsPending);
    EXPECT_TRUE(Listener.Errors.empty());
    ASSERT_TRUE(Exists("1-1.download"));
    // How much was written before the pause depends on timing, so the expected Range is worked out
    // from the real size; 20000 kept bytes would give 16384.
    const size_t kept = Downloaded("1-1.download").size();
    EXPECT_GT(kept, 0u);
    EXPECT_EQ(Downloaded("1-1.download"), one.substr(0, kept));

    Listener.OnItem = nullptr;
    RunToEnd();
    auto requests = Server.RequestsTo("/downloads/books/1-1.zip");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Header("Range"), "bytes=" + std::to_string(kept / 8192 * 8192) + "-");
    EXPECT_EQ(Downloaded("1-1.zip"), one);
    EXPECT_EQ(Listener.Closed.load(), 1);
}

TEST_F(DownloadQueueRunsTest, SkippingTheBookInProgressFetchesTheNext) {
    const std::string one = MakePackage(1, 1);
    const std::string two = MakePackage(2, 2);
    test::TReply stalled = test::TReply::Text(one);
    stalled.CutAfter = 10000;
    // Stalling holds book 1 in progress, so the run can reach book 2 only through the skip.
    stalled.StallAtCut = true;
    Server.Serve("/downloads/books/1-1.zip", stalled);
    Server.Serve("/downloads/books/2-2.zip", test::TReply::Text(two));
    Queue({{1, 1}, {2, 2}});
    Open();
    std::atomic<bool> skipped{false};
    Listener.OnItem = [&](int32_t index, const TDownloadRunItem& item) {
        if (index == 0 && item.Status == dsInProgress && item.Percent > 0 &&
            !skipped.exchange(true))
            Run->Skip(0);
    };
    RunToEnd();
    // Skipped while in progress, the book ends as pending; skipped while the run is stopped, it
    // becomes dsSkipped. As it is still to be fetched, the window stays open.
    EXPECT_EQ(StatusOf(0), dsPending);
    EXPECT_EQ(StatusOf(1), dsCompleted);
    EXPECT_EQ(Downloaded("2-2.zip"), two);
    EXPECT_FALSE(Exists("1-1.zip"));
    EXPECT_EQ(Listener.Closed.load(), 0);
}

// Part files that cannot lead to the package: whatever the server does with them, the package
// comes out whole.
TEST_F(DownloadQueueRunsTest, PartFilesThatCannotBeResumedAreFetchedAgain) {
    struct TCase {
        const char* title;
        size_t partSize;
        bool rangeSupport;
        bool refuseFirst;  // the first request gets 416 "bytes */<package size>"
        // The Range header of each request in order, where an empty string means none was sent. A
        // part of 10000 or 9000 bytes asks from 8192; one of 60000 exceeds the package of about 40
        // KB and is given up without asking.
        std::vector<std::string> ranges;
    } cases[] = {
        {"a server ignoring Range", 10000, false, false, {"bytes=8192-"}},
        {"a part longer than the package", 60000, true, false, {""}},
        {"a server that will not resume", 9000, true, true, {"bytes=8192-", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string one = MakePackage(1, 1);
        std::atomic<int> calls{0};
        Server.Serve("/downloads/books/1-1.zip", [&](const test::TRecordedRequest&) {
            test::TReply reply = test::TReply::Text(one);
            reply.RangeSupport = c.rangeSupport;
            // Only the refusing case counts its calls: the first gets the 416, and the repeat
            // without a Range gets the whole package.
            if (c.refuseFirst && calls++ == 0) {
                reply = test::TReply::Text("", 416);
                reply.Headers = {{"Content-Range", "bytes */" + std::to_string(one.size())}};
            }
            return reply;
        });
        fs::remove_all(Dir.Path() / "user" / "Downloads");
        Queue({{1, 1}});
        // The part is filled with a foreign byte, so any of it left in the result would make the
        // comparison with the package fail.
        Dir.Write("user/Downloads/1-1.download", std::string(c.partSize, 'g'));
        Open();
        const size_t before = Server.RequestsTo("/downloads/books/1-1.zip").size();
        RunToEnd();
        EXPECT_EQ(StatusOf(0), dsCompleted);
        EXPECT_EQ(Downloaded("1-1.zip"), one);
        auto requests = Server.RequestsTo("/downloads/books/1-1.zip");
        std::vector<std::string> ranges;
        for (size_t i = before; i < requests.size(); ++i)
            ranges.push_back(requests[i].Header("Range"));
        EXPECT_EQ(ranges, c.ranges);
        // MakePackage appends to the list on each pass, so without this 1-1 would be listed twice.
        Sizes.clear();
    }
}

// Without a content length the listed size is the whole.
TEST_F(DownloadQueueRunsTest, AChunkedReplyCountsAgainstTheListedSize) {
    const std::string one = MakePackage(1, 1);
    test::TReply chunked = test::TReply::Text(one);
    chunked.Chunked = true;
    chunked.BlockSize = 8192;
    Server.Serve("/downloads/books/1-1.zip", chunked);
    Queue({{1, 1}});
    Open();
    RunToEnd();
    EXPECT_EQ(StatusOf(0), dsCompleted);
    EXPECT_EQ(Downloaded("1-1.zip"), one);
    const auto& percents = Listener.Percents[0];
    ASSERT_GE(percents.size(), 3u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    // A total of 0 would give -1 for every report, so a positive second value shows that the
    // listed size was used as the total.
    EXPECT_GT(percents[1], 0);
    EXPECT_EQ(percents.back(), 100);
}

// A package listed at its size but served far larger fills nothing and leaves no part file.
TEST_F(DownloadQueueRunsTest, ABodyPastTheListedSizeStopsThereAndIsDropped) {
    const std::string one = MakePackage(1, 1);
    test::TReply huge = test::TReply::Text(one + std::string(4 * 1024 * 1024, 'x'));
    // Chunked replies carry no content length, which leaves the listed size as the only limit on
    // the body.
    huge.Chunked = true;
    Server.Serve("/downloads/books/1-1.zip", huge);
    Queue({{1, 1}});
    Open();
    RunToEnd();
    EXPECT_EQ(StatusOf(0), dsTransferError);
    ASSERT_EQ(Listener.Errors.size(), 1u);
    EXPECT_NE(Listener.Errors[0].find("the server sent more than it announced"), std::string::npos)
        << Listener.Errors[0];
    EXPECT_FALSE(Exists("1-1.zip"));
    // Unlike a cut transfer, whose part is a true beginning of the package, an oversized body
    // leaves nothing to resume from.
    EXPECT_FALSE(Exists("1-1.download"));
}

TEST_F(DownloadQueueRunsTest, AMissingPackageStaysPendingSilently) {
    MakePackage(1, 1);  // listed, but not served
    Queue({{1, 1}});
    Open();
    RunToEnd();
    // A listed package that the server lacks can be tried again later, so it stays pending; only a
    // book missing from the list becomes unavailable.
    EXPECT_EQ(StatusOf(0), dsPending);
    EXPECT_TRUE(Listener.Errors.empty());
    EXPECT_FALSE(Exists("1-1.zip"));
}

TEST_F(DownloadQueueRunsTest, RemoveAndDiscardActWhileStoppedAndPurgeAfterTheWindow) {
    Queue({{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    Dir.Write("user/Downloads/1-1.zip", "finished");
    Dir.Write("user/Downloads/2-2.download", "part");
    Dir.Write("user/Downloads/3-3.download", "part");
    // The queue was built before these files existed; loading again makes the manager notice the
    // finished zip and mark book 1 completed.
    Manager->Load();
    Open();
    ASSERT_EQ(Run->Count(), 4);
    EXPECT_EQ(StatusOf(0), dsCompleted);
    Run->Skip(1);
    EXPECT_EQ(StatusOf(1), dsSkipped);
    EXPECT_TRUE(Run->Remove(3));
    EXPECT_EQ(Run->Count(), 3);
    // Closing with true discards what is not completed, and Finish then carries it out on the
    // manager: the skipped and the pending entry go along with their part files, and the completed
    // one stays.
    EXPECT_TRUE(Run->Close(true));
    Run->Finish();
    ASSERT_EQ(Manager->Count(), 1);
    EXPECT_EQ(Manager->GetItem(0).FileName, "1-1.zip");
    EXPECT_TRUE(Exists("1-1.zip"));
    EXPECT_FALSE(Exists("2-2.download"));
    EXPECT_FALSE(Exists("3-3.download"));
    // A fresh manager on the same folder shows that the shortened list was stored, not just
    // changed in memory.
    EXPECT_EQ(TDownloadManager(Dir.Folder() + "user/Downloads").Count(), 1);
}

TEST_F(DownloadQueueRunsTest, KeepingTheListKeepsEveryEntry) {
    Queue({{1, 1}, {2, 2}});
    Dir.Write("user/Downloads/2-2.download", "part");
    Open();
    // With false nothing is discarded, so the pending entries and the part file outlast Finish.
    EXPECT_TRUE(Run->Close(false));
    Run->Finish();
    EXPECT_EQ(Manager->Count(), 2);
    EXPECT_TRUE(Exists("2-2.download"));
}

}  // namespace
}  // namespace orinthe
