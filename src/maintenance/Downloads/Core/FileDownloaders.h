// The work of the "Downloading" dialog: fetches a list of files from the web server and puts
// them in place. Each file is fetched into the work folder ("Temp/" below the user folder), a
// zip is unpacked there through the safe extraction helper, and every resulting file is copied
// into the item's target folder (sub-folders of an archive flattened) unless the copy there is
// as new or the item refuses the file. Only files this work wrote are copied or deleted, never one outside the work folder.
//
// An item whose transfer fails, whose server answers another status than 200, or whose archive
// cannot be unpacked is failed (rfFailed) and copies nothing; a transfer error also ends the
// run, as the dialog closes on it. A cancel marks the item in progress and every later one
// rfCancelled.
//
// Thread-safety: Execute blocks for the transfers; run it off the GUI thread. Cancel may be
// called from any thread; the transfer stops at its next block. The progress sink is called
// from the thread that runs Execute.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orinthe {

// Item flags.
// The folders a download unpacks into, in its work folder: ".unzip-XXXXXX".
inline constexpr const char* kUnpackPrefix = ".unzip-";
inline constexpr uint8_t dfCopyZipUnchanged = 1;
inline constexpr uint8_t dfCopyAlways = 2;

// Item results.
inline constexpr uint8_t rfAllCopied = 0;
inline constexpr uint8_t rfSomeCopied = 1;
inline constexpr uint8_t rfNoneNeeded = 2;
inline constexpr uint8_t rfFailed = 3;
inline constexpr uint8_t rfCancelled = 5;

inline constexpr const char* kOneFileWaitText = "Please wait while the file is downloaded.";
inline constexpr const char* kFilesWaitText = "Please wait while %d files are downloaded.";
inline constexpr const char* kFileCountText = "File %d of %d";
inline constexpr const char* kUnzippingText = "Unzipping files ...";
inline constexpr const char* kCopyingText = "Copying files ...";
inline constexpr const char* kDownloadDebugFile = "download_debug.txt";

// The most bytes one downloaded archive may unpack to.
inline constexpr uint64_t kDownloadByteLimit = uint64_t{1} << 30;

struct TDownloadItem {
    std::string URL;
    std::string TargetFolder;
    uint8_t Flags = 0;
    uint8_t ResultCode = rfAllCopied;
    std::string Caption;
    // Why the item failed; empty otherwise.
    std::string Error;
    // Why a file of the item is not put in place; unset or empty: it is. A refused file is left
    // out and its reason kept in Refusals.
    std::function<std::string(const std::string& file)> Refuse;
    std::vector<std::string> Refusals;
};

// What the dialog shows.
class IFileDownloadProgress {
  public:
    virtual ~IFileDownloadProgress() = default;
    virtual void SetWaitText(const std::string& text) = 0;
    virtual void SetCountText(const std::string& text) = 0;
    virtual void SetProgress(int64_t position, int64_t maximum) = 0;
    // The application's error box, for a transfer error.
    virtual void ShowError(const std::string& message) = 0;
    // The dialog's Cancel button; read by the transfer at least once a second, on its thread.
    virtual bool CancelRequested() { return false; }
    // One run's bracket: a window watching the work opens at WorkStarted and closes at
    // WorkEnded, which comes on every path out of Execute, a raise included.
    virtual void WorkStarted(int32_t /*itemCount*/) {}
    virtual void WorkEnded() {}
};

class TSilentFileDownloadProgress : public IFileDownloadProgress {
  public:
    void SetWaitText(const std::string&) override {}
    void SetCountText(const std::string&) override {}
    void SetProgress(int64_t, int64_t) override {}
    void ShowError(const std::string&) override {}
};

class TFileDownloadWork {
  public:
    // The work folder ends with "/"; by default "Temp/" below the user folder.
    explicit TFileDownloadWork(std::string workFolder = "");

    void AddItem(const std::string& url, const std::string& targetFolder,
                 const std::string& caption, uint8_t flags);
    std::vector<TDownloadItem>& Items() { return FItems; }
    const std::string& WorkFolder() const { return FWorkFolder; }

    // Runs every item. False at once without items, and after a transfer error; true otherwise
    // (the items' result codes tell what was done). An item URL without a file name raises
    // EInternalException.
    bool Execute(IFileDownloadProgress& progress);
    void Cancel() { FCancel.store(true); }
    bool Cancelled() const { return FCancel.load(); }
    // The most bytes one archive of the list may unpack to.
    void SetByteLimit(uint64_t limit) { FByteLimit = limit; }
    // The most bytes one transfer may bring (0: no limit); a larger file fails its item.
    void SetTransferLimit(uint64_t limit) { FTransferLimit = limit; }

  private:
    void InstallItem(TDownloadItem& item, const std::string& fileName,
                     IFileDownloadProgress& progress);

    std::string FWorkFolder;
    std::vector<TDownloadItem> FItems;
    std::atomic<bool> FCancel{false};
    uint64_t FByteLimit = kDownloadByteLimit;
    uint64_t FTransferLimit = 0;
};

// The last segment of the URL's path (query and fragment left out); empty when there is none or
// it is "." or "..".
std::string DownloadLocalName(const std::string& url);

// One item with flags 0: true when it ran and its result is 0, 1 or 2.
bool DownloadFile(const std::string& url, const std::string& targetFolder,
                  const std::string& caption, IFileDownloadProgress& progress,
                  uint64_t byteLimit = kDownloadByteLimit);

}  // namespace orinthe
