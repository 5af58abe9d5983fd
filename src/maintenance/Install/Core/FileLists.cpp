/*
 * Builds a tree in memory of the files below a folder that match some masks, then walks it to list
 * paths, count files, compare with another folder or copy over what is newer. Scan must run before
 * the other operations find anything: they work from the dates it stored and read just the
 * target's dates from disk when called. A sub-folder holds its own name and a pointer to its
 * parent, so paths are built by climbing to the root. The parent owns its sub-folders and files,
 * so pointers and references to them end with it.
 */
#include "maintenance/Install/Core/FileLists.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "foundation/GlobalUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/DosDateTimes.h"
#include "platform/Files.h"

namespace orinthe {

std::vector<std::string> SplitMasks(const std::string& masks) {
    std::vector<std::string> result;
    size_t start = 0;
    // With "<=" a trailing ";" gives one more pass, whose empty mask is dropped below. For "*.txt;
    // *.doc" (12 characters) the passes start at 0 and 6, and the next start, 13, ends the loop.
    while (start <= masks.size()) {
        size_t end = masks.find(';', start);
        if (end == std::string::npos) end = masks.size();
        std::string mask = masks.substr(start, end - start);
        // Blanks go before StripQuotes runs, so that an opening quote is then the first character.
        // Blanks after a mask are not skipped here.
        size_t first = 0;
        while (first < mask.size() && IsBlankChar(mask[first])) ++first;
        mask = StripQuotes(mask.substr(first));
        if (!mask.empty()) result.push_back(mask);
        start = end + 1;
    }
    return result;
}

bool DosTimeIsNewer(int32_t fileTime, std::optional<int32_t> targetTime) {
    if (!targetTime) return true;
    // Compared unsigned because the year, counted from 1980, fills the top seven bits: from 2044
    // on the sign bit is set, and a signed comparison would put those dates before all earlier
    // ones. Equal dates are not newer.
    return static_cast<uint32_t>(*targetTime) < static_cast<uint32_t>(fileTime);
}

std::optional<int32_t> FileDosTime(const std::string& path) {
    auto date = platform::FileDate(path);
    if (!date) return std::nullopt;
    return platform::DateTimeToDosDateTime(*date);
}

// The root loses its trailing slashes because FolderPath adds one: "/media/disc//" is kept as
// "/media/disc". The size check keeps a lone "/" from becoming empty.
TFileListFolder::TFileListFolder(TFileListFolder* parent, std::string name)
    : FName(std::move(name)), FParent(parent) {
    while (!FParent && FName.size() > 1 && FName.back() == '/') FName.pop_back();
}

std::string TFileListFolder::FolderPath() const {
    return FParent ? FParent->FolderPath() + FName + "/" : FName + "/";
}

std::string TFileListFolder::RelativeFolderPath() const {
    // The root adds nothing, which ends the climb: for "b" in "a" below the root the result is
    // "a/b/".
    return FParent ? FParent->RelativeFolderPath() + FName + "/" : "";
}

std::string TFileListFolder::FullPath(const TFileListFile& file) {
    return file.Folder->FolderPath() + file.Name;
}

std::string TFileListFolder::RelativePath(const TFileListFile& file) {
    return file.Folder->RelativeFolderPath() + file.Name;
}

void TFileListFolder::Scan(const std::string& masks, bool recursive) {
    ScanMasks(SplitMasks(masks), recursive);
}

void TFileListFolder::ScanMasks(const std::vector<std::string>& masks, bool recursive) {
    const std::string path = FolderPath();
    std::vector<platform::TFolderEntry> entries;
    // A sub-folder that fails here stays empty, so its parent drops it and the scan goes on with
    // the next entry.
    try {
        entries = platform::ListFolder(path);
    } catch (const platform::EFileError&) {
        return;
    }
    // The order set here is also the order of events, listed paths and copies, whatever order the
    // disk gives.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.Name < b.Name; });
    for (const auto& entry : entries) {
        if (entry.Kind == platform::TEntryKind::File) {
            for (const auto& mask : masks) {
                if (!FileMatchesMask(entry.Name, mask)) continue;
                struct stat st {};
                // A file that can no longer be examined is left out; trying the other masks would
                // not help.
                if (::lstat((path + entry.Name).c_str(), &st) != 0) break;
                auto file = std::make_unique<TFileListFile>();
                file->Folder = this;
                file->Name = entry.Name;
                file->Size = st.st_size;
                // An unreadable date becomes 0, the lowest value unsigned, so such a file is
                // copied only where the target is missing.
                file->Time = FileDosTime(path + entry.Name).value_or(0);
                FFiles.push_back(std::move(file));
                if (OnFile) OnFile(*this, *FFiles.back());
                // One matching mask is enough; without this a file fitting two masks would be
                // listed twice.
                break;
            }
        } else if (entry.Kind == platform::TEntryKind::Folder && recursive &&
                   entry.Name.front() != '.') {
            auto folder = std::make_unique<TFileListFolder>(this, entry.Name);
            // Handlers must be set before the recursion to see the sub-folder's entries. The copy
            // handlers are passed on later, by CopyNewer.
            folder->OnFile = OnFile;
            folder->OnProgress = OnProgress;
            folder->ScanMasks(masks, recursive);
            // Tested after the sub-folder's own scan, when its empty sub-folders are already gone,
            // so a branch without matches vanishes from the bottom up.
            if (!folder->FFiles.empty() || !folder->FFolders.empty())
                FFolders.push_back(std::move(folder));
        }
        if (OnProgress) {
            bool abort = false;
            OnProgress(*this, abort);
            // Ends this folder's loop only and keeps what was found. The parent's scan continues
            // unless its own OnProgress call asks for an abort too.
            if (abort) break;
        }
    }
}

int32_t TFileListFolder::IndexOfFile(const std::string& name) const {
    for (size_t i = 0; i < FFiles.size(); ++i)
        if (SameTextNoCase(FFiles[i]->Name, name)) return static_cast<int32_t>(i);
    return -1;
}

void TFileListFolder::DeleteFile(int32_t index) {
    // The index must be from 0 to FileCount() - 1. Erasing frees the entry, so references from
    // GetFile to it end, and later files move down by one: delete from the end when looping.
    FFiles.erase(FFiles.begin() + index);
}

void TFileListFolder::AddPathsTo(std::vector<std::string>& list, bool absolute) const {
    for (const auto& f : FFiles) list.push_back(absolute ? FullPath(*f) : RelativePath(*f));
    for (const auto& folder : FFolders) folder->AddPathsTo(list, absolute);
}

int32_t TFileListFolder::TotalFileCount() const {
    int32_t count = FileCount();
    for (const auto& folder : FFolders) count += folder->TotalFileCount();
    return count;
}

bool TFileListFolder::CopyNewer(const std::string& targetFolder, int32_t& count) {
    const std::string target = platform::WithTrailingSlash(targetFolder);
    std::error_code ec;
    // The error code is not read because the FolderExists test below decides.
    std::filesystem::create_directories(target, ec);
    if (!platform::FolderExists(target)) return false;
    for (const auto& file : FFiles) {
        const std::string targetFile = target + file->Name;
        if (!DosTimeIsNewer(file->Time, FileDosTime(targetFile))) continue;
        bool copy = true;
        if (OnConfirmCopy) OnConfirmCopy(*this, FullPath(*file), copy, targetFile);
        if (!copy) continue;
        bool continueCopy = true;
        // The two flags are independent: an OnCopy handler can leave a file uncounted and go on
        // (done false, continueCopy true), or count it and stop.
        bool done = true;
        if (OnCopy) {
            OnCopy(*this, *file, continueCopy, done, target);
        } else {
            try {
                SetReadOnly(targetFile, false);
                platform::CopyFileAtomic(FullPath(*file), targetFile, true);
            } catch (const platform::EFileError&) {
                continueCopy = done = false;
            }
        }
        // Counted before the stop is tested, so a file that was copied and then ended the run is
        // included. Files copied before a stop stay in place.
        if (done) ++count;
        if (!continueCopy) return false;
    }
    for (const auto& folder : FFolders) {
        // Passed on here, not during the scan, so handlers set after Scan reach every depth.
        folder->OnConfirmCopy = OnConfirmCopy;
        folder->OnCopy = OnCopy;
        if (!folder->CopyNewer(target + folder->FName, count)) return false;
    }
    return true;
}

bool TFileListFolder::CompareWithFolder(const std::string& targetFolder,
                                        TFolderCompareCounts& counts) const {
    counts = {};
    if (!platform::FolderExists(targetFolder)) return false;
    CompareInto(platform::WithTrailingSlash(targetFolder), counts);
    return true;
}

// targetFolder stays the same at every depth, as RelativePath already holds the sub-folders;
// adding the folder name here, as CopyNewer does, would double it. It must end with "/".
void TFileListFolder::CompareInto(const std::string& targetFolder,
                                  TFolderCompareCounts& counts) const {
    for (const auto& file : FFiles) {
        auto target = FileDosTime(targetFolder + RelativePath(*file));
        if (!target)
            ++counts.Missing;
        else if (static_cast<uint32_t>(*target) < static_cast<uint32_t>(file->Time))
            ++counts.Older;
        else if (*target != file->Time)
            ++counts.Newer;
    }
    for (const auto& folder : FFolders) folder->CompareInto(targetFolder, counts);
}

}  // namespace orinthe
