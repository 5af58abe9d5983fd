// The pages and addresses of a group window: the message file of a message and the group's about
// page on the web server, the message pane's page from "msgreadtemplate.html", the abuse link
// under another user's message, and the page shown for a message the server does not have.
//
// The abuse link carries a check the server recomputes: the 32-bit sum of group, conversation,
// message and user (wrapping) times the factor of the setting "[Discussion] AbuseCheckFactor",
// in lower-case hexadecimal. Without the setting no link is shown.
//
// Thread-safety: any thread; the settings are read where named.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orinthe {

inline constexpr const char* MsgReadTemplateFileName = "msgreadtemplate.html";
inline constexpr const char* DiscussionSettingsSection = "Discussion";
inline constexpr const char* AbuseCheckFactorKey = "AbuseCheckFactor";

// ServerURL ("messages/%08x/%08x-%08x.msg").
std::string MessageFileURL(int32_t groupID, int32_t conversationID, int32_t messageID);
// ServerURL ("dgabout/" + page).
std::string AboutPageURL(const std::string& page);

// The factor of the setting; none when it is missing or not a number.
std::optional<uint32_t> AbuseCheckFactor();
uint32_t AbuseCheck(int32_t groupID, int32_t conversationID, int32_t messageID, int32_t userID,
                    uint32_t factor);
// The HTML appended under a message for a registered user; empty for the guest (user 0) or
// without a factor.
std::string AbuseLinkHTML(int32_t groupID, int32_t conversationID, int32_t messageID,
                          int32_t userID, std::optional<uint32_t> factor);

// "Unable to display message" with the status and the address, both escaped.
std::string MessageErrorPage(int32_t status, const std::string& statusText,
                             const std::string& url);

// The message pane's page: the template's tags filled (FontName, FontSize, MsgColor, MsgText;
// other tags empty). The message HTML goes in as it is; the pane runs no script.
std::string ProduceMessagePage(const std::string& templateText, const std::string& messageHTML);
// The template of the Data folder; a built-in page when it is missing.
std::string ReadMsgReadTemplate();

}  // namespace orinthe

namespace orinthe {

struct TFetchedMessage {
    std::string Text;
    // The server had the message (the text is worth storing).
    bool Found = false;
};
// On a worker: GETs the message file; a status other than 200 gives the error page. Transport
// failures raise.
TFetchedMessage FetchMessage(int32_t groupID, int32_t conversationID, int32_t messageID);

}  // namespace orinthe
