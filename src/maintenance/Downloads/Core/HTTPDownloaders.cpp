/*
 * Downloads one URL into a stream, resuming a partial one where the server allows it. Get works
 * out the offset and the size limit, then hands a TReceiver to the transport; the receiver judges
 * the reply, collects the body in the owner's block buffer and writes it to the stream, and Get
 * afterwards checks that everything arrived. Transfer errors and broken limits are thrown, while a
 * refused status or a cancel just leaves Success false. GetToFile runs Get on a temporary file
 * that replaces the target only after success. One object serves one Get at a time, since result,
 * cancel flag and buffer are shared.
 */
#include "maintenance/Downloads/Core/HTTPDownloaders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "foundation/GlobalUtils.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

// Reads errno before building any text, because that may change it. Callers must come here
// straight from the failing call.
[[noreturn]] void RaiseFile(const char* what, const std::string& path) {
    int code = errno;
    throw platform::EFileError(std::string(what) + " \"" + path + "\". " + std::strerror(code),
                               path, code);
}

struct TContentRange {
    std::optional<int64_t> First;  // none for "bytes */N"
    std::optional<int64_t> Total;  // none for "bytes a-b/*"
};

// "bytes a-b/N" or "bytes */N"; nullopt for anything else.
std::optional<TContentRange> ParseContentRange(const std::string& header) {
    if (header.rfind("bytes ", 0) != 0) return std::nullopt;
    std::string rest = header.substr(6);
    size_t slash = rest.find('/');
    if (slash == std::string::npos) return std::nullopt;
    TContentRange range;
    std::string total = rest.substr(slash + 1);
    if (total != "*") {
        range.Total = ParseDigits(total);
        if (!range.Total) return std::nullopt;
    }
    std::string span = rest.substr(0, slash);
    if (span != "*") {
        size_t dash = span.find('-');
        if (dash == std::string::npos) return std::nullopt;
        range.First = ParseDigits(span.substr(0, dash));
        // The end of the range is checked to be a number but not kept; the receiver needs only the
        // start and the total.
        if (!range.First || !ParseDigits(span.substr(dash + 1))) return std::nullopt;
    }
    return range;
}

// What each kind may take, in the order of TDownloadKind.
struct TKindLimits {
    const char* Name;
    int64_t Cap;
    int64_t DeadlineHours;  // 0: the transport's own deadline
};
constexpr int64_t kMiB = 1024 * 1024;
// LimitsOf uses the kind as an index without a range check, so each kind needs its row at the
// matching place.
constexpr TKindLimits kKindLimits[] = {
    {"a server page", 16 * kMiB, 0},
    {"a document", 256 * kMiB, 1},
    {"an update file", 512 * kMiB, 2},
    {"a book package", 4096 * kMiB, 12},
};

const TKindLimits& LimitsOf(TDownloadKind kind) {
    return kKindLimits[static_cast<size_t>(kind)];
}

// The size limit of one Get and the error that names it.
struct TSizeLimit {
    int64_t Bytes;
    std::string Message;
};

// An expected size of 0 or more replaces the kind's cap; a negative one means that the size is not
// known.
TSizeLimit SizeLimitFor(int64_t expectedSize, TDownloadKind kind, const std::string& url) {
    const char* format = expectedSize >= 0 ? OversizeDownloadText : OverCapDownloadText;
    const int64_t bytes = expectedSize >= 0 ? expectedSize : DownloadSizeCap(kind);
    // The address is filled in last, so that a "%" sequence inside it is not taken for one of the
    // other placeholders.
    const std::string text =
        FillPlaceholder(FormatNumber(format, bytes), "%k", LimitsOf(kind).Name);
    return {bytes, FormatText(text, url)};
}

}  // namespace

int64_t DownloadSizeCap(TDownloadKind kind) {
    return LimitsOf(kind).Cap;
}

std::optional<std::chrono::milliseconds> DownloadDeadline(TDownloadKind kind) {
    const int64_t hours = LimitsOf(kind).DeadlineHours;
    if (hours == 0) return std::nullopt;
    return std::chrono::hours(hours);
}

// Streams ---------------------------------------------------------------------------------------

