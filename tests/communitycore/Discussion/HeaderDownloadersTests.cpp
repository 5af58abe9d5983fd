/*
 * Checks the download of new message headers: a summary lists each conversation with its message
 * count, the local tree tells how many of those are present, and a thread request fetches the
 * rest. The parsers and the counting are tested alone first, then DownloadNewHeaders runs against
 * a fake server with a progress object that records what the user would see. The last tests put
 * the download inside LoadHeaderCache, where fetched deletions and the cache file join in.
 * Throughout, bad lines and failed replies may cost the headers they carry but not the tree
 * already held.
 */
#include "community/Discussion/Core/HeaderDownloaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "community/Discussion/Core/HeaderTrees.h"
#include "communitycore/CommunityFakes.h"
#include "foundation/GlobalUtils.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::TReply;

// Records what the downloader reports and can play a user who presses Stop.
class TFakeProgress : public IHeaderDownloadProgress {
  public:
    void SetMessageText(const std::string& text) override { Messages.push_back(text); }
    void SetProgressText(const std::string& text) override { Progress.push_back(text); }
    void SetProgressRange(int32_t maximum) override { Maximum = maximum; }
    void SetProgressPosition(int32_t position) override {
        Position = position;
        // With StopAt 0 the button is not pressed by itself. StopPressed is not reset here, so a
        // stop stays in force for the rest of the download.
        if (StopAt && position >= StopAt) StopPressed = true;
    }
    bool Stopped() override { return StopPressed; }
    void ShowError(const std::string& text) override { Errors.push_back(text); }

    std::vector<std::string> Messages, Progress, Errors;
    int32_t Maximum = 0, Position = 0, StopAt = 0;
    bool StopPressed = false;
};

std::unique_ptr<THeaderNode> Header(int32_t conversation, int32_t message, int32_t parent) {
    auto h = std::make_unique<THeaderNode>();
    h->ConversationID = conversation;
    h->MessageID = message;
    h->ParentID = parent;
    return h;
}

// A line needs exactly one bar and two numbers that fit 32 bits; otherwise both results are -1.
// They start at 0, so the -1 must have been written by the call.
TEST(HeaderSummaries, ParseSummaryLine) {
    struct TCase {
        const char* Line;
        int32_t Conversation, Count;
    };
    const TCase cases[] = {{"12|5", 12, 5},           {"12", -1, -1},     {"x|5", -1, -1},
                           {"12|", -1, -1},           {"12|5|6", -1, -1}, {"-3|2", -3, 2},
                           {"12|99999999999", -1, -1}};
    for (const auto& c : cases) {
        int32_t conversation = 0, count = 0;
        ParseSummaryLine(c.Line, conversation, count);
        EXPECT_EQ(conversation, c.Conversation) << c.Line;
        EXPECT_EQ(count, c.Count) << c.Line;
    }
    // The starred lines at the top and the one in the middle leave no entry, so conversation 7
    // follows 5 directly.
    THeaderSummary summary({"* comment", "**", "5|3", "* not skipped now", "7|1"});
    ASSERT_EQ(summary.Conversations.size(), 2u);
    EXPECT_EQ(summary.Conversations[1].ConversationID, 7);
}

