/*
 * Downloads the queued packages one by one on a worker thread, while other threads steer it
 * through atomic stop and skip flags. Run checks the connection, fetches sizes, refreshes the
 * catalogue files, then hands each pending item to DownloadItem and FetchInto, and ends in
 * StopState. FItems points at the manager's entries and FView holds what the window shows; both
 * share their indexes and are guarded by FLock. Finish has to come last, as it empties the list
 * and purges cancelled entries from the queue.
 */
#include "maintenance/Downloads/Core/DownloadQueueRuns.h"

#include <filesystem>
#include <memory>

#include "engine/Library/LibrarySets.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Downloads/Core/DownloadFileSizes.h"
#include "maintenance/Downloads/Core/FileDownloaders.h"
#include "maintenance/Connections/Core/GeneralConnections.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

// Reads a cancel flag for the file downloader, and shows the work in a window when there is one.
class TFlagProgress : public IFileDownloadProgress {
  public:
    TFlagProgress(const std::atomic<bool>* cancel, IFileDownloadProgress* shown)
        : FCancel(cancel), FShown(shown ? *shown : FSilent) {}
    void SetWaitText(const std::string& text) override { FShown.SetWaitText(text); }
    void SetCountText(const std::string& text) override { FShown.SetCountText(text); }
    void SetProgress(int64_t position, int64_t maximum) override {
        FShown.SetProgress(position, maximum);
    }
    // The catalogue files are a courtesy: their errors are not shown.
    void ShowError(const std::string&) override {}
    bool CancelRequested() override {
        return (FCancel && FCancel->load()) || FShown.CancelRequested();
    }
    void WorkStarted(int32_t itemCount) override { FShown.WorkStarted(itemCount); }
    void WorkEnded() override { FShown.WorkEnded(); }

  private:
    const std::atomic<bool>* FCancel;
    TSilentFileDownloadProgress FSilent;
    IFileDownloadProgress& FShown;
};

// A missing file gives -1, which is below any listed size and so does not count as too long.
int64_t FileSize(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<int64_t>(size);
}

}  // namespace

int32_t DownloadPercent(int64_t current, int64_t total) {
    if (total <= 0) return -1;
    if (current >= total) return 100;
    // Halves go to the even neighbour: 1 of 8 is 100 / 8 = 12 rest 4, twice 4 equals the total and
    // 12 is even, so it stays; 3 of 8 is 37 rest 4, and 37 is odd, so it becomes 38. 999 of 1000
    // rounds to 100, so 100 does not prove a whole file.
    int64_t n = current * 100;
    int64_t q = n / total;
    int64_t twice = (n % total) * 2;
    if (twice > total || (twice == total && q % 2 == 1)) ++q;
    return static_cast<int32_t>(q);
}

std::vector<std::string> PrefetchCatalogFiles(const TSetArrivalCheck& sets,
                                              const std::atomic<bool>* cancel,
                                              IFileDownloadProgress* shown) {
    TFileDownloadWork work;
    std::vector<std::string> refused;
    const std::string library = GetMorvaPath(cpLibrary);
    if (!library.empty()) {
        // The Refuse callback below goes to Items().back(), so it must follow this AddItem
        // directly. It captures refused by reference, which holds because Execute runs before this
        // function returns.
        work.AddItem(ServerURL(std::string(kPackagesPath) + "sets.zip"), library + "sets/", "", 0);
        // Only set files go to the sets folder, and only those no installed book is taken by.
        work.Items().back().Refuse = [&sets, &refused](const std::string& file) {
            if (!HasFileExt(file, kSetFileExt)) {
                AddAppLog("Not a set file, left out of the sets: " + file);
                return std::string("no set file");
            }
            std::string why = sets.RefusalOfFile(file);
            if (!why.empty()) {
                AddAppLog(why);
                refused.push_back(why);
            }
            return why;
        };
    }
    const std::string fonts = SharedFolderPath("FCH");
    if (!fonts.empty())
        work.AddItem(ServerURL(std::string(kPackagesPath) + "fontcache.zip"), fonts, "",
                     dfCopyZipUnchanged);
    const std::string data = SharedFolderPath("Data");
    if (!data.empty())
        work.AddItem(ServerURL(std::string(kPackagesPath) + "booklist.zip"), data, "", 0);
    if (work.Items().empty()) return refused;
    TFlagProgress progress(cancel, shown);
    try {
        work.Execute(progress);
    } catch (const std::exception&) {
        // The catalogue files are a courtesy; the book downloads go on without them.
    }
    return refused;
}

