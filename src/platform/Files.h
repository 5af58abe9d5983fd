// The file system as the rest of the program sees it: whole-file reads, files written through a
// temporary file and a rename, copies, deletion, the owner's write bit as the read-only flag,
// modification dates, folder listings, temporary files and temporary folders. Nothing here
// follows a symbolic link when it deletes or lists; reads and dates follow them as the system
// does.
//
// Failures that callers must see raise EFileError with the system's error code. The functions
// keep no state and may be called from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orinthe::platform {

// A file that could not be opened, created, read or written.
class EFileError : public std::runtime_error {
  public:
    EFileError(const std::string& message, std::string path, int code)
        : std::runtime_error(message), FPath(std::move(path)), FCode(code) {}
    const std::string& Path() const { return FPath; }
    // The errno value of the failure.
    int Code() const { return FCode; }

  private:
    std::string FPath;
    int FCode;
};

using TFileTime = std::chrono::system_clock::time_point;

enum class TEntryKind { File, Folder, SymLink, Other };

struct TFolderEntry {
    std::string Name;  // the name only, never "." or ".."
    TEntryKind Kind;   // of the entry itself; a link is never resolved
};

// Path text --------------------------------------------------------------------------------------
// Pure functions of the text: they never look at the file system. The rules differ at the edges
// ("" and names without a folder), and each caller keeps the one it was written for.

// The folder part through the last "/", "" when there is none: "a/b" gives "a/".
std::string FolderOf(std::string_view path);
// FolderOf, but "./" when there is no "/".
std::string FolderOfOrDot(std::string_view path);
// FolderOf where "\" ends a folder too, for names from older settings.
std::string FolderOfAnySeparator(std::string_view path);
// std::filesystem's parent path with "/" after it: "b" gives "/", "a/b/" gives "a/b/".
std::string ParentFolderOf(std::string_view path);
// std::filesystem's parent path as it is, without a trailing "/": "a/b" gives "a".
std::string ParentPathOf(std::string_view path);
// The folder with "/" at its end; "" stays "" (no folder named, not the root).
std::string WithTrailingSlash(std::string_view folder);
// The text with "/" appended unless it already ends with one; "" gives "/".
std::string IncludeTrailingSlash(std::string_view path);

// Files and folders
// --------------------------------------------------------------------------------

// True for a regular file (through links), false for folders and missing names.
bool FileExists(const std::string& path);
// True for a folder (through links).
bool FolderExists(const std::string& path);
// True when anything has this name, a dangling link included.
bool EntryExists(const std::string& path);
// The kind of the entry itself, without following a link; nullopt when there is none.
std::optional<TEntryKind> EntryKind(const std::string& path);
// True when both names lead to the same existing file.
bool SameFile(const std::string& a, const std::string& b);
// The file a write to path replaces: a link is written through to its target (path itself
// when it is no link, or one that cannot be resolved).
std::string WriteTarget(const std::string& path);
// The absolute path with every symbolic link resolved as far as the path exists (the rest taken
// as written, ".." folded); nullopt when it cannot be resolved (a loop of links).
std::optional<std::string> RealPath(const std::string& path);
// The place of path, every link resolved, when it lies inside folder (its links resolved too):
// what a check of the place and the later open see alike. Not the folder itself; a missing name
// inside counts (callers check that it exists). nullopt when outside or unresolvable.
std::optional<std::string> ResolveInFolder(const std::string& folder, const std::string& path);

// The whole file. Raises EFileError.
std::string ReadWholeFile(const std::string& path);
// Writes the bytes to a temporary file beside path and renames it over path, so readers see the
// old or the new content and never a part. An existing file keeps its permissions; a path that
// is a symbolic link has its target replaced. Raises EFileError; the old file is then untouched.
void WriteFileAtomic(const std::string& path, std::string_view data);
// WriteFileAtomic for personal data: the new file has mode 0600, whatever the old one had.
void WritePrivateFileAtomic(const std::string& path, std::string_view data);
// Copies source over target the same way, giving the copy the source's date when keepDate.
// Raises EFileError.
void CopyFileAtomic(const std::string& source, const std::string& target, bool keepDate);

// The modification date; nullopt when the file does not exist.
std::optional<TFileTime> FileDate(const std::string& path);
// Raises EFileError.
void SetFileDate(const std::string& path, TFileTime date);

// Read-only here means the owner may not write. False for a missing file.
bool IsReadOnly(const std::string& path);
// Sets or clears the owner's write bit; false when the permissions could not be changed.
bool SetReadOnlyFlag(const std::string& path, bool readOnly);

// Removes a file or a link (never what it points to). False when nothing was removed.
bool RemoveFile(const std::string& path);
// Removes an empty folder. False when it was not removed.
bool RemoveFolder(const std::string& path);
// Renames a file to its name followed by Suffix (then 2, 3, ... while that name is taken), so
// that nothing is written over; the new name, or empty when it could not be renamed.
std::string SetFileAside(const std::string& path, const std::string& suffix);

// The entries of a folder, in no particular order. Raises EFileError.
std::vector<TFolderEntry> ListFolder(const std::string& folder);

// Creates a new empty file that did not exist before (O_EXCL); false when that failed.
bool CreateNewFile(const std::string& path);
// Creates a new unique empty file "<folder><prefix>XXXXXX" and returns its name. Raises
// EFileError.
std::string CreateTempFile(const std::string& folder, const std::string& prefix);
// Creates a new unique folder "<parent><prefix>XXXXXX", open to its owner only, and returns its
// name ending with "/". Raises EFileError.
std::string CreateTempFolder(const std::string& parent, std::string_view prefix);
// Removes the entries of folder that CreateTempFolder or CreateTempFile made under one of the
// prefixes (the prefix and six more characters), folders with all they hold; links are removed,
// never followed. For what a crashed run left: call it only while no other instance runs. The
// number of entries removed; a missing folder gives 0.
int32_t SweepTempEntries(const std::string& folder, const std::vector<std::string>& prefixes);
// The system's temporary folder ($TMPDIR, else "/tmp"), ending with "/".
std::string TempFolder();

// Writes the whole buffer to an open descriptor, going on after signals; false with errno set
// when a write failed.
bool WriteAll(int fd, const char* data, size_t size);

// False only when the path lies on a device that has no medium (a drive without a disc).
bool IsDeviceReady(const std::string& path);

}  // namespace orinthe::platform
