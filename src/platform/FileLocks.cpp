/*
 * Takes, probes and waits for exclusive flock locks. The lock lives and dies with an open
 * descriptor: TFileLock keeps its descriptor for as long as it holds the lock, while the probe
 * opens one of its own and closes it at once. Waiting repeats that probe at a fixed interval.
 */
#include "platform/FileLocks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace orinthe::platform {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

// Read and write: a network file system takes an exclusive lock only on a file open for writing.
int OpenLockFile(const std::string& path, int extraFlags) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | extraFlags, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Returns 0 or the error code as a value, so a later close cannot disturb it.
int LockNow(int fd) {
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

}  // namespace

TFileLock::~TFileLock() {
    Unlock();
}

void TFileLock::Unlock() {
    if (FFd < 0) return;
    // Closing the descriptor lets go of the lock.
    ::close(FFd);
    FFd = -1;
}

TLockResult TFileLock::TryLock(const std::string& path) {
    // Comes first even when path is the same: flock treats two descriptors of one process as
    // rivals, so the old lock would block the new one.
    Unlock();
    FError.clear();
    const int fd = OpenLockFile(path, O_CREAT);
    if (fd < 0) {
        FError = "cannot open " + path + ": " + std::strerror(errno);
        return TLockResult::lrFailed;
    }
    const int code = LockNow(fd);
    if (code == 0) {
        FFd = fd;
        return TLockResult::lrTaken;
    }
    ::close(fd);
    if (code == EWOULDBLOCK) return TLockResult::lrHeld;
    FError = "cannot lock " + path + ": " + std::strerror(code);
    return TLockResult::lrFailed;
}

bool FileLockHeld(const std::string& path) {
    if (path.empty()) return false;
    // Without O_CREAT, so that asking about a lock never creates its file.
    const int fd = OpenLockFile(path, 0);
    if (fd < 0) return false;
    const int code = LockNow(fd);
    ::close(fd);
    // Any other failure counts as not held.
    return code == EWOULDBLOCK;
}

bool WaitForFileLockFree(const std::string& path, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (FileLockHeld(path)) {
        // Checked after the probe, so even a zero timeout looks once.
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

}  // namespace orinthe::platform
