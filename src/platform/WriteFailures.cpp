/*
 * Keeps one process-wide prefix and errno code behind a mutex; a guard's constructor sets them,
 * its destructor clears them, and the lookup checks whether a path begins with the prefix.
 */
#include "platform/WriteFailures.h"

#include <mutex>
#include <utility>

namespace orinthe::platform {

namespace {

struct TWriteFailure {
    std::mutex Lock;
    std::string Prefix;
    int Code = 0;
};

TWriteFailure& WriteFailure() {
    static TWriteFailure failure;
    return failure;
}

}  // namespace

TScopedWriteFailure::TScopedWriteFailure(std::string prefix, int code) {
    TWriteFailure& failure = WriteFailure();
    std::lock_guard lock(failure.Lock);
    failure.Prefix = std::move(prefix);
    failure.Code = code;
}

TScopedWriteFailure::~TScopedWriteFailure() {
    TWriteFailure& failure = WriteFailure();
    std::lock_guard lock(failure.Lock);
    failure.Prefix.clear();
    failure.Code = 0;
}

int WriteFailureOf(const std::string& path) {
    TWriteFailure& failure = WriteFailure();
    std::lock_guard lock(failure.Lock);
    // The match goes by characters, not by folders: the prefix "/tmp/a" also covers "/tmp/ab.txt".
    if (failure.Code == 0 || path.compare(0, failure.Prefix.size(), failure.Prefix) != 0) return 0;
    return failure.Code;
}

}  // namespace orinthe::platform
