/*
 * Builds addresses on the configured server and hands web links to a registered browser opener.
 * The address builders start from one base, read from the server settings on each call.
 * OpenProductPage adds the stored program parameter and passes the result to OpenURL, which checks
 * host and scheme before it uses the opener. Until SetURLOpener has supplied an opener, OpenURL
 * only logs and returns false.
 */
#include "foundation/Links/ExternalPages.h"

#include <atomic>
#include <cctype>
#include <mutex>
#include <string_view>

#include "foundation/GlobalUtils.h"
#include "foundation/Links/ServerInfo.h"
#include "foundation/Logs/AppLogs.h"

namespace orinthe {
namespace {

std::mutex gLock;
std::string gProgramParameter;
std::atomic<IURLOpener*> gOpener{nullptr};

// The length of the scheme when the text begins with scheme "://", else 0.
size_t SchemeLength(std::string_view url) {
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return 0;
    size_t i = 1;
    while (i < url.size() && (std::isalnum(static_cast<unsigned char>(url[i])) || url[i] == '+' ||
                              url[i] == '-' || url[i] == '.'))
        ++i;
    return url.substr(i, 3) == "://" ? i : 0;
}

// The base of every address: scheme and server, without a trailing "/".
std::string ServerBase() {
    std::string server = GetServer(siHttp).Server;
    while (!server.empty() && server.back() == '/') server.pop_back();
    return SchemeLength(server) ? server : "http://" + server;
}

std::string HostOf(std::string_view url) {
    size_t scheme = SchemeLength(url);
    if (!scheme) return {};
    std::string_view rest = url.substr(scheme + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
    // The last "@" counts, so an "@" within the user part does not end up in the host.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        return close == std::string_view::npos ? std::string()
                                               : std::string(authority.substr(1, close - 1));
    }
    return std::string(authority.substr(0, authority.find(':')));
}

}  // namespace

std::string ProductPageURL(const std::string& page, const std::string& query) {
    return ServerBase() + "/or3/" + page + ".asp" + query;
}

std::string ProductURL(const std::string& path, const std::string& query) {
    return ServerBase() + "/or3/" + path + query;
}

std::string ProductFileURL(const std::string& path, const std::string& query) {
    return ProductURL(path, query);
}

std::string ServerURL(const std::string& path, const std::string& query) {
    return ServerBase() + "/" + path + query;
}

void SetProgramParameter(const std::string& parameter) {
    std::lock_guard lock(gLock);
    gProgramParameter = parameter;
}

std::string ProgramParameter() {
    std::lock_guard lock(gLock);
    return gProgramParameter;
}

void SetURLOpener(IURLOpener* opener) {
    // Only the pointer is kept, so the opener must outlive every OpenURL call that may use it.
    gOpener = opener;
}

bool IsWebLink(const std::string& url) {
    return !HostOf(url).empty();
}

bool OpenURL(const std::string& url) {
    if (!IsWebLink(url)) return false;
    std::string scheme = LowerCaseAsciiText(std::string_view(url).substr(0, SchemeLength(url)));
    if (scheme != "http" && scheme != "https") {
        AddAppLog("Not opened in the browser (scheme \"" + scheme + "\"): " + url);
        return false;
    }
    // Read once, so the null test and the calls below use the same opener even if another thread
    // replaces it.
    IURLOpener* opener = gOpener;
    if (!opener) {
        AddAppLog("No browser to open " + url);
        return false;
    }
    std::string error;
    opener->BeginBusy();
    bool opened = false;
    try {
        opened = opener->OpenInBrowser(url, error);
    } catch (...) {
        // Ends the busy state before the exception travels on, keeping BeginBusy and EndBusy
        // paired.
        opener->EndBusy();
        throw;
    }
    opener->EndBusy();
    if (!opened) opener->ShowError(error);
    return opened;
}

bool OpenProductPage(const std::string& page, const std::string& query) {
    std::string parameter = ProgramParameter();
    std::string full = query;
    // A non-empty query must bring its own "?": "?id=5" with parameter "a=1" gives "?id=5&a=1".
    if (!parameter.empty()) full += (query.empty() ? "?" : "&") + parameter;
    return OpenURL(ProductPageURL(page, full));
}

}  // namespace orinthe
