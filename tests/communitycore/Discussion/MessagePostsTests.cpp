/*
 * Tests how message texts are prepared and how a message is posted. The first two tests call the
 * text functions directly: wrapping, quoting, templates and reply subjects. The others use the
 * fixture's local server, where Reply supplies a complete message, PostMessage sends it, and the
 * test looks at both the recorded request and the result read from the server's answer.
 */
#include "community/Discussion/Core/MessagePosts.h"

#include <gtest/gtest.h>

#include "community/Discussion/Core/MessageTexts.h"
#include "community/Discussion/Core/NewsgroupPages.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "maintenancecore/Downloads/OnlineFixture.h"

namespace orinthe {
namespace {

using test::TReply;

TEST(MessageTextsTest, WrapText) {
    const std::string hundred =
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
        "incididunt ut labore.";
    ASSERT_EQ(hundred.size(), 100u);
    // The width is one more than the longest line allowed. The first line ends at 71 characters
    // because the next word would bring it to 78, past 74.
    const auto lines = WrapText(hundred, 75);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod");
    EXPECT_LE(lines[0].size(), 74u);
    EXPECT_EQ(lines[1], "tempor incididunt ut labore.");
    struct TCase {
        const char* text;
        std::vector<std::string> lines;
    };
    // A mixed pair of CR and LF is one break, while two equal ones leave an empty line. The
    // hyphenated case runs with width 8, so at most 7 characters fit and the word breaks before
    // its hyphen.
    const TCase cases[] = {
        {"one\r\ntwo", {"one", "two"}},
        {"one\n\rtwo", {"one", "two"}},
        {"one\r\n\r\ntwo", {"one", "", "two"}},
        {"one\n\ntwo", {"one", "", "two"}},
        {"ab x", {"ab x"}},
        {"abc x\r\ny", {"abc x", "y"}},
        {"well-known words", {"well", "-known", "words"}},
        {"   lead", {"lead"}},
        {"", {}},
    };
    for (const TCase& c : cases) {
        const int width = std::string(c.text).find('-') != std::string::npos ? 8 : 75;
        EXPECT_EQ(WrapText(c.text, width), c.lines) << c.text;
    }
    // The last single character stays; a word longer than the width is cut, nothing lost.
    EXPECT_EQ(WrapText("abcd e", 5), (std::vector<std::string>{"abcd", "e"}));
    const std::string word(200, 'w');
    // 200 characters are cut into 74, 74 and 52.
    const auto cut = WrapText(word, 75);
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[0].size(), 74u);
    EXPECT_EQ(cut[0] + cut[1] + cut[2], word);
    // A megabyte without a space gives 14169 full lines and one of 70 characters.
    EXPECT_EQ(WrapText(std::string(1 << 20, 'x'), 75).size(), (1u << 20) / 74 + 1);
}

TEST(MessageTextsTest, QuotationAndTemplate) {
    EXPECT_EQ(QuoteBody("a < b"), "<p>&nbsp;&gt;&nbsp;a &lt; b<br></p>");
    EXPECT_EQ(QuoteBody("<img onerror=alert(1)>\r\n<b>"),
              "<p>&nbsp;&gt;&nbsp;&lt;img onerror=alert(1)&gt;<br>\r\n"
              "&nbsp;&gt;&nbsp;&lt;b&gt;<br></p>");
    EXPECT_EQ(QuoteBody("one\r\n\r\ntwo"),
              "<p>&nbsp;&gt;&nbsp;one<br>\r\n&nbsp;&gt;&nbsp;<br>\r\n&nbsp;&gt;&nbsp;two<br></p>");
    EXPECT_EQ(QuoteBody(""), "");
    // Just the first %s is replaced. Other percent signs, even those in the inserted text, stay as
    // they are, so the template is not treated as a printf format.
    EXPECT_EQ(FillMessageTemplate("<p>%d %s %s 100%</p>", "x%sy"), "<p>%d x%sy %s 100%</p>");
    EXPECT_EQ(EmptyMessage("<body>%s</body>"), "<body></body>");
    // Unlike in WrapText, two equal break characters count as a single break here.
    EXPECT_EQ(TextToBreaks("a\r\nb\n\rc\n\nd\r\re\rf"), "a<br />b<br />c<br />d<br />e<br />f");
    EXPECT_EQ(ReplySubject("Re: Hello"), "Re: Hello");
    EXPECT_EQ(ReplySubject("RE: Hello"), "RE: Hello");
    EXPECT_EQ(ReplySubject("Hello"), "Re: Hello");
    // The prefix counts only with the space after its colon, in either case shown above.
    EXPECT_EQ(ReplySubject("Re:Hello"), "Re: Re:Hello");
    EXPECT_EQ(DoubleApostrophes("God's 'word'"), "God''s ''word''");
}

class MessagePostsTest : public test::OnlineFixture {
  protected:
    // A conversation and a parent make this a reply. The apostrophe and the ampersand are there to
    // show how the fields are encoded.
    TMessagePost Reply() {
        TMessagePost post;
        post.GroupID = 7;
        post.UserID = 42;
        post.ConversationID = 300;
        post.ParentID = 5;
        post.Subject = "God's word";
        post.Body = "<p>a &amp; b</p>";
        post.InstallID = "{ID}";
        return post;
    }
};

TEST_F(MessagePostsTest, ValidateMessage) {
    EXPECT_THROW(ValidateMessage("  ", "<p>x</p>"), EInternalException);
    try {
        ValidateMessage("Hi", " \r\n");
        ADD_FAILURE();
    } catch (const EInternalException& error) {
        EXPECT_STREQ(error.what(), NoTextText);
    }
    EXPECT_NO_THROW(ValidateMessage("Hi", "x"));
}

TEST_F(MessagePostsTest, FieldsInOrderWithoutEmptyOnes) {
    // A reply's number comes back as MI. In the body the apostrophe is doubled and not
    // percent-encoded, and spaces become plus signs.
    Server.Serve("/dgcreatereplymsg.asp", TReply::Text("MI=7\r\n"));
    TPostResult result = PostMessage(Reply());
    EXPECT_TRUE(result.Posted);
    EXPECT_EQ(result.Number, 7);
    auto requests = Server.RequestsTo("/dgcreatereplymsg.asp");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Method, "POST");
    EXPECT_EQ(requests[0].Body,
              "gid=7&cid=300&pid=5&uid=42&subject=God''s+word&msgtext=%3Cp%3Ea+%26amp%3B+b%3C%2Fp%3E"
              "&iid=%7BID%7D");
    // Without a conversation and parent the message goes to the page for new ones, which answers
    // with CI. Empty fields are left out, so uid follows gid directly.
    TMessagePost fresh = Reply();
    fresh.ConversationID = 0;
    fresh.ParentID = 0;
    fresh.InstallID.clear();
    Server.Serve("/dgcreatenewmsg.asp", TReply::Text("CI=123"));
    result = PostMessage(fresh);
    EXPECT_TRUE(result.Posted);
    EXPECT_EQ(result.Number, 123);
    requests = Server.RequestsTo("/dgcreatenewmsg.asp");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Body.find("iid"), std::string::npos);
    EXPECT_EQ(requests[0].Body.find("cid"), std::string::npos);
    EXPECT_EQ(requests[0].Body.substr(0, 12), "gid=7&uid=42");
}