TDownloadQueueRun::TDownloadQueueRun(TDownloadManager& manager, IDownloadRunListener& listener)
    : FManager(manager), FListener(listener), FSetArrivals(TSetArrivalCheck::OfLibrary()) {
    // Must come before the copying loop, so that a completed entry whose zip is gone enters the
    // view as pending.
    manager.CheckFiles();
    for (int32_t i = 0; i < manager.Count(); ++i) {
        TDownloadBook& entry = manager.GetItem(i);
        if (entry.Status != dsCompleted) entry.Status = dsPending;
        // The pointers survive additions to the queue, since it owns its entries by unique_ptr,
        // but not a Load or the deletion of their entry.
        FItems.push_back(&entry);
        FView.push_back({entry.DisplayName, "", entry.Status, 0, DownloadStatusText(entry.Status)});
    }
}

TDownloadQueueRun::~TDownloadQueueRun() {
    // The flag goes up before the transfer is cancelled, so the worker finds it set when the
    // transfer returns. The join is needed because destroying a joinable std::thread ends the
    // program.
    FStopRequested.store(true);
    FTransfer.Cancel();
    Wait();
}

bool TDownloadQueueRun::Start() {
    if (FRunning.load()) return false;
    // Joins the thread of an earlier run that has ended by itself; assigning to a joinable
    // std::thread would end the program.
    Wait();
    FStopRequested.store(false);
    FSkipCurrent.store(false);
    RetryFailed();
    // Set before the thread exists, so that a run ending at once cannot have its false
    // overwritten.
    FRunning.store(true);
    FListener.RunningChanged(true);
    FThread = std::thread([this] { Run(); });
    return true;
}

void TDownloadQueueRun::RetryFailed() {
    std::vector<int32_t> changed;
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i]->Status == dsTransferError) {
                FItems[i]->Status = dsPending;
                FView[i].Status = dsPending;
                FView[i].Percent = 0;
                FView[i].StatusText = DownloadStatusText(dsPending);
                changed.push_back(static_cast<int32_t>(i));
            }
    }
    for (int32_t i : changed) FListener.ItemChanged(i);
}

void TDownloadQueueRun::Pause() {
    if (!FRunning.load()) return;
    FStopRequested.store(true);
    FTransfer.Cancel();
}

void TDownloadQueueRun::Skip(int32_t index) {
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (index < 0 || index >= static_cast<int32_t>(FItems.size())) return;
        TDownloadStatus status = FItems[static_cast<size_t>(index)]->Status;
        if (FRunning.load() && status == dsInProgress) {
            // The skip flag comes before the stop flag: a worker seeing the stop first could take
            // it for a pause and end the run.
            FSkipCurrent.store(true);
            FStopRequested.store(true);
            FTransfer.Cancel();
        } else if (status == dsPending || status == dsCancelled) {
            FItems[static_cast<size_t>(index)]->Status = dsSkipped;
            FView[static_cast<size_t>(index)].Status = dsSkipped;
            FView[static_cast<size_t>(index)].StatusText = DownloadStatusText(dsSkipped);
            changed = true;
        }
    }
    if (changed) FListener.ItemChanged(index);
}

bool TDownloadQueueRun::Remove(int32_t index) {
    if (FRunning.load()) return false;
    std::lock_guard<std::mutex> lock(FLock);
    if (index < 0 || index >= static_cast<int32_t>(FItems.size())) return false;
    // The entry stays in the manager as cancelled until Finish purges it with its files; later
    // items move down one index.
    FItems[static_cast<size_t>(index)]->Status = dsCancelled;
    FItems.erase(FItems.begin() + index);
    FView.erase(FView.begin() + index);
    return true;
}

bool TDownloadQueueRun::Close(bool discard) {
    if (FRunning.load()) return false;
    std::lock_guard<std::mutex> lock(FLock);
    if (discard)
        for (int32_t i = 0; i < FManager.Count(); ++i)
            if (FManager.GetItem(i).Status != dsCompleted) FManager.GetItem(i).Status = dsCancelled;
    FStopRequested.store(true);
    return true;
}

void TDownloadQueueRun::Finish() {
    FStopRequested.store(true);
    FTransfer.Cancel();
    Wait();
    std::lock_guard<std::mutex> lock(FLock);
    // The raw pointers go before PurgeCancelled destroys entries they point to, and the worker is
    // joined before either.
    FItems.clear();
    FView.clear();
    FManager.PurgeCancelled();
}

void TDownloadQueueRun::Wait() {
    if (FThread.joinable()) FThread.join();
}

