// Zip archives over libzip: reading members into memory or into files, writing an archive under a
// temporary name that replaces the real one only when it is complete, and the one extraction
// helper that every caller unpacking a downloaded or foreign archive uses. libzip is loaded when
// the first archive is opened (LazyLibraries.h); while it cannot be, opening raises EZipError.
//
// Safe extraction: ExtractArchive writes only below its target folder. It skips members whose
// stored name is absolute ("/x", "\x"), carries a drive letter ("C:x") or a ".." component in
// either separator, and members that are links, devices or anything but files and folders; it
// never writes through a link it finds below the target. Every file is written to a temporary
// name beside its place and renamed there after its CRC was checked. A CRC error, a damaged or
// truncated archive, a member that cannot be written, or more bytes than the limit raise
// EZipError; the files written until then are removed again. The list of written files it
// returns is the only list a caller may copy, install or delete.
//
// Names: "\" counts as a folder separator in stored names (archives made on Windows).
//
// Thread-safety: one reader or writer object is used by one thread at a time; different objects
// may work on different threads at once. The free functions keep no state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Files.h"

namespace orinthe::platform {

// A damaged or unreadable archive, a bad member, a write that failed, or a limit passed.
class EZipError : public std::runtime_error {
  public:
    EZipError(const std::string& message, std::string archive)
        : std::runtime_error(message), FArchive(std::move(archive)) {}
    const std::string& Archive() const { return FArchive; }

  private:
    std::string FArchive;
};

enum class TZipEntryKind { File, Folder, Link, Other };

struct TZipMember {
    int64_t Index = 0;
    // The name as stored.
    std::string Name;
    uint64_t Size = 0;
    uint64_t CompressedSize = 0;
    uint32_t CRC = 0;
    // The member's date (the archive stores local DOS dates); nullopt when it has none.
    std::optional<TFileTime> Time;
    TZipEntryKind Kind = TZipEntryKind::File;
};

// Why a member was not extracted.
enum class TZipSkipReason { Absolute, DriveLetter, ParentFolder, Link, Special, Empty };

struct TZipSkipped {
    std::string Name;
    TZipSkipReason Reason;
};

struct TZipExtraction {
    // Paths relative to the target folder ("/"-separated), in archive order.
    std::vector<std::string> Written;
    std::vector<TZipSkipped> Skipped;
};

// The relative path a stored name stands for ("a\b//./c" gives "a/b/c"), or the reason it is
// refused. Empty with no reason for a folder member ("a/").
struct TZipNameCheck {
    std::string Path;
    std::optional<TZipSkipReason> Refused;
};
TZipNameCheck CheckZipMemberName(std::string_view name);

class TZipReader {
  public:
    // Opens and checks the archive's directory. Raises EZipError for a missing, damaged or
    // truncated archive.
    explicit TZipReader(const std::string& fileName);
    ~TZipReader();
    TZipReader(const TZipReader&) = delete;
    TZipReader& operator=(const TZipReader&) = delete;

    const std::string& FileName() const { return FFileName; }
    const std::vector<TZipMember>& Members() const { return FMembers; }
    // The first member with that name (without regard to case when noCase); -1 when absent.
    int64_t IndexOf(std::string_view name, bool noCase) const;
    // The password of encrypted members (traditional or AES); a wrong one makes their reads
    // raise EZipError.
    void SetPassword(const std::string& password);

    // The member's bytes, CRC checked. Raises EZipError when it is damaged, holds more than
    // limit bytes, or more than its directory entry says (before the surplus is handed on).
    std::string ReadMember(int64_t index, uint64_t limit) const;
    // Streams the member to out; returns the bytes written. Raises like ReadMember.
    template <typename Sink>
    uint64_t ReadMemberTo(int64_t index, uint64_t limit, Sink&& sink) const;

  private:
    uint64_t Read(int64_t index, uint64_t limit, void* context,
                  void (*write)(void*, const char*, size_t)) const;

    std::string FFileName;
    void* FArchive = nullptr;
    std::vector<TZipMember> FMembers;
};

template <typename Sink>
uint64_t TZipReader::ReadMemberTo(int64_t index, uint64_t limit, Sink&& sink) const {
    using S = std::remove_reference_t<Sink>;
    return Read(index, limit, &sink,
                [](void* c, const char* data, size_t size) { (*static_cast<S*>(c))(data, size); });
}

// The bounds an extraction is held to before it writes anything, and its stop.
struct TZipExtractOptions {
    // The most bytes the members taken may unpack to, in all.
    uint64_t Limit = 0;
    // The room the extraction leaves free on the target's file system.
    uint64_t FreeSpaceReserve = uint64_t{256} << 20;
    // Past this many bytes, the members may unpack to at most Ratio times the archive's size:
    // books pack under 10 to 1, a bomb far beyond.
    uint64_t RatioFrom = uint64_t{64} << 20;
    uint64_t Ratio = 100;
    // The free bytes on the file system of a folder; nullopt when unknown (no check). Unset: the
    // file system is asked.
    std::function<std::optional<uint64_t>(const std::string& folder)> FreeSpace;
    // While it writes, the extraction asks for the free space again after this many bytes (0:
    // never) and stops when less than the reserve is left.
    uint64_t FreeSpaceCheckEvery = uint64_t{16} << 20;
    // Members to take (files and folders alike); unset: all.
    std::function<bool(const TZipMember&)> Accept;
    // Asked before each member and each block written: true stops the extraction at once with
    // EZipStopped, the files written so far removed.
    std::function<bool()> Stopping;
    // Told before each file member taken and once at the end: (files handled, files to take).
    std::function<void(uint64_t done, uint64_t total)> Progress;
};

// An extraction stopped by its caller.
class EZipStopped : public EZipError {
  public:
    using EZipError::EZipError;
};

// Extracts every member of the archive below targetFolder (created when missing), as described
// above. The sizes the archive's directory gives are checked against the options before a file
// is written (EZipError naming the bound); no member writes more than its directory entry says,
// so the bytes written stay within those bounds, and limit caps them in all.
TZipExtraction ExtractArchive(const std::string& zipFile, const std::string& targetFolder,
                              uint64_t limit);
TZipExtraction ExtractArchive(const std::string& zipFile, const std::string& targetFolder,
                              const TZipExtractOptions& options);

// Writes a new archive to a temporary file beside fileName; Commit renames it over fileName.
// Without Commit (an error on the way) the temporary file goes and fileName stays as it was.
class TZipWriter {
  public:
    // Raises EZipError when the temporary file cannot be made.
    explicit TZipWriter(const std::string& fileName);
    ~TZipWriter();
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    // Adds the bytes under the name (stored as given, "/" between folders), deflated.
    void AddBytes(const std::string& name, std::string data, std::optional<TFileTime> time = {});
    // Adds the file's content under the name, with the file's date; the file is read by Commit.
    // Raises EZipError when it is missing here or unreadable there.
    void AddFile(const std::string& name, const std::string& sourceFile);
    void AddFolder(const std::string& name);
    // Members added after this are AES-256 encrypted with the password (empty: not encrypted).
    void SetPassword(std::string password) { FPassword = std::move(password); }
    // Writes the archive and renames it over the file name. Raises EZipError.
    void Commit();

  private:
    void Discard();
    void Encrypt(int64_t index, const std::string& name);

    std::string FFileName;
    std::string FTempName;
    void* FArchive = nullptr;
    // Keeps the bytes of AddBytes alive until the archive is written.
    std::vector<std::unique_ptr<std::string>> FBuffers;
    int64_t FCount = 0;
    std::string FPassword;
};

}  // namespace orinthe::platform
