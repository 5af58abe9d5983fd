#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/Files.h"

namespace orinthe::test {
namespace {

// The longest time a stalled or throttled reply keeps a server thread.
constexpr auto kLongestWait = std::chrono::seconds(30);

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can
    // be.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

// The test certificate authority and a server certificate it signed, made once per process.
class TTestCertificates {
  public:
    // The authority comes first because its key signs the server certificate. Its own certificate
    // has no issuer and is signed with its own key. Only the authority's certificate is written to
    // disk, for clients to load; the keys stay in memory.
    TTestCertificates() {
        CAKey = NewKey();
        CA = NewCertificate("Orinthe Test CA", CAKey, nullptr, CAKey, true);
        ServerKey = NewKey();
        Server = NewCertificate("127.0.0.1", ServerKey, CA, CAKey, false);
        Folder = platform::CreateTempFolder("/tmp/", "orinthe-test-ca-");
        CAFile = Folder + "ca.pem";
        FILE* file = std::fopen(CAFile.c_str(), "w");
        Check(file && PEM_write_X509(file, CA) == 1, "write CA");
        std::fclose(file);
    }
    ~TTestCertificates() {
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
        X509_free(Server);
        X509_free(CA);
        EVP_PKEY_free(ServerKey);
        EVP_PKEY_free(CAKey);
    }

    EVP_PKEY* CAKey = nullptr;
    X509* CA = nullptr;
    EVP_PKEY* ServerKey = nullptr;
    X509* Server = nullptr;
    std::string Folder;
    std::string CAFile;

  private:
    static EVP_PKEY* NewKey() {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        Check(key != nullptr, "key");
        return key;
    }

    // Adds one extension given in OpenSSL's text form. A null issuer means a self-signed
    // certificate, so cert then stands as its own issuer in the context.
    static void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        Check(ext != nullptr, "extension");
        // X509_add_ext stores a copy, so ext is still owned here and must be freed.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }

