/*
 * Maps whole regular files into memory with mmap and hands each mapping out behind a shared
 * pointer, whose last release unmaps it. MapReadOnly takes a stamp of the open file and stores it
 * with the path; State later stats that path and compares the two. Failures of the system calls
 * leave MapReadOnly through Fail, as EFileError carrying the errno value. Bytes already in memory
 * can be served through the same interface and keep its default State.
 */
#include "platform/MappedFiles.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace orinthe::platform {
namespace {

// What identifies a file's contents: its inode, size and modification time.
struct TFileStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
};

TFileStamp StampOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

class TPosixMapping : public IMappedFile {
  public:
    TPosixMapping(void* address, size_t size, std::string path, const TFileStamp& stamp)
        : FAddress(address), FSize(size), FPath(std::move(path)), FStamp(stamp) {}
    ~TPosixMapping() override {
        // The address is null for an empty file, where nothing was mapped and munmap would reject
        // the length 0.
        if (FAddress) munmap(FAddress, FSize);
    }
    TPosixMapping(const TPosixMapping&) = delete;
    TPosixMapping& operator=(const TPosixMapping&) = delete;

    const uint8_t* Data() const override { return static_cast<const uint8_t*>(FAddress); }
    size_t Size() const override { return FSize; }

    TMappingState State() const override {
        struct stat st {};
        if (stat(FPath.c_str(), &st) != 0) return TMappingState::msReplaced;
        // Identity is compared before size and time, since those say something about the mapped
        // bytes only while the inode is the same. A new file renamed over the path has another
        // inode and gives msReplaced; a 4096-byte file cut to 100 bytes in place keeps its inode
        // and gives msChangedInPlace.
        if (st.st_dev != FStamp.Device || st.st_ino != FStamp.Inode)
            return TMappingState::msReplaced;
        if (st.st_size != FStamp.Size || !SameTime(st.st_mtim, FStamp.Modified))
            return TMappingState::msChangedInPlace;
        return TMappingState::msCurrent;
    }

  private:
    void* FAddress;
    size_t FSize;
    std::string FPath;
    TFileStamp FStamp;
};

class TMemoryMapping : public IMappedFile {
  public:
    explicit TMemoryMapping(std::string bytes) : FBytes(std::move(bytes)) {}
    const uint8_t* Data() const override {
        // An empty std::string still has a non-null data(), so the null that the interface
        // promises for size 0 has to be chosen here.
        return FBytes.empty() ? nullptr : reinterpret_cast<const uint8_t*>(FBytes.data());
    }
    size_t Size() const override { return FBytes.size(); }

  private:
    std::string FBytes;
};

// Closes a descriptor on every way out.
class TFd {
  public:
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd() {
        if (FFd >= 0) close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }

  private:
    int FFd;
};

[[noreturn]] void Fail(const std::string& path, const char* operation, int code) {
    throw EFileError(std::string(operation) + " " + path + ": " + SystemErrorText(code), path,
                     code);
}

class TSystemFileMapper : public IFileMapper {
  public:
    std::shared_ptr<const IMappedFile> MapReadOnly(const std::string& path) override {
        TFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.Get() < 0) Fail(path, "open", errno);
        struct stat st {};
        // Asks the descriptor, not the path: the stamp then describes the very file being mapped,
        // even if another is renamed over the path meanwhile.
        if (fstat(fd.Get(), &st) != 0) Fail(path, "fstat", errno);
        // Opening a directory read-only succeeds and sets no errno, so the code is picked here.
        if (!S_ISREG(st.st_mode)) Fail(path, "open", S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        const auto size = static_cast<size_t>(st.st_size);
        // mmap refuses a length of 0; an empty file is an empty mapping.
        if (size == 0) return std::make_shared<TPosixMapping>(nullptr, 0, path, StampOf(st));
        void* address = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
        if (address == MAP_FAILED) Fail(path, "mmap", errno);
        // The descriptor closes on return; the pages stay mapped without it.
        return std::make_shared<TPosixMapping>(address, size, path, StampOf(st));
    }
};

TSystemFileMapper gSystemFileMapper;

}  // namespace

std::string SystemErrorText(int errorCode) {
    if (errorCode == 0) return "Unspecified error";
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not be in the buffer.
    return strerror_r(errorCode, buffer, sizeof buffer);
}

IFileMapper& SystemFileMapper() {
    return gSystemFileMapper;
}

std::shared_ptr<const IMappedFile> MakeMemoryMapping(std::string bytes) {
    return std::make_shared<TMemoryMapping>(std::move(bytes));
}

}  // namespace orinthe::platform
