/*
 * Wraps POSIX calls and std::filesystem in small functions whose failures are thrown as EFileError
 * with their errno or show in the return value. The whole-file writers share one path: WriteTarget
 * finds the name to replace, TTempBeside creates a temporary file next to it, Write fills it, and
 * Commit syncs, closes and renames it. Leaving before Commit has finished, by an exception too,
 * deletes the temporary file and leaves the target as it was. RealPath and ResolveInFolder ask the
 * file system where a name really leads.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "platform/Environment.h"
#include "platform/WriteFailures.h"

namespace orinthe::platform {
namespace {

std::string ErrorText(int code) {
    return std::generic_category().message(code);
}

// Callers pass errno as an argument, so it is read before the string building here can change it.
[[noreturn]] void Raise(const char* what, const std::string& path, int code) {
    throw EFileError(std::string(what) + " \"" + path + "\". " + ErrorText(code), path, code);
}

// Seconds and nanoseconds are added before the cast, which also holds before 1970: tv_sec -1 with
// tv_nsec 750000000 gives -0.25 s. SetFileDate does the reverse.
TFileTime ToFileTime(const timespec& t) {
    return TFileTime(std::chrono::duration_cast<TFileTime::duration>(
        std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

// Closes the descriptor when the scope ends.
class TFd {
  public:
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd() {
        if (FFd >= 0) ::close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    void Reset(int fd) {
        if (FFd >= 0) ::close(FFd);
        FFd = fd;
    }
    // Closes now and reports the result (a delayed write error shows here).
    int Close() {
        // FFd becomes -1 whatever close reports, so the destructor can't close the same number
        // again after another thread has been given it.
        int r = ::close(FFd);
        FFd = -1;
        return r;
    }

  private:
    int FFd;
};

std::string NameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes the temporary files "<base><pid>-<n>" that processes no longer running left behind
// (killed while they wrote); those of running ones stay.
void RemoveDeadTemps(const std::string& base) {
    // The names are split again from the same base that TTempBeside builds, so a change to that
    // name format must be made in both places.
    const std::string folder = FolderOf(base);
    const std::string prefix = NameOf(base);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    std::vector<std::string> dead;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // The pid must stand between the prefix and the dash: with prefix ".b.txt.tmp",
        // ".b.txt.tmp123-7" gives 123, while ".b.txt.tmp-7" is passed over.
        const size_t dash = name.find('-', prefix.size());
        if (dash == std::string::npos || dash == prefix.size()) continue;
        long pid = 0;
        // Nine digits at most keep the number within pid_t, so the cast for kill below can't turn
        // it into another process or a negative group number.
        bool digits = dash - prefix.size() <= 9;
        for (size_t i = prefix.size(); digits && i < dash; ++i) {
            digits = name[i] >= '0' && name[i] <= '9';
            pid = pid * 10 + (name[i] - '0');
        }
        // This process's own files are left alone, as another thread may be writing one now.
        if (!digits || pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 sends nothing and only tests whether the process exists. Only ESRCH proves it
        // gone; EPERM means it runs under another user, so its file stays.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            dead.push_back(folder + name);
    }
    ::closedir(dir);
    // Deleting waits until the listing is closed, so the folder doesn't change under readdir.
    for (const std::string& file : dead) ::unlink(file.c_str());
}

// A temporary file beside target, created exclusively, that is removed unless committed.
class TTempBeside {
  public:
    // A private file is readable and writable by its owner only, whatever it replaces.
    explicit TTempBeside(const std::string& target, bool privateFile = false)
        : FTarget(target), FFd(-1) {
        // One counter serves all threads of the process, and each counter++ yields a different
        // number. The random start makes it unlikely to meet a name left by an earlier process
        // with the same pid.
        static std::atomic<uint64_t> counter{std::random_device{}()};
        // The temporary file must be in the target's own folder, since rename can't cross file
        // systems. Target "a/b.txt" gives the base "a/.b.txt.tmp" and names such as
        // "a/.b.txt.tmp123-7".
        const std::string base = FolderOf(target) + "." + NameOf(target) + ".tmp";
        RemoveDeadTemps(base);
        for (int attempt = 0; attempt < 100; ++attempt) {
            FName = base + std::to_string(::getpid()) + "-" + std::to_string(counter++);
            // O_EXCL refuses a name that exists already, even as a link, so nobody else's file is
            // opened. That case, EEXIST, goes on to the next number; any other error ends the
            // attempts at once.
            int fd = ::open(FName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            privateFile ? 0600 : 0666);
            if (fd >= 0) {
                FFd.Reset(fd);
                break;
            }
            if (errno != EEXIST) Raise("Cannot create file", target, errno);
        }
        if (FFd.Get() < 0) Raise("Cannot create file", target, EEXIST);
        if (privateFile) return;
        // Replacing a file keeps its permissions.
        struct stat st {};
        // fchmod isn't reduced by the umask as the mode given to open is, so the old bits arrive
        // unchanged. Without an old regular file, the new one keeps 0666 less the umask.
        if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::fchmod(FFd.Get(), st.st_mode & 07777);
    }
    ~TTempBeside() {
        // This runs before FFd is destroyed, so the name may go while the descriptor is still
        // open, which POSIX allows.
        if (!FCommitted) ::unlink(FName.c_str());
    }
    TTempBeside(const TTempBeside&) = delete;
    TTempBeside& operator=(const TTempBeside&) = delete;

    int Fd() const { return FFd.Get(); }

    void Write(const char* p, size_t size) {
        // Asked before each write: a code other than 0 is raised as though the write itself had
        // failed with it.
        if (const int code = WriteFailureOf(FTarget)) Raise("Cannot write file", FTarget, code);
        if (!WriteAll(FFd.Get(), p, size)) Raise("Cannot write file", FTarget, errno);
    }

    void Commit() {
        // The data must reach the disk before the rename; otherwise a power cut could leave the
        // target's name on an empty or partial file. Call Commit once and last, as the descriptor
        // is gone afterwards.
        if (::fsync(FFd.Get()) != 0) Raise("Cannot write file", FTarget, errno);
        if (FFd.Close() != 0) Raise("Cannot write file", FTarget, errno);
        if (::rename(FName.c_str(), FTarget.c_str()) != 0)
            Raise("Cannot create file", FTarget, errno);
        // Set only after the rename, so a failure in one of the steps above still has the
        // destructor delete the temporary file.
        FCommitted = true;
    }

  private:
    std::string FTarget;
    std::string FName;
    TFd FFd;
    bool FCommitted = false;
};

}  // namespace

std::string WriteTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::error_code ec;
    // canonical follows a chain of links to its end. For a dangling or looping link it fails, and
    // the rename then replaces the link itself.
    auto resolved = std::filesystem::canonical(path, ec);
    return ec ? path : resolved.string();
}

// The slash is kept so that the result can be put straight before a name, also when it is "": "/x"
// gives "/", "x" gives "".
std::string FolderOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string FolderOfOrDot(std::string_view path) {
    return path.find('/') == std::string_view::npos ? std::string("./") : FolderOf(path);
}

std::string FolderOfAnySeparator(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ParentFolderOf(std::string_view path) {
    return ParentPathOf(path) + "/";
}

std::string ParentPathOf(std::string_view path) {
    return std::filesystem::path(path).parent_path().string();
}

std::string WithTrailingSlash(std::string_view folder) {
    std::string result(folder);
    if (!result.empty() && result.back() != '/') result += '/';
    return result;
}

std::string IncludeTrailingSlash(std::string_view path) {
    std::string result(path);
    if (result.empty() || result.back() != '/') result += '/';
    return result;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EntryExists(const std::string& path) {
    struct stat st {};
    // Any lstat failure counts as absent, including a folder on the way that may not be searched.
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<TEntryKind> EntryKind(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    if (S_ISLNK(st.st_mode)) return TEntryKind::SymLink;
    if (S_ISDIR(st.st_mode)) return TEntryKind::Folder;
    if (S_ISREG(st.st_mode)) return TEntryKind::File;
    return TEntryKind::Other;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // Compares device and inode rather than text, so two hard links to one file are the same. An
    // error counts as different.
    bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

std::optional<std::string> RealPath(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return std::nullopt;
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error) return std::nullopt;
    // Resolves the part that exists and appends the rest with "." and ".." folded as text, so a
    // file about to be created has a place too.
    const fs::path real = fs::weakly_canonical(absolute, error);
    if (error) return std::nullopt;
    // What is left unresolved is the missing tail; a link there dangles or loops, and would lead
    // a later write elsewhere.
    fs::path prefix;
    // Walks from the root and stops at the first missing element, as nothing below it can exist.
    // If "/d/l" is a link to a missing file, "/d/l/x" comes out of weakly_canonical unchanged; the
    // walk finds the link at "/d/l" and gives nullopt.
    for (const fs::path& part : real) {
        prefix /= part;
        const fs::file_status st = fs::symlink_status(prefix, error);
        if (fs::is_symlink(st)) return std::nullopt;
        if (error || !fs::exists(st)) break;
    }
    return real.string();
}

std::optional<std::string> ResolveInFolder(const std::string& folder, const std::string& path) {
    namespace fs = std::filesystem;
    const std::optional<std::string> base = RealPath(folder), real = RealPath(path);
    if (!base || !real) return std::nullopt;
    const fs::path b(*base), f(*real);
    auto fi = f.begin();
    // Comparing element by element keeps "/a/bc" out of "/a/b", which a comparison of text
    // prefixes would let in. For "/a/b/c" the elements "/", "a" and "b" match and fi stops at "c".
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++fi) {
        // A folder written with its trailing "/" ends in an empty element.
        if (bi->empty() && std::next(bi) == b.end()) break;
        if (fi == f.end() || *fi != *bi) return std::nullopt;
    }
    // Nothing left, or only the empty element of a trailing "/", means that path is the folder
    // itself.
    if (fi == f.end() || fi->empty()) return std::nullopt;
    return real;
}

std::string ReadWholeFile(const std::string& path) {
    TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) Raise("Cannot open file", path, errno);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) Raise("Cannot open file", path, errno);
    // Opening a folder for reading succeeds and only the read would fail, so it is turned down
    // here with a clear code.
    if (S_ISDIR(st.st_mode)) Raise("Cannot open file", path, EISDIR);
    std::string result;
    // The size is only a hint for the allocation. The loop reads to the end, because a file can
    // grow meanwhile and those under /proc report 0.
    if (st.st_size > 0) result.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            Raise("Cannot read file", path, errno);
        }
        if (n == 0) break;
        result.append(buffer, static_cast<size_t>(n));
    }
    return result;
}

void WriteFileAtomic(const std::string& path, std::string_view data) {
    TTempBeside temp(WriteTarget(path));
    temp.Write(data.data(), data.size());
    temp.Commit();
}

void WritePrivateFileAtomic(const std::string& path, std::string_view data) {
    TTempBeside temp(WriteTarget(path), true);
    temp.Write(data.data(), data.size());
    temp.Commit();
}

void CopyFileAtomic(const std::string& source, const std::string& target, bool keepDate) {
    // The source is opened before the temporary file is made, so a missing source leaves no trace
    // beside the target. The copy doesn't take the source's permissions: it keeps those of the old
    // target or gets the default ones.
    TFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0) Raise("Cannot open file", source, errno);
    struct stat st {};
    if (::fstat(in.Get(), &st) != 0) Raise("Cannot open file", source, errno);
    if (S_ISDIR(st.st_mode)) Raise("Cannot open file", source, EISDIR);

    TTempBeside temp(WriteTarget(target));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            Raise("Cannot read file", source, errno);
        }
        if (n == 0) break;
        temp.Write(buffer, static_cast<size_t>(n));
    }
    if (keepDate) {
        // Set after the last write, which would move the modification date again, and before
        // Commit, which closes the descriptor. st was read before the copying, so its access time
        // is the one from before these reads.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        if (::futimens(temp.Fd(), times) != 0) Raise("Cannot write file", target, errno);
    }
    temp.Commit();
}

std::optional<TFileTime> FileDate(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return ToFileTime(st.st_mtim);
}

void SetFileDate(const std::string& path, TFileTime date) {
    auto since = date.time_since_epoch();
    // tv_nsec must lie in 0 to 999999999, so the seconds are rounded down, not towards zero: -0.25
    // s becomes -1 s and 750000000 ns.
    auto secs = std::chrono::floor<std::chrono::seconds>(since);
    timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is; tv_sec is then ignored.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(secs.count());
    times[1].tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs).count());
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) Raise("Cannot open file", path, errno);
}

bool IsReadOnly(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

bool SetReadOnlyFlag(const std::string& path, bool readOnly) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    // Touches the owner's bit alone: 0664 becomes 0464 and goes back to 0664.
    mode = readOnly ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
    return ::chmod(path.c_str(), mode) == 0;
}

bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool RemoveFolder(const std::string& path) {
    return ::rmdir(path.c_str()) == 0;
}

std::string SetFileAside(const std::string& path, const std::string& suffix) {
    std::string target = path + suffix;
    // For "a.ini" and ".bad" the names tried are "a.ini.bad", "a.ini.bad2", "a.ini.bad3".
    // EntryExists sees dangling links too, so such a name counts as taken.
    for (int n = 2; EntryExists(target); ++n) target = path + suffix + std::to_string(n);
    return ::rename(path.c_str(), target.c_str()) == 0 ? target : std::string();
}

std::vector<TFolderEntry> ListFolder(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) Raise("Cannot open folder", folder, errno);
    const std::string prefix = WithTrailingSlash(folder);
    std::vector<TFolderEntry> entries;
    int code = 0;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno, cleared before the
        // call, tells them apart.
        errno = 0;
        dirent* e = ::readdir(dir);
        if (!e) {
            // Kept aside because closedir may change errno, and raised only after the folder is
            // closed.
            code = errno;
            break;
        }
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        TEntryKind kind = TEntryKind::Other;
        switch (e->d_type) {
            case DT_REG:
                kind = TEntryKind::File;
                break;
            case DT_DIR:
                kind = TEntryKind::Folder;
                break;
            case DT_LNK:
                kind = TEntryKind::SymLink;
                break;
            case DT_UNKNOWN:
                // Some file systems don't fill in d_type, so the entry is asked itself; one that
                // has vanished since is listed as Other.
                kind = EntryKind(prefix + name).value_or(TEntryKind::Other);
                break;
            default:
                break;
        }
        entries.push_back({std::move(name), kind});
    }
    ::closedir(dir);
    if (code != 0) Raise("Cannot read folder", folder, code);
    return entries;
}

bool CreateNewFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    return ::close(fd) == 0;
}

std::string CreateTempFile(const std::string& folder, const std::string& prefix) {
    std::string name = WithTrailingSlash(folder) + prefix + "XXXXXX";
    // mkostemp replaces the six X in place, hence the writable data(). The file has mode 0600 and
    // is closed again, so the caller opens it by name.
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) Raise("Cannot create file", name, errno);
    ::close(fd);
    return name;
}

std::string CreateTempFolder(const std::string& parent, std::string_view prefix) {
    std::string name = WithTrailingSlash(parent);
    name.append(prefix).append("XXXXXX");
    // mkdtemp may alter its argument even when it fails, so the error names this copy.
    const std::string pattern = name;
    if (!::mkdtemp(name.data())) Raise("Cannot create the folder", pattern, errno);
    return name + "/";
}

int32_t SweepTempEntries(const std::string& folder, const std::vector<std::string>& prefixes) {
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> made;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) {
                // An empty prefix is ignored, as it would match every name of six characters.
                // "job-" matches "job-a1B2c3" (4 + 6 characters) but not "job-a1". The matches are
                // gathered first so that deleting doesn't disturb the iteration.
                return !p.empty() && name.size() == p.size() + 6 && name.compare(0, p.size(), p) == 0;
            }))
            made.push_back(it->path());
    }
    int32_t removed = 0;
    for (const fs::path& path : made)
        if (fs::remove_all(path, error) > 0) ++removed;
    return removed;
}

std::string TempFolder() {
    const std::string folder = GetEnv("TMPDIR");
    // A TMPDIR that names no existing folder is ignored instead of making later calls fail.
    if (!folder.empty() && FolderExists(folder)) return WithTrailingSlash(folder);
    return "/tmp/";
}

bool IsDeviceReady(const std::string& path) {
    // A missing file still counts as ready; errno is read only after access has failed.
    return ::access(path.c_str(), F_OK) == 0 || errno != ENOMEDIUM;
}

bool WriteAll(int fd, const char* p, size_t size) {
    while (size > 0) {
        // write may take fewer bytes than asked, as on a pipe: of 100 bytes with 60 taken, the
        // next round sends the other 40. A size of 0 succeeds without a call.
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace orinthe::platform
