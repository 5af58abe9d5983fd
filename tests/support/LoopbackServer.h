// An HTTP (or HTTPS) server inside the test process, on 127.0.0.1 at a free port, for every test
// that talks to a web server: the transport, downloads, updates, the shop, the community pages.
// It is the one route table of those tests: each test serves the pages it needs by path (exact
// match, query excluded) with a scripted reply or a handler, and reads back every request the
// server received. A path that is not served answers 404 "Not Found".
//
// Replies can serve real files, cut the body after N bytes while the header promises more, stall
// after that point, be throttled in blocks, be chunked (no Content-Length), redirect, and honour
// or ignore "Range: bytes=N-" (206 with Content-Range, 416 with "bytes */N" past the end). Every
// wait of the server is bounded and ends when the server is destroyed.
//
// The HTTPS twin uses a certificate for 127.0.0.1 and localhost signed by a certificate authority
// made in the test process; TestCAFile() names its PEM file, for the transport's extra CA setting.
// A request in proxy form ("GET http://host/path") is served like any other, with Proxied set, so
// the server also stands in for an HTTP proxy.
//
// Thread-safety: Serve and the request readers may be called from any thread while the server
// runs; handlers run on the server's threads.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orinthe::test {

struct TRecordedRequest {
    std::string Method;
    std::string Target;  // as sent in the request line
    std::string Path;    // the target's path (without scheme and host in proxy form)
    std::string Query;   // after "?", without it
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
    bool Proxied = false;  // the target was a whole URL

    // The first header of that name (without regard to case); empty when absent.
    std::string Header(std::string_view name) const;
};

struct TReply {
    int Status = 200;
    // Extra headers ("Content-Type" replaces the default "text/plain").
    std::vector<std::pair<std::string, std::string>> Headers{};
    std::string Body{};
    // A file whose content is the body, read as it is sent (for large bodies).
    std::string File;
    // Honour "Range: bytes=N-" on a 200 reply: 206 with the rest, or 416 past the end. Off: the
    // whole body with 200.
    bool RangeSupport = true;
    // Close the connection after this many body bytes; Content-Length still gives the whole.
    std::optional<size_t> CutAfter{};
    // With CutAfter: keep the connection open, sending nothing, until the client leaves (bounded).
    bool StallAtCut = false;
    // No Content-Length; the body goes in chunks.
    bool Chunked = false;
    // Throttling: the body goes in blocks of BlockSize with BlockDelay before each one.
    size_t BlockSize = 256 * 1024;
    std::chrono::milliseconds BlockDelay{0};

    static TReply Text(std::string body, int status = 200);
    static TReply Redirect(std::string location, int status = 302);
};

using TRouteHandler = std::function<TReply(const TRecordedRequest&)>;

class TLoopbackServer {
  public:
    enum class TScheme { Http, Https };

    explicit TLoopbackServer(TScheme scheme = TScheme::Http);
    ~TLoopbackServer();
    TLoopbackServer(const TLoopbackServer&) = delete;
    TLoopbackServer& operator=(const TLoopbackServer&) = delete;

    int Port() const;
    // "127.0.0.1:PORT", as a servers list names a host.
    std::string Host() const;
    // "http://127.0.0.1:PORT" (or https) followed by the path.
    std::string URL(std::string_view path) const;

    // Serves the path (any method) with the reply, or with what the handler answers.
    void Serve(const std::string& path, TReply reply);
    void Serve(const std::string& path, TRouteHandler handler);

    std::vector<TRecordedRequest> Requests() const;
    std::vector<TRecordedRequest> RequestsTo(std::string_view path) const;
    // Hears each request as it arrives, before its reply, on the server's threads (one at a
    // time).
    void OnRequest(std::function<void(const TRecordedRequest&)> listener);

    // The PEM file of the test certificate authority.
    static std::string TestCAFile();
    // A port on 127.0.0.1 where nothing listens.
    static int ClosedPort();

  private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

}  // namespace orinthe::test
