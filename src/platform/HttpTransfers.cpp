/*
 * Runs HTTP and HTTPS requests through a libcurl that is loaded on first use, handing the reply
 * and its body to a receiver while they arrive. Perform follows redirects itself, with one curl
 * run and one fresh TTransferState for each address. The callbacks for headers, body and progress
 * note in that state why they stopped a run, and Perform reads those notes before curl's own
 * result code. Settings are shared by the process under a lock, and cancelling can come from the
 * whole process, the current thread or the request.
 */
#include "platform/HttpTransfers.h"

// The functions are members of TCurlApi here, whose calls curl's type-checking macros would
// rewrite.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <filesystem>
#include <mutex>

#include "platform/Environment.h"
#include "platform/LazyLibraries.h"

namespace orinthe::platform {
namespace {

// Guards gSettings, which is copied in and out whole, so a running transfer keeps the settings it
// began with.
std::mutex gSettingsLock;
THttpSettings gSettings;

// Of type long because curl_easy_setopt is variadic and reads a long for this option; an int could
// be misread.
constexpr long kReceiveBufferSize = 256 * 1024;
constexpr const char* kSystemCAFolder = "/etc/ssl/certs";
constexpr const char* kLoopbackHosts = "localhost,127.0.0.1,::1";

// The functions of libcurl this module calls, resolved when the first transfer starts.
#define ORINTHE_CURL_FUNCTIONS(X) \
    X(curl_global_init)           \
    X(curl_easy_init)             \
    X(curl_easy_cleanup)          \
    X(curl_easy_reset)            \
    X(curl_easy_setopt)           \
    X(curl_easy_perform)          \
    X(curl_easy_getinfo)          \
    X(curl_easy_strerror)         \
    X(curl_slist_append)          \
    X(curl_slist_free_all)

// A libcurl function called through this type needs its entry in the list above.
ORINTHE_LAZY_FUNCTIONS(TCurlApi, ORINTHE_CURL_FUNCTIONS);

// libcurl, opened and set up once; raises ELazyLibraryError while it cannot be.
const TCurlApi& Curl() {
    // A local static is initialised by one thread while others wait, so the global set-up runs
    // once here. If the lambda throws, the static stays unset and the next call tries again.
    static const TCurlApi api = [] {
        TCurlApi loaded(CurlLibrary());
        loaded.curl_global_init(CURL_GLOBAL_DEFAULT);
        return loaded;
    }();
    return api;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // tolower is undefined for negative values, which a plain char above 127 can have, hence the
    // cast to unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string SchemeOf(std::string_view url) {
    size_t colon = url.find("://");
    return colon == std::string_view::npos ? std::string() : Lower(url.substr(0, colon));
}

std::string Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    // Line ends are removed at the back only, blanks and tabs at both ends.
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r' ||
                     text[e - 1] == '\n'))
        --e;
    return std::string(text.substr(b, e - b));
}

std::string FirstEnv(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        std::string value = GetEnv(name);
        // A variable that is set but empty is passed over like a missing one, so the next name
        // gets its turn.
        if (!value.empty()) return value;
    }
    return {};
}