std::vector<TDownloadRunItem> TDownloadQueueRun::Items() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FView;
}

int32_t TDownloadQueueRun::Count() const {
    std::lock_guard<std::mutex> lock(FLock);
    return static_cast<int32_t>(FItems.size());
}

std::string TDownloadQueueRun::StatusLine() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FStatusLine;
}

void TDownloadQueueRun::SetStatusLine(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStatusLine = text;
    }
    FListener.StatusLineChanged(text);
}

void TDownloadQueueRun::SetStatus(size_t index, TDownloadStatus status, int32_t percent) {
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (index >= FItems.size()) return;
        FItems[index]->Status = status;
        FView[index].Status = status;
        FView[index].Percent = percent;
        FView[index].StatusText = DownloadStatusText(status, percent);
    }
    FListener.ItemChanged(static_cast<int32_t>(index));
}

void TDownloadQueueRun::Run() {
    if (!FConnectionChecked) {
        // A refused connection ends the run without StopState, as no item has been started yet.
        // The check is remembered only on success, so the next Start asks again.
        if (!EnsureInternetConnection(kStartDownloadsReason, false)) {
            FRunning.store(false);
            FListener.RunningChanged(false);
            return;
        }
        FConnectionChecked = true;
    }
    FRestarted.clear();
    // Sizes are fetched once per run object, so an entry marked unavailable stays so through later
    // starts.
    if (!FSizesFetched) {
        SetStatusLine(kSizesStatusText);
        FetchSizes();
        FSizesFetched = true;
    }
    if (!FStopRequested.load()) {
        SetStatusLine(kRunningStatusText);
        bool pending;
        {
            std::lock_guard<std::mutex> lock(FLock);
            pending = FManager.HasPending();
        }
        if (pending)
            for (const std::string& why : PrefetchCatalogFiles(FSetArrivals, &FStopRequested,
                                                               FListener.CatalogFilesProgress()))
                FListener.ShowError(why);
        for (size_t i = 0;; ++i) {
            bool itemPending;
            {
                std::lock_guard<std::mutex> lock(FLock);
                if (i >= FItems.size()) break;
                itemPending = FItems[i]->Status == dsPending;
            }
            if (FStopRequested.load()) break;
            if (itemPending) DownloadItem(i);
            // Skip raised the stop flag as well, only to end the transfer. The exchange reads and
            // clears the skip in one step, and dropping the stop lets the loop go on: skipping
            // item 1 marks it skipped and moves to item 2.
            if (FSkipCurrent.exchange(false)) {
                SetStatus(i, dsSkipped);
                FStopRequested.store(false);
            }
        }
    }
    StopState();
}

void TDownloadQueueRun::FetchSizes() {
    TDownloadBookSizes sizes;
    std::vector<int32_t> changed;
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (size_t i = 0; i < FItems.size(); ++i) {
            TDownloadBook& entry = *FItems[i];
            entry.ListedSize = sizes.GetSize(entry.BookID);
            // Unlisted packages leave the pending state, so the download loop passes them by and
            // the entries still pending have a size of 0 or more. A completed one keeps its
            // status, since its zip is already there.
            if (entry.ListedSize < 0) {
                if (entry.Status != dsCompleted) entry.Status = dsUnavailable;
            } else {
                FView[i].SizeText = FormatFileSize(entry.ListedSize);
            }
            FView[i].Status = entry.Status;
            FView[i].StatusText = DownloadStatusText(entry.Status);
            changed.push_back(static_cast<int32_t>(i));
        }
    }
    for (int32_t i : changed) FListener.ItemChanged(i);
}

void TDownloadQueueRun::StopState() {
    SetStatusLine(kReadyStatusText);
    std::vector<int32_t> changed;
    bool allCompleted = true;
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (size_t i = 0; i < FItems.size(); ++i) {
            TDownloadStatus& status = FItems[i]->Status;
            // A skip holds for one run only. An item is still in progress here when a stop came
            // just after DownloadItem had marked it. Failed entries keep their status, which
            // RetryFailed looks for at the next Start.
            if (status == dsInProgress || status == dsSkipped) {
                status = dsPending;
                FView[i].Status = status;
                FView[i].StatusText = DownloadStatusText(status);
                changed.push_back(static_cast<int32_t>(i));
            }
            // The status is a reference, so this sees the value after the reset. An empty list
            // leaves allCompleted true.
            allCompleted = allCompleted && status == dsCompleted;
        }
    }
    for (int32_t i : changed) FListener.ItemChanged(i);
    // Cleared before the listener hears of it, so that Remove or Close called from RunningChanged
    // is not turned away.
    FRunning.store(false);
    FListener.RunningChanged(false);
    if (allCompleted) FListener.AllCompleted();
}

