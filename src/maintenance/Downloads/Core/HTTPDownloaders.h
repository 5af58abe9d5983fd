// THTTPDownload: the program's HTTP GET client. It fetches a URL (user agent "OR_4") into a
// download stream, resumes a partly downloaded stream from its last whole 8192-byte block with a
// range request, reports the bytes received as they arrive and stops within a second when
// cancelled.
// An HTTP status other than 200 (or 206 to a resume) comes back in Result(), never as an
// exception; every caller tests Result().Success after a call that returned.
//
// Resumption: a stream of S bytes asks for the bytes from (S div 8192) * 8192 on. A 206 answer
// continues there; a 200 answer (a server that ignores Range) restarts at 0 and cuts the stream
// to the new body; a 416 whose Content-Range is "bytes */S" means the stream already holds the
// whole file, which is success. OnProgress's Total and Current count the whole file.
//
// Size: a transfer whose size is known beforehand (SetExpectedSize: the size a list gave) stops
// there: a whole file announced larger, or a body running past it, raises EHTTPTransferError with
// "the server sent more than it announced". One of unknown size stops at the cap of its kind
// (SetKind: pages, documents, update files, packages). Either way at most the limit is written.
// Each kind also has its overall deadline (pages the transport's own, files longer ones).
//
// Failures: a transport failure (refused or reset connection, DNS, TLS, timeout, stall) raises
// EHTTPTransferError with the transport's text and the URL; a body cut short raises it with "The
// following file could not be downloaded completely: \r\n" and the URL. The bytes already received
// stay in the stream, so a later Get resumes them. GetToFile writes beside the target and renames
// only after success, so a failed, refused or cancelled transfer leaves the old file.
//
// Cancel: Cancel() or the caller's query (SetCancelQuery) stops the transfer within a second,
// also before the first byte; a cancel seen at any point, up to the last write, is never a
// success, and GetToFile then keeps the old file. Get clears the flag of Cancel() (a call made
// before Get starts is lost) but never asks the caller's query to forget: a caller that must not
// lose an early Cancel gives its own.
//
// Thread-safety: Get and GetToFile block the calling thread: run them on a worker, never on the
// GUI thread. One transfer at a time per object; Cancel may be called from any thread (and from
// OnProgress); the query is called on the transfer's thread and must be safe there.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"
#include "platform/HttpTransfers.h"

namespace orinthe {

inline constexpr const char* DownloadUserAgent = "OR_4";
// The unit of resumption and of progress.
inline constexpr int64_t DownloadBlockSize = 8192;
inline constexpr const char* IncompleteDownloadText =
    "The following file could not be downloaded completely: \r\n%s";
inline constexpr const char* UnknownStatusText = "Unknown status code";

inline constexpr const char* OversizeDownloadText =
    "The following file could not be downloaded: the server sent more than it announced.\r\n%s";
inline constexpr const char* OverCapDownloadText =
    "The following file could not be downloaded: it is larger than %d bytes, the most accepted "
    "for %k.\r\n%s";

// A transfer that failed below HTTP, a body cut short (Incomplete), or a body larger than its
// limit (Oversize: what the stream received is not the file that was meant).
class EHTTPTransferError : public EInternalException {
  public:
    EHTTPTransferError(const std::string& message, std::string url, bool incomplete,
                       bool oversize = false)
        : EInternalException(message),
          FURL(std::move(url)),
          FIncomplete(incomplete),
          FOversize(oversize) {}
    const std::string& URL() const { return FURL; }
    bool Incomplete() const { return FIncomplete; }
    bool Oversize() const { return FOversize; }

  private:
    std::string FURL;
    bool FIncomplete;
    bool FOversize;
};

// What a download fetches; each kind has its own size cap and deadline.
enum class TDownloadKind { dkPage, dkDocument, dkUpdateFile, dkPackage };

// The largest body of that kind whose size is not known beforehand.
int64_t DownloadSizeCap(TDownloadKind kind);
// The deadline of a whole transfer of that kind; none for pages (the transport's own).
std::optional<std::chrono::milliseconds> DownloadDeadline(TDownloadKind kind);

// Where a download goes: a byte store with a position.
class IDownloadStream {
  public:
    virtual ~IDownloadStream() = default;
    virtual int64_t Size() = 0;
    virtual int64_t Position() = 0;
    virtual void Seek(int64_t position) = 0;
    // Writes at the position and moves it on.
    virtual void Write(const char* data, size_t size) = 0;
    // Cuts (or extends) the store to size; the position stays where it was.
    virtual void Truncate(int64_t size) = 0;
};

// A file opened for reading and writing (created when missing, kept otherwise). Raises
// platform::EFileError.
class TFileDownloadStream : public IDownloadStream {
  public:
    explicit TFileDownloadStream(const std::string& fileName);
    ~TFileDownloadStream() override;
    TFileDownloadStream(const TFileDownloadStream&) = delete;
    TFileDownloadStream& operator=(const TFileDownloadStream&) = delete;

