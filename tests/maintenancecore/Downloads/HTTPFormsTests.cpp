#include "maintenance/Downloads/Core/HTTPForms.h"

#include <gtest/gtest.h>

#include <chrono>

#include "OnlineFixture.h"
#include "maintenance/Downloads/Core/HTTPDownloaders.h"
#include "platform/HttpTransfers.h"

namespace orinthe {
namespace {

using test::TRecordedRequest;
using test::TReply;

class HTTPForms : public test::OnlineFixture {
  protected:
    // Posts the form to a page answering with Reply; returns what the page received.
    TRecordedRequest PostTo(THTTPForm& form, TReply reply) {
        Server.Serve("/or3/page.asp", std::move(reply));
        form.SetURL(Server.URL("/or3/page.asp"));
        form.Post("Sending the form.");
        auto requests = Server.RequestsTo("/or3/page.asp");
        return requests.empty() ? TRecordedRequest{} : requests.back();
    }
};

TEST_F(HTTPForms, BodyIsEncodedValuesInTheOrderOfFirstSetting) {
    struct TCase {
        std::vector<std::vector<std::string>> Sets;  // names, values, names, values, ...
        std::string Body;
    };
    const TCase cases[] = {
        {{{"text"}, {"a b&c"}}, "text=a+b%26c"},
        {{{"a name"}, {"x"}}, "a name=x"},
        {{{"a", "b"}, {"1", "2"}, {"a"}, {"3"}}, "a=3&b=2"},
        {{{"a", "b"}, {"1", "2"}, {"a"}, {""}}, "b=2"},
        {{{"1", "2", "3", "4", "5", "6", "7", "8"}, {"1", "2", "3", "4", "5", "6", "7"}}, ""},
        {{{"a"}, {""}}, ""},
    };
    for (const auto& c : cases) {
        THTTPForm form;
        for (size_t i = 0; i + 1 < c.Sets.size(); i += 2) form.SetFields(c.Sets[i], c.Sets[i + 1]);
        EXPECT_EQ(form.Body(), c.Body);
    }
}

TEST_F(HTTPForms, PostSendsTheFormWithItsAgentAndType) {
    THTTPForm form;
    form.SetFields({"brand", "text"}, {"100", "a b&c"});
    TRecordedRequest request = PostTo(form, TReply::Text("ok=1"));
    EXPECT_EQ(request.Method, "POST");
    EXPECT_EQ(request.Body, "brand=100&text=a+b%26c");
    EXPECT_EQ(request.Header("User-Agent"), "ORPOST");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(form.ReplyValue("ok"), "1");
}

TEST_F(HTTPForms, MismatchedFieldsPostAnEmptyBody) {
    THTTPForm form;
    form.SetFields({"1", "2", "3", "4", "5", "6", "7", "8"}, {"1", "2", "3", "4", "5", "6", "7"});
    TRecordedRequest request = PostTo(form, TReply::Text(""));
    EXPECT_EQ(request.Method, "POST");
    EXPECT_EQ(request.Body, "");
}

TEST_F(HTTPForms, ReplyBecomesItsNonEmptyLines) {
    struct TCase {
        TReply Reply;
        std::vector<std::string> Lines;
    };
    const std::string longLine = "long=" + std::string(3000, 'x');
    const TCase cases[] = {
        {TReply::Text("a=1\r\n\r\nb=2"), {"a=1", "b=2"}},
        {TReply::Text(longLine + "\r\nlast=1\r\n"), {longLine, "last=1"}},
        {TReply::Text("retcode=1\r\nerror=Server fault", 500), {"retcode=1", "error=Server fault"}},
        {TReply::Text("\n\r\n"), {}},
    };
    for (const auto& c : cases) {
        THTTPForm form;
        PostTo(form, c.Reply);
        EXPECT_EQ(form.Reply(), c.Lines);
    }
}

TEST_F(HTTPForms, ChunkedReplyOverSeveralBlocksIsOneText) {
    TReply reply = TReply::Text("first=" + std::string(5000, 'y') + "\r\nsecond=2");
    reply.Chunked = true;
    reply.BlockSize = 1000;
    THTTPForm form;
    PostTo(form, reply);
    ASSERT_EQ(form.Reply().size(), 2u);
    EXPECT_EQ(form.ReplyValue("second"), "2");
}

TEST_F(HTTPForms, SecondPostAppendsItsLines) {
    THTTPForm form;
    PostTo(form, TReply::Text("a=1"));
    PostTo(form, TReply::Text("b=2"));
    EXPECT_EQ(form.Reply(), (std::vector<std::string>{"a=1", "b=2"}));
}

TEST_F(HTTPForms, NoConnectionOrNoURLSendsNothing) {
    Settings().ConnectionType = 3;
    THTTPForm form;
    form.SetFields({"a"}, {"1"});
    PostTo(form, TReply::Text("a=1"));
    EXPECT_TRUE(form.Reply().empty());
    EXPECT_TRUE(Server.Requests().empty());

    Settings().ConnectionType = 0;
    THTTPForm noURL;
    noURL.Post("Sending the form.");
    EXPECT_TRUE(Server.Requests().empty());
}

TEST_F(HTTPForms, TransportFailuresRaiseAndAPartialReplyIsNotParsed) {
    TReply cut = TReply::Text("a=1\r\nb=2\r\nc=3\r\n");
    cut.CutAfter = 6;
    THTTPForm form;
    EXPECT_THROW(PostTo(form, cut), EHTTPTransferError);
    EXPECT_TRUE(form.Reply().empty());

    THTTPForm refused;
    refused.SetURL("http://127.0.0.1:" + std::to_string(test::TLoopbackServer::ClosedPort()) +
                   "/or3/page.asp");
    EXPECT_THROW(refused.Post("Sending the form."), EHTTPTransferError);
}

TEST_F(HTTPForms, AnAccountFormIsNeverSentOnByARedirect) {
    test::TLoopbackServer other;
    other.Serve("/taken.asp", TReply::Text("success=1"));
    THTTPForm followed;
    followed.SetFields({"screenname"}, {"ann"});
    PostTo(followed, TReply::Redirect(other.URL("/taken.asp"), 307));
    EXPECT_EQ(followed.ReplyValue("success"), "1");
    ASSERT_EQ(other.RequestsTo("/taken.asp").size(), 1u);

    THTTPForm account;
    account.SetFollowRedirects(false);
    account.SetFields({"screenname", "answer"}, {"ann", "secret"});
    EXPECT_THROW(PostTo(account, TReply::Redirect(other.URL("/taken.asp"), 307)),
                 EHTTPTransferError);
    EXPECT_EQ(other.RequestsTo("/taken.asp").size(), 1u);
    EXPECT_TRUE(account.Reply().empty());
}

TEST_F(HTTPForms, ASlowDripEndsAtTheDeadline) {
    const platform::THttpSettings saved = platform::HttpSettings();
    platform::THttpSettings settings = saved;
    settings.Deadline = std::chrono::seconds(1);
    platform::SetHttpSettings(settings);
    TReply drip = TReply::Text(std::string(200, 'x'));
    drip.BlockSize = 1;
    drip.BlockDelay = std::chrono::milliseconds(200);
    THTTPForm form;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(PostTo(form, drip), EHTTPTransferError);
    platform::SetHttpSettings(saved);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(SplitLines, AddsNonEmptyLinesUpToTheFirstZero) {
    std::vector<std::string> lines = {"kept"};
    EXPECT_EQ(SplitLines(std::string("a\r\r\nb\n\0c", 9), lines), 2);
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "a", "b"}));
    EXPECT_EQ(SplitLines("", lines), 0);
}

}  // namespace
}  // namespace orinthe
