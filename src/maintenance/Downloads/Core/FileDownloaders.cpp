/*
 * Fetches a list of URLs one after another and installs what arrives. Execute names each file from
 * its URL, lets THTTPDownload write it to the work folder, and sorts the outcome into failed,
 * cancelled or fetched; only a fetched file goes on to InstallItem, which unpacks, filters, copies
 * and cleans up. The outcome of an item is kept in its ResultCode and Error, while Execute's own
 * result only tells whether the run got through. Cancelling works through one atomic flag and the
 * progress sink, which are both polled during a transfer.
 */
#include "maintenance/Downloads/Core/FileDownloaders.h"

#include <algorithm>
#include <filesystem>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "maintenance/Downloads/Core/HTTPDownloaders.h"
#include "maintenance/Install/Core/FileLists.h"
#include "platform/Files.h"
#include "platform/ZipArchives.h"

namespace orinthe {
namespace {

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Lists the addresses of the whole run, numbered from 0, just before Execute raises for one of
// them. A failed write is swallowed so that it cannot replace that error.
void WriteDebugFile(const std::vector<TDownloadItem>& items) {
    std::string text = "Count = " + std::to_string(items.size()) + "\r\n";
    for (size_t i = 0; i < items.size(); ++i)
        text += std::to_string(i) + " = " + items[i].URL + "\r\n";
    try {
        platform::WriteFileAtomic(GetUserFolder() + kDownloadDebugFile, text);
    } catch (const platform::EFileError&) {
        // The error itself is what matters.
    }
}

}  // namespace

std::string DownloadLocalName(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    size_t scheme = path.find("://");
    if (scheme != std::string::npos && path.find('/', scheme + 3) == std::string::npos) return "";
    std::string name = BaseName(path);
    // The name is appended to the work folder, so one that could mean a folder or carry a
    // separator is refused. An address ending in "/" gives an empty name without this test.
    if (name == "." || name == ".." || name.find('\\') != std::string::npos) return "";
    return name;
}

// File names are appended to the folder directly, which is why it must end with a slash.
TFileDownloadWork::TFileDownloadWork(std::string workFolder)
    : FWorkFolder(workFolder.empty() ? GetUserFolder() + "Temp/"
                                     : platform::WithTrailingSlash(workFolder)) {}

void TFileDownloadWork::AddItem(const std::string& url, const std::string& targetFolder,
                                const std::string& caption, uint8_t flags) {
    TDownloadItem item;
    item.URL = url;
    item.TargetFolder = platform::WithTrailingSlash(targetFolder);
    item.Caption = caption;
    item.Flags = flags;
    FItems.push_back(std::move(item));
}

bool TFileDownloadWork::Execute(IFileDownloadProgress& progress) {
    if (FItems.empty()) return false;
    // The destructor sends WorkEnded, so the early return and the raise below close the bracket
    // too.
    struct TBracket {
        TBracket(IFileDownloadProgress& p, int32_t count) : Progress(p) {
            Progress.WorkStarted(count);
        }
        ~TBracket() { Progress.WorkEnded(); }
        IFileDownloadProgress& Progress;
    } bracket(progress, static_cast<int32_t>(FItems.size()));
    std::error_code ec;
    // An error is not looked at here; if the folder cannot be used, creating the download's
    // temporary file in it fails and is reported for the item.
    std::filesystem::create_directories(FWorkFolder, ec);
    const int count = static_cast<int>(FItems.size());
    size_t next = 0;
    bool cancelled = false;
    for (; next < FItems.size() && !cancelled; ++next) {
        TDownloadItem& item = FItems[next];
        progress.SetWaitText(!item.Caption.empty() ? item.Caption
                             : count == 1          ? std::string(kOneFileWaitText)
                                                   : FormatNumber(kFilesWaitText, count));
        const std::string name = DownloadLocalName(item.URL);
        if (name.empty()) {
            WriteDebugFile(FItems);
            throw EInternalException("FileDownloaders: no file name in the address \"" + item.URL +
                                     "\"");
        }
        // Each FormatNumber call fills one %d, so the second of three files gives "File 2 of %d"
        // and then "File 2 of 3".
        std::string text = FormatNumber(kFileCountText, static_cast<int>(next) + 1);
        progress.SetCountText(FormatNumber(text, count));

        THTTPDownload transfer;
        transfer.SetKind(TDownloadKind::dkDocument);
        bool tooLarge = false;
        // The announced total counts as well as the bytes received, so a file announced as too
        // large is stopped at its first progress report. With no announced size the total is 0 and
        // the received bytes decide.
        transfer.SetOnProgress([&](THTTPDownload& sender, int64_t total, int64_t current) {
            progress.SetProgress(current, total);
            if (FTransferLimit && static_cast<uint64_t>(std::max(total, current)) > FTransferLimit) {
                tooLarge = true;
                sender.Cancel();
            }
        });
        // Get clears the transfer's own cancel flag when it starts, so the lasting flag of the
        // work is passed in as a query.
        transfer.SetCancelQuery([&] { return FCancel.load() || progress.CancelRequested(); });
        const std::string fileName = FWorkFolder + name;
        try {
            transfer.GetToFile(item.URL, fileName);
        } catch (const std::exception& e) {
            item.ResultCode = rfFailed;
            item.Error = e.what();
            progress.ShowError(e.what());
            return false;
        }
        // Must be tested before the cancel below: the size limit stops the transfer through Cancel
        // too, and would otherwise end the whole run as if the user had cancelled.
        if (tooLarge) {
            ForceDeleteFile(fileName);
            item.ResultCode = rfFailed;
            item.Error = item.URL + " is larger than " + std::to_string(FTransferLimit) + " bytes";
            continue;
        }
        // Asked again after the transfer, so a cancel that came with the last bytes still keeps
        // the item from being installed.
        if (transfer.Cancelled() || FCancel.load() || progress.CancelRequested()) {
            cancelled = true;
            break;
        }
        if (!transfer.Result().Success) {
            // The old file was kept; nothing of this item is copied.
            item.ResultCode = rfFailed;
            item.Error = "The server answered " + std::to_string(transfer.Result().StatusCode) +
                         " " + transfer.Result().StatusText + " for " + transfer.Result().URL;
            continue;
        }
        InstallItem(item, fileName, progress);
    }
    // The break leaves next on the interrupted item, so that item is marked along with those after
    // it. With 5 items and a cancel in the third, indexes 2 to 4 become rfCancelled.
    if (cancelled)
        for (size_t i = next; i < FItems.size(); ++i) FItems[i].ResultCode = rfCancelled;
    return true;
}

// Takes over the fetched file: it is deleted on each return from here, whether or not anything was
// copied. Failures are stored in the item and the run goes on with the next one.
void TFileDownloadWork::InstallItem(TDownloadItem& item, const std::string& fileName,
                                    IFileDownloadProgress& progress) {
    // The files this item wrote: the download, or what unpacking it wrote.
    std::vector<std::string> listed;
    std::string unpackFolder;
    if (!HasFileExt(fileName, ".zip") || (item.Flags & dfCopyZipUnchanged)) {
        listed.push_back(fileName);
    } else {
        try {
            unpackFolder = platform::CreateTempFolder(FWorkFolder, kUnpackPrefix);
        } catch (const platform::EFileError&) {
            item.ResultCode = rfFailed;
            item.Error = "Cannot create a folder in " + FWorkFolder;
            ForceDeleteFile(fileName);
            return;
        }
        progress.SetProgress(0, 100);
        progress.SetWaitText(kUnzippingText);
        try {
            // ExtractArchive's paths are relative to the unpack folder, and FByteLimit bounds what
            // it may write.
            for (const auto& path :
                 platform::ExtractArchive(fileName, unpackFolder, FByteLimit).Written)
                listed.push_back(unpackFolder + path);
        } catch (const platform::EZipError& e) {
            item.ResultCode = rfFailed;
            item.Error = e.what();
            progress.ShowError(e.what());
            DeleteFolderTree(unpackFolder);
            ForceDeleteFile(fileName);
            return;
        }
        progress.SetProgress(100, 100);
    }

    progress.SetWaitText(kCopyingText);
    int copied = 0;
    bool failed = false;
    for (size_t i = 0; i < listed.size(); ++i) {
        progress.SetProgress(static_cast<int64_t>(i), static_cast<int64_t>(listed.size()) - 1);
        const std::string& source = listed[i];
        // A refused file does not count as copied, so an item whose only file is refused ends as
        // rfNoneNeeded.
        if (item.Refuse) {
            if (std::string why = item.Refuse(source); !why.empty()) {
                item.Refusals.push_back(std::move(why));
                continue;
            }
        }
        // Only the base name is kept, so "a/x.txt" and "b/x.txt" share one target; the later one
        // replaces the earlier only if it is newer or dfCopyAlways is set.
        const std::string target = item.TargetFolder + BaseName(source);
        auto time = FileDosTime(source);
        // A source without a readable time is copied, since there is nothing to compare.
        if (!(item.Flags & dfCopyAlways) && time && !DosTimeIsNewer(*time, FileDosTime(target)))
            continue;
        try {
            std::error_code ec;
            std::filesystem::create_directories(item.TargetFolder, ec);
            SetReadOnly(target, false);
            platform::CopyFileAtomic(source, target, true);
            ++copied;
        } catch (const platform::EFileError& e) {
            failed = true;
            item.Error = e.what();
        }
    }
    // Of 3 files, 3 copied gives rfAllCopied and 2 gives rfSomeCopied, whether the third was up to
    // date, refused or failed. None copied gives rfNoneNeeded, as for an empty archive, unless a
    // copy failed; the next statement turns that into rfFailed.
    item.ResultCode = copied == 0 && !failed                     ? rfNoneNeeded
                      : copied < static_cast<int>(listed.size()) ? rfSomeCopied
                                                                 : rfAllCopied;
    if (copied == 0 && failed) item.ResultCode = rfFailed;

    for (const auto& file : listed) ForceDeleteFile(file);
    if (!unpackFolder.empty()) DeleteFolderTree(unpackFolder);
    // An unpacked zip is not among the listed files, so it is deleted separately.
    ForceDeleteFile(fileName);
}

bool DownloadFile(const std::string& url, const std::string& targetFolder,
                  const std::string& caption, IFileDownloadProgress& progress, uint64_t byteLimit) {
    TFileDownloadWork work;
    work.SetByteLimit(byteLimit);
    work.AddItem(url, targetFolder, caption, 0);
    // A cancelled or failed item can still make Execute return true, so the result code is tested
    // as well. An address without a file name raises through here.
    if (!work.Execute(progress)) return false;
    uint8_t code = work.Items()[0].ResultCode;
    return code == rfAllCopied || code == rfSomeCopied || code == rfNoneNeeded;
}

}  // namespace orinthe
