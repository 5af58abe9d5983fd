// The ways a user's Cancel meets a running download, shared by the download tests of every layer
// (documents, the file downloader, update files): before the first byte of a held-back body, in
// the middle of a dripped body, together with its last write, and not at all. A case gives the
// reply to serve and a trigger that sets the caller's token at its moment.
//
// Thread-safety: the trigger's Progress runs on the transfer's thread; the token is atomic.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "support/LoopbackServer.h"

namespace orinthe::test {

enum class TCancelAt { BeforeFirstByte, MidBody, LastWrite, None };

struct TCancelCase {
    const char* Name;
    TCancelAt At;
};

inline constexpr TCancelCase kCancelCases[] = {
    {"before the first byte", TCancelAt::BeforeFirstByte},
    {"mid-body", TCancelAt::MidBody},
    {"in the last write", TCancelAt::LastWrite},
    {"none", TCancelAt::None},
};

// The block of a dripped body: smaller than any buffer, so the bar must move with every one.
inline constexpr size_t kDripBlock = 245;

// The body dripped in kDripBlock blocks, or (before the first byte) promised and held back.
inline TReply CancelCaseReply(TCancelAt at, std::string body) {
    TReply reply = TReply::Text(std::move(body));
    if (at == TCancelAt::BeforeFirstByte) {
        reply.CutAfter = 0;
        reply.StallAtCut = true;
    } else {
        reply.BlockSize = kDripBlock;
        reply.BlockDelay = std::chrono::milliseconds(15);
    }
    return reply;
}

// Sets Token at the case's moment: from a timer while the body is held back, else from the
// transfer's progress. Cancelled is when it was set.
class TCancelTrigger {
  public:
    explicit TCancelTrigger(TCancelAt at) : FAt(at) {
        if (at == TCancelAt::BeforeFirstByte)
            FTimer = std::thread([this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                Set();
            });
    }
    ~TCancelTrigger() {
        if (FTimer.joinable()) FTimer.join();
    }
    TCancelTrigger(const TCancelTrigger&) = delete;
    TCancelTrigger& operator=(const TCancelTrigger&) = delete;

    void Progress(int64_t current, int64_t total) {
        if (current > 0 && current % 8192 != 0 && current != total) ++MovedBetweenBlocks;
        if (FAt == TCancelAt::MidBody && current >= static_cast<int64_t>(2 * kDripBlock) &&
            current < total)
            Set();
        if (FAt == TCancelAt::LastWrite && total > 0 && current == total) Set();
    }
    bool Cancelled() const { return Token.load(); }
    // How long the transfer ran on after the token was set.
    std::chrono::steady_clock::duration SinceSet() const {
        return std::chrono::steady_clock::now() - FSetAt.load();
    }

    std::atomic<bool> Token{false};
    std::atomic<int> MovedBetweenBlocks{0};

  private:
    void Set() {
        if (Token.exchange(true)) return;
        FSetAt.store(std::chrono::steady_clock::now());
    }

    TCancelAt FAt;
    std::thread FTimer;
    std::atomic<std::chrono::steady_clock::time_point> FSetAt{};
};

}  // namespace orinthe::test