TFileDownloadStream::TFileDownloadStream(const std::string& fileName) : FFileName(fileName) {
    // Opened without O_TRUNC, so an existing partial file keeps its bytes and its size tells Get
    // where to resume.
    FHandle = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (FHandle < 0) RaiseFile("Cannot open the file", fileName);
}

TFileDownloadStream::~TFileDownloadStream() {
    if (FHandle >= 0) ::close(FHandle);
}

int64_t TFileDownloadStream::Size() {
    struct stat info {};
    if (::fstat(FHandle, &info) != 0) RaiseFile("Cannot read the size of", FFileName);
    return info.st_size;
}

void TFileDownloadStream::Write(const char* data, size_t size) {
    while (size > 0) {
        // pwrite may take fewer bytes than asked, so the loop goes on from where it stopped. The
        // position is kept in FPosition and not in the file handle.
        ssize_t written = ::pwrite(FHandle, data, size, FPosition);
        if (written < 0) {
            if (errno == EINTR) continue;
            RaiseFile("Cannot write to the file", FFileName);
        }
        data += written;
        size -= static_cast<size_t>(written);
        FPosition += written;
    }
}

void TFileDownloadStream::Truncate(int64_t size) {
    if (::ftruncate(FHandle, size) != 0) RaiseFile("Cannot change the size of", FFileName);
}

void TMemoryDownloadStream::Write(const char* data, size_t size) {
    int64_t end = FPosition + static_cast<int64_t>(size);
    // Checked before the buffer grows, so an oversized reply costs no memory. Ending exactly at
    // the limit is allowed.
    if (end > FLimit)
        throw EInternalException("The server's reply is larger than " + std::to_string(FLimit) +
                                 " bytes, the most that is kept in memory");
    if (end > Size()) FData.resize(static_cast<size_t>(end));
    std::memcpy(FData.data() + FPosition, data, size);
    FPosition = end;
}

void TMemoryDownloadStream::Truncate(int64_t size) {
    if (size > FLimit)
        throw EInternalException("The server's reply is larger than " + std::to_string(FLimit) +
                                 " bytes, the most that is kept in memory");
    FData.resize(static_cast<size_t>(size));
}

// The transfer ----------------------------------------------------------------------------------

// Takes the reply of one Get: decides how it fits the stream, and writes the body block by block.
class THTTPDownload::TReceiver : public platform::IHttpReceiver {
  public:
    TReceiver(THTTPDownload& owner, IDownloadStream& stream, int64_t offset, TSizeLimit limit)
        : FOwner(owner), FStream(stream), FOffset(offset), FLimit(std::move(limit)) {}

    bool OnReply(const platform::THttpReply& reply) override {
        int32_t status = reply.StatusCode;
        if (status == 200) {
            // Checked before the stream is emptied, so a reply announced as too large does not
            // cost the part already held. A missing length counts as 0 here and the limit is then
            // enforced in OnBody.
            CheckAnnounced(reply.ContentLength.value_or(0), reply.URL);
            // The whole body: a server that ignored the range starts the stream again.
            if (FStream.Size() > 0) FStream.Truncate(0);
            FStream.Seek(0);
            FReceived = 0;
            FTotal = reply.ContentLength.value_or(0);
            return FAccepted = true;
        }
        auto range = ParseContentRange(reply.Header("Content-Range"));
        if (status == 206 && FOffset > 0) {
            // Writing a part that starts elsewhere would leave a gap or overwrite good bytes. A
            // missing range, or one without a start, is refused as well.
            if (!range || range->First != FOffset)
                throw EHTTPTransferError(
                    "The server sent another part of the file than asked "
                    "for:\r\n" +
                        reply.URL,
                    reply.URL, false);
            // Without a total in the range, the offset plus the length of this part stands in: 500
            // held and 300 announced give 800.
            const int64_t total =
                range->Total ? *range->Total : FOffset + reply.ContentLength.value_or(0);
            CheckAnnounced(total, reply.URL);
            FStream.Seek(FOffset);
            FReceived = FOffset;
            FTotal = total;
            return FAccepted = true;
        }
        // Nothing is left to send. As the offset is rounded down to a block, this happens when the
        // held size is a whole number of blocks: with 2 blocks held of a 2-block file, the request
        // starts at its end and the server names that same size.
        if (status == 416 && FOffset > 0 && range && !range->First && range->Total &&
            *range->Total == FStream.Size()) {
            FReceived = FTotal = *range->Total;
            FComplete = true;
            return false;
        }
        // Any other status, such as 404 or a 206 that was not asked for, is recorded and not
        // thrown. The stream is left as it was.
        FOwner.FResult.URL = reply.URL;
        FOwner.FResult.StatusCode = status;
        FOwner.FResult.StatusText = reply.StatusText.empty() ? UnknownStatusText : reply.StatusText;
        return false;
    }

