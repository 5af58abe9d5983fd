// An exclusive advisory lock (flock) on a file, held while a TFileLock owns it. The kernel frees
// the lock when its holder ends, however it ends, so a lock file is never stale; the lock binds
// the file itself, whatever path or link names it. The descriptor is opened close-on-exec: no
// program this one starts inherits it.
//
// Thread-safety: a TFileLock is used by one thread; the free functions keep no state.
#pragma once

#include <chrono>
#include <string>

namespace orinthe::platform {

enum class TLockResult {
    lrTaken,   // this object holds the lock now
    lrHeld,    // someone else holds it
    lrFailed,  // the file could not be opened or locked (Error tells why)
};

class TFileLock {
  public:
    TFileLock() = default;
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    // Creates the file when missing (mode 0600) and takes the lock without waiting. A lock held
    // already is given up first.
    TLockResult TryLock(const std::string& path);
    void Unlock();
    bool Locked() const { return FFd >= 0; }
    // Why the last TryLock failed.
    const std::string& Error() const { return FError; }

  private:
    int FFd = -1;
    std::string FError;
};

// True while someone holds the lock of the file; false when nobody does, or the file is missing
// or cannot be opened.
bool FileLockHeld(const std::string& path);
// Waits until nobody holds the lock of the file; false when it was still held at the deadline.
bool WaitForFileLockFree(const std::string& path, std::chrono::milliseconds timeout);

}  // namespace orinthe::platform
