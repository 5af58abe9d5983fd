#include "maintenance/Downloads/Core/HTTPDownloaders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "maintenance/Downloads/Core/HTTPUtils.h"
#include "platform/Environment.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::TLoopbackServer;
using test::TReply;
using test::TTempDir;

// Bytes that differ from block to block, so a misplaced block shows.
std::string FileBody(size_t size) {
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 8192) % 26);
    return body;
}

// Transport settings for one test.
class TScopedHttpSettings {
  public:
    explicit TScopedHttpSettings(const platform::THttpSettings& settings)
        : FSaved(platform::HttpSettings()) {
        platform::SetHttpSettings(settings);
    }
    ~TScopedHttpSettings() { platform::SetHttpSettings(FSaved); }

  private:
    platform::THttpSettings FSaved;
};

struct TProgress {
    int64_t Total;
    int64_t Current;
};

class HTTPDownloads : public ::testing::Test {
  protected:
    // Runs Get into a memory stream that starts with Existing; records every progress call.
    void GetInto(const std::string& url, TMemoryDownloadStream& stream) {
        Download.SetOnProgress([this](THTTPDownload&, int64_t total, int64_t current) {
            Progress.push_back({total, current});
        });
        Download.Get(url, stream);
    }

    TLoopbackServer Server;
    THTTPDownload Download;
    std::vector<TProgress> Progress;
    TTempDir Dir;
};

struct TResumeCase {
    size_t Existing;       // bytes the stream holds before Get
    const char* Range;     // the Range header the server must see
    int64_t Offset;        // where the progress starts counting up from
};

TEST_F(HTTPDownloads, ResumesFromTheLastWholeBlock) {
    const std::string file = FileBody(30000);
    Server.Serve("/book.zip", TReply::Text(file));
    const TResumeCase cases[] = {
        {0, "", 0},
        {8191, "", 0},
        {8192, "bytes=8192-", 8192},
        {10000, "bytes=8192-", 8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Existing);
        // What lies after the resumption point must be overwritten, so it is not the file.
        TMemoryDownloadStream stream;
        std::string existing = file.substr(0, c.Existing);
        for (size_t i = c.Existing / 8192 * 8192; i < existing.size(); ++i) existing[i] = '#';
        stream.Write(existing.data(), existing.size());
        Progress.clear();
        size_t before = Server.Requests().size();

        GetInto(Server.URL("/book.zip"), stream);

        EXPECT_TRUE(Download.Result().Success);
        EXPECT_EQ(stream.Data(), file);
        ASSERT_EQ(Server.Requests().size(), before + 1);
        EXPECT_EQ(Server.Requests().back().Header("Range"), c.Range);
        ASSERT_FALSE(Progress.empty());
        // The bytes received, as they arrive (one delivery of the transport at most).
        EXPECT_GT(Progress.front().Current, c.Offset);
        EXPECT_LE(Progress.front().Current, c.Offset + 16384);
        EXPECT_EQ(Progress.back().Current, 30000);
        for (const auto& p : Progress) EXPECT_EQ(p.Total, 30000);
    }
}

TEST_F(HTTPDownloads, ServerIgnoringRangeRestartsAndCutsTheStream) {
    const std::string file = FileBody(12000);
    TReply reply = TReply::Text(file);
    reply.RangeSupport = false;
    Server.Serve("/book.zip", reply);
    TMemoryDownloadStream stream;
    std::string old(20000, '#');
    stream.Write(old.data(), old.size());

    GetInto(Server.URL("/book.zip"), stream);

    EXPECT_EQ(Server.Requests().back().Header("Range"), "bytes=16384-");
    EXPECT_TRUE(Download.Result().Success);
    EXPECT_EQ(stream.Data(), file);
    EXPECT_LE(Progress.front().Current, 12000);
    EXPECT_EQ(Progress.back().Current, 12000);
}

TEST_F(HTTPDownloads, RangeNotSatisfiableForACompleteStreamIsSuccess) {
    const std::string file = FileBody(16384);
    Server.Serve("/book.zip", TReply::Text(file));
    TMemoryDownloadStream complete;
    complete.Write(file.data(), file.size());
    GetInto(Server.URL("/book.zip"), complete);
    EXPECT_TRUE(Download.Result().Success);
    EXPECT_EQ(complete.Data(), file);

    // A stream longer than the file is not the file: a plain failure with the status.
    TMemoryDownloadStream longer;
    std::string more = file + std::string(8192, '#');
    longer.Write(more.data(), more.size());
    GetInto(Server.URL("/book.zip"), longer);
    EXPECT_FALSE(Download.Result().Success);
    EXPECT_EQ(Download.Result().StatusCode, 416);
    EXPECT_EQ(longer.Data(), more);
}

