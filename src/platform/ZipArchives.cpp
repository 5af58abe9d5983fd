/*
 * Reads, unpacks and writes zip archives through a libzip that is loaded on first use. A reader
 * copies the archive's directory into a member list when it opens; later reads stream a member in
 * blocks to a sink and count the bytes as they go. Extraction builds on that: it checks the summed
 * sizes, then turns stored names into relative paths, writes to temporary files that it renames,
 * and undoes its work when an exception passes. A writer collects members until Commit writes them
 * under a temporary name and renames the result, so its buffers and source files must last until
 * then.
 */
#include "platform/ZipArchives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "platform/LazyLibraries.h"

namespace orinthe::platform {
namespace {

// The functions of libzip this module calls, resolved when the first archive is opened.
#define ORINTHE_ZIP_FUNCTIONS(X)        \
    X(zip_close)                        \
    X(zip_dir_add)                      \
    X(zip_discard)                      \
    X(zip_error_fini)                   \
    X(zip_error_init_with_code)         \
    X(zip_error_strerror)               \
    X(zip_fclose)                       \
    X(zip_file_add)                     \
    X(zip_file_get_external_attributes) \
    X(zip_file_set_encryption)          \
    X(zip_file_set_mtime)               \
    X(zip_file_strerror)                \
    X(zip_fopen_index)                  \
    X(zip_fread)                        \
    X(zip_get_num_entries)              \
    X(zip_open)                         \
    X(zip_set_default_password)         \
    X(zip_source_buffer)                \
    X(zip_source_file)                  \
    X(zip_source_free)                  \
    X(zip_stat_index)                   \
    X(zip_stat_init)                    \
    X(zip_strerror)

ORINTHE_LAZY_FUNCTIONS(TZipApi, ORINTHE_ZIP_FUNCTIONS);

// libzip, opened once; raises ELazyLibraryError while it cannot be.
const TZipApi& Lib() {
    // If the constructor throws, the static stays uninitialized and the next call tries again.
    static const TZipApi api(ZipLibrary());
    return api;
}

// Loads libzip before an archive is opened; an archive error when it cannot be loaded.
void LoadLib(const std::string& archive, const char* doing) {
    try {
        Lib();
    } catch (const ELazyLibraryError& e) {
        throw EZipError("The archive \"" + archive + "\" cannot be " + doing + ". " + e.what(),
                        archive);
    }
}

zip_t* Zip(void* p) {
    return static_cast<zip_t*>(p);
}

// Gives the text for a code from zip_open, which returns no archive that zip_strerror could be
// asked about. The text is copied before zip_error_fini releases the error.
std::string ErrorText(int code) {
    zip_error_t error;
    Lib().zip_error_init_with_code(&error, code);
    std::string text = Lib().zip_error_strerror(&error);
    Lib().zip_error_fini(&error);
    return text;
}

[[noreturn]] void RaiseArchive(const std::string& archive, const std::string& why) {
    throw EZipError("The archive \"" + archive + "\" cannot be read: " + why + ".", archive);
}

std::string SystemText(int code) {
    return std::generic_category().message(code);
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Removes a temporary file unless it was handed on.
class TTempFile {
  public:
    explicit TTempFile(std::string name) : FName(std::move(name)) {}
    ~TTempFile() {
        if (!FName.empty()) ::unlink(FName.c_str());
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    const std::string& Name() const { return FName; }
    // Called once the rename has succeeded; the empty name turns off the unlink in the destructor.
    void Release() { FName.clear(); }

  private:
    std::string FName;
};

// A member passed the byte limit of a read.
class EZipLimitPassed : public EZipError {
  public:
    using EZipError::EZipError;
};

// The smallest valid archive: an end-of-directory record and nothing else (libzip writes no
// file at all for an archive without members).
constexpr char kEmptyArchive[22] = {'P', 'K', 5, 6};

}  // namespace

// Looks at the start of the name first, then rebuilds the path part by part, dropping empty parts
// and "." and joining the rest with "/". A refusal returns with Path still empty. A ".." is
// refused wherever it stands, so "a/../b" is not folded into "b".
TZipNameCheck CheckZipMemberName(std::string_view name) {
    TZipNameCheck check;
    if (name.empty()) {
        check.Refused = TZipSkipReason::Empty;
        return check;
    }
    if (name.front() == '/' || name.front() == '\\') {
        check.Refused = TZipSkipReason::Absolute;
        return check;
    }
    if (name.size() >= 2 && IsDriveLetter(name[0]) && name[1] == ':') {
        check.Refused = TZipSkipReason::DriveLetter;
        return check;
    }
    std::string path;
    size_t start = 0;
    // For "a/" (size 2) the second pass starts at 2, finds an empty part and moves start to 3,
    // which ends the loop with the path "a".
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == "..") {
            check.Refused = TZipSkipReason::ParentFolder;
            return check;
        }
        // A ":" would name a stream or a drive on the system the archive came from.
        if (part.find(':') != std::string_view::npos) {
            check.Refused = TZipSkipReason::DriveLetter;
            return check;
        }
        if (!part.empty() && part != ".") {
            if (!path.empty()) path += '/';
            path += part;
        }
        start = end + 1;
    }
    check.Path = std::move(path);
    return check;
}

// Reading -----------------------------------------------------------------------------------

TZipReader::TZipReader(const std::string& fileName) : FFileName(fileName) {
    struct stat st {};
    // Both file tests come before libzip is loaded, so a missing file is reported as such even
    // where the library cannot be loaded.
    if (::stat(fileName.c_str(), &st) != 0) RaiseArchive(fileName, SystemText(errno));
    if (!S_ISREG(st.st_mode)) RaiseArchive(fileName, "it is not a file");
    LoadLib(fileName, "read");
    int error = 0;
    // No ZIP_CHECKCONS: it refuses streamed archives (sizes in data descriptors, as libarchive
    // writes them); every member's CRC and size are still checked as it is read.
    zip_t* archive = Lib().zip_open(fileName.c_str(), ZIP_RDONLY, &error);
    if (!archive) RaiseArchive(fileName, ErrorText(error));
    FArchive = archive;
    zip_int64_t count = Lib().zip_get_num_entries(archive, 0);
    // Members are appended in index order without gaps, so Index is also the position in FMembers;
    // Read relies on that.
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t s;
        Lib().zip_stat_init(&s);
        if (Lib().zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &s) != 0 ||
            !(s.valid & ZIP_STAT_NAME)) {
            // The destructor does not run for a constructor that throws, so the handle is
            // discarded here. The text is copied first because it belongs to the archive.
            std::string why = Lib().zip_strerror(archive);
            Lib().zip_discard(archive);
            FArchive = nullptr;
            RaiseArchive(fileName, why);
        }
        TZipMember m;
        m.Index = i;
        m.Name = s.name;
        // A size the directory does not give becomes 0, and Read then rejects the member as soon
        // as it yields a byte.
        m.Size = (s.valid & ZIP_STAT_SIZE) ? s.size : 0;
        m.CompressedSize = (s.valid & ZIP_STAT_COMP_SIZE) ? s.comp_size : 0;
        m.CRC = (s.valid & ZIP_STAT_CRC) ? s.crc : 0;
        if ((s.valid & ZIP_STAT_MTIME) && s.mtime > 0)
            m.Time = std::chrono::system_clock::from_time_t(s.mtime);
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        bool folder = !m.Name.empty() && (m.Name.back() == '/' || m.Name.back() == '\\');
        m.Kind = folder ? TZipEntryKind::Folder : TZipEntryKind::File;
        if (Lib().zip_file_get_external_attributes(archive, static_cast<zip_uint64_t>(i), 0, &opsys,
                                                   &attributes) == 0) {
            if (opsys == ZIP_OPSYS_UNIX) {
                // The upper 16 bits hold the Unix file mode: 0xA1FF0000 gives 0xA1FF, octal
                // 0120777, a link. A mode without file type bits, or one of a regular file, keeps
                // the kind taken from the name.
                mode_t mode = static_cast<mode_t>(attributes >> 16);
                if (S_ISLNK(mode))
                    m.Kind = TZipEntryKind::Link;
                else if (S_ISDIR(mode))
                    m.Kind = TZipEntryKind::Folder;
                else if ((mode & S_IFMT) != 0 && !S_ISREG(mode))
                    m.Kind = TZipEntryKind::Other;
            } else if (attributes & 0x10) {  // the DOS folder attribute
                m.Kind = TZipEntryKind::Folder;
            }
        }
        FMembers.push_back(std::move(m));
    }
}

