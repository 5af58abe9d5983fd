// A snapshot of a folder tree: every file that matches a list of masks, with its date and size,
// in a tree of folder objects that mirrors the disk. The installers use it to find a book's user
// files and to copy a disc folder over an installed book where its files are newer; the book
// backup uses it to choose what goes into its archives.
//
// Masks are separated by ";" (blanks before a mask ignored) and match without regard to case.
// A scan never follows a link: links to files and folders are left out, so a link loop cannot
// hold it up; folders whose names begin with "." are never entered, and a sub-folder without a
// matching file at any depth is not in the tree. Dates are DOS date-times, compared at their
// two-second granularity, so a copy that kept its source's date is never copied again.
//
// Thread-safety: a tree is used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orinthe {

class TFileListFolder;

struct TFileListFile {
    TFileListFolder* Folder = nullptr;
    std::string Name;
    // The file's DOS date-time.
    int32_t Time = 0;
    int64_t Size = 0;
};

struct TFolderCompareCounts {
    int32_t Missing = 0;
    int32_t Older = 0;
    int32_t Newer = 0;
};

// After a matching file was added.
using TFileListFileEvent = std::function<void(TFileListFolder& sender, TFileListFile& file)>;
// After every entry of a scan; abort = true ends the scan of that folder.
using TFileListProgressEvent = std::function<void(TFileListFolder& sender, bool& abort)>;
// Before a copy of CopyNewer; copy = false skips the file.
using TFileListConfirmCopyEvent =
    std::function<void(TFileListFolder& sender, const std::string& source, bool& copy,
                       const std::string& target)>;
// Replaces the plain copy of CopyNewer; done counts the file, continueCopy = false ends the copy
// with false.
using TFileListCopyEvent =
    std::function<void(TFileListFolder& sender, TFileListFile& file, bool& continueCopy,
                       bool& done, const std::string& targetFolder)>;

// True when a file dated fileTime (a DOS date-time) should replace a target dated targetTime
// (nullopt for a missing target): the target is older at DOS granularity.
bool DosTimeIsNewer(int32_t fileTime, std::optional<int32_t> targetTime);
// The DOS date-time of an existing file; nullopt when it is missing.
std::optional<int32_t> FileDosTime(const std::string& path);

class TFileListFolder {
  public:
    // name: for the root, the full path of the scanned folder; for a sub-folder its own name.
    TFileListFolder(TFileListFolder* parent, std::string name);
    TFileListFolder(const TFileListFolder&) = delete;
    TFileListFolder& operator=(const TFileListFolder&) = delete;

    // Fills the tree. A folder that cannot be listed is left empty.
    void Scan(const std::string& masks, bool recursive);

    const std::string& Name() const { return FName; }
    TFileListFolder* Parent() const { return FParent; }
    // The folder's path ending with "/"; the root's is its name with "/".
    std::string FolderPath() const;
    // "" for the root; a sub-folder's relative path ending with "/".
    std::string RelativeFolderPath() const;
    static std::string FullPath(const TFileListFile& file);
    static std::string RelativePath(const TFileListFile& file);

    int32_t FileCount() const { return static_cast<int32_t>(FFiles.size()); }
    TFileListFile& GetFile(int32_t index) { return *FFiles.at(static_cast<size_t>(index)); }
    int32_t FolderCount() const { return static_cast<int32_t>(FFolders.size()); }
    TFileListFolder& GetFolder(int32_t index) { return *FFolders.at(static_cast<size_t>(index)); }
    // Among the folder's own files, names without regard to case; -1 when absent.
    int32_t IndexOfFile(const std::string& name) const;
    // Takes the entry out of the list; the file on disk stays.
    void DeleteFile(int32_t index);
    // Depth first: the folder's own files in order, then each sub-folder's.
    void AddPathsTo(std::vector<std::string>& list, bool absolute) const;
    // Files in the whole tree.
    int32_t TotalFileCount() const;

    // Copies every file whose copy below targetFolder is missing or older, keeping sub-folders
    // and dates; count grows by the files copied. False as soon as a copy at any depth failed.
    bool CopyNewer(const std::string& targetFolder, int32_t& count);
    // Counts the tree's files that are missing, older or newer below targetFolder; false when
    // the target folder does not exist (the counts stay 0).
    bool CompareWithFolder(const std::string& targetFolder, TFolderCompareCounts& counts) const;

    TFileListFileEvent OnFile;
    TFileListProgressEvent OnProgress;
    TFileListConfirmCopyEvent OnConfirmCopy;
    TFileListCopyEvent OnCopy;

  private:
    void CompareInto(const std::string& targetFolder, TFolderCompareCounts& counts) const;
    void ScanMasks(const std::vector<std::string>& masks, bool recursive);

    std::string FName;
    TFileListFolder* FParent;
    std::vector<std::unique_ptr<TFileListFolder>> FFolders;
    std::vector<std::unique_ptr<TFileListFile>> FFiles;
};

// The masks of a ";"-separated list, blanks before each skipped, empty ones left out.
std::vector<std::string> SplitMasks(const std::string& masks);

}  // namespace orinthe
