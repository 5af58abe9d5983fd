/*
 * Builds the server addresses and the HTML that the message pane needs, and downloads message
 * files. FetchMessage forms its address with MessageFileURL and returns either the message text or
 * the page of MessageErrorPage, with Found set only for a non-empty text from the server. The page
 * around a message comes from ReadMsgReadTemplate and is filled by ProduceMessagePage.
 * AbuseLinkHTML takes the factor that AbuseCheckFactor reads from the settings and puts the number
 * of AbuseCheck into its address.
 */
#include "community/Discussion/Core/NewsgroupPages.h"

#include <cstdio>

#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/PageProducers.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

// The cast prints a negative number as its 32-bit pattern, so the text has eight digits for any
// value: 26 gives 0000001a and -1 gives ffffffff.
std::string Hex8(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<uint32_t>(value));
    return text;
}

constexpr const char* kBuiltInReadTemplate =
    "<html><head><meta charset=\"utf-8\"><style>body{font-family:<#FontName>;"
    "font-size:<#FontSize>;background-color:<#MsgColor>}</style></head><body><#MsgText></body>"
    "</html>";

}  // namespace

std::string MessageFileURL(int32_t groupID, int32_t conversationID, int32_t messageID) {
    return ServerURL("messages/" + Hex8(groupID) + "/" + Hex8(conversationID) + "-" +
                     Hex8(messageID) + ".msg");
}

std::string AboutPageURL(const std::string& page) { return ServerURL("dgabout/" + page); }

std::optional<uint32_t> AbuseCheckFactor() {
    auto category = OpenProgramSettings()->GetCategory(DiscussionSettingsSection);
    const std::string text = category->ReadString(AbuseCheckFactorKey, "");
    // Ten digits hold the largest 32-bit value, 4294967295, and are few enough that the 64-bit sum
    // below cannot overflow.
    if (text.empty() || text.size() > 10) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        // Signs, spaces and separators count as "not a number" too; there is no trimming.
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    // A factor of 0 would make every check 0. Ten digits can still exceed 32 bits, as 4294967296
    // does, and are turned down here before the narrowing cast.
    if (value == 0 || value > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<uint32_t>(value);
}

uint32_t AbuseCheck(int32_t groupID, int32_t conversationID, int32_t messageID, int32_t userID,
                    uint32_t factor) {
    // Added as unsigned numbers, because these wrap by definition while a signed overflow is
    // undefined. Group 1, conversation 2, message 3 and user 4 give 10, which with factor 5 makes
    // 50, or 32 in the link's hexadecimal.
    const uint32_t sum = static_cast<uint32_t>(groupID) + static_cast<uint32_t>(conversationID) +
                         static_cast<uint32_t>(messageID) + static_cast<uint32_t>(userID);
    return sum * factor;
}

std::string AbuseLinkHTML(int32_t groupID, int32_t conversationID, int32_t messageID,
                          int32_t userID, std::optional<uint32_t> factor) {
    if (userID == 0 || !factor) return {};
    // The longest query is 68 characters: 16 fixed ones, four decimal numbers of up to 11 and a
    // check of up to 8.
    char query[128];
    std::snprintf(query, sizeof query, "?g=%d&c=%d&m=%d&u=%d&ch=%x", groupID, conversationID,
                  messageID, userID, AbuseCheck(groupID, conversationID, messageID, userID, *factor));
    const std::string address = ServerURL("dgabuse.asp", query);
    return "<br><br><hr noshade><p align=\"right\" style=\"font-size:8pt\"><a href=\"" +
           EscapeHTML(address) + "\">Report abuse</a></font></p>";
}

std::string MessageErrorPage(int32_t status, const std::string& statusText,
                             const std::string& url) {
    return "<h4>Unable to display message</h4><p>We're sorry, but the selected message is not "
           "currently available.</p><p><pre>Status code: " +
           std::to_string(status) + "<br>Status text: " + EscapeHTML(statusText) + "<br>" +
           EscapeHTML(url) + "</pre></p>";
}

std::string ProduceMessagePage(const std::string& templateText, const std::string& messageHTML) {
    return ProducePage(templateText, [&](const std::string& tag, const TTagParams&) {
        if (SameTextNoCase(tag, "FontName")) return std::string("Tahoma");
        if (SameTextNoCase(tag, "FontSize")) return std::string(".8em");
        if (SameTextNoCase(tag, "MsgColor")) return std::string("window");
        if (SameTextNoCase(tag, "MsgText")) return messageHTML;
        return std::string();
    });
}

std::string ReadMsgReadTemplate() {
    const std::string file = GetDataFile(dfData, MsgReadTemplateFileName);
    // An exception while reading also ends at the built-in template, but an existing empty file is
    // returned as it is.
    try {
        if (platform::FileExists(file)) return platform::ReadWholeFile(file);
    } catch (const std::exception&) {
    }
    return kBuiltInReadTemplate;
}

}  // namespace orinthe

#include "maintenance/Downloads/Core/HTTPUtils.h"

namespace orinthe {

TFetchedMessage FetchMessage(int32_t groupID, int32_t conversationID, int32_t messageID) {
    const std::string url = MessageFileURL(groupID, conversationID, messageID);
    std::vector<std::string> lines;
    THTTPDownloadResult result;
    HTTPGetStrings(url, lines, result);
    TFetchedMessage fetched;
    if (!result.Success) {
        fetched.Text = MessageErrorPage(result.StatusCode, result.StatusText, url);
        return fetched;
    }
    // Each line gets its CRLF back, the last one included.
    for (const std::string& line : lines) fetched.Text += line + "\r\n";
    // A successful answer without lines leaves Text empty and Found false, with no error page.
    fetched.Found = !fetched.Text.empty();
    return fetched;
}

}  // namespace orinthe
