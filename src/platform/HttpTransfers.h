// One HTTP or HTTPS request (GET, POST or HEAD) over libcurl, run blocking on the calling thread.
// Everything above this module that talks to a web server goes through THttpTransfer; no other
// module includes curl. libcurl is loaded when the first transfer starts (LazyLibraries.h); while
// it cannot be, every transfer fails with EHttpError.
//
// What a transfer always does: TLS peer and host verification (system CAs plus the optional
// extra CA file of the settings; a certificate problem fails with its reason, there is no
// override); proxies from the environment (http_proxy, https_proxy, all_proxy, no_proxy), with
// loopback addresses never proxied; redirects followed for http and https only, at most
// MaxRedirects, and never from https to http (a request may refuse redirects altogether: the
// redirect is then an error); a connect timeout, a stall limit and an overall deadline from the
// settings (a request may name its own deadline). A reply of any status is a reply: the caller
// reads its status code and the text of its status line. A transport failure (refused or reset
// connection, DNS, TLS, timeout, stall, a read failing mid-body) raises EHttpError with curl's text
// and the URL; a URL's user:password part never appears in an error.
//
// Thread-safety: a THttpTransfer runs one request at a time on the thread that calls Perform;
// different objects may run on different threads at once. The cancel flag of a request may be set
// from any thread; the transfer stops at its next block (or within a second while it waits for
// data) and returns with Cancelled set. The settings are process-wide and safe to read and set
// from any thread. Nothing here touches a GUI thread: callers run transfers on a worker.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orinthe::platform {

// A transfer that failed below HTTP: no reply, or a reply cut short.
class EHttpError : public std::runtime_error {
  public:
    EHttpError(const std::string& message, std::string url, int curlCode, bool replyStarted)
        : std::runtime_error(message),
          FURL(std::move(url)),
          FCurlCode(curlCode),
          FReplyStarted(replyStarted) {}
    // The URL without credentials.
    const std::string& URL() const { return FURL; }
    // curl's error number (CURLcode).
    int CurlCode() const { return FCurlCode; }
    // True when the final reply's headers had arrived: the body was cut short.
    bool ReplyStarted() const { return FReplyStarted; }

  private:
    std::string FURL;
    int FCurlCode;
    bool FReplyStarted;
};

struct THttpSettings {
    std::chrono::milliseconds ConnectTimeout{std::chrono::seconds(30)};
    // A transfer that receives nothing for this long fails.
    std::chrono::milliseconds StallLimit{std::chrono::seconds(60)};
    // A transfer that has not finished after this long fails, however steadily data arrives;
    // requests for large files name a longer deadline of their own.
    std::chrono::milliseconds Deadline{std::chrono::minutes(2)};
    // A PEM file of further trusted certificate authorities; empty for the system's only.
    std::string ExtraCAFile;
    // The largest body a GET into memory accepts (see the downloaders).
    int64_t MemoryBodyLimit = 16 * 1024 * 1024;
};

THttpSettings HttpSettings();
void SetHttpSettings(const THttpSettings& settings);
// The stop of the calling thread's work: while one lives, every transfer on this thread also
// stops when Token is set (within a second, as cancelled). Work that cannot pass a token down
// (a look-up behind a service call) runs under one.
class TThreadCancel {
  public:
    explicit TThreadCancel(const std::atomic<bool>* token);
    ~TThreadCancel();
    TThreadCancel(const TThreadCancel&) = delete;
    TThreadCancel& operator=(const TThreadCancel&) = delete;

  private:
    const std::atomic<bool>* FSaved;
};
// The calling thread's stop is set.
bool ThreadCancelled();

// The program's end: every transfer running or to come stops within a second, as cancelled.
void CancelAllTransfers();
bool AllTransfersCancelled();

inline constexpr int MaxRedirects = 5;

enum class THttpMethod { Get, Post, Head };

struct THttpRequest {
    THttpMethod Method = THttpMethod::Get;
    std::string URL;
    std::string UserAgent;
    // Extra request headers, each "Name: value".
    std::vector<std::string> Headers;
    // The body of a POST.
    std::string Body;
    // Above 0: asks for the bytes from this offset on ("Range: bytes=N-"). The server may answer
    // 206, 200 (the whole body) or 416; the caller decides.
    int64_t RangeFrom = 0;
    // The deadline of the whole transfer in place of the settings' Deadline.
    std::optional<std::chrono::milliseconds> Timeout;
    // False: a redirect is not followed but fails the transfer (posts that carry personal data
    // must reach the address they were meant for and no other).
    bool FollowRedirects = true;
    // Set from any thread to stop the transfer; may be null.
    const std::atomic<bool>* Cancel = nullptr;
    // The caller's own stop, asked with Cancel (at every block and at least once a second, on
    // the transfer's thread); may be empty. It must be safe to call from that thread.
    std::function<bool()> CancelQuery;
};

struct THttpReply {
    int32_t StatusCode = 0;
    // The text after the code in the status line; empty when the server sent none.
    std::string StatusText;
    // The final reply's headers in the order received.
    std::vector<std::pair<std::string, std::string>> Headers;
    // The Content-Length header, when there is a valid one.
    std::optional<int64_t> ContentLength;
    // The URL that answered (after redirects), without credentials.
    std::string URL;
    // The transfer was stopped by the cancel flag.
    bool Cancelled = false;

    // The first header of that name (without regard to case); empty when absent.
    std::string Header(std::string_view name) const;
};

// Receives the final reply of a transfer (the bodies of followed redirects never arrive here).
class IHttpReceiver {
  public:
    virtual ~IHttpReceiver() = default;
    // The final reply's status line and headers, before any body byte. False ends the transfer
    // here, without an error and without the body.
    virtual bool OnReply(const THttpReply& reply) {
        (void)reply;
        return true;
    }
    // The next piece of the body. An exception stops the transfer and reaches the caller of
    // Perform.
    virtual void OnBody(const char* data, size_t size) = 0;
};

// Keeps one curl handle, so that transfers of the same object reuse open connections.
class THttpTransfer {
  public:
    THttpTransfer();
    ~THttpTransfer();
    THttpTransfer(const THttpTransfer&) = delete;
    THttpTransfer& operator=(const THttpTransfer&) = delete;

    // Runs the request and returns the final reply; raises EHttpError on a transport failure,
    // also for a URL that is not http or https.
    THttpReply Perform(const THttpRequest& request, IHttpReceiver& receiver);

  private:
    void* FHandle = nullptr;
};

inline constexpr const char* RedirectRefusedText =
    "The server sent the request on to another address; it was not followed";

// The URL with any user:password@ part removed, for messages and logs.
std::string URLWithoutCredentials(std::string_view url);

}  // namespace orinthe::platform