TZipReader::~TZipReader() {
    if (FArchive) Lib().zip_discard(Zip(FArchive));
}

int64_t TZipReader::IndexOf(std::string_view name, bool noCase) const {
    for (const auto& m : FMembers) {
        // Equal sizes keep strncasecmp within name, which need not end in a null byte.
        if (m.Name.size() != name.size()) continue;
        bool same =
            noCase ? ::strncasecmp(m.Name.data(), name.data(), name.size()) == 0 : m.Name == name;
        if (same) return m.Index;
    }
    return -1;
}

void TZipReader::SetPassword(const std::string& password) {
    if (Lib().zip_set_default_password(Zip(FArchive),
                                       password.empty() ? nullptr : password.c_str()) != 0)
        RaiseArchive(FFileName, Lib().zip_strerror(Zip(FArchive)));
}

std::string TZipReader::ReadMember(int64_t index, uint64_t limit) const {
    std::string data;
    ReadMemberTo(index, limit, [&](const char* p, size_t n) { data.append(p, n); });
    return data;
}

// The core behind ReadMemberTo: context points to the caller's sink and write calls it. Blocks
// reach the sink before the whole member has been checked, so a CRC error can come after data was
// handed on, and a caller has to drop what it received when this throws. ReadMember loses its
// local string that way; extraction removes its temporary file.
uint64_t TZipReader::Read(int64_t index, uint64_t limit, void* context,
                          void (*write)(void*, const char*, size_t)) const {
    if (index < 0 || index >= static_cast<int64_t>(FMembers.size()))
        throw EZipError(
            "The archive \"" + FFileName + "\" has no member " + std::to_string(index) + ".",
            FFileName);
    const TZipMember& member = FMembers[static_cast<size_t>(index)];
    auto fail = [&](const std::string& why) -> void {
        throw EZipError("The member \"" + member.Name + "\" of the archive \"" + FFileName +
                            "\" is damaged: " + why + ".",
                        FFileName);
    };
    zip_file_t* file = Lib().zip_fopen_index(Zip(FArchive), static_cast<zip_uint64_t>(index), 0);
    if (!file) fail(Lib().zip_strerror(Zip(FArchive)));
    // Closes the member on the normal path and also when fail, the limit or the sink throws. It is
    // made after the null test, so it holds an open handle.
    struct TClose {
        zip_file_t* f;
        ~TClose() { Lib().zip_fclose(f); }
    } closer{file};
    char buffer[65536];
    uint64_t total = 0;
    // Reading goes on until zip_fread returns 0, even when member.Size bytes have already come:
    // libzip checks the CRC at the end of the data, and surplus bytes show up only by reading
    // further.
    for (;;) {
        zip_int64_t n = Lib().zip_fread(file, buffer, sizeof buffer);
        if (n < 0) fail(Lib().zip_file_strerror(file));
        if (n == 0) break;
        total += static_cast<uint64_t>(n);
        // A directory that lies about the length is caught before the surplus reaches the sink.
        if (total > member.Size) fail("it unpacks to more than its directory entry says");
        // total already counts this block, so the sink gets at most limit bytes. With a limit of
        // 100000 and full blocks, the first 65536 bytes pass and the second block makes 131072,
        // which throws before write.
        if (total > limit)
            throw EZipLimitPassed("Unpacking \"" + member.Name + "\" from the archive \"" +
                                      FFileName + "\" passes the limit of " +
                                      std::to_string(limit) + " bytes.",
                                  FFileName);
        write(context, buffer, static_cast<size_t>(n));
    }
    if (total != member.Size) fail("it holds another length than its directory entry says");
    return total;
}