TEST_F(HTTPDownloads, OtherStatusComesBackInTheResult) {
    TMemoryDownloadStream stream;
    stream.Write("kept", 4);
    GetInto(Server.URL("/missing.zip"), stream);
    EXPECT_FALSE(Download.Result().Success);
    EXPECT_EQ(Download.Result().StatusCode, 404);
    EXPECT_EQ(Download.Result().StatusText, "Not Found");
    EXPECT_EQ(Download.Result().URL, Server.URL("/missing.zip"));
    EXPECT_EQ(stream.Data(), "kept");

    std::vector<std::string> lines = {"old"};
    THTTPDownloadResult result;
    HTTPGetStrings(Server.URL("/missing.txt"), lines, result);
    EXPECT_FALSE(result.Success);
    EXPECT_TRUE(lines.empty());
}

TEST_F(HTTPDownloads, BodyWithoutLengthReportsTotalZero) {
    TReply reply = TReply::Text(FileBody(20000));
    reply.Chunked = true;
    reply.BlockSize = 5000;
    Server.Serve("/list.asp", reply);
    TMemoryDownloadStream stream;
    GetInto(Server.URL("/list.asp"), stream);
    EXPECT_TRUE(Download.Result().Success);
    EXPECT_EQ(stream.Data(), FileBody(20000));
    for (const auto& p : Progress) EXPECT_EQ(p.Total, 0);
}

TEST_F(HTTPDownloads, BodyCutShortRaisesAndKeepsWhatArrived) {
    for (bool chunked : {false, true}) {
        SCOPED_TRACE(chunked);
        TReply reply = TReply::Text(FileBody(40000));
        reply.CutAfter = 20000;
        reply.Chunked = chunked;
        reply.BlockSize = 4000;
        Server.Serve("/book.zip", reply);
        TMemoryDownloadStream stream;
        try {
            GetInto(Server.URL("/book.zip"), stream);
            FAIL() << "no exception";
        } catch (const EHTTPTransferError& e) {
            EXPECT_TRUE(e.Incomplete());
            EXPECT_EQ(std::string(e.what()),
                      "The following file could not be downloaded completely: \r\n" +
                          Server.URL("/book.zip"));
        }
        EXPECT_FALSE(Download.Result().Success);
        EXPECT_EQ(stream.Data(), FileBody(20000));
    }
}

TEST_F(HTTPDownloads, CancelInProgressStopsTheTransferWithWhatArrived) {
    Server.Serve("/book.zip", TReply::Text(FileBody(100000)));
    TMemoryDownloadStream stream;
    int calls = 0;
    Download.SetOnProgress([&](THTTPDownload& sender, int64_t, int64_t) {
        ++calls;
        sender.Cancel();
    });
    Download.Get(Server.URL("/book.zip"), stream);
    EXPECT_FALSE(Download.Result().Success);
    EXPECT_TRUE(Download.Cancelled());
    EXPECT_EQ(calls, 1);
    EXPECT_LT(stream.Size(), 100000);
    EXPECT_EQ(stream.Data(), FileBody(100000).substr(0, stream.Data().size()));
}

TEST_F(HTTPDownloads, CancelBeforeGetHasNoEffect) {
    Server.Serve("/book.zip", TReply::Text(FileBody(20000)));
    TMemoryDownloadStream stream;
    Download.Cancel();
    Download.Get(Server.URL("/book.zip"), stream);
    EXPECT_TRUE(Download.Result().Success);
    EXPECT_EQ(stream.Size(), 20000);
}

