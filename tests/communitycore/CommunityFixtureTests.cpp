// The page folders of orinthe_pageserver, and the community fixture it serves for trying the
// community pages by hand: the pages by query, the folder's bounds, the flows on the fixture, and
// the request log of the server itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "community/Accounts/Core/CommunityLogins.h"
#include "community/Accounts/Core/DGServerStatus.h"
#include "community/Accounts/Core/UserManagers.h"
#include "community/Discussion/Core/HeaderDownloaders.h"
#include "community/Discussion/Core/HeaderNodes.h"
#include "community/Library/Core/DocDownloaders.h"
#include "foundation/Links/ServerInfo.h"
#include "maintenance/Downloads/Core/HTTPUtils.h"
#include "maintenancecore/Downloads/OnlineFixture.h"
#include "shell/Desktops/Core/Desktops.h"
#include "platform/Files.h"
#include "platform/HttpTransfers.h"
#include "support/PageFolders.h"

namespace orinthe {
namespace {

// Pages come from Dir.Write or from the make-community-fixture script, and must be on disk before
// Serve reads the folder; after that, Get fetches them over HTTP.
class CommunityFixtureTest : public test::OnlineFixture {
  protected:
    // The body of the page, or "status N" for another status than 200.
    std::string Get(const std::string& target) {
        std::vector<std::string> lines;
        THTTPDownloadResult result;
        HTTPGetStrings(Server.URL(target), lines, result);
        // Failures come back as text too, so one table can hold both page bodies and statuses as
        // its expected values.
        if (!result.Success) return "status " + std::to_string(result.StatusCode);
        std::string text;
        // The lines are joined without their breaks, so a page of several lines compares as one
        // run of text.
        for (const std::string& line : lines) text += line;
        return text;
    }
    // Returns how many pages were taken from the folder; a complaint about the folder fails the
    // calling test but does not stop it.
    int Serve(const std::filesystem::path& folder) {
        std::ostringstream errors;
        const int count = test::ServePageFolder(folder, Server, errors);
        EXPECT_EQ(errors.str(), "");
        return count;
    }
    static int Run(const std::string& arguments) {
        // The single quotes keep a path with blanks as one shell word, and callers must quote
        // their own arguments likewise. The result is the status from std::system, so compare it
        // with 0 only; it is not the plain exit code.
        const std::string command = "'" ORINTHE_SOURCE_DIR
                                    "/tools/pageserver/make-community-fixture' " +
                                    arguments + " >/dev/null 2>&1";
        return std::system(command.c_str());
    }
};

TEST_F(CommunityFixtureTest, PagesAnswerByTheLongestQueryAndNothingLeavesTheFolder) {
    Dir.Write("pages/p.asp", "plain");
    Dir.Write("pages/p.asp?a=1", "a1");
    Dir.Write("pages/p.asp?a=1&b=2", "a1b2");
    Dir.Write("pages/q.asp?x=1", "only x");
    Dir.Write("pages/.hidden/h.asp", "hidden");
    Dir.Write("pages/d?x=1/inner.asp", "inner");
    Dir.Write("outside.asp", "outside");
    std::filesystem::create_symlink(Dir.Path() / "outside.asp", Dir.Path() / "pages/link.asp");
    // The four are the three p.asp pages and q.asp?x=1. The hidden folder, the folder with a query
    // in its name and the link that leads outside are left out.
    EXPECT_EQ(Serve(Dir.Path() / "pages"), 4);

    // A page's query must match the start of the request's query up to an & or its end, and the
    // longest match wins. So a=1&c=3 gets the a=1 page, but a=12 and b=2&a=1 fall back to the page
    // without a query. Where there is no such page, as for q.asp, the reply is 404.
    const std::pair<const char*, const char*> cases[] = {
        {"/p.asp", "plain"},
        {"/p.asp?a=1", "a1"},
        {"/p.asp?a=1&c=3", "a1"},
        {"/p.asp?a=1&b=2&c=3", "a1b2"},
        {"/p.asp?a=12", "plain"},
        {"/p.asp?b=2&a=1", "plain"},
        {"/q.asp?x=1", "only x"},
        {"/q.asp", "status 404"},
        {"/.hidden/h.asp", "status 404"},
        {"/d?x=1/inner.asp", "status 404"},
        {"/link.asp", "status 404"},
        {"/../outside.asp", "status 404"},
        {"/%2e%2e/outside.asp", "status 404"},
    };
    for (const auto& [target, body] : cases) EXPECT_EQ(Get(target), body) << target;
}

TEST_F(CommunityFixtureTest, ALatePageAnswersAfterItsDelay) {
    Dir.Write("pages/late.asp", "late");
    Dir.Write("pages/quick.asp", "quick");
    std::ostringstream errors;
    using std::chrono::milliseconds;
    // The delays go by path and hold even where no page exists: gone.asp has no file, and its 404
    // comes late as well.
    test::ServePageFolder(Dir.Folder() + "pages", Server, errors,
                          {{"/late.asp", milliseconds(400)}, {"/gone.asp", milliseconds(400)}});
    const struct {
        const char* Target;
        const char* Body;
        bool Late;
    } cases[] = {{"/late.asp", "late", true}, {"/gone.asp", "status 404", true},
                 {"/quick.asp", "quick", false}};
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Get(c.Target), c.Body);
        const auto took = std::chrono::steady_clock::now() - start;
        // Only the lower bound is checked, because a busy machine can slow any reply and a limit
        // on quick.asp could fail by chance.
        if (c.Late) {
            EXPECT_GE(took, milliseconds(400)) << c.Target;
        }
    }
}

