// TPublishRun: the publishing of one document, run on a worker thread of its own because every
// service call blocks. The steps: point a publisher at the service, register the document,
// encode it into a temporary file, upload it in parts on the uploader's thread, finalise with
// the checksum and activate. Each step first reports its status text; the upload reports its
// progress and every short accept. The listener's calls reach the owner's thread through the
// poster, the end last of all.
//
// A file that is empty or cannot be read is refused before the service hears of it. Every
// negative registration answer is a refusal. Cancel stops the upload before its next part and
// any other step before the next one. A document that was registered but did not end up active
// (cancelled, failed, refused at activation) is left to the server: the run never withdraws it.
// The encoded temporary file is deleted on every path.
//
// Thread-safety: Start, Cancel, WaitFor and the destructor on the owner's thread (Cancel from any
// thread). The destructor cancels and waits. The listener must outlive the calls posted to it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "community/Publishing/Core/PublishingIntf.h"
#include "community/Publishing/Core/PublishingTypes.h"

namespace orinthe {

// What the run tells the wizard, on the owner's thread.
class IPublishListener {
  public:
    virtual ~IPublishListener() = default;
    virtual void PublishStatus(const std::string& text) = 0;
    virtual void PublishProgress(int32_t part, int32_t partCount) = 0;
    // The service took fewer characters of a part than were sent.
    virtual void PublishShortAccept() = 0;
    // An information box.
    virtual void PublishMessage(const std::string& text) = 0;
    // A service error (transport or SOAP fault), for the exception box.
    virtual void PublishError(const std::string& text) = 0;
    virtual void PublishEnded(bool complete) = 0;
};

// What is published: the file and the wizard's answers.
struct TPublishRequest {
    std::string FileName;
    int32_t UserID = 0;
    std::string Author;
    std::string Title;
    int32_t Category = 0;
    std::string Summary;
    std::string Keywords;
};

using TPublishPoster = std::function<void(std::function<void()>)>;
using TPublisherMaker = std::function<std::shared_ptr<IPublisher>()>;

// The status texts.
inline constexpr const char* PublishRegistering = "Registering document...";
inline constexpr const char* PublishPreparing = "Preparing document...";
inline constexpr const char* PublishUploading = "Uploading document...";
inline constexpr const char* PublishFinalizing = "Finalizing document...";
inline constexpr const char* PublishActivating = "Activating document...";
inline constexpr const char* PublishCancelled = "Cancelled.";
inline constexpr const char* PublishFailed = "Not complete due to errors.";
inline constexpr const char* PublishComplete = "Complete.";

class TPublishRun {
  public:
    // makePublisher gives a publisher per thread (MakePublisher when empty).
    TPublishRun(TPublishRequest request, IPublishListener& listener, TPublishPoster poster,
                TPublisherMaker makePublisher = {});
    ~TPublishRun();
    TPublishRun(const TPublishRun&) = delete;
    TPublishRun& operator=(const TPublishRun&) = delete;

    void Start();
    void Cancel();
    bool CancelRequested() const { return FCancel; }
    bool Running() const { return FRunning; }
    void WaitFor();

    // The registration the run sends for the request.
    static TDocumentRegistration Registration(const TPublishRequest& request);

  private:
    void Execute();
    bool Run();
    void Post(std::function<void()> call);
    void Status(const std::string& text);

    TPublishRequest FRequest;
    IPublishListener& FListener;
    TPublishPoster FPoster;
    TPublisherMaker FMakePublisher;
    std::atomic<bool> FCancel{false};
    std::atomic<bool> FRunning{false};
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FUploadDone = false;
    std::thread FThread;
};

}  // namespace orinthe