    void OnBody(const char* data, size_t size) override {
        // Bytes still in the buffer count too. With a limit of 100, 80 written and 15 buffered,
        // the room is 5: of a 10-byte piece 5 are kept, and then the error is thrown.
        const int64_t room = FLimit.Bytes - FReceived - static_cast<int64_t>(FFilled);
        const bool over = static_cast<int64_t>(size) > room;
        if (over) size = static_cast<size_t>(room < 0 ? 0 : room);
        Take(data, size);
        if (FOwner.FOnProgress && size > 0)
            FOwner.FOnProgress(FOwner, FTotal, FReceived + static_cast<int64_t>(FFilled));
        // Asked after the progress callback, because that callback may call Cancel. From then on
        // Take drops what arrives.
        if (FOwner.Cancelled()) FStopped = true;
        if (over) {
            Flush();
            throw EHTTPTransferError(FLimit.Message, platform::URLWithoutCredentials(FOwner.FURL),
                                     false, true);
        }
    }

    // Writes what is left in the buffer.
    void Flush() {
        if (FFilled > 0) WriteBlock();
    }

    bool Accepted() const { return FAccepted; }
    bool Complete() const { return FComplete; }
    bool Stopped() const { return FStopped; }
    int64_t Received() const { return FReceived; }
    int64_t Total() const { return FTotal; }

  private:
    void CheckAnnounced(int64_t total, const std::string& url) {
        // A total equal to the limit passes; only a larger one is refused.
        if (total > FLimit.Bytes) throw EHTTPTransferError(FLimit.Message, url, false, true);
    }

    void Take(const char* data, size_t size) {
        // Gathers pieces of any size into full blocks, so that the stream is written in whole
        // blocks until Flush adds the rest. The buffer never stays full, which keeps room above 0.
        while (size > 0 && !FStopped) {
            size_t room = static_cast<size_t>(DownloadBlockSize) - FFilled;
            size_t take = size < room ? size : room;
            std::memcpy(FOwner.FBuffer.data() + FFilled, data, take);
            FFilled += take;
            data += take;
            size -= take;
            if (FFilled == static_cast<size_t>(DownloadBlockSize)) WriteBlock();
        }
    }

    void WriteBlock() {
        FStream.Write(FOwner.FBuffer.data(), FFilled);
        // FReceived counts written bytes only and starts at the resume offset, so it is also the
        // stream position after the block.
        FReceived += static_cast<int64_t>(FFilled);
        FFilled = 0;
    }

    THTTPDownload& FOwner;
    IDownloadStream& FStream;
    int64_t FOffset;
    TSizeLimit FLimit;
    int64_t FReceived = 0;
    int64_t FTotal = 0;
    size_t FFilled = 0;
    bool FAccepted = false;
    bool FComplete = false;
    bool FStopped = false;
};

THTTPDownload::THTTPDownload() : FBuffer(static_cast<size_t>(DownloadBlockSize)) {}

void THTTPDownload::Cancel() {
    FCancelled.store(true);
}

