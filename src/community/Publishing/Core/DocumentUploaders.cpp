/*
 * Sends an encoded file to the publishing service in parts of UploadPartSize, one after another,
 * on the thread that Start creates. Execute owns the loop and writes FPart, FPartCount and FError,
 * which have no lock, so the owner reads them after WaitFor has joined the thread. Events go
 * through Post, which drops them when no poster was given.
 */
#include "community/Publishing/Core/DocumentUploaders.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

TDocumentUploader::TDocumentUploader(std::shared_ptr<IPublisher> publisher, std::string fileName,
                                     int32_t documentID, TUploadPoster poster)
    : FPublisher(std::move(publisher)),
      FFileName(std::move(fileName)),
      FDocumentID(documentID),
      FPoster(std::move(poster)) {}

// The thread uses this object's fields, so it must be joined first; destroying a joinable
// std::thread would also end the process.
TDocumentUploader::~TDocumentUploader() {
    Terminate();
    WaitFor();
}

int32_t TDocumentUploader::PartsOf(int64_t characters) {
    // Rounds up: 40000 characters give 2 full parts and a rest of 7232, so 3; 0 gives 0.
    return static_cast<int32_t>(characters / UploadPartSize +
                                (characters % UploadPartSize ? 1 : 0));
}

void TDocumentUploader::Start() {
    if (FThread.joinable()) throw EInternalException("DocumentUploaders: started twice");
    FThread = std::thread([this] { Execute(); });
}

void TDocumentUploader::WaitFor() {
    if (FThread.joinable()) FThread.join();
}

void TDocumentUploader::Post(std::function<void()> call) {
    if (FPoster) FPoster(std::move(call));
}

void TDocumentUploader::Execute() {
    try {
        // Opened at the end so that tellg gives the size.
        std::ifstream in(FFileName, std::ios::binary | std::ios::ate);
        if (!in) throw EInternalException("The encoded document " + FFileName + " cannot be read.");
        int64_t remaining = static_cast<int64_t>(in.tellg());
        in.seekg(0);
        FPartCount = PartsOf(remaining);
        FPart = 1;
        std::string contents;
        while (!FTerminated && remaining > 0) {
            contents.resize(static_cast<size_t>(std::min(remaining, UploadPartSize)));
            if (!in.read(contents.data(), static_cast<std::streamsize>(contents.size())))
                throw EInternalException("The encoded document " + FFileName + " ended early.");
            remaining -= static_cast<int64_t>(contents.size());
            // Copied because a queued call may run after FPart has moved on.
            int32_t part = FPart, count = FPartCount;
            if (FOnProgress) Post([this, part, count] { FOnProgress(part, count); });
            int32_t accepted = FPublisher->UploadDocument(FDocumentID, part, contents);
            if (accepted != static_cast<int32_t>(contents.size()) && FOnShortAccept)
                Post([this, part] { FOnShortAccept(part); });
            ++FPart;
        }
    } catch (const std::exception& e) {
        FError = e.what();
    } catch (...) {
        FError = "The upload failed.";
    }
    // Reached after success, failure and termination alike, with FError already set.
    if (FOnTerminate) Post([this] { FOnTerminate(); });
}

}  // namespace orinthe
