/*
 * Brings the installed product catalogue to the version the server names. The updater reads a
 * version page, compares its number with the installed one and, where they differ, fetches the
 * named file into the Products folder through the Download hook. The new version number is stored
 * only after a successful download, so a failed one is tried again at the next check. The busy
 * hooks cover the version page alone, not the download.
 */
#include "maintenance/Shop/Core/CatalogUpdates.h"

#include <charconv>

#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Downloads/Core/FileDownloaders.h"
#include "maintenance/Downloads/Core/HTTPUtils.h"
#include "maintenance/Shop/Core/CatalogUtils.h"

namespace orinthe {

namespace {

// A name the server gives must stay one file in the Products folder.
bool IsPlainCatalogName(const std::string& name) {
    // The name becomes part of both a URL and a download there, so path separators are refused,
    // and so are "?", "#" and "%", which have a meaning of their own in a URL.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\?#%:") == std::string::npos;
}

// Gives -1 for whatever is not a whole number from 0 up: "12" gives 12, while "12b", "-3", an
// empty text and an overflow give -1.
int32_t VersionNumber(const std::string& text) {
    int32_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0 ? value : -1;
}

}  // namespace

// The download without windows: it runs on the caller's thread and returns when the transfer has
// ended.
bool DownloadCatalogFile(const std::string& url, const std::string& folder,
                         const std::string& caption, uint64_t limit) {
    TFileDownloadWork work;
    work.SetByteLimit(limit);
    work.SetTransferLimit(limit);
    // The server's catalogue replaces the installed one whatever the files' dates.
    work.AddItem(url, folder, caption, dfCopyAlways);
    TSilentFileDownloadProgress progress;
    return work.Execute(progress) && work.Items()[0].ResultCode <= rfNoneNeeded;
}

TCatalogUpdater::TCatalogUpdater(TCatalogUpdateHooks hooks) : FHooks(std::move(hooks)) {
    // Filled in here so that Execute can call Download untested; the busy hooks may stay empty and
    // are tested at each use.
    if (!FHooks.Download) FHooks.Download = DownloadCatalogFile;
}

void TCatalogUpdater::ReadVersionPage() {
    // Both results are reset first, so a page that fails or lacks a line leaves -1 or an empty
    // name, and Execute then downloads nothing.
    FServerVersion = -1;
    FFileName.clear();
    std::vector<std::string> lines;
    THTTPDownloadResult result;
    try {
        HTTPGetStrings(ProductPageURL(CatalogVersionPage), lines, result);
    } catch (const std::exception&) {
        lines.clear();
    }
    for (const std::string& line : lines) {
        // Only the first "=" splits the line, so "filename=a=b" gives the name "a=b". Keys must
        // match in case, and a repeated key overrides the earlier one.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = Trimmed(line.substr(0, equals));
        const std::string value = Trimmed(line.substr(equals + 1));
        if (name == "version")
            FServerVersion = VersionNumber(value);
        else if (name == "filename")
            FFileName = value;
    }
}

TCatalogStatus TCatalogUpdater::Execute() {
    if (FHooks.BeginBusy) FHooks.BeginBusy(CatalogCheckingText);
    try {
        ReadVersionPage();
    } catch (...) {
        // Ends the busy state before passing the exception on, or it would stay up with no one
        // left to end it.
        if (FHooks.EndBusy) FHooks.EndBusy();
        throw;
    }
    if (FHooks.EndBusy) FHooks.EndBusy();
    // Tests for equality, not order: server version 4 against an installed 5 goes on to the
    // download. The test for 0 keeps an unread version, -1, from ever counting as up to date.
    if (FServerVersion >= 0 && GetInstalledCatalogVersion() == FServerVersion) return csUpToDate;
    // A failed version page or a name that is not one file downloads nothing.
    bool downloaded = false;
    if (FServerVersion >= 0 && IsPlainCatalogName(FFileName))
        downloaded = FHooks.Download(ProductURL(std::string("catalogs/") + FFileName),
                                     SharedFolderPath("Products"), CatalogDownloadCaption,
                                     kCatalogByteLimit);
    // Runs whether or not the download succeeded, but not when the catalogue was already up to
    // date.
    CopyNewerBookList();
    if (!downloaded) return csIncomplete;
    SetInstalledCatalogVersion(FServerVersion);
    return csUpdated;
}

std::string CatalogStatusName(TCatalogStatus status) {
    switch (status) {
        case csUpdated: return "csUpdated";
        case csUpToDate: return "csUpToDate";
        case csIncomplete: break;
    }
    // Reached for csIncomplete and for a value outside the enumeration.
    return "csIncomplete";
}

TCatalogStatus CheckCatalogStatus(const TCatalogUpdateHooks& hooks) {
    TCatalogUpdater updater(hooks);
    return updater.Execute();
}

}  // namespace orinthe
