// The scan of a library disc: every folder below the disc's root that holds a ".mbp" or ".mxp"
// property file is a book folder, placed below the library folder where its disc path continues
// after the disc's "library" folder. Wanted books found on the disc are installed (a wanted book
// already complete counts as found, not installed); with UpdateNewer every installed book whose
// disc files are newer is refreshed too. Then the disc's book list ("DataCommon/booklist.xml")
// and set definitions ("Library/sets/*.set") are copied where they are newer; the sets go to the
// library folder's "sets", which the library builder reads, unless TSetArrivalCheck refuses them
// (the log names the set and the book it would take). Each set is checked against the library as
// the scan found it and the sets the scan copied before it, so no book lands in two sets. Folder
// names from the disc ("library", "DataCommon", "Library/sets") match without regard to case, as
// disc mounts show other cases.
//
// What the scan window shows goes through ILibraryDiscScanView; the busy box, the install box that
// counts a book's files as they are copied, the tabs of a book about to be replaced and the backup
// go through the IInstallHost. When the host is stopping (the install box's Cancel, the quit), the
// book being copied is not installed and the scan ends as Cancel ends it.
//
// Thread-safety: a scan is made on the GUI thread (it takes the library folders and a copy of the
// library's book list there) and may run on a worker; Cancel may be called from any thread. The
// wanted list is changed by the running scan, so the caller leaves it alone until it ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Library/LibraryBooks.h"
#include "maintenance/Install/Core/InstallHosts.h"
#include "maintenance/Install/Core/SetArrivals.h"

namespace orinthe {

inline constexpr const char* kDiscScanPreparingText = "Preparing";
inline constexpr const char* kDiscScanningText = "Scanning %s...";
inline constexpr const char* kDiscCheckingBookText = "Checking book ...";
inline constexpr const char* kDiscInstalledText = "Installed ";
inline constexpr const char* kDiscUpToDateText = " is up to date.";
inline constexpr const char* kDiscDoneText = "Done scanning this CD";
inline constexpr const char* kDiscCompletedText = "Completed.";
inline constexpr const char* kDiscLibraryFolder = "library";
inline constexpr const char* kDiscBookListFolder = "DataCommon";
inline constexpr const char* kDiscBookListName = "booklist.xml";
inline constexpr const char* kDiscSetsFolder = "sets";
inline constexpr const char* kDiscSetExt = ".set";

class ILibraryDiscScanView {
  public:
    virtual ~ILibraryDiscScanView() = default;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void AddLogLine(const std::string& line) = 0;
};

// A mounted volume as the system lists it.
struct TDiscVolume {
    std::string Path;
    std::string FileSystemType;
};
// The first iso9660 or udf volume; -1 when there is none.
int32_t ChooseDiscVolume(const std::vector<TDiscVolume>& volumes);

// The entry of folder whose name is name without regard to case (an exact match first), with a
// trailing "/" for a folder; empty when there is none.
std::string FindEntryNoCase(const std::string& folder, const std::string& name);

// The part of a property file's folder after its last "library" folder below root (compared
// without regard to case), relative and ending with "/"; nullopt when the path has none.
std::optional<std::string> DiscLibraryFolder(const std::string& root, const std::string& file);

// The book's short name (its title when it has none), with " (" + the set's short name + ")" for
// a volume of a set.
std::string DiscBookDisplayName(const TLibraryBook& book);

class TLibraryDiscScan {
  public:
    TLibraryDiscScan(std::string root, TLibraryBookList& wanted, bool updateNewer,
                     IInstallHost& host, ILibraryDiscScanView& view);

    // Scans the disc, then copies the book list and the sets; the books installed.
    int32_t Execute();
    // The scan stops at the next folder, and the copy of a book at its next file (the book is not
    // installed); the book list and the sets are still copied.
    void Cancel() { FCancelled = true; }
    bool Cancelled() const { return FCancelled; }
    int32_t InstalledCount() const { return FInstalledCount; }

  private:
    bool KeepScanning() const;
    void ScanFolder(const std::string& folder);
    void CheckPropertyFile(const std::string& file);
    bool IsNewerOnDisc(const TLibraryBook& book, const std::string& discFolder);
    void CopyBookList();
    void CopySets();
    void Log(const std::string& line);

    std::string FRoot;
    TLibraryBookList& FWanted;
    bool FUpdateNewer;
    IInstallHost& FHost;
    ILibraryDiscScanView& FView;
    TLibraryBookList FLibraryBooks;
    TSetArrivalCheck FSetArrivals;
    std::string FLibraryFolder;
    std::string FSharedDataFolder;
    std::atomic<bool> FCancelled{false};
    int32_t FInstalledCount = 0;
};

}  // namespace orinthe
