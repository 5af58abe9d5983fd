/*
 * Walks a disc, installs the wanted or outdated books it recognises by their property files, then
 * copies the disc's book list and sets. ScanFolder recurses and hands each property file to
 * CheckPropertyFile, which decides whether the book is due, finds its target folder, installs it
 * and takes it off the wanted list. That list, owned by the caller, also steers the walk: once it
 * is empty and no update of newer books was asked for, the walk ends. FCancelled ends the walk
 * too, but the two copy steps still run.
 */
#include "maintenance/Install/Core/LibraryDiscScans.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/Library/BookPropertiesModel.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Library/MXPPropertiesIntf.h"
#include "foundation/Books/MorvaUtils.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Install/Core/BookInstallUtils.h"
#include "maintenance/Install/Core/FileLists.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;

// The entries of a folder sorted by name, links left out; nullopt with the reason when it cannot
// be listed.
struct TListing {
    std::vector<std::string> Folders;
    std::vector<std::string> Files;
    std::string Error;
};

TListing ListFolder(const std::string& folder) {
    TListing listing;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    // An error ends the loop but keeps the entries read so far, so ScanFolder can log the error
    // and still use them.
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // symlink_status describes the link itself, not its target, so a link to a folder is
        // skipped here and cannot lead the recursion in a circle.
        const fs::file_status status = it->symlink_status(typeError);
        if (typeError || fs::is_symlink(status)) continue;
        std::string name = it->path().filename().string();
        if (fs::is_directory(status))
            listing.Folders.push_back(name);
        else if (fs::is_regular_file(status))
            listing.Files.push_back(name);
    }
    if (ec) listing.Error = ec.message();
    std::sort(listing.Folders.begin(), listing.Folders.end());
    std::sort(listing.Files.begin(), listing.Files.end());
    return listing;
}

TBookID ReadPropertyFileID(const std::string& file) {
    // Every extension other than kXRefPropertiesExt is read as book properties. Exceptions from
    // loading are left to CheckPropertyFile.
    if (HasFileExt(file, kXRefPropertiesExt)) return LoadMXPFile(file)->GetBookID();
    auto info = LoadBookproperties(file).Bookinfo();
    return TBookID{info.Pubnum(), info.Booknum()};
}

int32_t IndexOfID(const TLibraryBookList& list, TBookID id) {
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i]->GetBookID() == id) return i;
    return -1;
}