    // Builds and signs a certificate for key; the caller owns the result. A null issuer makes the
    // subject its own issuer. The signature must come last, since it covers every field and
    // extension set before it.
    static X509* NewCertificate(const char* name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                                bool isCA) {
        // Certificates of one issuer need different serials: the authority gets 1 and the server
        // certificate 2.
        static long serial = 1;
        X509* cert = X509_new();
        // The field counts from zero, so 2 means X.509 version 3, the version that allows
        // extensions.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
        // Validity starts a day in the past, so a certificate made this second is not refused as
        // not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(cert), -24 * 3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 365L * 24 * 3600);
        // The key must be set before the extensions: the "hash" subject key identifier is computed
        // from it.
        X509_set_pubkey(cert, key);
        X509_NAME* subject = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
        X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : subject);
        if (isCA) {
            AddExtension(cert, issuer, NID_basic_constraints, "critical,CA:TRUE");
            AddExtension(cert, issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
            // The server certificate's "keyid" extension copies this identifier from its issuer,
            // so the authority has to carry it.
            AddExtension(cert, issuer, NID_subject_key_identifier, "hash");
        } else {
            AddExtension(cert, issuer, NID_basic_constraints, "critical,CA:FALSE");
            AddExtension(cert, issuer, NID_key_usage, "critical,digitalSignature");
            AddExtension(cert, issuer, NID_ext_key_usage, "serverAuth");
            AddExtension(cert, issuer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
            AddExtension(cert, issuer, NID_authority_key_identifier, "keyid");
        }
        Check(X509_sign(cert, issuerKey, EVP_sha256()) > 0, "sign");
        return cert;
    }
};

// Built on first use, so a test run with plain HTTP only makes no certificates. Initialisation of
// the local static is thread-safe.
TTestCertificates& Certificates() {
    static TTestCertificates certificates;
    return certificates;
}

// The offset N of "bytes=N-" or "bytes=N-M"; nullopt for anything else.
std::optional<size_t> RangeStart(const std::string& header) {
    if (header.rfind("bytes=", 0) != 0) return std::nullopt;
    size_t dash = header.find('-', 6);
    // A dash right after the prefix is the suffix form, such as "bytes=-500", which has no start;
    // the caller then sends the whole body.
    if (dash == std::string::npos || dash == 6) return std::nullopt;
    try {
        // For "bytes=100-199" the dash is at 9, so substr(6, 3) gives "100". Text that is no
        // number, or one too large, throws and ends as nullopt.
        return static_cast<size_t>(std::stoull(header.substr(6, dash - 6)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// Header names are compared without letter case. The first match wins, and a missing header gives
// the same empty string as an empty one.
std::string TRecordedRequest::Header(std::string_view name) const {
    std::string wanted = Lower(name);
    for (const auto& [key, value] : Headers)
        if (Lower(key) == wanted) return value;
    return {};
}

TReply TReply::Text(std::string body, int status) {
    TReply reply;
    reply.Status = status;
    reply.Body = std::move(body);
    return reply;
}

TReply TReply::Redirect(std::string location, int status) {
    TReply reply;
    reply.Status = status;
    reply.Headers.emplace_back("Location", std::move(location));
    return reply;
}

// Lock guards Stopped, Routes, Requests and Listener. Scheme, Server and Port are set before the
// listening thread starts and only read afterwards, so they need no lock.
struct TLoopbackServer::TImpl {
    TScheme Scheme;
    std::unique_ptr<httplib::Server> Server;
    std::thread Thread;
    int Port = 0;

    mutable std::mutex Lock;
    std::condition_variable Stopping;
    bool Stopped = false;
    std::map<std::string, TRouteHandler, std::less<>> Routes;
    std::vector<TRecordedRequest> Requests;
    std::function<void(const TRecordedRequest&)> Listener;

    // Waits until the server stops or the time is up; true when it stopped.
    bool WaitForStop(std::chrono::milliseconds time) {
        std::unique_lock lock(Lock);
        return Stopping.wait_for(lock, time, [this] { return Stopped; });
    }

    void Handle(const httplib::Request& request, httplib::Response& response);
};

// Runs on a server thread. It only prepares the reply: the body is sent after it returns, when the
// library calls the content provider.
void TLoopbackServer::TImpl::Handle(const httplib::Request& request, httplib::Response& response) {
    // The library would cut the body to the requested range itself; each reply decides instead.
    const_cast<httplib::Request&>(request).ranges.clear();

    TRecordedRequest recorded;
    recorded.Method = request.method;
    recorded.Target = request.target;
    std::string target = request.target;
    if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0) {
        recorded.Proxied = true;
        size_t slash = target.find('/', target.find("://") + 3);
        target = slash == std::string::npos ? "/" : target.substr(slash);
    }
    size_t question = target.find('?');
    recorded.Path = target.substr(0, question);
    if (question != std::string::npos) recorded.Query = target.substr(question + 1);
    for (const auto& [key, value] : request.headers) recorded.Headers.emplace_back(key, value);
    recorded.Body = request.body;

    TRouteHandler handler;
    {
        // The request is recorded before it is answered, so a client that has its reply also finds
        // its request in Requests(). The listener runs with Lock held and must not call Serve,
        // Requests or OnRequest, which would lock the same mutex again.
        std::lock_guard lock(Lock);
        Requests.push_back(recorded);
        if (Listener) Listener(recorded);
        auto it = Routes.find(recorded.Path);
        if (it != Routes.end()) handler = it->second;
    }
    // The handler is a copy called outside the lock, so it may call Serve or Requests itself, and
    // a slow one does not hold up other requests.
    TReply reply = handler ? handler(recorded) : TReply::Text("Not Found", 404);

    // Shared ownership keeps the body alive for the provider, which outlives this call and must be
    // copyable.
    auto body = std::make_shared<std::string>(std::move(reply.Body));
    size_t total = body->size();
    // A file takes precedence over Body.
    if (!reply.File.empty()) total = std::filesystem::file_size(reply.File);
    size_t start = 0;
    response.status = reply.Status;
    std::string contentType = "text/plain";
    for (const auto& [key, value] : reply.Headers) {
        // The content type is kept aside because the provider setters below add that header
        // themselves.
        if (Lower(key) == "content-type")
            contentType = value;
        else
            response.headers.emplace(key, value);
    }
    // With 10 bytes and "bytes=4-", start is 4, Content-Range is "bytes 4-9/10" and length becomes
    // 6. A start of 10 or more gives 416 with no body. The reply runs to the last byte even when
    // the request names an end.
    if (reply.RangeSupport && reply.Status == 200 && request.has_header("Range")) {
        if (auto from = RangeStart(request.get_header_value("Range"))) {
            if (*from >= total) {
                response.status = 416;
                response.headers.emplace("Content-Range", "bytes */" + std::to_string(total));
                return;
            }
            start = *from;
            response.status = 206;
            response.headers.emplace("Content-Range", "bytes " + std::to_string(start) + "-" +
                                                          std::to_string(total - 1) + "/" +
                                                          std::to_string(total));
        }
    }
    size_t length = total - start;
    // An empty chunked reply still goes on, because its stream has to be ended by sink.done().
    if (length == 0 && !reply.Chunked) return;

    auto file = reply.File.empty() ? nullptr
                                   : std::make_shared<std::ifstream>(reply.File, std::ios::binary);
    std::optional<size_t> cut = reply.CutAfter;
    bool stall = reply.StallAtCut;
    size_t blockSize = std::max<size_t>(1, reply.BlockSize);
    auto delay = reply.BlockDelay;
    auto chunk = std::make_shared<std::string>();
    // Sends the next block of the body from offset (counted from start); false ends the reply.
    auto send = [this, body, file, start, length, cut, stall, blockSize, delay, chunk](
                    size_t offset, httplib::DataSink& sink) {
        // The cut is tested before the normal end, so a chunked reply cut exactly at its length
        // still breaks off without its final chunk. For a sized reply the client gets fewer bytes
        // than Content-Length promised. A stall holds the connection open first.
        if (cut && offset >= *cut) {
            if (stall) WaitForStop(kLongestWait);
            return false;
        }
        if (offset >= length) {
            sink.done();
            return true;
        }
        // The delay comes before each block, the first included, and a stopping server ends it
        // early.
        if (delay.count() > 0 && WaitForStop(delay)) return false;
        size_t size = std::min(blockSize, length - offset);
        // With length 6, BlockSize 4 and a cut at 5, the blocks are 4 and then 1 byte; the next
        // call finds offset 5 and ends the reply.
        if (cut) size = std::min(size, *cut - offset);
        if (file) {
            chunk->resize(size);
            file->seekg(static_cast<std::streamoff>(start + offset));
            file->read(chunk->data(), static_cast<std::streamsize>(size));
            // A file that has become shorter since its size was taken ends the reply here.
            if (!*file) return false;
            return sink.write(chunk->data(), size);
        }
        return sink.write(body->data() + start + offset, size);
    };
    if (reply.Chunked) {
        // No length is declared, so the client learns the end only from the closing chunk.
        response.set_chunked_content_provider(contentType, send);
    } else {
        response.set_content_provider(
            length, contentType,
            [send](size_t offset, size_t, httplib::DataSink& sink) { return send(offset, sink); });
    }
}

TLoopbackServer::TLoopbackServer(TScheme scheme) : FImpl(std::make_unique<TImpl>()) {
    FImpl->Scheme = scheme;
    if (scheme == TScheme::Https) {
        auto& certificates = Certificates();
        FImpl->Server =
            std::make_unique<httplib::SSLServer>(certificates.Server, certificates.ServerKey);
    } else {
        FImpl->Server = std::make_unique<httplib::Server>();
    }
    httplib::Server& server = *FImpl->Server;
    // An idle kept-alive connection holds its worker for a second at most, which keeps the
    // destructor's wait short.
    server.set_keep_alive_timeout(1);
    auto handler = [impl = FImpl.get()](const httplib::Request& request,
                                        httplib::Response& response) {
        impl->Handle(request, response);
    };
    // Every path goes to one handler because Handle looks up the route itself, so routes can
    // change while the server runs.
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    // Binding happens here rather than on the thread, so Port() and URL() are valid once the
    // constructor returns.
    FImpl->Port = server.bind_to_any_port("127.0.0.1");
    if (FImpl->Port <= 0) throw std::runtime_error("the loopback server could not bind a port");
    FImpl->Thread = std::thread([&server] { server.listen_after_bind(); });
    // A stop before the loop runs would be lost, and the destructor would wait for ever.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Stopped is set under Lock so that no waiting reply misses the wake-up. This must precede the
// join, since stalled and throttled replies would otherwise hold their workers until their waits
// ran out.
TLoopbackServer::~TLoopbackServer() {
    {
        std::lock_guard lock(FImpl->Lock);
        FImpl->Stopped = true;
    }
    FImpl->Stopping.notify_all();
    FImpl->Server->stop();
    if (FImpl->Thread.joinable()) FImpl->Thread.join();
}

int TLoopbackServer::Port() const {
    return FImpl->Port;
}

std::string TLoopbackServer::Host() const {
    return "127.0.0.1:" + std::to_string(FImpl->Port);
}

std::string TLoopbackServer::URL(std::string_view path) const {
    return std::string(FImpl->Scheme == TScheme::Https ? "https://" : "http://") + Host() +
           std::string(path);
}

// Wraps a fixed reply in a handler that returns a fresh copy for each request, since Handle moves
// the body out of what it gets.
void TLoopbackServer::Serve(const std::string& path, TReply reply) {
    Serve(path, [reply = std::move(reply)](const TRecordedRequest&) { return reply; });
}

// A second call for the same path replaces the first. The path is matched exactly and without its
// query.
void TLoopbackServer::Serve(const std::string& path, TRouteHandler handler) {
    std::lock_guard lock(FImpl->Lock);
    FImpl->Routes[path] = std::move(handler);
}

std::vector<TRecordedRequest> TLoopbackServer::Requests() const {
    std::lock_guard lock(FImpl->Lock);
    return FImpl->Requests;
}

// Replaces the earlier listener; an empty function turns listening off.
void TLoopbackServer::OnRequest(std::function<void(const TRecordedRequest&)> listener) {
    std::lock_guard lock(FImpl->Lock);
    FImpl->Listener = std::move(listener);
}

std::vector<TRecordedRequest> TLoopbackServer::RequestsTo(std::string_view path) const {
    std::vector<TRecordedRequest> found;
    // Requests() returns a copy, so moving out of it leaves the recorded list whole.
    for (auto& request : Requests())
        if (request.Path == path) found.push_back(std::move(request));
    return found;
}

std::string TLoopbackServer::TestCAFile() {
    return Certificates().CAFile;
}

// Gives a port where a connection should be refused: the system picks a free one, and the socket
// is closed without ever listening. Nothing reserves the port afterwards, so use it soon.
int TLoopbackServer::ClosedPort() {
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    int port = 0;
    // The address still has port 0 here, which asks bind for any free port; getsockname then reads
    // back the one chosen.
    if (sock >= 0 && ::bind(sock, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (sock >= 0) ::close(sock);
    if (port == 0) throw std::runtime_error("no free loopback port");
    return port;
}

}  // namespace orinthe::test