TEST_F(CommunityFixtureTest, TheCommunityFixtureAnswersTheFlows) {
    const std::string pages = Dir.Folder() + "pages";
    ASSERT_EQ(Run("'" + pages + "'"), 0);
    // The flows' six pages, the KJV group's nine (summary, two threads, deletions, about page,
    // four messages), the two posting pages, the new name's two and the Studies category's
    // page with its two documents.
    EXPECT_EQ(Serve(pages), 22);

    EXPECT_NO_THROW(CheckDiscussionServerStatus(nullptr));
    TUserManager manager;
    const TQuestions questions = manager.GetQuestions();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].Text, "Your first pet's name?");
    TCommunityUserInfo info;
    // The same name is unknown here and created further down, which is the order the wizard's
    // new-name road needs.
    EXPECT_FALSE(manager.GetUserInfo("Ruth of Moab", info));
    EXPECT_EQ(manager.GetLastError(), "No such user");
    ASSERT_TRUE(manager.GetUserInfo("Ann", info));
    EXPECT_EQ(info.ID, 41);
    EXPECT_EQ(info.Status, 1);
    EXPECT_NE(Get("/or3/dggroups2.asp?b=100").find("500-1=20"), std::string::npos);
    EXPECT_NE(Get("/clibinfo.asp").find("100=7"), std::string::npos);
    EXPECT_NE(Get("/or3/dgthreads.asp?g=20&c=1&l=0").find("In the beginning"), std::string::npos);
    EXPECT_NE(Get("/messages/00000014/00000002-00000001.msg").find("shepherd"), std::string::npos);
    TCommunityUserInfo created;
    created.ScreenName = "Ruth of Moab";
    ASSERT_TRUE(manager.CreateUser(created));
    EXPECT_EQ(created.ID, 57);
    EXPECT_TRUE(manager.ConfirmUser(created));

    // Each link of the category's page names a document the server has.
    const std::string studies = Get("/or3/clibsrch3.asp?searchtype=c&category=4");
    int links = 0;
    for (size_t at = studies.find("\"or3://"); at != std::string::npos;
         at = studies.find("\"or3://", at + 1), ++links) {
        const std::string url = studies.substr(at + 1, studies.find('"', at + 1) - at - 1);
        const TNavigationDecision decision = ParseDocumentLink(url, {});
        ASSERT_TRUE(decision.Link) << url;
        EXPECT_NE(Get("/" + decision.Link->ServerPath).find("<meta name=\"Title\""),
                  std::string::npos)
            << url;
    }
    // Without this count the loop would also pass on a page with no links at all.
    EXPECT_EQ(links, 2);
}

TEST_F(CommunityFixtureTest, TheKJVGroupCanHoldManyConversations) {
    const std::string pages = Dir.Folder() + "pages";
    ASSERT_EQ(Run("'" + pages + "' --conversations 3"), 0);
    Serve(pages);
    struct TQuietProgress : IHeaderDownloadProgress {
        void SetMessageText(const std::string&) override {}
        void SetProgressText(const std::string&) override {}
        void SetProgressRange(int32_t) override {}
        void SetProgressPosition(int32_t) override {}
        bool Stopped() override { return false; }
        void ShowError(const std::string& text) override { Errors += text; }
        std::string Errors;
    } progress;
    THeaderNode root;
    // Each conversation is a message with one reply, so three of them give 6 messages but only 3
    // children of the root.
    EXPECT_EQ(DownloadNewHeaders(20, root, progress, false), 6);
    EXPECT_EQ(progress.Errors, "");
    EXPECT_EQ(root.MessageCount(), 6);
    ASSERT_EQ(root.ChildCount(), 3u);
    EXPECT_EQ(root.GetChild(2)->Subject, "Conversation 3");
    EXPECT_EQ(root.GetChild(2)->ChildCount(), 1u);

    for (const char* count : {"0", "100001", "x", "-1", ""})
        EXPECT_NE(Run("'" + Dir.Folder() + "bad' --conversations '" + count + "'"), 0) << count;
    // The count is checked before anything is written, so a refused run leaves no folder behind.
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "bad"));
}