TEST(HeaderDownloaders, ParseThreadLine) {
    // Four fields are read from the front and the post number after the last bar; what lies
    // between is the subject. A bar within the subject is sent doubled, so a||bc reads as a|bc.
    auto h = ParseThreadLine("4|2|Ann|12/31/2007 11:30:00 PM|a||bc|77");
    EXPECT_EQ(h->MessageID, 4);
    EXPECT_EQ(h->ParentID, 2);
    EXPECT_EQ(h->From, "Ann");
    EXPECT_EQ(h->Subject, "a|bc");
    EXPECT_EQ(h->PostID, 77);
    EXPECT_FALSE(h->Read());
    using namespace std::chrono;
    const sys_seconds utc = sys_days(2007y / December / 31) + 23h + 30min;
    // The server sends UTC and the header keeps local time, as days since 30 December 1899.
    // Working out the expected value through the same zone lets the test pass wherever it runs.
    const double expected =
        duration<double, days::period>(UTCToLocalTime(utc) - local_days(1899y / December / 30))
            .count();
    EXPECT_NEAR(h->Date, expected, 1e-6);
    EXPECT_EQ(ParseThreadLine("1|0|||s|1")->Date, 0) << "an empty author and date";
    // 1 January 2200 is day 109575. The tolerance of 1 leaves room for the shift from UTC to local
    // time.
    EXPECT_NEAR(ParseThreadDate("1/1/2200"), 109575, 1) << "far dates keep their day";
    EXPECT_NEAR(ParseThreadDate("12/31/2261 23:59"), 132220, 1);
    // Hour 0 on the 24-hour clock and 12 AM are the same time.
    EXPECT_NEAR(ParseThreadLine("1|0|A|1/2/2008 0:05|s|1")->Date -
                    ParseThreadLine("1|0|A|1/2/2008 12:05 AM|s|1")->Date,
                0, 1e-9);
    // A subject is cut to 255 characters instead of making the line invalid.
    EXPECT_EQ(
        ParseThreadLine("1|0|A|1/2/2008 10:00|" + std::string(1000, 'x') + "|1")->Subject.size(),
        255u);
    EXPECT_EQ(ParseThreadLine("1|0|A|1/2/2008 10:00|" + std::string(1000, 'x') + "|1")->From, "A");

    // Each line breaks one or more rules: a number that is missing or too large, too few fields, a
    // month, day, hour or AM/PM mark that does not exist, or a subject that starts with a bar. The
    // year 9999 is refused too, although 2261 is accepted above.
    for (const char* bad :
         {"x|0|A|||s|1", "1|0|A|D|s|", "1|0|A|D|s", "1|0|A", "1", "1|0|A|13/1/2008|s|1",
          "1|0|A|2/30/2008 1:00|s|1", "1|0|A|1/1/2008 25:00|s|1", "1|0|A|1/1/2008 1:00 XM|s|1",
          "1|0|A|1/1/2008 1:00||starts with a bar|5", "99999999999|0|||s|1",
          "1|0|A|1/2/2008 10:00|s|", "1|0|A|1/2/2008 10:00|s", "1|0|A|1/2/2|s|1",
          "1|0|A|12/31/9999 23:59|s|1"}) {
        EXPECT_THROW(ParseThreadLine(bad), EThreadLineError) << bad;
    }
}

TEST(HeaderDownloaders, CountNewAndAddHeaders) {
    THeaderNode root;
    root.AddHeader(Header(5, 1, 0));
    root.AddHeader(Header(5, 3, 1));
    THeaderDownloader downloader(1, root);
    downloader.Summary.Conversations = {{5, 5, 0}, {6, 2, 0}, {7, 0, 0}, {8, 2147483647, 0}};
    downloader.CountNew();
    // The local count is the highest message number, 3, and not the 2 headers held. Counting
    // headers would ask for message 3 a second time.
    EXPECT_EQ(downloader.Summary.Conversations[0].LocalCount, 3);
    // Conversation 7 announces 0 messages, so only 5, 6 and 8 count.
    EXPECT_EQ(downloader.ConversationCount(), 3);
    // Conversation 5 lacks 5 - 3 = 2, conversation 6 lacks 2 and conversation 8 the rest. The sum,
    // 2147483651, does not fit 32 bits, hence the LL.
    EXPECT_EQ(downloader.NewMessages(), 2 + 2 + 2147483647LL);

    // Lines are placed in the order they come, without a second try: reply 2 comes before message
    // 1 and stays out even though message 1 follows. The orphan names a parent 9 that is not
    // there, and the bad line is passed over.
    const int32_t placed =
        downloader.AddHeaders({"* comment", "2|1|B|1/2/2008 10:00|reply|10", "bad|line",
                               "3|9|C|1/2/2008 10:00|orphan|11", "1|0|D|1/2/2008 10:00|first|12"},
                              6);
    EXPECT_EQ(placed, 1) << "a reply before its first message is dropped";
    EXPECT_EQ(root.FindConversation(6)->Subject, "first");
}

// The tree starts with conversation 5 up to message 3, so a request for it carries l=3, while an
// unknown conversation is asked for with l=0.
class DownloadTest : public ::testing::Test {
  protected:
    test::TCommunityServer Community;
    THeaderNode Root;
    TFakeProgress Progress;

    void SetUp() override {
        Root.AddHeader(Header(5, 1, 0));
        Root.AddHeader(Header(5, 3, 1));
    }
    // Gives the queries in the order the server received them, which is the order of the summary.
    std::vector<std::string> ThreadQueries() const {
        std::vector<std::string> queries;
        for (const auto& r : Community.Server.RequestsTo("/or3/dgthreads.asp"))
            queries.push_back(r.Query);
        return queries;
    }
};