    int64_t Size() override;
    int64_t Position() override { return FPosition; }
    void Seek(int64_t position) override { FPosition = position; }
    void Write(const char* data, size_t size) override;
    void Truncate(int64_t size) override;

  private:
    std::string FFileName;
    int FHandle = -1;
    int64_t FPosition = 0;
};

// Bytes in memory, refusing to grow above a limit (EInternalException naming the limit).
class TMemoryDownloadStream : public IDownloadStream {
  public:
    explicit TMemoryDownloadStream(int64_t limit = platform::HttpSettings().MemoryBodyLimit)
        : FLimit(limit) {}

    int64_t Size() override { return static_cast<int64_t>(FData.size()); }
    int64_t Position() override { return FPosition; }
    void Seek(int64_t position) override { FPosition = position; }
    void Write(const char* data, size_t size) override;
    void Truncate(int64_t size) override;

    const std::string& Data() const { return FData; }

  private:
    std::string FData;
    int64_t FPosition = 0;
    int64_t FLimit;
};

struct THTTPDownloadResult {
    // True only when the whole body was read and stored.
    bool Success = false;
    // Filled when the server answered with another status than 200 (the answering URL, without
    // credentials).
    std::string URL;
    int32_t StatusCode = 0;
    std::string StatusText;
};

class THTTPDownload;
using THTTPProgressEvent =
    std::function<void(THTTPDownload& sender, int64_t total, int64_t current)>;
using THTTPNotifyEvent = std::function<void(THTTPDownload& sender)>;

class THTTPDownload {
  public:
    THTTPDownload();

    // The transfer into the stream, resumed from the stream's last whole block (see above).
    // Returns normally for success, for another status and for a cancelled transfer.
    void Get(const std::string& url, IDownloadStream& stream);
    // The transfer from the start into a new file beside FileName that replaces FileName only
    // after success.
    void GetToFile(const std::string& url, const std::string& fileName);
    // Stops the running transfer.
    void Cancel();
    // The caller's own stop (a token it keeps), asked at every block and at least once a second.
    void SetCancelQuery(std::function<bool()> query) { FCancelQuery = std::move(query); }
    // The whole file's size when a list gave it; -1 (the default) when unknown.
    void SetExpectedSize(int64_t size) { FExpectedSize = size; }
    void SetKind(TDownloadKind kind) { FKind = kind; }

    const THTTPDownloadResult& Result() const { return FResult; }
    // The URL of the current or last transfer.
    const std::string& URL() const { return FURL; }
    // Cancel() during the current or last Get, or the caller's query says stop.
    bool Cancelled() const { return FCancelled.load() || (FCancelQuery && FCancelQuery()); }

    // Fired as the body arrives, with the whole file's length (0 when unknown) and the bytes
    // received of it (those written and those waiting for the next block's write).
    void SetOnProgress(THTTPProgressEvent handler) { FOnProgress = std::move(handler); }
    // Fired once per Get, before the connection is opened.
    void SetOnStart(THTTPNotifyEvent handler) { FOnStart = std::move(handler); }

  private:
    class TReceiver;

    std::string FURL;
    THTTPDownloadResult FResult;
    std::atomic<bool> FCancelled{false};
    int64_t FExpectedSize = -1;
    TDownloadKind FKind = TDownloadKind::dkPage;
    THTTPProgressEvent FOnProgress;
    THTTPNotifyEvent FOnStart;
    std::function<bool()> FCancelQuery;
    platform::THttpTransfer FTransfer;
    std::vector<char> FBuffer;
};

// Runs Fetch into a new temporary file beside fileName and renames it over fileName when Fetch
// answers true; otherwise, and when Fetch raises, the temporary file goes and fileName stays as it
// was. Raises platform::EFileError when the file cannot be made or renamed.
void ReplaceFileAfter(const std::string& fileName,
                      const std::function<bool(IDownloadStream& stream)>& fetch);

}  // namespace orinthe
