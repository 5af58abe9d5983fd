// The work of the "Downloads" window: it works off the download queue. It fetches the package
// sizes from the server once, first refreshes the shared catalogue files (set definitions, font
// cache, book list), then downloads one package after the other into a resumable part file
// "<pub>-<book>.download", renamed to its ".zip" name once it holds the listed size.
//
// Commands: Start, Pause, Skip, Remove and Close come from the window (any thread) and only set
// flags and statuses; the run reads the flags after every block and between packages. Remove and
// Close act only while stopped. The run reports to an IDownloadRunListener from its worker
// thread, never while it holds its lock, so a listener may read Items() or give commands.
//
// Percentages count the whole package; without a content length the listed size is the total.
// A part file longer than the listed size, or one the server will not resume (416 short of the
// whole file), is discarded and fetched from the start, once per package and run.
//
// While a run object lives, the queue's entries are touched only through it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "maintenance/Downloads/Core/DownloadManagers.h"
#include "maintenance/Downloads/Core/FileDownloaders.h"
#include "maintenance/Downloads/Core/HTTPDownloaders.h"
#include "maintenance/Install/Core/SetArrivals.h"

namespace orinthe {

inline constexpr const char* kDownloadsCaption = "Downloads";
inline constexpr const char* kReadyStatusText =
    "Ready to begin downloading. Press \"Start Downloading\"";
inline constexpr const char* kSizesStatusText = "Retrieving file sizes...";
inline constexpr const char* kRunningStatusText =
    "Download in progress. Press \"Pause Downloading\" to stop.";
inline constexpr const char* kStartDownloadsReason =
    "Orinthe is ready to start downloading the books.";
inline constexpr const char* kPackagesPath = "downloads/books/";
inline constexpr const char* kCancelDownloadsCaption = "Cancel Downloads";
inline constexpr const char* kCancelDownloadsText =
    "What would you like to do with the unfinished books remaining in the download list?";
inline constexpr const char* kKeepListText =
    "Keep the books in the list, I'll download them later.";
inline constexpr const char* kDiscardListText =
    "Discard the list, I don't want to download these books.";

// The percentage of current in total, rounded to the nearest whole number with halves to the
// even neighbour, at most 100; -1 when the total is not known.
int32_t DownloadPercent(int64_t current, int64_t total);

// Refreshes the set definitions, the font cache and the book list from the server, each only
// where newer; what it achieved is not looked at. Folders that are not known are left out. Shown
// (may be null) is the "Downloading" window that watches the work. Only set files reach the
// sets folder, and only those the check lets in: the reasons of the refused ones are returned.
std::vector<std::string> PrefetchCatalogFiles(const TSetArrivalCheck& sets,
                                              const std::atomic<bool>* cancel = nullptr,
                                              IFileDownloadProgress* shown = nullptr);

class IDownloadRunListener {
  public:
    virtual ~IDownloadRunListener() = default;
    virtual void StatusLineChanged(const std::string& text) = 0;
    // The item's status, percentage or size changed (read it through Items()).
    virtual void ItemChanged(int32_t index) = 0;
    virtual void RunningChanged(bool running) = 0;
    // The error box of a transfer error.
    virtual void ShowError(const std::string& message) = 0;
    // Every package is fetched: the window closes by itself.
    virtual void AllCompleted() = 0;
    // The "Downloading" window of the catalogue files, or none.
    virtual IFileDownloadProgress* CatalogFilesProgress() { return nullptr; }
};

struct TDownloadRunItem {
    std::string DisplayName;
    // The listed size as the window shows it; empty until the sizes were fetched.
    std::string SizeText;
    TDownloadStatus Status = dsPending;
    int32_t Percent = 0;
    std::string StatusText;
};

class TDownloadQueueRun {
  public:
    // Opens the run over the queue: every entry not completed is pending again.
    TDownloadQueueRun(TDownloadManager& manager, IDownloadRunListener& listener);
    // Stops a running download and waits for it.
    ~TDownloadQueueRun();
    TDownloadQueueRun(const TDownloadQueueRun&) = delete;
    TDownloadQueueRun& operator=(const TDownloadQueueRun&) = delete;

    // Starts the run on its own thread (packages whose transfer failed are tried again); false
    // when it is already running.
    bool Start();
    // Stops at the next block; the run then reaches its stop state.
    void Pause();
    // Skips the item: the one in progress for this run, or a pending or cancelled one.
    void Skip(int32_t index);
    // Only while stopped: cancels the entry and takes it out of the list.
    bool Remove(int32_t index);
    // Only while stopped: with discard every entry not completed is cancelled. True when the
    // window may close.
    bool Close(bool discard);
    // After the window closed: waits for the run and removes the cancelled entries and their
    // part files from the queue.
    void Finish();
    // Waits until the run's thread has ended.
    void Wait();

    bool Running() const { return FRunning.load(); }
    std::vector<TDownloadRunItem> Items() const;
    int32_t Count() const;
    std::string StatusLine() const;

  private:
    void Run();
    void FetchSizes();
    void DownloadItem(size_t index);
    bool FetchInto(size_t index, const std::string& partFile, bool& retry);
    void StopState();
    void RetryFailed();
    void SetStatus(size_t index, TDownloadStatus status, int32_t percent = 0);
    void SetStatusLine(const std::string& text);

    TDownloadManager& FManager;
    IDownloadRunListener& FListener;
    mutable std::mutex FLock;
    // The list of the window: the queue's entries, in order.
    std::vector<TDownloadBook*> FItems;
    std::vector<TDownloadRunItem> FView;
    std::string FStatusLine = kReadyStatusText;
    std::thread FThread;
    std::atomic<bool> FRunning{false};
    std::atomic<bool> FStopRequested{false};
    std::atomic<bool> FSkipCurrent{false};
    bool FConnectionChecked = false;
    bool FSizesFetched = false;
    // Packages whose part file was discarded in this run.
    std::set<std::string> FRestarted;
    THTTPDownload FTransfer;
    // Taken on the thread that opens the run, where the library lives.
    TSetArrivalCheck FSetArrivals;
};

}  // namespace orinthe