TEST_F(HTTPDownloads, CancelFromAnotherThreadEndsAThrottledTransfer) {
    TReply reply = TReply::Text(FileBody(8192 * 400));
    reply.BlockSize = 8192;
    reply.BlockDelay = std::chrono::milliseconds(50);
    Server.Serve("/slow.zip", reply);
    TMemoryDownloadStream stream;
    auto start = std::chrono::steady_clock::now();
    std::thread worker([&] { Download.Get(Server.URL("/slow.zip"), stream); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Download.Cancel();
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(Download.Result().Success);
    EXPECT_LT(stream.Size(), 8192 * 400);
}

TEST_F(HTTPDownloads, TheCallersTokenIsNeverClearedAndTheThreadsStopEndsAHeldBackBody) {
    TReply held = TReply::Text(FileBody(50000));
    held.CutAfter = 0;
    held.StallAtCut = true;
    Server.Serve("/held.zip", held);
    Server.Serve("/book.zip", TReply::Text(FileBody(20000)));
    // A cancel before Get is kept when it is the caller's own.
    std::atomic<bool> token{true};
    Download.SetCancelQuery([&] { return token.load(); });
    TMemoryDownloadStream early;
    Download.Get(Server.URL("/book.zip"), early);
    EXPECT_FALSE(Download.Result().Success);
    EXPECT_TRUE(Download.Cancelled());
    Download.SetCancelQuery({});

    // A worker's own stop reaches a transfer that nobody handed a token.
    std::atomic<bool> stop{false};
    TMemoryDownloadStream stream;
    std::chrono::steady_clock::time_point stopped;
    std::thread worker([&] {
        const platform::TThreadCancel scope(&stop);
        Download.Get(Server.URL("/held.zip"), stream);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stopped = std::chrono::steady_clock::now();
    stop.store(true);
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(1500));
    EXPECT_FALSE(Download.Result().Success);
    EXPECT_EQ(stream.Size(), 0);
}

TEST_F(HTTPDownloads, SendsItsUserAgentAndFollowsRedirects) {
    Server.Serve("/old.zip", TReply::Redirect("/new.zip"));
    Server.Serve("/new.zip", TReply::Text("new body"));
    TMemoryDownloadStream stream;
    GetInto(Server.URL("/old.zip"), stream);
    EXPECT_TRUE(Download.Result().Success);
    EXPECT_EQ(stream.Data(), "new body");
    ASSERT_EQ(Server.Requests().size(), 2u);
    for (const auto& request : Server.Requests()) EXPECT_EQ(request.Header("User-Agent"), "OR_4");
}

TEST_F(HTTPDownloads, RedirectFromHttpsToHttpIsRefused) {
    TLoopbackServer secure(TLoopbackServer::TScheme::Https);
    platform::THttpSettings settings;
    settings.ExtraCAFile = TLoopbackServer::TestCAFile();
    TScopedHttpSettings scoped(settings);
    Server.Serve("/plain.zip", TReply::Text("plain"));
    secure.Serve("/secure.zip", TReply::Redirect(Server.URL("/plain.zip")));
    TMemoryDownloadStream stream;
    EXPECT_THROW(Download.Get(secure.URL("/secure.zip"), stream), EHTTPTransferError);
    EXPECT_TRUE(Server.Requests().empty());
    EXPECT_EQ(stream.Size(), 0);
}

TEST_F(HTTPDownloads, RedirectsStopAfterFiveAndNeverLeaveHttps) {
    for (int i = 0; i < 6; ++i)
        Server.Serve("/r" + std::to_string(i), TReply::Redirect("/r" + std::to_string(i + 1)));
    Server.Serve("/r6", TReply::Text("end"));
    TMemoryDownloadStream five;
    GetInto(Server.URL("/r1"), five);
    EXPECT_EQ(five.Data(), "end");
    TMemoryDownloadStream six;
    EXPECT_THROW(Download.Get(Server.URL("/r0"), six), EHTTPTransferError);
    EXPECT_EQ(six.Size(), 0);

    TLoopbackServer first(TLoopbackServer::TScheme::Https);
    TLoopbackServer second(TLoopbackServer::TScheme::Https);
    platform::THttpSettings settings;
    settings.ExtraCAFile = TLoopbackServer::TestCAFile();
    TScopedHttpSettings scoped(settings);
    second.Serve("/book.zip", TReply::Text("secure"));
    first.Serve("/book.zip", TReply::Redirect(second.URL("/book.zip"), 307));
    first.Serve("/local", TReply::Redirect("file:///etc/passwd"));
    TMemoryDownloadStream moved;
    GetInto(first.URL("/book.zip"), moved);
    EXPECT_EQ(moved.Data(), "secure");
    TMemoryDownloadStream local;
    EXPECT_THROW(Download.Get(first.URL("/local"), local), EHTTPTransferError);
    EXPECT_EQ(local.Size(), 0);
}

TEST_F(HTTPDownloads, ASlowDripEndsAtTheDeadline) {
    platform::THttpSettings settings;
    settings.Deadline = std::chrono::seconds(1);
    TScopedHttpSettings scoped(settings);
    TReply drip = TReply::Text(FileBody(200));
    drip.BlockSize = 1;
    drip.BlockDelay = std::chrono::milliseconds(200);
    Server.Serve("/news.asp", drip);
    const auto start = std::chrono::steady_clock::now();
    TMemoryDownloadStream stream;
    EXPECT_THROW(Download.Get(Server.URL("/news.asp"), stream), EHTTPTransferError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(HTTPDownloads, ABodyStopsAtItsKnownSizeOrTheCapOfItsKind) {
    struct TCase {
        const char* Name;
        size_t Served;
        bool Chunked;
        int64_t Expected;  // -1: unknown, the kind's cap holds
        TDownloadKind Kind;
        int64_t Kept;  // bytes the part file holds afterwards
    };
    const int64_t pageCap = DownloadSizeCap(TDownloadKind::dkPage);
    const TCase cases[] = {
        {"announced larger than listed", 200000, false, 10000, TDownloadKind::dkPackage, 0},
        {"chunked past the listed size", 200000, true, 10000, TDownloadKind::dkPackage, 10000},
        {"chunked past the page cap", static_cast<size_t>(pageCap) + 100000, true, -1,
         TDownloadKind::dkPage, pageCap},
        {"announced past the page cap", static_cast<size_t>(pageCap) + 1, false, -1,
         TDownloadKind::dkPage, 0},
    };
    for (const auto& c : cases) {
        TReply reply = TReply::Text(FileBody(c.Served));
        reply.Chunked = c.Chunked;
        Server.Serve("/big.zip", reply);
        const std::string part = Dir.Folder() + "big.download";
        std::filesystem::remove(part);
        TFileDownloadStream stream(part);
        THTTPDownload download;
        download.SetKind(c.Kind);
        download.SetExpectedSize(c.Expected);
        try {
            download.Get(Server.URL("/big.zip"), stream);
            ADD_FAILURE() << c.Name << ": no exception";
        } catch (const EHTTPTransferError& e) {
            EXPECT_TRUE(e.Oversize()) << c.Name;
            const std::string text = e.what();
            EXPECT_NE(text.find(c.Expected >= 0 ? "the server sent more than it announced"
                                                : "a server page"),
                      std::string::npos)
                << c.Name << ": " << text;
        }
        EXPECT_EQ(stream.Size(), c.Kept) << c.Name;
    }
    Server.Serve("/fits.zip", TReply::Text(FileBody(10000)));
    TMemoryDownloadStream fits;
    Download.SetExpectedSize(10000);
    Download.Get(Server.URL("/fits.zip"), fits);
    EXPECT_TRUE(Download.Result().Success);
}

TEST_F(HTTPDownloads, TransportFailuresRaise) {
    const std::string closed =
        "http://user:secret@127.0.0.1:" + std::to_string(TLoopbackServer::ClosedPort()) + "/x";
    TMemoryDownloadStream stream;
    try {
        Download.Get(closed, stream);
        FAIL() << "no exception";
    } catch (const EHTTPTransferError& e) {
        EXPECT_FALSE(e.Incomplete());
        std::string message = e.what();
        EXPECT_NE(message.find("127.0.0.1"), std::string::npos) << message;
        EXPECT_EQ(message.find("secret"), std::string::npos) << message;
    }
    EXPECT_FALSE(Download.Result().Success);
}

TEST_F(HTTPDownloads, BadAddressesAndRangesRaiseAndKeepTheStream) {
    for (const char* url : {"ftp://127.0.0.1/book.zip", "book.zip", "file:///etc/passwd"}) {
        TMemoryDownloadStream stream;
        EXPECT_THROW(Download.Get(url, stream), EHTTPTransferError) << url;
    }
    TReply wrongPart = TReply::Text("tail");
    wrongPart.Status = 206;
    wrongPart.Headers.emplace_back("Content-Range", "bytes 0-3/20000");
    Server.Serve("/book.zip", wrongPart);
    TMemoryDownloadStream stream;
    const std::string held = FileBody(10000);
    stream.Write(held.data(), held.size());
    EXPECT_THROW(Download.Get(Server.URL("/book.zip"), stream), EHTTPTransferError);
    EXPECT_EQ(stream.Data(), held);
}

TEST_F(HTTPDownloads, StalledBodyRaisesAfterTheStallLimit) {
    platform::THttpSettings settings;
    settings.StallLimit = std::chrono::seconds(1);
    TScopedHttpSettings scoped(settings);
    TReply reply = TReply::Text(FileBody(50000));
    reply.CutAfter = 10000;
    reply.StallAtCut = true;
    Server.Serve("/stall.zip", reply);
    TMemoryDownloadStream stream;
    auto start = std::chrono::steady_clock::now();
    try {
        Download.Get(Server.URL("/stall.zip"), stream);
        FAIL() << "no exception";
    } catch (const EHTTPTransferError& e) {
        EXPECT_TRUE(e.Incomplete());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_EQ(stream.Data(), FileBody(10000));
}

TEST_F(HTTPDownloads, UntrustedCertificateFailsAndLeavesTheTarget) {
    TLoopbackServer secure(TLoopbackServer::TScheme::Https);
    secure.Serve("/book.zip", TReply::Text("fresh"));
    std::string target = Dir.Write("book.zip", "old");

    EXPECT_THROW(Download.GetToFile(secure.URL("/book.zip"), target), EHTTPTransferError);
    EXPECT_EQ(Dir.Read("book.zip"), "old");

    platform::THttpSettings settings;
    settings.ExtraCAFile = TLoopbackServer::TestCAFile();
    TScopedHttpSettings scoped(settings);
    Download.GetToFile(secure.URL("/book.zip"), target);
    EXPECT_TRUE(Download.Result().Success);
    EXPECT_EQ(Dir.Read("book.zip"), "fresh");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(HTTPDownloads, GetToFileReplacesOnlyAfterSuccess) {
    std::string target = Dir.Write("list.txt", "old");
    Download.GetToFile(Server.URL("/missing"), target);
    EXPECT_FALSE(Download.Result().Success);
    EXPECT_EQ(Dir.Read("list.txt"), "old");

    TReply cut = TReply::Text(FileBody(30000));
    cut.CutAfter = 100;
    Server.Serve("/cut", cut);
    EXPECT_THROW(Download.GetToFile(Server.URL("/cut"), target), EHTTPTransferError);
    EXPECT_EQ(Dir.Read("list.txt"), "old");

    Server.Serve("/list", TReply::Text("new"));
    THTTPDownloadResult result;
    HTTPGetFile(Server.URL("/list"), target, result);
    EXPECT_TRUE(result.Success);
    EXPECT_EQ(Dir.Read("list.txt"), "new");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(HTTPDownloads, ProxyFromTheEnvironmentButNeverForLoopback) {
    platform::TFakeEnvironment env;
    env.Variables["http_proxy"] = Server.URL("");
    platform::TScopedEnvironment scoped(env);
    Server.Serve("/page.asp", TReply::Text("through the proxy"));
    TMemoryDownloadStream stream;
    Download.Get("http://made-up-host.invalid/page.asp", stream);
    EXPECT_TRUE(Download.Result().Success);
    EXPECT_EQ(stream.Data(), "through the proxy");
    ASSERT_EQ(Server.Requests().size(), 1u);
    EXPECT_TRUE(Server.Requests()[0].Proxied);
    EXPECT_EQ(Server.Requests()[0].Header("Host"), "made-up-host.invalid");

    env.Variables["http_proxy"] =
        "http://127.0.0.1:" + std::to_string(TLoopbackServer::ClosedPort());
    TMemoryDownloadStream direct;
    Download.Get(Server.URL("/page.asp"), direct);
    EXPECT_TRUE(Download.Result().Success);
    EXPECT_FALSE(Server.Requests().back().Proxied);
}

TEST_F(HTTPDownloads, MemoryGetsRefuseBodiesAboveTheLimit) {
    platform::THttpSettings settings;
    settings.MemoryBodyLimit = 1000;
    TScopedHttpSettings scoped(settings);
    Server.Serve("/big.txt", TReply::Text(FileBody(5000)));
    std::vector<std::string> lines = {"old"};
    THTTPDownloadResult result;
    try {
        HTTPGetStrings(Server.URL("/big.txt"), lines, result);
        FAIL() << "no exception";
    } catch (const EInternalException& e) {
        EXPECT_NE(std::string(e.what()).find("1000 bytes"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(result.Success);
}

TEST(HTTPUtils, LinesEndAtCrLfOrCrLfAndTheFirstZeroByte) {
    struct TCase {
        std::string Text;
        std::vector<std::string> Lines;
    };
    const TCase cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {std::string("a\nb\0c\nd", 7), {"a", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToLines(c.Text), c.Lines) << c.Text;
}

TEST_F(HTTPDownloads, IniFileIsReplacedByTheReply) {
    Server.Serve("/versions.ini", TReply::Text("[Versions]\r\nOrinthe2=171\r\n"));
    TIniFile ini("[Old]\nKey=1\n");
    THTTPDownloadResult result;
    HTTPGetIniFile(Server.URL("/versions.ini"), ini, result);
    EXPECT_TRUE(result.Success);
    EXPECT_FALSE(ini.SectionExists("Old"));
    EXPECT_EQ(ini.ReadValue("Versions", "Orinthe2"), "171");
}

}  // namespace
}  // namespace orinthe