// The proxy for the scheme from the environment, as curl itself would choose it; "" for none.
std::string ProxyFor(const std::string& scheme) {
    if (scheme == "https")
        return FirstEnv({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"});
    // Upper-case HTTP_PROXY is left out on purpose: CGI programs get it from a request header.
    return FirstEnv({"http_proxy", "all_proxy", "ALL_PROXY"});
}

std::string NoProxyList() {
    std::string list = FirstEnv({"no_proxy", "NO_PROXY"});
    // curl takes "*" as "no proxy for any host" only when it is the whole list, so nothing may be
    // appended to it.
    if (Trim(list) == "*") return "*";
    return list.empty() ? kLoopbackHosts : list + "," + kLoopbackHosts;
}

bool IsRedirect(int32_t status) {
    // Other 3xx codes, such as 304, are final replies and go to the receiver.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// What the callbacks and Perform share during one curl run. It lives on Perform's stack, and the
// callbacks run inside curl_easy_perform on the same thread, so it needs no lock.
struct TTransferState {
    const THttpRequest* Request = nullptr;
    IHttpReceiver* Receiver = nullptr;
    THttpReply Reply;
    bool Redirecting = false;      // the reply is a redirect that will be followed
    bool RedirectRefused = false;  // the reply is a redirect and the request follows none
    bool Started = false;          // the final reply was handed to the receiver
    bool Skipped = false;          // the receiver did not want the body
    bool Cancelled = false;
    bool Stalled = false;  // nothing moved for longer than the stall limit
    std::chrono::milliseconds StallLimit{0};
    // Starts with the state itself, so time spent connecting counts towards the stall limit.
    std::chrono::steady_clock::time_point LastMove = std::chrono::steady_clock::now();
    curl_off_t LastReceived = 0;
    curl_off_t LastSent = 0;
    std::exception_ptr Error;

    bool CancelRequested() const {
        // Relaxed loads are enough because the flags carry no other data with them. CancelQuery
        // runs on the transfer's own thread.
        return AllTransfersCancelled() || ThreadCancelled() ||
               (Request->Cancel && Request->Cancel->load(std::memory_order_relaxed)) ||
               (Request->CancelQuery && Request->CancelQuery());
    }
};

std::optional<int64_t> ParseLength(const std::string& text) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number that isn't negative: "12" gives 12, while "", "12x" and
    // "-1" give nullopt, meaning an unknown length.
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// curl calls this once for each header line, with no terminating zero. The status line starts a
// new reply, other lines fill it, and the empty line decides what becomes of it. Returning
// anything but the length makes curl stop with a write error.
size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto& state = *static_cast<TTransferState*>(user);
    size_t length = size * count;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    THttpReply& reply = state.Reply;
    if (line.starts_with("HTTP/")) {
        // A new reply begins (after an interim 1xx one, or the first).
        reply.Headers.clear();
        reply.StatusCode = 0;
        reply.StatusText.clear();
        // "HTTP/1.1 404 Not Found" leaves "404 Not Found", then code 404 and text "Not Found". A
        // line ending after the code leaves the text empty.
        std::string_view rest =
            line.substr(line.find(' ') == line.npos ? line.size() : line.find(' ') + 1);
        std::string_view code = rest.substr(0, rest.find(' '));
        std::from_chars(code.data(), code.data() + code.size(), reply.StatusCode);
        if (rest.size() > code.size()) reply.StatusText = Trim(rest.substr(code.size() + 1));
    } else if (line.empty()) {
        // The headers of an interim reply are over, but the real one is still to come; its status
        // line clears what was gathered.
        if (reply.StatusCode >= 100 && reply.StatusCode < 200) return length;
        // A redirect status without a Location can't be followed, so it is handed over as a final
        // reply.
        state.Redirecting = IsRedirect(reply.StatusCode) && !reply.Header("Location").empty();
        if (state.Redirecting && !state.Request->FollowRedirects) {
            state.RedirectRefused = true;
            return 0;
        }
        if (state.Redirecting) return length;
        reply.ContentLength = ParseLength(reply.Header("Content-Length"));
        state.Started = true;
        try {
            // A refusal isn't acted on here: OnBodyData stops the run when the first body bytes
            // come, and a reply without a body simply ends.
            state.Skipped = !state.Receiver->OnReply(reply);
        } catch (...) {
            // An exception mustn't pass through curl's C code, so it is kept here and Perform
            // rethrows it once curl has returned.
            state.Error = std::current_exception();
            return 0;
        }
    } else if (size_t colon = line.find(':'); colon != line.npos) {
        // Split at the first colon, so values such as addresses keep theirs. Repeated headers stay
        // separate entries, in order of arrival.
        reply.Headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return length;
}

size_t OnBodyData(char* data, size_t size, size_t count, void* user) {
    auto& state = *static_cast<TTransferState*>(user);
    size_t length = size * count;
    if (state.Skipped) return 0;
    // The body of a redirect is read and dropped, not refused, so curl can finish the run normally
    // and use the connection again.
    if (!state.Started || state.Redirecting) return length;
    if (state.CancelRequested()) {
        state.Cancelled = true;
        return 0;
    }
    try {
        state.Receiver->OnBody(data, length);
    } catch (...) {
        state.Error = std::current_exception();
        return 0;
    }
    return length;
}

// Called at least once a second while the transfer runs.
int OnTransferInfo(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto& state = *static_cast<TTransferState*>(user);
    // Checked here as well as in OnBodyData, which isn't called while no data arrives.
    if (state.CancelRequested()) {
        state.Cancelled = true;
        return 1;
    }
    auto now = std::chrono::steady_clock::now();
    // Movement in either direction restarts the clock, so a long upload doesn't count as stalled.
    // With a limit of 30 s and the last change at 12 s, the first call after 42 s ends the run.
    if (received != state.LastReceived || sent != state.LastSent) {
        state.LastReceived = received;
        state.LastSent = sent;
        state.LastMove = now;
    } else if (now - state.LastMove > state.StallLimit) {
        state.Stalled = true;
        return 1;
    }
    return 0;
}

// Owns the header list. curl keeps only the pointer, so the object must outlive the run that uses
// it.
struct THeaderList {
    curl_slist* List = nullptr;
    ~THeaderList() {
        if (List) Curl().curl_slist_free_all(List);
    }
    void Add(const std::string& header) {
        // On failure the append returns null and leaves the old list intact, so List changes only
        // on success and the destructor still frees it.
        curl_slist* next = Curl().curl_slist_append(List, header.c_str());
        if (!next) throw std::bad_alloc();
        List = next;
    }
};

// The address becomes part of the message, so callers pass it without user name and password.
// started says whether the final reply had already gone to the receiver.
[[noreturn]] void Fail(const std::string& text, const std::string& url, int code, bool started) {
    throw EHttpError(text + "\r\n" + url, url, code, started);
}

}  // namespace

std::string THttpReply::Header(std::string_view name) const {
    std::string wanted = Lower(name);
    // Names are compared without regard to case and the first match wins. A missing header and an
    // empty one both give "".
    for (const auto& [key, value] : Headers)
        if (Lower(key) == wanted) return value;
    return {};
}

namespace {
// Nothing sets this back to false: after CancelAllTransfers, later transfers in the process are
// cancelled too.
std::atomic<bool> gAllCancelled{false};
// Points to a flag owned by someone else, which must live as long as the TThreadCancel that set
// it.
thread_local const std::atomic<bool>* tThreadCancel = nullptr;
}  // namespace

// Saves the token in force before, so scopes can nest on a thread; they must end in reverse order
// and on the thread where they began. A null token switches thread cancelling off for the scope.
TThreadCancel::TThreadCancel(const std::atomic<bool>* token) : FSaved(tThreadCancel) {
    tThreadCancel = token;
}

TThreadCancel::~TThreadCancel() {
    tThreadCancel = FSaved;
}

bool ThreadCancelled() {
    return tThreadCancel && tThreadCancel->load(std::memory_order_relaxed);
}

void CancelAllTransfers() {
    gAllCancelled.store(true);
}

bool AllTransfersCancelled() {
    return gAllCancelled.load(std::memory_order_relaxed);
}

THttpSettings HttpSettings() {
    std::lock_guard lock(gSettingsLock);
    return gSettings;
}

void SetHttpSettings(const THttpSettings& settings) {
    std::lock_guard lock(gSettingsLock);
    gSettings = settings;
}

std::string URLWithoutCredentials(std::string_view url) {
    size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::string(url);
    size_t start = scheme + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string_view authority = url.substr(start, end == url.npos ? url.npos : end - start);
    size_t at = authority.rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    return std::string(url.substr(0, start)) + std::string(url.substr(start + at + 1));
}

namespace {

// libcurl for a transfer of the URL, which fails while the library cannot be loaded.
const TCurlApi& CurlFor(const std::string& url) {
    // Turns a load failure into EHttpError, so callers of Perform have one type to catch for it.
    try {
        return Curl();
    } catch (const ELazyLibraryError& e) {
        Fail(e.what(), URLWithoutCredentials(url), CURLE_FAILED_INIT, false);
    }
}

}  // namespace

THttpTransfer::THttpTransfer() = default;

THttpTransfer::~THttpTransfer() {
    // The handle is made by the first Perform, so destroying a transfer that never ran doesn't
    // load libcurl.
    if (FHandle) Curl().curl_easy_cleanup(static_cast<CURL*>(FHandle));
}

// Returns the final reply, a cancelled one marked as such, or one whose body the receiver
// declined; other failures are thrown. The handle is kept between calls so that open connections
// can be used again, which also means that only one thread at a time may use a transfer.
THttpReply THttpTransfer::Perform(const THttpRequest& request, IHttpReceiver& receiver) {
    const TCurlApi& api = CurlFor(request.URL);
    if (!FHandle) FHandle = api.curl_easy_init();
    if (!FHandle) throw EHttpError("The HTTP transport could not be started", "", 0, false);
    CURL* curl = static_cast<CURL*>(FHandle);
    const THttpSettings settings = HttpSettings();

    std::string url = request.URL;
    // A copy, because a redirect may turn a POST into a GET while the request stays as given.
    THttpMethod method = request.Method;
    const std::chrono::milliseconds deadline = request.Timeout.value_or(settings.Deadline);
    const auto startTime = std::chrono::steady_clock::now();
    for (int redirects = 0;; ++redirects) {
        const std::string shownURL = URLWithoutCredentials(url);
        const std::string scheme = SchemeOf(url);
        if (scheme != "http" && scheme != "https")
            Fail("Only http and https addresses can be fetched", shownURL,
                 CURLE_UNSUPPORTED_PROTOCOL, false);

        TTransferState state;
        state.Request = &request;
        state.Receiver = &receiver;
        state.Reply.URL = shownURL;
        char errorText[CURL_ERROR_SIZE] = {};
        THeaderList headers;
        // curl would otherwise wait for a "100 Continue" before sending a larger body.
        headers.Add("Expect:");
        for (const auto& header : request.Headers) headers.Add(header);
        const std::string proxy = ProxyFor(scheme);
        const std::string noProxy = NoProxyList();

        // Clears the options of the run before, such as POST or a range, and its pointers to a
        // state that no longer exists, while live connections stay. All options must therefore be
        // set after this line.
        api.curl_easy_reset(curl);
        api.curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        api.curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        api.curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // curl writes into this buffer during the run, so it must live until curl_easy_perform has
        // returned.
        api.curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        api.curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        api.curl_easy_setopt(curl, CURLOPT_USERAGENT, request.UserAgent.c_str());
        api.curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.List);
        // Off because the loop below follows redirects itself and checks each new address first.
        api.curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        api.curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
        api.curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        api.curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // CAINFO replaces curl's default bundle, so the system's folder is named beside it to keep
        // the usual certificates accepted.
        if (!settings.ExtraCAFile.empty()) {
            api.curl_easy_setopt(curl, CURLOPT_CAINFO, settings.ExtraCAFile.c_str());
            std::error_code ec;
            if (std::filesystem::is_directory(kSystemCAFolder, ec))
                api.curl_easy_setopt(curl, CURLOPT_CAPATH, kSystemCAFolder);
        }
        // Set even when empty: "" tells curl to use no proxy, whereas leaving the option out would
        // have it read the environment itself.
        api.curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
        api.curl_easy_setopt(curl, CURLOPT_NOPROXY, noProxy.c_str());
        api.curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        api.curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                             static_cast<long>(settings.ConnectTimeout.count()));
        state.StallLimit = settings.StallLimit;
        // The deadline covers the redirects followed before this request as well.
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - startTime);
        // curl takes 0 as "no limit", so a used-up deadline becomes 1 ms: 30000 less 30500 spent
        // is -500, which gives 1.
        const long left = std::max<long>(1, static_cast<long>((deadline - spent).count()));
        api.curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, left);
        if (method == THttpMethod::Post) {
            api.curl_easy_setopt(curl, CURLOPT_POST, 1L);
            // Must come before COPYPOSTFIELDS, which copies this many bytes; without it curl would
            // stop at the first zero byte of the body.
            api.curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(request.Body.size()));
            api.curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, request.Body.c_str());
        } else if (method == THttpMethod::Head) {
            api.curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        }
        std::string range;
        // A start of 500 sends "500-", from there to the end. A start of 0 sends no range, so the
        // server gives an ordinary full reply.
        if (request.RangeFrom > 0 && method == THttpMethod::Get) {
            range = std::to_string(request.RangeFrom) + "-";
            api.curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
        }
        api.curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine);
        api.curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
        api.curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBodyData);
        api.curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
        api.curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnTransferInfo);
        api.curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
        // curl calls OnTransferInfo only with this set to 0; otherwise a silent transfer could be
        // neither cancelled nor found stalled.
        api.curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

        CURLcode code = api.curl_easy_perform(curl);
        // The callbacks' notes come before code, which shows a stop of theirs only as a general
        // write or callback error.
        if (state.Error) std::rethrow_exception(state.Error);
        if (state.Cancelled) {
            state.Reply.Cancelled = true;
            return state.Reply;
        }
        // Declining the body makes OnBodyData end the run with a write error, or the run ends well
        // when no body came; both are a success here.
        if (state.Skipped && (code == CURLE_OK || code == CURLE_WRITE_ERROR)) return state.Reply;
        if (state.RedirectRefused)
            Fail(RedirectRefusedText, shownURL, CURLE_TOO_MANY_REDIRECTS, false);
        // Rounded up to whole seconds for the text: 1500 ms gives (1500 + 999) / 1000 = 2.
        if (state.Stalled)
            Fail("No data arrived for " +
                     std::to_string((settings.StallLimit.count() + 999) / 1000) + " seconds",
                 shownURL, CURLE_OPERATION_TIMEDOUT, state.Started);
        // curl reports the connect timeout with the same code, so the elapsed time decides; a
        // connect timeout goes on to curl's own text below.
        if (code == CURLE_OPERATION_TIMEDOUT &&
            std::chrono::steady_clock::now() - startTime >= deadline)
            Fail("The transfer did not finish within " +
                     std::to_string((deadline.count() + 999) / 1000) + " seconds",
                 shownURL, code, state.Started);
        if (code != CURLE_OK) {
            std::string text = errorText[0] ? std::string(errorText) : api.curl_easy_strerror(code);
            Fail(text, shownURL, code, state.Started);
        }
        // A status such as 404 or 500 is no failure here and comes back as an ordinary reply.
        if (!state.Redirecting) return state.Reply;

        char* location = nullptr;
        // curl gives the address in absolute form, even when the server sent a relative one. The
        // text belongs to the handle, so it is copied before the next run resets it.
        api.curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        if (!location)
            Fail("The server sent a redirect without a usable address", shownURL, 0, false);
        std::string next = location;
        std::string nextScheme = SchemeOf(next);
        if (nextScheme != "http" && nextScheme != "https")
            Fail("A redirect to a scheme other than http or https was refused", shownURL,
                 CURLE_UNSUPPORTED_PROTOCOL, false);
        if (scheme == "https" && nextScheme == "http")
            Fail("A redirect from https to http was refused", shownURL, CURLE_UNSUPPORTED_PROTOCOL,
                 false);
        // redirects counts those already followed. Were the limit 5, the fifth would pass (4 + 1
        // is not above 5) and the sixth would fail.
        if (redirects + 1 > MaxRedirects)
            Fail("Too many redirects", shownURL, CURLE_TOO_MANY_REDIRECTS, false);
        int32_t status = state.Reply.StatusCode;
        // As browsers do, the next request is then a GET without the body. With 307 and 308 the
        // method stays and request.Body is sent again.
        if (method == THttpMethod::Post && (status == 301 || status == 302 || status == 303))
            method = THttpMethod::Get;
        url = next;
    }
}

}  // namespace orinthe::platform
