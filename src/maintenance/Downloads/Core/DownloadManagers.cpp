/*
 * Holds the wanted book packages as entries in memory and mirrors them to an ini file, one section
 * per package file name. Additions and deletions end in Changed, which writes at once unless an
 * update bracket is open; the outermost bracket's end then writes once for the whole batch. The
 * status is not written but worked out again from the zip files on disk. The functions at the end
 * ask the user about missing books and queue the chosen ones inside one bracket.
 */
#include "maintenance/Downloads/Core/DownloadManagers.h"

#include <filesystem>

#include "engine/UserPrompts.h"
#include "foundation/Books/MorvaUtils.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "maintenance/Install/Core/BookInstallUtils.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

int32_t ToInt(const std::optional<std::string>& text) {
    return ParseDecimal<int32_t>(text.value_or("")).value_or(0);
}

std::string WithoutExt(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

std::string DownloadStatusText(TDownloadStatus status, int32_t percent) {
    switch (status) {
        case dsPending:
            return "Pending";
        case dsInProgress:
            return percent < 0 ? "In Progress" : "In Progress (" + std::to_string(percent) + "%)";
        case dsSkipped:
            return "Skip";
        case dsUnavailable:
            return "Book not yet available for download";
        case dsTransferError:
            return "Transfer error";
        case dsCompleted:
            return "Completed";
        case dsCancelled:
            return "Cancelled";
    }
    return "";
}

std::string PackageFileName(TBookID id) {
    return std::to_string(id.Pub) + "-" + std::to_string(id.Book) + kPackageExt;
}

bool IsPackageFileName(const std::string& name) {
    if (!HasFileExt(name, kPackageExt)) return false;
    std::string stem = WithoutExt(name);
    size_t dash = stem.find('-');
    // Needs something on both sides of the first dash: "-34.zip" and "12-.zip" fail here, while
    // "12-3-4.zip" fails in the loop because its second dash is no digit.
    if (dash == 0 || dash == std::string::npos || dash + 1 == stem.size()) return false;
    for (size_t i = 0; i < stem.size(); ++i)
        if (i != dash && (stem[i] < '0' || stem[i] > '9')) return false;
    return true;
}

std::string DownloadDisplayName(const TLibraryBook& book) {
    if (book.SetIndex >= 0 && !book.SetShortName.empty())
        return book.Title + " (" + book.SetShortName + ")";
    return book.Title;
}

// The manager ---------------------------------------------------------------------------------

TDownloadManager::TDownloadManager(std::string folder)
    : FFolder(platform::WithTrailingSlash(folder)) {
    Load();
}

// Destroys the present entries first, so pointers and references got from GetItem before the call
// are no longer valid.
void TDownloadManager::Load() {
    FItems.clear();
    std::string text;
    try {
        if (platform::FileExists(FFolder + kDownloadsIniName))
            text = platform::ReadWholeFile(FFolder + kDownloadsIniName);
    } catch (const platform::EFileError& e) {
        AddAppLog(std::string("The download list cannot be read: ") + e.what());
    }
    TIniFile ini(text);
    for (const auto& section : ini.SectionNames()) {
        int32_t book = ToInt(ini.ReadValue(section, "BookNum"));
        // Contains looks at the entries read so far, so of two sections whose names differ only in
        // case the first wins.
        if (book == 0 || !IsPackageFileName(section) || Contains(section)) continue;
        auto entry = std::make_unique<TDownloadBook>();
        entry->FileName = section;
        entry->DisplayName = ini.ReadValue(section, "DisplayName").value_or("");
        entry->BookID = TBookID{ToInt(ini.ReadValue(section, "PubNum")), book};
        // The run renames a part file to the zip name only at the full listed size, so the zip's
        // presence alone stands for completed.
        entry->Status = platform::FileExists(GetDownloadFilePath(*entry)) ? dsCompleted : dsPending;
        FItems.push_back(std::move(entry));
    }
    FModified = false;
}

void TDownloadManager::Save() {
    std::error_code ec;
    std::filesystem::create_directories(FFolder, ec);
    TIniFile ini;
    for (const auto& e : FItems) {
        ini.WriteValue(e->FileName, "DisplayName", e->DisplayName);
        ini.WriteValue(e->FileName, "PubNum", std::to_string(e->BookID.Pub));
        ini.WriteValue(e->FileName, "BookNum", std::to_string(e->BookID.Book));
    }
    platform::WriteFileAtomic(FFolder + kDownloadsIniName, ini.Text());
    // Reached only after a successful write; when the write throws, a flag set by Changed survives
    // and a later EndUpdate tries again.
    FModified = false;
}

void TDownloadManager::Changed() {
    FModified = true;
    if (FUpdateCount == 0) Save();
}

bool TDownloadManager::Add(TBookID id, const std::string& fileName,
                           const std::string& displayName) {
    if (Contains(fileName)) return true;
    // Refuses names that Load would drop again, which would lose the entry at the next start.
    if (!IsPackageFileName(fileName))
        throw EInternalException("DownloadManagers: \"" + fileName + "\" is no package name");
    auto entry = std::make_unique<TDownloadBook>();
    entry->BookID = id;
    entry->FileName = fileName;
    entry->DisplayName = displayName;
    FItems.push_back(std::move(entry));
    Changed();
    return false;
}

// A cancelled entry can own a zip too, because TDownloadQueueRun::Remove cancels completed entries
// as well.
void TDownloadManager::Delete(int32_t index) {
    // GetItem throws on an index out of range before any file is touched. The reference dies with
    // the erase below, so both file removals must come first.
    const TDownloadBook& entry = GetItem(index);
    // A completed package the user removed from the list would otherwise stay for ever.
    if (entry.Status == dsCompleted || entry.Status == dsCancelled)
        ForceDeleteFile(GetDownloadFilePath(entry));
    ForceDeleteFile(GetPartFilePath(entry));
    FItems.erase(FItems.begin() + index);
    Changed();
}

bool TDownloadManager::Contains(const std::string& fileName) const {
    for (const auto& e : FItems)
        if (SameTextNoCase(e->FileName, fileName)) return true;
    return false;
}

void TDownloadManager::BeginUpdate() {
    ++FUpdateCount;
}

void TDownloadManager::EndUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
    if (FUpdateCount == 0 && FModified) Save();
}

