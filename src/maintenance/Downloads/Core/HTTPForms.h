// THTTPForm: one HTML form sent to a server page as an HTTP POST of type
// application/x-www-form-urlencoded (user agent "ORPOST"), with the reply turned into its
// non-empty lines, which the server pages write as name=value pairs. Each post first passes the
// connection policy (EnsureInternetConnection with the caller's reason, Ask false); when the
// policy says no, or the URL is empty, Post does nothing at all.
//
// The HTTP status is not looked at: whatever body comes back is parsed (an error page's lines
// simply hold none of the names the caller looks for). A transport failure, or a reply cut short,
// raises EHTTPTransferError and leaves Reply as it was: a part of a reply is never parsed as
// whole. The object is meant for one post; a second post appends its lines behind the first.
//
// Thread-safety: Post blocks the calling thread: run it on a worker, never on the GUI thread. One
// object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orinthe {

inline constexpr const char* FormUserAgent = "ORPOST";
inline constexpr const char* FormContentType = "application/x-www-form-urlencoded";

class THTTPForm {
  public:
    const std::string& URL() const { return FURL; }
    void SetURL(const std::string& url) { FURL = url; }
    // Off for forms that carry account data: a redirect then fails the post (EHTTPTransferError)
    // instead of sending the fields to another address.
    void SetFollowRedirects(bool follow) { FFollowRedirects = follow; }

    // For each index in order, the field of that name gets the value: a name already set keeps
    // its place, an empty value removes the field. Nothing at all happens when the two lists
    // differ in length.
    void SetFields(const std::vector<std::string>& names, const std::vector<std::string>& values);
    // The fields in the order in which they were first set.
    const std::vector<std::pair<std::string, std::string>>& Fields() const { return FFields; }
    // The body as it is sent: name=value pairs joined by "&", each value form-encoded, the names
    // as they are.
    std::string Body() const;

    // Sends the form and appends the reply's lines to Reply (see above).
    void Post(const std::string& reason);

    const std::vector<std::string>& Reply() const { return FReply; }
    // The value of the first reply line "name=value" (name without regard to case); empty when
    // there is none.
    std::string ReplyValue(std::string_view name) const;

  private:
    std::string FURL;
    bool FFollowRedirects = true;
    std::vector<std::pair<std::string, std::string>> FFields;
    std::vector<std::string> FReply;
};

// Appends every non-empty line of the text (up to its first zero byte) to Lines and returns how
// many were added; CR and LF both end a line, so runs of them give no empty lines.
int32_t SplitLines(std::string_view text, std::vector<std::string>& lines);

}  // namespace orinthe