TEST_F(CommunityFixtureTest, TheUserFolderLogsAnnInAgain) {
    ASSERT_EQ(Run("--user '" + Dir.Folder() + "'"), 0);
    // Declared outside the block so that it outlives the desktop switch, which is needed only
    // while the user is looked up.
    std::optional<TCommunityUser> user;
    {
        TRegistered<TDesktopSwitch> desktops;
        desktops.Emplace().LoadLast();
        user = FindAutoLoginUser();
    }
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->GetScreenName(), "Ann");
    EXPECT_EQ(user->UserID, 41);
}

TEST_F(CommunityFixtureTest, TheServersListPointsAtTheLoopbackServerOnly) {
    const std::string file = Dir.Folder() + "user/Data/servers.ini";
    ASSERT_EQ(Run("--servers '" + Server.URL("") + "' '" + file + "'"), 0);
    // The server table is global to the process. The checks before siHttp is put back are EXPECTs,
    // since an ASSERT would leave the function and skip that step.
    const TServerInfo saved = GetServer(siHttp);
    InitServersFrom(file);
    EXPECT_EQ(GetServer(siHttp).Server, Server.URL(""));
    EXPECT_EQ(GetServer(siOrders).Server, Server.URL(""));
    SetServer(siHttp, saved);

    const std::string other = Dir.Folder() + "other.ini";
    // One address is not the loopback server and the other lacks its port number; both are refused
    // before the file is written.
    for (const char* url : {"http://www.example.org", "http://127.0.0.1:"})
        EXPECT_NE(Run(std::string("--servers '") + url + "' '" + other + "'"), 0) << url;
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_NE(Run(""), 0);
}

TEST_F(CommunityFixtureTest, TheServerLogsEveryRequestAsItComes) {
    Dir.Write("pages/page.asp", "page");
    const std::string portFile = Dir.Folder() + "port", log = Dir.Folder() + "requests.log";
    // A log that is already there is added to.
    Dir.Write("requests.log", "earlier\n");
    // The server stops at the end, whatever the test did.
    struct TChild {
        // Creating the object forks, so from here on two processes run this code: the test with
        // the child's id, and the child with 0.
        pid_t Pid = ::fork();
        void Stop() {
            // Covers a failed fork, the child itself and a second Stop. It matters because kill
            // with -1 or 0 signals whole sets of processes, not one.
            if (Pid <= 0) return;
            ::kill(Pid, SIGTERM);
            ::waitpid(Pid, nullptr, 0);
            // The destructor calls Stop again, and by then the id could belong to another process.
            Pid = 0;
        }
        ~TChild() { Stop(); }
    } child;
    ASSERT_GE(child.Pid, 0);
    // The child must never get past this block, or it would run the rest of the tests a second
    // time. _exit is reached only if execl fails, and it ends the process without running
    // destructors or exit handlers.
    if (child.Pid == 0) {
        const std::string pages = Dir.Folder() + "pages";
        ::execl(ORINTHE_PAGESERVER, ORINTHE_PAGESERVER, pages.c_str(), "--port-file",
                portFile.c_str(), "--log", log.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The port is not known until the server writes the file, so the test polls for it every 10 ms
    // for up to 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(portFile) && std::chrono::steady_clock::now() < deadline)
        ::usleep(10000);
    const std::string port = platform::ReadWholeFile(portFile);
    // Takes the text up to the first line break, or all of it if there is none.
    const std::string url = "http://127.0.0.1:" + port.substr(0, port.find('\n'));

    struct TSink : platform::IHttpReceiver {
        void OnBody(const char*, size_t) override {}
    } sink;
    platform::THttpTransfer transfer;
    const std::pair<std::string, std::string> requests[] = {
        {url + "/page.asp?a=1&b=%20", ""},
        {url + "/missing.asp", "x=1"},
        {url + "/page.asp", "Body=line one\r\nline \\two\n"},
    };
    std::vector<int32_t> statuses;
    for (const auto& [target, body] : requests) {
        platform::THttpRequest request;
        request.URL = target;
        // An empty body leaves the request's default method, which the log shows as GET.
        if (!body.empty()) {
            request.Method = platform::THttpMethod::Post;
            request.Body = body;
        }
        statuses.push_back(transfer.Perform(request, sink).StatusCode);
        // Each line is in the file once its reply has come.
        const std::string text = platform::ReadWholeFile(log);
        // The 1 is the "earlier" line, so 2 lines are expected after the first request. std::ssize
        // is signed like the result of std::count, which avoids a mixed comparison.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + std::ssize(statuses)) << text;
    }
    child.Stop();
    EXPECT_EQ(statuses, (std::vector<int32_t>{200, 404, 200}));
    // The query is logged as it came, with %20 left alone, while line breaks and backslashes in a
    // body are escaped, so each request stays on one line. The 404 is logged like the others.
    EXPECT_EQ(platform::ReadWholeFile(log),
              "earlier\n"
              "GET /page.asp?a=1&b=%20\n"
              "POST /missing.asp x=1\n"
              "POST /page.asp Body=line one\\r\\nline \\\\two\\n\n");
}

}  // namespace
}  // namespace orinthe