// Extraction --------------------------------------------------------------------------------

namespace {

// Makes the folders of a relative path below root, refusing to pass through a link or a file.
// False when a part of the way is a link (the member is skipped).
bool MakeFolders(const std::string& root, const std::string& relative,
                 std::vector<std::string>& made, const std::string& archive) {
    // root has to end in "/", since the first part is appended directly: "a/b" below "/t/" checks
    // "/t/a", then "/t/a/b". An empty relative path skips the loop and returns true.
    std::string path = root;
    size_t start = 0;
    while (start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        path += relative.substr(start, end - start);
        struct stat st {};
        // lstat looks at the entry itself; stat would follow a link and accept a folder outside
        // root. A folder that already exists is not added to made, so a rollback leaves it alone.
        if (::lstat(path.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode)) return false;
            if (!S_ISDIR(st.st_mode))
                throw EZipError("The archive \"" + archive + "\" cannot be unpacked: \"" + path +
                                    "\" is a file where a folder belongs.",
                                archive);
        } else if (::mkdir(path.c_str(), 0755) == 0) {
            made.push_back(path);
        } else {
            throw EZipError("The archive \"" + archive + "\" cannot be unpacked: the folder \"" +
                                path + "\" cannot be created. " + SystemText(errno),
                            archive);
        }
        path += '/';
        start = end + 1;
    }
    return true;
}

}  // namespace