void THTTPDownload::Get(const std::string& url, IDownloadStream& stream) {
    FResult = {};
    // A Cancel from before this point is forgotten. FOnStart runs after it, so a cancel made there
    // holds.
    FCancelled.store(false);
    FURL = url;
    const std::string shownURL = platform::URLWithoutCredentials(url);
    if (FOnStart) FOnStart(*this);

    int64_t size = stream.Size();
    // Rounded down to a whole block: with blocks of B bytes, a stream of 2B + 10 resumes at 2B and
    // the last 10 bytes are fetched again. Less than one block starts from 0.
    int64_t offset = size > 0 ? size / DownloadBlockSize * DownloadBlockSize : 0;
    platform::THttpRequest request;
    request.URL = url;
    request.UserAgent = DownloadUserAgent;
    request.RangeFrom = offset;
    request.Cancel = &FCancelled;
    request.CancelQuery = FCancelQuery;
    request.Timeout = DownloadDeadline(FKind);
    TReceiver receiver(*this, stream, offset, SizeLimitFor(FExpectedSize, FKind, shownURL));
    platform::THttpReply reply;
    try {
        reply = FTransfer.Perform(request, receiver);
    } catch (const platform::EHttpError& e) {
        // If no reply had begun, there is nothing new to save. Otherwise the buffered bytes are
        // written first, so a later Get on the same stream can resume after them.
        if (!e.ReplyStarted()) throw EHTTPTransferError(e.what(), e.URL(), false);
        receiver.Flush();
        throw EHTTPTransferError(FormatText(IncompleteDownloadText, e.URL()), e.URL(), true);
    }
    // A cancel is not an error: Success stays false, and bytes still in the buffer are not
    // written.
    if (reply.Cancelled || receiver.Stopped() || Cancelled()) return;
    if (receiver.Complete()) {
        if (FOnProgress) FOnProgress(*this, receiver.Total(), receiver.Received());
        FResult.Success = true;
        return;
    }
    if (!receiver.Accepted()) return;
    receiver.Flush();
    // A total of 0 means that no size was announced, so a short body cannot be noticed then. With
    // 1000 announced and 900 received this throws.
    if (receiver.Received() < receiver.Total())
        throw EHTTPTransferError(FormatText(IncompleteDownloadText, shownURL), shownURL, true);
    // A resumed stream may have held more than the file has now.
    if (stream.Size() > receiver.Received()) stream.Truncate(receiver.Received());
    // A cancel that came with the last bytes still wins.
    FResult.Success = !Cancelled();
}

// The temporary file starts empty, so this always asks for the whole file. A refused status, a
// cancel or a raise leaves an existing target untouched.
void THTTPDownload::GetToFile(const std::string& url, const std::string& fileName) {
    ReplaceFileAfter(fileName, [&](IDownloadStream& stream) {
        Get(url, stream);
        // Catches a cancel that arrives after Get has set its result.
        if (Cancelled()) FResult.Success = false;
        return FResult.Success;
    });
}

// Runs fetch on a temporary file and puts it in place of the target only if fetch returns true. If
// fetch returns false or raises, the temporary file is removed, and a raise is passed on.
void ReplaceFileAfter(const std::string& fileName,
                      const std::function<bool(IDownloadStream& stream)>& fetch) {
    std::filesystem::path target(fileName);
    std::string folder = target.parent_path().string();
    folder = folder.empty() ? "./" : folder + "/";
    // Made in the target's own folder, because rename cannot move a file between file systems and
    // replaces the target in one step. For "a/b.zip" the name begins with ".b.zip.part-".
    std::string temp =
        platform::CreateTempFile(folder, "." + target.filename().string() + ".part-");
    bool keep = false;
    try {
        // The stream lives only inside the try block, so the file is closed before it is removed
        // or renamed.
        TFileDownloadStream stream(temp);
        keep = fetch(stream);
    } catch (...) {
        platform::RemoveFile(temp);
        throw;
    }
    if (!keep) {
        platform::RemoveFile(temp);
        return;
    }
    // The temporary file is private to its maker; the download gets the usual permissions.
    ::chmod(temp.c_str(), 0644);
    if (std::rename(temp.c_str(), fileName.c_str()) != 0) {
        // Removing the file may change errno, which RaiseFile reads, so the code of the failed
        // rename is put back.
        int code = errno;
        platform::RemoveFile(temp);
        errno = code;
        RaiseFile("Cannot replace the file", fileName);
    }
}

}  // namespace orinthe
