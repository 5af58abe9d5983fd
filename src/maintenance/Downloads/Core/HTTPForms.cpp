/*
 * Builds a form body from an ordered field list, posts it in one blocking transfer and splits the
 * buffered reply into lines that can be looked up by name. Fields are encoded at the moment of the
 * post, and the reply is split only after the transfer has returned, so an exception adds no
 * lines. A lookup searches the lines of every post made so far.
 */
#include "maintenance/Downloads/Core/HTTPForms.h"

#include <algorithm>

#include "foundation/GlobalUtils.h"
#include "maintenance/Connections/Core/GeneralConnections.h"
#include "maintenance/Downloads/Core/HTTPDownloaders.h"
#include "platform/HttpTransfers.h"

namespace orinthe {
namespace {

// Keeps the whole reply, whatever its status, up to the memory limit.
class TReplyText : public platform::IHttpReceiver {
  public:
    void OnBody(const char* data, size_t size) override { FStream.Write(data, size); }
    const std::string& Text() const { return FStream.Data(); }

  private:
    TMemoryDownloadStream FStream;
};

}  // namespace

void THTTPForm::SetFields(const std::vector<std::string>& names,
                          const std::vector<std::string>& values) {
    if (names.size() != values.size()) return;
    for (size_t i = 0; i < names.size(); ++i) {
        auto it = std::find_if(FFields.begin(), FFields.end(),
                               [&](const auto& field) { return field.first == names[i]; });
        // Setting a, b, c to "", 5, 7 on a form holding a=1, b=2 leaves b=5, c=7. A name removed
        // and set again later goes to the end.
        if (values[i].empty()) {
            if (it != FFields.end()) FFields.erase(it);
        } else if (it != FFields.end()) {
            it->second = values[i];
        } else {
            FFields.emplace_back(names[i], values[i]);
        }
    }
}

std::string THTTPForm::Body() const {
    std::string body;
    for (const auto& [name, value] : FFields) {
        // Each field adds at least its "=", so an empty body means that no field has been written
        // yet.
        if (!body.empty()) body += '&';
        body += name + "=" + FormURLEncode(value);
    }
    return body;
}

void THTTPForm::Post(const std::string& reason) {
    if (FURL.empty() || !EnsureInternetConnection(reason, false)) return;
    platform::THttpRequest request;
    request.Method = platform::THttpMethod::Post;
    request.URL = FURL;
    request.UserAgent = FormUserAgent;
    request.Headers.push_back(std::string("Content-Type: ") + FormContentType);
    request.Body = Body();
    request.FollowRedirects = FFollowRedirects;
    TReplyText reply;
    try {
        platform::THttpTransfer transfer;
        transfer.Perform(request, reply);
    } catch (const platform::EHttpError& e) {
        // Only EHttpError is translated, with ReplyStarted() becoming the Incomplete flag; other
        // exceptions pass through unchanged.
        throw EHTTPTransferError(e.what(), e.URL(), e.ReplyStarted());
    }
    SplitLines(reply.Text(), FReply);
}

std::string THTTPForm::ReplyValue(std::string_view name) const {
    for (const auto& line : FReply) {
        size_t equals = line.find('=');
        // Only the first "=" divides the line, so "key=a=b" gives "a=b".
        if (equals != std::string::npos &&
            SameTextNoCase(std::string_view(line).substr(0, equals), name))
            return line.substr(equals + 1);
    }
    return {};
}

int32_t SplitLines(std::string_view text, std::vector<std::string>& lines) {
    text = text.substr(0, text.find('\0'));
    int32_t added = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) {
            lines.emplace_back(text.substr(start, end - start));
            ++added;
        }
        // For "a\r\nb" the CR ends "a", the LF then yields an empty piece that is skipped, and "b"
        // follows.
        start = end + 1;
    }
    return added;
}

}  // namespace orinthe
