/*
 * Turns a message into a form POST and the server's reply into a TPostResult. PostMessage picks
 * the page by ParentID, and both kinds of post go through Send, which takes its fields from
 * PostFields. A refusal by the server comes back as a result with Posted false and a text to show.
 * None of the Post functions calls ValidateMessage, so the caller runs that check beforehand.
 */
#include "community/Discussion/Core/MessagePosts.h"

#include <charconv>
#include <optional>

#include "community/Discussion/Core/MessageTexts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "maintenance/Downloads/Core/HTTPForms.h"

namespace orinthe {

namespace {

// The whole number of the text, or nullopt.
std::optional<int32_t> Number(const std::string& text) {
    const std::string trimmed(TrimXmlSpace(text));
    int32_t value = 0;
    const char* end = trimmed.data() + trimmed.size();
    const auto [at, error] = std::from_chars(trimmed.data(), end, value);
    // The number must fill the whole trimmed text: " 12 " gives 12, while "12a", an empty text or
    // a value too big for 32 bits gives nullopt.
    if (trimmed.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}

TPostResult Send(const TMessagePost& post, const char* page, const char* numberName,
                 bool reply) {
    THTTPForm form;
    form.SetURL(ServerURL(page));
    // Account data: a redirect elsewhere fails the post.
    form.SetFollowRedirects(false);
    // Parallel lists: a name and its value share the same position, in the order PostFields gives.
    std::vector<std::string> names, values;
    for (const auto& [name, value] : PostFields(post)) {
        names.push_back(name);
        values.push_back(value);
    }
    form.SetFields(names, values);
    form.Post(PostMessageReason);
    TPostResult result;
    const std::optional<int32_t> number = Number(form.ReplyValue(numberName));
    // A new conversation may be numbered 0, but a reply's message number must be above 0.
    if (number && (reply ? *number > 0 : *number >= 0)) {
        result.Number = *number;
        result.Posted = true;
        return result;
    }
    // Reached only with no number or one that failed the test above, so Number stays at 0 or below
    // for a failed post.
    result.Number = number ? *number : -1;
    const std::string code = form.ReplyValue("EC");
    if (!code.empty()) {
        // The inner call fills the first placeholder with the server's text, the outer one puts
        // the code in the parentheses.
        result.Error = FormatText(FormatText(PostRefusedText, form.ReplyValue("ET")), code);
    } else {
        std::string text;
        for (const std::string& line : form.Reply()) text += line + "\r\n";
        // Without a limit a whole HTML error page would land in the message shown.
        if (text.size() > 2000) text = text.substr(0, 2000) + "...";
        result.Error =
            FormatText(FormatText(PostFailedText, text.empty() ? "(no reply)" : text), "");
    }
    return result;
}

}  // namespace

void ValidateMessage(const std::string& subject, const std::string& bodyHTML) {
    if (TrimXmlSpace(subject).empty()) throw EInternalException(NoSubjectText);
    if (TrimXmlSpace(bodyHTML).empty()) throw EInternalException(NoTextText);
}

std::vector<std::pair<std::string, std::string>> PostFields(const TMessagePost& post) {
    const auto number = [](int32_t value) { return std::to_string(value); };
    std::vector<std::pair<std::string, std::string>> fields{{"gid", number(post.GroupID)}};
    // The conversation and the parent go together, and only for a reply; a new message sends
    // neither.
    if (post.ParentID != 0) {
        fields.emplace_back("cid", number(post.ConversationID));
        fields.emplace_back("pid", number(post.ParentID));
    }
    fields.emplace_back("uid", number(post.UserID));
    fields.emplace_back("subject", DoubleApostrophes(post.Subject));
    fields.emplace_back("msgtext", post.Body);
    fields.emplace_back("iid", post.InstallID);
    return fields;
}

TPostResult PostNew(const TMessagePost& post) {
    return Send(post, "dgcreatenewmsg.asp", "CI", false);
}

TPostResult PostReply(const TMessagePost& post) {
    return Send(post, "dgcreatereplymsg.asp", "MI", true);
}

TPostResult PostMessage(const TMessagePost& post) {
    return post.ParentID != 0 ? PostReply(post) : PostNew(post);
}

}  // namespace orinthe
