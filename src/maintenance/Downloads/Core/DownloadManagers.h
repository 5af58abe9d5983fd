// The queue of book downloads: books the user owns but has not installed, fetched from the web
// server as zip packages "<pub>-<book>.zip". The queue lives in "downloads.ini" of the Downloads
// folder (below the user folder), so downloads survive a restart; a package being fetched is a
// part file "<pub>-<book>.download" beside it, a finished one its ".zip".
//
// Statuses live in memory only: every load starts an entry pending, or completed when its zip is
// there; CheckFiles holds the completed ones to the disk again while the program runs. Section
// names of "downloads.ini" become file names, so only names of the form "<number>-<number>.zip"
// are read.
//
// The same module holds the entry points that fill the queue: QueueBookDownloads and the
// "Install Missing Books" prompt. The prompt that installs the completed packages is the main
// window's, over DownloadQueues.h.
//
// Thread-safety: a manager is used by one thread at a time; a queue run (DownloadQueueRuns.h)
// guards the manager while it works on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Library/LibraryBooks.h"
#include "foundation/Books/MorvaTypes.h"
#include "maintenance/Install/Core/InstallHosts.h"

namespace orinthe {

inline constexpr const char* kDownloadsIniName = "downloads.ini";
inline constexpr const char* kPackageExt = ".zip";
inline constexpr const char* kPartFileExt = ".download";

enum TDownloadStatus : uint8_t {
    dsPending = 0,
    dsInProgress = 1,
    dsSkipped = 2,
    dsUnavailable = 3,
    dsTransferError = 4,
    dsCompleted = 5,
    dsCancelled = 6,
};

// The status as the Downloads window shows it; dsInProgress with the percentage, or without a
// number when percent is below 0 (the size is not known).
std::string DownloadStatusText(TDownloadStatus status, int32_t percent = 0);

struct TDownloadBook {
    TBookID BookID;
    // "<pub>-<book>.zip": the key of the entry.
    std::string FileName;
    std::string DisplayName;
    TDownloadStatus Status = dsPending;
    // The package's size from the server's list; -1 when it is not listed.
    int64_t ListedSize = -1;
};

// "<pub>-<book>.zip".
std::string PackageFileName(TBookID id);
// A name of that form (decimal numbers, any case of the extension).
bool IsPackageFileName(const std::string& name);
// The title, with " (" + the set's short name + ")" for a volume of a set.
std::string DownloadDisplayName(const TLibraryBook& book);

class TDownloadManager {
  public:
    // The queue of the folder (ending with "/"), loaded at once.
    explicit TDownloadManager(std::string folder);
    TDownloadManager(const TDownloadManager&) = delete;
    TDownloadManager& operator=(const TDownloadManager&) = delete;

    const std::string& Folder() const { return FFolder; }
    // Reads "downloads.ini"; a missing or unreadable file gives an empty queue.
    void Load();
    // Writes "downloads.ini" anew (through a temporary file). Raises platform::EFileError.
    void Save();

    // True when an entry of that file name is queued (nothing changes); else appends a pending
    // entry, saves unless inside an update, and answers false.
    bool Add(TBookID id, const std::string& fileName, const std::string& displayName);
    // Removes the entry with its part file; the zip of a completed or cancelled one goes too.
    void Delete(int32_t index);
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TDownloadBook& GetItem(int32_t index) { return *FItems.at(static_cast<size_t>(index)); }
    const TDownloadBook& GetItem(int32_t index) const {
        return *FItems.at(static_cast<size_t>(index));
    }
    // File names compare without regard to case.
    bool Contains(const std::string& fileName) const;

    void BeginUpdate();
    // The outermost end saves when something changed; an end without a beginning too.
    void EndUpdate();
    bool Modified() const { return FModified; }

    bool AllCompleted() const;
    bool HasPending() const { return !AllCompleted(); }
    int32_t CompletedCount() const;
    // The disk over the statuses: a completed entry whose zip is gone is pending again, to be
    // fetched anew.
    void CheckFiles();
    // Removes every cancelled entry with its part file.
    void PurgeCancelled();
    // Removes every completed entry with its zip.
    void DeleteCompleted();

    std::string GetDownloadFilePath(const TDownloadBook& entry) const;
    std::string GetPartFilePath(const TDownloadBook& entry) const;

  private:
    void Changed();

    std::string FFolder;
    std::vector<std::unique_ptr<TDownloadBook>> FItems;
    int32_t FUpdateCount = 0;
    bool FModified = false;
};

// An update bracket for the lifetime of the guard, closed also when an error leaves it.
class TDownloadUpdate {
  public:
    explicit TDownloadUpdate(TDownloadManager& manager) : FManager(manager) {
        FManager.BeginUpdate();
    }
    ~TDownloadUpdate();
    TDownloadUpdate(const TDownloadUpdate&) = delete;
    TDownloadUpdate& operator=(const TDownloadUpdate&) = delete;

  private:
    TDownloadManager& FManager;
};

// Queues every book (inside one update) and asks the host to run the install-downloads step.
void QueueBookDownloads(const std::vector<TLibraryBookPtr>& books, TDownloadManager& manager,
                        IInstallHost& host);

// "Install Missing Books" ----------------------------------------------------------------------

inline constexpr const char* kInstallPromptCaption = "Install Missing Books";
inline constexpr const char* kInstallPromptQuestion = "What would you like to do?";
inline constexpr const char* kOnlyPrimaryText = "Install only the book I clicked";
inline constexpr const char* kAllMissingText = "Install all missing books";
inline constexpr const char* kInstallFromCDText = "Install From CD";
inline constexpr const char* kInstallFromInternetText = "Install from Internet";

// The message of the prompt: about the clicked book (may be null) and the count of missing books.
std::string MissingBooksMessage(const TLibraryBook* clicked, int32_t count);

enum class TInstallChoice { icCancel, icFromCD, icFromInternet };

struct TInstallPromptAnswer {
    TInstallChoice Choice = TInstallChoice::icCancel;
    // With a clicked book: "Install only the book I clicked".
    bool OnlyPrimary = false;
};

// The dialog: the message, the two choices shown only with a clicked book, the CD button only
// when a disc installer is there.
class IInstallPromptUI {
  public:
    virtual ~IInstallPromptUI() = default;
    virtual TInstallPromptAnswer Ask(const std::string& message, bool showChoices,
                                     bool showCD) = 0;
};

// Asks and acts: queues the books (or only the clicked one) for download, or hands them to the
// disc installer (none yet: installFromDisc empty hides the CD button).
void PromptInstallMissingBooks(
    const TLibraryBookPtr& book, std::vector<TLibraryBookPtr> books, IInstallPromptUI& ui,
    TDownloadManager& manager, IInstallHost& host,
    const std::function<void(const std::vector<TLibraryBookPtr>&)>& installFromDisc = {});

// The downloaded-books prompt's texts ----------------------------------------------------------

inline constexpr const char* kOneBookReadyText =
    "There is 1 book downloaded and ready to install. Would you like to install this book now?";
inline constexpr const char* kBooksReadyText =
    "There are %d books downloaded and ready to install. Would you like to install these books "
    "now?";
inline constexpr const char* kDeleteDownloadsText =
    "Pressing Cancel will delete all downloaded books that have not been installed yet. Is this "
    "what you want to do?";

}  // namespace orinthe
