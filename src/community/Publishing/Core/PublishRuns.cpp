/*
 * Takes one document through registration, encoding, upload, finalisation and activation, in that
 * order, on a worker thread. Execute wraps Run, turns an exception that leaves it into
 * PublishError and posts PublishEnded afterwards. Run uses two publishers: its own for the single
 * calls and a second one for the uploader's thread. FMutex and FWake join three threads: the run
 * sleeps on them during the upload until the uploader ends or Cancel wakes it.
 */
#include "community/Publishing/Core/PublishRuns.h"

#include <exception>
#include <utility>

#include "community/Publishing/Core/DocumentChecksums.h"
#include "community/Publishing/Core/DocumentEncoders.h"
#include "community/Publishing/Core/DocumentUploaders.h"

namespace orinthe {

namespace {

constexpr const char* RegisterRefused =
    "There was an error registering your document with the Community Library server. Please try "
    "again later.";
constexpr const char* FinalizeFailed =
    "The Community Library was unable to receive and publish the document. Please try again "
    "later.";

}  // namespace

TPublishRun::TPublishRun(TPublishRequest request, IPublishListener& listener, TPublishPoster poster,
                         TPublisherMaker makePublisher)
    : FRequest(std::move(request)),
      FListener(listener),
      FPoster(std::move(poster)),
      FMakePublisher(makePublisher ? std::move(makePublisher) : TPublisherMaker(MakePublisher)) {}

TPublishRun::~TPublishRun() {
    Cancel();
    WaitFor();
}

// RegistrationForFile supplies the fields taken from the file; the wizard's answers are then laid
// over it.
TDocumentRegistration TPublishRun::Registration(const TPublishRequest& request) {
    TDocumentRegistration reg = RegistrationForFile(request.FileName);
    reg.UserID = request.UserID;
    reg.Author = request.Author;
    reg.Title = request.Title;
    reg.Category = request.Category;
    reg.Summary = request.Summary;
    reg.Keywords = request.Keywords;
    return reg;
}

void TPublishRun::Start() {
    if (FThread.joinable()) throw EInternalException("PublishRuns: started twice");
    FRunning = true;
    FThread = std::thread([this] { Execute(); });
}

void TPublishRun::Cancel() {
    FCancel = true;
    // The run tests FCancel under this mutex before it sleeps. Taking the lock here means the
    // notification cannot fall between that test and the sleep and get lost.
    std::lock_guard lock(FMutex);
    FWake.notify_all();
}

void TPublishRun::WaitFor() {
    if (FThread.joinable()) FThread.join();
}

void TPublishRun::Post(std::function<void()> call) {
    if (FPoster) FPoster(std::move(call));
}

void TPublishRun::Status(const std::string& text) {
    Post([this, text] { FListener.PublishStatus(text); });
}

void TPublishRun::Execute() {
    bool complete = false;
    try {
        complete = Run();
    } catch (const std::exception& e) {
        // The status line keeps the last step's text.
        const std::string message = e.what();
        Post([this, message] { FListener.PublishError(message); });
    }
    // Cleared before the end is posted, so a listener that asks Running() in PublishEnded gets
    // false.
    FRunning = false;
    Post([this, complete] { FListener.PublishEnded(complete); });
}

bool TPublishRun::Run() {
    // Returns false so that a step can report and leave Run in one statement; an empty message
    // changes only the status line.
    const auto fail = [this](const std::string& message) {
        Status(PublishFailed);
        if (!message.empty()) Post([this, message] { FListener.PublishMessage(message); });
        return false;
    };
    const auto cancelled = [this] {
        if (!FCancel) return false;
        Status(PublishCancelled);
        return true;
    };
    // The document is checked before the service hears of it.
    int32_t checksum = 0;
    // Caught here so that an unreadable file gives a message and the failed status, not the
    // PublishError of a service failure.
    try {
        checksum = FileChecksum(FRequest.FileName);
    } catch (const std::exception& e) {
        return fail("The document " + FRequest.FileName + " cannot be published: " + e.what());
    }
    std::shared_ptr<IPublisher> publisher = FMakePublisher();
    if (cancelled()) return false;
    Status(PublishRegistering);
    const int32_t id = publisher->RegisterDocument(Registration(FRequest));
    if (id < 0) return fail(RegisterRefused);
    if (cancelled()) return false;
    Status(PublishPreparing);
    std::string uploadError;
    {
        // Declared before the uploader and so destroyed after it: the temporary file exists until
        // the upload thread has been joined.
        TEncodedDocument encoded(FRequest.FileName);
        if (cancelled()) return false;
        // The uploader's events come on its thread; they go on through the poster.
        TDocumentUploader uploader(FMakePublisher(), encoded.FileName(), id,
                                   [](std::function<void()> call) { call(); });
        uploader.SetOnProgress([this](int32_t part, int32_t count) {
            Post([this, part, count] { FListener.PublishProgress(part, count); });
        });
        uploader.SetOnShortAccept(
            [this](int32_t) { Post([this] { FListener.PublishShortAccept(); }); });
        {
            std::lock_guard lock(FMutex);
            FUploadDone = false;
        }
        // Runs directly on the upload thread, so the wait below does not depend on the owner
        // handling its posted calls.
        uploader.SetOnTerminate([this] {
            std::lock_guard lock(FMutex);
            FUploadDone = true;
            FWake.notify_all();
        });
        Status(PublishUploading);
        uploader.Start();
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return FUploadDone || FCancel; });
        }
        // A part already being sent is finished first; WaitFor returns only after that, and then
        // the error text may be read.
        if (FCancel) uploader.Terminate();
        uploader.WaitFor();
        if (uploader.Failed()) uploadError = uploader.ErrorMessage();
    }
    // Asked before the upload error is looked at, so a cancelled run reports the cancellation even
    // if the upload failed too.
    if (cancelled()) return false;
    Status(PublishFinalizing);
    if (!uploadError.empty()) return fail(std::string(FinalizeFailed) + "\n" + uploadError);
    if (publisher->FinalizeDocument(id, checksum) != TFinalizerStatus::fsSuccess)
        return fail(FinalizeFailed);
    if (cancelled()) return false;
    Status(PublishActivating);
    if (!publisher->ActivateDocument(id)) return fail({});
    Status(PublishComplete);
    return true;
}

}  // namespace orinthe