// An empty queue counts as completed; a failed, skipped or unavailable entry does not.
bool TDownloadManager::AllCompleted() const {
    for (const auto& e : FItems)
        if (e->Status != dsCompleted) return false;
    return true;
}

int32_t TDownloadManager::CompletedCount() const {
    int32_t count = 0;
    for (const auto& e : FItems) count += e->Status == dsCompleted;
    return count;
}

// Works one way only: a pending entry whose zip has turned up stays pending until the next Load.
// Nothing is marked for saving, as statuses are not part of the file.
void TDownloadManager::CheckFiles() {
    for (const auto& e : FItems)
        if (e->Status == dsCompleted && !platform::FileExists(GetDownloadFilePath(*e)))
            e->Status = dsPending;
}

void TDownloadManager::PurgeCancelled() {
    TDownloadUpdate update(*this);
    // Runs from the end because Delete shifts later entries down: removing 2 of 0 to 3 moves 3 to
    // 2, a place already passed.
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (GetItem(i).Status == dsCancelled) Delete(i);
}

void TDownloadManager::DeleteCompleted() {
    TDownloadUpdate update(*this);
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (GetItem(i).Status == dsCompleted) Delete(i);
}

std::string TDownloadManager::GetDownloadFilePath(const TDownloadBook& entry) const {
    return FFolder + entry.FileName;
}

std::string TDownloadManager::GetPartFilePath(const TDownloadBook& entry) const {
    return FFolder + WithoutExt(entry.FileName) + kPartFileExt;
}

TDownloadUpdate::~TDownloadUpdate() {
    // An exception leaving a destructor would end the program, so a failed save is only logged.
    try {
        FManager.EndUpdate();
    } catch (const std::exception& e) {
        AddAppLog(std::string("The download list cannot be saved: ") + e.what());
    }
}

void QueueBookDownloads(const std::vector<TLibraryBookPtr>& books, TDownloadManager& manager,
                        IInstallHost& host) {
    {
        // The inner block closes the bracket, and so writes the list, before the host is asked to
        // act on it. Books already queued are passed over by Add.
        TDownloadUpdate update(manager);
        for (const auto& book : books)
            manager.Add(book->GetBookID(), PackageFileName(book->GetBookID()),
                        DownloadDisplayName(*book));
    }
    host.PostInstallDownloads();
}

// The prompt ----------------------------------------------------------------------------------

std::string MissingBooksMessage(const TLibraryBook* clicked, int32_t count) {
    if (clicked) {
        std::string text = clicked->Title + " is not installed.\r\r";
        // The count includes the clicked book: 3 gives "missing 2 other books", 1 leaves only the
        // first sentence.
        if (count > 1)
            text += "Your library is also missing " + std::to_string(count - 1) + " other book" +
                    (count - 1 > 1 ? "s" : "") + ".";
        return text;
    }
    return "Your library is missing " + std::to_string(count) + " book" + (count > 1 ? "s" : "") +
           ".";
}

void PromptInstallMissingBooks(
    const TLibraryBookPtr& book, std::vector<TLibraryBookPtr> books, IInstallPromptUI& ui,
    TDownloadManager& manager, IInstallHost& host,
    const std::function<void(const std::vector<TLibraryBookPtr>&)>& installFromDisc) {
    TInstallPromptAnswer answer =
        ui.Ask(MissingBooksMessage(book.get(), static_cast<int32_t>(books.size())), book != nullptr,
               static_cast<bool>(installFromDisc));
    if (answer.Choice == TInstallChoice::icCancel) return;
    // Without a clicked book OnlyPrimary has no effect and the whole list goes on.
    if (book && answer.OnlyPrimary) books = {book};
    if (answer.Choice == TInstallChoice::icFromInternet)
        QueueBookDownloads(books, manager, host);
    else if (installFromDisc)
        installFromDisc(books);
}

}  // namespace orinthe