TEST_F(MessagePostsTest, EveryFailedPostIsReported) {
    struct TCase {
        TReply reply;
        const char* shown;
    };
    // Success needs a positive number: MI=0, MI=abc and an empty answer all fail, and the error
    // must contain what the server said.
    const TCase cases[] = {
        {TReply::Text("EC=5\r\nET=Message deleted"), "Error: Message deleted (5)"},
        {TReply::Text("MI=0"), "MI=0"},
        {TReply::Text(""), "(no reply)"},
        {TReply::Text("<html><body>Internal error</body></html>", 500), "Internal error"},
        {TReply::Text("MI=abc"), "MI=abc"},
    };
    for (const TCase& c : cases) {
        Server.Serve("/dgcreatereplymsg.asp", c.reply);
        const TPostResult result = PostMessage(Reply());
        EXPECT_FALSE(result.Posted) << c.shown;
        EXPECT_NE(result.Error.find(c.shown), std::string::npos) << result.Error;
    }
    {
        // No connection: nothing is sent, and the failure is still reported.
        auto down = ServerDown();
        TPostResult result;
        // With the server down, either an exception or a filled Error counts as a report.
        try {
            result = PostMessage(Reply());
        } catch (const std::exception&) {
            result.Error = "raised";
        }
        EXPECT_FALSE(result.Posted);
        EXPECT_FALSE(result.Error.empty());
    }
}

TEST_F(MessagePostsTest, AbuseFactorComesFromTheSettings) {
    EXPECT_FALSE(AbuseCheckFactor());
    auto settings = OpenProgramSettings();
    // A value that is not a number reads like a missing one. The setting is read again at each
    // call.
    settings->GetCategory(DiscussionSettingsSection)->WriteString(AbuseCheckFactorKey, "junk");
    EXPECT_FALSE(AbuseCheckFactor());
    settings->GetCategory(DiscussionSettingsSection)->WriteString(AbuseCheckFactorKey, "17");
    EXPECT_EQ(AbuseCheckFactor(), 17u);
}

}  // namespace
}  // namespace orinthe