TZipExtraction ExtractArchive(const std::string& zipFile, const std::string& targetFolder,
                              uint64_t limit) {
    TZipExtractOptions options;
    options.Limit = limit;
    return ExtractArchive(zipFile, targetFolder, options);
}

namespace {

std::optional<uint64_t> FileSystemFreeSpace(const std::string& folder) {
    std::error_code ec;
    const std::filesystem::space_info space = std::filesystem::space(folder, ec);
    if (ec) return std::nullopt;
    return space.available;
}

// Refuses, before anything is written, what the archive's directory says it would unpack to.
void CheckBounds(const TZipReader& reader, const std::string& zipFile, const std::string& root,
                 const TZipExtractOptions& options) {
    // The sum saturates instead of wrapping: with 10 left below UINT64_MAX, a Size of 100 adds 10.
    // File members whose names are refused later are counted too, so the total can exceed what is
    // written.
    uint64_t total = 0;
    for (const auto& member : reader.Members())
        if (member.Kind == TZipEntryKind::File && (!options.Accept || options.Accept(member)))
            total += std::min<uint64_t>(member.Size, UINT64_MAX - total);
    const std::string mb = " MB";
    // Rounds up: 1 byte reads as 1 MB and 1048577 bytes as 2 MB.
    const auto megabytes = [](uint64_t n) { return std::to_string((n + (1 << 20) - 1) >> 20); };
    if (total > options.Limit)
        throw EZipError("The archive \"" + zipFile + "\" unpacks to more than the limit of " +
                            std::to_string(options.Limit) + " bytes.",
                        zipFile);
    std::error_code ec;
    const uint64_t packed = std::filesystem::file_size(zipFile, ec);
    // Dividing total avoids the overflow that multiplying packed by Ratio could bring. With the
    // default Ratio of 100, an archive of 1048576 bytes may unpack to 104857600, where the
    // quotient equals packed; 209715200 gives 2097152 and is refused.
    if (!ec && total > options.RatioFrom && packed > 0 && total / options.Ratio > packed)
        throw EZipError("The archive \"" + zipFile + "\" would unpack to " + megabytes(total) + mb +
                            " from " + megabytes(packed) + mb +
                            ", far more than a book packs to; it is not unpacked.",
                        zipFile);
    const std::optional<uint64_t> free =
        options.FreeSpace ? options.FreeSpace(root) : FileSystemFreeSpace(root);
    // The first test keeps the subtraction from wrapping. With 300 MB free and 256 MB reserved, 44
    // MB remain: a total of 40 MB passes, 50 MB is refused.
    if (free && (*free < options.FreeSpaceReserve || *free - options.FreeSpaceReserve < total))
        throw EZipError("The archive \"" + zipFile + "\" needs " + megabytes(total) + mb +
                            " in \"" + root + "\", but only " + megabytes(*free) + mb +
                            " are free there.",
                        zipFile);
}

}  // namespace

