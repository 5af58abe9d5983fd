/*
 * Checks how a form described in JSON becomes a link request, for GET and for three POST
 * encodings. Form builds the description with two fixed entries whose names and values hold a
 * space, an ampersand, a quote and a non-ASCII letter, so the expected strings show what each
 * encoding does with them.
 */
#include "ui/BrowserPageState.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <string>

namespace orinthe {
namespace {

QJsonObject Form(const char* method, const char* enctype, const char* action) {
    return QJsonObject{
        {"url", action},
        {"method", method},
        {"enctype", enctype},
        {"target", ""},
        {"entries", QJsonArray{QJsonArray{"q", "x y&z"}, QJsonArray{"n\"1", "\u00e9"}}}};
}

TEST(FormRequestFromJson, SendsTheFieldsAsABrowserWould) {
    const TLinkRequest get = FormRequestFromJson(Form("get", "", "http://h/s.asp?old=1#top"));
    EXPECT_EQ(get.Kind, TLinkKind::lkForm);
    EXPECT_EQ(get.Method, "GET");
    EXPECT_EQ(get.Href, "http://h/s.asp?old=1#top");
    // The fields take the place of the action's query.
    EXPECT_EQ(get.Url, "http://h/s.asp?q=x+y%26z&n%221=%C3%A9#top");
    EXPECT_TRUE(get.Body.empty());

    const TLinkRequest post =
        FormRequestFromJson(Form("post", "application/x-www-form-urlencoded", "http://h/p"));
    EXPECT_EQ(post.Method, "POST");
    EXPECT_EQ(post.Url, "http://h/p");
    EXPECT_EQ(post.ContentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(post.Body, "q=x+y%26z&n%221=%C3%A9");

    const TLinkRequest text = FormRequestFromJson(Form("post", "text/plain", "http://h/p"));
    EXPECT_EQ(text.ContentType, "text/plain");
    // Nothing is escaped in this encoding: each field is name=value closed by CRLF, so the
    // ampersand and the quote stand as they are.
    EXPECT_EQ(text.Body, "q=x y&z\r\nn\"1=\xC3\xA9\r\n");

    const TLinkRequest multi =
        FormRequestFromJson(Form("post", "multipart/form-data", "http://h/p"));
    const std::string prefix = "multipart/form-data; boundary=";
    ASSERT_EQ(multi.ContentType.rfind(prefix, 0), 0u);
    // The boundary is read back from the header, since the body has to use that same one.
    const std::string boundary = multi.ContentType.substr(prefix.size());
    // Only the quote in the second name is escaped, as %22; the values go raw in UTF-8.
    EXPECT_EQ(multi.Body, "--" + boundary +
                              "\r\nContent-Disposition: form-data; name=\"q\"\r\n\r\nx y&z\r\n--" +
                              boundary +
                              "\r\nContent-Disposition: form-data; name=\"n%221\"\r\n\r\n\xC3\xA9"
                              "\r\n--" +
                              boundary + "--\r\n");
}

}  // namespace
}  // namespace orinthe
