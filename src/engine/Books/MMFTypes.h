// Shared read-only access to book files. Every book file is mapped once per process and shared
// by use count: TFileManager keeps one TFileObject per open path, and each reader gets its own
// TMemoryMappedObject (a view) through an IFileOpener. A view shares ownership of the mapping, so
// it stays readable after its file has been closed or the manager destroyed.
//
// A file whose last open is closed stays mapped for the next open, up to a ceiling of mapped
// files: past it the files closed longest ago are freed, never a file still open. So a library of
// any size keeps at most the ceiling (or the files open at once, when more) mapped, and a book
// read again does not map its files anew.
//
// TFileManager is thread-safe: one mutex guards its lists and every use count. Views are
// immutable and may be read from any thread. Files are keyed by their exact path: on Linux two
// paths that differ in letter case are two files.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "engine/Books/ByteViews.h"
#include "platform/MappedFiles.h"

namespace orinthe {

// A book file that cannot be opened.
class EFileAccessError : public std::runtime_error {
  public:
    explicit EFileAccessError(const std::string& message) : std::runtime_error(message) {}
};

// One read-only view of an open file. Freeing it does not close the file.
class TMemoryMappedObject {
  public:
    // A view of Mapping; a null mapping gives a view without a base address.
    TMemoryMappedObject(std::shared_ptr<const platform::IMappedFile> mapping, std::string fileName);

    // The first byte of the file; null when there is no mapping or the file is empty.
    const uint8_t* Base() const { return FView.Data(); }
    size_t Size() const { return FView.Size(); }
    const std::string& FileName() const { return FView.FileName(); }
    // The checked reader over the same bytes.
    const TByteView& View() const { return FView; }

  private:
    TByteView FView;
};

// One open file: its mapping and the number of opens not yet closed.
class TFileObject {
  public:
    // Maps the file. Raises EFileAccessError "Error trying to access %s.\r\nThe message was: %s"
    // when it cannot be opened.
    TFileObject(const std::string& path, platform::IFileMapper& mapper);

    const std::string& FileName() const { return FFileName; }
    int64_t Size() const { return static_cast<int64_t>(FMapping->Size()); }
    const std::shared_ptr<const platform::IMappedFile>& Mapping() const { return FMapping; }

    // Changed only under the manager's lock.
    int32_t UseCount = 0;

  private:
    std::string FFileName;
    std::shared_ptr<const platform::IMappedFile> FMapping;
};

class TFileManager {
  public:
    // The most files mapped at once, counting those closed and kept. A whole-library search reads
    // every book in turn, so a ceiling below the library's files frees each file before its next
    // search and every search maps the library anew (a search over 1,000 books, 3,000 files, took
    // twice as long per hit as one over 100). A mapping holds no descriptor, only one of the
    // process's memory areas (65,530 by default), so the ceiling keeps large libraries whole.
    static constexpr size_t kDefaultMappedFileCeiling = 8192;

    explicit TFileManager(platform::IFileMapper& mapper = platform::SystemFileMapper(),
                          size_t mappedFileCeiling = kDefaultMappedFileCeiling);
    // Frees every file object whatever its use count; views handed out stay readable.
    ~TFileManager();
    TFileManager(const TFileManager&) = delete;
    TFileManager& operator=(const TFileManager&) = delete;

    // Opens the path, or adds one to its use count when it is open; an open file that was
    // replaced or changed since it was mapped is mapped anew, and so is a kept one. Errors of
    // the file's creation pass to the caller and leave the list unchanged.
    void Open(const std::string& path);
    // Takes one from the path's use count; at 0 the file is closed and kept mapped, as long as
    // the ceiling allows. A path not open is ignored.
    void Close(const std::string& path);
    // Frees every closed file kept mapped (a book's files that leave the library).
    void ReleaseKeptFiles();
    // The open file's size, or -1 when the path is not open.
    int64_t Size(const std::string& path) const;
    // The open file's mapping, or null when the path is not open.
    std::shared_ptr<const platform::IMappedFile> GetMapping(const std::string& path) const;

    // The use count of a path (0 when not open) and the number of open files.
    int32_t UseCount(const std::string& path) const;
    size_t OpenFileCount() const;
    // The number of closed files kept mapped.
    size_t KeptFileCount() const;

  private:
    using TKeptList = std::list<std::unique_ptr<TFileObject>>;
    // Frees kept files, the longest closed first, until the mapped files fit the ceiling.
    void TrimKept();

    platform::IFileMapper& FMapper;
    const size_t FCeiling;
    mutable std::mutex FLock;
    std::map<std::string, std::unique_ptr<TFileObject>> FFiles;
    // Closed files, the longest closed first, and where each path stands in that list.
    TKeptList FKept;
    std::map<std::string, TKeptList::iterator> FKeptPaths;
};

// Opens book files for one reader. Every Open is matched by exactly one Close of the same path.
class IFileOpener {
  public:
    virtual ~IFileOpener() = default;
    // Opens the file and returns a new view of it, owned by the caller.
    virtual std::unique_ptr<TMemoryMappedObject> Open(const std::string& fileName) = 0;
    virtual void Close(const std::string& fileName) = 0;
    // The open file's size; -1 when it is not open.
    virtual int64_t GetFileSize(const std::string& fileName) = 0;
};

}  // namespace orinthe