// Accept may be asked about the same member in CheckBounds, in the count for Progress and in the
// main loop, so it has to give the same answer each time; otherwise the total that was checked is
// not the total that is written.
TZipExtraction ExtractArchive(const std::string& zipFile, const std::string& targetFolder,
                              const TZipExtractOptions& options) {
    const uint64_t limit = options.Limit;
    const auto stopping = [&] {
        if (options.Stopping && options.Stopping())
            throw EZipStopped("The unpacking of \"" + zipFile + "\" was stopped.", zipFile);
    };
    // The archive is opened before the target folder is made, so an unreadable directory leaves no
    // new folder behind. The folder in turn comes before CheckBounds, because the file system's
    // free space is asked for a path that has to exist. It is created outside the try below, so a
    // rollback does not remove it.
    TZipReader reader(zipFile);
    if (targetFolder.empty())
        throw EZipError("No folder to unpack \"" + zipFile + "\" into.", zipFile);
    const std::string root = WithTrailingSlash(targetFolder);
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (ec || !FolderExists(root))
        throw EZipError("The archive \"" + zipFile + "\" cannot be unpacked: the folder \"" + root +
                            "\" cannot be created.",
                        zipFile);

    CheckBounds(reader, zipFile, root, options);

    TZipExtraction result;
    std::vector<std::string> madeFolders;
    // Paths already listed in Written. An archive can hold the same path twice, also as "a/b" and
    // "a\b"; the later file replaces the earlier one, and Written keeps one entry.
    std::unordered_set<std::string> known;
    uint64_t written = 0;
    // The free space is asked again as the bytes land: others write to that file system too.
    uint64_t nextRoomCheck = options.FreeSpaceCheckEvery;
    // landed counts over the whole extraction. With the default interval the first check comes
    // with the block that reaches 16777216 bytes, and the next is due one interval after the count
    // at that point.
    const auto checkRoom = [&](uint64_t landed) {
        if (options.FreeSpaceCheckEvery == 0 || landed < nextRoomCheck) return;
        nextRoomCheck = landed + options.FreeSpaceCheckEvery;
        const std::optional<uint64_t> free =
            options.FreeSpace ? options.FreeSpace(root) : FileSystemFreeSpace(root);
        if (free && *free < options.FreeSpaceReserve)
            throw EZipError("The archive \"" + zipFile + "\" was not unpacked: only " +
                                std::to_string(*free >> 20) + " MB are left free in \"" + root +
                                "\".",
                            zipFile);
    };
    uint64_t filesDone = 0, filesTotal = 0;
    if (options.Progress)
        for (const auto& member : reader.Members())
            filesTotal +=
                member.Kind == TZipEntryKind::File && (!options.Accept || options.Accept(member));
    try {
        for (const auto& member : reader.Members()) {
            stopping();
            if (options.Accept && !options.Accept(member)) continue;
            if (options.Progress && member.Kind == TZipEntryKind::File)
                options.Progress(filesDone++, filesTotal);
            TZipNameCheck check = CheckZipMemberName(member.Name);
            if (check.Refused) {
                result.Skipped.push_back({member.Name, *check.Refused});
                continue;
            }
            if (member.Kind == TZipEntryKind::Link || member.Kind == TZipEntryKind::Other) {
                result.Skipped.push_back({member.Name, member.Kind == TZipEntryKind::Link
                                                           ? TZipSkipReason::Link
                                                           : TZipSkipReason::Special});
                continue;
            }
            // A file member whose name reduces to nothing, such as ".", stands for the target
            // folder itself and is dropped here without an entry in Skipped.
            if (member.Kind == TZipEntryKind::Folder || check.Path.empty()) {
                if (!check.Path.empty() && !MakeFolders(root, check.Path, madeFolders, zipFile))
                    result.Skipped.push_back({member.Name, TZipSkipReason::Link});
                continue;
            }
            size_t slash = check.Path.rfind('/');
            std::string folder = slash == std::string::npos ? "" : check.Path.substr(0, slash);
            if (!MakeFolders(root, folder, madeFolders, zipFile)) {
                result.Skipped.push_back({member.Name, TZipSkipReason::Link});
                continue;
            }
            std::string target = root + check.Path;
            struct stat st {};
            // A link at the target is not followed: the rename below replaces the link itself, not
            // the file it points to. A folder cannot be replaced that way, so it raises before any
            // data is unpacked for this member.
            if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                throw EZipError("The archive \"" + zipFile + "\" cannot be unpacked: \"" + target +
                                    "\" is a folder.",
                                zipFile);
            // Sits in the target's own folder, so the rename stays within one file system. It is
            // declared inside the try, so unwinding removes the file before the handlers at the
            // end call rmdir, which needs empty folders.
            TTempFile temp(CreateTempFile(FolderOfOrDot(target), ".unzip-"));
            int fd = ::open(temp.Name().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd < 0)
                throw EZipError(
                    "The file \"" + target + "\" cannot be written. " + SystemText(errno), zipFile);
            try {
                uint64_t landed = written;
                // written cannot exceed limit, since Read throws once a member passes what is
                // left, so the subtraction does not wrap. written grows when a member is complete,
                // while landed follows block by block.
                written += reader.ReadMemberTo(
                    member.Index, limit - written, [&](const char* p, size_t n) {
                        // An exception thrown here passes through Read, which closes the member,
                        // then through the handler that closes fd, and ends in the rollback.
                        stopping();
                        if (!WriteAll(fd, p, n))
                            throw EZipError("The file \"" + target + "\" cannot be written. " +
                                                SystemText(errno),
                                            zipFile);
                        landed += n;
                        checkRoom(landed);
                    });
            } catch (const EZipLimitPassed&) {
                ::close(fd);
                // The inner message names the remainder: with a limit of 100 and 70 bytes written
                // it would say 30. This one gives the limit of the whole extraction.
                throw EZipError("The archive \"" + zipFile +
                                    "\" unpacks to more than the limit of " +
                                    std::to_string(limit) + " bytes.",
                                zipFile);
            } catch (...) {
                ::close(fd);
                throw;
            }
            // close can report a delayed write error, so its result is checked before the rename.
            if (::close(fd) != 0)
                throw EZipError(
                    "The file \"" + target + "\" cannot be written. " + SystemText(errno), zipFile);
            ::chmod(temp.Name().c_str(), 0644);
            if (member.Time) {
                try {
                    // Set after the last write, which would otherwise move the date on; the rename
                    // keeps it.
                    SetFileDate(temp.Name(), *member.Time);
                } catch (const EFileError&) {
                    // The date is a nicety; the content is what counts.
                }
            }
            if (::rename(temp.Name().c_str(), target.c_str()) != 0)
                throw EZipError(
                    "The file \"" + target + "\" cannot be written. " + SystemText(errno), zipFile);
            temp.Release();
            if (known.insert(check.Path).second) result.Written.push_back(check.Path);
        }
    } catch (const EFileError& e) {
        // Files go first, then folders in reverse order of creation, so that a child is removed
        // before its parent. Results are ignored; rmdir leaves a folder that still holds something
        // else.
        for (const auto& w : result.Written) ::unlink((root + w).c_str());
        for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it) ::rmdir(it->c_str());
        throw EZipError("The archive \"" + zipFile + "\" cannot be unpacked: " + e.what(), zipFile);
    } catch (...) {
        // The same rollback, but the exception goes on unchanged, so EZipStopped keeps its type.
        for (const auto& w : result.Written) ::unlink((root + w).c_str());
        for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it) ::rmdir(it->c_str());
        throw;
    }
    if (options.Progress) options.Progress(filesTotal, filesTotal);
    return result;
}