void TDownloadQueueRun::DownloadItem(size_t index) {
    SetStatus(index, dsInProgress, 0);
    if (FStopRequested.load()) return;
    TDownloadBook entry;
    {
        std::lock_guard<std::mutex> lock(FLock);
        entry = *FItems[index];
    }
    const std::string part = FManager.GetPartFilePath(entry);
    // A part file longer than the package cannot be resumed into it.
    if (entry.ListedSize >= 0 && FileSize(part) > entry.ListedSize &&
        FRestarted.insert(entry.FileName).second)
        platform::RemoveFile(part);
    bool retry = false;
    // Runs at most twice: retry is set only where FRestarted takes the file name for the first
    // time, and a name already used up by the length check above gives no second pass.
    do {
        retry = false;
        if (FetchInto(index, part, retry) || FStopRequested.load()) break;
    } while (retry);
}

bool TDownloadQueueRun::FetchInto(size_t index, const std::string& partFile, bool& retry) {
    TDownloadBook entry;
    {
        std::lock_guard<std::mutex> lock(FLock);
        entry = *FItems[index];
    }
    bool completed = false;
    {
        // Lives only in the inner block, so the stream is gone before the part file is renamed.
        std::unique_ptr<TFileDownloadStream> stream;
        try {
            std::error_code ec;
            std::filesystem::create_directories(FManager.Folder(), ec);
            stream = std::make_unique<TFileDownloadStream>(partFile);
        } catch (const std::exception& e) {
            SetStatus(index, dsTransferError);
            FListener.ShowError(e.what());
            return false;
        }
        // Only a changed whole percent reaches SetStatus, not every block; 0 is what DownloadItem
        // has shown at the start.
        int32_t lastPercent = 0;
        FTransfer.SetOnProgress([&](THTTPDownload& sender, int64_t total, int64_t current) {
            if (FStopRequested.load()) {
                sender.Cancel();
                return;
            }
            int32_t percent = DownloadPercent(current, total > 0 ? total : entry.ListedSize);
            if (percent != lastPercent) {
                lastPercent = percent;
                SetStatus(index, dsInProgress, percent);
            }
        });
        FTransfer.SetKind(TDownloadKind::dkPackage);
        FTransfer.SetExpectedSize(entry.ListedSize);
        try {
            FTransfer.Get(ServerURL(kPackagesPath + entry.FileName), *stream);
        } catch (const EHTTPTransferError& e) {
            // What came is not the listed package: nothing of it is worth resuming.
            if (e.Oversize()) {
                stream.reset();
                platform::RemoveFile(partFile);
            }
            SetStatus(index, dsTransferError);
            FListener.ShowError(e.what());
            return false;
        } catch (const std::exception& e) {
            // The part file stays for a later resume.
            SetStatus(index, dsTransferError);
            FListener.ShowError(e.what());
            return false;
        }
        const THTTPDownloadResult& result = FTransfer.Result();
        // Status 416 means the server rejects the requested range. Cancellation is tested first so
        // that a cancelled transfer does not use up the single restart; the insert answers true
        // only for the first use in this run.
        if (!FTransfer.Cancelled() && result.StatusCode == 416 &&
            FRestarted.insert(entry.FileName).second) {
            stream.reset();
            platform::RemoveFile(partFile);
            retry = true;
            return false;
        }
        // Success alone is not enough: 900 of a listed 1000 bytes leaves the item pending and the
        // part file in place for a later run.
        completed = result.Success && !FTransfer.Cancelled() && stream->Size() == entry.ListedSize;
    }
    if (completed) {
        const std::string zip = FManager.GetDownloadFilePath(entry);
        // On some platforms std::rename fails when the target exists, so an old zip is cleared
        // away first.
        ForceDeleteFile(zip);
        if (std::rename(partFile.c_str(), zip.c_str()) != 0) {
            SetStatus(index, dsTransferError);
            FListener.ShowError("The downloaded file \"" + partFile + "\" cannot be renamed to \"" +
                                zip + "\".");
            return false;
        }
        SetStatus(index, dsCompleted);
        return true;
    }
    // Reached by a pause, a skip or a short file; for a skip, Run then replaces pending with
    // skipped.
    SetStatus(index, dsPending);
    return false;
}

}  // namespace orinthe