TEST_F(DownloadTest, FetchesEachConversationAfterItsLocalCount) {
    Community.Server.Serve("/or3/dgheadersummary.asp",
                           TReply::Text("* head\r\n5|5\r\n6|2\r\nnone\r\n7|1\r\n"));
    Community.Server.Serve("/or3/dgthreads.asp", [](const test::TRecordedRequest& r) {
        if (r.Query == "g=9&c=5&l=3")
            return TReply::Text(
                "4|3|A|1/2/2008 10:00|four|1\r\nx|y\r\n5|4|B|1/2/2008 10:00|five|2\r\n");
        if (r.Query == "g=9&c=6&l=0")
            return TReply::Text("1|0|A|1/2/2008 10:00|one|3\r\n2|1|A|1/2/2008 10:00|two|4\r\n");
        return TReply::Text("", 500);
    });
    // The result is the number announced, 2 + 2 + 1, and not the number placed: conversation 7
    // fails with status 500, so only four headers arrive.
    EXPECT_EQ(DownloadNewHeaders(9, Root, Progress, false), 5);
    EXPECT_EQ(ThreadQueries(),
              (std::vector<std::string>{"g=9&c=5&l=3", "g=9&c=6&l=0", "g=9&c=7&l=0"}));
    EXPECT_EQ(Community.Server.RequestsTo("/or3/dgheadersummary.asp").at(0).Query, "g=9");
    // Message 5 names 4 as its parent, so 4 must have been placed although an unreadable line
    // stands between them.
    EXPECT_EQ(Root.FindInConversation(5, 5)->Parent()->MessageID, 4) << "the bad line is skipped";
    EXPECT_EQ(Root.FindConversation(6)->DescendantCount(), 1);
    EXPECT_EQ(Root.FindConversation(7), nullptr);
    EXPECT_EQ(Progress.Messages.back(), "There are 5 new messages in 3 conversations.");
    EXPECT_EQ(Progress.Maximum, 3);
    EXPECT_EQ(Progress.Progress.back(), "Downloading conversation 3");
    // The bad line is told of once, at the end.
    EXPECT_EQ(Progress.Errors,
              (std::vector<std::string>{
                  "Message headers sent by the server could not be read and were left out: 1."}));
}

TEST_F(DownloadTest, StopTakesEffectBeforeTheNextConversation) {
    Community.Server.Serve("/or3/dgheadersummary.asp", TReply::Text("6|1\r\n7|1\r\n8|1\r\n"));
    Community.Server.Serve("/or3/dgthreads.asp", TReply::Text("1|0|A|1/2/2008 10:00|one|3\r\n"));
    // Stop is pressed when position 2 is reported, so conversation 6 is fetched and 7 and 8 are
    // not asked for.
    Progress.StopAt = 2;
    DownloadNewHeaders(9, Root, Progress, false);
    EXPECT_EQ(ThreadQueries().size(), 1u);
    EXPECT_NE(Root.FindConversation(6), nullptr);
}

// The last argument is the offline flag: there is no request and not even a message.
TEST_F(DownloadTest, OfflineFetchesNothing) {
    EXPECT_EQ(DownloadNewHeaders(9, Root, Progress, true), 0);
    EXPECT_TRUE(Community.Server.Requests().empty());
    EXPECT_TRUE(Progress.Messages.empty());
}