// Writing -----------------------------------------------------------------------------------

TZipWriter::TZipWriter(const std::string& fileName) : FFileName(fileName) {
    LoadLib(fileName, "written");
    std::string folder = FolderOfOrDot(fileName);
    std::string base = fileName.substr(folder.size());
    try {
        FTempName = CreateTempFile(folder, "." + base + ".tmp-");
    } catch (const EFileError& e) {
        throw EZipError("The archive \"" + fileName + "\" cannot be written: " + e.what(),
                        fileName);
    }
    // libzip wants to make the file itself.
    ::unlink(FTempName.c_str());
    int error = 0;
    // ZIP_EXCL makes the open fail if the name has been taken since the unlink. The destructor
    // does not run after a throw here, but the temporary file is already gone.
    zip_t* archive = Lib().zip_open(FTempName.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive)
        throw EZipError(
            "The archive \"" + fileName + "\" cannot be written: " + ErrorText(error) + ".",
            fileName);
    FArchive = archive;
}

TZipWriter::~TZipWriter() {
    Discard();
}

// Empties both fields, so a second call does nothing: Commit calls this on failure, and the
// destructor calls it again. After a successful Commit both are empty as well, and the new archive
// stays.
void TZipWriter::Discard() {
    if (FArchive) Lib().zip_discard(Zip(FArchive));
    FArchive = nullptr;
    if (!FTempName.empty()) ::unlink(FTempName.c_str());
    FTempName.clear();
}