// Copies source over target when target is missing or older at DOS granularity, keeping the
// date. False with the reason in error when the copy failed.
bool CopyWhenNewer(const std::string& source, const std::string& target, std::string& error) {
    auto time = FileDosTime(source);
    // True means that nothing failed, not that a file was copied: a source without a readable date
    // and a target that is already current both end here.
    if (!time || !DosTimeIsNewer(*time, FileDosTime(target))) return true;
    try {
        std::error_code ec;
        fs::create_directories(fs::path(target).parent_path(), ec);
        CopyFileTo(source, target, true);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace

int32_t ChooseDiscVolume(const std::vector<TDiscVolume>& volumes) {
    for (size_t i = 0; i < volumes.size(); ++i)
        if (SameTextNoCase(volumes[i].FileSystemType, "iso9660") ||
            SameTextNoCase(volumes[i].FileSystemType, "udf"))
            return static_cast<int32_t>(i);
    return -1;
}

std::string FindEntryNoCase(const std::string& folder, const std::string& name) {
    const std::string base = platform::WithTrailingSlash(folder);
    std::error_code ec;
    auto found = [&](const std::string& entry) {
        // The trailing "/" is how CopyBookList and CopySets tell a folder from a file.
        return base + entry + (fs::is_directory(base + entry, ec) ? "/" : "");
    };
    // An exact name needs no listing. Otherwise folders come before files, each in sorted order,
    // so of "LIBRARY" and "Library" the first is taken for "library".
    if (fs::exists(base + name, ec)) return found(name);
    TListing listing = ListFolder(base);
    for (const auto* names : {&listing.Folders, &listing.Files})
        for (const auto& entry : *names)
            if (SameTextNoCase(entry, name)) return found(entry);
    return "";
}

std::optional<std::string> DiscLibraryFolder(const std::string& root, const std::string& file) {
    // Works on the text of the paths without reading the disc. With root "/media/cd" and file
    // "/media/cd/Library/en/bk/a.mbp" it gives "Library/en/bk", and the function returns "en/bk/".
    const fs::path relative = fs::path(file)
                                  .lexically_relative(fs::path(platform::WithTrailingSlash(root)))
                                  .parent_path();
    std::vector<std::string> parts;
    for (const auto& part : relative) parts.push_back(part.string());
    // Goes backwards so the last match counts: "library/old/library/en" gives "en/". A file
    // directly in the matching folder gives "", which is a valid place, unlike nullopt.
    for (size_t i = parts.size(); i-- > 0;) {
        if (!SameTextNoCase(parts[i], kDiscLibraryFolder)) continue;
        std::string folder;
        for (size_t j = i + 1; j < parts.size(); ++j) folder += parts[j] + "/";
        return folder;
    }
    return std::nullopt;
}

std::string DiscBookDisplayName(const TLibraryBook& book) {
    std::string name = book.GetShortName();
    if (book.SetIndex >= 0 && !book.SetShortName.empty()) name += " (" + book.SetShortName + ")";
    return name;
}

TLibraryDiscScan::TLibraryDiscScan(std::string root, TLibraryBookList& wanted, bool updateNewer,
                                   IInstallHost& host, ILibraryDiscScanView& view)
    : FRoot(platform::WithTrailingSlash(root)),
      FWanted(wanted),
      FUpdateNewer(updateNewer),
      FHost(host),
      FView(view),
      FLibraryFolder(GetMorvaPath(cpLibrary)),
      FSharedDataFolder(SharedFolderPath("Data")) {
    // Without a library manager the book list stays empty, so only wanted books can be recognised.
    if (const TLibraryManager* library = LibraryManager()) {
        FLibraryBooks = library->Books();
        FSetArrivals = TSetArrivalCheck(*library);
    }
}

int32_t TLibraryDiscScan::Execute() {
    ScanFolder(FRoot);
    CopyBookList();
    CopySets();
    FView.SetStatus(kDiscDoneText);
    Log(kDiscCompletedText);
    return FInstalledCount;
}

bool TLibraryDiscScan::KeepScanning() const {
    // When updating, any installed book may have newer files further on, so an empty wanted list
    // does not end the walk.
    return FUpdateNewer || !FWanted.IsEmpty();
}

void TLibraryDiscScan::ScanFolder(const std::string& folder) {
    if (!KeepScanning()) return;
    FView.SetStatus(FormatText(kDiscScanningText, folder));
    if (FCancelled) return;
    TListing listing = ListFolder(folder);
    if (!listing.Error.empty())
        Log("The folder " + folder + " could not be read: " + listing.Error);
    for (const auto& file : listing.Files) {
        // Tested before each file because the previous one may have taken the last wanted book off
        // the list or set FCancelled.
        if (!KeepScanning() || FCancelled) return;
        if (HasFileExt(file, ".mbp") || HasFileExt(file, kXRefPropertiesExt))
            CheckPropertyFile(folder + file);
    }
    for (const auto& sub : listing.Folders) {
        if (!KeepScanning() || FCancelled) return;
        if (sub.front() != '.') ScanFolder(folder + sub + "/");
    }
}

void TLibraryDiscScan::CheckPropertyFile(const std::string& file) {
    TBookID id;
    try {
        id = ReadPropertyFileID(file);
    } catch (const std::exception& e) {
        // Goes to the program's log, not the scan window, and the walk continues with the next
        // file.
        AddAppLog("No book identifier in " + file + ": " + e.what());
        return;
    }
    if (!IsValidBookID(id)) return;
    // The library's entry is preferred over the wanted one, since its FileName tells where the
    // book is installed.
    TLibraryBookPtr book = FLibraryBooks.FindByID(id);
    const int32_t wantedAt = IndexOfID(FWanted, id);
    if (wantedAt >= 0 && !book) book = FWanted[wantedAt];
    if (!book) return;
    const std::string discFolder = platform::ParentFolderOf(file);
    // A wanted book passes whatever its dates. For others the file comparison comes last, as it
    // scans the whole book folder and is pointless for a book without a FileName.
    if (wantedAt < 0 &&
        !(FUpdateNewer && !book->FileName.empty() && IsNewerOnDisc(*book, discFolder)))
        return;

    const std::string name = DiscBookDisplayName(*book);
    std::string target;
    // An installed book is refreshed in the folder where it lies, even if the disc places it
    // elsewhere. Only a book without a FileName takes its place from the disc path: "en/bk/" is
    // appended to FLibraryFolder, which must therefore end with a slash.
    if (!book->FileName.empty()) {
        target = platform::ParentFolderOf(book->FileName);
    } else if (auto relative = DiscLibraryFolder(FRoot, file);
               relative && !FLibraryFolder.empty()) {
        target = FLibraryFolder + *relative;
    } else {
        Log(name + " has no place in the library: its disc folder lies in no \"" +
            kDiscLibraryFolder + "\" folder.");
        // The book stays wanted, so another copy further on the disc can still be installed.
        return;
    }
    // The callback reads the atomic FCancelled during the copy, so a Cancel from another thread
    // takes effect before the book is finished.
    TFolderInstall install =
        InstallBookFromFolder(discFolder, target, id, FHost, [this] { return FCancelled.load(); });
    // The install box's Cancel, or the quit, ends the scan too.
    if (FHost.Stopping()) FCancelled = true;
    switch (install.Result) {
        case TFolderInstallResult::firCopied:
            Log(kDiscInstalledText + name);
            ++FInstalledCount;
            break;
        case TFolderInstallResult::firUpToDate:
            Log(name + kDiscUpToDateText);
            break;
        case TFolderInstallResult::firFailed:
            Log(name + " could not be installed: " + install.Error);
            return;
    }
    // Reached for copied and up-to-date books; a failed one has returned and stays wanted. The
    // index found before the installation still holds because nothing else changes the list
    // meanwhile.
    if (wantedAt >= 0) FWanted.Delete(wantedAt);
}

bool TLibraryDiscScan::IsNewerOnDisc(const TLibraryBook& book, const std::string& discFolder) {
    TInstallBusyBox busy(FHost, kDiscCheckingBookText);
    TFileListFolder disc(nullptr, discFolder);
    disc.Scan("*.*", true);
    TFolderCompareCounts counts;
    // One missing or older file is enough, however many installed files are newer: Missing 0,
    // Older 1, Newer 5 gives true. If the installed folder is gone the answer is false, and the
    // book is not refreshed.
    return disc.CompareWithFolder(platform::ParentFolderOf(book.FileName), counts) &&
           (counts.Missing > 0 || counts.Older > 0);
}

void TLibraryDiscScan::CopyBookList() {
    std::string folder = FindEntryNoCase(FRoot, kDiscBookListFolder);
    // The empty test must come first, as back() needs at least one character. A plain file of this
    // name is ignored.
    if (folder.empty() || folder.back() != '/') return;
    std::string source = FindEntryNoCase(folder, kDiscBookListName);
    if (source.empty() || source.back() == '/') return;
    std::string error;
    // With an empty folder the target would be a bare file name in the working directory, so this
    // is logged instead.
    if (FSharedDataFolder.empty())
        Log(std::string("The book list was not copied: the shared folder is not known."));
    else if (!CopyWhenNewer(source, FSharedDataFolder + kDiscBookListName, error))
        Log("The book list could not be copied: " + error);
}

void TLibraryDiscScan::CopySets() {
    std::string library = FindEntryNoCase(FRoot, kDiscLibraryFolder);
    if (library.empty() || library.back() != '/') return;
    std::string sets = FindEntryNoCase(library, kDiscSetsFolder);
    if (sets.empty() || sets.back() != '/' || FLibraryFolder.empty()) return;
    // Files is a data member, so the temporary listing lives as long as the loop. Its sorted order
    // decides which of two sets claiming the same volume is taken: the earlier name.
    for (const auto& file : ListFolder(sets).Files) {
        if (!HasFileExt(file, kDiscSetExt)) continue;
        TLibrarySetPtr set;
        // An empty reason means the set is accepted. A refused one is logged and the next is
        // tried.
        if (const std::string why = FSetArrivals.RefusalOfFile(sets + file, {}, &set);
            !why.empty()) {
            Log(why);
            continue;
        }
        std::string error;
        // A set already current in the library also gives true here, so it is held against later
        // sets like a newly copied one.
        if (!CopyWhenNewer(sets + file, FLibraryFolder + kDiscSetsFolder + "/" + file, error)) {
            Log("The set " + file + " could not be copied: " + error);
            continue;
        }
        // The library's from now on: the disc's later sets may not take its volumes.
        if (set) FSetArrivals.Hold(*set);
    }
}

void TLibraryDiscScan::Log(const std::string& line) {
    FView.AddLogLine(line);
}

}  // namespace orinthe