// Each reply is broken in its own way, and the same two things must hold after each: the local
// conversation 5 is still there and no conversation 6 has been made from a damaged reply.
TEST_F(DownloadTest, HostileRepliesKeepTheTree) {
    struct TCase {
        const char* Name;
        TReply Summary;
        TReply Threads;
    };
    auto cut = TReply::Text("1|0|A|1/2/2008 10:00|one|3\r\n2|1|A|1/2/2008 10:00|two|4\r\n");
    // Only 10 bytes of the reply arrive, so not even the first line is whole.
    cut.CutAfter = 10;
    auto slow = TReply::Text("1|0|A|1/2/2008 10:00|one|3\r\n");
    // The connection stays open after 5 bytes without sending more, so this case ends only when
    // the client gives up waiting.
    slow.CutAfter = 5;
    slow.StallAtCut = true;
    // The 500 reply to the thread request holds a valid header that must still be ignored. In the
    // last case 2147483648 is one more than a 32-bit number can hold, and message 2 has no message
    // 1 to hang on.
    const TCase cases[] = {
        {"summary 404", TReply::Text("", 404), TReply::Text("")},
        {"summary 500", TReply::Text("6|1", 500), TReply::Text("")},
        {"threads 500", TReply::Text("6|1"), TReply::Text("1|0|A|1/2/2008 10:00|one|3", 500)},
        {"threads cut short", TReply::Text("6|1"), cut},
        {"threads stalled", TReply::Text("6|1"), slow},
        {"junk", TReply::Text("\x01\x02|\xff\r\n6|1"), TReply::Text(std::string(1 << 20, '|'))},
        {"overflowing", TReply::Text("6|99999999999999\r\n6|2147483647"),
         TReply::Text("2147483648|0|||s|1\r\n2|1|" + std::string(100000, 'a') +
                      "|1/2/2008 10:00|s|1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Community.Server.Serve("/or3/dgheadersummary.asp", c.Summary);
        Community.Server.Serve("/or3/dgthreads.asp", c.Threads);
        // A fresh tree for each case, so that nothing left by one case can hide a failure in the
        // next.
        THeaderNode root;
        root.AddHeader(Header(5, 1, 0));
        TFakeProgress progress;
        DownloadNewHeaders(9, root, progress, false);
        EXPECT_NE(root.FindConversation(5), nullptr);
        EXPECT_EQ(root.FindConversation(6), nullptr);
    }
}

TEST_F(DownloadTest, AClosedPortEndsWithAMessage) {
    Community.Close();
    EXPECT_EQ(DownloadNewHeaders(9, Root, Progress, false), 0);
    ASSERT_EQ(Progress.Errors.size(), 1u);
    EXPECT_EQ(Progress.Errors[0].find("g="), std::string::npos) << "no query in the message";
}

TEST_F(DownloadTest, LoadHeaderCacheDownloadsAndAppliesFetchedDeletions) {
    test::TTempDir dir;
    Community.Server.Serve("/or3/dgheadersummary.asp", TReply::Text("6|2\r\n"));
    Community.Server.Serve(
        "/or3/dgthreads.asp",
        TReply::Text("1|0|A|1/2/2008 10:00|one|3\r\n2|1|A|1/2/2008 10:00|two|4\r\n"));
    // The first line is deletion 5, for group 9, conversation 6, message 2; the second is
    // malformed and must not spoil the first.
    Community.Server.Serve("/or3/deletedmessages.asp", TReply::Text("5|9|6|2\r\nbad\r\n"));
    int32_t deleted = -1;
    auto root = LoadHeaderCache(
        dir.Folder(), dir.Folder(), 9,
        [this](int32_t group, THeaderNode& r) { DownloadNewHeaders(group, r, Progress, false); },
        deleted);
    // The deletion takes message 2 out of the tree in memory, while the cache file still counts 2
    // nodes. A change that saves after deleting would break the second check.
    EXPECT_EQ(root->MessageCount(), 1);
    // No deletion is stored yet, so the request asks for those after 0.
    EXPECT_EQ(Community.Server.RequestsTo("/or3/deletedmessages.asp").at(0).Query, "n=0");
    EXPECT_EQ(ReadHeaderCacheInfo(dir.Folder(), 9).NodeCount, 2);
    // The next refresh asks after the highest deletion stored.
    RefreshHeaderCache(
        dir.Folder(), dir.Folder(), 9, *root, [](int32_t, THeaderNode&) {}, deleted);
    EXPECT_EQ(Community.Server.RequestsTo("/or3/deletedmessages.asp").at(1).Query, "n=5");
}

TEST_F(DownloadTest, AFailedDeletionRefreshStillSavesTheDownload) {
    test::TTempDir dir;
    Community.Server.Serve("/or3/dgheadersummary.asp", TReply::Text("6|1\r\n"));
    Community.Server.Serve("/or3/dgthreads.asp", TReply::Text("1|0|A|1/2/2008 10:00|one|3\r\n"));
    auto cut = TReply::Text("5|9|6|1\r\n6|9|6|1\r\n");
    // Four bytes end inside the first line. The reply is dropped whole: no deletion file is
    // written, and deleted becomes 0 from its starting value of -1.
    cut.CutAfter = 4;
    Community.Server.Serve("/or3/deletedmessages.asp", cut);
    int32_t deleted = -1;
    auto root = LoadHeaderCache(
        dir.Folder(), dir.Folder(), 9,
        [this](int32_t group, THeaderNode& r) { DownloadNewHeaders(group, r, Progress, false); },
        deleted);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(ReadHeaderCache(dir.Folder(), 9)->MessageCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "communitymsgs.dat"));
}

}  // namespace
}  // namespace orinthe