void TZipWriter::AddBytes(const std::string& name, std::string data,
                          std::optional<TFileTime> time) {
    if (!FArchive) throw EZipError("The archive \"" + FFileName + "\" is closed.", FFileName);
    // Each string is a heap object of its own: a growing vector moves its elements, and a short
    // string can keep its characters inside itself, which would leave libzip with a stale pointer.
    FBuffers.push_back(std::make_unique<std::string>(std::move(data)));
    const std::string& bytes = *FBuffers.back();
    zip_source_t* source = Lib().zip_source_buffer(Zip(FArchive), bytes.data(), bytes.size(), 0);
    // On success the archive owns the source; after a failed zip_file_add it still belongs to the
    // caller and is freed below. Without ZIP_FL_OVERWRITE, a name the archive already holds makes
    // the call fail.
    zip_int64_t index = source ? Lib().zip_file_add(Zip(FArchive), name.c_str(), source, 0) : -1;
    if (index < 0) {
        if (source) Lib().zip_source_free(source);
        throw EZipError("\"" + name + "\" cannot be added to the archive \"" + FFileName +
                            "\": " + Lib().zip_strerror(Zip(FArchive)) + ".",
                        FFileName);
    }
    std::time_t when =
        std::chrono::system_clock::to_time_t(time ? *time : std::chrono::system_clock::now());
    Lib().zip_file_set_mtime(Zip(FArchive), static_cast<zip_uint64_t>(index), when, 0);
    Encrypt(index, name);
    ++FCount;
}

void TZipWriter::Encrypt(int64_t index, const std::string& name) {
    if (!FPassword.empty() &&
        Lib().zip_file_set_encryption(Zip(FArchive), static_cast<zip_uint64_t>(index),
                                      ZIP_EM_AES_256, FPassword.c_str()) != 0)
        throw EZipError("\"" + name + "\" cannot be encrypted in the archive \"" + FFileName +
                            "\": " + Lib().zip_strerror(Zip(FArchive)) + ".",
                        FFileName);
}

