// TDocumentUploader: the upload of an encoded document on a thread of its own, in parts of
// UploadPartSize characters numbered from 1. Before each part it reads the terminate flag, then
// reports progress, sends the part and, when the service accepts fewer characters than sent,
// reports that (the wizard beeps; the checksum at finalisation decides). Every exception is caught
// inside the thread and kept as ErrorMessage; nothing leaves the thread.
//
// Progress, the short accept and the end reach the caller's thread through the poster the caller
// gives (the shell posts to the GUI thread; tests pass a queue). The uploader must outlive every
// call it posted.
//
// Thread-safety: Start, Terminate, WaitFor and the destructor are called from the owner's thread;
// Terminate may also be called from any other. The publisher is used only on the upload thread
// while it runs: give it a publisher of its own, and call the service on the owner's thread
// only after WaitFor. Part, PartCount, Failed and ErrorMessage are read after WaitFor.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "community/Publishing/Core/PublishingIntf.h"

namespace orinthe {

inline constexpr int64_t UploadPartSize = 16384;

using TUploadPoster = std::function<void(std::function<void()>)>;

class TDocumentUploader {
  public:
    TDocumentUploader(std::shared_ptr<IPublisher> publisher, std::string fileName,
                      int32_t documentID, TUploadPoster poster);
    // Terminates and waits for the thread.
    ~TDocumentUploader();
    TDocumentUploader(const TDocumentUploader&) = delete;
    TDocumentUploader& operator=(const TDocumentUploader&) = delete;

    // Set before Start; run through the poster.
    void SetOnProgress(std::function<void(int32_t part, int32_t partCount)> handler) {
        FOnProgress = std::move(handler);
    }
    void SetOnShortAccept(std::function<void(int32_t part)> handler) {
        FOnShortAccept = std::move(handler);
    }
    void SetOnTerminate(std::function<void()> handler) { FOnTerminate = std::move(handler); }

    void Start();
    // Stops the upload before its next part.
    void Terminate() { FTerminated = true; }
    void WaitFor();

    // The next part to send, and the number of parts.
    int32_t Part() const { return FPart; }
    int32_t PartCount() const { return FPartCount; }
    bool Failed() const { return !FError.empty(); }
    const std::string& ErrorMessage() const { return FError; }

    // The number of parts of an encoded file of that many characters.
    static int32_t PartsOf(int64_t characters);

  private:
    void Execute();
    void Post(std::function<void()> call);

    std::shared_ptr<IPublisher> FPublisher;
    std::string FFileName;
    int32_t FDocumentID;
    TUploadPoster FPoster;
    std::function<void(int32_t, int32_t)> FOnProgress;
    std::function<void(int32_t)> FOnShortAccept;
    std::function<void()> FOnTerminate;
    std::atomic<bool> FTerminated{false};
    int32_t FPart = 1;
    int32_t FPartCount = 0;
    std::string FError;
    std::thread FThread;
};

}  // namespace orinthe
