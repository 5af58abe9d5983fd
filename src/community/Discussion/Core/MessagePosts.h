// Posting a message: the checks before sending, and the form POST to "dgcreatenewmsg.asp" or
// "dgcreatereplymsg.asp" with the fields in the server's order (an empty one is not sent), the
// subject's apostrophes doubled. The reply names the new conversation ("CI") or message ("MI");
// any other answer - a server error ("EC", "ET"), an empty reply, an HTML error page, a reply
// number of 0 - is a failed post, and every failed post comes back with the text to show.
//
// Thread-safety: Post* block on the network: run them on a worker.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orinthe {

inline constexpr const char* PostMessageReason = "Post message";
inline constexpr const char* NoSubjectText = "Your message must have a subject";
inline constexpr const char* NoTextText = "Your message does not contain any text";
inline constexpr const char* PostRefusedText =
    "Your message was unable to be sent at this time. You may be replying to a message that was "
    "deleted from the server. Try pressing the refresh button to make sure your messages are up "
    "to date.\r\n\r\nError: %s (%s)";
inline constexpr const char* PostFailedText =
    "Your message was unable to be sent at this time. The server answered:\r\n\r\n%s";
inline constexpr const char* ModeratedPostText =
    "Your message will be available for reading after it is approved by the group moderator.";
inline constexpr const char* ActivePostText =
    "Your message has been posted, but will not be visible to you until you press the Refresh "
    "button.";

// Raises EInternalException with the message of what is missing.
void ValidateMessage(const std::string& subject, const std::string& bodyHTML);

struct TMessagePost {
    int32_t GroupID = 0;
    int32_t UserID = 0;
    // For a reply; both 0 for a new message.
    int32_t ConversationID = 0;
    int32_t ParentID = 0;
    // As typed; the apostrophes are doubled when it is sent.
    std::string Subject;
    std::string Body;
    std::string InstallID;
};

struct TPostResult {
    // The new conversation's or message's number; 0 or less when the post failed.
    int32_t Number = -1;
    bool Posted = false;
    // What to show for a failed post.
    std::string Error;
};

// The fields of the post in the server's order (the empty ones included).
std::vector<std::pair<std::string, std::string>> PostFields(const TMessagePost& post);
// Sends the post (a reply when ParentID is not 0). A transport failure raises EHTTPTransferError.
TPostResult PostMessage(const TMessagePost& post);
TPostResult PostNew(const TMessagePost& post);
TPostResult PostReply(const TMessagePost& post);

}  // namespace orinthe