void TZipWriter::AddFile(const std::string& name, const std::string& sourceFile) {
    if (!FArchive) throw EZipError("The archive \"" + FFileName + "\" is closed.", FFileName);
    // The date is taken here but the content is read in Commit, so sourceFile has to stay in place
    // until then.
    auto date = FileDate(sourceFile);
    if (!FileExists(sourceFile) || !date)
        throw EZipError("\"" + sourceFile + "\" cannot be added to the archive \"" + FFileName +
                            "\": there is no such file.",
                        FFileName);
    // The file is read when the archive is written, so large books never sit in memory.
    zip_source_t* source = Lib().zip_source_file(Zip(FArchive), sourceFile.c_str(), 0, -1);
    zip_int64_t index = source ? Lib().zip_file_add(Zip(FArchive), name.c_str(), source, 0) : -1;
    if (index < 0) {
        if (source) Lib().zip_source_free(source);
        throw EZipError("\"" + sourceFile + "\" cannot be added to the archive \"" + FFileName +
                            "\": " + Lib().zip_strerror(Zip(FArchive)) + ".",
                        FFileName);
    }
    Lib().zip_file_set_mtime(Zip(FArchive), static_cast<zip_uint64_t>(index),
                             std::chrono::system_clock::to_time_t(*date), 0);
    Encrypt(index, name);
    ++FCount;
}

void TZipWriter::AddFolder(const std::string& name) {
    if (!FArchive) throw EZipError("The archive \"" + FFileName + "\" is closed.", FFileName);
    // A folder counts as a member, so an archive of folders alone goes through zip_close in
    // Commit.
    if (Lib().zip_dir_add(Zip(FArchive), name.c_str(), 0) < 0)
        throw EZipError("\"" + name + "\" cannot be added to the archive \"" + FFileName +
                            "\": " + Lib().zip_strerror(Zip(FArchive)) + ".",
                        FFileName);
    ++FCount;
}

void TZipWriter::Commit() {
    if (!FArchive) throw EZipError("The archive \"" + FFileName + "\" is closed.", FFileName);
    // Without members the handle is dropped and kEmptyArchive is written directly; otherwise
    // zip_close reads the buffers and source files and writes the archive. Both ways then share
    // the chmod and the rename.
    if (FCount == 0) {
        Lib().zip_discard(Zip(FArchive));
        FArchive = nullptr;
        int fd = ::open(FTempName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool ok = fd >= 0 && WriteAll(fd, kEmptyArchive, sizeof kEmptyArchive);
        if (fd >= 0 && ::close(fd) != 0) ok = false;
        if (!ok) {
            // Saved first, because the calls in Discard may change errno.
            int code = errno;
            Discard();
            throw EZipError(
                "The archive \"" + FFileName + "\" cannot be written. " + SystemText(code),
                FFileName);
        }
    } else if (Lib().zip_close(Zip(FArchive)) != 0) {
        // A failed zip_close leaves the archive open, so its error can still be read and Discard
        // has to release it. A source file that vanished after AddFile shows up here.
        std::string why = Lib().zip_strerror(Zip(FArchive));
        Discard();
        throw EZipError("The archive \"" + FFileName + "\" cannot be written: " + why + ".",
                        FFileName);
    }
    // zip_close has freed the handle, so a later zip_discard would release it twice. The buffers
    // can go now that their data has been written.
    FArchive = nullptr;
    FBuffers.clear();
    ::chmod(FTempName.c_str(), 0644);
    if (::rename(FTempName.c_str(), FFileName.c_str()) != 0) {
        int code = errno;
        Discard();
        throw EZipError("The archive \"" + FFileName + "\" cannot be written. " + SystemText(code),
                        FFileName);
    }
    FTempName.clear();
}

}  // namespace orinthe::platform
